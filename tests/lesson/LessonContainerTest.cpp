// The lesson container playing the sample course's lesson 11 at virtual time with a stand-in
// exercise on every page: pages in order, the bar, the first page's zoom and the cross dissolves,
// the stars and lives, the feedback seconds, the end, failure and quitting; a lesson ended just
// before the app was killed, and the next start's sync.

#include "server/ABTestSupport.h"
#include "server/LocalServerTest.h"
#include "store/StoreTestSupport.h"
#include "support/KilledChild.h"
#include "support/Screenshots.h"

#include "lesson/MainLessonCompleteViewController.h"
#include "lesson/LessonFailViewController.h"
#include "lesson/MainLessonViewController.h"
#include "periodic/PeriodicLessonCompleteViewController.h"
#include "settings/BugReportViewController.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/AudioDevices.h"
#include "kit/screens/AlertView.h"
#include "kit/services/Analytics.h"
#include "kit/services/UserActivity.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <QFileInfo>
#include <deque>

namespace {

// The least real exercise: enables Check when shown and answers what the test scripts.
class ScriptedExercise : public LessonViewController
{
public:
    // The container makes a new exercise for each page, so the script belongs to the class and not
    // to one screen. Answers are taken from the front, one for each Check. SetUp clears the queue,
    // because a static outlives the test that filled it.
    static std::deque<bool> &answers()
    {
        static std::deque<bool> script;
        return script;
    }
    // Collects what the container's completion returned for each Check, in page order: the length
    // of the feedback in seconds, or -1 when the answer ended the lesson.
    static QList<float> &feedback()
    {
        static QList<float> seconds;
        return seconds;
    }
    void viewDidAppear(bool animated) override
    {
        // The base goes first, then Check is enabled without any input. answer() asserts that the
        // button is enabled, so a page that did not appear stops there. A screen shown without a
        // container simply skips this step.
        LessonViewController::viewDidAppear(animated);
        if (MainLessonViewController *container = mainLessonViewController())
            container->enableBtnCheck(true);
    }
    void evaluateUserInput(CheckCompletion completion) override
    {
        // An empty script counts as a correct answer. The scripted value is removed before the
        // completion runs, so whatever the container does inside the completion already sees the
        // queue at the next page's answer.
        LessonViewController::evaluateUserInput(completion);
        const bool correct = answers().empty() ? true : answers().front();
        if (!answers().empty())
            answers().pop_front();
        feedback() << completion(correct);
    }
};

ControllerManager &manager() { return ControllerManager::sharedManager(); }

// Fixture for lessons played at virtual time: a root controller in a window presents the
// container, and each further page is presented on the page before it. attempt_ is the running
// attempt that the pages write to, so a test can compare the object with its database row.
class LessonContainer : public storetest::MigratedStoreTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        storetest::MigratedStoreTest::SetUp();
        // No sound device is opened while the lesson plays. The setting is process-wide, which is
        // why TearDown switches it back on.
        kit::AudioDevices::setEnabled(false);
        // The managers are singletons and outlive a test, so pages, lives and profile are reset
        // before a new profile is made for mother language 1 and target language 2.
        manager().resetForTesting();
        UserManager::sharedManager().reset();
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(2);
        UserManager::sharedManager().createProfileWithTargetLanguage(2, 1);
        useScriptedExercises();
        ScriptedExercise::answers().clear();
        ScriptedExercise::feedback().clear();
        // The root must be in a visible window before anything is presented on it, and the manager
        // gets the same root, so that its navigation and the test's act on one chain.
        window_ = std::make_unique<kit::Window>(kit::Device::Class::Phone);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        manager().setRootViewController(root_);
        // The attempt is saved before it becomes the current one, so its row already exists when
        // the lesson updates it. Unit "11" is the lesson that start() opens.
        attempt_ = std::make_shared<LearningUnitLog>();
        attempt_->setTargetLanguage(2);
        attempt_->setUnitId(QStringLiteral("11"));
        ASSERT_TRUE(attempt_->saveObject());
        manager().setCurrentLearningUnitLog(attempt_);
    }
    // Every page shows the scripted exercise (again after the app's services put theirs in place).
    static void useScriptedExercises()
    {
        // Code 8 is not replaced. TearDown walks the same list, so a code added here has to be
        // added there too, or its maker would survive into the next test.
        for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
            ControllerManager::registerExerciseMaker(code, [](int type, const QVariantMap &item) {
                // The type and the item are handed on unchanged, so a test can read from the
                // screen which quiz the container chose for the page.
                auto screen = std::make_shared<ScriptedExercise>();
                screen->setQuizType(type);
                screen->setQuizItem(item);
                return std::static_pointer_cast<kit::ViewController>(screen);
            });
    }
    void TearDown() override
    {
        // A null maker takes the scripted one out of the manager's static table.
        for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
            ControllerManager::registerExerciseMaker(code, nullptr);
        // Half a minute lets pending animations and timers run while the controllers they refer to
        // still exist. The second, shorter advance comes after root and window are gone and runs
        // what their release left scheduled.
        clock_.advance(30);
        manager().resetForTesting();
        root_.reset();
        window_.reset();
        clock_.advance(1);
        UserManager::sharedManager().reset();
        AudioMng::sharedInstance().stopAudio();
        kit::AudioDevices::setEnabled(true);
        storetest::MigratedStoreTest::TearDown();
    }
    std::shared_ptr<MainLessonViewController> start()
    {
        // Opens category 1, lesson 11 as an animated presentation. Two seconds cover the
        // transition and the exercise's appearance, so Check is enabled on return. A caller may
        // drop the returned pointer: the presentation chain keeps the page alive.
        auto container = std::make_shared<MainLessonViewController>();
        container->setCategoryLessonId(1, 11, true);
        container->setLessonIndex(1);
        root_->presentViewController(container, true);
        clock_.advance(2);
        return container;
    }
    // The screen on top of the root's chain.
    kit::ViewController *shownOnTop() const
    {
        // The chain grows by one controller for each page, so the walk ends at the current page or
        // at a result screen. With nothing presented it returns the root itself, and top() then
        // gives null because the cast fails.
        kit::ViewController *shown = root_.get();
        while (shown->presentedViewController())
            shown = shown->presentedViewController();
        return shown;
    }
    // The container on top.
    MainLessonViewController *top() const { return qobject_cast<MainLessonViewController *>(shownOnTop()); }
    // Check, then Continue, on the top page.
    void answer(bool correct)
    {
        // Both taps go to the page fetched here: the first checks the scripted answer, the second
        // half a second later moves on. The last two seconds let the next page appear. A failed
        // ASSERT leaves just this helper, so a caller that must stop wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        ScriptedExercise::answers().push_back(correct);
        MainLessonViewController *page = top();
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->buttonContinue()->isEnabled());
        page->onContinueTap(page->buttonContinue());
        clock_.advance(0.5);
        page->onContinueTap(page->buttonContinue());
        clock_.advance(2);
    }

    // 2 March 2026 is the Monday that opens ISO week 10. The rows dated '2026-3-2' and '2026-10'
    // in the periodic lesson tests depend on this start. Declared before window and root, the
    // clock is also destroyed after them.
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    std::unique_ptr<kit::Window> window_;
    kit::ViewController::Ptr root_;
    std::shared_ptr<LearningUnitLog> attempt_;
};

} // namespace

