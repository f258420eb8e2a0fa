#pragma once

#include "kit/text/TextDifference.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>

// Judges one answer (typed, built from tokens or recognised from speech) against the quiz word's
// solution: 2 exact, 1 accepted with tolerance, 0 wrong. Tolerance comes from a count of character
// differences that grows with the solution's length, and from variants of the solution: bracketed
// gender endings, English contractions, and the synonyms and alternatives of the content database.
// One validator serves one check: make it, set the solution, validate once, drop it.
class SolutionValidator
{
public:
    static constexpr int kWrong = 0;
    static constexpr int kAccepted = 1;
    static constexpr int kExact = 2;

    // A solution to compare with: the text and, for the quiz word itself, its phonetic form.
    struct Solution
    {
        QString text;
        QString phonetic;
    };

    using Completion = std::function<void(int outcome)>;

    static std::unique_ptr<SolutionValidator> validator();

    // ---- Set by the caller before the check ----
    qint64 wordId() const { return wordId_; }
    void setWordId(qint64 wordId) { wordId_ = wordId; }
    // The quiz word in the mother language: the key of the synonyms.
    QString motherText() const { return motherText_; }
    void setMotherText(const QString &text) { motherText_ = text; }
    // May be null: it then counts as empty.
    QString solutionText() const { return solutionText_; }
    void setSolutionText(const QString &text) { solutionText_ = text; }
    QString solutionPhonetic() const { return solutionPhonetic_; }
    void setSolutionPhonetic(const QString &phonetic) { solutionPhonetic_ = phonetic; }
    // The learner answers in the target language.
    bool quizReversed() const { return quizReversed_; }
    void setQuizReversed(bool reversed) { quizReversed_ = reversed; }
    qint64 solutionLanguage() const { return solutionLanguage_; }
    void setSolutionLanguage(qint64 languageId) { solutionLanguage_ = languageId; }
    // The exercise screen's type code.
    int quizType() const { return quizType_; }
    void setQuizType(int quizType) { quizType_ = quizType; }

    // ---- Kept by the check ----
    const Solution &solution() const { return solution_; }
    int maximumDifferences() const { return maximumDifferences_; }
    // The solution carries a bracket: one difference is still exact, and one more is tolerated.
    // Set by a check and never cleared.
    bool isSolutionWithParens() const { return isSolutionWithParens_; }
    // The smallest difference count met so far, and the runs that gave it (the last on a tie).
    int minimumDifferencesCount() const { return minimumDifferencesCount_; }
    const QList<kit::TextDifference::Run> &differences() const { return differences_; }
    bool isComparisonBlockCalled() const { return isComparisonBlockCalled_; }

    // Checks at once and hands the outcome to the completion on the main queue, so the completion
    // runs after the caller's method has returned, and only for the validator's first check.
    void validateForText(const QString &answer, Completion completion);
    int validateForText(const QString &answer);

    // ---- The steps of a check ----
    void initData();
    // Text, phonetic and the gender variants of each; 2 as soon as one is exact.
    int compareText(const QString &answer, const Solution &solution);
    // One variant, also through the contractions of either side (never exact that way).
    int compareStringWithVariant(const QString &answer, const QString &variant);
    int checkComparisons(const QString &answer, const QString &variant);
    int checkComparisons(const QString &answer, const QStringList &variants);
    int checkComparisons(const QString &answer, const QStringList &variants, qsizetype index);
    // The outcome of one count of differences.
    int compareStringWithString(const QString &answer, const QString &variant);
    int getDifferencesCount(const QString &answer, const QString &variant);
    // The runs from the normalised variant (old) to the normalised answer (new).
    QList<kit::TextDifference::Run> getDifferences(const QString &answer, const QString &variant) const;
    // "casa(s)": "casa", "casas" and the text itself, the ones that differ and are not empty.
    QStringList getGenderVariants(const QString &text) const;
    QStringList getSynonymVariants(const QString &text, bool reversed) const;
    QStringList getAlternateVariants(qint64 wordId, bool reversed) const;

    void onComparisonDone(int outcome, Completion completion);

    // Transliterated to plain lower-case ASCII, punctuation runs made one blank, trimmed.
    static QString normalized(const QString &text);

private:
    SolutionValidator() = default;

    int countDifferences(const QList<kit::TextDifference::Run> &runs);
    // A check meets the same answer and variants many times over: each text is normalised, and
    // its contraction looked up, once.
    QString normalizedOnce(const QString &text) const;
    QString contractionOnce(const QString &text);
    int bestOverGenderVariants(const QString &answer, const QString &text, int best);

    qint64 wordId_ = 0;
    QString motherText_;
    QString solutionText_;
    QString solutionPhonetic_;
    bool quizReversed_ = false;
    qint64 solutionLanguage_ = 0;
    int quizType_ = 0;

    Solution solution_;
    int maximumDifferences_ = 0;
    bool isSolutionWithParens_ = false;
    int minimumDifferencesCount_ = std::numeric_limits<int>::max();
    QList<kit::TextDifference::Run> differences_;
    bool isComparisonBlockCalled_ = false;

    mutable QHash<QString, QString> normalizedTexts_;
    QHash<QString, QString> contractions_;
};
