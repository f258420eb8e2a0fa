// The first-run tutorial lesson: five pages on one strip moved only by code in eased 1.5 s slides,
// each exercise centred on its page, the header, its title and the button per page, the arrival
// steps, its own check feedback, skipping, the end on the result screen, and a page the factory
// left empty.
#include "TutorialTestSupport.h"

#include "exercises/ExerciseScreens.h"
#include "progress/GameScore.h"
#include "server/InstallationAnalytics.h"
#include "toolkit/bars/LDProgressView.h"

#include "kit/services/Analytics.h"

#include <cmath>

using namespace tutorialtest;

namespace {

class TutorialLesson : public TutorialTest
{
protected:
    double offset() const { return tutorial_->scrollViewLessonContainer()->contentOffset().x(); }
};

struct SetUpCase
{
    const char *name;
    Device device;
    QRectF skip;
    double inset;
    QSizeF quiz;
};
void PrintTo(const SetUpCase &c, std::ostream *os) { *os << c.name; }

class TutorialSetUp : public TutorialLesson, public ::testing::WithParamInterface<SetUpCase>
{
};

} // namespace

TEST_P(TutorialSetUp, FivePagesSideBySideOnAStripThatOnlyCodeMoves)
{
    const SetUpCase &c = GetParam();
    start(c.device);
    const int w = int(kit::Device::screenSize().width());
    EXPECT_EQ(tutorial_->screenWidth(), w);
    EXPECT_EQ(tutorial_->quizzesCount(), 5);
    EXPECT_EQ(tutorial_->lessonPagesOffset(), 1);
    EXPECT_EQ(currentPage(), 0);
    EXPECT_EQ(manager().currentLivesCount(), 5);
    EXPECT_EQ(manager().currentShownLivesCount(), 3);
    EXPECT_EQ(TimeSpentManager::sharedTimeSpentManager().screenSource(), 1);

    ASSERT_TRUE(page<ConversationViewController>(0));
    ASSERT_TRUE(page<LessonDViewController>(1));
    ASSERT_TRUE(page<LessonFViewController>(2));
    ASSERT_TRUE(page<LessonT1ViewController>(3));
    ASSERT_TRUE(page<LessonQViewController>(4));
    EXPECT_EQ(page<ConversationViewController>(0)->view()->frame(), tutorial_->view()->bounds());
    for (int p = 1; p < 5; ++p) {
        kit::View *shown = tutorial_->pageScreen(p)->view();
        EXPECT_EQ(shown->superview(), tutorial_->scrollViewLessonContainer()) << p;
        EXPECT_EQ(shown->frame(), QRectF(QPointF(p * w + c.inset, tutorial_->lessonView()->frame().y()), c.quiz)) << p;
        // Centred on its page, where the lesson container shows its exercises.
        EXPECT_EQ(shown->frame().center().x() - p * w, w / 2.0) << p;
    }
    EXPECT_TRUE(page<LessonFViewController>(2)->getLastCardContainer()->freezeOnEdgeTouch());

    kit::ScrollView *strip = tutorial_->scrollViewLessonContainer();
    EXPECT_EQ(strip->frame(), QRectF(0, 0, 5 * w, tutorial_->view()->bounds().height()));
    EXPECT_EQ(strip->contentSize(), strip->frame().size());
    EXPECT_EQ(strip->superview(), tutorial_->viewContainer());
    EXPECT_TRUE(tutorial_->lessonView()->isHidden());
    EXPECT_TRUE(tutorial_->imageViewBackground()->isHidden());
    EXPECT_EQ(tutorial_->lessonsBackgroundImageView()->alpha(), 0);
    EXPECT_EQ(tutorial_->conversationBackgroundImageView()->alpha(), 1);
    const auto &layers = tutorial_->view()->subviews();
    const auto at = [&](kit::View *v) { return std::find(layers.begin(), layers.end(), v) - layers.begin(); };
    EXPECT_EQ(at(tutorial_->lessonsBackgroundImageView()), at(tutorial_->imageViewBackground()) + 1);
    EXPECT_EQ(at(tutorial_->conversationBackgroundImageView()), at(tutorial_->lessonsBackgroundImageView()) + 1);
    EXPECT_GT(at(tutorial_->skipButton()), at(tutorial_->viewContainer())) << "the skip button lies above the strip";
    EXPECT_EQ(tutorial_->skipButton()->frame(), c.skip);
    EXPECT_EQ(tutorial_->skipButton()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("TUTORIAL_UI_SKIP")));
    EXPECT_EQ(tutorial_->buttonContinue()->alpha(), 0);
    EXPECT_EQ(tutorial_->buttonContinue()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_CONTINUE")));
    const auto &inContainer = tutorial_->viewContainer()->subviews();
    EXPECT_GT(std::find(inContainer.begin(), inContainer.end(), tutorial_->buttonContinue()),
              std::find(inContainer.begin(), inContainer.end(), strip)) << "the button lies above the strip";

    // A finger on the strip does not move it.
    driver_->drag(QPointF(w * 0.8, 300), QPointF(w * 0.1, 300));
    clock_.advance(1);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(currentPage(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, TutorialSetUp,
                         ::testing::Values(SetUpCase{"phone", Device::Phone, QRectF(375 - 105, 0, 100, 44), 37.5, QSizeF(300, 481)},
                                           SetUpCase{"phone4", Device::Phone4, QRectF(320 - 105, 0, 100, 44), 10, QSizeF(300, 413)},
                                           SetUpCase{"pad", Device::Pad, QRectF(768 - 210, 0, 200, 55), 20, QSizeF(728, 920)}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(TutorialLesson, ASlideEasesInAndOutOverOneAndAHalfSecondsAndEndsOnThePage)
{
    start();
    const int w = tutorial_->screenWidth();
    struct Sample
    {
        double at;
        double fraction;
    };
    // The cubic ease: slow at first, fastest at the middle, exactly on the page at the end.
    const Sample samples[] = {{0, 0}, {0.375, 1.0 / 16}, {0.75, 0.5}, {1.125, 15.0 / 16}, {1.5, 1}};
    for (const Sample &s : samples)
        EXPECT_FLOAT_EQ(TutorialIntroViewController::getEaseInOutValue(float(s.at), float(w), float(w), 1.5f), float(w + w * s.fraction))
            << s.at;

    tutorial_->moveToNextPage();
    EXPECT_EQ(currentPage(), 1);
    EXPECT_FALSE(tutorial_->buttonContinue()->isUserInteractionEnabled());
    double elapsed = 0;
    QList<double> offsets;
    for (const Sample &s : samples) {
        clock_.advance(s.at - elapsed);
        elapsed = s.at;
        offsets << offset();
        // The strip stands on a whole point at or just behind the eased value (one tick late at most).
        const double eased = w * s.fraction;
        EXPECT_EQ(offset(), std::trunc(offset())) << s.at;
        EXPECT_LE(offset(), eased) << s.at;
        const double tickBefore = TutorialIntroViewController::getEaseInOutValue(float(std::max(0.0, s.at - 2 * TutorialIntroViewController::kSlideStep)),
                                                                                  0, float(w), 1.5f);
        EXPECT_GE(offset(), std::trunc(tickBefore)) << s.at;
    }
    EXPECT_EQ(offsets.last(), w);
    clock_.advance(TutorialIntroViewController::kSlideStep);
    EXPECT_EQ(offset(), w);
    EXPECT_FALSE(tutorial_->isSliding());
    EXPECT_TRUE(tutorial_->buttonContinue()->isUserInteractionEnabled());

    // The steps are largest at the middle.
    tutorial_->moveToNextPage();
    QList<double> steps;
    double last = offset();
    for (int tick = 0; tick < 95; ++tick) {
        clock_.advance(TutorialIntroViewController::kSlideStep);
        steps << offset() - last;
        last = offset();
    }
    EXPECT_EQ(offset(), 2 * w);
    const qsizetype fastest = std::max_element(steps.begin(), steps.end()) - steps.begin();
    EXPECT_NEAR(double(fastest) / steps.size(), 0.5, 0.1);
    EXPECT_LT(steps.first(), 1);
}

TEST_F(TutorialLesson, MovingOutsideThePagesDoesNothing)
{
    start();
    tutorial_->moveToPage(-1);
    tutorial_->moveToPage(5);
    tutorial_->moveToPreviousPage();
    clock_.advance(2);
    EXPECT_EQ(currentPage(), 0);
    EXPECT_EQ(offset(), 0);
    EXPECT_FALSE(tutorial_->isSliding());
    EXPECT_EQ(tutorial_->contentAnimator().animationCount(), 0);
}

struct HeaderCase
{
    const char *name;
    Device device;
    QList<double> heights;
};
void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.name; }

class TutorialHeader : public TutorialLesson, public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(TutorialHeader, HeightsAndContinueAlphasPageByPage)
{
    const HeaderCase &c = GetParam();
    start(c.device);
    QList<double> heights;
    QList<double> alphas{tutorial_->buttonContinue()->alpha()};
    QList<double> barProgress;
    QStringList titles;
    for (int p = 1; p < 5; ++p) {
        tutorial_->moveToNextPage();
        if (p == 1)
            heights << tutorial_->headerBlur()->frame().height();
        clock_.advance(TutorialIntroViewController::kSlideSeconds + 0.1);
        ASSERT_EQ(currentPage(), p);
        heights << tutorial_->headerBlur()->frame().height();
        titles << tutorial_->defaultLabelTitle()->text();
        alphas << tutorial_->buttonContinue()->alpha();
        barProgress << tutorial_->progressView()->progressToAnimateTo();
        // The page's exercise enables the button; on arrival it only takes touches again.
        EXPECT_FALSE(tutorial_->buttonContinue()->isEnabled()) << p;
        EXPECT_TRUE(tutorial_->buttonContinue()->isUserInteractionEnabled()) << p;
        if (p == 1) {
            EXPECT_EQ(tutorial_->progressView()->alpha(), 1);
            EXPECT_TRUE(page<LessonDViewController>(1)->lessonAppeared());
        }
    }
    EXPECT_EQ(heights, c.heights);
    EXPECT_EQ(alphas, (QList<double>{0, 0.1, 0, 0.1, 0.1}));
    EXPECT_EQ(barProgress, (QList<double>{0.25, 0.5, 0.75, 1}));
    // Each page is titled with its own exercise's instruction.
    QStringList instructions;
    for (const char *key : {"LESSON_D_TITLE", "LESSON_F_TITLE", "LESSON_T1_TITLE", "LESSON_Q_TITLE"})
        instructions << MultiLang::localizedStringForKey(QLatin1String(key));
    EXPECT_EQ(titles, instructions);
    EXPECT_EQ(tutorial_->viewAudioProgress()->frame().bottom(), c.device == Device::Pad ? 183 : 156) << "the audio bar lies along the header's bottom";
}

INSTANTIATE_TEST_SUITE_P(Devices, TutorialHeader,
                         ::testing::Values(HeaderCase{"phone", Device::Phone, {0, 113, 113, 156, 156}},
                                           HeaderCase{"phone4", Device::Phone4, {0, 113, 113, 156, 156}},
                                           HeaderCase{"pad", Device::Pad, {183, 183, 183, 183, 183}}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(TutorialLesson, EachArrivalReportsItsQuizIndexAsTheCounterStep)
{
    // The installation's analytics record, as the first start makes it.
    UserManager::sharedManager().setCurrentInstallationAnalytics(InstallationAnalytics());
    UserManager::sharedManager().setAbCounterStepsQueue({});
    start();
    InstallationAnalytics *analytics = UserManager::sharedManager().currentInstallationAnalytics();
    ASSERT_TRUE(analytics);
    ASSERT_FALSE(UserManager::sharedManager().abCounterStepsQueue().isEmpty());
    EXPECT_EQ(UserManager::sharedManager().abCounterStepsQueue().first(), GameScore::getABCounterStepForTutorialScreen(1))
        << "the conversation's screen, reported as the tutorial appears";
    UserManager::sharedManager().setAbCounterStepsQueue({});
    QList<int> steps;
    QStringList names;
    for (int p = 1; p < 5; ++p) {
        slide();
        steps << manager().currentABCounterStep();
        names << analytics->tutorialStep();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(steps, (QList<int>{19, 20, 21, 22}));
    // The counter's test is not known to be on yet: the steps wait in order.
    EXPECT_EQ(UserManager::sharedManager().abCounterStepsQueue(), (QList<int>{19, 20, 21, 22}));
}

struct FeedbackCase
{
    const char *name;
    bool correct;
    bool effects;
};
void PrintTo(const FeedbackCase &c, std::ostream *os) { *os << c.name; }

class TutorialFeedback : public TutorialLesson, public ::testing::WithParamInterface<FeedbackCase>
{
};

TEST_P(TutorialFeedback, TheCheckCostsALifeWhenWrongAndWaitsForItsSoundsUnlessEffectsAreOff)
{
    const FeedbackCase &c = GetParam();
    PreferencesManager::sharedManager().setPreferenceWithId(kSoundEffects, c.effects);
    start();
    slide();
    slide();
    slide();
    auto *tokens = page<LessonT1ViewController>(3);
    ASSERT_TRUE(tokens);
    const float seconds = tutorial_->tutorialCheckCompleted(tokens, c.correct);
    AudioMng &audio = AudioMng::sharedInstance();
    const float sounds = c.correct ? audio.getAudioDuration(QStringLiteral("correct.mp3"))
                                   : audio.getAudioDuration(QStringLiteral("wrong.mp3")) + 0.5f
                                         + audio.getAudioDuration(QStringLiteral("complete_alert.mp3"));
    EXPECT_GT(sounds, 0.5f);
    EXPECT_FLOAT_EQ(seconds, c.effects ? sounds : 0.3f);
    EXPECT_EQ(manager().currentLivesCount(), c.correct ? 5 : 4);
    EXPECT_EQ(tokens->isCorrectAnswer(), c.correct);
    EXPECT_TRUE(tutorial_->isAnswerChecked());
    EXPECT_TRUE(tutorial_->buttonContinue()->isEnabled());
    EXPECT_EQ(tutorial_->buttonContinue()->alpha(), 1);
    EXPECT_EQ(tutorial_->buttonContinue()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_CONTINUE")));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, TutorialFeedback,
                         ::testing::Values(FeedbackCase{"RightWithEffects", true, true}, FeedbackCase{"WrongWithEffects", false, true},
                                           FeedbackCase{"RightSilent", true, false}, FeedbackCase{"WrongSilent", false, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(TutorialLesson, SkippingFromTheConversationSendsTheSkipStepAndShowsTheResultScreen)
{
    start();
    AudioManagerDelegate *conversation = page<ConversationViewController>(0);
    EXPECT_EQ(AudioMng::sharedInstance().delegate(), conversation) << "the conversation plays its lines";
    manager().setCurrentABCounterStep(17);
    UserManager::sharedManager().setAbCounterStepsQueue({});
    driver_->tap(tutorial_->skipButton());
    EXPECT_TRUE(manager().isTutorialIntroSkipped());
    EXPECT_EQ(UserManager::sharedManager().abCounterStepsQueue(), (QList<int>{30}));
    clock_.advance(2);
    ASSERT_TRUE(completeScreen());
    EXPECT_EQ(completeScreen()->stars(), 3);
    EXPECT_EQ(completeScreen()->screenSource(), 1);
    EXPECT_EQ(tutorial_->viewContainer(), nullptr) << "the tutorial's views are gone";
    EXPECT_NE(AudioMng::sharedInstance().delegate(), conversation) << "the conversation let its audio go";
}

TEST_F(TutorialLesson, SkippingOutsideTheCountedStepsSendsNoStep)
{
    start();
    manager().setCurrentABCounterStep(12);
    UserManager::sharedManager().setAbCounterStepsQueue({});
    tutorial_->onSkipButtonTouchUp(tutorial_->skipButton());
    EXPECT_TRUE(UserManager::sharedManager().abCounterStepsQueue().isEmpty());
    clock_.advance(2);
    EXPECT_TRUE(completeScreen());
}

namespace {

// The swipe-card exercise has no screen: its page stays empty.
class TutorialWithoutSwipeCards : public TutorialLesson
{
protected:
    void SetUp() override
    {
        TutorialLesson::SetUp();
        ControllerManager::registerExerciseMaker(6, [](int, const QVariantMap &) { return kit::ViewController::Ptr(); });
    }
    void TearDown() override
    {
        TutorialLesson::TearDown();
        ExerciseScreens::registerMakers();
    }
};

} // namespace

TEST_F(TutorialWithoutSwipeCards, AnEmptyPageLetsContinueMoveOn)
{
    start();
    EXPECT_EQ(tutorial_->pageScreen(2), nullptr);
    ASSERT_TRUE(page<LessonT1ViewController>(3)) << "the pages after it keep their places";
    EXPECT_EQ(page<LessonT1ViewController>(3)->view()->frame().x(), 3 * tutorial_->screenWidth() + tutorial_->lessonView()->frame().x());
    slide();
    slide();
    ASSERT_EQ(currentPage(), 2);
    EXPECT_TRUE(tutorial_->buttonContinue()->isEnabled());
    driver_->tap(tutorial_->buttonContinue());
    const auto events = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().arguments.value(0).toString(), QStringLiteral("Bug: TutorialIntroViewController: onContinueTap:"));
    clock_.advance(TutorialIntroViewController::kSlideSeconds + 0.1);
    EXPECT_EQ(currentPage(), 3);
    EXPECT_EQ(offset(), 3 * tutorial_->screenWidth());
}

namespace {

class TutorialWalkthrough : public TutorialLesson
{
protected:
    void dragTilesOntoTheirCards(LessonDViewController *drag) { tutorialtest::dragTilesOntoTheirCards(drag, *driver_, clock_); }
    void answerCards(LessonFViewController *cards)
    {
        tutorialtest::answerCards(cards, *driver_, clock_, [this] { return currentPage() == 2; });
    }
};

} // namespace

TEST_F(TutorialWalkthrough, TheFivePagesByTheLearnersHandWithOneWrongAnswerEndOnTheResultScreen)
{
    start();
    const int w = tutorial_->screenWidth();

    // The conversation plays its lines; its own button after the last one starts the first slide.
    ASSERT_NO_FATAL_FAILURE(tutorialtest::finishConversation(page<ConversationViewController>(0), *driver_, clock_));
    EXPECT_EQ(currentPage(), 1);
    clock_.advance(TutorialIntroViewController::kSlideSeconds + 0.1);
    EXPECT_EQ(offset(), w);

    // Drags: every tile onto its card, then Continue.
    auto *drag = page<LessonDViewController>(1);
    endHand(drag->tutorialView());
    ASSERT_NO_FATAL_FAILURE(dragTilesOntoTheirCards(drag));
    EXPECT_TRUE(drag->tileStack().isEmpty());
    ASSERT_TRUE(tutorial_->buttonContinue()->isEnabled());
    driver_->tap(tutorial_->buttonContinue());
    EXPECT_EQ(currentPage(), 2);
    clock_.advance(TutorialIntroViewController::kSlideSeconds + 0.1);
    EXPECT_EQ(offset(), 2 * w);

    // Swipe cards: the right half of each; the last card moves on by itself.
    auto *cards = page<LessonFViewController>(2);
    clock_.advance(0.5);
    endHand(cards->tutorialView());
    ASSERT_NO_FATAL_FAILURE(answerCards(cards));
    EXPECT_EQ(currentPage(), 3);
    clock_.advance(TutorialIntroViewController::kSlideSeconds + 0.1);
    EXPECT_EQ(offset(), 3 * w);

    // Tokens in the wrong order: Check costs a life, Continue moves on.
    auto *tokens = page<LessonT1ViewController>(3);
    ASSERT_NO_FATAL_FAILURE(tutorialtest::answerTokensWrongly(*tutorial_, tokens, *driver_, clock_));
    EXPECT_EQ(manager().currentLivesCount(), 4);
    EXPECT_FALSE(tokens->isCorrectAnswer());
    EXPECT_EQ(currentPage(), 3);
    driver_->tap(tutorial_->buttonContinue());
    clock_.advance(TutorialIntroViewController::kSlideSeconds + 0.1);
    EXPECT_EQ(currentPage(), 4);
    EXPECT_EQ(offset(), 4 * w);

    // Multiple choice: the right option, Check, Continue: the result screen.
    auto *choice = page<LessonQViewController>(4);
    ASSERT_NO_FATAL_FAILURE(tutorialtest::answerChoiceRightly(*tutorial_, choice, *driver_, clock_));
    EXPECT_TRUE(choice->isCorrectAnswer());
    EXPECT_EQ(manager().currentLivesCount(), 4);
    driver_->tap(tutorial_->buttonContinue());
    clock_.advance(2);
    ASSERT_TRUE(completeScreen());
    EXPECT_EQ(completeScreen()->stars(), manager().currentShownLivesCount());
    EXPECT_LT(completeScreen()->stars(), 3);
    EXPECT_EQ(completeScreen()->screenSource(), 1);
}