TEST_F(LessonContainer, ALessonRunsPageByPageToItsResultScreen)
{
    // Kept for the whole test, because page 0 is looked at again once page 1 lies over it.
    std::shared_ptr<MainLessonViewController> first = start();
    // The loops over ten pages and the bar's steps of one tenth rest on this count.
    ASSERT_EQ(manager().getQuizList().size(), 10);
    EXPECT_TRUE(first->animationControllerForPresented(first.get(), root_.get(), root_.get())) << "page 0 zooms in";
    // Lesson 11's quiz types 0, 3, 7, 1, 2, 6, 5, 4 (offline: word tokens), 9, 11 at beginner level.
    const int codes[] = {0, 3, 7, 1, 2, 6, 5, 1, 9, 11};
    // Reads the stars back by comparing each image with the two named ones. A star drawn in thirds
    // matches neither and adds nothing, so it would show up as a list shorter than three.
    const auto names = [](MainLessonViewController *shown) {
        QStringList images;
        for (kit::ImageView *star : shown->livesImageViews())
            for (const char *name : {"star_on", "star_off"})
                if (star->image() == kit::Image::named(Util::getImageByDevice(QLatin1String(name))))
                    images << QLatin1String(name);
        return images;
    };
    // Plain pointers are enough here: the pages stay in the presentation chain after they are
    // left, so the last one can still be asked for the result screen it presents.
    QList<MainLessonViewController *> pages;
    QStringList lastStars; // read while the last page shows them: a page moved on from drops its views
    for (int page = 0; page < 10; ++page) {
        MainLessonViewController *shown = top();
        ASSERT_TRUE(shown) << page;
        pages << shown;
        ASSERT_TRUE(shown->lessonViewController()) << page;
        EXPECT_EQ(shown->lessonViewController()->getQuizType(), codes[page]) << page;
        // The manager's page and the index stored in the attempt move together; after a quit, the
        // attempt's index is what tells how far the learner came.
        EXPECT_EQ(manager().getCurrentPage(), page);
        EXPECT_EQ(attempt_->quizIndex(), page);
        // Shown with animation: the bar has filled this page's share.
        EXPECT_NEAR(shown->progressView()->progress(), (page + 1) / 10.0, 0.011) << page;
        if (page == 1) {
            // No custom animator means the default transition style is used. Page 0 returned one
            // above, for its zoom.
            EXPECT_FALSE(shown->animationControllerForPresented(shown, first.get(), first.get())) << "later pages cross-dissolve";
            EXPECT_EQ(first->view()->subviews().size(), 1) << "page 0 keeps only its background";
        }
        if (page == 9)
            lastStars = names(shown);
        // Pages 2 and 4 are answered wrong, which takes the lives from 5 to 3.
        answer(page != 2 && page != 4);
    }
    // Two wrong answers: stars 3 and 2 are off, star 1 on.
    EXPECT_EQ(lastStars, QStringList({"star_on", "star_off", "star_off"}));
    // Five lives are shown as three stars: 5 lives show 3, 4 show 2, and 3 or fewer show 1. Two
    // wrong answers therefore leave 3 lives and one star, and that star is also the lesson's
    // result.
    EXPECT_EQ(manager().currentLivesCount(), 3);
    EXPECT_EQ(manager().currentShownLivesCount(), 1);
    EXPECT_EQ(ScriptedExercise::feedback().size(), 10);

    // The last page presents the result screen itself, so the result is one step further in the
    // same chain.
    kit::ViewController *result = pages.last()->presentedViewController();
    auto *complete = qobject_cast<MainLessonCompleteViewController *>(result);
    ASSERT_TRUE(complete) << "the result screen follows the last page";
    EXPECT_EQ(complete->stars(), 1);
    EXPECT_EQ(complete->score(), 11);
    EXPECT_EQ(complete->screenSource(), 0);
    // The profile was created in SetUp, so its total is just this lesson's points.
    EXPECT_EQ(UserManager::sharedManager().getScore(), 11) << "the points are added";
    const SQLRows rows = user(QStringLiteral("SELECT finished_count, stars_beginner FROM lesson_complete WHERE lesson_id = 11 AND target_language_id = 2"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("finished_count"), "1");
    EXPECT_EQ(rows[0].value("stars_beginner"), "1");
    // The attempt's result is stored with them, before the result screen plays anything.
    EXPECT_FALSE(complete->resultSequenceStarted());
    EXPECT_EQ(user(QStringLiteral("SELECT stars, score, done, finished FROM learning_unit_log")),
              (SQLRows{{{"stars", "1"}, {"score", "11"}, {"done", "1"}, {"finished", "1"}}}));
}

// A page moved on from keeps no views of its own (the first only its background), its exercise
// screen keeps its view until the screen goes, and a finished lesson leaves nothing behind.
TEST_F(LessonContainer, APageMovedOnFromDeletesItsViewsAndAFinishedLessonLeavesNothing)
{
    // Watches one page without keeping it alive: a QPointer turns null when its view is deleted,
    // and a weak_ptr expires with the last owner. A shared_ptr in this struct would make the
    // checks at the end of the test fail.
    struct Page
    {
        QList<QPointer<kit::View>> own; // what the container built
        QPointer<kit::View> background;
        std::weak_ptr<kit::ViewController> screen;
        QPointer<kit::View> screenView;
        std::weak_ptr<kit::ViewController> container;
    };
    QList<Page> pages;
    // The returned pointer is dropped on purpose: holding it would keep page 0 alive past the
    // dismissal.
    start();
    for (int index = 0; index < 10; ++index) {
        MainLessonViewController *shown = top();
        ASSERT_TRUE(shown && shown->lessonViewController()) << index;
        Page page;
        for (kit::View *view : std::initializer_list<kit::View *>{shown->viewContainer(), shown->headerBlur(), shown->buttonContinue(),
                                                                  shown->progressView(), shown->viewAudioProgress(), shown->viewLivesWrapper(),
                                                                  shown->livesImageViews().value(0)})
            page.own << view;
        // A view that was null from the start would pass as deleted further down, so each one must
        // exist before the page is answered.
        ASSERT_FALSE(page.own.contains(nullptr)) << index;
        // The background is kept apart from the page's other views because page 0 is expected to
        // keep it.
        page.background = shown->imageViewBackground();
        page.screen = shown->lessonViewController()->weak_from_this();
        page.screenView = shown->lessonViewController()->view();
        page.container = shown->weak_from_this();
        pages << page;
        answer(true);
        // answer() has moved on by now, so the views the container built for this page must be
        // gone although the container itself still stands in the chain.
        for (int view = 0; view < page.own.size(); ++view)
            EXPECT_FALSE(page.own[view]) << "page " << index << " view " << view;
        EXPECT_EQ(bool(page.background), index == 0) << "page " << index << ": only the first page keeps its background";
        // The exercise screen outlives the page's own views. Its view still exists but has been
        // taken out of the page, so it has no superview.
        ASSERT_FALSE(page.screen.expired()) << index;
        EXPECT_TRUE(page.screenView) << "page " << index << ": the exercise screen's view is its own";
        EXPECT_FALSE(page.screenView->superview()) << index;
    }
    // lock() works here because the last container is still presented. It holds the container just
    // for this line.
    ASSERT_TRUE(qobject_cast<MainLessonCompleteViewController *>(pages.last().container.lock()->presentedViewController()));

    // The test itself owns none of the pages, so after the dismissal, the manager's reset and two
    // seconds for the transitions, an object that is still there is being held by something else.
    root_->dismissViewController(false);
    manager().resetControllers();
    clock_.advance(2);
    for (int index = 0; index < pages.size(); ++index) {
        EXPECT_TRUE(pages[index].container.expired()) << index;
        EXPECT_TRUE(pages[index].screen.expired()) << index;
        EXPECT_FALSE(pages[index].screenView) << index;
        EXPECT_FALSE(pages[index].background) << index;
    }
}

TEST_F(LessonContainer, EachCheckReturnsTheFeedbackSecondsAndTheFifthWrongAnswerFails)
{
    std::shared_ptr<MainLessonViewController> first = start();
    // The expected seconds are read from the sound files, so replacing a sound does not break the
    // test. The two length checks that follow rule out a file without a length, for which the
    // comparisons would say little.
    const float correct = AudioMng::sharedInstance().getAudioDuration(QStringLiteral("correct.mp3"));
    const float wrong = AudioMng::sharedInstance().getAudioDuration(QStringLiteral("wrong.mp3"));
    const float alert = AudioMng::sharedInstance().getAudioDuration(QStringLiteral("complete_alert.mp3"));
    ASSERT_GT(correct, 0);
    ASSERT_GT(wrong, 0);
    answer(true);
    // Four wrong answers take the lives from 5 to 1, so the next wrong one is the last.
    for (int i = 0; i < 4; ++i)
        answer(false);
    ASSERT_EQ(ScriptedExercise::feedback().size(), 5);
    // A correct answer lasts as long as its sound. A wrong one lasts for its sound, half a second
    // of pause and the alert: sounds of 1 s and 2 s would give 3.5 s.
    EXPECT_NEAR(ScriptedExercise::feedback()[0], correct, 1e-4);
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(ScriptedExercise::feedback()[i], wrong + 0.5f + alert, 1e-4) << i;
    EXPECT_EQ(manager().currentLivesCount(), 1);

    // The fifth wrong answer: no feedback follows, the out-of-lives screen lies over the page.
    MainLessonViewController *page = top();
    // answer() is not used here: its second tap would go to a button that the out-of-lives screen
    // has hidden.
    ScriptedExercise::answers().push_back(false);
    page->onContinueTap(page->buttonContinue());
    clock_.advance(1);
    // -1 stands in place of a duration and tells the exercise that no feedback follows.
    EXPECT_EQ(ScriptedExercise::feedback().last(), -1);
    // The out-of-lives screen is a view inside the page, not a further presented controller, so
    // top() still returns the page and the view is found by its tag.
    kit::View *fail = page->view()->viewWithTag(LessonFailViewController::kRootTag);
    ASSERT_TRUE(fail);
    EXPECT_TRUE(page->buttonContinue()->isHidden());
    // Failing sets both flags, while a quit sets finished alone. The manager lets go of the
    // attempt at the same moment, so later seconds cannot reach it.
    EXPECT_TRUE(attempt_->failed());
    EXPECT_TRUE(attempt_->finished());
    EXPECT_FALSE(manager().currentLearningUnitLog()) << "the failed attempt is closed";
    EXPECT_EQ(user(QStringLiteral("SELECT failed, finished FROM learning_unit_log ORDER BY id")),
              (SQLRows{{{"failed", "1"}, {"finished", "1"}}}))
        << "the failed attempt; the one a redo would play is stored when it starts";

    // Redo: page 0 with three full stars.
    page->restartLesson();
    clock_.advance(1);
    EXPECT_FALSE(page->view()->viewWithTag(LessonFailViewController::kRootTag));
    EXPECT_EQ(manager().getCurrentPage(), 0);
    // A redo builds a new container and does not rewind the old page, so the top has to be fetched
    // again.
    MainLessonViewController *again = top();
    ASSERT_NE(again, page);
    ASSERT_EQ(again->livesImageViews().size(), 3);
    EXPECT_EQ(manager().currentShownLivesCount(), 3);
    EXPECT_EQ(manager().currentLivesCount(), 5);
}

// Needs no fixture: the image name follows from the star's index, the lives and the number of
// stars shown.
TEST(LessonStars, ThreeStarsShowFiveLives)
{
    struct Row
    {
        int lives, shown;
        const char *stars[3];
    };
    // The stars shown are the lives minus 2, but at least 1: 4 lives give 2, and 2 lives give 1.
    // Thirds appear at exactly 2 and 1 lives. At 0 and -1, which a lesson with unlimited hearts
    // can reach, the first star is drawn full again.
    const Row rows[] = {
        {5, 3, {"star_on", "star_on", "star_on"}},         {4, 2, {"star_on", "star_on", "star_off"}},
        {3, 1, {"star_on", "star_off", "star_off"}},       {2, 1, {"star_on_2_thirds", "star_off", "star_off"}},
        {1, 1, {"star_on_1_third", "star_off", "star_off"}}, {0, 1, {"star_on", "star_off", "star_off"}},
        {-1, 1, {"star_on", "star_off", "star_off"}},
    };
    for (const Row &row : rows)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(MainLessonViewController::starImageName(i, row.lives, row.shown), QLatin1String(row.stars[i]))
                << row.lives << " lives, star " << i;
}

TEST_F(LessonContainer, TimeCountedOnAPageIsAddedToTheAttempt)
{
    start();
    // The seconds add up, 2.5 + 1.25 = 3.75, and these values are exact in binary, so they can be
    // compared without a tolerance. The row is read without a save in between, because each
    // addition is stored at once.
    top()->didAddTimeSpentSeconds(2.5);
    top()->didAddTimeSpentSeconds(1.25);
    EXPECT_DOUBLE_EQ(attempt_->timeSpent(), 3.75);
    EXPECT_EQ(user(QStringLiteral("SELECT time_spent FROM learning_unit_log")).at(0).value("time_spent").toDouble(), 3.75);
}

// Stored at the lesson's end, the attempt stays the running one until the result sequence starts:
// the seconds counted until then (the lesson's and the word cloud's) still go to it.
TEST_F(LessonContainer, TheStoredAttemptTakesTheSecondsCountedUntilTheResultSequence)
{
    // The fixture does not start the time counter, so this test does. The start time is read just
    // before time.start(), with no virtual time in between, so both measure the same span.
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    time.setCategoryId(1);
    time.setScreenSource(0);
    const double started = kit::Clock::shared().now();
    time.start();
    start();
    for (int page = 0; page < 10; ++page)
        ASSERT_NO_FATAL_FAILURE(answer(true)) << page;
    auto *complete = qobject_cast<MainLessonCompleteViewController *>(shownOnTop());
    ASSERT_TRUE(complete);
    EXPECT_TRUE(attempt_->finished());
    // The attempt is already finished and stored, but it stays the current one, so the counter
    // still has somewhere to put its seconds.
    EXPECT_EQ(manager().currentLearningUnitLog(), attempt_);

    // Gives the result screen's first step and the word cloud time to come up. The sequence waits
    // for the cloud, so the test dismisses it by hand.
    clock_.advance(LessonCompleteViewController::kStepDelay + 8);
    WordCloudBackgroundView *cloud = complete->wordsBrainMapView()->wordCloudBackgroundViewObject();
    ASSERT_TRUE(cloud);
    cloud->dismissWordCloud();
    // The clock moves in steps of 0.01 s and stops at the step where the sequence starts. That
    // keeps the measured span within the 0.01 s tolerance used below; one long advance would count
    // seconds that the attempt no longer takes.
    ASSERT_TRUE(advanceUntil(clock_, [&] { return complete->resultSequenceStarted(); }, 5, 0.01));
    const double counted = kit::Clock::shared().now() - started;
    EXPECT_EQ(manager().currentLearningUnitLog(), nullptr);
    EXPECT_NEAR(attempt_->timeSpent(), counted, 0.01);
    EXPECT_NEAR(user(QStringLiteral("SELECT time_spent FROM learning_unit_log")).at(0).value("time_spent").toDouble(), counted, 0.01);
    // The counter is a singleton, and left running it would go on counting into the next test.
    time.stop();
}

TEST_F(LessonContainer, WithUnlimitedHeartsTheLessonNeverFailsAndTheFirstStarKeepsItsThirds)
{
    // Test 7 switched on is what gives unlimited hearts. It must be stored before the lesson
    // starts.
    abtests::storeTest(7, true);
    start();
    for (int i = 0; i < 6; ++i)
        answer(false);
    // The lives go on falling below zero, 5 - 6 = -1, while the stars shown stop at 1.
    EXPECT_EQ(manager().currentLivesCount(), -1);
    EXPECT_EQ(manager().currentShownLivesCount(), 1);
    // -1 is what a failing Check returns, so its absence proves that none of the six wrong answers
    // ended the lesson.
    EXPECT_FALSE(ScriptedExercise::feedback().contains(-1.0f));
    MainLessonViewController *page = top();
    EXPECT_FALSE(page->view()->viewWithTag(LessonFailViewController::kRootTag));
    // A new page draws the first star full: the thirds are only for exactly 2 and 1 lives.
    EXPECT_EQ(page->livesImageViews().at(0)->image(), kit::Image::named(Util::getImageByDevice(QStringLiteral("star_on"))));
    EXPECT_EQ(page->livesImageViews().at(1)->image(), kit::Image::named(Util::getImageByDevice(QStringLiteral("star_off"))));
    EXPECT_EQ(manager().getCurrentLessonScore(), 10);
}

TEST_F(LessonContainer, AutoContinueLeavesTheButtonTranslucentOnlyForAnExactAnswer)
{
    // Preference 2 is the automatic continue. It is set before the first page is built.
    PreferencesManager::sharedManager().setPreferenceWithId(2, true);
    start();
    MainLessonViewController *page = top();
    ScriptedExercise::answers().push_back(true);
    page->onContinueTap(page->buttonContinue());
    clock_.advance(1);
    EXPECT_FALSE(page->buttonContinue()->isHidden());
    EXPECT_FALSE(page->buttonContinue()->isEnabled()) << "the exercise continues by itself";
    // The scripted exercise does not continue by itself as a real one would, so the test makes
    // that call in its place.
    page->continueQuiz();
    clock_.advance(2);
    MainLessonViewController *next = top();
    ASSERT_NE(next, page);
    // The same preference with a wrong answer: the button stays enabled, because the learner has
    // to read the correction and tap.
    ScriptedExercise::answers().push_back(false);
    next->onContinueTap(next->buttonContinue());
    clock_.advance(1);
    EXPECT_TRUE(next->buttonContinue()->isEnabled()) << "a wrong answer waits for Continue";
}

TEST_F(LessonContainer, WithSoundEffectsOffTheFeedbackTakesAThirdOfASecond)
{
    // Preference 0 holds the sound effects. With them off the feedback does not follow the sound
    // files, and right and wrong answers take the same 0.3 s.
    PreferencesManager::sharedManager().setPreferenceWithId(0, false);
    start();
    answer(true);
    answer(false);
    EXPECT_EQ(ScriptedExercise::feedback(), QList<float>({0.3f, 0.3f}));
}

TEST_F(LessonContainer, AContinueOnAPageAlreadyContinuedIsIgnored)
{
    start();
    MainLessonViewController *page = top();
    // The three calls that follow come at the same virtual moment. The first checks, the second
    // moves on, and the third finds a page that was already left. If it counted, the lesson would
    // stand on page 2.
    ScriptedExercise::answers().push_back(true);
    page->onContinueTap(page->buttonContinue());
    page->onContinueTap(page->buttonContinue());
    page->continueQuiz(); // an exercise's own continue racing the tap
    clock_.advance(2);
    EXPECT_EQ(manager().getCurrentPage(), 1) << "one page further, not two";
}

namespace {

// Records each state the container reports when it is dismissed, so a test can check both the
// value and how often it was sent.
struct DismissLog : PresentedViewControllerDelegate
{
    void viewWillDismissWithState(qint32 state) override { states << state; }
    QList<qint32> states;
};

} // namespace

TEST_F(LessonContainer, QuittingOnPageFourSendsTheAttemptAndUnwinds)
{
    // The container is given the address of this object, so it is declared first and outlives the
    // dismissal.
    DismissLog opener;
    auto container = std::make_shared<MainLessonViewController>();
    container->setCategoryLessonId(1, 11, true);
    container->setPresentedViewControllerDelegate(&opener);
    root_->presentViewController(container, true);
    clock_.advance(2);
    // Switched off beforehand, so the check at the end shows that quitting brings the microphone
    // back.
    manager().disableMic();
    // Pages 0 to 3 are answered, which leaves the lesson on page index 4, the value expected in
    // the attempt.
    for (int page = 0; page < 4; ++page)
        answer(true);
    MainLessonViewController *page = top();
    // The argument is the alert's button index: 0 is cancel, 1 is quit. Cancel is tried first, as
    // it must leave the lesson as it was.
    page->quitAlertAnswered(0);
    EXPECT_TRUE(root_->presentedViewController()) << "cancel changes nothing";
    page->quitAlertAnswered(1);
    clock_.advance(2);
    EXPECT_FALSE(root_->presentedViewController());
    EXPECT_EQ(attempt_->quizIndex(), 4);
    EXPECT_TRUE(attempt_->finished());
    // A lesson that was quit is finished but not done; a lesson played to its end has both flags.
    EXPECT_FALSE(attempt_->done());
    EXPECT_FALSE(manager().currentLearningUnitLog());
    // Five containers lie in the chain, yet the opener hears of the dismissal once.
    EXPECT_EQ(opener.states, QList<qint32>({0}));
    EXPECT_FALSE(manager().noMic()) << "the microphone is back for the next lesson";
    EXPECT_EQ(user(QStringLiteral("SELECT quiz_index, finished, done FROM learning_unit_log")).at(0),
              (SQLRow{{"quiz_index", "4"}, {"finished", "1"}, {"done", "0"}}));
}

TEST_F(LessonContainer, APeriodicLessonThatIsNotStoredNeverPlaysTheListBeforeIt)
{
    auto container = std::make_shared<MainLessonViewController>();
    container->setCategoryLessonId(1, 11, true);
    // The list of lesson 11 is copied as the one that must still be in place after a load that
    // finds nothing.
    const QList<QVariantMap> lesson = manager().getQuizList();
    auto periodic = std::make_shared<MainLessonViewController>();
    // The daily tables do not exist yet, so the load returns false and leaves both the quiz list
    // and the periodic flag alone.
    EXPECT_FALSE(periodic->loadQuizzesForPeriodicLessonWithType(0)) << "the caller does not present it";
    EXPECT_EQ(manager().getQuizList(), lesson);
    EXPECT_FALSE(manager().isPeriodicLesson());

    // The day is written without leading zeros, '2026-3-2', to match the clock's date. Quizzes
    // 9001 and 9002 belong to lesson 4. Quiz 9003 belongs to lesson 5 and must stay out, so two
    // are expected.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TABLE daily_lesson (id INTEGER PRIMARY KEY, date TEXT, database_id INTEGER)")));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TABLE daily_lesson_quiz (id INTEGER PRIMARY KEY, lesson_id INTEGER, quiz_id INTEGER)")));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO daily_lesson (id, date, database_id) VALUES (4, '2026-3-2', 77)")));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO daily_lesson_quiz (lesson_id, quiz_id) VALUES (4, 9001), (4, 9002), (5, 9003)")));
    EXPECT_TRUE(periodic->loadQuizzesForPeriodicLessonWithType(0));
    ASSERT_EQ(manager().getQuizList().size(), 2);
    EXPECT_EQ(manager().getQuizList().at(1).value("quiz_id"), "9002");
    EXPECT_TRUE(manager().isPeriodicLesson());
    // Loading a periodic lesson also fills the lives up to five.
    EXPECT_EQ(manager().currentLivesCount(), 5);
}

TEST_F(LessonContainer, AWeeklyLessonFinishedWithFiveLivesGivesFortyThreePointsAndRecordsTheWeek)
{
    AppServices::install();
    // Has to follow install(), which registers the app's own exercises over the scripted ones.
    useScriptedExercises();
    // One weekly lesson with two quizzes, stored under the week '2026-10' that contains the
    // clock's day.
    for (const char *sql : {"CREATE TABLE weekly_lesson (id INTEGER PRIMARY KEY, database_id INTEGER NOT NULL DEFAULT 0, date TEXT NOT NULL, "
                            "completed NUMERIC DEFAULT 0)",
                            "CREATE TABLE weekly_lesson_quiz (id INTEGER PRIMARY KEY, lesson_id INTEGER, quiz_id INTEGER)",
                            "CREATE TABLE weekly_quiz (id INTEGER PRIMARY KEY, word_id INTEGER, quiz_type INTEGER, other_word_list TEXT, b NUMERIC)",
                            "INSERT INTO weekly_lesson (id, database_id, date) VALUES (1, 902, '2026-10')",
                            "INSERT INTO weekly_lesson_quiz (lesson_id, quiz_id) VALUES (1, 51), (1, 52)",
                            "INSERT INTO weekly_quiz VALUES (51, 1001, 3, '1002,1003', 0), (52, 1002, 1, '1001', 1)"})
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QString::fromLatin1(sql))) << sql;
    auto container = std::make_shared<MainLessonViewController>();
    container->setCategoryLessonId(-1, 0, false);
    // Type 1 is the weekly lesson, type 0 the daily one. Without this load there would be no
    // quizzes to play, as category -1 and lesson 0 name no ordinary lesson.
    ASSERT_TRUE(container->loadQuizzesForPeriodicLessonWithType(1));
    container->setPeriodicLessonDate(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    root_->presentViewController(container, true);
    clock_.advance(2);
    // Set inside the loop and used after it: the last page stays in the chain beneath the result
    // screen.
    MainLessonViewController *last = nullptr;
    for (int page = 0; page < 2; ++page) {
        last = top();
        ASSERT_TRUE(last && last->lessonViewController()) << page;
        answer(true);
    }
    auto *complete = qobject_cast<PeriodicLessonCompleteViewController *>(last->presentedViewController());
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->score(), 43);
    EXPECT_EQ(complete->stars(), 3);
    EXPECT_EQ(complete->periodicLessonDate(), QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // A weekly lesson is recorded by language and week, not by lesson id, and its own row is
    // marked completed. The ordinary lesson_complete table stays empty.
    EXPECT_EQ(user(QStringLiteral("SELECT target_language_id, date, finished_count FROM weekly_lessons_completed")),
              (SQLRows{{{"target_language_id", "2"}, {"date", "2026-10"}, {"finished_count", "1"}}}));
    EXPECT_EQ(user(QStringLiteral("SELECT completed FROM weekly_lesson")).at(0).value("completed"), "1");
    EXPECT_TRUE(user(QStringLiteral("SELECT id FROM lesson_complete")).isEmpty());
    EXPECT_EQ(UserManager::sharedManager().getScore(), 43);
    EXPECT_EQ(user(QStringLiteral("SELECT stars, score, done, finished FROM learning_unit_log")),
              (SQLRows{{{"stars", "3"}, {"score", "43"}, {"done", "1"}, {"finished", "1"}}}))
        << "stored with the week, before the result screen plays";
    // The callback is static and would outlive this lesson, so it is emptied for the tests that
    // follow.
    MainLessonViewController::setPeriodicLessonEnd({});
}

