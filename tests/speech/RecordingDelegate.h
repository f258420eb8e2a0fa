/*
 * Turns recognizer callbacks into lists that a test can inspect afterwards. A callback that
 * carries a result or an error stores it first and then calls note(), which adds the kind to
 * events and the shared clock's time to times, so both lists stay aligned by index. story() reads
 * events alone and leaves the record unchanged.
 */
#pragma once

#include "speech/SpeechError.h"
#include "speech/SpeechRecognitionResult.h"
#include "speech/SpeechRecognizerDelegate.h"

#include "kit/foundation/Clock.h"

#include <QStringList>

// A delegate that writes down what it hears, in order, with the virtual time of each event.
class RecordingDelegate : public SpeechRecognizerDelegate
{
public:
    void speechRecognizerDidStart(SpeechRecognizer *) override { note(QStringLiteral("start")); }
    void speechRecognizerDidRecognizePartial(SpeechRecognizer *, const SpeechRecognitionResult &result) override
    {
        partials << result;
        note(QStringLiteral("partial"));
    }
    void speechRecognizerDidRecognizeFinal(SpeechRecognizer *, const SpeechRecognitionResult &result) override
    {
        finals << result;
        note(QStringLiteral("final"));
    }
    void speechRecognizerDidReceiveError(SpeechRecognizer *, const SpeechError &error) override
    {
        errors << error;
        note(QStringLiteral("error"));
    }

    // Events with repeats of the same kind folded: "start partial final".
    QString story() const
    {
        // Only neighbours fold: partial, final, partial keeps all three words. With no events the
        // result is an empty string.
        QStringList folded;
        for (const QString &event : events)
            if (folded.isEmpty() || folded.last() != event)
                folded << event;
        return folded.join(QLatin1Char(' '));
    }

    QStringList events;
    QList<double> times;
    QList<SpeechRecognitionResult> partials, finals;
    QList<SpeechError> errors;

private:
    void note(const QString &event)
    {
        events << event;
        times << kit::Clock::shared().now();
    }
};
