#pragma once

class SpeechRecognizer;
class SpeechRecognitionResult;
struct SpeechError;

// Hears what a recogniser does: its start, partial results (live device recogniser only), the one
// final result of each recognition, and errors. Everything arrives on the main thread.
class SpeechRecognizerDelegate
{
public:
    virtual ~SpeechRecognizerDelegate() = default;

    virtual void speechRecognizerDidStart(SpeechRecognizer *) {}
    virtual void speechRecognizerDidRecognizePartial(SpeechRecognizer *, const SpeechRecognitionResult &) {}
    virtual void speechRecognizerDidRecognizeFinal(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result) = 0;
    virtual void speechRecognizerDidReceiveError(SpeechRecognizer *, const SpeechError &) {}
};
