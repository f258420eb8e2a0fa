/*
 * Sounds are made and files measured by running ffmpeg and ffprobe as child processes, each
 * blocking the caller for up to 60 seconds. Pictures are painted in this process by Qt. Both
 * makers return the path they were given, so a call can be passed straight on.
 */
#include "MediaFixtures.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>

namespace MediaFixtures {

QString makeTone(const QString &path, double seconds, int sampleRate, int channels, int frequency)
{
    // "-y" overwrites an existing file, where ffmpeg would otherwise ask.
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                     QString("sine=frequency=%1:duration=%2:sample_rate=%3").arg(frequency).arg(seconds).arg(sampleRate),
                     "-ac", QString::number(channels)};
    // These containers can hold several codecs, so 16-bit PCM is named; other extensions get
    // ffmpeg's default.
    if (path.endsWith(".caf") || path.endsWith(".wav"))
        args << "-c:a" << "pcm_s16le";
    args << path;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    ffmpeg.waitForFinished(60000);
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0 ? path : QString();
}

QString makePicture(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 170, 220));
    QPainter painter(&image);
    // Whole-number division: a height of 100 darkens rows 33 to 65.
    painter.fillRect(0, height / 3, width, height / 3, QColor(20, 60, 90));
    painter.end();
    return image.save(path) ? path : QString();
}

QVariantMap probe(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name,duration,width,height,nb_frames",
                              "-of", "json", path});
    ffprobe.waitForFinished(60000);
    QVariantMap result;
    // Output that isn't JSON gives no streams, hence an empty map.
    const auto streams = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object().value("streams").toArray();
    for (const auto &value : streams) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value("codec_type").toString();
        // ffprobe writes durations and frame counts as JSON strings, but sizes as numbers. A
        // second stream of the same type replaces the first one's values.
        result[type] = stream.value("duration").toString().toDouble();
        result[type + "_codec"] = stream.value("codec_name").toString();
        if (type == "video") {
            result["width"] = stream.value("width").toInt();
            result["height"] = stream.value("height").toInt();
            result["video_frames"] = stream.value("nb_frames").toString().toInt();
        }
    }
    return result;
}

} // namespace MediaFixtures
