#pragma once

#include "kit/media/AudioDecoder.h"

#include <QList>
#include <QString>

// One word event of the synthesiser: where a spoken word starts in the text and in the audio.
// (espeak-ng reports none for an utterance of a single word.)
struct SpeechWordEvent
{
    int textPosition = 0; // code points from the start of the text, 0-based
    double time = 0;      // seconds from the start of the audio
};

// What one utterance produced.
struct SpeechResult
{
    kit::PcmBuffer pcm;
    QList<SpeechWordEvent> words;
    double speechStart = 0; // seconds: the start of the first sound above the noise floor
    double speechEnd = 0;   // seconds: the end of the last sound above the noise floor
};

// espeak-ng in synchronous mode. The library keeps one global synthesiser, so a process has at
// most one of these and uses it from one thread.
class SpeechSynthesiser
{
public:
    SpeechSynthesiser() = default;
    ~SpeechSynthesiser();
    SpeechSynthesiser(const SpeechSynthesiser &) = delete;
    SpeechSynthesiser &operator=(const SpeechSynthesiser &) = delete;

    bool open(const QString &voice, QString *error);
    bool speak(const QString &text, SpeechResult &result, QString *error);

private:
    bool m_open = false;
    int m_sampleRate = 0;
};
