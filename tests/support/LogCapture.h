#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The messages logged while it lives, from any thread (the local server and workers log off the
// main thread). Captures nest: an inner one takes the messages until it ends, then the outer one
// again.
class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker locker(&mutex_);
        outer_ = current_;
        current_ = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        QMutexLocker locker(&mutex_);
        qInstallMessageHandler(previous_);
        current_ = outer_;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        QMutexLocker locker(&mutex_);
        return lines_;
    }
    // The lines as one text, a message a line.
    QString text() const { return lines().join(QLatin1Char('\n')); }
    // Whether a line holds the text.
    bool contains(const QString &text) const
    {
        for (const QString &line : lines())
            if (line.contains(text))
                return true;
        return false;
    }

private:
    // Under the one lock, so a message from another thread never meets a capture that is ending.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker locker(&mutex_);
        if (current_)
            current_->lines_ << message;
    }

    static inline QMutex mutex_;
    static inline LogCapture *current_ = nullptr;
    LogCapture *outer_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};
