#pragma once

#include "speech/ResultSegment.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace kit {
struct SpeechResult;
}

// What every recogniser delivers: the recognised text, every candidate text, and the words with
// their timings (no list at all when the recogniser gives no timings, as the cloud one).
class SpeechRecognitionResult
{
public:
    // From the device recogniser's result: the best text, every candidate in order, and one
    // segment per word of the best candidate (an empty list when it has none).
    static SpeechRecognitionResult recognitionResultFrom(const kit::SpeechResult &platformResult);

    QString text() const { return text_; }
    void setText(const QString &text) { text_ = text; }
    QStringList alternatives() const { return alternatives_; }
    void setAlternatives(const QStringList &alternatives) { alternatives_ = alternatives; }
    const std::optional<QList<ResultSegment>> &segments() const { return segments_; }
    void setSegments(std::optional<QList<ResultSegment>> segments) { segments_ = std::move(segments); }

    bool operator==(const SpeechRecognitionResult &other) const = default;

private:
    QString text_;
    QStringList alternatives_;
    std::optional<QList<ResultSegment>> segments_;
};
