#pragma once

#include "exercises/TokenExerciseViewController.h"

// The sentence-completion exercise (type code 10): the learner reads a word or sentence in one
// language and completes its translation. The answer area shows the translation as word slots with
// one word missing; the learner moves one of a few word tokens (the missing word and the words of a
// neighbouring content word) into the empty slot, and the check judges that one word.
class LessonC1ViewController : public TokenExerciseViewController
{
    Q_OBJECT
public:
    LessonC1ViewController() = default;

    // ---- The sentence ----
    // The answer language's words of the text and of its phonetic form, in sentence order.
    const QStringList &solutionTextWords() const { return solutionTextWords_; }
    const QStringList &solutionPhoneticWords() const { return solutionPhoneticWords_; }
    // The missing word's position in the sentence, drawn once while the page loads.
    qint32 solutionWordIndex() const { return solutionWordIndex_; }

    // ---- Hooks ----
    void loadData() override;
    void loadViews() override;
    void updateViewsAnimated(bool animated) override;
    // Question, sentence and its slots for the current script; draws the missing word the first
    // time only.
    void updateQuizData() override;

    // ---- Board ----
    // As every token exercise, and also when the sentence on screen no longer has as many words as
    // the board has slots (its text and romanised forms split into different numbers of words).
    bool shouldReplaceTokenButtons() override;
    int numberOfTokenButtonsAtLocation(int location) override;
    QString textForTokenButton(TokenButton *token) override;
    std::optional<QSizeF> sizeForTokenAtIndex(int index, int location) override;
    std::optional<QColor> backgroundColorForTokenPlaceholderViewsAtLocation(int location) override;
    std::optional<bool> isActiveTokenPlaceholderView(TokenPlaceholderView *slot) override;
    void didMoveTokenButton(TokenButton *token, int location, bool isAtLeastOne, bool isLast, bool isAuto) override;
    void didTapTokenButton(TokenButton *token) override;
    void didReplaceTokenButtons() override;
    void didDisplayTokenPlaceholderView(TokenPlaceholderView *slot, int location) override;

protected:
    TokenCheck tokenCheck() const override;
    // Only the missing word is judged, in the answer language's text and phonetic form.
    QString checkSolutionText() const override;
    QString checkSolutionPhonetic() const override;
    // The sentence's words as the slots show them; the check keeps them.
    QStringList checkSolutionUnits() const override;
    // The one answer token stands for the missing word.
    qsizetype solutionUnitIndexForAnswerPosition(qsizetype position) const override;
    // The sentence's words fade while the whole sentence slides in over them.
    void solutionRowWillShow() override;

private:
    // The token list of one form: the missing word of the sentence's words (the empty word when the
    // sentence is shorter), then the distractor's words but those equal to it.
    QStringList tokensFrom(const QStringList &sentence, const QString &otherField, QStringList &initial, QStringList &other) const;
    // The sentence has no word, so there is no slot to fill.
    bool hasNothingToAnswer() const { return solutionWords().isEmpty(); }

    QStringList solutionTextWords_;
    QStringList solutionPhoneticWords_;
    qint32 solutionWordIndex_ = 0;
    bool solutionWordIndexDrawn_ = false;
};
