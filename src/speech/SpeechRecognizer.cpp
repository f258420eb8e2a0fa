/*
 * Picks the recogniser a screen gets and settles the permissions it needs first. The device
 * recogniser is tried when it is offered; if its permissions are refused, the cloud one is still
 * handed out when recording alone is allowed. The base start() only notifies the delegate, and
 * stop() and cancel() do nothing, so the listening itself is left to subclasses.
 */
#include "speech/SpeechRecognizer.h"

#include "server/ABTestingManager.h"
#include "speech/Authorization.h"
#include "speech/NuanceKeyInfo.h"
#include "speech/NuanceSpeechRecognizer.h"
#include "speech/SiriLiveSpeechRecognizer.h"
#include "speech/SpeechRecognizerDelegate.h"
#include "speech/SpeechTargetLanguage.h"

#include "kit/speech/SpeechAuthorization.h"

namespace {

// The device live recogniser is offered behind A/B test 20.
constexpr qint32 kDeviceRecognizerTest = 20;

bool deviceRecognizerOffered()
{
    return SiriLiveSpeechRecognizer::isSupported() && ABTestingManager::sharedManager().isActiveABTestWithId(kDeviceRecognizerTest);
}

void makeCloudRecognizer(bool mayListen, SpeechRecognizerDelegate *delegate, const SpeechRecognizer::Completion &completion)
{
    if (!mayListen) {
        completion(nullptr);
        return;
    }
    std::unique_ptr<SpeechRecognizer> recognizer(new NuanceSpeechRecognizer);
    // Set before the handover, so a start() made inside the completion already reaches the
    // delegate.
    recognizer->setDelegate(delegate);
    completion(std::move(recognizer));
}

} // namespace

SpeechRecognizer::~SpeechRecognizer() = default;

void SpeechRecognizer::speechRecognizerWithDelegate(SpeechRecognizerDelegate *delegate, Completion completion)
{
    if (!deviceRecognizerOffered()) {
        // The delegate is captured as a plain pointer, so it must still exist when the learner
        // answers the prompt.
        requestAuthorizationIfNeeded(
            [delegate, completion](bool granted) { makeCloudRecognizer(granted, delegate, completion); });
        return;
    }
    SiriLiveSpeechRecognizer::requestAuthorizationIfNeeded([delegate, completion](bool granted) {
        if (granted) {
            // The device recogniser may still have no model for the target language: then none.
            std::unique_ptr<SpeechRecognizer> recognizer = SiriLiveSpeechRecognizer::create();
            if (recognizer)
                recognizer->setDelegate(delegate);
            completion(std::move(recognizer));
            return;
        }
        // The refusal may concern speech recognition only, so recording is checked again on its
        // own: a learner who allowed the microphone but not speech recognition gets the cloud
        // recogniser.
        isAuthorized([delegate, completion](bool mayRecord) { makeCloudRecognizer(mayRecord, delegate, completion); });
    });
}

bool SpeechRecognizer::canRecognizeTargetLanguage()
{
    if (deviceRecognizerOffered())
        return SiriRecognizer::hasModelForTargetLanguage();
    return !NuanceKeyInfo::nuanceKeyInfoForLanguage(SpeechTargetLanguage::current().languageId).appURL().isEmpty();
}

void SpeechRecognizer::requestAuthorizationIfNeeded(Answer answer)
{
    Authorization::requestCustomMicrophoneAuthorization(std::move(answer));
}

void SpeechRecognizer::isAuthorized(Answer answer)
{
    // When the permission can be read, the answer runs before this returns; otherwise it comes
    // from the request.
    if (kit::SpeechAuthorization::reportsRecordPermission()) {
        answer(kit::SpeechAuthorization::recordPermission() == kit::SpeechAuthorization::RecordPermission::Granted);
        return;
    }
    kit::SpeechAuthorization::requestRecordPermission(std::move(answer));
}

void SpeechRecognizer::start()
{
    if (delegate_)
        delegate_->speechRecognizerDidStart(this);
}

void SpeechRecognizer::stop() {}

void SpeechRecognizer::cancel() {}