TEST_F(LessonContainer, TheFlagOpensTheReportFormOverTheExercise)
{
    // The report form comes with the app's services. The scripted exercises are registered again
    // after them.
    AppServices::install();
    useScriptedExercises();
    start();
    MainLessonViewController *page = top();
    LessonViewController *exercise = page->lessonViewController();
    // The answer is wrong on purpose: the report carries the result along, and correctAnswer() is
    // expected to be false below.
    ScriptedExercise::answers().push_back(false);
    page->onContinueTap(page->buttonContinue());
    clock_.advance(1);
    // Sent as a control event, so the button's own wiring is tested along with the form.
    exercise->bugReportButton()->sendActionsForControlEvents(kit::Control::TouchUpInside);
    EXPECT_TRUE(exercise->isBugReportOpen());
    BugReportViewController *form = nullptr;
    // The form is a child controller of the page and is not presented, so it is looked for among
    // the children.
    for (const kit::ViewController::Ptr &child : page->childViewControllers())
        if (auto *found = qobject_cast<BugReportViewController *>(child.get()))
            form = found;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->view()->superview(), page->view());
    EXPECT_EQ(form->view()->frame(), page->view()->bounds()) << "the popup lies over the whole page";
    EXPECT_EQ(form->lessonView(), page->lessonView());
    ASSERT_TRUE(form->bugReport());
    EXPECT_EQ(form->bugReport()->quizId(), exercise->getQuizItem().value("id").toInt());
    EXPECT_FALSE(form->bugReport()->correctAnswer());
    EXPECT_EQ(form->bugReport()->lessonId(), 11);
}

