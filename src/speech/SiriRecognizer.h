#pragma once

#include "speech/SpeechRecognizer.h"

#include <QStringList>
#include <memory>

namespace kit {
class SpeechRecognizer;
}

// The base of the recognisers that run on the device, for the target language's locale.
class SiriRecognizer : public SpeechRecognizer
{
    Q_OBJECT
public:
    ~SiriRecognizer() override;

    // The device recognition engine is present.
    static bool isSupported();
    // The engine has a model for the target language's locale.
    static bool hasModelForTargetLanguage();
    // Record permission granted, then speech recognition authorised; both are asked, in that order.
    static void isAuthorized(Answer answer);
    // The microphone request with its pop-up; only when granted, the speech-recognition request.
    static void requestAuthorizationIfNeeded(Answer answer);

    // Phrases the learner is expected to say (a quiz's answers): recognised reliably when given.
    QStringList contextualPhrases() const { return contextualPhrases_; }
    void setContextualPhrases(const QStringList &phrases) { contextualPhrases_ = phrases; }
    // Texts of the words the learner may say in place of the expected ones (the course's words and
    // sentences in the target language): a phrase said with another word is heard so, not as the
    // phrase. For the requests started afterwards.
    QStringList vocabulary() const;
    void setVocabulary(const QStringList &texts);

protected:
    SiriRecognizer() = default;
    // Makes the engine for the target language's locale; false when it has none for it.
    bool initRecognizer();

    std::unique_ptr<kit::SpeechRecognizer> recognizer_;
    QStringList contextualPhrases_;
};
