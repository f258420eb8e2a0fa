/*
 * Runs an introductory tutorial as one horizontal strip of pages: a conversation at page 0, then
 * the exercises, loaded together up front and laid side by side. A move between pages starts a
 * repeating timer that shifts the strip's content offset; the scroll callback feeds that offset to
 * the animator as its time and treats a whole multiple of the screen width as arrival, which
 * starts the page's sounds and hints. The current page number lives in the shared
 * ControllerManager and is set when a slide starts, so the arrival code reads the target page. The
 * continue button first checks an exercise, then moves on; the last page or the skip button ends
 * the tutorial.
 */
#include "shell/onboarding/TutorialIntroViewController.h"

#include "conversations/ConversationViewController.h"
#include "exercises/LessonDViewController.h"
#include "exercises/LessonFViewController.h"
#include "exercises/LessonT1ViewController.h"
#include "lesson/LessonViewController.h"
#include "progress/GameScore.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"
#include "toolkit/bars/LDProgressView.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Timer.h"
#include "kit/images/Image.h"
#include "vocabulary/KSCardView.h"

#include <cmath>

namespace {

// Sound effects on.
constexpr int kSoundEffectsPreference = 0;
// Feedback time handed back after a check when the sound-effects preference is off, in place of
// the summed sound lengths.
constexpr double kSilentFeedbackSeconds = 0.3;
// Tutorial screen reported when the first page shows.
constexpr int kDialogueScreen = 1;
// Screen source of the tutorial's counted time.
constexpr int kTutorialScreenSource = 1;
const QString kCorrectSound = QStringLiteral("correct.mp3");
const QString kWrongSound = QStringLiteral("wrong.mp3");
const QString kAlertSound = QStringLiteral("complete_alert.mp3");

ControllerManager &manager() { return ControllerManager::sharedManager(); }

// The page screen of an exercise page: 300 × 413 on a 3.5-inch phone, 728 × 920 on a pad,
// 300 × 481 on other phones.
QSizeF quizViewSize()
{
    if (IOUtilitiesGlobals::isPad())
        return QSizeF(728, 920);
    return IOUtilitiesGlobals::isPhone4() ? QSizeF(300, 413) : QSizeF(300, 481);
}

} // namespace

TutorialIntroViewController::TutorialIntroViewController() = default;

// The timer and the scroll view can call back into this object, so both are cut off before the
// members go away.
TutorialIntroViewController::~TutorialIntroViewController()
{
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
    if (scrollViewLessonContainer_)
        scrollViewLessonContainer_->setDelegate(nullptr);
}

// Gives a borrowed pointer; the list keeps ownership. Null means either an index outside the list
// or a page whose exercise could not be made, and callers treat both as a page without a screen.
kit::ViewController *TutorialIntroViewController::pageScreen(int page) const
{
    return page >= 0 && page < quizzesViewControllers_.size() ? quizzesViewControllers_.at(page).get() : nullptr;
}

// The timer object is kept after a slide ends, so its presence alone does not mean movement; it
// must still be valid.
bool TutorialIntroViewController::isSliding() const { return scrollViewAnimationTimer_ && scrollViewAnimationTimer_->isValid(); }

// ---- Set-up ----

