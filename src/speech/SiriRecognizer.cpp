/*
 * Decides whether recognition on the device can be used, by model and by permission, and creates
 * the engine for the target language. The vocabulary calls work on that engine, so they have an
 * effect only after initRecognizer() has succeeded.
 */
#include "speech/SiriRecognizer.h"

#include "speech/Authorization.h"
#include "speech/SpeechTargetLanguage.h"

#include "kit/speech/SpeechAuthorization.h"
#include "kit/speech/SpeechModel.h"
#include "kit/speech/SpeechRecognizer.h"

SiriRecognizer::~SiriRecognizer() = default;

bool SiriRecognizer::isSupported() { return kit::SpeechRecognizer::isSupported(); }

bool SiriRecognizer::hasModelForTargetLanguage()
{
    const QString code = SpeechTargetLanguage::current().languageCode;
    return !code.isEmpty() && kit::SpeechRecognizer(code).isAvailable();
}

void SiriRecognizer::isAuthorized(Answer answer)
{
    // The speech-recognition status is read when the microphone answer arrives, not when this is
    // called; a refused microphone skips it.
    SpeechRecognizer::isAuthorized([answer = std::move(answer)](bool mayRecord) {
        answer(mayRecord && kit::SpeechAuthorization::speechRecognitionStatus() == kit::SpeechAuthorization::Status::Authorized);
    });
}

void SiriRecognizer::requestAuthorizationIfNeeded(Answer answer)
{
    Authorization::requestCustomMicrophoneAuthorization([answer = std::move(answer)](bool mayRecord) {
        if (!mayRecord) {
            answer(false);
            return;
        }
        Authorization::requestDefaultSpeechRecognitionAuthorization(answer);
    });
}

QStringList SiriRecognizer::vocabulary() const { return recognizer_ ? recognizer_->vocabulary() : QStringList(); }

void SiriRecognizer::setVocabulary(const QStringList &texts)
{
    // Without an engine the texts are dropped, not kept for a later initRecognizer().
    if (recognizer_)
        recognizer_->setVocabulary(texts);
}

bool SiriRecognizer::initRecognizer()
{
    // An existing recognizer_ stays as it was when there is no model for the language.
    if (!hasModelForTargetLanguage())
        return false;
    const QString code = SpeechTargetLanguage::current().languageCode;
    recognizer_ = std::make_unique<kit::SpeechRecognizer>(code);
    // Loading the model takes a moment: start it now, so the first request answers quickly.
    kit::SpeechModel::preloadInBackground(code);
    return true;
}
