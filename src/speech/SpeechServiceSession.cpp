/*
 * Keeps the address, key and network manager that its transactions share, and starts each one as
 * it is created.
 */
#include "speech/SpeechServiceSession.h"

#include <QNetworkAccessManager>

SpeechServiceSession::SpeechServiceSession(const QUrl &url, const QString &appKey, QObject *parent)
    : QObject(parent), url_(url), appKey_(appKey), network_(new QNetworkAccessManager(this))
{
}

SpeechServiceTransaction *SpeechServiceSession::recognize(const QString &type, SpeechServiceTransaction::EndOfSpeechDetection detection,
                                                          const QString &language, SpeechServiceTransactionDelegate *delegate)
{
    // A child of the session that also deletes itself once over, so callers must not keep the
    // pointer beyond that.
    auto *transaction = new SpeechServiceTransaction(this, type, detection, language, delegate);
    transaction->begin();
    return transaction;
}
