#include "kit/media/AudioDecoder.h"

#include "kit/media/FFmpegSupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace kit {

namespace {

struct FormatCloser { void operator()(AVFormatContext *c) const { ffmpeg::avformat_close_input(&c); } };
struct CodecFreer { void operator()(AVCodecContext *c) const { ffmpeg::avcodec_free_context(&c); } };
struct PacketFreer { void operator()(AVPacket *p) const { ffmpeg::av_packet_free(&p); } };
struct FrameFreer { void operator()(AVFrame *f) const { ffmpeg::av_frame_free(&f); } };
struct ResamplerFreer { void operator()(SwrContext *s) const { ffmpeg::swr_free(&s); } };

using Format = std::unique_ptr<AVFormatContext, FormatCloser>;

using ffmpeg::describe;

bool isMpegAudio(AVCodecID id) { return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3; }

// Whether a decoder can be opened from what the demuxer read of the file's header: the codec is
// known, and the rate and channels are stated or are read by the decoder from every frame's own
// header (MPEG audio: an MP3's header states neither).
bool headerSuffices(const AVCodecParameters *parameters)
{
    if (parameters->codec_id == AV_CODEC_ID_NONE)
        return false;
    return isMpegAudio(parameters->codec_id) || (parameters->sample_rate > 0 && parameters->ch_layout.nb_channels > 0);
}

// A converter to 16-bit samples of `rate` and `channels` from `inLayout`, `inFormat` at `inRate`;
// null when FFmpeg cannot make one.
std::unique_ptr<SwrContext, ResamplerFreer> resamplerTo(int rate, int channels, AVChannelLayout *inLayout, AVSampleFormat inFormat,
                                                        int inRate)
{
    AVChannelLayout outLayout;
    ffmpeg::av_channel_layout_default(&outLayout, channels);
    SwrContext *raw = nullptr;
    if (ffmpeg::swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, rate, inLayout, inFormat, inRate, 0, nullptr) < 0
        || ffmpeg::swr_init(raw) < 0) {
        ffmpeg::swr_free(&raw);
        return nullptr;
    }
    return std::unique_ptr<SwrContext, ResamplerFreer>(raw);
}

// The file's audio stream where it has one only and it is MPEG audio, whose header states no rate
// or channels: av_find_best_stream passes over such a stream until the stream info is read.
int soleMpegAudioStream(const AVFormatContext *format, const AVCodec **codec)
{
    int found = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (found >= 0)
            return -1;
        found = int(i);
    }
    if (found < 0)
        return -1;
    const AVCodecID id = format->streams[found]->codecpar->codec_id;
    if (!isMpegAudio(id))
        return -1;
    *codec = ffmpeg::avcodec_find_decoder(id);
    return *codec ? found : -1;
}

// An open file and its first audio stream (-1 when it has none).
struct OpenedAudio
{
    Format format;
    int stream = -1;
    const AVCodec *codec = nullptr;
    bool streamInfoRead = false; // avformat_find_stream_info ran
};

// Opens the file and finds its audio stream from the header where the app's kinds of file state
// it. avformat_find_stream_info, which decodes the first packets with a decoder of its own to learn
// the format (over a megabyte of FFmpeg's pages the first time), runs only for files whose demuxer
// had to be probed for and for streams whose header leaves out what the decoder needs.
OpenedAudio openAudio(const QString &path, QString *error)
{
    if (QString why; !ffmpeg::load(&why)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, why);
        return {};
    }
    // FFmpeg's own chatter (skipped-sample notes and the like) is not ours to print.
    static const bool quiet = [] { ffmpeg::av_log_set_level(AV_LOG_ERROR); return true; }();
    Q_UNUSED(quiet);
    OpenedAudio input;
    AVFormatContext *raw = nullptr;
    bool named = false;
    const int rc = ffmpeg::openInput(&raw, path, &named);
    if (rc < 0) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, describe(rc));
        return input;
    }
    input.format.reset(raw);
    if (named && !(raw->ctx_flags & AVFMTCTX_NOHEADER)) {
        input.stream = ffmpeg::av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &input.codec, 0);
        if (input.stream < 0)
            input.stream = soleMpegAudioStream(raw, &input.codec);
        if (input.stream >= 0 && input.codec && headerSuffices(raw->streams[input.stream]->codecpar))
            return input;
    }
    if (ffmpeg::avformat_find_stream_info(raw, nullptr) < 0) {
        if (error)
            *error = QStringLiteral("cannot read the streams of %1").arg(path);
        input.format.reset();
        return input;
    }
    input.streamInfoRead = true;
    input.codec = nullptr;
    input.stream = ffmpeg::av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &input.codec, 0);
    return input;
}

// Decoded lengths, remembered per file version so asking twice (before and while playing) is cheap.
std::optional<double> exactDuration(const QString &path)
{
    static std::mutex mutex;
    static QHash<QString, std::pair<QString, double>> known;
    const QFileInfo info(path);
    const QString version = QStringLiteral("%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    {
        std::lock_guard lock(mutex);
        const auto it = known.constFind(path);
        if (it != known.constEnd() && it->first == version)
            return it->second;
    }
    const auto pcm = AudioDecoder::decodeFile(path);
    if (!pcm || pcm->frameCount() == 0)
        return std::nullopt;
    std::lock_guard lock(mutex);
    known.insert(path, {version, pcm->duration()});
    return pcm->duration();
}

} // namespace

