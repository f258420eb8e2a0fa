#pragma once

#include "server/TimeSpentManagerDelegate.h"
#include "shell/SuperViewController.h"
#include "speech/SoundPlayButtonDelegate.h"
#include "vocabulary/KSCardViewDelegate.h"

#include "shell/CoachMarkView.h"
#include "speech/SoundPlayButton.h"
#include "toolkit/bars/AudioProgressView.h"
#include "vocabulary/KSCardView.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/screens/AlertViewDelegate.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <vector>

class CategoryLessonAnimator;
class PresentedViewControllerDelegate;

// The vocabulary quiz of a category: its words as a deck of swipe cards. A card asks for one word
// (in the mother language the first time, in the target language afterwards) and offers two
// answers, the right one and another word of the vocabulary; the learner throws it off the top edge
// for the upper answer and off the bottom edge for the lower one. A word leaves the deck after two
// right answers in a row, every other answer puts it back at the end. A wrong answer costs one of
// five lives (three stars); the fifth ends on the fail screen, an empty deck on the complete screen.
//
// The screen shows a blurred copy of its background through the card only, following the card on
// every move and flight, so the card looks like frosted glass.
//
// The starter presents it, counts the start, makes the attempt's log current and starts time
// counting; this screen ends what it started. Main thread only.
class VocabularyViewController : public SuperViewController,
                                 public KSCardViewDelegate,
                                 public SoundPlayButtonDelegate,
                                 public TimeSpentManagerDelegate,
                                 public kit::ViewControllerTransitioningDelegate,
                                 public kit::AlertViewDelegate
{
    Q_OBJECT
public:
    // The pause before the next card after a right and after a wrong answer.
    static constexpr double kRightPause = 1.8;
    static constexpr double kWrongPause = 2.1;
    // Rejected wrong-word draws after which the last draw is kept.
    static constexpr int kWrongWordRejections = 10;
    // The view that pulses after every answer (the lives' wrapper).
    static constexpr int kPulseTag = 800;
    // The answer record's keys.
    static const QString kTargetWordId;
    static const QString kRandWrongWordId;
    static const QString kIsTopCorrectAnswer;
    static const QString kReverse;
    static const QString kCorrectCount;

    VocabularyViewController();
    ~VocabularyViewController() override;

    // The card size of the device: 500 x 700 on a pad, 280 x 360 on a phone, 280 x 340 on a
    // 3.5-inch phone; kept for every card from the screen's creation.
    static QSizeF cardSize();

    // ---- Set by the starter ----
    // The vocabulary's number within its category (1); used in the web link only.
    int vocabularyIndex() const { return vocabularyIndex_; }
    void setVocabularyIndex(int index) { vocabularyIndex_ = index; }
    int categoryId() const { return getCategoryId(); }
    // The vocabulary's id, which is its category's.
    int lessonId() const { return getLessonId(); }
    // Not owned: the screen that opened the quiz; the complete screen gets it too.
    PresentedViewControllerDelegate *presentedViewControllerDelegate() const { return presentedDelegate_; }
    void setPresentedViewControllerDelegate(PresentedViewControllerDelegate *delegate) { presentedDelegate_ = delegate; }
    PresentedViewControllerDelegate *delegate() const { return presentedDelegate_; }
    void setDelegate(PresentedViewControllerDelegate *delegate) { presentedDelegate_ = delegate; }

    // ---- State ----
    // The cards still to answer, in play order; the one at currentCount() is on screen.
    const QList<KSCardView *> &allCards() const { return allCards_; }
    // One answer record per card, same order ("targetWordId", "randWrongWordId",
    // "isTopCorrectAnswer", "reverse", "correctCount").
    const QList<QVariantMap> &allAnswers() const { return allAnswers_; }
    // The vocabulary's word ids in query order: the pool of wrong answers.
    const QList<qint32> &wordList() const { return wordList_; }
    int currentCount() const { return currentCount_; }
    KSCardView *currentCardView() const { return currentCardView_; }
    bool isPhonetic() const { return phonetic_; }
    void setPhonetic(bool phonetic);
    bool isAutoPlayAudioActive() const { return autoPlayAudioActive_; }
    const QList<kit::ImageView *> &livesImageViews() const { return livesImageViews_; }

    // ---- Views ----
    kit::ImageView *background() const { return background_; }
    kit::View *viewHeader() const { return viewHeader_; }
    kit::View *container() const { return container_; }
    kit::View *viewLivesWrapper() const { return viewLivesWrapper_; }
    kit::View *viewReplayWrapper() const { return viewReplayWrapper_; }
    SoundPlayButton *soundPlayButtonReplay() const { return soundPlayButtonReplay_; }
    AudioProgressView *viewAudioProgress() const { return viewAudioProgress_; }
    kit::ImageView *imageViewBlurredBackgroundTop() const { return imageViewBlurredBackgroundTop_; }
    kit::ImageView *imageViewBlurredBackgroundSoundReplay() const { return imageViewBlurredBackgroundSoundReplay_; }
    kit::ImageView *blurredBackgroundImageView() const { return blurredBackgroundImageView_; }
    kit::Button *quitBtn() const { return quitBtn_; }
    kit::Button *phoneticButton() const { return phoneticButton_; }
    CoachMarkView *coachMarkView() const { return coachMarkView_; }
    kit::ImageView *upArrowImageView() const { return upArrowImageView_; }
    kit::ImageView *downArrowImageView() const { return downArrowImageView_; }

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // ---- The quiz ----
    // A new deck, records and word pool, then three lit stars.
    void initializeCards();
    void refillLives();
    // Clears the card and draws its face; returns its answer record. A fresh build draws the sides
    // and the wrong word; after `reload` was set, the record at currentCount() is drawn again.
    QVariantMap addCardContent(KSCardView *card, qint32 wordId, bool reverse);
    // Scores the card just thrown (`top`: off the top edge) and schedules the next step.
    void checkUserAnswer(bool top);
    void onVocabularyComplete();
    // The fail screen's redo: a new deck and full lives, on the same screen.
    void restartLesson();
    // The phonetic button's action: the other text form, on the card on screen only.
    void phonetic();
    // 0 normal, 1 slow.
    void playCardSoundWithSpeed(int speed);
    static QString getTargetAudioPath(qint32 wordId);
    // "lesson_<language>/<audio>"; null without a resource row or audio.
    static QString getAudioPathForWordId(qint32 wordId, qint64 language);
    // Asks whether to quit.
    void onBackClick(kit::Button *sender);
    void pulseLastLife();
    void loadUserActivity();

    // ---- KSCardViewDelegate ----
    void cardDidLeaveTopEdge(KSCardView *card) override;
    void cardDidLeaveBottomEdge(KSCardView *card) override;
    void cardDidLeaveLeftEdge(KSCardView *card) override;
    void cardDidLeaveRightEdge(KSCardView *card) override;
    void cardDidMove(KSCardView *card) override;
    void card(KSCardView *card, const QPointF &from, const QPointF &to, double duration) override;
    void card(KSCardView *card, double fromRotation, const QPointF &center, double toRotation, const QPointF &finalCenter,
              double duration) override;
    using KSCardViewDelegate::card;

    // ---- Other delegates ----
    void didTapSoundPlayButtonWithSpeed(int speed) override;
    void didAddTimeSpentSeconds(double seconds) override;
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForPresented(kit::ViewController *presented,
                                                                                             kit::ViewController *presenting,
                                                                                             kit::ViewController *source) override;
    // Quits on the second button of the quit alert.
    void clickedButtonAtIndex(kit::AlertView *alert, int buttonIndex) override;

private:
    void buildViews();
    void loadBlurredBackground();
    void showPhoneticCoachMark();
    void startArrowPulse();
    // The draw of a fresh face: the right side and the wrong word.
    QVariantMap drawAnswer(qint32 wordId, bool reverse);
    void drawFace(KSCardView *card, const QString &prompt, const QString &upper, const QString &lower);
    void showNextCard(qint32 wordId, int correctCount, bool topCorrect);
    void showFail();
    void loseStar(double wrongSoundSeconds);
    // Takes the first card into the container, or logs the empty deck.
    bool takeFirstCard(const QString &method);
    void bringIn(KSCardView *card);
    // The card leaves the container and waits in the deck again.
    void returnToDeck(KSCardView *card);
    KSCardView *takeFromDeck(KSCardView *card);
    void clearDeck();
    QVariantList wordIdsForLog() const;
    // The blurred view's mask: the card-sized rounded rectangle at a centre of the container.
    QPainterPath cardPathAt(const QPointF &containerCenter) const;
    void setMaskPath(const QPainterPath &path);

    QList<KSCardView *> allCards_;
    std::vector<std::unique_ptr<KSCardView>> deck_;
    QList<QVariantMap> allAnswers_;
    QList<qint32> wordList_;
    int currentCount_ = -1;
    QPointer<KSCardView> currentCardView_;
    bool reload_ = false;
    bool phonetic_ = false;
    bool autoPlayAudioActive_ = true;
    int vocabularyIndex_ = 0;
    QList<kit::ImageView *> livesImageViews_;
    PresentedViewControllerDelegate *presentedDelegate_ = nullptr;
    std::shared_ptr<CategoryLessonAnimator> animator_;

    QPointer<kit::ImageView> background_;
    QPointer<kit::View> viewHeader_;
    QPointer<kit::View> container_;
    QPointer<kit::View> viewLivesWrapper_;
    QPointer<kit::View> viewReplayWrapper_;
    QPointer<SoundPlayButton> soundPlayButtonReplay_;
    QPointer<AudioProgressView> viewAudioProgress_;
    QPointer<kit::ImageView> imageViewBlurredBackgroundTop_;
    QPointer<kit::ImageView> imageViewBlurredBackgroundSoundReplay_;
    QPointer<kit::ImageView> blurredBackgroundImageView_;
    QPointer<kit::Button> quitBtn_;
    QPointer<kit::Button> phoneticButton_;
    QPointer<CoachMarkView> coachMarkView_;
    QPointer<kit::ImageView> upArrowImageView_;
    QPointer<kit::ImageView> downArrowImageView_;
    bool appeared_ = false;
};
