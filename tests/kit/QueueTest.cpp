/*
 * Checks the ordering and threading promises of the dispatch queues, groups and Once. Work for the
 * main queue is only stored by async() and runs later, when the virtual clock is advanced or, on
 * the real clock, when the event loop runs. Background and serial work runs on real threads in
 * both cases, so the tests wait on a group before they look at its results. Those waits have a
 * limit, which turns a lost item into a failure instead of a hang.
 */
#include "KitPrinters.h"
#include "kit/foundation/DispatchGroup.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Once.h"
#include "kit/testing/VirtualClock.h"
#include "support/Deadline.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(Queues, MainQueueWorkFromAnyThreadRunsAtTheNextStepInPostingOrder)
{
    kit::testing::VirtualClock clock;
    QStringList ran;
    kit::DispatchGroup posted;
    posted.async(kit::DispatchQueue::background(), [&] {
        kit::DispatchQueue::main().async([&] { ran << "from background"; });
    });
    // Once this returns, the background block has already posted its item, which fixes the order:
    // "from background" is queued before "from main".
    ASSERT_TRUE(posted.wait(10));
    kit::DispatchQueue::main().async([&] { ran << "from main"; });
    EXPECT_TRUE(ran.isEmpty()) << "main-queue work never runs inside async()";
    // Advancing by zero moves no time but still runs what is waiting on the main queue.
    clock.advance(0);
    EXPECT_EQ(ran, QStringList({"from background", "from main"}));
}

TEST(Queues, OnTheRealClockWorkFromAnotherThreadRunsInPostingOrderBurstAfterBurst)
{
    ASSERT_FALSE(kit::Clock::shared().isVirtual());
    QStringList ran, expected;
    // The second burst arrives after the first was drained, so it shows that an emptied queue can
    // be woken again.
    for (int burst = 1; burst <= 2; ++burst) {
        // The join makes sure that all twenty posts are made before the main thread adds its own
        // item, so the expected order is exact.
        std::thread([&ran, burst] {
            for (int i = 1; i <= 20; ++i)
                kit::DispatchQueue::main().async([&ran, burst, i] { ran << QStringLiteral("%1.%2").arg(burst).arg(i); });
        }).join();
        for (int i = 1; i <= 20; ++i)
            expected << QStringLiteral("%1.%2").arg(burst).arg(i);
        if (burst == 1) { // work posted on the main thread afterwards runs afterwards
            kit::DispatchQueue::main().async([&ran] { ran << QStringLiteral("main"); });
            expected << QStringLiteral("main");
        }
        // The real clock runs from the event loop; a broken wake-up fails here instead of hanging.
        waitFor([&] { return ran.size() >= expected.size(); });
        ASSERT_EQ(ran, expected) << "burst " << burst;
    }
}

TEST(Queues, BackgroundResultsHopBackToMainAndTheGroupNotifiesThere)
{
    kit::testing::VirtualClock clock;
    // Two groups track two stages: "computed" covers just the background blocks, while "group"
    // stays open until each result has also been handled on the main thread.
    kit::DispatchGroup group, computed;
    std::atomic<int> sum = 0;
    QStringList mainThreadResults;
    for (int i = 1; i <= 8; ++i) {
        // Entered before the work is queued, so the count already stands at eight when notify() is
        // registered and cannot touch zero early.
        group.enter();
        computed.async(kit::DispatchQueue::background(), [&, i, group] {
            sum += i;
            // The lambda holds its own copy of the group and has to be mutable to call leave() on
            // it. Copies share one count, since these leaves are what release the notification.
            kit::DispatchQueue::main().async([&, i, group]() mutable {
                EXPECT_TRUE(kit::DispatchQueue::isMainThread());
                mainThreadResults << QString::number(i);
                group.leave();
            });
        });
    }
    bool notified = false;
    group.notify(kit::DispatchQueue::main(), [&] {
        notified = true;
        EXPECT_EQ(mainThreadResults.size(), 8);
    });
    // By now each background block has posted its hop, but none has run because the clock has not
    // moved.
    ASSERT_TRUE(computed.wait(10));
    EXPECT_FALSE(notified) << "the results have not reached the main thread yet";
    clock.advance(0); // runs the eight hops, and then the notification they release
    EXPECT_TRUE(notified);
    // 1 + 2 + ... + 8 = 36, so each block ran exactly once.
    EXPECT_EQ(sum, 36);
}

TEST(Queues, SerialQueueRunsOneItemAtATimeInOrder)
{
    auto queue = kit::DispatchQueue::serial(QStringLiteral("writer"));
    QMutex mutex;
    QStringList order;
    std::atomic<int> running = 0, overlaps = 0;
    kit::DispatchGroup group;
    for (int i = 0; i < 50; ++i)
        group.async(queue, [&, i] {
            // The counter passes 1 only if a second item starts before the first has reached its
            // decrement.
            if (++running > 1)
                ++overlaps;
            // Gives other threads a chance to step in, which makes an overlap more likely to show.
            QThread::yieldCurrentThread();
            {
                // Keeps the list itself intact if items should overlap, so that such a failure
                // shows up in the checks below.
                QMutexLocker lock(&mutex);
                order << QString::number(i);
            }
            --running;
        });
    ASSERT_TRUE(group.wait(10));
    EXPECT_EQ(overlaps, 0);
    QStringList expected;
    for (int i = 0; i < 50; ++i)
        expected << QString::number(i);
    EXPECT_EQ(order, expected);
}

TEST(Queues, GroupWaitTimesOutWhileWorkIsOutstandingAndIgnoresExtraLeaves)
{
    kit::DispatchGroup group;
    group.enter();
    EXPECT_FALSE(group.wait(0.01));
    group.leave();
    group.leave(); // unbalanced: ignored
    EXPECT_EQ(group.pendingCount(), 0);
    // With nothing outstanding, even a zero timeout succeeds.
    EXPECT_TRUE(group.wait(0));
}

TEST(Queues, NotifyOnAnEmptyGroupStillRunsOnTheQueueNotInline)
{
    kit::testing::VirtualClock clock;
    kit::DispatchGroup group;
    bool ran = false;
    group.notify(kit::DispatchQueue::main(), [&] { ran = true; });
    EXPECT_FALSE(ran);
    clock.advance(0);
    EXPECT_TRUE(ran);
}

TEST(Queues, OnceRunsItsBlockOnceAcrossThreads)
{
    kit::Once once;
    std::atomic<int> runs = 0;
    kit::DispatchGroup group;
    for (int i = 0; i < 16; ++i)
        group.async(kit::DispatchQueue::background(), [&] { once.call([&] { ++runs; }); });
    ASSERT_TRUE(group.wait(10));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(once.isDone());
}

TEST(Queues, SyncOnASerialQueueReturnsAfterTheWorkRan)
{
    auto queue = kit::DispatchQueue::serial(QStringLiteral("store"));
    int value = 0;
    queue.async([&] { value = 1; });
    // Order shows in the number: 0 becomes 1 and then 10. Had sync() run first, 0 * 10 would have
    // left 0. Reading the value right afterwards also relies on sync() blocking until its block is
    // done.
    queue.sync([&] { value *= 10; });
    EXPECT_EQ(value, 10);
}
