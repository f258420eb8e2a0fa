// What kit's users of FFmpeg share: its error texts, and opening an input without probing every
// format FFmpeg knows.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace kit::ffmpeg {

inline QString describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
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
    return name ? av_find_input_format(name) : nullptr;
}

// avformat_open_input with the demuxer named where it is known; a file its first bytes misnamed
// is probed after all. `named`, where given, says whether the named demuxer opened it.
inline int openInput(AVFormatContext **format, const QString &path, bool *named = nullptr)
{
    const QByteArray name = QFile::encodeName(path);
    if (named)
        *named = false;
    if (const AVInputFormat *known = knownFormat(path)) {
        const int rc = avformat_open_input(format, name.constData(), known, nullptr);
        if (rc >= 0) {
            if (named)
                *named = true;
            return rc;
        }
    }
    return avformat_open_input(format, name.constData(), nullptr, nullptr);
}

} // namespace kit::ffmpeg
