#pragma once

#include "kit/media/MediaComposition.h"

#include <QFuture>
#include <QObject>
#include <atomic>
#include <functional>
#include <mutex>

namespace kit {

// Writes a MediaComposition to a file: video stretches are copied as they are coded, audio tracks
// are mixed and encoded to AAC. Like a phone's export session it refuses to overwrite a file.
class MediaExport
{
public:
    // Numbered as the app logs them.
    enum class Status { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };
    enum class FileType { QuickTimeMovie, AppleM4A };

    MediaExport(const MediaComposition &composition, const QString &outputPath, FileType fileType);

    // Runs on the thread pool; the completion runs later on the main thread, once status() is
    // final, and never once `owner` (when given) has been destroyed. Keep the export alive until
    // then (callers hold it in the completion). The future ends with the work, before the completion.
    QFuture<void> exportAsynchronously(std::function<void()> completion, const QObject *owner = nullptr);
    // The same, on the calling thread; true when it completed.
    bool exportNow();

    Status status() const { return status_; }
    QString error() const;

private:
    bool run();
    bool fail(const QString &why);

    MediaComposition composition_;
    QString outputPath_;
    FileType fileType_;
    std::atomic<Status> status_{Status::Waiting};
    mutable std::mutex mutex_;
    QString error_;
};

} // namespace kit