TEST_F(LessonContainer, ALessonWithoutQuizzesKeepsTheBarEmptyAndQuitLeadsOut)
{
    auto container = std::make_shared<MainLessonViewController>();
    container->setCategoryLessonId(1, 999, true); // no such lesson
    root_->presentViewController(container, true);
    clock_.advance(2);
    // With an empty list there is no share of a page to compute, and the bar stays at 0. Check
    // stays disabled too, so quitting is the way out.
    EXPECT_EQ(container->progressView()->progress(), 0);
    EXPECT_FALSE(container->lessonViewController());
    EXPECT_FALSE(container->buttonContinue()->isEnabled());
    container->quitAlertAnswered(1);
    clock_.advance(2);
    EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(LessonContainer, TheActivityNamesTheLessonByCategoryAndIndex)
{
    auto container = std::make_shared<MainLessonViewController>();
    // The path is built from category and index: 7 and 2 give 702, as in 7 * 100 + 2. The lesson
    // id 11 does not appear in it.
    container->setCategoryLessonId(7, 11, false);
    container->setLessonIndex(2);
    container->loadUserActivity();
    const std::optional<kit::UserActivity> activity = kit::UserActivity::current();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType, "com.kvxlabs.activity.category.lesson");
    EXPECT_EQ(activity->webpageURL.path(), "/home/7/lessons/702");
    EXPECT_EQ(activity->userInfo.value("categoryId").toInt(), 7);
}

