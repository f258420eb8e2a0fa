#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// A text for espeak-ng to speak into a WAV file of the test's temporary folder.
struct Utterance
{
    QString text;
    QString fileName;
    QString voice = QStringLiteral("en-us"); // an espeak-ng voice, with "+variant" if wanted
    int wordsPerMinute = 175;                 // espeak-ng's own speed
};

// Speaks the text with espeak-ng (American English) into a WAV file in the test's temporary
// folder; returns its path, or a null string when the synthesiser failed.
QString speakToWav(const QString &text, const QString &fileName);

// Speaks every utterance, a few espeak-ng processes at a time; returns the paths in the same
// order, a null string where the synthesiser failed.
QStringList speakAllToWav(const QList<Utterance> &utterances);

// Seconds of audio in a WAV file as its decoder reads it.
double audioDuration(const QString &path);

} // namespace testsupport
