#pragma once

#include <QList>
#include <QString>

namespace kit {

// One recognised word and where it is spoken, in seconds from the start of the audio.
struct SpeechWordSegment
{
    QString word;
    double start = 0;
    double duration = 0;
};

// One candidate text of a recognition with its words' timings.
struct SpeechTranscription
{
    QString text;
    QList<SpeechWordSegment> segments;
};

// What a recognition request reports: candidate texts (the best first), partial or final.
struct SpeechResult
{
    QList<SpeechTranscription> transcriptions;
    bool isFinal = false;

    SpeechTranscription bestTranscription() const { return transcriptions.isEmpty() ? SpeechTranscription() : transcriptions.first(); }
};

} // namespace kit
