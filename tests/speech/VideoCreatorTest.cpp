#include "kit/foundation/AppPaths.h"
#include "speech/AudioOverlap.h"
#include "speech/VideoCreator.h"
#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

namespace {

// What a completion said, and on which thread.
struct Outcome
{
    bool success = false;
    QString error;
    bool onMainThread = false;
};

// Collects one completion; the work runs on worker threads, so the test waits for it (bounded).
class CompletionWaiter
{
public:
    std::function<void(bool, const QString &)> completion()
    {
        return [this](bool ok, const QString &error) {
            promise_.set_value(Outcome{ok, error, QThread::currentThread() == qApp->thread()});
        };
    }
    std::optional<Outcome> wait()
    {
        auto future = promise_.get_future();
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }

private:
    std::promise<Outcome> promise_;
};

QString file(const QString &name)
{
    return kit::AppPaths::temporaryDirectory() + "/" + name;
}

} // namespace

struct MovieCase { const char *name; const char *recording; double seconds; int frames; };
class MovieOfARecording : public ::testing::TestWithParam<MovieCase> {};

TEST_P(MovieOfARecording, PictureAndRecordingBecomeAMovieOfTheRecordingsLength)
{
    const auto &row = GetParam();
    const QString picture = MediaFixtures::makePicture(file("card.png"), 320, 480);
    const QString recording = MediaFixtures::makeTone(file(row.recording), row.seconds, 44100, 1);
    ASSERT_FALSE(picture.isEmpty() || recording.isEmpty());
    QString output = recording;
    output.replace("m4a", "mov");
    output.replace(".caf", ".mov");

    VideoCreator creator;
    CompletionWaiter waiter;
    creator.createVideoWithImage(picture, recording, output, waiter.completion());
    const auto outcome = waiter.wait();
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->success) << qPrintable(outcome->error);
    EXPECT_FALSE(outcome->onMainThread) << "the frames and the export run off the UI thread";

    const auto info = MediaFixtures::probe(output);
    EXPECT_EQ(info.value("video_codec").toString(), "h264");
    EXPECT_EQ(info.value("audio_codec").toString(), "aac");
    EXPECT_NEAR(info.value("video").toDouble(), row.seconds, 0.01);
    EXPECT_NEAR(info.value("audio").toDouble(), row.seconds, 0.03);
    EXPECT_EQ(info.value("video_frames").toInt(), row.frames) << "one picture per started second";
    EXPECT_EQ(info.value("width").toInt(), 320);
    EXPECT_EQ(info.value("height").toInt(), 480);
    EXPECT_TRUE(QFile::exists(kit::AppPaths::temporaryDirectory() + "/output_without_audio.mov"));
}

INSTANTIATE_TEST_SUITE_P(Recordings, MovieOfARecording, ::testing::Values(
    MovieCase{"conversation_m4a_2_3s", "dialogue.m4a", 2.3, 3},
    MovieCase{"exactly_two_seconds", "two.m4a", 2.0, 2},
    MovieCase{"recorded_line_caf", "line.caf", 1.2, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VideoCreator, FrameIsThePointSizeTruncatedWithThePictureAtItsPixelSize)
{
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
    bool errorGiven;
};
class MovieFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MovieFailure, ReportsFailureAndWritesNoMovie)
{
    const auto &row = GetParam();
    MediaFixtures::makePicture(file("card.png"), 64, 64);
    MediaFixtures::makeTone(file("voice.m4a"), 1.0);
    QFile broken(file("broken.png"));
    broken.open(QIODevice::WriteOnly);
    broken.write("not a picture");
    broken.close();
    const QString picture = *row.picture ? file(row.picture) : QString();
    VideoCreator creator;
    CompletionWaiter waiter;
    creator.createVideoWithImage(picture, file(row.audio), file("out.mov"), waiter.completion());
    const auto outcome = waiter.wait();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->success);
    EXPECT_EQ(!outcome->error.isEmpty(), row.errorGiven) << qPrintable(outcome->error);
    EXPECT_FALSE(QFile::exists(file("out.mov")));
}

INSTANTIATE_TEST_SUITE_P(Inputs, MovieFailure, ::testing::Values(
    FailureCase{"missing_picture_path", "", "voice.m4a", false},
    FailureCase{"audio_without_audio_track", "card.png", "card.png", false},
    FailureCase{"picture_that_does_not_load", "broken.png", "voice.m4a", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VideoCreator, CombiningWithoutAPictureTrackFailsInsteadOfExportingSoundOnly)
{
    const QString voice = MediaFixtures::makeTone(file("voice.m4a"), 1.0);
    VideoCreator creator;
    CompletionWaiter waiter;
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

INSTANTIATE_TEST_SUITE_P(Lengths, BackgroundPieces, ::testing::Values(
    PiecesCase{"shorter_repeats_then_cut", 10, 4, {{0, 4}, {4, 4}, {8, 2}}},
    PiecesCase{"shorter_once_then_cut", 10, 6, {{0, 6}, {6, 4}}},
    PiecesCase{"same_length_whole", 5, 5, {{0, 5}}},
    PiecesCase{"longer_cut_to_audio", 4, 10, {{0, 4}}},
    PiecesCase{"exact_multiple", 8, 4, {{0, 4}, {4, 4}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AudioOverlap, MixReplacesAnEarlierOutputAndLastsAsLongAsTheAudio)
{
    const QString voice = MediaFixtures::makeTone(file("voice.wav"), 3.0);
    const QString music = MediaFixtures::makeTone(file("music.mp3"), 1.2, 44100, 2, 220);
    QFile earlier(file("mix.m4a"));
    earlier.open(QIODevice::WriteOnly);
    earlier.write("an earlier mix");
    earlier.close();

    AudioOverlap overlap;
    CompletionWaiter waiter;
    overlap.overlapAudio(voice, music, file("mix.m4a"), waiter.completion());
    const auto outcome = waiter.wait();
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->success) << qPrintable(outcome->error);
    const auto info = MediaFixtures::probe(file("mix.m4a"));
    EXPECT_EQ(info.value("audio_codec").toString(), "aac");
    EXPECT_NEAR(info.value("audio").toDouble(), 3.0, 0.03);

    CompletionWaiter noBackground;
    overlap.overlapAudio(voice, QString(), file("mix2.m4a"), noBackground.completion());
    EXPECT_FALSE(noBackground.wait()->success);
}
