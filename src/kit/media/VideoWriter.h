#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace kit {

// Writes pictures as an H.264 video track to a QuickTime or MPEG-4 file with FFmpeg, each picture
// shown from its time until the next one's (the last until endSession()). Writing is synchronous:
// run it off the UI thread.
class VideoWriter
{
public:
    enum class Status { Unknown, Writing, Completed, Failed, Cancelled };
    enum class Container { QuickTime, Mpeg4 };

    VideoWriter(const QString &path, Container container);
    ~VideoWriter();
    VideoWriter(const VideoWriter &) = delete;
    VideoWriter &operator=(const VideoWriter &) = delete;

    // The frame size, in pixels. H.264 in 4:2:0 needs even sides, so an odd side loses its last
    // pixel. False (status Failed, error() says why) when no H.264 encoder is usable.
    bool addVideoInput(int width, int height);
    bool startWriting();
    // A synchronous writer takes data whenever it is writing.
    bool isReadyForMoreMediaData() const { return status_ == Status::Writing; }
    // The picture, scaled to the frame size, shown from `seconds`; times must increase.
    bool appendPicture(const QImage &picture, double seconds);
    // Where the last picture stops; without it the last picture lasts as long as the gap before it
    // (1 s for a single picture).
    void endSession(double seconds);
    bool finishWriting();
    void cancelWriting();

    Status status() const { return status_; }
    QString error() const { return error_; }
    QString path() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // A null string when this FFmpeg can encode H.264 video and AAC audio; else which is missing.
    static QString missingEncoders();

private:
    struct Impl;
    bool fail(const QString &why);
    bool drainEncoder();
    bool writePacket();

    QString path_;
    Container container_;
    Status status_ = Status::Unknown;
    QString error_;
    int width_ = 0;
    int height_ = 0;
    double endTime_ = -1;
    std::unique_ptr<Impl> d;
};

} // namespace kit