std::optional<double> AudioDecoder::duration(const QString &path)
{
    OpenedAudio input = openAudio(path, nullptr);
    if (!input.format)
        return std::nullopt;
    if (input.stream >= 0 && input.format->streams[input.stream]->codecpar->codec_id == AV_CODEC_ID_MP3) {
        // An MP3 container counts whole frames, encoder delay and padding included (tens of
        // milliseconds); the samples a listener hears are only known by decoding them.
        input.format.reset();
        return exactDuration(path);
    }
    // Other containers state their length, or FFmpeg estimates it while reading the stream info;
    // the stream is the best audio one whether or not a decoder for it exists.
    AVFormatContext *format = input.format.get();
    if (!input.streamInfoRead && ffmpeg::avformat_find_stream_info(format, nullptr) < 0)
        return std::nullopt;
    const int index = ffmpeg::av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream *stream = format->streams[index];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            return double(stream->duration) * av_q2d(stream->time_base);
    }
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return double(format->duration) / AV_TIME_BASE;
    return std::nullopt;
}

std::optional<PcmBuffer> AudioDecoder::decodeFile(const QString &path, int sampleRate, int channels, QString *error)
{
    OpenedAudio input = openAudio(path, error);
    if (!input.format)
        return std::nullopt;
    const int index = input.stream;
    if (index < 0 || !input.codec) {
        if (error)
            *error = QStringLiteral("%1 has no audio stream").arg(path);
        return std::nullopt;
    }
    AVFormatContext *format = input.format.get();
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(ffmpeg::avcodec_alloc_context3(input.codec));
    if (!decoder || ffmpeg::avcodec_parameters_to_context(decoder.get(), format->streams[index]->codecpar) < 0
        || ffmpeg::avcodec_open2(decoder.get(), input.codec, nullptr) < 0) {
        if (error)
            *error = QStringLiteral("cannot decode the audio of %1").arg(path);
        return std::nullopt;
    }

    PcmBuffer out;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler;
    bool unconvertible = false;
    // The conversion takes the format of the first decoded frame, which is the stream's as decoded
    // (the header may not state it); a stream without frames, the format the decoder was opened with.
    auto setUpConversion = [&](int inRate, AVChannelLayout *inLayout, int inFormat) {
        out.sampleRate = sampleRate > 0 ? sampleRate : inRate;
        out.channels = channels > 0 ? channels : inLayout->nb_channels;
        resampler = resamplerTo(out.sampleRate, out.channels, inLayout, AVSampleFormat(inFormat), inRate);
        unconvertible = !resampler;
    };
    std::unique_ptr<AVPacket, PacketFreer> packet(ffmpeg::av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(ffmpeg::av_frame_alloc());

    auto convert = [&](const AVFrame *decoded) {
        if (!resampler)
            return;
        const int inSamples = decoded ? decoded->nb_samples : 0;
        const int room = ffmpeg::swr_get_out_samples(resampler.get(), inSamples);
        if (room <= 0)
            return;
        const size_t start = out.samples.size();
        out.samples.resize(start + size_t(room) * out.channels);
        uint8_t *target = reinterpret_cast<uint8_t *>(out.samples.data() + start);
        const int made = ffmpeg::swr_convert(resampler.get(), &target, room,
                                     decoded ? const_cast<const uint8_t **>(decoded->extended_data) : nullptr, inSamples);
        out.samples.resize(start + size_t(std::max(made, 0)) * out.channels);
    };
    auto drain = [&] {
        while (ffmpeg::avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            if (!resampler && !unconvertible)
                setUpConversion(frame->sample_rate, &frame->ch_layout, frame->format);
            convert(frame.get());
            ffmpeg::av_frame_unref(frame.get());
        }
    };

    while (!unconvertible && ffmpeg::av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == index && ffmpeg::avcodec_send_packet(decoder.get(), packet.get()) == 0)
            drain();
        ffmpeg::av_packet_unref(packet.get());
    }
    if (!unconvertible) {
        ffmpeg::avcodec_send_packet(decoder.get(), nullptr);
        drain();
    }
    if (!resampler && !unconvertible)
        setUpConversion(decoder->sample_rate, &decoder->ch_layout, decoder->sample_fmt);
    if (unconvertible) {
        if (error)
            *error = QStringLiteral("cannot convert the audio of %1").arg(path);
        return std::nullopt;
    }
    convert(nullptr); // what the resampler still holds
    return out;
}

PcmBuffer AudioDecoder::convert(const PcmBuffer &input, int sampleRate, int channels)
{
    if (input.sampleRate == sampleRate && input.channels == channels)
        return input;
    PcmBuffer out;
    out.sampleRate = sampleRate;
    out.channels = channels;
    if (input.samples.empty() || input.channels <= 0 || input.sampleRate <= 0 || !ffmpeg::load())
        return out;
    AVChannelLayout inLayout;
    ffmpeg::av_channel_layout_default(&inLayout, input.channels);
    const auto resampler = resamplerTo(sampleRate, channels, &inLayout, AV_SAMPLE_FMT_S16, input.sampleRate);
    if (!resampler)
        return out;
    const int inFrames = int(input.frameCount());
    const int room = ffmpeg::swr_get_out_samples(resampler.get(), inFrames) + 64;
    out.samples.resize(size_t(room) * size_t(channels));
    uint8_t *target = reinterpret_cast<uint8_t *>(out.samples.data());
    const uint8_t *source = reinterpret_cast<const uint8_t *>(input.samples.data());
    int made = ffmpeg::swr_convert(resampler.get(), &target, room, &source, inFrames);
    made = std::max(made, 0);
    uint8_t *rest = reinterpret_cast<uint8_t *>(out.samples.data() + size_t(made) * size_t(channels));
    const int tail = ffmpeg::swr_convert(resampler.get(), &rest, room - made, nullptr, 0);
    out.samples.resize(size_t(made + std::max(tail, 0)) * size_t(channels));
    return out;
}

} // namespace kit
