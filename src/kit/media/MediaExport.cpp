/*
 * Writes a MediaComposition to a QuickTime movie or an audio-only file: video frames are copied as
 * they were coded, while the audio tracks are decoded, mixed and encoded again as AAC. MediaExport
 * runs the work on the calling thread or on a worker and keeps the status and the first error. Its
 * run() builds a Muxing, whose prepare() gathers the video packets and the mix in memory before
 * write() opens the output, so an unreadable source fails before a file is made.
 */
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

// Decoding, mixing and encoding share this rate and channel count, so a position in seconds times
// kMixRate is a frame index in each of them.
constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

using ffmpeg::describe;

struct Output
{
    AVFormatContext *format = nullptr;
    AVCodecContext *audio = nullptr;
    // avio_closep sets the pointer to null, so a file that write() has already closed is not
    // closed again here. The streams belong to the format context and go with it.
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
    // avformat_close_input accepts a null context, so this also holds when the open failed.
    ~Input() { ffmpeg::avformat_close_input(&format); }
};

// The coded video frames of one inserted stretch, retimed to the composition.
struct VideoPiece
{
    MediaComposition::Insertion insertion;
    // The piece owns these packets. Writing one takes its data but leaves the AVPacket itself,
    // which the destructor still has to free.
    std::vector<AVPacket *> packets; // in the source's time base, already retimed
    AVRational timeBase{1, 1};
    ~VideoPiece()
    {
        for (AVPacket *p : packets)
            ffmpeg::av_packet_free(&p);
    }
};

// Copies the coded frames of `index` that lie in the piece's stretch of `input` into the piece,
// retimed to the composition. False when memory ran out.
bool copyPacketsInStretch(AVFormatContext *input, int index, VideoPiece &piece)
{
    const MediaComposition::Insertion &insertion = piece.insertion;
    const double tb = av_q2d(piece.timeBase);
    const double end = insertion.sourceStart + insertion.duration;
    AVPacket *packet = ffmpeg::av_packet_alloc();
    if (!packet)
        return false;
    bool copied = true;
    while (copied && ffmpeg::av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
            const double t = double(packet->pts) * tb;
            // The stretch is half open: a frame exactly at its end is left out. The microsecond of
            // tolerance keeps a frame whose time was rounded to just below the start.
            if (t >= insertion.sourceStart - 1e-6 && t < end - 1e-6) {
                // A frame is cut at the end of the stretch: one at 1.98 s lasting 0.04 s, in a
                // stretch ending at 2 s, keeps 0.02 s. A packet without a duration is taken to
                // last until that end.
                const double length = std::min(packet->duration > 0 ? double(packet->duration) * tb : end - t, end - t);
                // The clone holds its own reference to the data, so it outlives both the unref
                // below and the closing of the input.
                AVPacket *copy = ffmpeg::av_packet_clone(packet);
                copied = copy != nullptr;
                if (!copy) {
                    ffmpeg::av_packet_unref(packet);
                    break;
                }
                // With a time base of 1/1000, a frame at 2.5 s of a stretch that starts at 2 s and
                // is placed at 10 s gets (10 + 2.5 - 2) * 1000 = 10500.
                copy->pts = copy->dts = std::llround((insertion.at + t - insertion.sourceStart) / tb);
                copy->duration = std::max<int64_t>(1, std::llround(length / tb));
                // The byte position in the source means nothing in the new file; -1 marks it as
                // unknown.
                copy->pos = -1;
                piece.packets.push_back(copy);
            }
        }
        ffmpeg::av_packet_unref(packet);
    }
    ffmpeg::av_packet_free(&packet);
    return copied;
}

// Adds the insertion's samples to the stereo sum of a timeline `total` frames long.
void addToSum(std::vector<int32_t> &sum, qint64 total, const PcmBuffer &pcm, const MediaComposition::Insertion &insertion)
{
    const qint64 from = qint64(std::llround(insertion.sourceStart * kMixRate));
    const qint64 to = qint64(std::llround(insertion.at * kMixRate));
    qint64 count = qint64(std::llround(insertion.duration * kMixRate));
    // Rounding can make the stretch a little longer than the decoded sound or the timeline, so the
    // count is limited by what is left of both. If that is negative, the loop adds nothing.
    count = std::min({count, pcm.frameCount() - from, total - to});
    // Both buffers are interleaved: a stretch placed at 1 s starts at frame 44100, which is sample
    // 88200 of the sum.
    for (qint64 i = 0; i < count * kMixChannels; ++i)
        sum[size_t(to * kMixChannels + i)] += pcm.samples[size_t(from * kMixChannels + i)];
}

