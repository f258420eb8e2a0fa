#pragma once

#include "speech/SpeechServiceTransaction.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// A connection to the cloud speech service under one service address and application key; every
// recognition is a transaction on it (wire format: docs/SPEECH-SERVICE.md).
class SpeechServiceSession : public QObject
{
    Q_OBJECT
public:
    SpeechServiceSession(const QUrl &url, const QString &appKey, QObject *parent = nullptr);

    // Starts recording at once; the delegate hears the answer (not owned; must outlive the session).
    SpeechServiceTransaction *recognize(const QString &type, SpeechServiceTransaction::EndOfSpeechDetection detection,
                                        const QString &language, SpeechServiceTransactionDelegate *delegate);

    QUrl url() const { return url_; }
    QString appKey() const { return appKey_; }
    QNetworkAccessManager *network() const { return network_; }

private:
    QUrl url_;
    QString appKey_;
    QNetworkAccessManager *network_;
};
