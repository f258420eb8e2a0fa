// The count of work under way off the main loop, which the tests' clock waits out before moving on.

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/PendingWork.h"
#include "kit/testing/VirtualClock.h"
#include "support/Deadline.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Holds worker threads until released.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void wait()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

} // namespace

TEST(PendingWork, QueuedWorkCountsUntilWhatItPostedIsOnTheMainQueue)
{
    kit::testing::VirtualClock clock;
    const int before = kit::PendingWork::count();
    Gate gate;
    bool delivered = false;
    kit::DispatchQueue::background().async([&] {
        gate.wait();
        kit::DispatchQueue::main().async([&] { delivered = true; });
    });
    const kit::DispatchQueue serial = kit::DispatchQueue::serial(QStringLiteral("pending-work-test"));
    serial.async([&] { gate.wait(); });
    serial.async([] {});
    EXPECT_EQ(kit::PendingWork::count(), before + 3) << "one background item and two serial ones";

    // The clock stands still while the work is held, however long that takes in real time; once
    // the work is done the wait sees its result.
    const double start = clock.now();
    double atRelease = -1;
    QTimer::singleShot(300, [&] {
        atRelease = clock.now();
        gate.release();
    });
    EXPECT_TRUE(advanceUntil(clock, [&] { return delivered; }, 1.0));
    EXPECT_EQ(atRelease, start);
    ASSERT_TRUE(waitForPendingWork(clock));
    EXPECT_EQ(kit::PendingWork::count(), before);
}

TEST(PendingWork, ARequestCountsUntilItFinishesOrIsDestroyedOnce)
{
    const int before = kit::PendingWork::count();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QPointer<QTcpSocket>> clients;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            clients << socket;
    });
    QNetworkAccessManager network;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));

    // Answered: counted until it finished.
    QNetworkReply *answered = network.get(QNetworkRequest(url));
    kit::PendingWork::track(answered);
    EXPECT_EQ(kit::PendingWork::count(), before + 1);
    ASSERT_TRUE(waitFor([&] { return !clients.isEmpty() && clients.first() && clients.first()->bytesAvailable() > 0; }));
    clients.first()->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    ASSERT_TRUE(waitFor([&] { return answered->isFinished(); }));
    EXPECT_EQ(kit::PendingWork::count(), before);
    delete answered;
    EXPECT_EQ(kit::PendingWork::count(), before) << "finished, then destroyed: counted back once";

    // Never answered and destroyed with its session's owner: counted back all the same.
    QNetworkReply *dropped = network.get(QNetworkRequest(url));
    kit::PendingWork::track(dropped);
    EXPECT_EQ(kit::PendingWork::count(), before + 1);
    dropped->abort();
    delete dropped;
    EXPECT_EQ(kit::PendingWork::count(), before);
}