void TutorialIntroViewController::containerViewsBuilt()
{
    const QSizeF screen = kit::Device::screenSize();
    // The view takes the full screen height before its bounds are read below for the backgrounds
    // and the strip.
    QRectF frame = view()->frame();
    frame.setHeight(screen.height());
    view()->setFrame(frame);
    view()->setBackgroundColor(Qt::black);

    manager().resetLives();
    // One page more than there are quizzes, for the conversation in front: four quizzes give five
    // pages, numbered 0 to 4.
    quizzesCount_ = int(manager().getQuizList().size()) + 1;
    screenWidth_ = int(screen.width());

    const QRectF bounds = view()->bounds();
    lessonsBackgroundImageView_ = new kit::ImageView(bounds);
    lessonsBackgroundImageView_->setImage(kit::Image::named(QStringLiteral("lesson_background_1.jpg")));
    lessonsBackgroundImageView_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    lessonsBackgroundImageView_->setClipsToBounds(true);
    lessonsBackgroundImageView_->setAlpha(0);
    conversationBackgroundImageView_ = new kit::ImageView(bounds);
    conversationBackgroundImageView_->setImage(kit::Image::named(QStringLiteral("dialogue_background_5.jpg")));
    conversationBackgroundImageView_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    conversationBackgroundImageView_->setClipsToBounds(true);
    kit::ImageView *background = imageViewBackground();
    background->setHidden(true);
    // From back to front: the container's own hidden picture, the lessons picture at alpha 0, then
    // the conversation picture, which is therefore the one seen at the start.
    view()->insertSubviewAbove(lessonsBackgroundImageView_, background);
    view()->insertSubviewAbove(conversationBackgroundImageView_, lessonsBackgroundImageView_);

    const bool pad = IOUtilitiesGlobals::isPad();
    const double scale = pad ? 2 : 1;
    skipButton_ = kit::Button::withType(kit::Button::Type::Custom);
    // The right edge stays 5 units from the screen's edge, doubled on a pad. On a 320-wide phone x
    // is 320 - 105 = 215 and the button ends at 315.
    skipButton_->setFrame(QRectF(screenWidth_ - (5 + 100) * scale, 0, 100 * scale, pad ? 55 : 44));
    skipButton_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("TUTORIAL_UI_SKIP")));
    skipButton_->setContentHorizontalAlignment(kit::Control::ContentHorizontalAlignment::Right);
    skipButton_->setTitleEdgeInsets(QMarginsF(0, 0, 10 * scale, 0));
    skipButton_->titleLabel()->setFont(KVXUtilities::lightFontWithSize(pad ? 20 : 15));
    skipButton_->setTitleColor(Qt::white);
    skipButton_->addTarget(this, [this](kit::Control *) { onSkipButtonTouchUp(skipButton_); }, kit::Control::TouchUpInside);
    view()->addSubview(skipButton_);

    scrollViewLessonContainer_ = new kit::ScrollView(bounds);
    QRectF strip = scrollViewLessonContainer_->frame();
    // The scroll view itself is as wide as all pages together, so five pages of 320 make it 1600,
    // and its content size matches its frame.
    strip.setWidth(strip.width() * quizzesCount_);
    strip.moveLeft(0);
    scrollViewLessonContainer_->setFrame(strip);
    scrollViewLessonContainer_->setContentSize(strip.size());
    scrollViewLessonContainer_->setDelegate(this);
    scrollViewLessonContainer_->setClipsToBounds(false);
    viewContainer()->addSubview(scrollViewLessonContainer_);
    // The strip was added last and would otherwise lie over the continue button.
    viewContainer()->bringSubviewToFront(buttonContinue());
    // Hidden but still needed: loadQuiz reads its frame to place the exercises on their pages.
    lessonView()->setHidden(true);

    const double h1 = pad ? 183 : 113;
    const double h2 = pad ? 247 : 156;
    // Indexed by page, with entry 0 for the conversation; the alphas below follow the same order.
    quizzesHeaderHeights_ = {0, h1, h1, h2, h2};
    quizzesNextButtonAlphas_ = {0, 0.1, 0, 0.1, 0.1};
    quizzesViewControllers_.clear();
}

void TutorialIntroViewController::viewDidLoad()
{
    MainLessonViewController::viewDidLoad();
    // Entry 0 makes the button start fully transparent on the conversation page; value() also
    // yields 0 if the list is empty.
    buttonContinue()->setAlpha(quizzesNextButtonAlphas_.value(0));
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    time.setCategoryId(getCategoryId());
    time.setScreenSource(kTutorialScreenSource);
    time.start();
}

