/*
 * Turns a locale, a vocabulary and the caller's phrases into recognition tasks. Both request
 * methods build a task, hand it the handler, and then start it, on a file or as a worker for live
 * audio. The caller owns the returned task; the recogniser keeps no pointer to it.
 */
#include "kit/speech/SpeechRecognizer.h"

#include "kit/speech/SpeechModel.h"

namespace kit {

SpeechRecognizer::SpeechRecognizer(const QString &localeIdentifier) : locale_(localeIdentifier) {}

QStringList SpeechRecognizer::supportedLocales() { return SpeechModel::supportedLocales(); }

// A null model locale is how SpeechModel says that nothing matches.
bool SpeechRecognizer::isAvailable() const { return !SpeechModel::modelLocaleFor(locale_).isNull(); }

std::unique_ptr<SpeechRecognitionTask> SpeechRecognizer::recognizeFile(const QString &path, const QStringList &phrases,
                                                                       SpeechRecognitionTask::Handler handler) const
{
    std::unique_ptr<SpeechRecognitionTask> task(new SpeechRecognitionTask(locale_, phrases, vocabulary_, false, std::move(handler)));
    // Started last, when the task already holds its handler.
    task->startDecodingFile(path);
    return task;
}

std::unique_ptr<SpeechRecognitionTask> SpeechRecognizer::startLiveRecognition(const QStringList &phrases,
                                                                              SpeechRecognitionTask::Handler handler) const
{
    std::unique_ptr<SpeechRecognitionTask> task(new SpeechRecognitionTask(locale_, phrases, vocabulary_, true, std::move(handler)));
    task->startWorker();
    return task;
}

} // namespace kit
