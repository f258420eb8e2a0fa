/*
 * Exercises the app's shared audio manager by starting playback or recording, moving a virtual
 * clock forward and then checking players, session category and reported ends. The common fixture
 * generates tone files, points resource lookup at them and installs a delegate that logs each end
 * with its clock time. Because the manager is one shared instance, state carries over between
 * tests, so the teardown stops sounds and removes delegates and blocks. Timing checks depend on
 * clock steps rather than real waiting, and only the URL test runs a real event loop, for its
 * loopback fetch.
 */
#include "kit/foundation/AppPaths.h"
#include "kit/media/AudioDecoder.h"
#include "kit/media/AudioDevices.h"
#include "kit/media/AudioInput.h"
#include "kit/media/AudioSession.h"
#include "kit/media/Mp3Encoder.h"
#include "kit/media/PcmFile.h"
#include "kit/media/StreamPlayer.h"
#include "kit/media/SystemSound.h"
#include "kit/testing/VirtualClock.h"
#include "speech/AudioMng.h"
#include "store/PreferencesManager.h"
#include "support/MediaFixtures.h"

#include <QEventLoop>
#include <QHttpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Remembers every end the manager reports, with the clock time.
struct DelegateLog : AudioManagerDelegate
{
    // Holds bare file names, so a test can compare with "lesson.mp3" whichever directory the file
    // was played from. Entry i belongs to entry i of playedAt.
    QStringList played;
    QList<double> playedAt;
    QStringList recorded;
    QList<double> recordedAt;
    void didFinishPlayingFromFilePath(const QString &path) override
    {
        played << QFileInfo(path).fileName();
        playedAt << kit::Clock::shared().now();
    }
    // Keeps the full path, unlike the playing side, because the recording tests check that the
    // manager hands back the very path they gave it.
    void didFinishRecordingAtFilePath(const QString &path) override
    {
        recorded << path;
        recordedAt << kit::Clock::shared().now();
    }
};

// The app's sounds as real files, made once: effects are short, lesson audio longer.
class AudioManager : public ::testing::Test
{
protected:
    // GoogleTest runs this once for each suite built on the fixture, derived ones included, so
    // each suite gets its own directory and the teardown must reset the pointer for the next.
    static void SetUpTestSuite()
    {
        resources = new QTemporaryDir;
        const QList<std::pair<const char *, double>> files{
            {"correct.mp3", 0.5}, {"wrong.mp3", 0.6}, {"pop.mp3", 0.3}, {"select.mp3", 0.2},
            {"complete_alert.mp3", 0.4}, {"background.mp3", 2.0}, {"word_cloud_background_sound.mp3", 1.5},
            {"lesson.mp3", 1.4}, {"word.wav", 2.0}, {"second.mp3", 0.9}, {"third.m4a", 0.7}};
        // Made in-process (a process per file would dominate the run); M4A needs the ffmpeg tool.
        for (const auto &[name, seconds] : files) {
            const QString path = resources->path() + "/" + name;
            kit::PcmBuffer tone;
            tone.sampleRate = 22050;
            tone.channels = 1;
            // One 16-bit sample per step of a 440 Hz sine with a peak of 6000, well inside the
            // int16_t range. A length of 0.5 s gives 0.5 * 22050 = 11025 samples.
            for (int i = 0; i < int(seconds * 22050); ++i)
                tone.samples.push_back(int16_t(6000 * std::sin(2 * M_PI * 440 * i / 22050.0)));
            if (path.endsWith(".mp3"))
                kit::Mp3Encoder::encode(tone, path);
            else if (path.endsWith(".wav"))
                kit::PcmFile::write(path, tone);
            else
                MediaFixtures::makeTone(path, seconds);
        }
    }
    static void TearDownTestSuite()
    {
        delete resources;
        resources = nullptr;
    }
    // Real devices are off before any sound can start, and the old resource directories are saved
    // before they are replaced. The delegate is set for every test because each test has its own
    // log.
    void SetUp() override
    {
        kit::AudioDevices::setEnabled(false);
        kit::AudioSession::shared().reset();
        savedResources = kit::AppPaths::resourceDirectories();
        kit::AppPaths::setResourceDirectories({resources->path()});
        audio().setDelegate(&log);
    }
    void TearDown() override
    {
        auto &a = audio();
        // Delegates and blocks go before anything is stopped. Stopping a recording reports it, and
        // blocks may hold references to locals of a test body that has already returned.
        a.setDelegate(nullptr);
        a.setSoundPlayer_delegate(nullptr);
        a.setBackgroundSoundPlayer_delegate(nullptr);
        a.setAudioAtPathCompletionBlock(nullptr);
        a.setAudioAtPathFinishBlock(nullptr);
        a.setAudioAtURLCompletionBlock(nullptr);
        a.audioInit();
        a.stopAudio();
        a.stopBackgroundAudio();
        a.stopRecord();
        a.pauseKidsBackgroundAudio();
        // This must run while the fixture's clock still exists, and after the pause above, whose
        // fade-out needs clock time before the tune really stops.
        clock.advance(1000); // every effect and fade runs out
        kit::AudioInput::setFactory({});
        kit::AppPaths::setResourceDirectories(savedResources);
        kit::AudioSession::shared().reset();
        kit::AudioDevices::setEnabled(true);
    }
    static AudioMng &audio() { return AudioMng::sharedInstance(); }
    static QString resource(const QString &name) { return resources->path() + "/" + name; }
    // The length is measured from the encoded file and not taken from the table above. The result
    // is dereferenced unchecked, so the name must be a resource that decodes.
    static double lengthOf(const QString &name) { return *kit::AudioDecoder::duration(resource(name)); }
    // Preference 0 is the sound effects switch that the gated play methods obey.
    static void setEffects(bool on) { PreferencesManager::sharedManager().setPreferenceWithId(0, on); }

