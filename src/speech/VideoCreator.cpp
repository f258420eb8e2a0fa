#include "speech/VideoCreator.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/media/MediaComposition.h"
#include "kit/media/MediaExport.h"
#include "kit/media/MediaInfo.h"
#include "kit/media/VideoWriter.h"
#include "speech/MediaExportReport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryFile>
#include <atomic>
#include <cmath>

namespace {

using Alive = std::shared_ptr<std::atomic<bool>>;

constexpr int kAppendAttempts = 30;

struct Outcome
{
    bool success = false;
    QString error;
};

// The completion runs on the main thread, and only while the creator that was asked still lives.
// It is handed over even when dropped, so that whatever it holds is released on the main thread.
void deliver(const Alive &alive, VideoCreator::Completion completion, const Outcome &outcome)
{
    if (!completion)
        return;
    kit::DispatchQueue::main().async([alive, completion = std::move(completion), outcome] {
        if (*alive)
            completion(outcome.success, outcome.error);
    });
}

// Runs `work` on the pool and delivers what it found.
void runOnPool(const Alive &alive, VideoCreator::Completion completion, std::function<Outcome()> work)
{
    kit::DispatchQueue::background().async(
        [alive, completion = std::move(completion), work = std::move(work)]() mutable {
            deliver(alive, std::move(completion), work());
        });
}

Outcome combine(const QString &audioPath, const QString &videoPath, const QString &outputPath)
{
    kit::MediaComposition composition;
    QFile::remove(outputPath);

    // Both insertions must hold: a movie without its picture or its sound is a failure.
    QString error;
    const kit::MediaInfo video = kit::MediaInfo::probe(videoPath);
    const int videoTrack = composition.addTrack(kit::MediaComposition::Kind::Video);
    if (!composition.insertTimeRange(videoTrack, videoPath, 0, video.videoDuration, 0, &error))
        return {false, error};
    const kit::MediaInfo audio = kit::MediaInfo::probe(audioPath);
    const int audioTrack = composition.addTrack(kit::MediaComposition::Kind::Audio);
    if (!composition.insertTimeRange(audioTrack, audioPath, 0, audio.audioDuration, 0, &error))
        return {false, error};

    // Already on the pool: the export runs right here.
    kit::MediaExport exporter(composition, outputPath, kit::MediaExport::FileType::QuickTimeMovie);
    exporter.exportNow();
    Outcome outcome;
    reportExportEnd(exporter, [&outcome](bool success, const QString &why) { outcome = {success, why}; });
    return outcome;
}

Outcome writeMovie(const QString &imagePath, const QString &audioPath, const QString &outputPath,
                   const QString &temporaryDirectory, const std::atomic<bool> &alive)
{
    const QImage picture(imagePath);
    const QSizeF size = picture.deviceIndependentSize();
    const kit::MediaInfo audio = kit::MediaInfo::probe(audioPath);
    if (!audio.hasAudio) {
        qInfo("No audio track for asset %s", qPrintable(audioPath));
        return {};
    }

    // The silent video is this creation's own (others may run at the same time) and goes with it.
    QDir().mkpath(temporaryDirectory);
    QTemporaryFile silent(temporaryDirectory + QStringLiteral("/output_without_audio_XXXXXX.mov"));
    if (!silent.open())
        return {false, QStringLiteral("cannot make a temporary file in %1: %2")
                           .arg(temporaryDirectory, silent.errorString())};
    silent.close(); // the writer opens it by name
    const QString silentVideo = silent.fileName();

    kit::VideoWriter writer(silentVideo, kit::VideoWriter::Container::Mpeg4);
    if (!writer.addVideoInput(int(size.width()), int(size.height())) || !writer.startWriting())
        return {false, writer.error()};

    // One frame per started second; the last one lasts until the audio ends.
    const int frames = int(std::ceil(audio.audioDuration - 1e-6));
    int lost = 0;
    for (int i = 0; i < frames; ++i) {
        if (!alive) {
            writer.cancelWriting(); // nobody is left to hear of the movie
            return {};
        }
        const QImage buffer = VideoCreator::pixelBufferFromCGImage(picture, size);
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
        return {false, why};
    }
    if (!alive)
        return {};
    qInfo("Video is ready");
    return combine(audioPath, silentVideo, outputPath);
}

} // namespace

VideoCreator::VideoCreator() : alive_(std::make_shared<std::atomic<bool>>(true)) {}

VideoCreator::~VideoCreator()
{
    *alive_ = false;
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
        deliver(alive_, std::move(completion), Outcome{});
        return;
    }
    // Read here: the folder belongs to the main thread's view of the app's paths.
    const QString temporaryDirectory = kit::AppPaths::temporaryDirectory();
    // Writing frames takes a while per picture: never on the UI thread.
    runOnPool(alive_, std::move(completion), [imagePath, audioPath, outputPath, temporaryDirectory, alive = alive_] {
        return writeMovie(imagePath, audioPath, outputPath, temporaryDirectory, *alive);
    });
}

void VideoCreator::compileAudio(const QString &audioPath, const QString &videoPath, const QString &outputPath,
                                Completion completion)
{
    runOnPool(alive_, std::move(completion), [audioPath, videoPath, outputPath] {
        return combine(audioPath, videoPath, outputPath);
    });
}
