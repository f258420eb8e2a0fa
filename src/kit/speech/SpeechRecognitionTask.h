#pragma once

#include "kit/speech/SpeechResult.h"

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

// One recognition running on a background thread: audio goes in (all at once for a file, in
// chunks for live speech), results come out on the main thread through the handler. Partial
// results follow the audio as it is decoded; the final result follows endAudio(). After cancel()
// or the task's destruction the handler hears nothing more.
class SpeechRecognitionTask : public QObject
{
    Q_OBJECT
public:
    // result is empty and error set when the recognition failed.
    using Handler = std::function<void(const SpeechResult &result, const QString &error)>;

    ~SpeechRecognitionTask() override;

    // 16 kHz mono 16-bit samples, in spoken order. Ignored after endAudio() or cancel().
    void appendAudio(const std::vector<int16_t> &samples);
    // No more audio: the final result follows.
    void endAudio();
    void cancel();

    bool isCancelled() const;
    // The final result or an error was delivered.
    bool isFinished() const;

    // Blocks until every task has decoded the audio it was given and posted its results; the
    // results are delivered before it returns. For tests and benchmarks, never for app code.
    static void waitUntilIdle();

private:
    friend class SpeechRecognizer;
    struct State;
    SpeechRecognitionTask(const QString &locale, const QStringList &phrases, const QStringList &vocabulary, bool reportPartialResults,
                          Handler handler);
    void startDecodingFile(const QString &path);
    void startWorker();

    std::shared_ptr<State> state_;
};

} // namespace kit