    static inline QTemporaryDir *resources = nullptr;
    QStringList savedResources;
    kit::testing::VirtualClock clock;
    DelegateLog log;
};

// ---- effects and the preference

struct GateCase
{
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    std::function<void(AudioMng &)> act;
    // Asks whether the sound started by act is running. It differs by row because the kinds of
    // sound are held by different players.
    std::function<bool(AudioMng &)> sounds;
};
class EffectGate : public AudioManager, public ::testing::WithParamInterface<GateCase> {};

TEST_P(EffectGate, SoundsOnlyWithSoundEffectsOn)
{
    // Off comes first. A loop started in the "on" round would still be playing in a later "off"
    // round and make the check fail.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "effects on" : "effects off");
        setEffects(on);
        // Empties the category history, so that its first entry below can only come from this
        // round's act.
        kit::AudioSession::shared().reset();
        GetParam().act(audio());
        // Long enough for the delayed effect, which starts at 0.05 s, and short enough that the
        // 0.3 s pop is still sounding.
        clock.advance(0.1);
        EXPECT_EQ(GetParam().sounds(audio()), on);
        if (!on)
            EXPECT_TRUE(kit::AudioSession::shared().categoryHistory().isEmpty()) << "not even the category changes";
        else
            EXPECT_EQ(kit::AudioSession::shared().categoryHistory().value(0), kit::AudioSession::Category::Ambient);
    }
}

