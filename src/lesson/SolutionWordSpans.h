#pragma once

#include "speech/ResultSegment.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class LessonViewController;
class SiriFileSpeechRecognizer;
class SpeechRecognizer;
class SpeechRecognitionResult;

// Where each word of an exercise's solution is spoken in its audio file (and, in a reversed quiz,
// each word of the other word's file), so a tapped word button or token plays that word alone.
// The spans come from the content table audio_segment (category 1 with A/B test 25) or from
// recognising the file on the device (A/B test 24). Owned by its screen, which is the delegate of
// both recognisers and hands their results on. Main thread only.
class SolutionWordSpans
{
public:
    // Which file a word belongs to.
    static constexpr qint32 kSolutionWord = 0;
    static constexpr qint32 kOtherWord = 1;

    // `screen` owns this object and outlives it.
    explicit SolutionWordSpans(LessonViewController &screen);
    ~SolutionWordSpans();
    SolutionWordSpans(const SolutionWordSpans &) = delete;
    SolutionWordSpans &operator=(const SolutionWordSpans &) = delete;

    QString solutionAudioFilePath() const { return solutionAudioFilePath_; }
    // Stores the path and loads the solution's spans, then the other word's.
    void setSolutionAudioFilePath(const QString &path);
    QString otherAudioFilePath() const { return otherAudioFilePath_; }
    // Kept only in a reversed quiz: only there does the other word show as words of its own.
    void setOtherAudioFilePath(const QString &path);

    // No list until the spans are known.
    const std::optional<QList<ResultSegment>> &solutionTextResultSegments() const { return solutionTextResultSegments_; }
    const std::optional<QList<ResultSegment>> &otherTextResultSegments() const { return otherTextResultSegments_; }
    SiriFileSpeechRecognizer *solutionTextSiriFileSpeechRecognizer() const { return solutionRecognizer_.get(); }
    SiriFileSpeechRecognizer *otherTextSiriFileSpeechRecognizer() const { return otherRecognizer_.get(); }

    // The other word's spans: the table first; recognition when the table has none for it.
    void loadOtherTextSiriFileSPeechRecognizer();

    // The word's spans in the current target language, in row order; no list without rows, or when
    // any row's start or duration is not a number (a wrong word must never play).
    static std::optional<QList<ResultSegment>> getDatabaseAudioSegmentsForWordId(qint32 wordId);

    // Takes a final result of one of the two recognisers; false for any other recogniser.
    bool takeRecognitionResult(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result);

    // Plays word `index` of `total` of the solution (type 0) or the other word (type 1) at 0.7 of
    // the normal rate, after stopping other lesson audio. False, playing nothing, unless the spans
    // are known, their count is `total`, `index` is one of them and the file plays.
    bool playAudioSegmentAtIndex(qint32 index, qint32 total, qint32 learningUnitWordType);

private:
    bool tableSpansOn() const;
    bool recognitionOn() const;
    // A new recogniser for the file with the screen as its delegate, stored in `slot` before it
    // starts: a cached result is reported inside recognizeFile and must find it there.
    void recognize(std::unique_ptr<SiriFileSpeechRecognizer> &slot, const QString &path);

    LessonViewController &screen_;
    QString solutionAudioFilePath_;
    QString otherAudioFilePath_;
    std::optional<QList<ResultSegment>> solutionTextResultSegments_;
    std::optional<QList<ResultSegment>> otherTextResultSegments_;
    std::unique_ptr<SiriFileSpeechRecognizer> solutionRecognizer_;
    std::unique_ptr<SiriFileSpeechRecognizer> otherRecognizer_;
};
