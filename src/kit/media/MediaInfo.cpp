/*
 * Opens a media file once ffmpeg::load succeeds, lets FFmpeg pick its best audio and best video
 * stream, and copies their lengths and the picture size into a plain struct. A failure leaves
 * opened false and puts the reason in error. The format context is closed on each path that
 * follows a successful open.
 */
#include "kit/media/MediaInfo.h"

#include "kit/media/FFmpegSupport.h"


extern "C" {
#include <libavformat/avformat.h>
}

namespace kit {

MediaInfo MediaInfo::probe(const QString &path)
{
    MediaInfo info;
    if (QString why; !ffmpeg::load(&why)) {
        info.error = QStringLiteral("cannot open %1: %2").arg(path, why);
        return info;
    }
    AVFormatContext *format = nullptr;
    if (path.isEmpty() || ffmpeg::openInput(&format, path) < 0) {
        info.error = QStringLiteral("cannot open %1").arg(path);
        return info;
    }
    if (ffmpeg::avformat_find_stream_info(format, nullptr) < 0) {
        ffmpeg::avformat_close_input(&format);
        info.error = QStringLiteral("cannot read the streams of %1").arg(path);
        return info;
    }
    info.opened = true;
    // A stream's duration counts in its own time base: 441000 ticks of 1/44100 make 10 s. Without
    // one, the container's length in AV_TIME_BASE units stands in, or 0 when that is unknown too.
    auto lengthOf = [format](const AVStream *stream) {
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            return double(stream->duration) * av_q2d(stream->time_base);
        return format->duration != AV_NOPTS_VALUE ? double(format->duration) / AV_TIME_BASE : 0.0;
    };
    const int audio = ffmpeg::av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0) {
        info.hasAudio = true;
        info.audioDuration = lengthOf(format->streams[audio]);
    }
    const int video = ffmpeg::av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0) {
        info.hasVideo = true;
        info.videoDuration = lengthOf(format->streams[video]);
        info.width = format->streams[video]->codecpar->width;
        info.height = format->streams[video]->codecpar->height;
    }
    ffmpeg::avformat_close_input(&format);
    return info;
}

} // namespace kit