// Each row pairs a way to start a sound with the query that sees it: overlapping effects are
// counted as temporary players, loops have their own background query, and the tap is a system
// sound outside the manager's players.
INSTANTIATE_TEST_SUITE_P(Effects, EffectGate, ::testing::Values(
    GateCase{"sound_effect", [](AudioMng &a) { a.playSoundEffect("correct.mp3"); },
             [](AudioMng &a) { return a.isPlayingAudio(); }},
    GateCase{"overlapping_effect", [](AudioMng &a) { a.playSoundEffectInBackground("pop.mp3"); },
             [](AudioMng &a) { return a.tempAudioPlayersCount() == 1; }},
    GateCase{"delayed_effect", [](AudioMng &a) { a.playAudioEffect("complete_alert.mp3", 0.05f); },
             [](AudioMng &a) { return a.isPlayingAudio(); }},
    GateCase{"background_loop", [](AudioMng &a) { a.playAudioInBackground("word_cloud_background_sound.mp3"); },
             [](AudioMng &a) { return a.isPlayingBackgroundAudio(); }},
    GateCase{"background_loop_on_device",
             [](AudioMng &a) { a.playAudioInBackgroundOnDevice(kit::AppPaths::pathForResource("background.mp3")); },
             [](AudioMng &a) { return a.isPlayingBackgroundAudio(); }},
    GateCase{"tap", [](AudioMng &a) { a.playTapSoundEffect(); },
             [](AudioMng &) { return kit::SystemSound::soundingCount() == 1; }},
    GateCase{"kids_tune", [](AudioMng &a) { a.playKidsBackgroundAudio(); },
             [](AudioMng &a) { return a.isKidsBackgroundAudioPlaying(); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AudioManager, LessonAudioPlaysWithEffectsOffAndDelayedEffectsRespectTheSilentSwitch)
{
    // Lesson audio is not an effect, so it ignores the preference. It also takes the Playback
    // category where gated sounds take Ambient.
    setEffects(false);
    audio().playAudio("lesson.mp3");
    EXPECT_TRUE(audio().isPlayingAudio());
    EXPECT_EQ(kit::AudioSession::shared().category(), kit::AudioSession::Category::Playback);
    // Without this stop the lesson would still be playing at the later check, which could then not
    // show that the delayed effect was skipped.
    audio().stopAudio();

    setEffects(true);
    kit::AudioSession::shared().setSilentSwitchOn(true);
    EXPECT_TRUE(audio().isSilentModeActive());
    audio().playAudioEffect("complete_alert.mp3", 0.2f);
    // The effect would have started at 0.2 s and, being 0.4 s long, would still be audible at 0.3
    // s. Silence here therefore means it was never started.
    clock.advance(0.3);
    EXPECT_FALSE(audio().isPlayingAudio()) << "nothing was scheduled";
    audio().playSoundEffect("wrong.mp3");
    EXPECT_TRUE(audio().isPlayingAudio()) << "the plain effect does not look at the switch";
}

TEST_F(AudioManager, OverlappingEffectsSoundTogetherAndLeaveWhenDone)
{
    // The first pop runs from 0 to 0.3 s, the second from 0.1 to 0.4 s. The counts are taken at
    // 0.1 s (two), 0.35 s (one) and 0.45 s (none).
    audio().playAudio("lesson.mp3");
    audio().playSoundEffectInBackground("pop.mp3");
    clock.advance(0.1);
    audio().playSoundEffectInBackground("pop.mp3");
    EXPECT_EQ(audio().tempAudioPlayersCount(), 2);
    EXPECT_TRUE(audio().isPlayingAudio()) << "effects do not touch lesson audio";
    clock.advance(0.25);
    EXPECT_EQ(audio().tempAudioPlayersCount(), 1);
    clock.advance(0.1);
    EXPECT_EQ(audio().tempAudioPlayersCount(), 0);
}

// ---- speed and durations

struct SpeedCase
{
    const char *name;
    std::function<void(AudioMng &)> play;
    // The speed the play call is expected to use. The expected end is the file's duration divided
    // by it.
    double rate;
};
class PlaybackSpeed : public AudioManager, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(PlaybackSpeed, EndsAfterDurationOverSpeed)
{
    // One lookup takes a resource name and the other a full path, and both must agree on the
    // length at normal speed.
    const double duration = audio().getAudioDuration("lesson.mp3");
    EXPECT_NEAR(duration, 1.4, 0.001) << "the heard length, before playing";
    EXPECT_FLOAT_EQ(audio().getAudioOnDeviceDuration(resource("lesson.mp3")), float(duration));
    GetParam().play(audio());
    const double length = duration / GetParam().rate;
    // Brackets the end from both sides. At rate 0.7 the 1.4 s lesson lasts 2.0 s, so nothing may
    // be reported at 1.998 s and the end must be there at 2.002 s.
    clock.advance(length - 0.002);
    EXPECT_TRUE(log.played.isEmpty());
    clock.advance(0.004);
    // An ASSERT, because the next line indexes the list of times and needs an entry there. That
    // time equals the playing length since the clock starts at zero.
    ASSERT_EQ(log.played, QStringList{"lesson.mp3"});
    EXPECT_NEAR(log.playedAt[0], length, 0.0025);
}

// The slow variant takes no speed argument, so its row pins the built-in rate: 1.4 / 0.5 = 2.8 s.
INSTANTIATE_TEST_SUITE_P(Speeds, PlaybackSpeed, ::testing::Values(
    SpeedCase{"normal", [](AudioMng &a) { a.playAudio("lesson.mp3"); }, 1.0},
    SpeedCase{"slow_speech", [](AudioMng &a) { a.playAudioWithSpeed("lesson.mp3", 0.7f); }, 0.7},
    SpeedCase{"slow_speech_on_device",
              [](AudioMng &a) { a.playAudioWithSpeedOnDevice(kit::AppPaths::pathForResource("lesson.mp3"), 0.7f); }, 0.7},
    SpeedCase{"play_slow_is_half_speed", [](AudioMng &a) { a.playAudioSlow("lesson.mp3"); }, 0.5}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AudioManager, MissingFilesPlayNothingAndReportNothing)
{
    // Starts a valid playback that the missing file then displaces. The 5 s wait at the end
    // outlasts its 1.4 s, so the empty log also shows that the displaced lesson reports no end.
    audio().playAudio("lesson.mp3");
    audio().playAudio("nowhere.mp3");
    EXPECT_EQ(audio().getAudioPlayer(), nullptr) << "the failed file still replaced the player";
    audio().playAudioOnDevice(QString());
    audio().playAudioOnDevice(resource("gone.wav"));
    EXPECT_EQ(audio().getAudioDuration("nowhere.mp3"), 0.0f);
    EXPECT_EQ(audio().getAudioOnDeviceDuration(QString()), 0.0f);
    clock.advance(5);
    EXPECT_TRUE(log.played.isEmpty());
}

// ---- segments

TEST_F(AudioManager, SegmentPlaysAtSlowSpeedAndStopsAfterItsDurationOverTheRate)
{
    // The background sound is gated by the preference, so it would not start with effects off.
    setEffects(true);
    audio().playAudioInBackground("background.mp3");
    audio().playAudio("lesson.mp3");
    audio().stopAudio();
    EXPECT_TRUE(audio().isPlayingBackgroundAudio()) << "stopAudio leaves the background sound";

    // The segment covers 0.5 s to 0.85 s of the file. At the rate of 0.7 its 0.35 s take 0.35 /
    // 0.7 = 0.5 s of clock time.
    audio().playAudio(resource("word.wav"), AudioSegment::audioSegmentWithStart(0.5, 0.35));
    kit::AudioPlayer *segment = audio().audioSegmentPlayer();
    ASSERT_NE(segment, nullptr);
    EXPECT_FLOAT_EQ(segment->rate(), 0.7f);
    EXPECT_NEAR(segment->currentTime(), 0.5, 1e-9);
    clock.advance(0.35 / 0.7 - 0.001);
    EXPECT_TRUE(segment->isPlaying());
    // One millisecond of clock time before the end is 0.0007 s of audio at rate 0.7, so the
    // position is 0.8493 s.
    EXPECT_NEAR(segment->currentTime(), 0.5 + 0.35 - 0.0007, 1e-6);
    clock.advance(0.002);
    EXPECT_FALSE(segment->isPlaying());
    EXPECT_NEAR(segment->currentTime(), 0.85, 0.001) << "stopped at the segment's end";
    // Had the player run on, the remaining 1.15 s of the 2 s file would have ended after about
    // 1.64 s and been logged. The background loop, still running, adds no entry either.
    clock.advance(5);
    EXPECT_TRUE(log.played.isEmpty()) << "a segment's end reports nothing";
}

// ---- lists and blocks

TEST_F(AudioManager, ListPlaysItsItemsInOrderFromBundleAndDeviceAndThenDropsIt)
{
    // The first item is a bare name to be found in the resource directories, the other two are
    // full paths. The keys are what the manager reads to tell them apart.
    const QVariantList list{
        QVariantMap{{"location", 10}, {"file", "second.mp3"}},
        QVariantMap{{"location", 3}, {"file", resource("lesson.mp3")}},
        QVariantMap{{"file", resource("third.m4a")}}, // no location: a device path
    };
    audio().playAudioList(list);
    // With lengths of about 0.9, 1.4 and 0.7 s the ends fall near 0.9, 2.3 and 3.0 s. The
    // tolerance grows along the list because small deviations add up.
    const double a = lengthOf("second.mp3"), b = lengthOf("lesson.mp3"), c = lengthOf("third.m4a");
    clock.advance(a + b + c + 0.01);
    EXPECT_EQ(log.played, (QStringList{"second.mp3", "lesson.mp3", "third.m4a"}));
    ASSERT_EQ(log.playedAt.size(), 3);
    EXPECT_NEAR(log.playedAt[1], a + b, 0.003) << "each starts when the one before ends";
    EXPECT_NEAR(log.playedAt[2], a + b + c, 0.004);
    EXPECT_FALSE(audio().audioQueue().has_value());
    EXPECT_EQ(audio().audioIndex(), 0);
    clock.advance(5);
    EXPECT_EQ(log.played.size(), 3);

    // The list lasts about 3 s, so 10 s without a new entry shows that neither the current item
    // nor a following one survived audioInit.
    audio().playAudioList(list);
    audio().audioInit();
    clock.advance(10);
    EXPECT_EQ(log.played.size(), 3) << "audioInit ends the list and its player";
}

TEST_F(AudioManager, CompletionBlockRunsOnceSoTheFollowUpIsNotReplayedLater)
{
    // A word in the mother language, then in the target language, as the lesson screens do.
    int completions = 0, finishes = 0;
    // The block starts the next playback from inside the end of the first, then installs a finish
    // block that belongs to that second playback. The manager must therefore drop the completion
    // block and still keep what the block sets up.
    audio().setAudioAtPathCompletionBlock([&] {
        ++completions;
        audio().playAudio("second.mp3");
        audio().setAudioAtPathFinishBlock([&] { ++finishes; });
    });
    audio().playAudio("lesson.mp3");
    clock.advance(lengthOf("lesson.mp3") + 0.01);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(audio().audioAtPathCompletionBlock());
    // The second file began when the lesson ended, and 0.01 s of it has already passed, so
    // advancing by its full length goes beyond its end.
    clock.advance(lengthOf("second.mp3"));
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(log.played, (QStringList{"lesson.mp3", "second.mp3"}));

    // An effect and another lesson now end in turn. A block that had stayed installed would raise
    // its counter and start second.mp3 again, which would show up as an extra log entry.
    audio().playSoundEffect("correct.mp3");
    clock.advance(1);
    audio().playAudio("third.m4a");
    clock.advance(1);
    EXPECT_EQ(completions, 1) << "later playbacks do not replay the follow-up";
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(log.played, (QStringList{"lesson.mp3", "second.mp3", "correct.mp3", "third.m4a"}));
}

TEST_F(AudioManager, InstallingACompletionBlockRunsAPendingFinishBlockFirst)
{
    QStringList order;
    audio().setAudioAtPathFinishBlock([&] { order << "finish"; });
    // The finish block runs here, during installation and before anything has played, and is
    // dropped. The completion block waits for the end of the next playback.
    audio().setAudioAtPathCompletionBlock([&] { order << "completion"; });
    EXPECT_EQ(order, QStringList{"finish"});
    EXPECT_FALSE(audio().audioAtPathFinishBlock());
    audio().playAudio("correct.mp3");
    clock.advance(1);
    EXPECT_EQ(order, (QStringList{"finish", "completion"}));
}

TEST_F(AudioManager, EffectStartedWhenLessonAudioEndsPlaysToItsEnd)
{
    // The end of a word is answered with an effect: that frees the player that just finished, and
    // the effect's new player may be made where it was. Whether it is depends on the allocator, so
    // the lesson plays a few times.
    setEffects(true);
    QStringList expected;
    for (int round = 0; round < 5; ++round) {
        // Installed anew in each round, since a completion block is dropped after it has run once.
        audio().setAudioAtPathCompletionBlock([&] {
            audio().stopAudio();
            audio().playSoundEffectInBackground("pop.mp3");
        });
        audio().playAudio("lesson.mp3");
        clock.advance(lengthOf("lesson.mp3") + 0.01);
        // The pop is only 0.01 s into its 0.3 s here. A count of zero would mean that the end of
        // the old player had removed the new one.
        EXPECT_EQ(audio().tempAudioPlayersCount(), 1) << "the effect is still playing, round " << round;
        clock.advance(lengthOf("pop.mp3"));
        expected << "lesson.mp3" << "pop.mp3";
        EXPECT_EQ(log.played, expected) << "round " << round;
        EXPECT_EQ(audio().tempAudioPlayersCount(), 0);
    }
}

TEST_F(AudioManager, APlayerDelegateTakesTheEndsOfNewSoundPlayers)
{
    struct Other : kit::AudioPlayerDelegate
    {
        int ends = 0;
        void audioPlayerDidFinishPlaying(kit::AudioPlayer *, bool) override { ++ends; }
    } other;
    // Set before playing, because the delegate goes to sound players made afterwards. Ends then go
    // to it instead of to the manager, so the manager's own delegate stays silent too.
    audio().setSoundPlayer_delegate(&other);
    audio().playAudio("correct.mp3");
    clock.advance(1);
    EXPECT_EQ(other.ends, 1);
    EXPECT_TRUE(log.played.isEmpty()) << "the manager hears nothing of that player";
}

// ---- volumes and fades

TEST_F(AudioManager, FadeMakesTenEqualStepsAndCompletesAfterPointSixSeconds)
{
    // The tune starts directly at its normal volume of 0.2, without a fade.
    audio().playKidsBackgroundAudio();
    kit::AudioPlayer *tune = audio().kidsBackgroundAudioPlayer();
    ASSERT_NE(tune, nullptr);
    EXPECT_FLOAT_EQ(tune->volume(), 0.2f);
    tune->setVolume(0);
    bool completed = false;
    audio().setVolumeAnimatedFrom(0, 0.2f, tune, [&] { completed = true; });
    for (int step = 1; step <= 10; ++step) {
        // The first step is applied by the call itself, so the volume is 0.02 at time 0, 0.04 at
        // 0.06 s and 0.2 at 0.54 s. Completion follows one interval after the last step, at 0.6 s.
        EXPECT_NEAR(tune->volume(), 0.02 * step, 1e-5) << "step " << step;
        clock.advance(0.06);
    }
    EXPECT_NEAR(clock.now(), 0.6, 1e-9);
    EXPECT_TRUE(completed);
    EXPECT_NEAR(tune->volume(), 0.2, 1e-5);
}

TEST_F(AudioManager, KidsTunePausesAfterItsFadeOutAndResumesWithAFadeIn)
{
    audio().playKidsBackgroundAudio();
    kit::AudioPlayer *tune = audio().kidsBackgroundAudioPlayer();
    // Pausing only begins the fade-out. The player keeps running until the fade completes at 0.6
    // s, so it still plays at 0.59 s and is paused at 0.61 s.
    audio().pauseKidsBackgroundAudio();
    clock.advance(0.59);
    EXPECT_TRUE(audio().isKidsBackgroundAudioPlaying());
    clock.advance(0.02);
    EXPECT_FALSE(audio().isKidsBackgroundAudioPlaying());
    EXPECT_NEAR(tune->volume(), 0, 1e-5);
    // Playing resumes at once, from near-zero volume, and the fade-in brings it back to 0.2 within
    // the 0.6 s that follow.
    audio().resumeKidsBackgroundAudio();
    EXPECT_TRUE(audio().isKidsBackgroundAudioPlaying());
    clock.advance(0.6);
    EXPECT_NEAR(tune->volume(), 0.2, 1e-5);
}

TEST_F(AudioManager, RememberedVolumesComeBack)
{
    audio().playAudioInBackground("background.mp3");
    // The change must leave the earlier volume remembered, so that restoring returns to 1.0. The
    // background and the lesson player are each checked with their own pair of calls.
    audio().setVolume4Background(0.4f);
    EXPECT_FLOAT_EQ(audio().getAudioBackgroundPlayer()->volume(), 0.4f);
    audio().restoreVolume4Background();
    EXPECT_FLOAT_EQ(audio().getAudioBackgroundPlayer()->volume(), 1.0f);
    audio().playAudio("lesson.mp3");
    audio().setVolume4Sound(0.3f);
    EXPECT_FLOAT_EQ(audio().getAudioPlayer()->volume(), 0.3f);
    audio().restoreVolume4Sound();
    EXPECT_FLOAT_EQ(audio().getAudioPlayer()->volume(), 1.0f);
}

// ---- recording

class AudioManagerRecording : public AudioManager
{
protected:
    // The base setup runs first, since it resets the session and installs the log. The inherited
    // teardown removes the input factory again.
    void SetUp() override
    {
        AudioManager::SetUp();
        voice = MediaFixtures::makeTone(kit::AppPaths::temporaryDirectory() + "/voice.wav", 3, 22050, 2);
        // The lambda keeps its own copy of the voice path under the name path, which hides the
        // member of that name. The member is the file to record into.
        kit::AudioInput::setFactory([path = voice] { return kit::AudioInput::fromFile(path); });
        path = kit::AppPaths::documentsDirectory() + "/line.caf";
        QDir().mkpath(kit::AppPaths::documentsDirectory());
    }
    QString voice;
    QString path;
};

TEST_F(AudioManagerRecording, RecordingEndsByItselfAfterTwentySecondsAndIsReported)
{
    audio().recordToFilePath(path);
    EXPECT_EQ(kit::AudioSession::shared().category(), kit::AudioSession::Category::Record);
    // The limit is bracketed: nothing at 19.99 s, a report by 20.01 s. The logged time is 20.0 s
    // exactly, since the clock stands at the limit itself when the end is reported.
    clock.advance(19.99);
    EXPECT_TRUE(log.recorded.isEmpty());
    clock.advance(0.02);
    ASSERT_EQ(log.recorded, QStringList{path});
    EXPECT_NEAR(log.recordedAt[0], 20.0, 1e-9);
    EXPECT_EQ(kit::AudioSession::shared().category(), kit::AudioSession::Category::Ambient);
    const auto pcm = kit::AudioDecoder::decodeFile(path);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 22050);
    EXPECT_EQ(pcm->channels, 2);
    // A frame holds one sample for each channel, so stereo does not double the count: 20 * 22050 =
    // 441000. The recording has full length although the source tone lasts only 3 s.
    EXPECT_EQ(pcm->frameCount(), 20 * 22050);
}

TEST_F(AudioManagerRecording, StoppedRecordingIsReportedLikeOneAtTheLimit)
{
    audio().recordToFilePath(path);
    clock.advance(2.3);
    // The report comes from within this call, with no clock step needed. The file may differ from
    // 2.3 s by at most one frame.
    audio().stopRecord();
    ASSERT_EQ(log.recorded, QStringList{path});
    EXPECT_NEAR(kit::AudioDecoder::decodeFile(path)->duration(), 2.3, 1.0 / 22050);
    clock.advance(30);
    EXPECT_EQ(log.recorded.size(), 1) << "the limit no longer fires";
}

TEST_F(AudioManagerRecording, RefusedSessionRecordsNothing)
{
    kit::AudioSession::shared().setFailsChanges(true);
    // Uses a name that the other recording tests do not write, so a file left by them cannot upset
    // the check that nothing was created.
    audio().recordToFilePath(kit::AppPaths::documentsDirectory() + "/other.caf");
    clock.advance(30);
    EXPECT_TRUE(log.recorded.isEmpty());
    EXPECT_FALSE(QFile::exists(kit::AppPaths::documentsDirectory() + "/other.caf"));
}

TEST_F(AudioManager, RecordPermissionAnswersThroughTheRightBlock)
{
    QStringList answers;
    kit::AudioSession::shared().setRecordPermission(kit::AudioSession::RecordPermission::Denied);
    audio().requestRecordPermissions([&] { answers << "yes"; }, [&] { answers << "no"; });
    kit::AudioSession::shared().setRecordPermission(kit::AudioSession::RecordPermission::Granted);
    audio().requestRecordPermissions([&] { answers << "yes"; }, [&] { answers << "no"; });
    // Lets answers that are due now run without moving time. The first is still "no" although
    // permission was granted in between: each request answers with the permission in force when it
    // was made.
    clock.advance(0);
    EXPECT_EQ(answers, (QStringList{"no", "yes"}));
}

} // namespace

// ---- audio from a URL

TEST(AudioManagerUrl, UrlCompletionBlockStaysInstalledAndTheDurationIsTheLastItems)
{
    // This test does not use the fixture, so it brings its own clock and has to clean up the
    // shared manager itself.
    kit::testing::VirtualClock clock;
    const QString path = MediaFixtures::makeTone(kit::AppPaths::temporaryDirectory() + "/answer.mp3", 1.0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray body = file.readAll();
    QHttpServer server;
    server.route("/answer.mp3", [body] { return QHttpServerResponse("audio/mpeg", body); });
    // Port 0 lets the system pick a free port, which avoids clashes with other processes.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    const QString url = QString("http://127.0.0.1:%1/answer.mp3").arg(port);

    auto &audio = AudioMng::sharedInstance();
    int ends = 0;
    audio.setAudioAtURLCompletionBlock([&] { ++ends; });
    for (int round = 1; round <= 2; ++round) {
        audio.playAudioAtURL(url, round == 1 ? 0.7f : 1.0f);
        // The reply can only arrive once the event loop runs. In the second round this also shows
        // that the previous item's duration is gone as soon as a new one starts.
        EXPECT_EQ(audio.getAudioDurationAtURL(url), 0.0f) << "not arrived yet";
        QEventLoop loop; // the fetch is real network I/O on the loopback: bounded wait
        // The loop is the context of both the connection and the timer, so both vanish with it at
        // the end of the round. If the timer ends the wait, the duration check below fails.
        QObject::connect(audio.audioPlayer(), &kit::StreamPlayer::statusChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        const double duration = audio.getAudioDurationAtURL(QString());
        EXPECT_NEAR(duration, 1.0, 0.001);
        // Goes 1 ms past the end: about 1.43 s for the first round at rate 0.7, and 1 s for the
        // second.
        clock.advance(duration / (round == 1 ? 0.7 : 1.0) + 0.001);
        EXPECT_EQ(ends, round) << "the block stays for the next item";
    }
    // The block refers to the local counter, and the manager outlives this function, so the block
    // must not stay installed.
    audio.setAudioAtURLCompletionBlock(nullptr);
    audio.stopAudio();
    EXPECT_EQ(audio.getAudioDurationAtURL(url), 0.0f);
}
