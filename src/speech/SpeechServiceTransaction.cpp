/*
 * Takes one recognition from the microphone to the delegate's answer: begin() records, hear()
 * collects samples and looks for the end of speech, send() posts them as a WAV file, and
 * finishReply() or fail() reports. recording_ marks the time in which samples are accepted, and
 * over_ marks a settled outcome; steps that arrive late check them and return, so the delegate
 * hears at most one answer. An ended transaction schedules its own deletion.
 */
#include "speech/SpeechServiceTransaction.h"

#include "speech/SpeechServiceSession.h"

#include "kit/foundation/DispatchQueue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtEndian>
#include <cmath>

namespace {

constexpr int kRate = kit::MicrophoneInput::kSampleRate;
// 20 ms frames louder than this (RMS of 16-bit samples) count as speech.
constexpr double kSpeechLevel = 500;
// Samples in a fiftieth of a second; a rate of 16000, for example, would give 320.
constexpr int kFrame = kRate / 50;
// The longest recording sent: a learner who never stops speaking still gets an answer.
constexpr qint64 kLongestRecording = 30LL * kRate;

// Silence after speech, counted in samples, that ends the recording: half a second, one second or
// two. The -1 for None switches this off in hear(), leaving stopRecording() or the length limit.
qint64 silenceThatEndsSpeech(SpeechServiceTransaction::EndOfSpeechDetection detection)
{
    switch (detection) {
    case SpeechServiceTransaction::EndOfSpeechDetection::None:
        return -1;
    case SpeechServiceTransaction::EndOfSpeechDetection::Short:
        return kRate / 2;
    case SpeechServiceTransaction::EndOfSpeechDetection::Medium:
        return kRate;
    case SpeechServiceTransaction::EndOfSpeechDetection::Long:
        return 2 * kRate;
    }
    return -1;
}

QByteArray wavFile(const std::vector<int16_t> &samples)
{
    QByteArray wav;
    const quint32 dataBytes = quint32(samples.size() * 2);
    // WAV numbers are little-endian, so each is converted before its bytes are appended, whatever
    // the host's order.
    auto put32 = [&wav](quint32 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&v), 4); };
    auto put16 = [&wav](quint16 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&v), 2); };
    wav.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header counts as 36. With 1000
    // samples there are 2000 data bytes and this field is 2036.
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(kRate);
    // Bytes per second, followed by bytes per sample frame and bits per sample; all three follow
    // from one channel of 16-bit samples.
    put32(kRate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(dataBytes);
    for (int16_t sample : samples)
        put16(quint16(sample));
    return wav;
}

} // namespace

SpeechServiceTransaction::SpeechServiceTransaction(SpeechServiceSession *session, const QString &type, EndOfSpeechDetection detection,
                                                   const QString &language, SpeechServiceTransactionDelegate *delegate)
    : QObject(session), session_(session), type_(type), detection_(detection), language_(language), delegate_(delegate)
{
}

void SpeechServiceTransaction::begin()
{
    if (!session_->url().isValid() || session_->url().isEmpty()) {
        fail(2, QStringLiteral("No speech service address"));
        return;
    }
    QString error;
    // The second callback sends what has been recorded so far, just as stopRecording() does.
    recording_ = input_.start([this](const std::vector<int16_t> &samples) { hear(samples); }, [this] { send(); }, &error);
    if (!recording_)
        fail(1, QStringLiteral("No audio input: %1").arg(error));
}

void SpeechServiceTransaction::hear(const std::vector<int16_t> &samples)
{
    // Samples delivered after the recording was sent or cancelled are dropped.
    if (!recording_)
        return;
    audio_.insert(audio_.end(), samples.begin(), samples.end());
    const qint64 endingSilence = silenceThatEndsSpeech(detection_);
    // Whole 20 ms frames not yet looked at; a partial frame waits for the next samples.
    for (; analysed_ + kFrame <= audio_.size(); analysed_ += kFrame) {
        // Summed as double because the square of one 16-bit sample can reach 2^30, so two of them
        // could already overflow a 32-bit int.
        double energy = 0;
        for (size_t i = analysed_; i < analysed_ + kFrame; ++i)
            energy += double(audio_[i]) * audio_[i];
        if (std::sqrt(energy / kFrame) >= kSpeechLevel) {
            heardSpeech_ = true;
            // A loud frame restarts the count, so only unbroken silence ends the recording and
            // short pauses between words do not.
            silentSamples_ = 0;
        } else if (heardSpeech_) {
            // Quiet before the first loud frame is not counted, so the learner may take time to
            // begin.
            silentSamples_ += kFrame;
        }
    }
    // With Medium, a second of quiet frames after speech sends the recording; the length limit
    // applies to every detection mode, even if no speech was heard.
    if ((endingSilence >= 0 && heardSpeech_ && silentSamples_ >= endingSilence) || qint64(audio_.size()) >= kLongestRecording)
        send();
}

