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

Format openInput(const QString &path, QString *error)
{
    if (QString why; !ffmpeg::load(&why)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, why);
        return nullptr;
    }
    // FFmpeg's own chatter (skipped-sample notes and the like) is not ours to print.
    static const bool quiet = [] { ffmpeg::av_log_set_level(AV_LOG_ERROR); return true; }();
    Q_UNUSED(quiet);
    AVFormatContext *raw = nullptr;
    const int rc = ffmpeg::openInput(&raw, path);
    if (rc < 0) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, describe(rc));
        return nullptr;
    }
    Format format(raw);
    if (ffmpeg::avformat_find_stream_info(raw, nullptr) < 0) {
        if (error)
            *error = QStringLiteral("cannot read the streams of %1").arg(path);
        return nullptr;
    }
    return format;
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
    Format format = openInput(path, nullptr);
    if (!format)
        return std::nullopt;
    const int index = ffmpeg::av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0 && format->streams[index]->codecpar->codec_id == AV_CODEC_ID_MP3) {
        // An MP3 container counts whole frames, encoder delay and padding included (tens of
        // milliseconds); the samples a listener hears are only known by decoding them.
        format.reset();
        return exactDuration(path);
    }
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
    Format format = openInput(path, error);
    if (!format)
        return std::nullopt;
    const AVCodec *codec = nullptr;
    const int index = ffmpeg::av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        if (error)
            *error = QStringLiteral("%1 has no audio stream").arg(path);
        return std::nullopt;
    }
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(ffmpeg::avcodec_alloc_context3(codec));
    if (!decoder || ffmpeg::avcodec_parameters_to_context(decoder.get(), format->streams[index]->codecpar) < 0
        || ffmpeg::avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        if (error)
            *error = QStringLiteral("cannot decode the audio of %1").arg(path);
        return std::nullopt;
    }

    PcmBuffer out;
    out.sampleRate = sampleRate > 0 ? sampleRate : decoder->sample_rate;
    out.channels = channels > 0 ? channels : decoder->ch_layout.nb_channels;

    AVChannelLayout outLayout;
    ffmpeg::av_channel_layout_default(&outLayout, out.channels);
    SwrContext *rawResampler = nullptr;
    if (ffmpeg::swr_alloc_set_opts2(&rawResampler, &outLayout, AV_SAMPLE_FMT_S16, out.sampleRate, &decoder->ch_layout,
                            decoder->sample_fmt, decoder->sample_rate, 0, nullptr) < 0
        || ffmpeg::swr_init(rawResampler) < 0) {
        ffmpeg::swr_free(&rawResampler);
        if (error)
            *error = QStringLiteral("cannot convert the audio of %1").arg(path);
        return std::nullopt;
    }
    std::unique_ptr<SwrContext, ResamplerFreer> resampler(rawResampler);
    std::unique_ptr<AVPacket, PacketFreer> packet(ffmpeg::av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(ffmpeg::av_frame_alloc());

    auto convert = [&](const AVFrame *input) {
        const int inSamples = input ? input->nb_samples : 0;
        const int room = ffmpeg::swr_get_out_samples(resampler.get(), inSamples);
        if (room <= 0)
            return;
        const size_t start = out.samples.size();
        out.samples.resize(start + size_t(room) * out.channels);
        uint8_t *target = reinterpret_cast<uint8_t *>(out.samples.data() + start);
        const int made = ffmpeg::swr_convert(resampler.get(), &target, room,
                                     input ? const_cast<const uint8_t **>(input->extended_data) : nullptr, inSamples);
        out.samples.resize(start + size_t(std::max(made, 0)) * out.channels);
    };
    auto drain = [&] {
        while (ffmpeg::avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            convert(frame.get());
            ffmpeg::av_frame_unref(frame.get());
        }
    };

    while (ffmpeg::av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && ffmpeg::avcodec_send_packet(decoder.get(), packet.get()) == 0)
            drain();
        ffmpeg::av_packet_unref(packet.get());
    }
    ffmpeg::avcodec_send_packet(decoder.get(), nullptr);
    drain();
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
    AVChannelLayout inLayout, outLayout;
    ffmpeg::av_channel_layout_default(&inLayout, input.channels);
    ffmpeg::av_channel_layout_default(&outLayout, channels);
    SwrContext *raw = nullptr;
    if (ffmpeg::swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, sampleRate, &inLayout, AV_SAMPLE_FMT_S16,
                            input.sampleRate, 0, nullptr) < 0
        || ffmpeg::swr_init(raw) < 0) {
        ffmpeg::swr_free(&raw);
        return out;
    }
    std::unique_ptr<SwrContext, ResamplerFreer> resampler(raw);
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
