#pragma once

#include "kit/speech/SpeechRecognitionTask.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kit {

// The on-device speech recogniser for one locale: recognises an audio file, or live audio fed to
// the task it returns. Contextual phrases (the answers a screen expects) are turned into a grammar,
// so those phrases are recognised reliably; each may be heard with one slip, one of its words
// replaced by a word of the vocabulary or left out, so that speech that is not the phrase is not
// taken for it. Without phrases the recognition is open.
class SpeechRecognizer
{
public:
    explicit SpeechRecognizer(const QString &localeIdentifier);

    // The recognition engine is part of this build.
    static bool isSupported() { return true; }
    static QStringList supportedLocales();

    QString localeIdentifier() const { return locale_; }
    // A model for the locale is on the machine.
    bool isAvailable() const;

    // Texts of the words the speaker may say in place of an expected one (a course's words and
    // sentences); the requests started afterwards hear a replaced word among them.
    QStringList vocabulary() const { return vocabulary_; }
    void setVocabulary(const QStringList &texts) { vocabulary_ = texts; }

    // Recognises the whole file (any format the audio decoder reads); one final result or an error.
    std::unique_ptr<SpeechRecognitionTask> recognizeFile(const QString &path, const QStringList &phrases,
                                                         SpeechRecognitionTask::Handler handler) const;
    // A live request: feed it audio as it is recorded; partial results as it goes, the final one
    // after endAudio().
    std::unique_ptr<SpeechRecognitionTask> startLiveRecognition(const QStringList &phrases,
                                                                SpeechRecognitionTask::Handler handler) const;

private:
    QString locale_;
    QStringList vocabulary_;
};

} // namespace kit
