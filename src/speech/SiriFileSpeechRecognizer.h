#pragma once

#include "speech/SiriRecognizer.h"
#include "speech/SpeechRecognitionResult.h"

#include <map>
#include <memory>
#include <optional>

namespace kit {
class SpeechRecognitionTask;
}

// Recognises a recorded audio file of the lesson content to learn when each word is spoken.
// Results are cached per file and target language for the run.
class SiriFileSpeechRecognizer : public SiriRecognizer
{
    Q_OBJECT
public:
    // Null when the device cannot recognise the target language.
    static std::unique_ptr<SiriFileSpeechRecognizer> create();
    ~SiriFileSpeechRecognizer() override;

    // The engine is present and speech recognition authorised; the microphone does not matter.
    static bool isAuthorized();

    // Reports one final result (at once, inside this call, when cached) or an error through the
    // delegate. Nothing at all happens for a null path or without authorisation.
    void recognizeFile(const QString &path);

    // The last result delivered.
    const std::optional<SpeechRecognitionResult> &recognitionResult() const { return recognitionResult_; }

private:
    SiriFileSpeechRecognizer() = default;

    std::optional<SpeechRecognitionResult> recognitionResult_;
    // Requests still running; each goes on to its end even when another file is asked for.
    std::map<quint64, std::unique_ptr<kit::SpeechRecognitionTask>> requests_;
    quint64 nextRequest_ = 1;
};
