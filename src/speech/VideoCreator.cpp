#include "speech/VideoCreator.h"

#include "kit/foundation/AppPaths.h"
#include "kit/media/MediaComposition.h"
#include "kit/media/MediaExport.h"
#include "kit/media/MediaInfo.h"
#include "speech/MediaExportReport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtConcurrent>
#include <cmath>

namespace {
constexpr int kAppendAttempts = 30;
}

VideoCreator::~VideoCreator()
{
    frameLoop_.waitForFinished();
}

QImage VideoCreator::pixelBufferFromCGImage(const QImage &image, const QSizeF &size)
{
    QImage buffer(int(size.width()), int(size.height()), QImage::Format_RGB32);
    buffer.fill(Qt::black);
    QPainter painter(&buffer);
    QImage pixels = image;
    pixels.setDevicePixelRatio(1); // drawn at its own pixel width and height
    painter.drawImage(QPointF(0, 0), pixels);
    return buffer;
}

void VideoCreator::createVideoWithImage(const QString &imagePath, const QString &audioPath, const QString &outputPath,
                                        Completion completion)
{
    if (imagePath.isNull() || audioPath.isNull() || outputPath.isNull()) {
        if (completion)
            completion(false, QString());
        return;
    }
    frameLoop_.waitForFinished(); // the writer belongs to one creation at a time
    // Writing frames takes a while per picture: never on the UI thread.
    frameLoop_ = QtConcurrent::run([this, imagePath, audioPath, outputPath, completion] {
        writeFrames(imagePath, audioPath, outputPath, completion);
    });
}

void VideoCreator::writeFrames(const QString &imagePath, const QString &audioPath, const QString &outputPath,
                               Completion completion)
{
    const QImage picture(imagePath);
    const QSizeF size = picture.deviceIndependentSize();
    QDir().mkpath(kit::AppPaths::temporaryDirectory());
    const QString silentVideo = kit::AppPaths::temporaryDirectory() + QStringLiteral("/output_without_audio.mov");
    QFile::remove(silentVideo);

    const kit::MediaInfo audio = kit::MediaInfo::probe(audioPath);
    if (!audio.hasAudio) {
        qInfo("No audio track for asset %s", qPrintable(audioPath));
        if (completion)
            completion(false, QString());
        return;
    }

    videoWriter_ = std::make_unique<kit::VideoWriter>(silentVideo, kit::VideoWriter::Container::Mpeg4);
    kit::VideoWriter &writer = *videoWriter_;
    if (!writer.addVideoInput(int(size.width()), int(size.height())) || !writer.startWriting()) {
        if (completion)
            completion(false, writer.error());
        return;
    }

    // One frame per started second; the last one lasts until the audio ends.
    const int frames = int(std::ceil(audio.audioDuration - 1e-6));
    int lost = 0;
    for (int i = 0; i < frames; ++i) {
        const QImage buffer = pixelBufferFromCGImage(picture, size);
        bool appended = false;
        for (int attempt = 0; attempt < kAppendAttempts && !appended; ++attempt) {
            if (writer.isReadyForMoreMediaData()) {
                qInfo("appending %d attemp %d\n", i, attempt);
                appended = writer.appendPicture(buffer, i);
            } else {
                qInfo("adaptor not ready %d, %d\n", i, attempt);
            }
        }
        if (!appended) {
            qInfo("error appending image %d times %d\n", i, kAppendAttempts);
            ++lost;
        }
    }
    writer.endSession(audio.audioDuration);
    const bool finished = writer.finishWriting();
    // A movie with lost pictures, or none at all, is not a success.
    if (!finished || lost > 0 || writer.status() != kit::VideoWriter::Status::Completed) {
        const QString why = lost > 0 ? QStringLiteral("%1 of %2 pictures could not be written: %3")
                                           .arg(lost).arg(frames).arg(writer.error())
                                     : writer.error();
        if (completion)
            completion(false, why);
        return;
    }
    qInfo("Video is ready");
    compileAudio(audioPath, silentVideo, outputPath, completion);
}

void VideoCreator::compileAudio(const QString &audioPath, const QString &videoPath, const QString &outputPath,
                                Completion completion)
{
    kit::MediaComposition composition;
    QFile::remove(outputPath);

    // Both insertions must hold: a movie without its picture or its sound is a failure.
    QString error;
    const kit::MediaInfo video = kit::MediaInfo::probe(videoPath);
    const int videoTrack = composition.addTrack(kit::MediaComposition::Kind::Video);
    if (!composition.insertTimeRange(videoTrack, videoPath, 0, video.videoDuration, 0, &error)) {
        if (completion)
            completion(false, error);
        return;
    }
    const kit::MediaInfo audio = kit::MediaInfo::probe(audioPath);
    const int audioTrack = composition.addTrack(kit::MediaComposition::Kind::Audio);
    if (!composition.insertTimeRange(audioTrack, audioPath, 0, audio.audioDuration, 0, &error)) {
        if (completion)
            completion(false, error);
        return;
    }

    auto exporter = std::make_shared<kit::MediaExport>(composition, outputPath,
                                                       kit::MediaExport::FileType::QuickTimeMovie);
    exporter->exportAsynchronously([exporter, completion] { reportExportEnd(*exporter, completion); });
}
