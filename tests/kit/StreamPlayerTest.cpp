/*
 * Plays a generated tone over loopback HTTP and checks the player's readiness, rate, end callback
 * and failure. Two kinds of time are at work: the item arrives in real time, so waitForStatus
 * waits until the status leaves Unknown, while playback follows the virtual clock that the test
 * advances by hand.
 */
#include "support/Deadline.h"
#include "support/MediaFixtures.h"
#include "kit/foundation/AppPaths.h"
#include "kit/media/AudioDevices.h"
#include "kit/media/StreamPlayer.h"
#include "kit/testing/VirtualClock.h"

#include <QFile>
#include <QHttpServer>
#include <gtest/gtest.h>

namespace {

// Serves one audio file on 127.0.0.1 under /speech.mp3; anything else is 404.
class LoopbackAudioServer
{
public:
    explicit LoopbackAudioServer(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        body_ = file.readAll();
        server_.route("/speech.mp3", [this] { return QHttpServerResponse("audio/mpeg", body_); });
        // Port 0 lets the system pick a free port, which url() then puts into the address.
        port_ = server_.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString &name) const { return QUrl(QString("http://127.0.0.1:%1/%2").arg(port_).arg(name)); }

private:
    QHttpServer server_;
    QByteArray body_;
    quint16 port_ = 0;
};

// Until the item has arrived (or failed to): network I/O happens in real time.
bool waitForStatus(kit::StreamPlayer &player)
{
    return waitFor([&] { return player.status() != kit::StreamPlayer::Status::Unknown; });
}

} // namespace

TEST(StreamPlayer, PlaysAnHttpItemAtSlowRateAndTellsItsEnd)
{
    kit::AudioDevices::setEnabled(false);
    const QString path = MediaFixtures::makeTone(kit::AppPaths::temporaryDirectory() + "/speech.mp3", 1.4);
    ASSERT_FALSE(path.isEmpty());
    LoopbackAudioServer server(path);
    kit::testing::VirtualClock clock;

    kit::StreamPlayer player(server.url("speech.mp3"));
    int ends = 0;
    player.setDidPlayToEnd([&] { ++ends; });
    EXPECT_EQ(player.duration(), 0) << "nothing known before the item arrives";
    player.play();
    // Set while the item is still unknown, so the rate has to survive the loading.
    player.setRate(0.7f);
    ASSERT_TRUE(waitForStatus(player));
    ASSERT_EQ(player.status(), kit::StreamPlayer::Status::ReadyToPlay) << qPrintable(player.error());
    const double duration = player.duration();
    EXPECT_NEAR(duration, 1.4, 0.06);
    // At rate 0.7 an item of 1.4 s takes 2.0 s of clock time. Stopping 0.001 s short leaves 0.001
    // * 0.7 = 0.0007 s of it unplayed.
    clock.advance(duration / 0.7 - 0.001);
    EXPECT_EQ(ends, 0);
    EXPECT_NEAR(player.currentTime(), duration - 0.0007, 1e-4);
    // Goes 0.001 s past the end, which must bring one callback.
    clock.advance(0.002);
    EXPECT_EQ(ends, 1);
    kit::AudioDevices::setEnabled(true);
}

TEST(StreamPlayer, MissingItemFailsWithTheAddress)
{
    const QString path = MediaFixtures::makeTone(kit::AppPaths::temporaryDirectory() + "/speech.mp3", 0.5);
    LoopbackAudioServer server(path);
    kit::StreamPlayer player(server.url("other.mp3"));
    player.play();
    ASSERT_TRUE(waitForStatus(player));
    EXPECT_EQ(player.status(), kit::StreamPlayer::Status::Failed);
    EXPECT_TRUE(player.error().contains("other.mp3"));
}