void SpeechServiceTransaction::stopRecording()
{
    if (recording_)
        send();
}

void SpeechServiceTransaction::send()
{
    if (!recording_ || over_)
        return;
    // Cleared before the input is stopped, so a callback arriving meanwhile finds nothing to do
    // and the recording is posted once.
    recording_ = false;
    input_.stop();
    QNetworkRequest request(session_->url());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("audio/wav"));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Speech-Application-Key", session_->appKey().toUtf8());
    request.setRawHeader("X-Speech-Language", language_.toUtf8());
    request.setRawHeader("X-Speech-Recognition-Type", type_.toUtf8());
    reply_ = session_->network()->post(request, wavFile(audio_));
    // The posted body holds its own copy of the samples.
    audio_.clear();
    connect(reply_, &QNetworkReply::finished, this, &SpeechServiceTransaction::finishReply);
}

void SpeechServiceTransaction::finishReply()
{
    QNetworkReply *reply = reply_;
    if (!reply || over_)
        return;
    // Deferred because this runs inside the reply's own finished signal, where deleting it
    // directly would be unsafe.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject object = document.object();
    // No HTTP status means no HTTP answer was received, so the network error's own code and text
    // are reported.
    if (status == 0) {
        fail(reply->error(), reply->errorString());
        return;
    }
    if (status < 200 || status >= 300) {
        const QJsonObject error = object.value(QStringLiteral("error")).toObject();
        // The service's own error code wins over the HTTP status: a 500 with code 7 in its body is
        // reported as 7, and without a code as 500.
        if (error.contains(QStringLiteral("code")))
            fail(error.value(QStringLiteral("code")).toInt(), error.value(QStringLiteral("message")).toString());
        else
            fail(status, QStringLiteral("Speech service answered HTTP %1").arg(status));
        return;
    }
    // An empty transcription string is still accepted as a result; a missing one or another JSON
    // type is an error.
    if (parseError.error != QJsonParseError::NoError || !object.value(QStringLiteral("transcription")).isString()) {
        fail(3, QStringLiteral("Unreadable speech service reply"));
        return;
    }
    SpeechServiceRecognition recognition;
    recognition.text = object.value(QStringLiteral("transcription")).toString();
    for (const QJsonValue &alternative : object.value(QStringLiteral("alternatives")).toArray())
        if (alternative.isString())
            recognition.details << alternative.toString();
    // Set before the delegate is called, so a cancel() from inside the callback does nothing. The
    // deletion waits for the event loop, which keeps the transaction valid during the call.
    over_ = true;
    deleteLater();
    if (delegate_)
        delegate_->transactionDidFinishWithRecognition(this, recognition);
}

void SpeechServiceTransaction::fail(int code, const QString &message)
{
    if (over_)
        return;
    // Settled now although the report comes later, so no second outcome can start in between.
    over_ = true;
    recording_ = false;
    input_.stop();
    // Reported from the main queue even when failing at once, so the caller has the transaction
    // in hand first, as with every other answer.
    kit::DispatchQueue::main().async(
        [this, code, message] {
            deleteLater();
            if (delegate_)
                delegate_->transactionDidFailWithError(this, SpeechError{QString::fromLatin1(kErrorDomain), code, message, {}},
                                                       QString());
        },
        this);
}

void SpeechServiceTransaction::cancel()
{
    if (over_)
        return;
    over_ = true;
    recording_ = false;
    input_.stop();
    if (reply_) {
        // abort() emits finished(), so the connection is cut first to keep finishReply() from
        // running for a cancelled request.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    deleteLater();
}
