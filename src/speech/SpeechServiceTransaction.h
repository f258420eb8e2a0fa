#pragma once

#include "kit/speech/MicrophoneInput.h"
#include "speech/SpeechError.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <vector>

class QNetworkReply;
class SpeechServiceSession;
class SpeechServiceTransaction;

// The cloud service's answer to one recognition: the text and every candidate text, best first.
struct SpeechServiceRecognition
{
    QString text;
    QStringList details;
};

// Hears how a cloud recognition ends: one recognition or one failure (nothing after a cancel).
class SpeechServiceTransactionDelegate
{
public:
    virtual ~SpeechServiceTransactionDelegate() = default;
    virtual void transactionDidFinishWithRecognition(SpeechServiceTransaction *transaction,
                                                     const SpeechServiceRecognition &recognition) = 0;
    virtual void transactionDidFailWithError(SpeechServiceTransaction *transaction, const SpeechError &error,
                                             const QString &suggestion) = 0;
};

// One recognition by the cloud service: records the microphone until the speech ends (by the
// end-of-speech detection, stopRecording(), or the input running out), sends the audio and reports
// the answer on the main thread. Belongs to its session and deletes itself when it is over.
class SpeechServiceTransaction : public QObject
{
    Q_OBJECT
public:
    // How long a silence after speech ends the recording.
    enum class EndOfSpeechDetection { None = 0, Short = 1, Medium = 2, Long = 3 };

    static constexpr const char *kErrorDomain = "SpeechService";

    void stopRecording();
    void cancel();

    bool isRecording() const { return recording_; }

private:
    friend class SpeechServiceSession;
    SpeechServiceTransaction(SpeechServiceSession *session, const QString &type, EndOfSpeechDetection detection,
                             const QString &language, SpeechServiceTransactionDelegate *delegate);
    void begin();
    void hear(const std::vector<int16_t> &samples);
    void send();
    void finishReply();
    void fail(int code, const QString &message);

    SpeechServiceSession *session_;
    QString type_;
    EndOfSpeechDetection detection_;
    QString language_;
    SpeechServiceTransactionDelegate *delegate_;
    kit::MicrophoneInput input_;
    std::vector<int16_t> audio_;
    bool recording_ = false;
    bool over_ = false;
    size_t analysed_ = 0;
    bool heardSpeech_ = false;
    qint64 silentSamples_ = 0;
    QPointer<QNetworkReply> reply_;
};
