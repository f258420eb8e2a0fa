/*
 * Runs the movie and sound-mixing code on media made in the temporary folder and probes the files
 * it writes. A test hands a CompletionWaiter's callback to a creation, the call returns, and
 * wait() drives the virtual clock until the outcome is there; only then are the output and any
 * leftover silent videos examined. The waiter keeps a reference to the clock, so the clock is
 * declared first. The tests of the frame size and of the background pieces call plain functions
 * and need no waiter.
 */
#include "kit/foundation/AppPaths.h"
#include "kit/testing/VirtualClock.h"
#include "speech/AudioOverlap.h"
#include "speech/VideoCreator.h"
#include "support/Deadline.h"
#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// What a completion said, and on which thread.
struct Outcome
{
    bool success = false;
    QString error;
    bool onMainThread = false;
};

// Collects one completion. The work runs on the pool and the completion comes through the main
// queue, so the waiter lets the pool work and runs the main queue until it is there (bounded).
class CompletionWaiter
{
public:
    explicit CompletionWaiter(kit::testing::VirtualClock &clock) : clock_(clock) {}

    // The callback captures this waiter by address, so the waiter must stay in place until the
    // callback has run or been dropped. A repeated call raises the count and overwrites the
    // outcome.
    std::function<void(bool, const QString &)> completion()
    {
        return [this](bool ok, const QString &error) {
            ++calls_;
            // Compares the thread running the callback with the one the application object lives
            // in, at the moment of the call; it could not be found out later from the waiting
            // side.
            outcome_ = Outcome{ok, error, QThread::currentThread() == qApp->thread()};
        };
    }
    // Gives an empty optional when the bounded wait ends without a completion, so callers assert
    // on the result before they dereference it.
    std::optional<Outcome> wait()
    {
        settleOn(clock_, [this] { return outcome_.has_value(); });
        return outcome_;
    }
    // Lets a test check that nothing has arrived yet without running the main queue.
    int calls() const { return calls_; }

private:
    kit::testing::VirtualClock &clock_;
    std::optional<Outcome> outcome_;
    int calls_ = 0;
};

// Tests share names such as card.png and voice.m4a, so each one writes the inputs it relies on
// before using them.
QString file(const QString &name)
{
    return kit::AppPaths::temporaryDirectory() + "/" + name;
}

// The silent videos the creations left in the temporary folder.
QStringList silentVideosLeft()
{
    // Matches by prefix, whichever creation made the file, so an empty list means that none of
    // them left one behind.
    return QDir(kit::AppPaths::temporaryDirectory()).entryList({"output_without_audio*"}, QDir::Files);
}

} // namespace

// The seconds are both the length of the tone to make and the expected length of the movie.
struct MovieCase { const char *name; const char *recording; double seconds; int frames; };
class MovieOfARecording : public ::testing::TestWithParam<MovieCase> {};

TEST_P(MovieOfARecording, PictureAndRecordingBecomeAMovieOfTheRecordingsLength)
{
    const auto &row = GetParam();
    const QString picture = MediaFixtures::makePicture(file("card.png"), 320, 480);
    const QString recording = MediaFixtures::makeTone(file(row.recording), row.seconds, 44100, 1);
    ASSERT_FALSE(picture.isEmpty() || recording.isEmpty());
    QString output = recording;
    // One replacement applies to each recording: dialogue.m4a gives dialogue.mov and line.caf
    // gives line.mov, next to the recording.
    output.replace("m4a", "mov");
    output.replace(".caf", ".mov");

    kit::testing::VirtualClock clock;
    VideoCreator creator;
    CompletionWaiter waiter(clock);
    creator.createVideoWithImage(picture, recording, output, waiter.completion());
    const auto outcome = waiter.wait();
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->success) << qPrintable(outcome->error);
    EXPECT_TRUE(outcome->onMainThread);

    const auto info = MediaFixtures::probe(output);
    EXPECT_EQ(info.value("video_codec").toString(), "h264");
    EXPECT_EQ(info.value("audio_codec").toString(), "aac");
    EXPECT_NEAR(info.value("video").toDouble(), row.seconds, 0.01);
    // AAC holds sound in blocks of 1024 samples, about 23 ms at 44100 Hz, so the sound gets a
    // wider tolerance than the picture track.
    EXPECT_NEAR(info.value("audio").toDouble(), row.seconds, 0.03);
    EXPECT_EQ(info.value("video_frames").toInt(), row.frames) << "one picture per started second";
    EXPECT_EQ(info.value("width").toInt(), 320);
    EXPECT_EQ(info.value("height").toInt(), 480);
    EXPECT_EQ(silentVideosLeft(), QStringList()) << "the silent video goes with its creation";
}

