// What kit's users of FFmpeg share: FFmpeg itself, loaded when first needed; its error texts; and
// opening an input without probing every format FFmpeg knows.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace kit::ffmpeg {

// The functions of FFmpeg kit calls, each with the library that has it. FFmpeg's libraries are not
// linked: they bring some ninety libraries of codecs, protocols and devices with them, which every
// process would map and relocate at its start (a fifth of a second of CPU on a busy machine) though
// most never touch audio or video. They are opened the first time something here needs them (the
// app's executable links them, so there they are found already mapped).
#define KIT_FFMPEG_FUNCTIONS(X)                                                                        \
    X(avutil, av_channel_layout_copy) X(avutil, av_channel_layout_default) X(avutil, av_dict_free)     \
    X(avutil, av_dict_set) X(avutil, av_frame_alloc) X(avutil, av_frame_free)                          \
    X(avutil, av_frame_get_buffer) X(avutil, av_frame_make_writable) X(avutil, av_frame_unref)         \
    X(avutil, av_log_set_level) X(avutil, av_strerror)                                                 \
    X(swresample, swr_alloc_set_opts2) X(swresample, swr_convert) X(swresample, swr_free)              \
    X(swresample, swr_get_out_samples) X(swresample, swr_init)                                         \
    X(swscale, sws_freeContext) X(swscale, sws_getCachedContext) X(swscale, sws_scale)                 \
    X(avcodec, av_packet_alloc) X(avcodec, av_packet_clone) X(avcodec, av_packet_free)                 \
    X(avcodec, av_packet_move_ref) X(avcodec, av_packet_rescale_ts) X(avcodec, av_packet_unref)        \
    X(avcodec, avcodec_alloc_context3) X(avcodec, avcodec_find_decoder) X(avcodec, avcodec_find_encoder) \
    X(avcodec, avcodec_find_encoder_by_name) X(avcodec, avcodec_free_context) X(avcodec, avcodec_open2) \
    X(avcodec, avcodec_parameters_copy) X(avcodec, avcodec_parameters_from_context)                    \
    X(avcodec, avcodec_parameters_to_context) X(avcodec, avcodec_receive_frame)                        \
    X(avcodec, avcodec_receive_packet) X(avcodec, avcodec_send_frame) X(avcodec, avcodec_send_packet)  \
    X(avformat, av_find_best_stream) X(avformat, av_find_input_format)                                 \
    X(avformat, av_interleaved_write_frame) X(avformat, av_read_frame) X(avformat, av_write_frame)     \
    X(avformat, av_write_trailer) X(avformat, avformat_alloc_output_context2)                          \
    X(avformat, avformat_close_input) X(avformat, avformat_find_stream_info)                           \
    X(avformat, avformat_free_context) X(avformat, avformat_new_stream) X(avformat, avformat_open_input) \
    X(avformat, avformat_write_header) X(avformat, avio_closep) X(avformat, avio_open)

struct Functions
{
#define KIT_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    KIT_FFMPEG_FUNCTIONS(KIT_FFMPEG_POINTER)
#undef KIT_FFMPEG_POINTER
};

// Opens FFmpeg's libraries the first time (any thread; a second caller waits for the first). False,
// with the reason in `error`, when a library or one of the functions is missing; every later call
// gives the same answer. Whatever calls FFmpeg checks this first and fails as it would on a file it
// cannot read.
bool load(QString *error = nullptr);

// The loaded functions. Calling one before load() succeeded is a fault of ours: it stops the app
// with the reason instead of jumping through a null pointer.
const Functions &functions();

// Each function, called through the loaded libraries: ffmpeg::avcodec_open2(...). Always qualify
// the call; unqualified, the argument types would find FFmpeg's own declaration.
#define KIT_FFMPEG_CALL(library, name)                                                                 \
    template <typename... Args>                                                                        \
    inline auto name(Args &&...args)                                                                   \
    {                                                                                                  \
        return functions().name(std::forward<Args>(args)...);                                          \
    }
KIT_FFMPEG_FUNCTIONS(KIT_FFMPEG_CALL)
#undef KIT_FFMPEG_CALL

inline QString describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg::av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The demuxer of the kinds of file the app keeps (WAV, MP3, CAF, MPEG-4), told from the file's
// first bytes; null for anything else, which FFmpeg then probes for itself. Probing tries every
// demuxer it has and loads what each needs.
inline const AVInputFormat *knownFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file.read(12);
    const char *name = nullptr;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        name = "wav";
    // An MPEG audio frame's sync word with a layer set (AAC's ADTS frames share the sync, layer 0).
    else if (head.startsWith("ID3") || (head.size() >= 2 && uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0 && (uchar(head[1]) & 0x06) != 0))
        name = "mp3";
    else if (head.startsWith("caff"))
        name = "caf";
    else if (head.mid(4, 4) == "ftyp")
        name = "mov";
    return name ? ffmpeg::av_find_input_format(name) : nullptr;
}

// avformat_open_input with the demuxer named where it is known; a file its first bytes misnamed
// is probed after all. `named`, where given, says whether the named demuxer opened it.
inline int openInput(AVFormatContext **format, const QString &path, bool *named = nullptr)
{
    const QByteArray name = QFile::encodeName(path);
    if (named)
        *named = false;
    if (const AVInputFormat *known = knownFormat(path)) {
        const int rc = ffmpeg::avformat_open_input(format, name.constData(), known, nullptr);
        if (rc >= 0) {
            if (named)
                *named = true;
            return rc;
        }
    }
    return ffmpeg::avformat_open_input(format, name.constData(), nullptr, nullptr);
}

} // namespace kit::ffmpeg
