#include "kit/media/MediaExport.h"

#include "kit/media/FFmpegSupport.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/PendingWork.h"
#include "kit/media/AudioDecoder.h"

#include <QFile>
#include <QPointer>
#include <QtConcurrent>
#include <cmath>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace kit {

namespace {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

using ffmpeg::describe;

struct Output
{
    AVFormatContext *format = nullptr;
    AVCodecContext *audio = nullptr;
    ~Output()
    {
        ffmpeg::avcodec_free_context(&audio);
        if (format) {
            if (format->pb)
                ffmpeg::avio_closep(&format->pb);
            ffmpeg::avformat_free_context(format);
        }
    }
};

struct Input
{
    AVFormatContext *format = nullptr;
    ~Input() { ffmpeg::avformat_close_input(&format); }
};

// The coded video frames of one inserted stretch, retimed to the composition.
struct VideoPiece
{
    MediaComposition::Insertion insertion;
    std::vector<AVPacket *> packets; // in the source's time base, already retimed
    AVRational timeBase{1, 1};
    ~VideoPiece()
    {
        for (AVPacket *p : packets)
            ffmpeg::av_packet_free(&p);
    }
};

} // namespace

MediaExport::MediaExport(const MediaComposition &composition, const QString &outputPath, FileType fileType)
    : composition_(composition), outputPath_(outputPath), fileType_(fileType)
{
}

QString MediaExport::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

bool MediaExport::fail(const QString &why)
{
    {
        std::lock_guard lock(mutex_);
        if (error_.isEmpty())
            error_ = why;
    }
    status_ = Status::Failed;
    return false;
}

QFuture<void> MediaExport::exportAsynchronously(std::function<void()> completion, const QObject *owner)
{
    status_ = Status::Exporting;
    // The guard is taken here, on the owner's thread; the worker only carries it to the main queue.
    QPointer<const QObject> guard(owner);
    const bool guarded = owner != nullptr;
    PendingWork::begin();
    return QtConcurrent::run([this, completion = std::move(completion), guard, guarded]() mutable {
        run();
        // Nothing of this export is touched after the hand-over: the completion may release it.
        if (completion)
            DispatchQueue::main().async([completion = std::move(completion), guard = std::move(guard), guarded] {
                if (!guarded || guard)
                    completion();
            });
        PendingWork::end();
    });
}

bool MediaExport::exportNow()
{
    status_ = Status::Exporting;
    return run();
}