void TutorialIntroViewController::viewDidAppear(bool animated)
{
    MainLessonViewController::viewDidAppear(animated);
    // Repeated on each appearance because the new deck has lost the setting made in loadQuizzes.
    freezeLastSwipeCard();
    if (animated)
        UserManager::sharedManager().updateInstallationAnalyticsFromTutorialScreen(kDialogueScreen);
}

void TutorialIntroViewController::loadLesson() { loadQuizzes(); }

void TutorialIntroViewController::loadQuizzes()
{
    auto conversation = std::make_shared<ConversationViewController>();
    // The conversation may run its last-step block after this controller is gone, so the block
    // holds a guarded pointer and does nothing then.
    QPointer<TutorialIntroViewController> self(this);
    conversation->setLastStepBlock([self] {
        if (self)
            self->moveToNextPage();
    });
    conversation->setLessonId(ConversationViewController::kTutorialConversationId);
    addChildViewController(conversation);
    conversation->view()->setFrame(view()->bounds());
    // The tutorial's own pictures lie behind the strip.
    conversation->view()->setBackgroundColor(Qt::transparent);
    scrollViewLessonContainer_->addSubview(conversation->view());
    conversation->didMoveToParentViewController(this);
    quizzesViewControllers_ = {conversation};
    // Must be set before the quizzes load, since loadQuiz adds it to the quiz index to find the
    // page.
    lessonPagesOffset_ = 1;
    conversation->setTitleText(MultiLang::localizedStringForKey(QStringLiteral("INTRO_RESTAURANT")));

    // The count includes the conversation, so the last round has no page and loadQuiz returns at
    // once: with five pages, indexes 0 to 3 fill pages 1 to 4 and index 4 would be page 5.
    for (int index = 0; index < quizzesCount_; ++index)
        loadQuiz(index);
    // Loading leaves the last exercise's instruction in the shared title, so the first exercise's
    // text is put back.
    showTitleOfPage(lessonPagesOffset_);

    // Has to follow the loop, as it looks up the screen on page 2.
    freezeLastSwipeCard();

    // The header gets its height first because the audio bar's position is worked out from it: a
    // header of 113 and a bar of 3 would put the bar at 110.
    IOUtilities::set(headerBlur(), IOUtilitiesGlobals::getValueByDeviceForPad(183, 113), IOUtilities::FrameHeight);
    // The audio bar lies along the header's bottom (on phones each slide moves it with the header).
    if (viewAudioProgress())
        IOUtilities::set(viewAudioProgress(), headerBlur()->frame().height() - viewAudioProgress()->frame().height(), IOUtilities::FrameY);
    setButtonTextContinue();
}

void TutorialIntroViewController::freezeLastSwipeCard()
{
    // The swipe-card screen deals its deck anew whenever it appears.
    if (auto *swipe = qobject_cast<LessonFViewController *>(pageScreen(2)))
        if (KSCardView *cards = swipe->getLastCardContainer())
            cards->setFreezeOnEdgeTouch(true);
}

void TutorialIntroViewController::loadQuiz(int quizIndex)
{
    const int page = quizIndex + lessonPagesOffset_;
    if (page >= quizzesCount_)
        return;
    // The slot is filled with null before the screen is made, so a quiz that yields no lesson
    // screen leaves a gap and later pages keep their numbers.
    while (quizzesViewControllers_.size() <= page)
        quizzesViewControllers_.append(nullptr);
    kit::ViewController::Ptr made = manager().getLessonViewControllerForCategory(getCategoryId(), 1, quizIndex);
    auto screen = std::dynamic_pointer_cast<LessonViewController>(made);
    if (!screen)
        return;
    addChildViewController(screen);
    const QSizeF size = quizViewSize();
    // Where the container's exercise area stands on its page: centred across the screen.
    const QRectF area = lessonView()->frame();
    // With a 320-wide screen and an area starting at x = 10, page 2 is placed at 640 + 10 = 650.
    // The size comes from quizViewSize, not from the area.
    screen->view()->setFrame(QRectF(getPageForIndex(page).startTime + area.x(), area.y(), size.width(), size.height()));
    scrollViewLessonContainer_->addSubview(screen->view());
    screen->didMoveToParentViewController(this);
    quizzesViewControllers_[page] = screen;
    // Every exercise puts its instruction in the header's title as it loads; here all load at once,
    // so each page's is kept for when its page comes.
    while (pageTitles_.size() <= page)
        pageTitles_.append(QString());
    if (DefaultLabel *title = defaultLabelTitle())
        pageTitles_[page] = title->text();
}

