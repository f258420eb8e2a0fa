#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The messages logged while it lives.
class LogCapture
{
public:
    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::handle)) { current_ = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QStringList lines() const { return lines_; }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (current_)
            current_->lines_ << message;
    }
    static inline LogCapture *current_ = nullptr;
    QtMessageHandler previous_;
    QStringList lines_;
};
