/*
 * Encodes timed pictures as H.264 and muxes them into a QuickTime or MP4 file with FFmpeg. The
 * order of calls is addVideoInput, startWriting, appendPicture for each picture, endSession if the
 * end is known, then finishWriting. A picture lasts until the next one starts, so an encoded
 * packet waits in pending until its successor or the end of the session gives its duration. Errors
 * go through fail, which sets the status and keeps the first reason.
 */
#include "kit/media/VideoWriter.h"

#include "kit/media/FFmpegSupport.h"

#include <QFile>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kit {

namespace {
constexpr AVRational kTimeBase{1, 600}; // QuickTime's customary movie time scale

using ffmpeg::describe;

// libx264 first: other H.264 encoders FFmpeg lists need hardware this machine may lack.
const AVCodec *h264Encoder()
{
    if (const AVCodec *codec = ffmpeg::avcodec_find_encoder_by_name("libx264"))
        return codec;
    return ffmpeg::avcodec_find_encoder(AV_CODEC_ID_H264);
}
} // namespace

// Owns the FFmpeg objects, so a failure halfway through addVideoInput needs no cleanup there:
// whatever was allocated is freed here. The free functions used accept pointers that are still
// null.
struct VideoWriter::Impl
{
    AVFormatContext *format = nullptr;
    AVCodecContext *encoder = nullptr;
    AVStream *stream = nullptr;
    SwsContext *scaler = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    AVPacket *pending = nullptr; // held until the next one tells its duration
    bool hasPending = false;
    // In ticks of 1/600 s; -1 means no picture yet, so a first one at 0 s passes the check for
    // increasing times.
    int64_t lastPts = -1;
    // Ticks between the last two pictures, used as the length of the final one when no end was
    // set. A lone picture thus gets 600 ticks, one second.
    int64_t lastGap = 600;
    bool headerWritten = false;

    ~Impl()
    {
        ffmpeg::av_packet_free(&packet);
        ffmpeg::av_packet_free(&pending);
        ffmpeg::av_frame_free(&frame);
        ffmpeg::sws_freeContext(scaler);
        ffmpeg::avcodec_free_context(&encoder);
        if (format) {
            // avformat_free_context does not close the file, so that comes first.
            if (format->pb)
                ffmpeg::avio_closep(&format->pb);
            ffmpeg::avformat_free_context(format);
        }
    }
};

VideoWriter::VideoWriter(const QString &path, Container container) : path_(path), container_(container) {}

// A writer dropped while writing removes its partial file.
VideoWriter::~VideoWriter()
{
    if (status_ == Status::Writing)
        cancelWriting();
}

// A null string means both encoders are there. With both missing the text ends in "H.264 video and
// AAC audio".
QString VideoWriter::missingEncoders()
{
    if (QString why; !ffmpeg::load(&why))
        return why;
    QStringList missing;
    const AVCodec *h264 = h264Encoder();
    if (!h264)
        missing << QStringLiteral("H.264 video");
    if (!ffmpeg::avcodec_find_encoder(AV_CODEC_ID_AAC))
        missing << QStringLiteral("AAC audio");
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("this FFmpeg has no encoder for %1").arg(missing.join(QStringLiteral(" and ")));
}

bool VideoWriter::fail(const QString &why)
{
    status_ = Status::Failed;
    // The first reason is kept, since later failures tend to follow from it. Returning false lets
    // callers end with return fail(...).
    if (error_.isEmpty())
        error_ = why;
    return false;
}