// Leaves the title alone when no text was kept for the page, as for the conversation, whose entry
// is just an empty filler. The page must not be negative; only the upper end is tested.
void TutorialIntroViewController::showTitleOfPage(int page)
{
    DefaultLabel *title = defaultLabelTitle();
    if (title && page < pageTitles_.size() && !pageTitles_.at(page).isEmpty())
        title->setText(pageTitles_.at(page));
}

// ---- Paging ----

void TutorialIntroViewController::moveToNextPage() { moveToPage(manager().getCurrentPage() + 1); }

// From page 0 this asks for page -1, which moveToPage ignores.
void TutorialIntroViewController::moveToPreviousPage() { moveToPage(manager().getCurrentPage() - 1); }

// Starts the slide and returns at once; onAnimationDone finishes the move when the strip arrives.
// A page outside the list is ignored and changes nothing.
void TutorialIntroViewController::moveToPage(int page)
{
    if (page < 0 || page >= quizzesViewControllers_.size() || !scrollViewLessonContainer_)
        return;
    // Blocks taps during the slide, so a second one cannot start another move; onAnimationDone
    // lifts this.
    buttonContinue()->setUserInteractionEnabled(false);
    if (page > 0)
        initializeAnimationsForPage(page - 1);
    // Two running timers would both write the strip's offset.
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
    // The slide begins one page left of the target: for page 2 on a 320-wide screen it runs from
    // 320 to 640.
    slideLeft_ = int(getPageForIndex(page - 1).startTime);
    slideTarget_ = int(getPageForIndex(page).startTime);
    slideStart_ = kit::Clock::shared().now();
    QPointer<TutorialIntroViewController> self(this);
    scrollViewAnimationTimer_ = kit::Timer::scheduledTimer(kSlideStep, true, [self](kit::Timer &timer) {
        if (self)
            self->onScrollViewAnimationTimerUpdate(timer);
    }, this);
    // Set ahead of the arrival, because onAnimationDone takes this number as the page just
    // reached.
    manager().setCurrentPage(page);
    // Makes the first tap on the new page check its answer rather than move on.
    setAnswerChecked(false);
}

void TutorialIntroViewController::onScrollViewAnimationTimerUpdate(kit::Timer &timer)
{
    if (!scrollViewLessonContainer_) {
        timer.invalidate();
        return;
    }
    // Progress comes from the clock and not from counted ticks, so late ticks do not lengthen the
    // slide.
    const double elapsed = kit::Clock::shared().now() - slideStart_;
    if (elapsed >= kSlideSeconds) {
        timer.invalidate();
        // The eased value is cut to whole units and may stop at 639 for a target of 640; setting
        // the exact target gives scrollViewDidScroll the multiple of the width it needs to report
        // arrival.
        scrollViewLessonContainer_->setContentOffset(QPointF(slideTarget_, 0));
        return;
    }
    const float value = getEaseInOutValue(float(elapsed), float(slideLeft_), float(screenWidth_), float(kSlideSeconds));
    const double whole = std::trunc(value);
    // Early ticks still truncate to the starting offset, which is itself a page boundary; writing
    // it again could be taken for an arrival.
    if (scrollViewLessonContainer_->contentOffset().x() != whole)
        scrollViewLessonContainer_->setContentOffset(QPointF(whole, 0));
}

