#pragma once

#include "exercises/WordExerciseViewController.h"
#include "lesson/TokensViewControllerDataSource.h"
#include "lesson/TokensViewControllerDelegate.h"

#include "kit/foundation/Clock.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <limits>
#include <memory>

class SolutionValidator;
class TokenButton;
class TokensViewController;
namespace kit {
class View;
}

// What the four token exercises share: the quiz word in both languages, the question label with its
// sound button, the answer and source areas of a token board, and the check. The check freezes the
// board, judges the answer tokens with the answer validator, tells the container, colours the
// tokens unit by unit and, for an answer that was not exact, slides the expected answer in as a new
// row of tokens over the learner's, which shrinks and fades below it. Each exercise says in its
// TokenCheck how its answer string, solution and follow-up differ. Main thread only.
class TokenExerciseViewController : public WordExerciseViewController,
                                    public TokensViewControllerDataSource,
                                    public TokensViewControllerDelegate
{
    Q_OBJECT
public:
    // A word found in neither word list of a token.
    static constexpr qint32 kNotFound = std::numeric_limits<qint32>::max();
    // Whether answers in the language get distractor words (not Chinese, Japanese or Korean ones).
    static bool answersGetDistractors(qint64 language);

    // How an exercise's check differs from the others.
    struct TokenCheck
    {
        enum class Answer {
            // Every answer token's text followed by a blank (none for a Japanese answer).
            WordsWithBlanks,
            // The first answer token's text alone.
            FirstToken,
            // The answer tokens' texts with nothing between them.
            Joined,
        };
        int quizType = 1;
        Answer answer = Answer::WordsWithBlanks;
        // An exact answer continues by itself in the first-run tutorial too.
        bool autoContinueInTutorial = false;
        // The word's audio may follow the check (see evaluateUserInput).
        bool wordAudioAfterCheck = true;
    };

    TokenExerciseViewController();
    ~TokenExerciseViewController() override;

    // ---- Views ----
    // The answer area and the source area of the board.
    kit::View *viewTarget() const { return viewTarget_; }
    kit::View *viewSource() const { return viewSource_; }
    TokensViewController *tokensViewController() const { return tokensViewController_.get(); }

    // ---- The quiz word ----
    QString motherText() const { return quizWord().motherText; }
    QString motherPhonetic() const { return quizWord().motherPhonetic; }
    QString targetText() const { return quizWord().targetText; }
    QString targetPhonetic() const { return quizWord().targetPhonetic; }
    // The target language when the quiz is reversed, else the mother language.
    qint64 answerLanguage() const;
    // The answer reads right to left: a mother-language answer in a right-to-left language, or a
    // target-language one in a right-to-left script that is not shown romanised.
    bool isAnswerRTL() const;

    // ---- The check ----
    // The expected answer cut into the units one token shows.
    const QStringList &solutionWords() const { return solutionWords_; }
    // The answer tokens at the check, in answer order.
    QList<TokenButton *> targetTokenButtons() const;
    // The first answer position whose token differs from its unit; -1 when none.
    qint32 currentTransformingTokenButtonIndex() const { return currentTransformingTokenButtonIndex_; }
    // The solution row's wrapper of the learner's tokens, and the expected answer's new tokens.
    kit::View *solutionRowView() const { return solutionRowView_; }
    QList<TokenButton *> solutionTokenButtons() const;

    // Freezes the board, records the answer string, judges it and reports to the container once;
    // then colours the answer and, unless it was exact, shows the solution row. The word's audio
    // plays after the container's feedback when the page did not play it on appearance.
    void evaluateUserInput(CheckCompletion completion) override;
    bool getTolerance() const override { return answerTolerance_; }
    // The phonetic button: switches the question and, in a reversed quiz, the tokens' script.
    void phonetic() override;

    // ---- Steps ----
    // Right-to-left answers are laid out and animated from the right.
    virtual void updateTokensAlignmentAndAnimationDirection();
    // A token for the text: its width in the board's font plus the side space on each side, and the
    // token height.
    QSizeF getSizeForTokenText(const QString &text) const;
    // The word tokens' measures, set for the device when the screen is made; the letter exercise
    // has its own.
    virtual double tokenSideSpace() const { return tokenSideSpace_; }
    virtual double tokenHeight() const { return tokenHeight_; }
    static double wordTokenSideSpace();
    static double wordTokenHeight();

    // ---- The word tokens' words ----
    // The expected answer's and the distractor's words, in their order, before shuffling.
    const QStringList &initialSolutionTextWords() const { return initialSolutionTextWords_; }
    const QStringList &initialSolutionPhoneticWords() const { return initialSolutionPhoneticWords_; }
    const QStringList &initialOtherTextWords() const { return initialOtherTextWords_; }
    const QStringList &initialOtherPhoneticWords() const { return initialOtherPhoneticWords_; }
    // The token lists (text form, then the phonetic form of a target-language answer) and the one
    // in use; a token's index is its place in the one in use.
    const QList<QStringList> &tokensWords() const { return tokensWords_; }
    const QStringList &tokensTextWords() const { return tokensTextWords_; }

    // Loads the quiz word and builds the views when the view loads.
    void viewDidLoad() override;
    void loadView() override;

    // ---- Board answers every token exercise gives alike ----
    bool shouldReplaceTokenButtons() override;
    void reloadTextForTokenButton(TokenButton *token) override;

protected:
    virtual TokenCheck tokenCheck() const = 0;
    // The token lists: the text form's first, the phonetic form's second when there is one; the one
    // in use and its words. The word lists unless an exercise keeps others.
    virtual const QList<QStringList> &tokenLists() const { return tokensWords_; }
    virtual const QStringList &tokensInUse() const { return tokensTextWords_; }
    // What the validator compares with; T1's own by default.
    virtual QString checkSolutionText() const;
    virtual QString checkSolutionPhonetic() const;
    // The units the answer tokens are compared with, set when the outcome arrives.
    virtual QStringList checkSolutionUnits() const;
    // The unit an answer position is compared with.
    virtual qsizetype solutionUnitIndexForAnswerPosition(qsizetype position) const { return position; }
    // The check's display has ended (after the first pass, or after the solution row's slide).
    virtual void checkDisplayDidEnd() {}
    // The solution row is about to be built over the answer area.
    virtual void solutionRowWillShow() {}
    // After the phonetic toggle: the question label and its word buttons.
    virtual void refreshQuestion();
    // Whether the phonetic toggle may change the tokens (a reversed quiz).
    virtual void reloadTokensAfterPhoneticToggle();

    // ---- Loading ----
    // Shuffles token lists: a text and a phonetic list of one length share one permutation, so the
    // n-th tokens stay the same word; lists of different lengths are shuffled apart.
    static void shuffleTokenLists(QList<QStringList> &lists);
    // The quiz word's id plus 1 to 4.
    qint32 drawOtherWordId() const;
    // The full path of a word's lesson audio in the target language; null without one.
    QString targetAudioFullPath(qint32 wordId) const;
    // "text" or "phonetic" of a word in the answer language; empty without a single row.
    QString answerLanguageWordField(qint32 wordId, const QString &field) const;
    // ---- Views ----
    // Where the sound button, the question label, the answer and the source area lie.
    struct AreaPlan
    {
        QRectF sound;
        QRectF question;
        QRectF target;
        QRectF source;
    };
    // The word-token exercises' plan for the device, in a view of `width`. A 3.5-inch phone starts
    // from a taller plan that the exercise shortens.
    static AreaPlan wordTokenPlan(double width);
    // The question row (sound button and label) and the two areas in the screen's view.
    void buildQuestionAndAreas(const AreaPlan &plan);
    // The exercise's views, made with the screen's view: the word-token plan unless overridden.
    virtual void buildExerciseViews();
    // A word token's title, the word at its index of the list in use (null beyond it), with the
    // token's word-audio fields written from the answer's and the distractor's words.
    QString wordTokenText(TokenButton *token, bool phoneticReference) const;
    // Sound button, area rounding and a new board with the flowing word-token settings.
    void setUpSoundButtonAndBoard(double cornerRadius);
    // The token board's font: light, 26 points on a pad, 20 on a phone.
    static QFont wordTokenFont();
    // Plays the token's word in the solution's or the other word's audio.
    void playAudioSegmentForTokenButton(TokenButton *token);
    // The token's word found in the answer's or the distractor's words, written into its position.
    void fillWordAudioFields(TokenButton *token, const QString &word, const QStringList &solutionText,
                             const QStringList &solutionPhonetic, const QStringList &otherText,
                             const QStringList &otherPhonetic, bool phoneticReference) const;
    // Logs "Bug: <class>: <operation>" and lets the learner continue: for a page without anything
    // to answer.
    void continueWithoutExercise(const QString &operation);

    // For an exercise whose units are known before the check (the sentence of the completion
    // exercise); the check sets them anew from checkSolutionUnits.
    void setSolutionWords(const QStringList &words) { solutionWords_ = words; }

    QStringList initialSolutionTextWords_;
    QStringList initialSolutionPhoneticWords_;
    QStringList initialOtherTextWords_;
    QStringList initialOtherPhoneticWords_;
    QList<QStringList> tokensWords_;
    QStringList tokensTextWords_;

    QPointer<kit::View> viewTarget_;
    QPointer<kit::View> viewSource_;
    std::shared_ptr<TokensViewController> tokensViewController_;

private:
    enum class Pass { First, Second, Wrong };
    void onOutcome(int outcome, const CheckCompletion &completion);
    void colourAnswer(Pass pass);
    void showSolutionRow(bool shake);
    void slideSolutionRow(double rowHeight, double solutionHeight);
    QString answerString() const;

    double tokenSideSpace_ = 0;
    double tokenHeight_ = 0;

    QStringList solutionWords_;
    QList<QPointer<TokenButton>> targetTokenButtons_;
    QList<QPointer<TokenButton>> solutionTokenButtons_;
    QPointer<kit::View> solutionRowView_;
    qint32 currentTransformingTokenButtonIndex_ = -1;
    bool answerTolerance_ = false;
    std::unique_ptr<SolutionValidator> validator_;
};