// One export's container and what goes into it, built up step by step. A step that fails says
// why in error() and returns false; the handles are freed however far it got.
class Muxing
{
public:
    // The composition and the path are held by reference, so both must outlive this object, and
    // the composition must not change meanwhile because videoTrack_ points into it.
    Muxing(const MediaComposition &composition, const QString &outputPath, bool movie)
        : composition_(composition), outputPath_(outputPath), movie_(movie)
    {
    }

    // Everything short of the file: the tracks chosen, the video read and the audio mixed.
    bool prepare() { return chooseTracks() && makeContainer() && copyVideo() && addAudio(); }
    // The file, which is removed again when it cannot be finished.
    bool write();
    QString error() const { return error_; }

private:
    bool failWith(const QString &why)
    {
        error_ = why;
        return false;
    }

    bool chooseTracks();
    bool makeContainer();
    bool copyVideo();
    bool copyVideoStretch(const MediaComposition::Insertion &insertion);
    bool addVideoStream(const AVStream *source);
    bool addAudio();
    bool mixAudioTracks();
    bool openAudioEncoder(const AVCodec *aac);
    bool writeStreams();
    bool writeVideo();
    bool encodeAudio();
    bool encodeMix(AVFrame *frame, AVPacket *packet);
    bool fillFrame(AVFrame *frame, qint64 at, int count, int frameSize);
    bool drainEncoder(AVPacket *packet);

    const MediaComposition &composition_;
    const QString &outputPath_;
    const bool movie_;
    QString error_;
    const MediaComposition::Track *videoTrack_ = nullptr;
    bool hasAudio_ = false;
    Output out_;
    std::vector<std::unique_ptr<VideoPiece>> pieces_;
    // Owned by out_.format, as audioStream_ is. Null until the first stretch has been opened, and
    // it stays null when no video is exported.
    AVStream *videoStream_ = nullptr;
    // Interleaved stereo at kMixRate, each sample from -1 to just below 1.
    std::vector<float> mix_;
    AVStream *audioStream_ = nullptr;
};

// Tracks without insertions are skipped. An audio-only export ignores video tracks, so a
// composition holding nothing else counts as empty there. Audio tracks may be many, since they are
// mixed; video is copied and cannot be combined, so a second video track is refused.
bool Muxing::chooseTracks()
{
    for (const auto &track : composition_.tracks()) {
        if (track.insertions.isEmpty())
            continue;
        if (track.kind == MediaComposition::Kind::Audio) {
            hasAudio_ = true;
        } else if (movie_) {
            if (videoTrack_)
                return failWith(QStringLiteral("only one video track can be exported"));
            videoTrack_ = &track;
        }
    }
    if (!hasAudio_ && !videoTrack_)
        return failWith(QStringLiteral("the composition is empty"));
    return true;
}

bool Muxing::makeContainer()
{
    // The muxer is named outright, so the extension of the output path does not decide the format.
    const char *muxer = movie_ ? "mov" : "ipod";
    if (ffmpeg::avformat_alloc_output_context2(&out_.format, nullptr, muxer, QFile::encodeName(outputPath_).constData()) < 0)
        return failWith(QStringLiteral("cannot make a %1 container").arg(QLatin1String(muxer)));
    return true;
}

// Video: the coded frames of each stretch, copied.
bool Muxing::copyVideo()
{
    if (!videoTrack_)
        return true;
    for (const auto &insertion : videoTrack_->insertions) {
        if (!copyVideoStretch(insertion))
            return false;
    }
    return true;
}

