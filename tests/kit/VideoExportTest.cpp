/*
 * Writes small movies and audio mixes to temporary files, then probes the results for codec,
 * length and size. Still pictures go through the writer to make a video; that video and generated
 * tones are placed in a composition, which the exporter turns into a movie or an audio-only file.
 * Each refused step is checked through its return value, and for the writer and exporter through
 * status and error text as well. Asynchronous exports finish their work first, but their
 * completions run only when the virtual clock is told to run what is due.
 */
#include "support/MediaFixtures.h"
#include "kit/foundation/AppPaths.h"
#include "kit/media/MediaComposition.h"
#include "kit/media/MediaExport.h"
#include "kit/media/MediaInfo.h"
#include "kit/media/VideoWriter.h"
#include "kit/testing/VirtualClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Only joins the path and creates nothing, so a name with a missing folder in it gives a path that
// cannot be opened.
QString file(const QString &name)
{
    return kit::AppPaths::temporaryDirectory() + "/" + name;
}

// Returns the path on success and an empty string if any step is refused, so callers check one
// value before they probe the file.
QString writeStill(const QString &path, int width, int height, std::initializer_list<double> times, double end)
{
    kit::VideoWriter writer(path, kit::VideoWriter::Container::QuickTime);
    if (!writer.addVideoInput(width, height) || !writer.startWriting())
        return {};
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (double t : times)
        if (!writer.appendPicture(picture, t))
            return {};
    // A picture has a start time but no length. With pictures at 0, 1 and 2, ending the session at
    // 2.3 is what gives the last one its 0.3 s.
    if (end > 0)
        writer.endSession(end);
    return writer.finishWriting() ? path : QString();
}
} // namespace

TEST(VideoWriter, StillPicturesMakeAnH264TrackOfTheSessionLength)
{
    ASSERT_TRUE(kit::VideoWriter::missingEncoders().isNull()) << qPrintable(kit::VideoWriter::missingEncoders());
    // The odd width of 321 is deliberate: the track must come out 320 wide, while the even height
    // of 480 stays as it is.
    const QString path = writeStill(file("still.mov"), 321, 480, {0, 1, 2}, 2.3);
    ASSERT_FALSE(path.isEmpty());
    const auto info = MediaFixtures::probe(path);
    EXPECT_EQ(info.value("video_codec").toString(), "h264");
    EXPECT_NEAR(info.value("video").toDouble(), 2.3, 0.01);
    EXPECT_EQ(info.value("width").toInt(), 320) << "4:2:0 needs even sides";
    EXPECT_EQ(info.value("height").toInt(), 480);
    EXPECT_FALSE(info.contains("audio"));
}

TEST(VideoWriter, OutOfOrderPicturesAndUnwritablePathsFail)
{
    kit::VideoWriter writer(file("order.mov"), kit::VideoWriter::Container::QuickTime);
    ASSERT_TRUE(writer.addVideoInput(64, 64));
    ASSERT_TRUE(writer.startWriting());
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_TRUE(writer.appendPicture(picture, 1));
    // Times must strictly increase: a second picture at 1 is refused, and the refusal puts the
    // whole writer in the failed state.
    EXPECT_FALSE(writer.appendPicture(picture, 1));
    EXPECT_EQ(writer.status(), kit::VideoWriter::Status::Failed);
    EXPECT_FALSE(writer.error().isEmpty());

    kit::VideoWriter nowhere(file("no/folder/x.mov"), kit::VideoWriter::Container::QuickTime);
    ASSERT_TRUE(nowhere.addVideoInput(64, 64));
    // Adding the input succeeds even for a bad path; the failure appears at the start of writing,
    // and its text names the file.
    EXPECT_FALSE(nowhere.startWriting());
    EXPECT_TRUE(nowhere.error().contains("x.mov"));
}

