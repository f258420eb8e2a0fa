/*
 * Runs players, system sounds, a time stretcher and the audio session against a virtual clock, so
 * that ends and positions can be checked to the millisecond without waiting or making a sound. The
 * playback tests write tone files to the temporary directory, build a player from them and step
 * the clock to just before and just after a computed end. A delegate counts the ends reported,
 * which tells a natural finish from a pause or a stop. The fixture switches the audio devices off
 * before a test body and on again after it, because that switch is static and would otherwise leak
 * into later tests.
 */
#include "support/MediaFixtures.h"
#include "kit/foundation/AppPaths.h"
#include "kit/media/AudioDecoder.h"
#include "kit/media/AudioDevices.h"
#include "kit/media/AudioPlayer.h"
#include "kit/media/AudioSession.h"
#include "kit/media/SystemSound.h"
#include "kit/media/TimeStretch.h"
#include "kit/testing/VirtualClock.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Counts the ends a player reports.
struct EndCounter : kit::AudioPlayerDelegate
{
    int ends = 0;
    // The bool adds 1 or 0, so an end reported as unsuccessful leaves the count unchanged.
    void audioPlayerDidFinishPlaying(kit::AudioPlayer *, bool successfully) override { ends += successfully; }
};

class SilentMedia : public ::testing::Test
{
protected:
    void SetUp() override { kit::AudioDevices::setEnabled(false); }
    void TearDown() override { kit::AudioDevices::setEnabled(true); }
    QString file(const QString &name) const { return kit::AppPaths::temporaryDirectory() + "/" + name; }
    kit::testing::VirtualClock clock;
};

} // namespace

// seconds is the tone length asked for. expectedLength is a divisor and not a length: 0.7 means
// that playback takes duration / 0.7, and a value of zero or less falls back to the plain
// duration.
struct PlayCase { const char *name; const char *file; double seconds; float rate; bool enableRate; double expectedLength; };
class PlayerTiming : public SilentMedia, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayerTiming, EndsAfterDurationOverRateOnTheClock)
{
    const auto &row = GetParam();
    const QString path = MediaFixtures::makeTone(file(row.file), row.seconds);
    ASSERT_FALSE(path.isEmpty());
    auto player = kit::AudioPlayer::create(path);
    ASSERT_TRUE(player);
    // The later arithmetic uses this measured value, since an encoded file may differ slightly
    // from the requested length.
    const double duration = player->duration();
    EXPECT_NEAR(duration, row.seconds, 0.06) << "known before playing";
    EndCounter counter;
    player->setDelegate(&counter);
    player->setEnableRate(row.enableRate);
    player->setRate(row.rate);
    ASSERT_TRUE(player->play());
    // With a duration of 1.0, wav_slow gives 1.0 / 0.7, about 1.429 s on the clock. The row
    // without enableRate has the same rate but a divisor of 1.0, so it must still take 1.0 s.
    const double length = row.expectedLength > 0 ? duration / row.expectedLength : duration;

