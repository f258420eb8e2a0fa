#pragma once

#include "speech/SpeechRecognizer.h"
#include "speech/SpeechServiceTransaction.h"

#include <QPointer>

class SpeechServiceSession;

// Sends the learner's speech to the cloud speech service, which records the microphone itself
// and answers once per recognition, without partial results or word timings.
class NuanceSpeechRecognizer : public SpeechRecognizer, private SpeechServiceTransactionDelegate
{
    Q_OBJECT
public:
    // Takes the service entry of the target language at this moment, for the recogniser's life.
    NuanceSpeechRecognizer();
    ~NuanceSpeechRecognizer() override;

    void start() override;
    void stop() override;
    void cancel() override;

    SpeechServiceSession *speechSession() const { return speechSession_; }
    SpeechServiceTransaction *speechTransaction() const { return speechTransaction_; }

private:
    void transactionDidFinishWithRecognition(SpeechServiceTransaction *transaction,
                                             const SpeechServiceRecognition &recognition) override;
    void transactionDidFailWithError(SpeechServiceTransaction *transaction, const SpeechError &error,
                                     const QString &suggestion) override;

    SpeechServiceSession *speechSession_;
    QPointer<SpeechServiceTransaction> speechTransaction_;
};
