/*
 * Turns an audio file into one final result, from the shared cache or from a new platform request.
 * Each running request is kept in a map under its own number, and its handler removes it, tells
 * the delegate and caches a success. Several files can therefore be in progress at once, and their
 * results arrive in the order they finish.
 */
#include "speech/SiriFileSpeechRecognizer.h"

#include "speech/SpeechError.h"
#include "speech/SpeechRecognizerDelegate.h"
#include "speech/SpeechResultCache.h"
#include "speech/SpeechTargetLanguage.h"

#include "kit/speech/SpeechAuthorization.h"
#include "kit/speech/SpeechRecognizer.h"

std::unique_ptr<SiriFileSpeechRecognizer> SiriFileSpeechRecognizer::create()
{
    // The constructor is private, so make_unique cannot reach it. A recogniser that fails to
    // initialise is destroyed here and never reaches the caller.
    std::unique_ptr<SiriFileSpeechRecognizer> recognizer(new SiriFileSpeechRecognizer);
    if (!recognizer->initRecognizer())
        return nullptr;
    return recognizer;
}

// Defined here because the header only declares the task type, which the map's unique_ptr must
// know in full to delete.
SiriFileSpeechRecognizer::~SiriFileSpeechRecognizer() = default;

bool SiriFileSpeechRecognizer::isAuthorized()
{
    return isSupported() && kit::SpeechAuthorization::speechRecognitionStatus() == kit::SpeechAuthorization::Status::Authorized;
}

void SiriFileSpeechRecognizer::recognizeFile(const QString &path)
{
    if (path.isNull() || !isAuthorized())
        return;
    // The language is read once and captured, so a result is cached under the language it was
    // requested for even if the target changes meanwhile.
    const qint32 language = SpeechTargetLanguage::current().languageId;
    if (auto cached = SpeechResultCache::shared().getSpeechRecognitionResultForAudioFilePath(path, language)) {
        // Stored before the delegate is told, so recognitionResult() already gives this result
        // inside the callback.
        recognitionResult_ = cached;
        if (delegate())
            delegate()->speechRecognizerDidRecognizeFinal(this, *cached);
        return;
    }
    const quint64 request = nextRequest_++;
    std::unique_ptr<kit::SpeechRecognitionTask> task = recognizer_->recognizeFile(
        path, contextualPhrases_, [this, path, language, request](const kit::SpeechResult &platformResult, const QString &error) {
            // The request is over: drop it once this handler has returned.
            auto finished = requests_.extract(request);
            // A failure leaves the last result as it was and caches nothing, so asking for the
            // file again makes a new request.
            if (!error.isNull()) {
                if (delegate())
                    delegate()->speechRecognizerDidReceiveError(this, SpeechError{QStringLiteral("kit.speech"), 1, error, {}});
                return;
            }
            const SpeechRecognitionResult result = SpeechRecognitionResult::recognitionResultFrom(platformResult);
            recognitionResult_ = result;
            if (delegate())
                delegate()->speechRecognizerDidRecognizeFinal(this, result);
            SpeechResultCache::shared().setSpeechRecognitionResult(result, path, language);
        });
    requests_.emplace(request, std::move(task));
}