    // Position is counted in media time: for wav_slow, 0.714 s on the clock must move currentTime
    // to 0.5.
    clock.advance(length / 2);
    EXPECT_NEAR(player->currentTime(), duration / 2, 1e-6);
    // Stops 1 ms before the end; the 2 ms step further down lands 1 ms after it, so rounding
    // cannot decide the result.
    clock.advance(length / 2 - 0.001);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(counter.ends, 0);
    clock.advance(0.002);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(counter.ends, 1);
    EXPECT_FALSE(player->isSounding()) << "no device: silent";
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayerTiming, ::testing::Values(
    PlayCase{"mp3_normal", "a.mp3", 1.2, 1.0f, false, 1.0},
    PlayCase{"wav_slow", "b.wav", 1.0, 0.7f, true, 0.7},
    PlayCase{"m4a_slow", "c.m4a", 1.5, 0.7f, true, 0.7},
    PlayCase{"caf_pcm", "d.caf", 0.8, 1.0f, false, 1.0},
    PlayCase{"rate_ignored_without_enable", "e.wav", 1.0, 0.7f, false, 1.0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SilentMedia, LoopsPauseAndSeekFollowTheClock)
{
    auto player = kit::AudioPlayer::create(MediaFixtures::makeTone(file("loop.wav"), 1.0));
    ASSERT_TRUE(player);
    EndCounter counter;
    player->setDelegate(&counter);
    // Two loops are two repeats after the first pass, three passes in all. At 2.5 s two passes of
    // 1 s are over and the third is at 0.5.
    player->setNumberOfLoops(2);
    player->play();
    clock.advance(2.5);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 0.5, 1e-6) << "third pass";
    player->pause();
    clock.advance(10);
    EXPECT_EQ(counter.ends, 0) << "a paused player does not end";
    player->play(); // loops count again from a fresh play
    player->setCurrentTime(0.9);
    // From 0.9 the current pass has 0.1 s left and two repeats follow, so the end is due after 2.1
    // s; the clock stops at 2.099 and then at 2.101.
    clock.advance(0.1 + 2.0 - 0.001);
    EXPECT_EQ(counter.ends, 0);
    clock.advance(0.002);
    EXPECT_EQ(counter.ends, 1);

    player->setNumberOfLoops(-1);
    player->play();
    clock.advance(50);
    EXPECT_TRUE(player->isPlaying()) << "endless loop";
    player->stop();
    clock.advance(50);
    EXPECT_EQ(counter.ends, 1) << "stop reports no end";
}

TEST_F(SilentMedia, UnreadableFilesMakeNoPlayer)
{
    QString error;
    EXPECT_FALSE(kit::AudioPlayer::create(file("missing.mp3"), &error));
    EXPECT_TRUE(error.contains("missing.mp3"));
    QFile junk(file("junk.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4000, 'x'));
    junk.close();
    auto player = kit::AudioPlayer::create(junk.fileName());
    // Refusing the file in create and failing in play are both accepted. The order of the || keeps
    // play from being called on a null player.
    EXPECT_TRUE(!player || !player->play()) << "a file that is not audio never plays";
}

TEST_F(SilentMedia, SystemSoundsOverlapAndFreeThemselves)
{
    const QString path = MediaFixtures::makeTone(file("tap.wav"), 0.3);
    int done = 0;
    ASSERT_TRUE(kit::SystemSound::play(path, [&] { ++done; }));
    // The sounds start at 0 and 0.1 and last 0.3 s. At 0.31 the first has ended and the second,
    // due at 0.4, has not; at 0.41 both have.
    clock.advance(0.1);
    ASSERT_TRUE(kit::SystemSound::play(path, [&] { ++done; }));
    EXPECT_EQ(kit::SystemSound::soundingCount(), 2);
    clock.advance(0.21);
    EXPECT_EQ(done, 1);
    clock.advance(0.1);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(kit::SystemSound::soundingCount(), 0);
    EXPECT_FALSE(kit::SystemSound::play(file("none.wav")));
}

TEST(TimeStretch, SlowSpeechIsLongerAtTheSamePitch)
{
    kit::PcmBuffer tone;
    tone.sampleRate = 22050;
    tone.channels = 1;
    for (int i = 0; i < 22050; ++i)
        tone.samples.push_back(int16_t(8000 * std::sin(2 * M_PI * 440 * i / 22050.0)));
    const kit::PcmBuffer slow = kit::TimeStretch::apply(tone, 0.7);
    EXPECT_NEAR(slow.duration(), 1.0 / 0.7, 0.01);
    // Upward zero crossings per second give the pitch; a plain resampler would give 308 Hz.
    int crossings = 0;
    // A sample of exactly 0 counts as the upper side, so a rise that touches zero is counted once.
    for (size_t i = 1; i < slow.samples.size(); ++i)
        crossings += slow.samples[i - 1] < 0 && slow.samples[i] >= 0;
    // An unchanged pitch gives about 629 crossings in 1.43 s.
    EXPECT_NEAR(crossings / slow.duration(), 440, 15);
}

TEST(AudioSession, RecordsCategoriesAndTellsTheSilentSwitchByTheRoute)
{
    kit::testing::VirtualClock clock;
    auto &session = kit::AudioSession::shared();
    // The session is shared, so its history and switch state outlive a test; it is reset here and
    // again at the end.
    session.reset();
    EXPECT_TRUE(session.setCategory(kit::AudioSession::Category::Playback));
    EXPECT_TRUE(session.setCategory(kit::AudioSession::Category::Ambient));
    EXPECT_EQ(session.categoryHistory(), (QList{kit::AudioSession::Category::Playback, kit::AudioSession::Category::Ambient}));
    EXPECT_FALSE(session.audioRoute().isEmpty());
    session.setSilentSwitchOn(true);
    EXPECT_TRUE(session.audioRoute().isEmpty());

    std::vector<bool> answers;
    session.setRecordPermission(kit::AudioSession::RecordPermission::Denied);
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty()) << "answered later, on the main thread";
    // Advancing by 0 runs work that is already due without moving the time, which delivers the
    // queued answer.
    clock.advance(0);
    EXPECT_EQ(answers, std::vector<bool>{false});
    session.reset();
}
