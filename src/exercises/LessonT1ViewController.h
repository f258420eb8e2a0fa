#pragma once

#include "exercises/TokenExerciseViewController.h"

#include <QRectF>

namespace kit {
class Button;
class Label;
}

// The word-token translation exercise (type code 1): the learner reads a word or sentence in one
// language and builds its translation from word tokens, the answer's words shuffled with the words
// of a neighbouring content word. The first-run tutorial runs it too: there the tokens keep the
// sentence order, nothing plays on appearance and the tutorial reads the question's word frames.
class LessonT1ViewController : public TokenExerciseViewController
{
    Q_OBJECT
public:
    LessonT1ViewController() = default;


    // ---- Hooks ----
    void loadData() override;
    void loadViews() override;
    void updateViewsAnimated(bool animated) override;
    void updateQuizData() override;

    // ---- Board ----
    int numberOfTokenButtonsAtLocation(int location) override;
    QString textForTokenButton(TokenButton *token) override;
    std::optional<QSizeF> sizeForTokenAtIndex(int index, int location) override;
    std::optional<QColor> backgroundColorForTokenPlaceholderViewsAtLocation(int location) override;
    std::optional<bool> shouldMoveToTargetTokenButton(TokenButton *token) override;
    void didMoveTokenButton(TokenButton *token, int location, bool isAtLeastOne, bool isLast, bool isAuto) override;
    void didTapTokenButton(TokenButton *token) override;
    void willMoveTokenButton(TokenButton *token) override;
    // A rebuilt board (the phonetic toggle of a right-to-left answer, or lists of different lengths)
    // has an empty answer: Check waits for a token again.
    void didReplaceTokenButtons() override;

    // ---- Hint wiggle: the source tokens pulse from 3 s after the page is shown until one moves ----
    void createWiggle();
    void stopWiggle();

    // ---- For the first-run tutorial ----
    kit::Label *getTargetWordsContainer() const;
    QList<TokenButton *> getTokenButtons() const;
    // Where the word stands in the question's word buttons (in the button's coordinates), and
    // the word drawn clear there; a null rect when no button shows it.
    QRectF getFrameOfWord(const QString &word);
    QRectF getFrameOfWord(const QString &word, bool entirely, kit::Button *button);
    // The word's range in the label's text: the word itself, or with `entirely` false up to the
    // next blank (else the next ".", else the end). Empty when the text lacks it.
    static std::pair<qsizetype, qsizetype> getRangeOfWord(const QString &word, bool entirely, const kit::Label *label);

protected:
    TokenCheck tokenCheck() const override;
    // Builds the token lists (T1's loading steps shared with the listening exercise).
    void loadTokenWords();
    // The interface text key of the container's title.
    virtual QString titleKey() const;
    // The page has no words to build from: it can only be continued.
    bool hasNothingToAnswer() const { return tokensTextWords_.isEmpty(); }

};