// A started second counts as a whole frame: 2.3 s needs 3 and 1.2 s needs 2, while exactly 2.0 s
// needs 2 and must not gain a third.
INSTANTIATE_TEST_SUITE_P(Recordings, MovieOfARecording, ::testing::Values(
    MovieCase{"conversation_m4a_2_3s", "dialogue.m4a", 2.3, 3},
    MovieCase{"exactly_two_seconds", "two.m4a", 2.0, 2},
    MovieCase{"recorded_line_caf", "line.caf", 1.2, 2}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(VideoCreator, FrameIsThePointSizeTruncatedWithThePictureAtItsPixelSize)
{
    // At a ratio of 2 the picture measures 320.5 by 480 points, and the frame drops the half point
    // to become 320 by 480. The picture's own 641 by 960 pixels reach past that frame, so even its
    // last corner pixel is red.
    QImage picture(641, 960, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setDevicePixelRatio(2);
    const QImage frame = VideoCreator::pixelBufferFromCGImage(picture, picture.deviceIndependentSize());
    EXPECT_EQ(frame.size(), QSize(320, 480));
    EXPECT_EQ(frame.pixelColor(319, 479), QColor(Qt::red)) << "the pixels overflow the point size";
}

struct FailureCase
{
    const char *name;
    const char *picture;   // "" for a null path
    const char *audio;
    // Tells whether an error text comes with the failure; some failures report only that they did
    // not succeed.
    bool errorGiven;
};
class MovieFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MovieFailure, ReportsFailureAndWritesNoMovie)
{
    const auto &row = GetParam();
    // Good inputs and a file that is no picture are written for every row, and the row then picks
    // which of them to use.
    MediaFixtures::makePicture(file("card.png"), 64, 64);
    MediaFixtures::makeTone(file("voice.m4a"), 1.0);
    QFile broken(file("broken.png"));
    broken.open(QIODevice::WriteOnly);
    broken.write("not a picture");
    broken.close();
    // An empty name must become a null path, since file("") would give the path of the temporary
    // folder itself.
    const QString picture = *row.picture ? file(row.picture) : QString();
    kit::testing::VirtualClock clock;
    VideoCreator creator;
    CompletionWaiter waiter(clock);
    creator.createVideoWithImage(picture, file(row.audio), file("out.mov"), waiter.completion());
    // The clock has not been moved yet, so even an input that can be turned down at once must
    // report through the main queue.
    EXPECT_EQ(waiter.calls(), 0) << "never inside the call";
    const auto outcome = waiter.wait();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_FALSE(outcome->success);
    // Checks both directions: a text where one is due, and none where the row says there is none.
    EXPECT_EQ(!outcome->error.isEmpty(), row.errorGiven) << qPrintable(outcome->error);
    EXPECT_FALSE(QFile::exists(file("out.mov")));
}

// The second row passes the picture as the sound: the file exists but has no audio track.
INSTANTIATE_TEST_SUITE_P(Inputs, MovieFailure, ::testing::Values(
    FailureCase{"missing_picture_path", "", "voice.m4a", false},
    FailureCase{"audio_without_audio_track", "card.png", "card.png", false},
    FailureCase{"picture_that_does_not_load", "broken.png", "voice.m4a", true}),
    [](const auto &row) { return std::string(row.param.name); });

// Creations running at the same time, on two creators or twice on one: each has its own silent
// video, the calls return before any work is done, and each completion comes on the main thread.
struct AtOnceCase { const char *name; bool oneCreator; };
class CreationsAtOnce : public ::testing::TestWithParam<AtOnceCase> {};

TEST_P(CreationsAtOnce, EachMovieIsMadeOfItsOwnPictureAndRecording)
{
    const QString small = MediaFixtures::makePicture(file("small.png"), 160, 240);
    const QString large = MediaFixtures::makePicture(file("large.png"), 320, 480);
    const QString shortLine = MediaFixtures::makeTone(file("short.m4a"), 1.5);
    const QString longLine = MediaFixtures::makeTone(file("long.m4a"), 3.4);
    ASSERT_FALSE(small.isEmpty() || large.isEmpty() || shortLine.isEmpty() || longLine.isEmpty());

    kit::testing::VirtualClock clock;
    auto first = std::make_unique<VideoCreator>();
    std::unique_ptr<VideoCreator> second;
    if (!GetParam().oneCreator)
        second = std::make_unique<VideoCreator>();
    // With one creator, second stays null and both calls go to the same object; otherwise each
    // creator gets one call.
    VideoCreator &other = second ? *second : *first;
    CompletionWaiter smallMovie(clock), largeMovie(clock);
    first->createVideoWithImage(small, shortLine, file("small.mov"), smallMovie.completion());
    other.createVideoWithImage(large, longLine, file("large.mov"), largeMovie.completion());
    EXPECT_EQ(smallMovie.calls() + largeMovie.calls(), 0) << "the completions wait for the main queue";

    // Waiting for the first movie may also deliver the second. Each waiter keeps its own outcome,
    // so it does not matter which creation finishes first.
    const auto smallOutcome = smallMovie.wait();
    const auto largeOutcome = largeMovie.wait();
    ASSERT_TRUE(smallOutcome && largeOutcome);
    ASSERT_TRUE(smallOutcome->success) << qPrintable(smallOutcome->error);
    ASSERT_TRUE(largeOutcome->success) << qPrintable(largeOutcome->error);
    EXPECT_TRUE(smallOutcome->onMainThread);
    EXPECT_TRUE(largeOutcome->onMainThread);

    // The two jobs differ in size, length and frame count, so a mixed-up silent video or recording
    // would show: 1.5 s gives 2 frames at width 160, and 3.4 s gives 4 at width 320.
    const auto smallInfo = MediaFixtures::probe(file("small.mov"));
    EXPECT_EQ(smallInfo.value("width").toInt(), 160);
    EXPECT_NEAR(smallInfo.value("video").toDouble(), 1.5, 0.01);
    EXPECT_EQ(smallInfo.value("video_frames").toInt(), 2);
    const auto largeInfo = MediaFixtures::probe(file("large.mov"));
    EXPECT_EQ(largeInfo.value("width").toInt(), 320);
    EXPECT_NEAR(largeInfo.value("video").toDouble(), 3.4, 0.01);
    EXPECT_EQ(largeInfo.value("video_frames").toInt(), 4);
    EXPECT_EQ(silentVideosLeft(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Creators, CreationsAtOnce, ::testing::Values(
    AtOnceCase{"two_creators", false},
    AtOnceCase{"one_creator_twice", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(VideoCreator, ACreatorGoneBeforeTheEndIsNeverCalledBack)
{
    const QString picture = MediaFixtures::makePicture(file("card.png"), 320, 480);
    const QString recording = MediaFixtures::makeTone(file("line.m4a"), 3.0);
    ASSERT_FALSE(picture.isEmpty() || recording.isEmpty());
    kit::testing::VirtualClock clock;
    // Outlives the creator, so a completion that came after all would be counted instead of
    // reaching a dead object.
    CompletionWaiter waiter(clock);
    auto creator = std::make_unique<VideoCreator>();
    creator->createVideoWithImage(picture, recording, file("gone.mov"), waiter.completion());
    // Destroyed straight after the start, before the main queue has run.
    creator.reset();

    // The work winds down on the pool by itself; what it hands the main queue is dropped there.
    ASSERT_TRUE(waitForPendingWork(clock));
    EXPECT_EQ(waiter.calls(), 0);
    // The silent video has to go even though the creator that started the work no longer exists.
    EXPECT_EQ(silentVideosLeft(), QStringList());
}

TEST(VideoCreator, CombiningWithoutAPictureTrackFailsInsteadOfExportingSoundOnly)
{
    const QString voice = MediaFixtures::makeTone(file("voice.m4a"), 1.0);
    kit::testing::VirtualClock clock;
    VideoCreator creator;
    CompletionWaiter waiter(clock);
    // The voice is passed for both inputs, so there is no picture track to combine.
    creator.compileAudio(voice, voice, file("out.mov"), waiter.completion());
    const auto outcome = waiter.wait();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->success);
    EXPECT_TRUE(outcome->error.contains("no video")) << qPrintable(outcome->error);
    EXPECT_FALSE(QFile::exists(file("out.mov")));
}

struct PiecesCase { const char *name; double audio; double background; QList<AudioOverlap::Piece> pieces; };
class BackgroundPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(BackgroundPieces, CoverTheAudioFromStartToEnd)
{
    EXPECT_EQ(AudioOverlap::backgroundPieces(GetParam().audio, GetParam().background), GetParam().pieces);
}

// A pair reads as start and length. For 10 s of audio over a 4 s background the pieces start at 0,
// 4 and 8, and the last is cut to 2 so that it ends at 10. For 8 s over 4 s the second piece ends
// exactly at 8, and no empty piece follows.
INSTANTIATE_TEST_SUITE_P(Lengths, BackgroundPieces, ::testing::Values(
    PiecesCase{"shorter_repeats_then_cut", 10, 4, {{0, 4}, {4, 4}, {8, 2}}},
    PiecesCase{"shorter_once_then_cut", 10, 6, {{0, 6}, {6, 4}}},
    PiecesCase{"same_length_whole", 5, 5, {{0, 5}}},
    PiecesCase{"longer_cut_to_audio", 4, 10, {{0, 4}}},
    PiecesCase{"exact_multiple", 8, 4, {{0, 4}, {4, 4}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(AudioOverlap, MixReplacesAnEarlierOutputAndLastsAsLongAsTheAudio)
{
    const QString voice = MediaFixtures::makeTone(file("voice.wav"), 3.0);
    // The music is shorter than the voice, so it has to repeat and be cut for the mix to last 3 s:
    // 1.2 + 1.2 + 0.6.
    const QString music = MediaFixtures::makeTone(file("music.mp3"), 1.2, 44100, 2, 220);
    // The old file is plain text, so finding an AAC track in it later proves that it was replaced.
    QFile earlier(file("mix.m4a"));
    earlier.open(QIODevice::WriteOnly);
    earlier.write("an earlier mix");
    earlier.close();

    kit::testing::VirtualClock clock;
    AudioOverlap overlap;
    CompletionWaiter waiter(clock);
    overlap.overlapAudio(voice, music, file("mix.m4a"), waiter.completion());
    const auto outcome = waiter.wait();
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->success) << qPrintable(outcome->error);
    EXPECT_TRUE(outcome->onMainThread);
    const auto info = MediaFixtures::probe(file("mix.m4a"));
    EXPECT_EQ(info.value("audio_codec").toString(), "aac");
    EXPECT_NEAR(info.value("audio").toDouble(), 3.0, 0.03);

    // A fresh waiter is needed because the first one already holds an outcome and would not wait
    // for the second call.
    CompletionWaiter noBackground(clock);
    overlap.overlapAudio(voice, QString(), file("mix2.m4a"), noBackground.completion());
    EXPECT_EQ(noBackground.calls(), 0) << "never inside the call";
    const auto failed = noBackground.wait();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->success);
}