bool VideoWriter::addVideoInput(int width, int height)
{
    if (d)
        return fail(QStringLiteral("the writer already has its video input"));
    // The 4:2:0 format halves the chroma in both directions, so sizes are rounded down to even:
    // 641 x 481 becomes 640 x 480, and a side of 1 becomes 0 and is refused.
    width_ = width & ~1;
    height_ = height & ~1;
    if (width_ < 2 || height_ < 2)
        return fail(QStringLiteral("a video of %1 x %2 pixels cannot be written").arg(width).arg(height));
    if (QString why; !ffmpeg::load(&why))
        return fail(why);
    const AVCodec *codec = h264Encoder();
    if (!codec)
        return fail(QStringLiteral("this FFmpeg has no H.264 encoder"));
    d = std::make_unique<Impl>();
    const char *muxer = container_ == Container::QuickTime ? "mov" : "mp4";
    if (ffmpeg::avformat_alloc_output_context2(&d->format, nullptr, muxer, QFile::encodeName(path_).constData()) < 0)
        return fail(QStringLiteral("cannot make a %1 container").arg(QLatin1String(muxer)));
    d->encoder = ffmpeg::avcodec_alloc_context3(codec);
    if (!d->encoder)
        return fail(QStringLiteral("out of memory for the H.264 encoder"));
    d->encoder->width = width_;
    d->encoder->height = height_;
    d->encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    d->encoder->time_base = kTimeBase;
    d->encoder->gop_size = 1; // every picture stands alone, so any stretch can be cut out
    d->encoder->max_b_frames = 0;
    // Such containers keep the codec's parameter sets in their header, so the encoder must supply
    // them up front instead of within the stream.
    if (d->format->oformat->flags & AVFMT_GLOBALHEADER)
        d->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    // Both are libx264's own options, so another encoder is not given them.
    if (QLatin1String(codec->name) == QLatin1String("libx264")) {
        ffmpeg::av_dict_set(&options, "preset", "veryfast", 0);
        ffmpeg::av_dict_set(&options, "tune", "stillimage", 0);
    }
    const int rc = ffmpeg::avcodec_open2(d->encoder, codec, &options);
    // avcodec_open2 leaves the entries it did not use in the dictionary, so it is freed whether or
    // not the encoder opened.
    ffmpeg::av_dict_free(&options);
    if (rc < 0)
        return fail(QStringLiteral("the H.264 encoder %1 did not open: %2").arg(QLatin1String(codec->name), describe(rc)));
    d->stream = ffmpeg::avformat_new_stream(d->format, nullptr);
    // Copied only after the encoder is open, because opening it fills in the extra data the
    // container header needs.
    if (!d->stream || ffmpeg::avcodec_parameters_from_context(d->stream->codecpar, d->encoder) < 0)
        return fail(QStringLiteral("cannot add a video stream to %1").arg(path_));
    // Only a request: avformat_write_header may choose another time base, which is why writePacket
    // rescales.
    d->stream->time_base = kTimeBase;
    d->frame = ffmpeg::av_frame_alloc();
    if (!d->frame)
        return fail(QStringLiteral("out of memory for a %1 x %2 frame").arg(width_).arg(height_));
    d->frame->format = AV_PIX_FMT_YUV420P;
    d->frame->width = width_;
    d->frame->height = height_;
    if (ffmpeg::av_frame_get_buffer(d->frame, 0) < 0)
        return fail(QStringLiteral("out of memory for a %1 x %2 frame").arg(width_).arg(height_));
    d->packet = ffmpeg::av_packet_alloc();
    d->pending = ffmpeg::av_packet_alloc();
    if (!d->packet || !d->pending)
        return fail(QStringLiteral("out of memory for the video's packets"));
    return true;
}

