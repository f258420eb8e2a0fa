#pragma once

#include "lesson/MainLessonViewController.h"
#include "lesson/TokenButton.h"

#include "kit/animation/KeyframeAnimator.h"
#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/scrolling/ScrollViewDelegate.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <memory>

class LessonViewController;
namespace kit {
class Timer;
}

// The scripted first lesson of the onboarding: a recorded conversation and four exercises side by
// side on one strip, moved by code in eased slides while their elements morph into each other.
// The strip's offset is the clock of the morphs: every whole point of a slide tells the keyframe
// animator where the slide stands. The lesson container's header, button, lives and result screen
// stay as they are. Main thread only.
class TutorialIntroViewController : public MainLessonViewController, public kit::ScrollViewDelegate
{
    Q_OBJECT
public:
    // A page's place on the strip: start = index × screen width, end = start + screen width.
    struct Page
    {
        float index = 0;
        float startTime = 0;
        float endTime = 0;
    };

    // A slide from one page to the next, stepped 60 times a second.
    static constexpr double kSlideSeconds = 1.5;
    static constexpr double kSlideStep = 1.0 / 60;

    TutorialIntroViewController();
    ~TutorialIntroViewController() override;

    // ---- State ----
    int lessonPagesOffset() const { return lessonPagesOffset_; }
    int quizzesCount() const { return quizzesCount_; }
    int screenWidth() const { return screenWidth_; }
    kit::ImageView *conversationBackgroundImageView() const { return conversationBackgroundImageView_; }
    kit::ImageView *lessonsBackgroundImageView() const { return lessonsBackgroundImageView_; }
    kit::ScrollView *scrollViewLessonContainer() const { return scrollViewLessonContainer_; }
    kit::Button *skipButton() const { return skipButton_; }
    // The page screens by page: the conversation, then one exercise per quiz item; an exercise the
    // factory did not make is null and its page stays empty.
    const QList<kit::ViewController::Ptr> &quizzesViewControllers() const { return quizzesViewControllers_; }
    kit::ViewController *pageScreen(int page) const;
    // By page, on phones: the header's height; everywhere: the Continue button's alpha.
    const QList<double> &quizzesHeaderHeights() const { return quizzesHeaderHeights_; }
    const QList<double> &quizzesNextButtonAlphas() const { return quizzesNextButtonAlphas_; }
    kit::KeyframeAnimator &contentAnimator() { return contentAnimator_; }
    bool isSliding() const;

    // The elements a slide's middle swaps, remembered when its morphs were built.
    kit::Label *lastFirstConversationFirstText() const { return lastFirstConversationFirstText_; }
    kit::Label *lastFirstConversationSecondText() const { return lastFirstConversationSecondText_; }
    kit::Label *lastSecondQuizFirstText() const { return lastSecondQuizFirstText_; }
    kit::Label *lastSecondQuizSecondText() const { return lastSecondQuizSecondText_; }
    kit::Label *lastFirstQuizFirstCardText() const { return lastFirstQuizFirstCardText_; }
    TokenButton *lastSecondQuizFirstToken() const { return lastSecondQuizFirstToken_; }
    kit::View *lastSecondQuizTile() const { return lastSecondQuizTile_; }
    kit::View *lastFirstQuizTile() const { return lastFirstQuizTile_; }
    kit::Button *lastSecondQuizTargetTextButton() const { return lastSecondQuizTargetTextButton_; }

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // ---- Pages ----
    void loadQuizzes();
    void loadQuiz(int quizIndex);
    void moveToNextPage();
    void moveToPreviousPage();
    void moveToPage(int page);
    void onScrollViewAnimationTimerUpdate(kit::Timer &timer);
    // Cubic ease in and out of `delta` over `totalSteps`, at `currentStep`.
    static float getEaseInOutValue(float currentStep, float startValue, float deltaValue, float totalSteps);
    Page getPageForIndex(int index) const;
    Page getPageForTime(int time) const;
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    // A slide reached its page.
    void onAnimationDone();