bool Muxing::copyVideoStretch(const MediaComposition::Insertion &insertion)
{
    Input in;
    if (ffmpeg::openInput(&in.format, insertion.path) < 0 || ffmpeg::avformat_find_stream_info(in.format, nullptr) < 0)
        return failWith(QStringLiteral("cannot open %1").arg(insertion.path));
    const int index = ffmpeg::av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return failWith(QStringLiteral("%1 has no video stream").arg(insertion.path));
    const AVStream *source = in.format->streams[index];
    // Only the first stretch makes the stream. Its parameters are copied here because `source`
    // belongs to `in`, which is closed when this method returns.
    if (!videoStream_ && !addVideoStream(source))
        return false;
    auto piece = std::make_unique<VideoPiece>();
    piece->insertion = insertion;
    piece->timeBase = source->time_base;
    if (!copyPacketsInStretch(in.format, index, *piece))
        return failWith(QStringLiteral("out of memory while reading %1").arg(insertion.path));
    if (piece->packets.empty())
        return failWith(QStringLiteral("no video frame of %1 lies in the inserted stretch").arg(insertion.path));
    pieces_.push_back(std::move(piece));
    return true;
}

// The output's one video stream, coded like the first stretch's source.
bool Muxing::addVideoStream(const AVStream *source)
{
    videoStream_ = ffmpeg::avformat_new_stream(out_.format, nullptr);
    if (!videoStream_ || ffmpeg::avcodec_parameters_copy(videoStream_->codecpar, source->codecpar) < 0)
        return failWith(QStringLiteral("cannot add a video stream to %1").arg(outputPath_));
    // The tag belongs to the source's container; zero lets the output's muxer choose its own.
    videoStream_->codecpar->codec_tag = 0;
    videoStream_->time_base = source->time_base;
    return true;
}

bool Muxing::addAudio()
{
    if (!hasAudio_)
        return true;
    // Looked up before mixing, so a missing encoder is reported before any file is decoded.
    const AVCodec *aac = ffmpeg::avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac)
        return failWith(QStringLiteral("this FFmpeg has no AAC encoder"));
    return mixAudioTracks() && openAudioEncoder(aac);
}

// Audio: every track decoded, placed and mixed into one stereo timeline.
bool Muxing::mixAudioTracks()
{
    // A timeline of 2.5 s gives 110250 frames, hence 220500 samples in the sum. They start at
    // zero, so stretches of time without any insertion stay silent.
    const qint64 total = qint64(std::llround(composition_.duration() * kMixRate));
    std::vector<int32_t> sum(size_t(total) * kMixChannels, 0);
    // A file used by several insertions is decoded once, whole, and kept until the mix is done.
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
                    return failWith(why);
                found = decoded.emplace(insertion.path, std::move(*pcm)).first;
            }
            addToSum(sum, total, found->second, insertion);
        }
    }
    mix_.resize(sum.size());
    // Overlapping sounds are added in 32 bits and limited only here: 30000 + 10000 = 40000 becomes
    // 32767, or about 0.99997. Limiting after each addition would make the result depend on the
    // order of the insertions.
    for (size_t i = 0; i < sum.size(); ++i)
        mix_[i] = float(std::clamp(sum[i], -32768, 32767)) / 32768.0f;
    return true;
}

bool Muxing::openAudioEncoder(const AVCodec *aac)
{
    out_.audio = ffmpeg::avcodec_alloc_context3(aac);
    if (!out_.audio)
        return failWith(QStringLiteral("out of memory for the AAC encoder"));
    out_.audio->sample_fmt = aac->sample_fmts ? aac->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    out_.audio->sample_rate = kMixRate;
    ffmpeg::av_channel_layout_default(&out_.audio->ch_layout, kMixChannels);
    out_.audio->bit_rate = movie_ ? 192000 : 128000;
    out_.audio->time_base = AVRational{1, kMixRate};
    // Must be set before the encoder is opened: it then puts its setup data in the context, from
    // where avcodec_parameters_from_context copies it into the stream for the file's header.
    if (out_.format->oformat->flags & AVFMT_GLOBALHEADER)
        out_.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // fillFrame writes one plane of floats per channel, so no other sample format can be served.
    if (out_.audio->sample_fmt != AV_SAMPLE_FMT_FLTP)
        return failWith(QStringLiteral("the AAC encoder wants samples this export does not make"));
    const int rc = ffmpeg::avcodec_open2(out_.audio, aac, nullptr);
    if (rc < 0)
        return failWith(QStringLiteral("the AAC encoder did not open: %1").arg(describe(rc)));
    audioStream_ = ffmpeg::avformat_new_stream(out_.format, nullptr);
    if (!audioStream_ || ffmpeg::avcodec_parameters_from_context(audioStream_->codecpar, out_.audio) < 0)
        return failWith(QStringLiteral("cannot add an audio stream to %1").arg(outputPath_));
    audioStream_->time_base = out_.audio->time_base;
    return true;
}

