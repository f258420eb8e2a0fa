/*
 * Checks the audio decoder against files made on the spot: tones and transcoded speech from the
 * ffmpeg command line, speech written by the app's own encoder and PCM writer, and junk bytes. One
 * set of rows checks the rate, channel count, length and loudness of a tone. Another demands the
 * same samples as a reference decoding written here directly on FFmpeg's calls. A further test
 * starts this executable again as a child, because whether FFmpeg's libraries load lazily can be
 * judged only in a process that has read no audio yet.
 */
#include "kit/foundation/AppPaths.h"
#include "kit/media/AudioDecoder.h"
#include "kit/media/FFmpegSupport.h"
#include "kit/media/Mp3Encoder.h"
#include "kit/media/PcmFile.h"
#include "support/SpokenAudio.h"

#include "support/Deadline.h"
#include "support/KilledChild.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <dlfcn.h>

extern "C" {
#include <libavutil/macros.h>
}

namespace {
// A 1.5 s tone (amplitude 1/8 of full scale) written by ffmpeg in the given format.
QString makeTone(const QString &folder, const QString &name, int rate, int channels)
{
    // The extension in the name picks the container and codec, as no codec option is passed; -y
    // replaces a file left from an earlier run.
    const QString path = folder + "/" + name;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", QString("sine=frequency=440:duration=1.5:sample_rate=%1").arg(rate),
                            "-ac", QString::number(channels), path});
    ffmpeg.waitForFinished(30000);
    return ffmpeg.exitCode() == 0 ? path : QString();
}
} // namespace

// One row of the conversion test. A zero askRate or askChannels asks for the file's own value. The
// name becomes part of the test's name, so it must be unique and hold just letters, digits and
// underscores.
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
    // A zero in the row falls back to the file's value: wav_as_is asks for 0 and 0 and must give
    // 22050 Hz and 2 channels, while mp3_to_stereo_44k must give 44100 Hz and 2 channels from a
    // mono file.
    EXPECT_EQ(pcm->sampleRate, row.askRate ? row.askRate : row.fileRate);
    EXPECT_EQ(pcm->channels, row.askChannels ? row.askChannels : row.fileChannels);
    // Compressed formats add encoder padding: at most about one frame and the encoder delay.
    EXPECT_NEAR(pcm->duration(), 1.5, 0.08);
    // The length is also asked for by path, apart from the decoded samples, and must agree within
    // the same tolerance.
    const auto stated = kit::AudioDecoder::duration(path);
    ASSERT_TRUE(stated);
    EXPECT_NEAR(*stated, 1.5, 0.08);
    // A sine peaking at an eighth of 32768, about 4096, lies beyond 1500 in roughly three quarters
    // of its samples. Asking for a quarter leaves room for level lost in channel mixing and for
    // silent padding, yet a silent result fails.
    int loud = 0;
    for (int16_t s : pcm->samples)
        loud += std::abs(s) > 1500;
    EXPECT_GT(loud, int(pcm->samples.size() / 4)) << "the tone is audible after conversion";
}

