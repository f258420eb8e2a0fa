#pragma once

#include <QString>

namespace kit {

// What a media file holds: its first audio and video streams and their lengths, read without
// decoding.
struct MediaInfo
{
    bool opened = false;
    bool hasAudio = false;
    double audioDuration = 0;
    bool hasVideo = false;
    double videoDuration = 0;
    int width = 0;
    int height = 0;
    QString error; // why it could not be opened

    static MediaInfo probe(const QString &path);
};

} // namespace kit