bool VideoWriter::startWriting()
{
    // After a failed addVideoInput the earlier reason stays in error_, not this one.
    if (!d || status_ == Status::Failed)
        return fail(QStringLiteral("the writer has no video input"));
    int rc = ffmpeg::avio_open(&d->format->pb, QFile::encodeName(path_).constData(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(path_, describe(rc)));
    rc = ffmpeg::avformat_write_header(d->format, nullptr);
    if (rc < 0)
        return fail(QStringLiteral("cannot start %1: %2").arg(path_, describe(rc)));
    d->headerWritten = true;
    status_ = Status::Writing;
    return true;
}

bool VideoWriter::writePacket()
{
    // The pending packet's duration is known once the next picture's time (or the end) is.
    if (!d->hasPending)
        return true;
    AVPacket *p = d->pending;
    p->stream_index = d->stream->index;
    // Times were in 1/600 s until here; if the muxer settled on 1/1200, tick 300 becomes 600. The
    // duration is rescaled too, so it must be set before this call.
    ffmpeg::av_packet_rescale_ts(p, kTimeBase, d->stream->time_base);
    const int rc = ffmpeg::av_write_frame(d->format, p);
    // av_write_frame leaves the packet with its caller, so it is released here, also after an
    // error.
    ffmpeg::av_packet_unref(p);
    d->hasPending = false;
    if (rc < 0)
        return fail(QStringLiteral("cannot write a frame to %1: %2").arg(path_, describe(rc)));
    return true;
}

bool VideoWriter::drainEncoder()
{
    for (;;) {
        const int rc = ffmpeg::avcodec_receive_packet(d->encoder, d->packet);
        // Neither is a failure: the first means the encoder wants another picture, the second that
        // it is empty after the flush in finishWriting.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail(QStringLiteral("the H.264 encoder failed: %1").arg(describe(rc)));
        if (d->hasPending) {
            // With pictures at ticks 0 and 300, the first packet gets 300. There are no B-frames,
            // so packets arrive in picture order and the difference is positive.
            d->pending->duration = d->packet->pts - d->pending->pts;
            if (!writePacket())
                return false;
        }
        // Moving leaves d->packet blank for the next receive.
        ffmpeg::av_packet_move_ref(d->pending, d->packet);
        d->hasPending = true;
    }
}

bool VideoWriter::appendPicture(const QImage &picture, double seconds)
{
    if (status_ != Status::Writing)
        return false;
    // Rounded to ticks: 0.5 s is 300. Pictures closer than a tick can collide, as 0 s and 0.0005 s
    // both give 0, and the second is then refused.
    const int64_t pts = int64_t(std::llround(seconds * kTimeBase.den));
    if (pts <= d->lastPts)
        return fail(QStringLiteral("picture times must increase (%1 s after %2 s)").arg(seconds).arg(double(d->lastPts) / kTimeBase.den));
    if (picture.isNull())
        return fail(QStringLiteral("an empty picture cannot be written"));
    // This Qt format has the same memory layout as AV_PIX_FMT_RGB32, so the scaler can read the
    // image's rows directly.
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    // Pictures of another size are stretched to fill the frame, without keeping their proportions.
    if (rgb.width() != width_ || rgb.height() != height_)
        rgb = rgb.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    d->scaler = ffmpeg::sws_getCachedContext(d->scaler, width_, height_, AV_PIX_FMT_RGB32, width_, height_,
                                     AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    // The encoder may still hold the frame's buffers from the last picture; this gives the frame
    // its own copy then, so that picture is not overwritten.
    if (!d->scaler || ffmpeg::av_frame_make_writable(d->frame) < 0)
        return fail(QStringLiteral("cannot convert the picture"));
    const uint8_t *planes[1] = {rgb.constBits()};
    const int strides[1] = {int(rgb.bytesPerLine())};
    ffmpeg::sws_scale(d->scaler, planes, strides, 0, height_, d->frame->data, d->frame->linesize);
    d->frame->pts = pts;
    if (d->lastPts >= 0)
        d->lastGap = pts - d->lastPts;
    d->lastPts = pts;
    const int rc = ffmpeg::avcodec_send_frame(d->encoder, d->frame);
    if (rc < 0)
        return fail(QStringLiteral("the H.264 encoder refused a picture: %1").arg(describe(rc)));
    return drainEncoder();
}

// Only recorded here; finishWriting uses it to set the length of the last picture.
void VideoWriter::endSession(double seconds)
{
    endTime_ = seconds;
}

bool VideoWriter::finishWriting()
{
    if (status_ != Status::Writing)
        return false;
    // A null frame tells the encoder that no more pictures come, so it releases those it holds.
    ffmpeg::avcodec_send_frame(d->encoder, nullptr);
    if (!drainEncoder())
        return false;
    if (d->hasPending) {
        // Without an end time, pictures at ticks 600 and 900 give an end of 1200, so the last
        // lasts 300 like the one before. An end at or before the last picture still leaves it one
        // tick.
        const int64_t end = endTime_ >= 0 ? int64_t(std::llround(endTime_ * kTimeBase.den)) : d->lastPts + d->lastGap;
        d->pending->duration = std::max<int64_t>(1, end - d->pending->pts);
        if (!writePacket())
            return false;
    }
    const int rc = ffmpeg::av_write_trailer(d->format);
    if (rc < 0)
        return fail(QStringLiteral("cannot finish %1: %2").arg(path_, describe(rc)));
    // This also nulls the pointer, so Impl's destructor does not close the file again.
    ffmpeg::avio_closep(&d->format->pb);
    if (d->lastPts < 0)
        return fail(QStringLiteral("no picture was written"));
    status_ = Status::Completed;
    return true;
}

void VideoWriter::cancelWriting()
{
    // Closed before the removal, since Windows does not delete a file that is held open this way.
    if (d && d->format && d->format->pb)
        ffmpeg::avio_closep(&d->format->pb);
    QFile::remove(path_);
    status_ = Status::Cancelled;
}

} // namespace kit
