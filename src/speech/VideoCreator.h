#pragma once

#include "kit/media/VideoWriter.h"

#include <QFuture>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

// Makes a movie of a recording for sharing: one still picture shown for the length of the
// recording, with the recording as its sound, in a QuickTime file. The frames are written on a
// worker thread; the completion runs on a worker thread too, so callers hop to the main thread
// themselves. Keep the creator alive until its completion has run.
class VideoCreator
{
public:
    // success, and the reason of a failure (null when there is none to give).
    using Completion = std::function<void(bool success, const QString &error)>;

    VideoCreator() = default;
    ~VideoCreator();
    VideoCreator(const VideoCreator &) = delete;
    VideoCreator &operator=(const VideoCreator &) = delete;

    // Returns at once; fails at once (on this thread) only when a path is missing.
    void createVideoWithImage(const QString &imagePath, const QString &audioPath, const QString &outputPath,
                              Completion completion);
    // The second stage: the silent video and the audio combined and exported, asynchronously.
    void compileAudio(const QString &audioPath, const QString &videoPath, const QString &outputPath,
                      Completion completion);
    // A frame of the given size (truncated to whole pixels) with the picture drawn at its own size
    // from the top-left corner.
    static QImage pixelBufferFromCGImage(const QImage &image, const QSizeF &size);

    kit::VideoWriter *videoWriter() const { return videoWriter_.get(); }
    // The frame loop of the running creation, for callers that must wait for it.
    QFuture<void> frameLoop() const { return frameLoop_; }

private:
    void writeFrames(const QString &imagePath, const QString &audioPath, const QString &outputPath,
                     Completion completion);

    std::unique_ptr<kit::VideoWriter> videoWriter_;
    QFuture<void> frameLoop_;
};