TEST_F(LessonContainer, PagesAfterAWrongAnswerAndOnTheLastLifeOnEveryDevice)
{
    const std::pair<kit::Device::Class, const char *> devices[] = {
        {kit::Device::Class::Phone, "phone"}, {kit::Device::Class::Phone4, "phone4"}, {kit::Device::Class::Pad, "pad"}};
    for (const auto &[device, name] : devices) {
        // The pages of the previous device go first, while their window still exists. Then the
        // device is switched, and window and root are built anew for its size.
        manager().removeControllers();
        clock_.advance(2);
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        manager().setRootViewController(root_);
        start();

        // One wrong answer: the sad face, the result text and Continue.
        MainLessonViewController *page = top();
        // Just the sizes are compared, since the position depends on where the page places the
        // exercise.
        EXPECT_EQ(page->lessonViewController()->view()->frame().size(), MainLessonViewController::exerciseFrame().size()) << name;
        // The steps of answer() are written out here, because the picture has to be taken between
        // Check and Continue.
        ScriptedExercise::answers().push_back(false);
        page->onContinueTap(page->buttonContinue());
        clock_.advance(4);
        EXPECT_FALSE(page->buttonContinue()->isHidden()) << name;
        EXPECT_EQ(page->defaultLabelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("LESSON_CHECK_FAIL"))) << name;
        EXPECT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("lesson_wrong_%1").arg(QLatin1String(name)))));

        // Three more: the next page shows the last life, one third of the first star.
        page->onContinueTap(page->buttonContinue());
        clock_.advance(2);
        // Together with the first wrong answer this makes four, 5 - 4 = 1 life. start() began a
        // new lesson for this device, so the count does not carry over from the last round.
        for (int i = 0; i < 3; ++i)
            answer(false);
        EXPECT_EQ(manager().currentLivesCount(), 1) << name;
        EXPECT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("lesson_last_life_%1").arg(QLatin1String(name)))));
        // The current device is global, so each round ends on the phone again, and so does the
        // test.
        kit::Device::setCurrent(kit::Device::Class::Phone);
    }
}

