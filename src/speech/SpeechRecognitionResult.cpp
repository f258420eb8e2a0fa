/*
 * Converts the device engine's result: the text and the timed words come from the best
 * transcription, the alternatives from all of them.
 */
#include "speech/SpeechRecognitionResult.h"

#include "kit/speech/SpeechResult.h"

SpeechRecognitionResult SpeechRecognitionResult::recognitionResultFrom(const kit::SpeechResult &platformResult)
{
    SpeechRecognitionResult result;
    const kit::SpeechTranscription best = platformResult.bestTranscription();
    result.text_ = best.text;
    for (const auto &transcription : platformResult.transcriptions)
        result.alternatives_ << transcription.text;
    QList<ResultSegment> segments;
    for (const auto &word : best.segments)
        segments << ResultSegment(word.word, AudioSegment::audioSegmentWithStart(word.start, word.duration));
    // Assigned even when empty, which keeps it distinct from a result without timings.
    result.segments_ = segments;
    return result;
}