    // ---- Checking, skipping, the end ----
    void onContinueTap(kit::Button *sender) override;
    // The check's outcome on an exercise page: the feedback's seconds for the exercise.
    float tutorialCheckCompleted(LessonViewController *screen, bool correct);
    void onSkipButtonTouchUp(kit::Button *sender);
    void goLessonComplete() override;

    // ---- The morphs of the slides ----
    // Builds the morphs of the slide from page `page` to the next; nothing past the quiz items.
    void initializeAnimationsForPage(int page);
    // The swaps at the middle of a slide, for the strip's offset `time`.
    void onAnimationChanged(int time);
    static bool timeIsAfterMiddleOfPage(int time, const Page &page);

    void addFrameAnimation(kit::View *view, const QRectF &toFrame, const Page &page);
    void addFrameAnimation(kit::View *view, kit::View *toView, const QRectF &frame, const Page &page);
    void addFrameAnimation(kit::View *view, kit::View *toView, const Page &page);
    void addBackgroundColorAnimation(kit::View *view, kit::View *toView, const Page &page);
    void addTextColorAnimation(kit::Label *label, kit::Label *toLabel, const Page &page);
    void addCornerRadiusAnimation(kit::View *view, kit::View *toView, const Page &page);
    void addAlphaAnimation(kit::View *view, double toAlpha, const Page &page);
    void setViewHiddenAtEndOfAnimation(kit::View *view, bool hidden, const Page &page);
    void setBackgroundColorOfViewTransparentAtEndOfAnimation(kit::View *view, bool transparent, const Page &page);

    // The first direct subview of a card that is exactly a picture, or exactly a label.
    static kit::ImageView *getImageFromCard(const kit::View *card);
    static kit::Label *getTextFromCard(const kit::View *card);
    static kit::Button *getButtonFromList(const QList<kit::View *> &list, const QString &text);
    static TokenButton *getButtonFromListWithPartialText(const QList<TokenButton *> &list, const QString &text);

protected:
    void containerViewsBuilt() override;
    void loadLesson() override;

private:
    void addKeyframes(kit::View *view, kit::KeyframeAnimator::Property property, const QVariant &start, const QVariant &end,
                      const Page &page);
    void transitionFromConversation(const Page &page);
    void transitionFromDrag(const Page &page);
    void transitionFromSwipe(const Page &page);
    void transitionFromTokens(const Page &page);
    void addSharedMorphs(int page, const Page &span);
    void showTitleOfPage(int page);
    void freezeLastSwipeCard();
    QVariantMap quizItem(int item) const;

    int lessonPagesOffset_ = 0;
    int quizzesCount_ = 0;
    int screenWidth_ = 0;
    // By page: the instruction each exercise put in the header's title when it loaded.
    QStringList pageTitles_;
    QPointer<kit::ImageView> conversationBackgroundImageView_;
    QPointer<kit::ImageView> lessonsBackgroundImageView_;
    QPointer<kit::ScrollView> scrollViewLessonContainer_;
    QPointer<kit::Button> skipButton_;
    QList<kit::ViewController::Ptr> quizzesViewControllers_;
    QList<double> quizzesHeaderHeights_;
    QList<double> quizzesNextButtonAlphas_;
    std::shared_ptr<kit::Timer> scrollViewAnimationTimer_;
    // The running slide: from the start of one page to the start of the next, from a clock time.
    int slideLeft_ = 0;
    int slideTarget_ = 0;
    double slideStart_ = 0;
    kit::KeyframeAnimator contentAnimator_;

    QPointer<kit::Label> lastFirstConversationFirstText_;
    QPointer<kit::Label> lastFirstConversationSecondText_;
    QPointer<kit::Label> lastSecondQuizFirstText_;
    QPointer<kit::Label> lastSecondQuizSecondText_;
    QPointer<kit::Label> lastFirstQuizFirstCardText_;
    QPointer<TokenButton> lastSecondQuizFirstToken_;
    QPointer<kit::View> lastSecondQuizTile_;
    QPointer<kit::View> lastFirstQuizTile_;
    QPointer<kit::Button> lastSecondQuizTargetTextButton_;
};