// ---- Out of lives ------------------------------------------------------------------------------

namespace {

// The out-of-lives screen is a child controller of the page. Null means that the page has not lost
// its last life.
LessonFailViewController *failScreenOf(MainLessonViewController *page)
{
    for (const auto &child : page->childViewControllers())
        if (auto *fail = qobject_cast<LessonFailViewController *>(child.get()))
            return fail;
    return nullptr;
}

// The presentation layer holds the value at the current moment of an animation, while the layer
// itself may already hold the final one. m11 is the horizontal scale.
double scaleOf(kit::View *view) { return view->layer()->presentation().transform.m11(); }

} // namespace

// Four wrong answers, then the Check of a fifth: the out-of-lives screen over the page.
#define LOSE_THE_LAST_LIFE()                                                                                                   \
    do {                                                                                                                       \
        for (int i = 0; i < 4; ++i)                                                                                            \
            answer(false);                                                                                                     \
        ScriptedExercise::answers().push_back(false);                                                                          \
        top()->onContinueTap(top()->buttonContinue());                                                                         \
        clock_.advance(0);                                                                                                     \
    } while (false)

TEST_F(LessonContainer, TheOutOfLivesPanelPopsInWithTheLosingSound)
{
    start();
    // The macro ends with an advance of zero, which runs what is due without moving time, so the
    // steps below are measured from the start of the panel's animation.
    LOSE_THE_LAST_LIFE();
    MainLessonViewController *page = top();
    LessonFailViewController *fail = failScreenOf(page);
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->view()->tag(), LessonFailViewController::kRootTag);
    EXPECT_EQ(fail->labelMenu()->text(), MultiLang::localizedStringForKey(QStringLiteral("HEARTS_REFILL_END_GAME")));
    EXPECT_EQ(fail->labelRedo()->text(), MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_REDO")));
    // The player keeps the path it last loaded, which tells which sound was chosen even with the
    // audio devices switched off.
    EXPECT_EQ(QFileInfo(AudioMng::sharedInstance().getAudioPlayer()->path()).fileName(), QStringLiteral("end_game_lose.mp3"));
    // 0 -> 1 in 0.3 s, 0.8 at 0.4 s, 1 at 0.5 s, on straight lines.
    const struct
    {
        double at, scale;
    } steps[] = {{0.15, 0.5}, {0.3, 1.0}, {0.35, 0.9}, {0.4, 0.8}, {0.45, 0.9}, {0.5, 1.0}};
    // The table gives times since the panel appeared, but the clock takes differences: from 0.3 to
    // 0.35 it advances by 0.05 s. At 0.35 s the scale is halfway from 1 to 0.8, so 0.9.
    double now = 0;
    for (const auto &step : steps) {
        clock_.advance(step.at - now);
        now = step.at;
        EXPECT_NEAR(scaleOf(fail->endGameView()), step.scale, 0.02) << "at " << step.at << " s";
    }
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("lesson-out-of-lives-phone"))));
}