// Cubic easing in two halves that meet at the midpoint. From 320 over a distance of 320 in 1
// second: at 0.25 u is 0.5, giving 320 + 160 × 0.125 = 340; at 0.5 it is 480; at 0.75 u becomes
// -0.5, giving 320 + 160 × 1.875 = 620. totalSteps must not be zero.
float TutorialIntroViewController::getEaseInOutValue(float currentStep, float startValue, float deltaValue, float totalSteps)
{
    float u = currentStep / (totalSteps / 2);
    if (u < 1)
        return startValue + deltaValue / 2 * u * u * u;
    u -= 2;
    return startValue + deltaValue / 2 * (u * u * u + 2);
}

// The index is not limited to existing pages: moveToPage asks for -1 when going to page 0 and gets
// a negative start. Page 3 on a 320-wide screen spans 960 to 1280.
TutorialIntroViewController::Page TutorialIntroViewController::getPageForIndex(int index) const
{
    const float start = float(index) * float(screenWidth_);
    return Page{float(index), start, start + float(screenWidth_)};
}

TutorialIntroViewController::Page TutorialIntroViewController::getPageForTime(int time) const
{
    // Rounding down keeps negative offsets off page 0: at a width of 320, 700 lies on page 2 and
    // -10 on page -1. A width not yet set gives page 0 instead of a division by zero.
    return getPageForIndex(screenWidth_ > 0 ? int(std::floor(double(time) / screenWidth_)) : 0);
}

void TutorialIntroViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    const int time = int(scrollView->contentOffset().x());
    contentAnimator_.animateToTime(time);
    onAnimationChanged(time);
    // At a width of 320, 640 counts as arrival and 639 does not.
    if (screenWidth_ > 0 && time % screenWidth_ == 0)
        onAnimationDone();
}

void TutorialIntroViewController::onAnimationDone()
{
    const int page = manager().getCurrentPage();
    buttonContinue()->setUserInteractionEnabled(true);
    if (page == 1) {
        // The exercises were loaded long before being seen, so their sound and hand hint are held
        // back until the page is in place.
        if (auto *drag = qobject_cast<LessonDViewController *>(pageScreen(1))) {
            drag->setLessonAppeared(true);
            drag->playQuestionSound();
            drag->showTutorialHand();
        }
        if (progressView())
            IOUtilities::fadeInWithDuration(progressView(), 0.2);
    } else if (page == 2 && lastSecondQuizTile_) {
        QPointer<LessonFViewController> swipe = qobject_cast<LessonFViewController *>(pageScreen(2));
        // The card's sound and the hand wait for the tile to finish fading in; the guarded pointer
        // covers the screen being destroyed in those 0.4 seconds.
        IOUtilities::fadeInWithDuration(lastSecondQuizTile_, 0.4, [swipe](bool) {
            if (!swipe)
                return;
            swipe->playCardSound();
            swipe->showTutorialHand();
        });
    } else if (page == 3) {
        if (auto *tokens = qobject_cast<LessonT1ViewController *>(pageScreen(3)))
            tokens->playQuestionSoundWithSpeed(0);
        if (kit::Button *target = lastSecondQuizTargetTextButton_) {
            if (const std::optional<kit::AttributedString> attributed = target->attributedTitleForState(kit::Control::Normal)) {
                // Rebuilds the title from its bare text, dropping the attributes it carried while
                // keeping the words.
                const QString text = attributed->string();
                target->setTitle(text);
                target->setAttributedTitle(kit::AttributedString(text));
            }
        }
    }
    // The page's exercise enables the button once there is something to check; a page without one
    // can only be continued.
    if (page > 0 && !pageScreen(page))
        enableBtnCheck(true);
    else
        buttonContinue()->setEnabled(false);
    // With five pages, page 1 shows 0.25 and page 4 shows 1. A single page is left out, as it
    // would divide by zero.
    if (LDProgressView *bar = progressView(); bar && quizzesCount_ > 1)
        bar->setProgress(double(page) / double(quizzesCount_ - 1));
    UserManager::sharedManager().updateInstallationAnalyticsFromTutorialQuizIndex(page);
}

