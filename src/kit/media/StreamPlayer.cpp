/*
 * Fetches an audio file into a temporary file and plays it from there with an AudioPlayer. The
 * constructor sends the request at once; arrived runs when it ends and reports either ReadyToPlay
 * or Failed. Until then play, pause and setRate only record the wanted speed in rate_, where 0
 * means paused, and startPlayer applies it once the player exists.
 */
#include "kit/media/StreamPlayer.h"

#include "kit/foundation/AppPaths.h"
#include "kit/media/AudioPlayer.h"
#include "kit/foundation/PendingWork.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

namespace kit {

StreamPlayer::StreamPlayer(const QUrl &url, QObject *parent) : QObject(parent), url_(url)
{
    network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkReply *reply = network_->get(QNetworkRequest(url));
    PendingWork::track(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { arrived(reply); });
}

StreamPlayer::~StreamPlayer() = default;

void StreamPlayer::arrived(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        error_ = QStringLiteral("cannot fetch %1: %2").arg(url_.toString(), reply->errorString());
        status_ = Status::Failed;
        emit statusChanged();
        return;
    }
    // QTemporaryFile does not create missing directories.
    QDir().mkpath(AppPaths::temporaryDirectory());
    // Taken from the URL's path, so a query is left out: /a/b.mp3?x=1 gives mp3.
    const QString suffix = QFileInfo(url_.path()).suffix();
    file_ = std::make_unique<QTemporaryFile>(AppPaths::temporaryDirectory() + "/stream-XXXXXX"
                                             + (suffix.isEmpty() ? QString() : "." + suffix));
    QString why;
    if (!file_->open() || file_->write(reply->readAll()) < 0 || !file_->flush()) {
        why = QStringLiteral("cannot keep the audio of %1").arg(url_.toString());
    } else {
        player_ = AudioPlayer::create(file_->fileName(), &why);
        if (player_ && !player_->prepareToPlay()) {
            player_.reset();
            why = QStringLiteral("cannot decode the audio of %1").arg(url_.toString());
        }
    }
    if (!player_) {
        error_ = why;
        status_ = Status::Failed;
        emit statusChanged();
        return;
    }
    player_->setEnableRate(true);
    player_->setCompletion([this](bool) {
        // lastRate_ keeps the speed, so a later play() resumes at it.
        rate_ = 0;
        if (didPlayToEnd_) {
            // Run from a copy, so the handler may replace itself through setDidPlayToEnd while it
            // is running.
            auto handler = didPlayToEnd_;
            handler();
        }
    });
    // The player is started before the signal, so listeners find the final state.
    status_ = Status::ReadyToPlay;
    startPlayer();
    emit statusChanged();
}

void StreamPlayer::startPlayer()
{
    if (!player_)
        return;
    if (rate_ > 0) {
        player_->setRate(rate_);
        player_->play();
    } else {
        player_->pause();
    }
}

void StreamPlayer::play()
{
    setRate(lastRate_);
}

void StreamPlayer::pause()
{
    setRate(0);
}

void StreamPlayer::setRate(float rate)
{
    // 0.3 becomes 0.5 and 3 becomes 2; zero or less pauses and leaves lastRate_ for play().
    rate_ = rate <= 0 ? 0 : std::clamp(rate, 0.5f, 2.0f);
    if (rate_ > 0)
        lastRate_ = rate_;
    startPlayer();
}

float StreamPlayer::rate() const
{
    return rate_;
}

double StreamPlayer::currentTime() const
{
    return player_ ? player_->currentTime() : 0.0;
}

double StreamPlayer::duration() const
{
    return player_ ? player_->duration() : 0.0;
}

} // namespace kit