TEST_F(LessonContainer, RedoAfterAFailedWeeklyLessonCountsItsTimeAsTheWeeklysFromPageZero)
{
    // The periodic lessons' quiz reader comes with the app's services.
    AppServices::install();
    useScriptedExercises();
    // Six quizzes, because five wrong answers are needed to lose and the fifth should not fall on
    // the last page.
    for (const char *sql : {"CREATE TABLE weekly_lesson (id INTEGER PRIMARY KEY, database_id INTEGER NOT NULL DEFAULT 0, date TEXT NOT NULL, "
                            "completed NUMERIC DEFAULT 0)",
                            "CREATE TABLE weekly_lesson_quiz (id INTEGER PRIMARY KEY, lesson_id INTEGER, quiz_id INTEGER)",
                            "CREATE TABLE weekly_quiz (id INTEGER PRIMARY KEY, word_id INTEGER, quiz_type INTEGER, other_word_list TEXT, b NUMERIC)",
                            "INSERT INTO weekly_lesson (id, database_id, date) VALUES (1, 902, '2026-10')",
                            "INSERT INTO weekly_lesson_quiz (lesson_id, quiz_id) VALUES (1, 51), (1, 52), (1, 53), (1, 54), (1, 55), (1, 56)",
                            "INSERT INTO weekly_quiz VALUES (51, 1001, 3, '1002,1003', 0), (52, 1002, 1, '1001', 1), "
                            "(53, 1003, 3, '1001,1002', 0), (54, 1001, 1, '1002', 1), (55, 1002, 3, '1001,1003', 0), "
                            "(56, 1003, 1, '1001', 1)"})
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QString::fromLatin1(sql))) << sql;
    auto container = std::make_shared<MainLessonViewController>();
    container->setCategoryLessonId(-1, 0, false);
    ASSERT_TRUE(container->loadQuizzesForPeriodicLessonWithType(1));
    root_->presentViewController(container, true);
    clock_.advance(2);
    LOSE_THE_LAST_LIFE();
    MainLessonViewController *page = top();
    LessonFailViewController *fail = failScreenOf(page);
    ASSERT_NE(fail, nullptr);
    // Taken before the click, while the out-of-lives screen still exists. The attempt for the redo
    // is already made but not saved, so a learner who ends the game instead leaves no empty row
    // behind.
    const std::shared_ptr<LearningUnitLog> fresh = fail->learningUnitLog();
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->isSaved());
    fail->onRedoClick(fail->buttonRedo());
    clock_.advance(2);
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    // Source 3 and category -1 mark the time as the weekly lesson's. The redo has to set them
    // again, or its seconds would be counted elsewhere.
    EXPECT_EQ(time.screenSource(), 3);
    EXPECT_EQ(time.categoryId(), -1);
    EXPECT_EQ(manager().currentLearningUnitLog(), fresh);
    EXPECT_TRUE(fresh->isSaved()) << "stored as a unit's attempt is when it starts";
    EXPECT_EQ(manager().getCurrentPage(), 0);
    EXPECT_EQ(manager().currentShownLivesCount(), 3);
    time.stop();
}

TEST_F(LessonContainer, EndGameUnwindsTheLessonAndSaysSo)
{
    start();
    // A speaking page gave up on the microphone earlier in the lesson.
    manager().disableMic();
    LOSE_THE_LAST_LIFE();
    LessonFailViewController *fail = failScreenOf(top());
    ASSERT_NE(fail, nullptr);
    fail->onMenuClick(fail->buttonMenu());
    clock_.advance(2);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    // Other events may have been logged during the lesson, so the last one is the one compared.
    const auto events = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().arguments.value(0).toString(), QStringLiteral("LessonFail: End Game"));
    EXPECT_FALSE(TimeSpentManager::sharedTimeSpentManager().shouldCount());
    EXPECT_FALSE(manager().noMic()) << "the next lesson may speak again";
    EXPECT_EQ(user(QStringLiteral("SELECT failed FROM learning_unit_log")), (SQLRows{{{"failed", "1"}}})) << "no attempt nobody played";
}

