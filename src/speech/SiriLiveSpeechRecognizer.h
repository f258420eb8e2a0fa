#pragma once

#include "speech/SiriRecognizer.h"

#include <memory>

namespace kit {
class MicrophoneInput;
class SpeechRecognitionTask;
struct SpeechResult;
}

// Listens to the microphone while the learner holds the record button: partial results while
// they speak, the final one after stop().
class SiriLiveSpeechRecognizer : public SiriRecognizer
{
    Q_OBJECT
public:
    // Null when the device cannot recognise the target language.
    static std::unique_ptr<SiriLiveSpeechRecognizer> create();
    ~SiriLiveSpeechRecognizer() override;

    void start() override;
    void stop() override;
    void cancel() override;

private:
    SiriLiveSpeechRecognizer();
    void handleResult(const kit::SpeechResult &result, const QString &error);
    void reportError(const QString &domain, int code);

    kit::MicrophoneInput *audioEngine_;
    std::unique_ptr<kit::SpeechRecognitionTask> recognitionTask_;
};
