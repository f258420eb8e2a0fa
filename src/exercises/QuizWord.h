#pragma once

#include <QString>
#include <QVariantMap>

// The word or sentence of an exercise page in both languages, as the quiz item names it: its id,
// the direction ("b": the learner answers in the target language), its text and phonetic form in
// the mother and the target language (empty without a row) and the name of its lesson audio.
struct QuizWord
{
    qint32 wordId = 0;
    bool reversed = false;
    QString motherText;
    QString motherPhonetic;
    QString targetText;
    QString targetPhonetic;
    // "lesson_<target tag>/<audio>"; null without a resource row.
    QString audioFilePath;

    // From the item's "word_id" and "b" and the current languages' word tables.
    static QuizWord load(const QVariantMap &item);
    // "text" or "phonetic" of a word in the mother or the target language; empty without a single row.
    static QString field(qint32 wordId, bool target, const QString &name);

    // The target language when reversed, else the mother language.
    qint64 answerLanguage() const;
    // The answer reads right to left: a mother-language answer in a right-to-left language, or a
    // target-language one in a right-to-left script that is not shown romanised.
    bool isAnswerRTL(bool phonetic) const;
    // What the question shows: the mother text when reversed, else the target text or its phonetic
    // form.
    QString questionText(bool phonetic) const;
    // The expected answer as shown: the target text or its phonetic form when reversed, else the
    // mother text.
    QString solutionText(bool phonetic) const;
    // The sentence of the question's word buttons and its phonetic form.
    QString translationText() const { return reversed ? motherText : targetText; }
    QString translationPhonetic() const { return reversed ? motherPhonetic : targetPhonetic; }
    // What the answer validator compares with: the answer language's text and phonetic form.
    QString answerText() const { return reversed ? targetText : motherText; }
    QString answerPhonetic() const { return reversed ? targetPhonetic : motherPhonetic; }
};