bool MediaExport::run()
{
    if (QString why; !ffmpeg::load(&why))
        return fail(why);
    const bool movie = fileType_ == FileType::QuickTimeMovie;
    if (QFile::exists(outputPath_))
        return fail(QStringLiteral("the file %1 already exists").arg(outputPath_));

    const MediaComposition::Track *videoTrack = nullptr;
    bool hasAudio = false;
    for (const auto &track : composition_.tracks()) {
        if (track.insertions.isEmpty())
            continue;
        if (track.kind == MediaComposition::Kind::Audio) {
            hasAudio = true;
        } else if (movie) {
            if (videoTrack)
                return fail(QStringLiteral("only one video track can be exported"));
            videoTrack = &track;
        }
    }
    if (!hasAudio && !videoTrack)
        return fail(QStringLiteral("the composition is empty"));

    Output out;
    const char *muxer = movie ? "mov" : "ipod";
    if (ffmpeg::avformat_alloc_output_context2(&out.format, nullptr, muxer, QFile::encodeName(outputPath_).constData()) < 0)
        return fail(QStringLiteral("cannot make a %1 container").arg(QLatin1String(muxer)));

    // Video: the coded frames of each stretch, copied.
    std::vector<std::unique_ptr<VideoPiece>> pieces;
    AVStream *videoStream = nullptr;
    if (videoTrack) {
        for (const auto &insertion : videoTrack->insertions) {
            Input in;
            if (ffmpeg::openInput(&in.format, insertion.path) < 0
                || ffmpeg::avformat_find_stream_info(in.format, nullptr) < 0)
                return fail(QStringLiteral("cannot open %1").arg(insertion.path));
            const int index = ffmpeg::av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            if (index < 0)
                return fail(QStringLiteral("%1 has no video stream").arg(insertion.path));
            const AVStream *source = in.format->streams[index];
            if (!videoStream) {
                videoStream = ffmpeg::avformat_new_stream(out.format, nullptr);
                if (!videoStream || ffmpeg::avcodec_parameters_copy(videoStream->codecpar, source->codecpar) < 0)
                    return fail(QStringLiteral("cannot add a video stream to %1").arg(outputPath_));
                videoStream->codecpar->codec_tag = 0;
                videoStream->time_base = source->time_base;
            }
            auto piece = std::make_unique<VideoPiece>();
            piece->insertion = insertion;
            piece->timeBase = source->time_base;
            const double tb = av_q2d(source->time_base);
            const double end = insertion.sourceStart + insertion.duration;
            AVPacket *packet = ffmpeg::av_packet_alloc();
            if (!packet)
                return fail(QStringLiteral("out of memory while reading %1").arg(insertion.path));
            bool copied = true;
            while (copied && ffmpeg::av_read_frame(in.format, packet) >= 0) {
                if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
                    const double t = double(packet->pts) * tb;
                    if (t >= insertion.sourceStart - 1e-6 && t < end - 1e-6) {
                        const double length = std::min(packet->duration > 0 ? double(packet->duration) * tb : end - t, end - t);
                        AVPacket *copy = ffmpeg::av_packet_clone(packet);
                        copied = copy != nullptr;
                        if (!copy) {
                            ffmpeg::av_packet_unref(packet);
                            break;
                        }
                        copy->pts = copy->dts = std::llround((insertion.at + t - insertion.sourceStart) / tb);
                        copy->duration = std::max<int64_t>(1, std::llround(length / tb));
                        copy->pos = -1;
                        piece->packets.push_back(copy);
                    }
                }
                ffmpeg::av_packet_unref(packet);
            }
            ffmpeg::av_packet_free(&packet);
            if (!copied)
                return fail(QStringLiteral("out of memory while reading %1").arg(insertion.path));
            if (piece->packets.empty())
                return fail(QStringLiteral("no video frame of %1 lies in the inserted stretch").arg(insertion.path));
            pieces.push_back(std::move(piece));
        }
    }

    // Audio: every track decoded, placed and mixed into one stereo timeline.
    std::vector<float> mix;
    AVStream *audioStream = nullptr;
    if (hasAudio) {
        const AVCodec *aac = ffmpeg::avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac)
            return fail(QStringLiteral("this FFmpeg has no AAC encoder"));
        const qint64 total = qint64(std::llround(composition_.duration() * kMixRate));
        std::vector<int32_t> sum(size_t(total) * kMixChannels, 0);
        std::map<QString, PcmBuffer> decoded;
        for (const auto &track : composition_.tracks()) {
            if (track.kind != MediaComposition::Kind::Audio)
                continue;
            for (const auto &insertion : track.insertions) {
                auto found = decoded.find(insertion.path);
                if (found == decoded.end()) {
                    QString why;
                    auto pcm = AudioDecoder::decodeFile(insertion.path, kMixRate, kMixChannels, &why);
                    if (!pcm)
                        return fail(why);
                    found = decoded.emplace(insertion.path, std::move(*pcm)).first;
                }
                const PcmBuffer &pcm = found->second;
                const qint64 from = qint64(std::llround(insertion.sourceStart * kMixRate));
                const qint64 to = qint64(std::llround(insertion.at * kMixRate));
                qint64 count = qint64(std::llround(insertion.duration * kMixRate));
                count = std::min({count, pcm.frameCount() - from, total - to});
                for (qint64 i = 0; i < count * kMixChannels; ++i)
                    sum[size_t(to * kMixChannels + i)] += pcm.samples[size_t(from * kMixChannels + i)];
            }
        }
        mix.resize(sum.size());
        for (size_t i = 0; i < sum.size(); ++i)
            mix[i] = float(std::clamp(sum[i], -32768, 32767)) / 32768.0f;

        out.audio = ffmpeg::avcodec_alloc_context3(aac);
        if (!out.audio)
            return fail(QStringLiteral("out of memory for the AAC encoder"));
        out.audio->sample_fmt = aac->sample_fmts ? aac->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        out.audio->sample_rate = kMixRate;
        ffmpeg::av_channel_layout_default(&out.audio->ch_layout, kMixChannels);
        out.audio->bit_rate = movie ? 192000 : 128000;
        out.audio->time_base = AVRational{1, kMixRate};
        if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
            out.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (out.audio->sample_fmt != AV_SAMPLE_FMT_FLTP)
            return fail(QStringLiteral("the AAC encoder wants samples this export does not make"));
        const int rc = ffmpeg::avcodec_open2(out.audio, aac, nullptr);
        if (rc < 0)
            return fail(QStringLiteral("the AAC encoder did not open: %1").arg(describe(rc)));
        audioStream = ffmpeg::avformat_new_stream(out.format, nullptr);
        if (!audioStream || ffmpeg::avcodec_parameters_from_context(audioStream->codecpar, out.audio) < 0)
            return fail(QStringLiteral("cannot add an audio stream to %1").arg(outputPath_));
        audioStream->time_base = out.audio->time_base;
    }

    int rc = ffmpeg::avio_open(&out.format->pb, QFile::encodeName(outputPath_).constData(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath_, describe(rc)));
    auto abandon = [&](const QString &why) {
        ffmpeg::avio_closep(&out.format->pb);
        QFile::remove(outputPath_);
        return fail(why);
    };
    rc = ffmpeg::avformat_write_header(out.format, nullptr);
    if (rc < 0)
        return abandon(QStringLiteral("cannot start %1: %2").arg(outputPath_, describe(rc)));

    for (auto &piece : pieces) {
        for (AVPacket *&packet : piece->packets) {
            packet->stream_index = videoStream->index;
            ffmpeg::av_packet_rescale_ts(packet, piece->timeBase, videoStream->time_base);
            rc = ffmpeg::av_interleaved_write_frame(out.format, packet);
            if (rc < 0)
                return abandon(QStringLiteral("cannot write video to %1: %2").arg(outputPath_, describe(rc)));
        }
    }

    if (audioStream) {
        AVFrame *frame = ffmpeg::av_frame_alloc();
        AVPacket *packet = ffmpeg::av_packet_alloc();
        if (!frame || !packet) {
            ffmpeg::av_frame_free(&frame);
            ffmpeg::av_packet_free(&packet);
            return abandon(QStringLiteral("out of memory while encoding the audio of %1").arg(outputPath_));
        }
        auto drain = [&]() -> bool {
            for (;;) {
                const int got = ffmpeg::avcodec_receive_packet(out.audio, packet);
                if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                    return true;
                if (got < 0)
                    return false;
                packet->stream_index = audioStream->index;
                ffmpeg::av_packet_rescale_ts(packet, out.audio->time_base, audioStream->time_base);
                if (ffmpeg::av_interleaved_write_frame(out.format, packet) < 0)
                    return false;
            }
        };
        const int frameSize = out.audio->frame_size > 0 ? out.audio->frame_size : 1024;
        const bool smallLast = out.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        const qint64 frames = qint64(mix.size() / kMixChannels);
        bool ok = true;
        for (qint64 at = 0; ok && at < frames; at += frameSize) {
            const int n = int(std::min<qint64>(frameSize, frames - at));
            frame->nb_samples = smallLast ? n : frameSize;
            frame->format = out.audio->sample_fmt;
            frame->sample_rate = kMixRate;
            ffmpeg::av_channel_layout_copy(&frame->ch_layout, &out.audio->ch_layout);
            if (ffmpeg::av_frame_get_buffer(frame, 0) < 0) {
                ok = false;
                break;
            }
            for (int c = 0; c < kMixChannels; ++c) {
                auto *plane = reinterpret_cast<float *>(frame->data[c]);
                for (int i = 0; i < frame->nb_samples; ++i)
                    plane[i] = i < n ? mix[size_t((at + i) * kMixChannels + c)] : 0.0f;
            }
            frame->pts = at;
            ok = ffmpeg::avcodec_send_frame(out.audio, frame) >= 0 && drain();
            ffmpeg::av_frame_unref(frame);
        }
        if (ok)
            ok = ffmpeg::avcodec_send_frame(out.audio, nullptr) >= 0 && drain();
        ffmpeg::av_frame_free(&frame);
        ffmpeg::av_packet_free(&packet);
        if (!ok)
            return abandon(QStringLiteral("cannot encode the audio of %1").arg(outputPath_));
    }

    rc = ffmpeg::av_write_trailer(out.format);
    if (rc < 0)
        return abandon(QStringLiteral("cannot finish %1: %2").arg(outputPath_, describe(rc)));
    ffmpeg::avio_closep(&out.format->pb);
    status_ = Status::Completed;
    return true;
}

} // namespace kit