TEST_F(LessonContainer, OutOfLivesLooks)
{
    // The device is global state, so the current one is remembered and put back after the loop.
    const kit::Device::Class saved = kit::Device::current();
    for (kit::Device::Class device : {kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad}) {
        kit::Device::setCurrent(device);
        kit::Window window(device);
        auto host = std::make_shared<kit::ViewController>();
        window.setRootViewController(host);
        window.makeKeyAndVisible();
        host->view()->setBackgroundColor(QColor(90, 110, 130));
        // The screen can be laid over an ordinary controller, so no lesson has to be played for
        // these pictures. One second is longer than the 0.5 s pop, which leaves the panel at full
        // size.
        LessonFailViewController::showOver(*host, 1, 11);
        clock_.advance(1);
        ASSERT_TRUE(window.renderImage().save(screenshotPath(QStringLiteral("lesson-out-of-lives-") + kit::Device::name(device))));
    }
    kit::Device::setCurrent(saved);
}

// ---- A lesson ended just before the app was killed ----

namespace {

// The killed run: the learner plays lesson 11 to its end with every answer right (three stars) in
// the data folder the test gave; the result screen is up, its sequence has not started.
class LessonEndUntilKilled : public LessonContainer
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(KilledChild::dataFolder().isEmpty()) << "run only by LessonEndKilled";
        // The folder has to be set before the base SetUp, which opens the databases; otherwise
        // this run would not leave its results where the waiting test looks for them.
        kit::AppPaths::setDataDirectory(KilledChild::dataFolder());
        LessonContainer::SetUp();
    }
};

// A guest registered at the local server on the sample course, as a learner who synced before: the
// one-off payloads went long ago, so a sync carries the attempts but not the completion records.
class LessonEndKilled : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // Needed before the check on language 2 and before the guest is registered, since a
        // profile in an inactive language would be skipped when the server replies.
        MultiLang::loadActiveTargetLanguages();
        ASSERT_TRUE(MultiLang::isTargetLanguageActive(2)) << "the reply's profile would be skipped";
        ASSERT_NO_FATAL_FAILURE(registerGuest());
        kit::UserDefaults &defaults = kit::UserDefaults::standard();
        defaults.setBool(true, QStringLiteral("v3_streak"));
        defaults.setBool(false, QStringLiteral("v4_shouldSendProgress"));
        defaults.setBool(true, QStringLiteral("v4.6_weeklyLessonsFixSent"));
        // Written out now, because another process is going to start on this folder and cannot see
        // values held in memory here.
        ASSERT_TRUE(defaults.synchronize());
    }
    static SQLRows completion()
    {
        // The same row is read before and after the sync, so a count or a star taken back by the
        // server's reply would show as a difference.
        return user(QStringLiteral("SELECT started_count, finished_count, stars_beginner FROM lesson_complete "
                                   "WHERE target_language_id = 2 AND lesson_id = 11"));
    }
};

} // namespace

// The prefix keeps GoogleTest from running this on its own. LessonEndKilled starts it by its full
// name in a child process, so a new name here must be changed there too.
TEST_F(LessonEndUntilKilled, DISABLED_EndsALessonAndWaits)
{
    ASSERT_TRUE(GameScore::setLessonStarted(11)); // as the lessons tab does when it opens the lesson
    start();
    for (int page = 0; page < 10; ++page)
        ASSERT_NO_FATAL_FAILURE(answer(true)) << page;
    auto *complete = qobject_cast<MainLessonCompleteViewController *>(shownOnTop());
    ASSERT_TRUE(complete);
    // This is the moment to be killed at: the result screen is up and the results are stored, but
    // nothing of the sequence has run.
    ASSERT_FALSE(complete->resultSequenceStarted());
    KilledChild::reached();
}

// The lesson's end stored points, completion and attempt together, so the restarted app's sync
// sends the attempt finished with its stars, and the server's copy of the completion (built from
// the attempts it has) takes nothing back.
TEST_F(LessonEndKilled, TheNextStartsSyncKeepsTheCompletionAndItsStars)
{
    // The other run has the databases to itself.
    ASSERT_TRUE(ZivSQLiteHelper::closeDatabase());
    // The child gets this test's data folder and plays the whole lesson in it. If it does not
    // reach the agreed point, its output is shown with the failure.
    KilledChild child(QStringLiteral("LessonEndUntilKilled.DISABLED_EndsALessonAndWaits"), kit::AppPaths::dataDirectory());
    ASSERT_TRUE(child.killWhenReached()) << qPrintable(child.output());

    // The app starts again on what the killed run left.
    kit::UserDefaults::resetStandard();
    openBoth();
    manager().reset();
    manager().loadManager();
    // The sync below needs a user the server already knows, which is what registerGuest() in SetUp
    // prepared.
    ASSERT_TRUE(manager().isUserUploaded());
    const SQLRows attempts = user(QStringLiteral("SELECT stars, score, done, finished FROM learning_unit_log WHERE unit_id = '11'"));
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts[0].value("stars"), "3");
    EXPECT_EQ(attempts[0].value("done"), "1");
    EXPECT_EQ(attempts[0].value("finished"), "1");
    // Checked first, because the comparison that follows would also hold if both scores were 0.
    EXPECT_GT(manager().getScore(), 0);
    EXPECT_EQ(attempts[0].value("score").toInt(), manager().getScore()) << "the points went with the attempt";
    // Started once, finished once, three stars. The same value is expected before and after the
    // sync.
    const SQLRows stored{{{"started_count", "1"}, {"finished_count", "1"}, {"stars_beginner", "3"}}};
    EXPECT_EQ(completion(), stored);

    bool synced = false;
    bool failed = false;
    // Either callback ends the wait, so a failed sync is reported at once and not after the time
    // limit. The check on synced then tells the two apart.
    manager().syncUserDataFromFreshStart(true, [&] { synced = true; }, [&] { failed = true; });
    ASSERT_TRUE(settleOn(clock_, [&] { return synced || failed; }));
    ASSERT_TRUE(synced);
    EXPECT_EQ(completion(), stored);
    // Read straight from the server's own store, to see that the attempt arrived there with its
    // stars and not just that the local copy survived.
    const SQLRows onServer = server().store().query(QStringLiteral("SELECT stars, done FROM learning_unit_log WHERE unit_id = '11'"));
    ASSERT_EQ(onServer.size(), 1);
    EXPECT_EQ(onServer[0].value(QStringLiteral("stars")), QStringLiteral("3"));
    EXPECT_EQ(onServer[0].value(QStringLiteral("done")), QStringLiteral("1"));
}