// ---- Checking, skipping, the end ----

void TutorialIntroViewController::onContinueTap(kit::Button *)
{
    const int page = manager().getCurrentPage();
    auto *screen = qobject_cast<LessonViewController *>(pageScreen(page));
    if (screen) {
        screen->setCategoryId(getCategoryId());
        screen->setLessonId(getLessonId());
        // An unchecked answer is evaluated and the tap ends here; a later tap, with the answer
        // marked as checked, falls through to the paging below.
        if (!isAnswerChecked()) {
            // Keeps the answer from changing while it is evaluated.
            screen->view()->setUserInteractionEnabled(false);
            QPointer<TutorialIntroViewController> self(this);
            QPointer<LessonViewController> checked(screen);
            // The value returned to the exercise is the feedback time in seconds, or -1 if this
            // controller or the screen no longer exists.
            screen->evaluateUserInput([self, checked](bool correct) {
                return self && checked ? self->tutorialCheckCompleted(checked, correct) : -1.0f;
            });
            return;
        }
    } else {
        Util::logFlurryEventFromMethod(QStringLiteral("onContinueTap:"), Util::Reporter(this));
    }
    // Pages count from 0, so with five pages a tap on page 4 ends the tutorial.
    if (page >= quizzesCount_ - 1)
        goLessonComplete();
    else
        moveToNextPage();
}

// Records the result, plays its sounds and returns how long the feedback lasts.
float TutorialIntroViewController::tutorialCheckCompleted(LessonViewController *screen, bool correct)
{
    AudioMng &audio = AudioMng::sharedInstance();
    enableBtnCheck(true);
    enableBtnContinue(true);
    screen->setIsCorrectAnswer(correct);
    float feedback = 0;
    if (correct) {
        audio.playSoundEffect(kCorrectSound);
        feedback = audio.getAudioDuration(kCorrectSound);
    } else {
        manager().decrementLives();
        audio.playSoundEffect(kWrongSound);
        const float wrong = audio.getAudioDuration(kWrongSound);
        // The alert follows half a second after the wrong sound. If that lasts 1 second and the
        // alert 2, the alert starts at 1.5 and the feedback time is 3.5.
        audio.playAudioEffect(kAlertSound, wrong + 0.5f);
        feedback = wrong + 0.5f + audio.getAudioDuration(kAlertSound);
    }
    return PreferencesManager::sharedManager().isActivePreferenceWithId(kSoundEffectsPreference) ? feedback
                                                                                                : float(kSilentFeedbackSeconds);
}

void TutorialIntroViewController::onSkipButtonTouchUp(kit::Button *)
{
    manager().setIsTutorialIntroSkipped(true);
    const int skip = GameScore::getABCounterStepSkipForABCounterStep(manager().currentABCounterStep());
    // A negative step means there is nothing to report for the current counter step.
    if (skip >= 0)
        UserManager::sharedManager().sendABCounterForStep(skip);
    goLessonComplete();
}

void TutorialIntroViewController::goLessonComplete()
{
    // Skipping can happen in mid-slide, so the timer and the scroll callbacks are stopped before
    // the conversation's views are unloaded and the base class ends the lesson.
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
    if (scrollViewLessonContainer_)
        scrollViewLessonContainer_->setDelegate(nullptr);
    if (auto *conversation = qobject_cast<ConversationViewController *>(pageScreen(0)))
        conversation->unloadViews();
    MainLessonViewController::goLessonComplete();
}
