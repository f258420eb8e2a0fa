/*
 * Feeds microphone samples to a live recognition task and passes its partial and final results to
 * the delegate. start checks the conditions, drops any earlier task, opens a new one and then
 * starts the input. stop ends the audio but keeps the task for its last result, while cancel gives
 * the task up. The input's callback holds a plain pointer to the task, so the input must be
 * stopped before the task is released.
 */
#include "speech/SiriLiveSpeechRecognizer.h"

#include "speech/SpeechError.h"
#include "speech/SpeechRecognitionResult.h"
#include "speech/SpeechRecognizerDelegate.h"

#include "kit/services/CrashReporter.h"
#include "kit/speech/MicrophoneInput.h"
#include "kit/speech/SpeechAuthorization.h"
#include "kit/speech/SpeechRecognizer.h"

#include <QDebug>

std::unique_ptr<SiriLiveSpeechRecognizer> SiriLiveSpeechRecognizer::create()
{
    std::unique_ptr<SiriLiveSpeechRecognizer> recognizer(new SiriLiveSpeechRecognizer);
    if (!recognizer->initRecognizer())
        return nullptr;
    return recognizer;
}

SiriLiveSpeechRecognizer::SiriLiveSpeechRecognizer() : audioEngine_(new kit::MicrophoneInput(this)) {}

SiriLiveSpeechRecognizer::~SiriLiveSpeechRecognizer() = default;

// The domain text serves as the error's description too, so callers pass a readable sentence.
void SiriLiveSpeechRecognizer::reportError(const QString &domain, int code)
{
    if (delegate())
        delegate()->speechRecognizerDidReceiveError(this, SpeechError{domain, code, domain, {}});
}

void SiriLiveSpeechRecognizer::start()
{
    SpeechRecognizer::start();
    // This check and the next come before cancel(), so when either fails, a recognition already
    // running is not cancelled here.
    if (!recognizer_->isAvailable()) {
        reportError(QStringLiteral("Siri speech recognition is not available"), 3);
        return;
    }
    if (kit::SpeechAuthorization::speechRecognitionStatus() != kit::SpeechAuthorization::Status::Authorized) {
        reportError(QStringLiteral("Speech recognition not authorized"), 4);
        return;
    }
    // Stops the input and releases the former task before a new one takes its place. Without this
    // the old input callback would keep a pointer to a task destroyed by the assignment below.
    cancel();
    if (!kit::MicrophoneInput::hasInput()) {
        qInfo() << "Audio engine has no input node";
        reportError(QStringLiteral("Audio engine has no input node"), 1);
        return;
    }
    // The task must exist before the input starts, because the first samples are appended straight
    // to it.
    recognitionTask_ = recognizer_->startLiveRecognition(
        contextualPhrases_, [this](const kit::SpeechResult &result, const QString &error) { handleResult(result, error); });
    // The input always records 16 kHz mono, the format the engine wants, so the format needs no
    // check; the crash reports still say what it was. A failure to start is not reported (the
    // learner then gets an empty final result).
    auto &crashReporter = kit::CrashReporter::shared();
    crashReporter.leaveBreadcrumb(QStringLiteral("siri > recording format > channel count '%1'").arg(1));
    // The %f format takes a double, hence the cast; 16000 is written as '16000.000000'.
    crashReporter.leaveBreadcrumb(
        QString::asprintf("siri > recording format > sample rate '%f'", double(kit::MicrophoneInput::kSampleRate)));
    kit::SpeechRecognitionTask *task = recognitionTask_.get();
    QString error;
    if (!audioEngine_->start([task](const std::vector<int16_t> &samples) { task->appendAudio(samples); }, {}, &error))
        qInfo().noquote() << "Audio engine did not start:" << error;
}

void SiriLiveSpeechRecognizer::handleResult(const kit::SpeechResult &result, const QString &error)
{
    // A null error string marks success, so an empty but non-null one still counts as a failure.
    if (error.isNull()) {
        const SpeechRecognitionResult recognition = SpeechRecognitionResult::recognitionResultFrom(result);
        if (result.isFinal) {
            if (delegate())
                delegate()->speechRecognizerDidRecognizeFinal(this, recognition);
        } else if (delegate()) {
            delegate()->speechRecognizerDidRecognizePartial(this, recognition);
        }
        return;
    }
    if (delegate())
        delegate()->speechRecognizerDidReceiveError(this, SpeechError{QStringLiteral("kit.speech"), 1, error, {}});
    // Shuts the input and gives up the task after the delegate has heard the error. Results, even
    // final ones, do not come this way and leave both as they are.
    cancel();
}

void SiriLiveSpeechRecognizer::stop()
{
    SpeechRecognizer::stop();
    // The input stops first, so no samples are appended once the task has been told that the audio
    // is over.
    audioEngine_->stop();
    if (recognitionTask_)
        recognitionTask_->endAudio();
}

void SiriLiveSpeechRecognizer::cancel()
{
    SpeechRecognizer::cancel();
    audioEngine_->stop();
    if (recognitionTask_)
        recognitionTask_->cancel();
    // Released last, after the input has stopped. The pointer is then null, so a repeated cancel
    // or a later stop skips the task.
    recognitionTask_.reset();
}