// Needs a successful prepare(), which makes the container and its streams. The file is closed
// before a failed one is removed, and out_ frees the rest later.
bool Muxing::write()
{
    const int rc = ffmpeg::avio_open(&out_.format->pb, QFile::encodeName(outputPath_).constData(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return failWith(QStringLiteral("cannot write %1: %2").arg(outputPath_, describe(rc)));
    const bool written = writeStreams();
    ffmpeg::avio_closep(&out_.format->pb);
    if (!written)
        QFile::remove(outputPath_);
    return written;
}

// The order is fixed by FFmpeg: header, packets, trailer. The trailer also writes out packets
// still waiting to be interleaved, so the file is not complete without it.
bool Muxing::writeStreams()
{
    int rc = ffmpeg::avformat_write_header(out_.format, nullptr);
    if (rc < 0)
        return failWith(QStringLiteral("cannot start %1: %2").arg(outputPath_, describe(rc)));
    if (!writeVideo() || !encodeAudio())
        return false;
    rc = ffmpeg::av_write_trailer(out_.format);
    if (rc < 0)
        return failWith(QStringLiteral("cannot finish %1: %2").arg(outputPath_, describe(rc)));
    return true;
}

bool Muxing::writeVideo()
{
    for (auto &piece : pieces_) {
        for (AVPacket *&packet : piece->packets) {
            packet->stream_index = videoStream_->index;
            // avformat_write_header may have replaced the stream's time base, so the conversion is
            // made now and not when the packets were read. Pieces from different files can each
            // have their own time base.
            ffmpeg::av_packet_rescale_ts(packet, piece->timeBase, videoStream_->time_base);
            // Takes over the packet's data and may hold it back to order it with the audio, which
            // is sent only after all the video.
            const int rc = ffmpeg::av_interleaved_write_frame(out_.format, packet);
            if (rc < 0)
                return failWith(QStringLiteral("cannot write video to %1: %2").arg(outputPath_, describe(rc)));
        }
    }
    return true;
}

bool Muxing::encodeAudio()
{
    if (!audioStream_)
        return true;
    AVFrame *frame = ffmpeg::av_frame_alloc();
    AVPacket *packet = ffmpeg::av_packet_alloc();
    if (!frame || !packet) {
        // Both free functions accept a null pointer, so it does not matter which allocation
        // failed.
        ffmpeg::av_frame_free(&frame);
        ffmpeg::av_packet_free(&packet);
        return failWith(QStringLiteral("out of memory while encoding the audio of %1").arg(outputPath_));
    }
    const bool ok = encodeMix(frame, packet);
    ffmpeg::av_frame_free(&frame);
    ffmpeg::av_packet_free(&packet);
    if (!ok)
        return failWith(QStringLiteral("cannot encode the audio of %1").arg(outputPath_));
    return true;
}

// Sends the mix to the encoder a frame at a time, then flushes it, writing every packet it makes.
bool Muxing::encodeMix(AVFrame *frame, AVPacket *packet)
{
    // A frame size of 0 means the encoder takes any number of samples; 1024 is then used as the
    // step.
    const int frameSize = out_.audio->frame_size > 0 ? out_.audio->frame_size : 1024;
    const bool smallLast = out_.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    const qint64 frames = qint64(mix_.size() / kMixChannels);
    bool ok = true;
    for (qint64 at = 0; ok && at < frames; at += frameSize) {
        // With a frame size of 1024, one second gives 43 full frames (44032) and a last one of 68.
        // That one is sent as it is if the encoder allows a small last frame, otherwise padded to
        // 1024.
        const int n = int(std::min<qint64>(frameSize, frames - at));
        if (!fillFrame(frame, at, n, smallLast ? n : frameSize)) {
            ok = false;
            break;
        }
        // Packets are fetched after each frame because an encoder whose output is not collected
        // can refuse further input.
        ok = ffmpeg::avcodec_send_frame(out_.audio, frame) >= 0 && drainEncoder(packet);
        // Releases this round's buffers, so that fillFrame can allocate new ones for the same
        // AVFrame; the encoder keeps its own reference if it still needs the samples.
        ffmpeg::av_frame_unref(frame);
    }
    // A null frame announces the end of the input; the encoder then gives out the packets it was
    // still holding.
    if (ok)
        ok = ffmpeg::avcodec_send_frame(out_.audio, nullptr) >= 0 && drainEncoder(packet);
    return ok;
}

// Fills `frame` with `count` frames of the mix from `at`, padded with silence to `frameSize`.
bool Muxing::fillFrame(AVFrame *frame, qint64 at, int count, int frameSize)
{
    // av_frame_get_buffer derives the size and number of planes from the sample count, format and
    // channel layout, so these come first.
    frame->nb_samples = frameSize;
    frame->format = out_.audio->sample_fmt;
    frame->sample_rate = kMixRate;
    ffmpeg::av_channel_layout_copy(&frame->ch_layout, &out_.audio->ch_layout);
    if (ffmpeg::av_frame_get_buffer(frame, 0) < 0)
        return false;
    for (int c = 0; c < kMixChannels; ++c) {
        auto *plane = reinterpret_cast<float *>(frame->data[c]);
        // Turns interleaved samples into planes: with `at` 1024, sample 2 of channel 1 comes from
        // mix_[(1024 + 2) * 2 + 1], that is mix_[2053].
        for (int i = 0; i < frame->nb_samples; ++i)
            plane[i] = i < count ? mix_[size_t((at + i) * kMixChannels + c)] : 0.0f;
    }
    // The encoder's time base is 1/kMixRate, so the frame index is the timestamp as it stands.
    frame->pts = at;
    return true;
}

// Writes every packet the encoder has ready.
bool Muxing::drainEncoder(AVPacket *packet)
{
    for (;;) {
        const int got = ffmpeg::avcodec_receive_packet(out_.audio, packet);
        // EAGAIN means the encoder wants more input, and EOF that it has been flushed; neither is
        // a failure.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0)
            return false;
        packet->stream_index = audioStream_->index;
        ffmpeg::av_packet_rescale_ts(packet, out_.audio->time_base, audioStream_->time_base);
        // The write leaves the packet blank, ready for the next round.
        if (ffmpeg::av_interleaved_write_frame(out_.format, packet) < 0)
            return false;
    }
}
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

// Keeps the first reason if called again, and stores it before the status changes to Failed.
// Returns false so that run() can fail in one statement.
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

// The export itself must live until run() has returned on the worker. The completion follows on
// the main queue after success and failure alike, so it has to look at the outcome itself.
QFuture<void> MediaExport::exportAsynchronously(std::function<void()> completion, const QObject *owner)
{
    status_ = Status::Exporting;
    // The guard is taken here, on the owner's thread; the worker only carries it to the main queue.
    QPointer<const QObject> guard(owner);
    // A null guard alone could mean either that no owner was given or that the owner is gone. Only
    // in the second case is the completion dropped.
    const bool guarded = owner != nullptr;
    // Begun before the worker is scheduled and ended after the completion is queued, so the
    // pending work covers the whole span between.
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

// Blocks the caller until the file is written or has failed; no completion is involved.
bool MediaExport::exportNow()
{
    status_ = Status::Exporting;
    return run();
}

bool MediaExport::run()
{
    // Must come before the Muxing is made: even its destructor calls FFmpeg, and functions() stops
    // the app when the libraries are not loaded.
    if (QString why; !ffmpeg::load(&why))
        return fail(why);
    // write() removes its output on failure, so a file already there is refused before that can
    // concern it.
    if (QFile::exists(outputPath_))
        return fail(QStringLiteral("the file %1 already exists").arg(outputPath_));
    Muxing muxing(composition_, outputPath_, fileType_ == FileType::QuickTimeMovie);
    if (!muxing.prepare() || !muxing.write())
        return fail(muxing.error());
    status_ = Status::Completed;
    return true;
}

} // namespace kit
