#include "kit/foundation/AppPaths.h"
#include "kit/media/AudioDecoder.h"
#include "kit/media/FFmpegSupport.h"

#include "support/Deadline.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

extern "C" {
#include <libavutil/macros.h>
}

namespace {
// A 1.5 s tone (amplitude 1/8 of full scale) written by ffmpeg in the given format.
QString makeTone(const QString &folder, const QString &name, int rate, int channels)
{
    const QString path = folder + "/" + name;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", QString("sine=frequency=440:duration=1.5:sample_rate=%1").arg(rate),
                            "-ac", QString::number(channels), path});
    ffmpeg.waitForFinished(30000);
    return ffmpeg.exitCode() == 0 ? path : QString();
}
} // namespace

struct DecodeCase { const char *name; const char *file; int fileRate; int fileChannels; int askRate; int askChannels; };
class AudioDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AudioDecoding, ConvertsToTheAskedFormatKeepingTheLength)
{
    const auto &row = GetParam();
    const QString path = makeTone(kit::AppPaths::temporaryDirectory(), row.file, row.fileRate, row.fileChannels);
    ASSERT_FALSE(path.isEmpty());
    QString error;
    const auto pcm = kit::AudioDecoder::decodeFile(path, row.askRate, row.askChannels, &error);
    ASSERT_TRUE(pcm) << qPrintable(error);
    EXPECT_EQ(pcm->sampleRate, row.askRate ? row.askRate : row.fileRate);
    EXPECT_EQ(pcm->channels, row.askChannels ? row.askChannels : row.fileChannels);
    // Compressed formats add encoder padding: at most about one frame and the encoder delay.
    EXPECT_NEAR(pcm->duration(), 1.5, 0.08);
    const auto stated = kit::AudioDecoder::duration(path);
    ASSERT_TRUE(stated);
    EXPECT_NEAR(*stated, 1.5, 0.08);
    int loud = 0;
    for (int16_t s : pcm->samples)
        loud += std::abs(s) > 1500;
    EXPECT_GT(loud, int(pcm->samples.size() / 4)) << "the tone is audible after conversion";
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioDecoding, ::testing::Values(
    DecodeCase{"wav_as_is", "tone.wav", 22050, 2, 0, 0},
    DecodeCase{"wav_to_recogniser_format", "tone2.wav", 22050, 1, 16000, 1},
    DecodeCase{"mp3_to_stereo_44k", "tone.mp3", 22050, 1, 44100, 2},
    DecodeCase{"aac_in_m4a", "tone.m4a", 44100, 2, 22050, 1},
    DecodeCase{"aac_in_adts_frames", "tone.aac", 44100, 1, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The kinds of file the app keeps open with their demuxer named, without probing every format;
// others are left to FFmpeg's probe. AAC's frames begin like an MP3 frame and must not pass for one.
TEST(AudioDecoder, NamesTheDemuxerOfTheKindsOfFileTheAppKeeps)
{
    const struct { const char *file; const char *demuxer; } rows[] = {
        {"kind.wav", "wav"}, {"kind.mp3", "mp3"}, {"kind.caf", "caf"}, {"kind.m4a", "mov,mp4,m4a,3gp,3g2,mj2"}, {"kind.aac", nullptr},
    };
    for (const auto &row : rows) {
        const QString path = makeTone(kit::AppPaths::temporaryDirectory(), row.file, 22050, 1);
        ASSERT_FALSE(path.isEmpty()) << row.file;
        const AVInputFormat *named = kit::ffmpeg::knownFormat(path);
        EXPECT_STREQ(named ? named->name : nullptr, row.demuxer) << row.file;
    }
}

TEST(AudioDecoder, BrokenFileIsReportedNotDecoded)
{
    const QString path = kit::AppPaths::temporaryDirectory() + "/broken.mp3";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID3 this is not audio at all");
    file.close();
    QString error;
    EXPECT_FALSE(kit::AudioDecoder::decodeFile(path, 0, 0, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(kit::AudioDecoder::decodeFile(kit::AppPaths::temporaryDirectory() + "/missing.wav", 0, 0, &error));
    EXPECT_TRUE(error.contains("missing.wav"));
}

// FFmpeg brings some ninety libraries with it: a process opens them when it first reads audio, not
// when it starts. Checked in a fresh process of this executable (a child running the helper test
// below), as every test of the suite runs.
namespace {
constexpr char kToneVariable[] = "ZENTRA_TEST_TONE";

bool ffmpegIsOpen()
{
    void *handle = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}
} // namespace

TEST(AudioDecoder, DISABLED_FFmpegOpensWithTheFirstFileRead)
{
    ASSERT_FALSE(ffmpegIsOpen()) << "FFmpeg was opened as the process started";
    const auto pcm = kit::AudioDecoder::decodeFile(qEnvironmentVariable(kToneVariable), 0, 0);
    ASSERT_TRUE(pcm);
    EXPECT_NEAR(pcm->duration(), 1.5, 0.08);
    EXPECT_TRUE(ffmpegIsOpen());
}

TEST(AudioDecoder, FFmpegOpensWhenAudioIsFirstReadNotAtTheStart)
{
    const QString tone = makeTone(kit::AppPaths::temporaryDirectory(), "first.wav", 22050, 1);
    ASSERT_FALSE(tone.isEmpty());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kToneVariable), tone);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=AudioDecoder.DISABLED_FFmpegOpensWithTheFirstFileRead", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(waitFor([&] { return child.state() == QProcess::NotRunning; }));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(output);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << qPrintable(output);
}
