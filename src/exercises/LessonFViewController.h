#pragma once

#include "lesson/LessonViewController.h"
#include "lesson/TutorialDataSource.h"
#include "lesson/TutorialView.h"
#include "vocabulary/KSCardView.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace kit {
class Timer;
class View;
}

// The swipe-card exercise (type code 6): a deck of cards, one per word of the quiz, the quiz's own
// word first. Each card shows the word's mother text on a tile in the middle and two halves with a
// picture and a target text each: the card's word on one, a wrong word of the same quiz on the
// other. The learner moves the card up when the top half is right and down when the bottom one
// is; each answer sounds right or wrong and the next card comes in after a pause (1.8 s right,
// 2.5 s wrong). After the last card the page moves on by itself. Wrong answers cost no life, and
// nothing is reported to the container but the page's end; its button stays hidden. The first-run
// tutorial shows it as its second page and reads the current card through the operations below.
// Main thread only.
class LessonFViewController : public LessonViewController, public KSCardViewDelegate, public TutorialDataSource
{
    Q_OBJECT
public:
    // The pause before the next card after a right and after a wrong answer.
    static constexpr double kRightPause = 1.8;
    static constexpr double kWrongPause = 2.5;
    // The hint shake's interval.
    static constexpr double kJiggleInterval = 3.0;
    // Wrong-word draws before the last one drawn is kept.
    static constexpr int kWrongWordDraws = 11;

    LessonFViewController();
    ~LessonFViewController() override;

    // The card size of the device: 500 x 600 on a pad, 240 x 330 on a phone, 240 x 300 on a
    // 3.5-inch phone.
    static QSizeF cardSize();

    // ---- State ----
    kit::View *viewContainer() const { return viewContainer_; }
    // "word_id", then the usable ids of "other_word_list", in order.
    const QList<qint32> &wordList() const { return wordList_; }
    // The cards not yet answered, the current one first, and their answer records.
    const QList<QPointer<KSCardView>> &allCards() const { return allCards_; }
    const QList<QVariantMap> &allAnswers() const { return allAnswers_; }
    // One record per word; the first is the current card's.
    const QList<QVariantMap> &quizAnswers() const { return quizAnswers_; }
    qint32 currentCount() const { return currentCount_; }
    KSCardView *currentCardView() const { return currentCardView_; }
    kit::Timer *jiggleTimer() const { return jiggleTimer_.get(); }

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Builds the deck anew: the word list, the class-wide card frame, the cards, the first current.
    void loadData() override;
    void loadCards();
    // Clears the card and fills it for the word; returns the card's answer record ("targetWordId",
    // "randWrongWordId", "isTopCorrectAnswer", "correctCount").
    QVariantMap addCardContent(KSCardView *card, qint32 wordId);
    // Judges the current card: up is the top edge.
    void checkUserAnswer(bool up);
    // The phonetic toggle: the current card shows the other text form, with the same halves.
    void phonetic() override;

    // ---- KSCardViewDelegate ----
    void cardDidLeaveTopEdge(KSCardView *card) override;
    void cardDidLeaveBottomEdge(KSCardView *card) override;
    void cardDidLeaveLeftEdge(KSCardView *card) override;
    void cardDidLeaveRightEdge(KSCardView *card) override;
    void cardDidStartDrag(KSCardView *card) override;

    // ---- Audio and hint ----
    void playCardSound();
    // "lesson_<target tag>/<audio>"; null without a resource row.
    static QString getAudioPath(qint32 wordId);
    void createJiggle();
    void stopJiggle();
    void onJiggleTimerFire();

    // ---- For the first-run tutorial ----
    void showTutorialHand();
    TutorialView *tutorialView() const { return tutorialView_; }
    QList<kit::View *> addMoreSteps() override;
    void tutorialIsOver() {}
    // Where the hand carries the card: 50 points above or below its frame's origin.
    QPointF getPointForCorrectAnswer();
    // 0 top half, 1 bottom half, 2 neither (or no current card).
    int getPositionOfViewWithWord(qint32 wordId);
    kit::View *getViewForId(qint32 wordId, int topTag, int bottomTag);
    kit::View *getCardViewForId(qint32 wordId) { return getViewForId(wordId, 200, 201); }
    kit::View *getCardTextForId(qint32 wordId) { return getViewForId(wordId, 100, 102); }
    // The current card's tile.
    kit::View *getTile();
    KSCardView *getLastCardContainer() const;

private:
    // "word_id" then "other_word_list": empty pieces, ids of 0 or less and ids without a word in
    // both languages make no card.
    void loadWordList();
    // The right half and the wrong word of a new draw for the word.
    QVariantMap drawAnswer(qint32 wordId);
    void buildCardViews(KSCardView *card, qint32 topWord, qint32 bottomWord, qint32 tileWord);
    void showNextCard(QPointer<KSCardView> answered);
    // Takes the card out of the waiting deck; the caller adds it to a view.
    KSCardView *takeFromDeck(KSCardView *card);
    void clearDeck();
    bool hasCurrent() const { return currentCount_ >= 0 && currentCount_ < allAnswers_.size(); }
    QVariantList answersForLog() const;

    QPointer<kit::View> viewContainer_;
    QList<qint32> wordList_;
    // Weak: a card lives in the deck or in a view, and either may go first.
    QList<QPointer<KSCardView>> allCards_;
    // The cards that are not in a view yet; the one on screen belongs to viewContainer.
    std::vector<std::unique_ptr<KSCardView>> deck_;
    QList<QVariantMap> allAnswers_;
    QList<QVariantMap> quizAnswers_;
    qint32 currentCount_ = 0;
    QPointer<KSCardView> currentCardView_;
    std::shared_ptr<kit::Timer> jiggleTimer_;
    QPointer<TutorialView> tutorialView_;
    bool reload_ = false;
};