// Between them the rows cover no conversion, resampling down and up, and mixing from mono to
// stereo and back.
INSTANTIATE_TEST_SUITE_P(Formats, AudioDecoding, ::testing::Values(
    DecodeCase{"wav_as_is", "tone.wav", 22050, 2, 0, 0},
    DecodeCase{"wav_to_recogniser_format", "tone2.wav", 22050, 1, 16000, 1},
    DecodeCase{"mp3_to_stereo_44k", "tone.mp3", 22050, 1, 44100, 2},
    DecodeCase{"aac_in_m4a", "tone.m4a", 44100, 2, 22050, 1},
    DecodeCase{"aac_in_adts_frames", "tone.aac", 44100, 1, 0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// The kinds of file the app keeps open with their demuxer named, without probing every format;
// others are left to FFmpeg's probe. AAC's frames begin like an MP3 frame and must not pass for one.
TEST(AudioDecoder, NamesTheDemuxerOfTheKindsOfFileTheAppKeeps)
{
    // The strings are FFmpeg's own demuxer names; one demuxer serves the whole MP4 family, hence
    // the long list for m4a. A null means that no demuxer may be named for that kind.
    const struct { const char *file; const char *demuxer; } rows[] = {
        {"kind.wav", "wav"}, {"kind.mp3", "mp3"}, {"kind.caf", "caf"}, {"kind.m4a", "mov,mp4,m4a,3gp,3g2,mj2"}, {"kind.aac", nullptr},
    };
    for (const auto &row : rows) {
        const QString path = makeTone(kit::AppPaths::temporaryDirectory(), row.file, 22050, 1);
        ASSERT_FALSE(path.isEmpty()) << row.file;
        const AVInputFormat *named = kit::ffmpeg::knownFormat(path);
        // EXPECT_STREQ takes two nulls as equal and a null against a string as different, so the
        // aac row needs no branch of its own.
        EXPECT_STREQ(named ? named->name : nullptr, row.demuxer) << row.file;
    }
}

TEST(AudioDecoder, BrokenFileIsReportedNotDecoded)
{
    // Both the extension and the first three bytes say MP3, but no audio frame follows, so a
    // decoder that trusts either one still has to fail and say why.
    const QString path = kit::AppPaths::temporaryDirectory() + "/broken.mp3";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID3 this is not audio at all");
    file.close();
    QString error;
    EXPECT_FALSE(kit::AudioDecoder::decodeFile(path, 0, 0, &error));
    EXPECT_FALSE(error.isEmpty());
    // The string still holds the message about the broken file; finding the missing file's name in
    // it shows that this call reported its own failure.
    EXPECT_FALSE(kit::AudioDecoder::decodeFile(kit::AppPaths::temporaryDirectory() + "/missing.wav", 0, 0, &error));
    EXPECT_TRUE(error.contains("missing.wav"));
}

// FFmpeg brings some ninety libraries with it: a process opens them when it first reads audio, not
// when it starts. Checked in a fresh process of this executable (a child running the helper test
// below), as every test of the suite runs.
namespace {
// Carries the tone's path from the parent test to the child process; both sides use this one name.
constexpr char kToneVariable[] = "ZENTRA_TEST_TONE";

// RTLD_NOLOAD yields a handle only when the library is already in the process, so asking does not
// load it. A successful dlopen still adds a reference, which dlclose gives back. The name is built
// from the major version of the headers: 60 would give libavformat.so.60.
bool ffmpegIsOpen()
{
    void *handle = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}
} // namespace

// The child's half of the test below. The DISABLED_ prefix keeps it out of an ordinary run, where
// the variable is not set and an earlier test may already have loaded FFmpeg.
TEST(AudioDecoder, DISABLED_FFmpegOpensWithTheFirstFileRead)
{
    ASSERT_FALSE(ffmpegIsOpen()) << "FFmpeg was opened as the process started";
    const auto pcm = kit::AudioDecoder::decodeFile(qEnvironmentVariable(kToneVariable), 0, 0);
    ASSERT_TRUE(pcm);
    EXPECT_NEAR(pcm->duration(), 1.5, 0.08);
    // Also proves that the library name looked for is right: with a wrong name the first check
    // would pass whatever the process had loaded.
    EXPECT_TRUE(ffmpegIsOpen());
}

TEST(AudioDecoder, FFmpegOpensWhenAudioIsFirstReadNotAtTheStart)
{
    const QString tone = makeTone(kit::AppPaths::temporaryDirectory(), "first.wav", 22050, 1);
    ASSERT_FALSE(tone.isEmpty());
    QProcess child;
    QProcessEnvironment environment = childTestEnvironment();
    environment.insert(QString::fromLatin1(kToneVariable), tone);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=AudioDecoder.DISABLED_FFmpegOpensWithTheFirstFileRead", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(waitFor([&] { return child.state() == QProcess::NotRunning; }));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(output);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
    // A filter that matches no test still exits with 0, so the exit code alone would not show that
    // the helper ran; the count of passed tests does.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << qPrintable(output);
}
// The decoder reads the stream's format from the header (or from the first decoded frame) for the
// kinds of file the app keeps. It must give exactly the samples that FFmpeg's own way gives: the
// stream's parameters learnt first by decoding its first packets (avformat_find_stream_info), the
// decoder opened with them and the conversion set up from the open decoder.
namespace {

// The reference decoding: demux, decode, convert to interleaved 16-bit samples. A zero rate or
// channel count keeps the stream's own, and any failure in setting up gives nullopt.
std::optional<kit::PcmBuffer> decodeAfterStreamInfo(const QString &path, int sampleRate, int channels)
{
    AVFormatContext *format = nullptr;
    if (kit::ffmpeg::avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    // Declared before the decoder, resampler, packet and frame, so it is destroyed after them.
    const std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> formatOwner(format, [](AVFormatContext *c) { kit::ffmpeg::avformat_close_input(&c); });
    const AVCodec *codec = nullptr;
    // Both failures, unreadable stream info and no audio stream, end up as a negative index and
    // share the check below.
    const int index = kit::ffmpeg::avformat_find_stream_info(format, nullptr) < 0 ? -1 : kit::ffmpeg::av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return std::nullopt;
    const std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> decoder(kit::ffmpeg::avcodec_alloc_context3(codec), [](AVCodecContext *c) { kit::ffmpeg::avcodec_free_context(&c); });
    if (kit::ffmpeg::avcodec_parameters_to_context(decoder.get(), format->streams[index]->codecpar) < 0 || kit::ffmpeg::avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;
    kit::PcmBuffer out;
    out.sampleRate = sampleRate > 0 ? sampleRate : decoder->sample_rate;
    out.channels = channels > 0 ? channels : decoder->ch_layout.nb_channels;
    AVChannelLayout outLayout;
    kit::ffmpeg::av_channel_layout_default(&outLayout, out.channels);
    // The call needs the address of a plain pointer, so ownership passes to a unique_ptr only
    // after swr_init succeeds; until then the failure branch frees it by hand.
    SwrContext *rawResampler = nullptr;
    if (kit::ffmpeg::swr_alloc_set_opts2(&rawResampler, &outLayout, AV_SAMPLE_FMT_S16, out.sampleRate, &decoder->ch_layout, decoder->sample_fmt,
                            decoder->sample_rate, 0, nullptr) < 0
        || kit::ffmpeg::swr_init(rawResampler) < 0) {
        kit::ffmpeg::swr_free(&rawResampler);
        return std::nullopt;
    }
    const std::unique_ptr<SwrContext, void (*)(SwrContext *)> resampler(rawResampler, [](SwrContext *s) { kit::ffmpeg::swr_free(&s); });
    const std::unique_ptr<AVPacket, void (*)(AVPacket *)> packet(kit::ffmpeg::av_packet_alloc(), [](AVPacket *p) { kit::ffmpeg::av_packet_free(&p); });
    const std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(kit::ffmpeg::av_frame_alloc(), [](AVFrame *f) { kit::ffmpeg::av_frame_free(&f); });
    // Grows the buffer by the most the resampler may return, then cuts it to what it did return:
    // with 2 channels, room for 600 and 576 made, it grows by 1200 values and keeps 1152. A null
    // input flushes the samples the resampler still holds.
    const auto convert = [&](const AVFrame *input) {
        const int inSamples = input ? input->nb_samples : 0;
        const int room = kit::ffmpeg::swr_get_out_samples(resampler.get(), inSamples);
        if (room <= 0)
            return;
        const size_t start = out.samples.size();
        out.samples.resize(start + size_t(room) * out.channels);
        // Taken after the resize, which may move the buffer.
        uint8_t *target = reinterpret_cast<uint8_t *>(out.samples.data() + start);
        const int made = kit::ffmpeg::swr_convert(resampler.get(), &target, room, input ? const_cast<const uint8_t **>(input->extended_data) : nullptr, inSamples);
        // An error from swr_convert is negative and counts as zero, leaving the buffer as it was
        // before this frame.
        out.samples.resize(start + size_t(std::max(made, 0)) * out.channels);
    };
    // One packet may yield no frame or several, so frames are taken until the decoder has none
    // ready.
    const auto drain = [&] {
        while (kit::ffmpeg::avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            convert(frame.get());
            kit::ffmpeg::av_frame_unref(frame.get());
        }
    };
    while (kit::ffmpeg::av_read_frame(format, packet.get()) >= 0) {
        // Packets of other streams, such as a cover picture, are passed over, but every packet
        // read is unreferenced before the next.
        if (packet->stream_index == index && kit::ffmpeg::avcodec_send_packet(decoder.get(), packet.get()) == 0)
            drain();
        kit::ffmpeg::av_packet_unref(packet.get());
    }
    // The null packet makes the decoder give up its delayed frames. The resampler is flushed last,
    // because those frames still have to pass through it.
    kit::ffmpeg::avcodec_send_packet(decoder.get(), nullptr);
    drain();
    convert(nullptr);
    return out;
}

// Speech as the course's is made: espeak-ng's voice (22,050 Hz, mono), here also as stereo.
kit::PcmBuffer spokenSentence(int channels)
{
    // On failure the result is an empty buffer, which the caller catches by its frame count.
    const QString wav = testsupport::speakToWav(QStringLiteral("Rice and meat, please."), QStringLiteral("kinds_spoken.wav"));
    const auto pcm = kit::AudioDecoder::decodeFile(wav, 0, channels);
    return pcm ? *pcm : kit::PcmBuffer{};
}

// ffmpeg's command line turning a file into another with the given options; a null string when it failed.
QString transcodeForKinds(const QString &input, const QString &output, const QStringList &options)
{
    QProcess ffmpeg;
    // The options stand after the input, so they apply to the output file.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y", "-i", input} + options + QStringList{output});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0 ? output : QString();
}

kit::Mp3Settings constantBitRate(int kbps)
{
    kit::Mp3Settings settings;
    settings.channels = 2;
    settings.quality = 2;
    settings.variableBitRate = false;
    settings.bitRateKbps = kbps;
    return settings;
}

} // namespace

// One row of the comparison test. The mp3 settings are read only for Lame and ffmpegOptions only
// for Ffmpeg; the defaults let other rows leave them out. The name also goes into the file's name.
struct AudioKind
{
    const char *name;
    int channels;            // of the speech the file is made from
    const char *file;        // the extension tells the kind
    // How the file is made from a WAV of the speech: LAME through the app's encoder, the app's
    // recorder's PCM file, or ffmpeg's command line with these options.
    enum Maker { Lame, Recorder, Ffmpeg } maker;
    kit::Mp3Settings mp3 = {};
    const char *ffmpegOptions = "";
};

class AudioKindsDecoding : public ::testing::TestWithParam<AudioKind> {};

TEST_P(AudioKindsDecoding, GivesTheSamplesOfDecodingAfterTheStreamInfo)
{
    const AudioKind &row = GetParam();
    const kit::PcmBuffer speech = spokenSentence(row.channels);
    ASSERT_GT(speech.frameCount(), 0) << "espeak-ng spoke nothing";
    const QString folder = kit::AppPaths::temporaryDirectory();
    const QString path = folder + "/kinds_" + row.name + "." + row.file;
    QString error;
    switch (row.maker) {
    case AudioKind::Lame:
        ASSERT_TRUE(kit::Mp3Encoder::encode(speech, path, row.mp3, &error)) << qPrintable(error);
        break;
    case AudioKind::Recorder:
        ASSERT_TRUE(kit::PcmFile::write(path, speech, &error)) << qPrintable(error);
        break;
    case AudioKind::Ffmpeg: {
        // The separate prefix keeps the source apart from the result when that is a WAV too:
        // kinds_source_wav_of_floats.wav becomes kinds_wav_of_floats.wav.
        const QString wav = folder + "/kinds_source_" + row.name + ".wav";
        ASSERT_TRUE(kit::PcmFile::write(wav, speech, &error)) << qPrintable(error);
        // The options are split at spaces without regard to quotes, so no single option value in a
        // row may contain a space.
        ASSERT_FALSE(transcodeForKinds(wav, path, QString::fromLatin1(row.ffmpegOptions).split(' ', Qt::SkipEmptyParts)).isEmpty());
        break;
    }
    }
    // As the file is, as the recogniser hears it and as a player's device takes it.
    for (const auto &[rate, channels] : {std::pair{0, 0}, std::pair{16000, 1}, std::pair{48000, 2}}) {
        SCOPED_TRACE(testing::Message() << "asked for " << rate << " Hz, " << channels << " channels");
        const auto expected = decodeAfterStreamInfo(path, rate, channels);
        ASSERT_TRUE(expected);
        const auto pcm = kit::AudioDecoder::decodeFile(path, rate, channels, &error);
        ASSERT_TRUE(pcm) << qPrintable(error);
        EXPECT_EQ(pcm->sampleRate, expected->sampleRate);
        EXPECT_EQ(pcm->channels, expected->channels);
        // Keeps two nearly empty results from passing as equal. Half is low enough for the lowest
        // rate asked: 22,050 Hz speech at 16,000 Hz keeps about 0.73 of its frames.
        ASSERT_GT(expected->frameCount(), speech.frameCount() / 2);
        // Compared as a bool so that a failure prints the two sizes and not the whole contents.
        EXPECT_TRUE(pcm->samples == expected->samples)
            << pcm->samples.size() << " samples against " << expected->samples.size();
    }
}

// The MP3 rows vary what precedes the audio frames as well as the bit rate, and the last row is
// the kind for which knownFormat names no demuxer.
INSTANTIATE_TEST_SUITE_P(CourseAndRecordings, AudioKindsDecoding, ::testing::Values(
    AudioKind{"course_speech_mp3", 1, "mp3", AudioKind::Lame, constantBitRate(64)},
    AudioKind{"course_stereo_sound_mp3", 2, "mp3", AudioKind::Lame, constantBitRate(96)},
    AudioKind{"recording_as_mp3_vbr", 1, "mp3", AudioKind::Lame, kit::Mp3Settings{}},
    AudioKind{"mp3_without_gapless_header", 1, "mp3", AudioKind::Ffmpeg, {}, "-c:a libmp3lame -b:a 64k -write_xing 0 -id3v2_version 0"},
    AudioKind{"mp3_with_id3_tag", 2, "mp3", AudioKind::Ffmpeg, {}, "-c:a libmp3lame -b:a 128k -ar 44100 -metadata title=Rice"},
    AudioKind{"recording_caf", 1, "caf", AudioKind::Recorder},
    AudioKind{"recording_wav", 2, "wav", AudioKind::Recorder},
    AudioKind{"wav_of_floats", 1, "wav", AudioKind::Ffmpeg, {}, "-c:a pcm_f32le -ar 44100"},
    AudioKind{"aac_in_m4a", 1, "m4a", AudioKind::Ffmpeg, {}, "-c:a aac -b:a 64k"},
    AudioKind{"stereo_aac_in_m4a_at_44k", 2, "m4a", AudioKind::Ffmpeg, {}, "-c:a aac -ar 44100"},
    AudioKind{"alac_in_caf", 2, "caf", AudioKind::Ffmpeg, {}, "-c:a alac"},
    AudioKind{"aac_in_adts_frames_probed", 1, "aac", AudioKind::Ffmpeg, {}, "-c:a aac"}),
    [](const auto &row) { return std::string(row.param.name); });
