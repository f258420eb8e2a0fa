#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

namespace kit {

class AudioPlayer;

// Plays an audio file from an HTTP address (the chatbot's spoken answers): the file is fetched,
// then played like a local one, at any rate with the pitch kept, on kit::Clock. Play and rate may
// be set before the file has arrived; playback starts when it does.
class StreamPlayer : public QObject
{
    Q_OBJECT
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    explicit StreamPlayer(const QUrl &url, QObject *parent = nullptr);
    ~StreamPlayer() override;

    QUrl url() const { return url_; }
    Status status() const { return status_; }
    QString error() const { return error_; }

    // Rate 1 (or the rate set before) and playing.
    void play();
    void pause();
    // 0 pauses; anything else plays at that rate (0.5 to 2.0).
    void setRate(float rate);
    float rate() const;
    double currentTime() const;
    // The item's duration; 0 while it has not arrived.
    double duration() const;

    // Run each time the item has played to its end.
    void setDidPlayToEnd(std::function<void()> handler) { didPlayToEnd_ = std::move(handler); }

signals:
    void statusChanged();

private:
    void arrived(QNetworkReply *reply);
    void startPlayer();

    QUrl url_;
    Status status_ = Status::Unknown;
    QString error_;
    float rate_ = 0;
    float lastRate_ = 1;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<QTemporaryFile> file_;
    std::unique_ptr<AudioPlayer> player_;
    std::function<void()> didPlayToEnd_;
};

} // namespace kit
