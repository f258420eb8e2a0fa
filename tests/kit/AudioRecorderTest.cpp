/*
 * Records from a replaceable input on a virtual clock, then decodes the written file to check its
 * format, length and loudness. The fixture switches the audio devices off; a test that needs sound
 * installs an input factory that reads a tone file, and without one the recording is filled with
 * silence. The factory and the device switch are static, so the teardown puts both back. The later
 * tests hand files to the MP3 encoder, either directly or off the main thread with a completion
 * that comes back through the main queue.
 */
#include "support/FullDisk.h"
#include "support/MediaFixtures.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/media/AudioDecoder.h"
#include "kit/media/AudioDevices.h"
#include "kit/media/AudioInput.h"
#include "kit/media/AudioRecorder.h"
#include "kit/media/Mp3Encoder.h"
#include "kit/testing/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct FinishLog : kit::AudioRecorderDelegate
{
    std::vector<std::pair<double, bool>> ends; // clock time, success
    void audioRecorderDidFinishRecording(kit::AudioRecorder *, bool ok) override
    {
        // The time is read inside the callback, so it stays exact even when the clock has moved on
        // before a test looks at it.
        ends.emplace_back(kit::Clock::shared().now(), ok);
    }
};

class Recording : public ::testing::Test
{
protected:
    void SetUp() override { kit::AudioDevices::setEnabled(false); }
    void TearDown() override
    {
        kit::AudioInput::setFactory({});
        kit::AudioDevices::setEnabled(true);
    }
    QString file(const QString &name) const { return kit::AppPaths::temporaryDirectory() + "/" + name; }
    void speakFrom(const QString &path)
    {
        // The path is captured by value because the factory runs after this method has returned.
        // The file is not touched until an input is asked for, so a missing one shows up later, as
        // a failed record().
        kit::AudioInput::setFactory([path] { return kit::AudioInput::fromFile(path); });
    }
    kit::testing::VirtualClock clock;
};

} // namespace

struct ContainerCase { const char *name; const char *file; };
class RecordingContainers : public Recording, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(RecordingContainers, RecordsTheInputForTheClockTimeInLinearPcm)
{
    // The tone is 44100 Hz mono while the recorder below asks for 22050 Hz stereo, so both rate
    // and channel count have to be converted. Its 3 s outlast the 2.3 s recorded.
    const QString voice = MediaFixtures::makeTone(file("voice.wav"), 3.0, 44100, 1);
    ASSERT_FALSE(voice.isEmpty());
    speakFrom(voice);
    auto recorder = kit::AudioRecorder::create(file(GetParam().file), kit::AudioRecorderSettings{22050, 2, 16});
    ASSERT_TRUE(recorder);
    FinishLog log;
    recorder->setDelegate(&log);
    ASSERT_TRUE(recorder->record());
    clock.advance(2.3);
    EXPECT_NEAR(recorder->currentTime(), 2.3, 1e-9);
    recorder->stop();
    ASSERT_EQ(log.ends.size(), 1u);
    EXPECT_TRUE(log.ends[0].second);
    const auto pcm = kit::AudioDecoder::decodeFile(recorder->path());
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 22050);
    EXPECT_EQ(pcm->channels, 2);
    // 2.3 * 22050 is 50715. Adding 0.5 before the cast rounds to the nearest frame, where plain
    // truncation could give 50714 if the product came out slightly low.
    EXPECT_EQ(pcm->frameCount(), qint64(2.3 * 22050 + 0.5));
    int loud = 0;
    for (int16_t s : pcm->samples)
        loud += std::abs(s) > 1500;
    // samples holds both channels, 101430 values here, so more than 25357 of them must be louder
    // than 1500. Silence would give 0.
    EXPECT_GT(loud, int(pcm->samples.size() / 4)) << "the file's sound, not silence";
}