TEST(MediaExport, MovieOfVideoAndAudioTracksAndAudioMixesInM4a)
{
    const QString video = writeStill(file("v.mov"), 160, 120, {0, 1, 2}, 2.3);
    const QString voice = MediaFixtures::makeTone(file("voice.wav"), 2.3);
    const QString music = MediaFixtures::makeTone(file("music.mp3"), 1.0, 44100, 2, 220);
    ASSERT_FALSE(video.isEmpty() || voice.isEmpty() || music.isEmpty());

    kit::MediaComposition movie;
    const int v = movie.addTrack(kit::MediaComposition::Kind::Video);
    const int a = movie.addTrack(kit::MediaComposition::Kind::Audio);
    QString error;
    ASSERT_TRUE(movie.insertTimeRange(v, video, 0, 2.3, 0, &error)) << qPrintable(error);
    ASSERT_TRUE(movie.insertTimeRange(a, voice, 0, 2.3, 0, &error)) << qPrintable(error);
    EXPECT_FALSE(movie.insertTimeRange(v, voice, 0, 1, 0, &error)) << "a WAV has no video";
    // The range would run from 2 to 3 s, but the voice ends at 2.3 s. Neither refused insert may
    // change the movie, which still exports at 2.3 s below.
    EXPECT_FALSE(movie.insertTimeRange(a, voice, 2, 1, 0, &error)) << "past the end of the voice";
    kit::MediaExport exporter(movie, file("out.mov"), kit::MediaExport::FileType::QuickTimeMovie);
    ASSERT_TRUE(exporter.exportNow()) << qPrintable(exporter.error());
    EXPECT_EQ(exporter.status(), kit::MediaExport::Status::Completed);
    const auto info = MediaFixtures::probe(file("out.mov"));
    EXPECT_EQ(info.value("audio_codec").toString(), "aac");
    EXPECT_EQ(info.value("video_codec").toString(), "h264");
    EXPECT_NEAR(info.value("video").toDouble(), 2.3, 0.01);
    // The audio tolerance is wider than the video one because AAC stores sound in whole blocks of
    // 1024 samples, about 23 ms at 44.1 kHz.
    EXPECT_NEAR(info.value("audio").toDouble(), 2.3, 0.03);

    // Uses the same path as the finished export on purpose; the other exports need names of their
    // own.
    kit::MediaExport again(movie, file("out.mov"), kit::MediaExport::FileType::QuickTimeMovie);
    EXPECT_FALSE(again.exportNow()) << "an existing file is never overwritten";
    EXPECT_EQ(again.status(), kit::MediaExport::Status::Failed);
    EXPECT_TRUE(again.error().contains("already exists"));

    kit::MediaComposition mix;
    const int first = mix.addTrack(kit::MediaComposition::Kind::Audio);
    const int second = mix.addTrack(kit::MediaComposition::Kind::Audio);
    ASSERT_TRUE(mix.insertTimeRange(first, voice, 0, 2.3, 0));
    // Three pieces lie end to end on the second track: 0 to 1, 1 to 2 and 2 to 2.3 s, so the tone
    // of 1 s covers the whole voice.
    ASSERT_TRUE(mix.insertTimeRange(second, music, 0, 1.0, 0));
    ASSERT_TRUE(mix.insertTimeRange(second, music, 0, 1.0, 1.0));
    ASSERT_TRUE(mix.insertTimeRange(second, music, 0, 0.3, 2.0));
    kit::MediaExport m4a(mix, file("mix.m4a"), kit::MediaExport::FileType::AppleM4A);
    kit::testing::VirtualClock clock;
    bool done = false;
    // Waiting ends when the file is written, not when the completion has run; that still needs the
    // clock's turn below.
    m4a.exportAsynchronously([&] { done = true; }).waitForFinished();
    EXPECT_FALSE(done) << "the completion waits for the main queue";
    clock.runDue();
    EXPECT_TRUE(done);
    ASSERT_EQ(m4a.status(), kit::MediaExport::Status::Completed) << qPrintable(m4a.error());
    const auto mixed = MediaFixtures::probe(file("mix.m4a"));
    EXPECT_NEAR(mixed.value("audio").toDouble(), 2.3, 0.03);
    EXPECT_FALSE(mixed.contains("video"));
}

TEST(MediaExport, AsynchronousCompletionRunsOnTheMainThreadOnlyWhileItsOwnerLives)
{
    const QString voice = MediaFixtures::makeTone(file("voice.wav"), 0.5);
    ASSERT_FALSE(voice.isEmpty());
    kit::MediaComposition mix;
    ASSERT_TRUE(mix.insertTimeRange(mix.addTrack(kit::MediaComposition::Kind::Audio), voice, 0, 0.5, 0));

    kit::testing::VirtualClock clock;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    kit::MediaExport withOwner(mix, file("kept.m4a"), kit::MediaExport::FileType::AppleM4A);
    kit::MediaExport withGoneOwner(mix, file("gone.m4a"), kit::MediaExport::FileType::AppleM4A);
    QStringList heard;
    auto first = withOwner.exportAsynchronously(
        [&] { heard << QString("kept on main %1").arg(QThread::currentThread() == qApp->thread()); }, &kept);
    auto second = withGoneOwner.exportAsynchronously([&] { heard << "gone"; }, gone.get());
    // The owner dies before either export is waited for, so its completion must be dropped when
    // its turn comes, while the export itself runs to the end.
    gone.reset();
    first.waitForFinished();
    second.waitForFinished();
    clock.runDue();
    // The boolean is formatted as 1 when the callback ran on the application's thread, so one
    // comparison checks both the thread and the absence of "gone".
    EXPECT_EQ(heard, QStringList({"kept on main 1"}));
    EXPECT_EQ(withGoneOwner.status(), kit::MediaExport::Status::Completed) << "the work itself still ends";
}
