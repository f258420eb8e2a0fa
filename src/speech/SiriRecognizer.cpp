#include "speech/SiriRecognizer.h"

#include "speech/Authorization.h"
#include "speech/SpeechTargetLanguage.h"

#include "kit/speech/SpeechAuthorization.h"
#include "kit/speech/SpeechModel.h"
#include "kit/speech/SpeechRecognizer.h"

SiriRecognizer::~SiriRecognizer() = default;

bool SiriRecognizer::isSupported() { return kit::SpeechRecognizer::isSupported(); }

void SiriRecognizer::isAuthorized(Answer answer)
{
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

bool SiriRecognizer::initRecognizer()
{
    const QString code = SpeechTargetLanguage::current().languageCode;
    auto recognizer = std::make_unique<kit::SpeechRecognizer>(code);
    if (code.isEmpty() || !recognizer->isAvailable())
        return false;
    recognizer_ = std::move(recognizer);
    // Loading the model takes a moment: start it now, so the first request answers quickly.
    kit::SpeechModel::preloadInBackground(code);
    return true;
}