// The .m4a name is held to the same exact frame count as the other two, whatever its extension
// suggests.
INSTANTIATE_TEST_SUITE_P(Containers, RecordingContainers, ::testing::Values(
    ContainerCase{"core_audio_file", "line.caf"}, ContainerCase{"wave_file", "line.wav"},
    ContainerCase{"format_ignores_extension", "line.m4a"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Recording, TimeLimitEndsTheRecordingExactlyAndSilenceFillsForAMissingMicrophone)
{
    // Empty settings record at 22050 Hz, as the frame count at the end shows: 20 * 22050 = 441000.
    auto recorder = kit::AudioRecorder::create(file("limit.caf"), {});
    FinishLog log;
    recorder->setDelegate(&log);
    ASSERT_TRUE(recorder->recordForDuration(20.0));
    clock.advance(19.999);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(log.ends.empty());
    clock.advance(0.002);
    ASSERT_EQ(log.ends.size(), 1u);
    // The clock stands at 20.001 by now, yet the logged time must be 20.0: the limit fires at its
    // due time inside advance and not at the end of the step.
    EXPECT_NEAR(log.ends[0].first, 20.0, 1e-9);
    EXPECT_FALSE(recorder->isRecording());
    const auto pcm = kit::AudioDecoder::decodeFile(recorder->path());
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->frameCount(), 20 * 22050);
}

TEST_F(Recording, UnwritableFolderOrUnreadableInputRecordsNothing)
{
    // A missing folder does not stop create; the failure comes from record(), which leaves its
    // reason in error().
    auto recorder = kit::AudioRecorder::create(file("no/such/folder/x.caf"), {});
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(recorder->record());
    EXPECT_FALSE(recorder->error().isEmpty());
    speakFrom(file("missing.wav"));
    auto second = kit::AudioRecorder::create(file("y.caf"), {});
    EXPECT_FALSE(second->record());
    // Settings with zeros in them are refused earlier, by create itself.
    EXPECT_FALSE(kit::AudioRecorder::create(file("z.caf"), kit::AudioRecorderSettings{0, 2, 0}));
}

TEST_F(Recording, RecordingBecomesAnMp3OfTheSameLengthOffTheMainThread)
{
    const QString voice = MediaFixtures::makeTone(file("voice.wav"), 3.0, 22050, 2);
    speakFrom(voice);
    auto recorder = kit::AudioRecorder::create(file("line.caf"), {});
    recorder->record();
    clock.advance(2.3);
    recorder->stop();
    const auto recorded = kit::AudioDecoder::decodeFile(recorder->path());
    ASSERT_TRUE(recorded);

    bool called = false;
    QString failure;
    bool earlierWorkRanFirst = false;
    // Posted before the encoding starts, so in queue order it runs while called is still false. If
    // the completion overtook it, the flag would stay false.
    kit::DispatchQueue::main().async([&] { earlierWorkRanFirst = !called; });
    auto future = kit::Mp3Encoder::encodeFileAsync(recorder->path(), file("line.mp3"), kit::Mp3Settings{},
                                                   [&](bool ok, const QString &error) {
                                                       called = true;
                                                       // failure is null from the start, so its check below
                                                       // means something only together with the assertion
                                                       // that called is true.
                                                       failure = ok ? QString() : error;
                                                   });
    // This blocks the main thread, so the encoding has to finish without needing that thread, or
    // the wait would never return. The completion stays queued until advance(0) runs it.
    future.waitForFinished();
    EXPECT_FALSE(called) << "the completion waits for the main thread";
    clock.advance(0);
    ASSERT_TRUE(called);
    EXPECT_TRUE(earlierWorkRanFirst) << "the completion joins the main queue after work posted before it";
    EXPECT_TRUE(failure.isNull()) << qPrintable(failure);

    const auto mp3 = kit::AudioDecoder::decodeFile(file("line.mp3"));
    ASSERT_TRUE(mp3);
    EXPECT_EQ(mp3->channels, 1);
    EXPECT_EQ(mp3->sampleRate, 22050);
    // Frames are compared, not samples, so the channel count does not matter. MP3 stores sound in
    // fixed blocks of hundreds of samples; a tolerance of 1 means that no block padding may show
    // in the decoded length.
    EXPECT_NEAR(double(mp3->frameCount()), double(recorded->frameCount()), 1.0);
}

TEST_F(Recording, EncodingAMissingFileReportsWhy)
{
    QString error;
    EXPECT_FALSE(kit::Mp3Encoder::encodeFile(file("gone.caf"), file("gone.mp3"), {}, &error));
    EXPECT_TRUE(error.contains("gone.caf"));
}

// A short recording whose MP3 meets a full disk: the encoder says so, the MP3 of an earlier
// recording stays whole, and no part of the new one is left beside it.
TEST_F(Recording, AnMp3ThatMeetsAFullDiskFailsAndLeavesTheEarlierOneWhole)
{
    // The two tones differ in pitch so that their MP3s differ too; with equal tones, an
    // overwritten file could pass for the earlier one.
    const QString earlier = MediaFixtures::makeTone(file("earlier.wav"), 1.0, 22050, 1, 440);
    const QString later = MediaFixtures::makeTone(file("later.wav"), 1.0, 22050, 1, 880);
    ASSERT_FALSE(earlier.isEmpty());
    ASSERT_FALSE(later.isEmpty());
    const QString mp3 = file("kept.mp3");
    ASSERT_TRUE(kit::Mp3Encoder::encodeFile(earlier, mp3, {}));
    const auto bytesOf = [](const QString &path) {
        QFile stored(path);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf(mp3);
    // bytesOf gives empty bytes for a file it cannot open, so this also rules out that the later
    // comparison passes with both sides empty. The size exceeds the 1024 given to FullDisk below.
    ASSERT_GT(before.size(), 1024);

    QString error;
    {
        // The inner block ends this object's life before the files are read back.
        FullDisk full(1024);
        EXPECT_FALSE(kit::Mp3Encoder::encodeFile(later, mp3, {}, &error));
    }
    EXPECT_TRUE(error.contains(mp3)) << qPrintable(error);
    EXPECT_EQ(bytesOf(mp3), before);
    // The trailing * would also list a leftover such as kept.mp3.part, which would break the
    // equality with the single name.
    EXPECT_EQ(QDir(kit::AppPaths::temporaryDirectory()).entryList({QStringLiteral("kept.mp3*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kept.mp3")});
}
