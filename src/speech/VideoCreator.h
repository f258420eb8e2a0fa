#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// Makes a movie of a recording for sharing: one still picture shown for the length of the
// recording, with the recording as its sound, in a QuickTime file. The work runs on the thread
// pool and the completion on the main thread, later, never inside the call. A creator destroyed
// before then drops its completions (the work stops soon after, on its own). Several creations,
// on one creator or several, may run at once: each writes its own temporary files.
class VideoCreator
{
public:
    // success, and the reason of a failure (null when there is none to give).
    using Completion = std::function<void(bool success, const QString &error)>;

    VideoCreator();
    ~VideoCreator();
    VideoCreator(const VideoCreator &) = delete;
    VideoCreator &operator=(const VideoCreator &) = delete;

    // Returns at once; a missing path fails without any work.
    void createVideoWithImage(const QString &imagePath, const QString &audioPath, const QString &outputPath,
                              Completion completion);
    // The second stage on its own: the silent video and the audio combined and exported.
    void compileAudio(const QString &audioPath, const QString &videoPath, const QString &outputPath,
                      Completion completion);
    // A frame of the given size (truncated to whole pixels) with the picture drawn at its own size
    // from the top-left corner.
    static QImage pixelBufferFromCGImage(const QImage &image, const QSizeF &size);

private:
    // Cleared when the creator goes; shared with the running work and its deliveries.
    std::shared_ptr<std::atomic<bool>> alive_;
};
