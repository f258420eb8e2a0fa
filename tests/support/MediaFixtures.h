#pragma once

#include <QString>
#include <QVariantMap>

// Real audio and video files for tests, made by the ffmpeg command line in a test's data folder.
namespace MediaFixtures {

// A sine tone of `seconds` in the format the file name's extension implies (".wav", ".mp3",
// ".m4a", ".caf"); a null string when ffmpeg failed.
QString makeTone(const QString &path, double seconds, int sampleRate = 22050, int channels = 1,
                 int frequency = 440);
// A picture of the given size filled with a colour and a darker band, as PNG.
QString makePicture(const QString &path, int width, int height);
// ffprobe's view of a file: "audio" and "video" map to that stream's duration in seconds (as
// double), "audio_codec"/"video_codec" to codec names, "width"/"height" to the video size,
// "video_frames" to its frame count.
QVariantMap probe(const QString &path);

} // namespace MediaFixtures
