// The result screen after a lesson, the tutorial lesson or a vocabulary: the level fraction, the
// bookkeeping of every finished unit, the word cloud and the result sequence at virtual time, the
// stars, the upload, the offline layout and the way on from Continue.

#include "ResultScreenTestSupport.h"

#include "support/LogCapture.h"

#include "lesson/CategoryCompleteViewController.h"
#include "lesson/LevelUpViewController.h"
#include "periodic/PeriodicLessonCompleteViewController.h"
#include "progress/LevelScore.h"
#include "progress/views/ChartView.h"
#include "progress/views/HistoryChartView.h"
#include "progress/views/LeaderboardTabViewController.h"
#include "progress/views/LeaderboardTableViewController.h"
#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressLabelsView.h"
#include "progress/views/StreakBubblesView.h"
#include "store/UserDefaultsManager.h"
#include "toolkit/bars/LDProgressView.h"
#include "vocabulary/WordCloudView.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"

namespace resulttest {
namespace {

// ---- The level fraction ----

struct FractionCase
{
    const char *name;
    int current;
    // Points at which the current level begins, the zero of the fraction.
    int levelFrom;
    // Points at which the next level begins, or -1 when there is none.
    int next;
    // Points the finished unit adds; the test also asks for the fraction with 0 in their place.
    int plus;
    float before;
    float after;
};

// Needs no window or user, as scoreProgress is called on the class with plain numbers.
class ResultScreenFraction : public ::testing::TestWithParam<FractionCase> {};

// The fraction is the points gained within the level over the width of the level, capped at 1.
// With 150 points in a level from 100 to 200 it is 50/100 = 0.5, and 30 more give 80/100 = 0.8.
TEST_P(ResultScreenFraction, RunsFromTheLevelsThresholdToTheNext)
{
    const FractionCase &c = GetParam();
    EXPECT_FLOAT_EQ(LessonCompleteViewController::scoreProgress(c.current, c.levelFrom, c.next, 0), c.before);
    EXPECT_FLOAT_EQ(LessonCompleteViewController::scoreProgress(c.current, c.levelFrom, c.next, c.plus), c.after);
}

// The edge rows: 80 more points would give 1.3 and are cut to 1. Equal thresholds would divide by
// zero, so the width counts as 1, giving 0/1 and then 5/1, cut to 1. A score of 90 below a start
// of 100 gives -10/100 = -0.1, which is kept, and 20/100 = 0.2 with the points.
INSTANTIATE_TEST_SUITE_P(Cases, ResultScreenFraction,
                         ::testing::Values(FractionCase{"HalfWayThenFourFifths", 150, 100, 200, 30, 0.5f, 0.8f},
                                           FractionCase{"PastTheNextLevelIsFull", 150, 100, 200, 80, 0.5f, 1.0f},
                                           FractionCase{"NoNextLevelIsFull", 150, 100, -1, 30, 1.0f, 1.0f},
                                           FractionCase{"EqualThresholdsCountAsOnePoint", 100, 100, 100, 5, 0.0f, 1.0f},
                                           FractionCase{"BelowTheLevelHasNoLowerCap", 90, 100, 200, 30, -0.1f, 0.2f}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- What every finished unit does when its result screen loads ----

struct LoadCase
{
    const char *name;
    int source; // -1: a periodic lesson's result screen
};

class ResultScreenLoad : public ResultScreenTest, public ::testing::WithParamInterface<LoadCase> {};

// Takes a snapshot of the stored attempt before the screen is presented and compares it with the
// record afterwards, so a second write while loading would show up as a difference.
TEST_P(ResultScreenLoad, RaisesTheRatingCounterByOneAndLeavesTheStoredAttemptAsItIs)
{
    openWindow();
    startAttempt();
    UserDefaultsManager &defaults = UserDefaultsManager::sharedManager();
    // Starting from 4 tells raising the counter by one apart from setting it to one.
    defaults.setInteger(4, UserDefaultsManager::RatingCompletedUnits);
    std::shared_ptr<LessonCompleteViewController> screen;
    // A periodic screen is built by hand here, with its flag set before it is constructed and its
    // values before storeAttempt(), which has to find stars and score in place.
    if (GetParam().source < 0) {
        controllers().setIsPeriodicLesson(true);
        screen = std::make_shared<PeriodicLessonCompleteViewController>();
        screen->setCategoryLessonId(-1, 0, true);
        screen->setPlusScore(40);
        screen->setStars(2);
        screen->setScore(40);
        screen->storeAttempt();
    } else {
        // Set for both remaining rows, so the plain lesson switches the flag off explicitly.
        controllers().setIsTutorialIntro(GetParam().source == kSourceTutorial);
        screen = make(GetParam().source, 2, 40);
    }
    // Stored whole when the unit ended, before the screen shows.
    const std::optional<LearningUnitLog> atTheEnd = LearningUnitLog::getObjectById(attempt_->objectId());
    // Read back from storage by id, not taken from attempt_, so the following checks prove what
    // was written.
    ASSERT_TRUE(atTheEnd);
    EXPECT_TRUE(atTheEnd->done());
    EXPECT_TRUE(atTheEnd->finished());
    EXPECT_EQ(atTheEnd->stars(), 2);
    EXPECT_EQ(atTheEnd->score(), 40);

    root_->presentViewController(screen, false);
    // No time passes; this gives work that is due at once its turn.
    clock_.advance(0);
    ASSERT_TRUE(screen->isViewLoaded());
    EXPECT_EQ(defaults.getIntegerForUserDefault(UserDefaultsManager::RatingCompletedUnits), 5);
    const std::optional<LearningUnitLog> stored = LearningUnitLog::getObjectById(attempt_->objectId());
    ASSERT_TRUE(stored);
    // Comparing the descriptions covers the fields they print in one go, without listing them
    // here.
    EXPECT_EQ(stored->description(), atTheEnd->description());
}

INSTANTIATE_TEST_SUITE_P(Units, ResultScreenLoad,
                         ::testing::Values(LoadCase{"Lesson", kSourceLesson}, LoadCase{"Tutorial", kSourceTutorial},
                                           LoadCase{"PeriodicLesson", -1}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Points ----

TEST_F(ResultScreenTest, ThePointsAreAddedAfterScoreLevelAndThresholdsWereRead)
{
    // The expected level and thresholds are read before make(), because making the screen adds the
    // points to the user: 25 + 12 = 37 afterwards. The screen has to keep the 25, or its bar would
    // have no earlier value to grow from.
    UserManager &users = UserManager::sharedManager();
    users.addScore(25);
    const int level = users.getLevel();
    const int levelScore = users.getCurrentLevelScore();
    const int next = users.getNextLevelScore();
    auto screen = make(kSourceLesson, 3, 12);
    EXPECT_EQ(screen->currentScore(), 25);
    EXPECT_EQ(screen->currentLevel(), level);
    EXPECT_EQ(screen->currentLevelScore(), levelScore);
    EXPECT_EQ(screen->nextLevelScore(), next);
    EXPECT_EQ(screen->plusScore(), 12);
    EXPECT_EQ(users.getScore(), 37);
}

// ---- The word cloud and the sequence at virtual time ----

TEST_F(ResultScreenTest, TheWordsFlyInAfterOneSecondAndTheSequenceWaitsForTheCloudToBeLeft)
{
    startAttempt();
    show();
    // The checks that follow go through the map, so the test stops here without one.
    ASSERT_TRUE(map());
    EXPECT_TRUE(map()->isWordCloudZoomedIn()) << "opens zoomed into the unit's dot";
    EXPECT_FALSE(screen_->scrollView()->isUserInteractionEnabled());
    // The two advances bracket the delay: 0.02 s before it nothing flies, and 0.02 s after it the
    // words do.
    clock_.advance(MainLessonCompleteViewController::kStepDelay - 0.02);
    // The cloud already exists before its buttons start to move, so the next check is about the
    // animation and not about a missing view.
    ASSERT_TRUE(map()->wordCloudView());
    EXPECT_FALSE(map()->isWordButtonsEntranceAnimating());
    clock_.advance(0.04);
    EXPECT_TRUE(map()->isWordButtonsEntranceAnimating()) << "the words fly 1.0 s after appearing";

    // The words have all flown in: still in the cloud, nothing sent yet.
    for (int step = 0; step < 600 && map()->isWordButtonsEntranceAnimating(); ++step)
        clock_.advance(0.1);
    EXPECT_FALSE(map()->isWordButtonsEntranceAnimating());
    EXPECT_FALSE(screen_->resultSequenceStarted());
    // Waiting first gives an upload that had wrongly started the time to reach the server; without
    // it the empty list would prove little.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(sentLogs().isEmpty());

    leaveWordCloud();
    // Leaving the cloud doesn't start the sequence in the same instant, so the clock is moved on
    // until it does.
    untilSequence();
    ASSERT_TRUE(screen_->resultSequenceStarted());
    EXPECT_FALSE(map()->wordButtonsEntranceAnimationEnabled());
    // The shared current attempt is given up once the sequence starts; attempt_ still holds it, so
    // its result can be checked.
    EXPECT_EQ(controllers().currentLearningUnitLog(), nullptr);
    EXPECT_TRUE(attempt_->finished());
    EXPECT_EQ(attempt_->stars(), 3);
}

// Each step is checked just before and at or after its due time, counted from the start of the
// sequence. Stars fall at 0, 0.4 and 0.8 s, the bar at 1.2, the bubbles at 2.2, the counters at
// 3.2, the scroll at 4.2 and the chart at 5.2. Changing one delay shifts the later times in this
// test as well.
TEST_F(ResultScreenTest, TheSequenceRunsStarsBarBubblesCountersScrollAndChartInTurn)
{
    startAttempt();
    show(kSourceLesson, 3);
    // The flag picks the score without the new points; passing false includes them.
    const float before = screen_->getScoreProgressPercentForCurrentScore(true);
    const float after = screen_->getScoreProgressPercentForCurrentScore(false);
    // Equal fractions would make the growth of the bar invisible to the checks below.
    ASSERT_LT(before, after);
    EXPECT_FLOAT_EQ(screen_->progressViewXP()->progress(), before);
    clock_.advance(10);
    leaveWordCloud();
    untilSequence();
    ASSERT_TRUE(screen_->resultSequenceStarted());
    // Seconds since the sequence started.
    double now = 0;
    // Takes a time since the start and advances by the difference, so calls must come in rising
    // order: at(0.395) followed by at(0.405) moves the clock by 0.01 s.
    const auto at = [&](double t) {
        clock_.advance(t - now);
        now = t;
    };

    // The stars fill one after the other, each after the bounce of the one before (0.4 s).
    EXPECT_EQ(filledStars(), QList<bool>({true, false, false}));
    // The margin of 5 ms on either side pins the step to 0.4 s without depending on the exact
    // tick.
    at(0.395);
    EXPECT_EQ(filledStars(), QList<bool>({true, false, false}));
    at(0.405);
    EXPECT_EQ(filledStars(), QList<bool>({true, true, false}));
    at(0.805);
    EXPECT_EQ(filledStars(), QList<bool>({true, true, true}));

    // After the last bounce (1.2 s) the bar, then one step a second.
    LDProgressView *bar = screen_->progressViewXP();
    at(1.195);
    // The target of the animation is separate from the shown progress: the bar already stands at
    // the earlier fraction, while its target stays 0 until the animation is asked for.
    EXPECT_FLOAT_EQ(float(bar->progressToAnimateTo()), 0.0f) << "the bar waits for the stars";
    at(1.205);
    EXPECT_FLOAT_EQ(float(bar->progressToAnimateTo()), after);

    at(2.195);
    EXPECT_FALSE(screen_->streakBubblesView()->isAnimating());
    at(2.205);
    EXPECT_TRUE(screen_->streakBubblesView()->isAnimating());

    ProgressLabel *words = screen_->progressLabelsView()->progressLabelWords();
    at(3.195);
    EXPECT_FLOAT_EQ(words->getProgressValue(), 0.0f);
    // Sampled 0.7 s into the count, since right after the start the value may still be 0.
    at(3.9);
    EXPECT_GT(words->getProgressValue(), 0.0f) << "the counters count up";

    kit::ScrollView *scroll = screen_->scrollView();
    // The largest offset is the content height less the visible height: 900 points of content in a
    // view of 600 end at 300.
    const double bottom = scroll->contentSize().height() - scroll->bounds().height();
    // If the content fitted the view there would be nothing to scroll, and the offset checks below
    // would mean nothing.
    ASSERT_GT(bottom, 0);
    at(4.195);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), 0);
    at(4.5);
    EXPECT_GT(scroll->contentOffset().y(), 0) << "the scroll to the bottom started";

    ChartView *chart = screen_->historyChartView()->chartView();
    at(5.195);
    EXPECT_TRUE(chart->values().isEmpty());
    at(5.205);
    EXPECT_FALSE(chart->values().isEmpty()) << "the chart draws";
    // Asked for once the chart has its values, and used to find the end of the sequence: 5.2 s
    // plus this duration.
    const double duration = screen_->historyChartView()->getAnimationDuration();
    at(5.195 + duration);
    // The scroll must have reached the bottom before the chart is done, while touches are still
    // held off.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), bottom);
    EXPECT_FALSE(scroll->isUserInteractionEnabled());
    at(5.205 + duration);
    EXPECT_TRUE(scroll->isUserInteractionEnabled()) << "scrolling comes back after the chart";
}

TEST_F(ResultScreenTest, LeavingTheCloudBeforeTheWordsHaveFlownRunsTheSequenceOnce)
{
    startAttempt();
    show();
    // A tenth of a second after the words set off, so the cloud is left in the middle of their
    // flight.
    clock_.advance(MainLessonCompleteViewController::kStepDelay + 0.1);
    ASSERT_TRUE(map()->isWordButtonsEntranceAnimating());
    leaveWordCloud();
    untilSequence();
    ASSERT_TRUE(screen_->resultSequenceStarted());
    // Gives the whole sequence time to pass, so a second start would have shown by the time the
    // logs are counted.
    clock_.advance(15);
    ASSERT_TRUE(settleOn(clock_, [&] { return !sentLogs().isEmpty(); }));
    // The first log alone doesn't prove there is just one; a second upload under way has to arrive
    // before the count.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(sentLogs().size(), 1) << "the attempt goes once";
    // The brain map tells again once the cloud has gone; the sequence stays done.
    screen_->wordButtonsEntranceAnimationDidFinish();
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(sentLogs().size(), 1);
}

// ---- Stars up to the stored best ----

struct StarsCase
{
    const char *name;
    int source;
    int earlier; // stars of an earlier attempt; 0 none
    int now;
    // Expected state of the three stars from first to last after the whole sequence.
    QList<bool> filled;
};

class ResultScreenStars : public ResultScreenTest, public ::testing::WithParamInterface<StarsCase> {};

// The number filled is the larger of the earlier and the present stars: 3 earlier and 1 now fill
// three, 2 earlier and 1 now fill two.
TEST_P(ResultScreenStars, FillInOrderUpToTheStoredBest)
{
    const StarsCase &c = GetParam();
    if (c.earlier > 0) {
        // The two kinds keep their best in different places: a vocabulary under its category, a
        // lesson under its own id.
        if (c.source == kSourceVocabulary)
            GameScore::setVocabularyComplete(kVocabularyCategory, c.earlier);
        else
            GameScore::setLessonComplete(kLesson, c.earlier);
    }
    // The attempt must carry the id under which the earlier result was stored, or the best found
    // would be that of another unit.
    startAttempt(c.source == kSourceVocabulary ? 4 : 0, c.source == kSourceVocabulary ? kVocabularyCategory : kLesson);
    show(c.source, c.now);
    runSequence();
    EXPECT_EQ(filledStars(), c.filled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultScreenStars,
    ::testing::Values(StarsCase{"OneStar", kSourceLesson, 0, 1, {true, false, false}},
                      StarsCase{"TwoStars", kSourceLesson, 0, 2, {true, true, false}},
                      StarsCase{"ThreeStars", kSourceLesson, 0, 3, {true, true, true}},
                      StarsCase{"AnEarlierBetterLessonStillFills", kSourceLesson, 3, 1, {true, true, true}},
                      StarsCase{"AVocabularysBestOverAllAttempts", kSourceVocabulary, 2, 1, {true, true, false}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- The upload ----

struct UploadCase
{
    const char *name;
    const char *fault; // empty: the server takes it
    bool withKey;      // false: the guest made at the first start is not registered yet
    // Whether the upload succeeds; the attempt then leaves local storage, and otherwise stays.
    bool taken;
};

class ResultScreenUpload : public ResultScreenTest, public ::testing::WithParamInterface<UploadCase> {};

// However the upload ends, the compact country list loads after it (its indicator stops), and an
// attempt the server did not take stays for the sync.
TEST_P(ResultScreenUpload, SendsTheFinishedAttemptKeepsItWhenNotTakenAndLoadsTheListEitherWay)
{
    const UploadCase &c = GetParam();
    // Tests the first character, so an empty string installs no fault.
    if (*c.fault)
        server().faults().set(QStringLiteral("/v1/ios/user/progress/add-log"), QString::fromLatin1(c.fault), 1);
    // A server that never answers is given up on after the request's time-out, short here.
    if (QLatin1String(c.fault) == QLatin1String("timeout"))
        manager().setRequestTimeout(std::chrono::milliseconds(300));
    // Removed before the attempt starts, so the user has no key at any point of the flow.
    if (!c.withKey)
        manager().currentUser()->setAuthKey(QString());
    startAttempt();
    show(kSourceLesson, 2, 10);
    ASSERT_TRUE(screen_->leaderboardTabViewController());
    // Kept from before the sequence, so the checks after it follow the very list the screen opened
    // with.
    LeaderboardTableViewController *list = screen_->leaderboardTabViewController()->getCurrentActiveTable();
    runSequence();
    // Demanded in all rows: a refused, unanswered or impossible upload must still release the
    // list.
    ASSERT_TRUE(settleOn(clock_, [&] { return list->isWebDataLoaded(); })) << "the list waits for the upload forever";
    // The list may finish before the last work on the stored attempt does, so the checks on
    // storage wait for both.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(list->indicatorLoading()->isAnimating());
    // Exactly one request shows that the list isn't loaded once with the sequence and again after
    // the upload.
    EXPECT_EQ(requestsTo(QStringLiteral("leaderboard/users")).size(), 1);
    EXPECT_EQ(attemptStored(), !c.taken) << "an attempt not taken is left for the sync";
    // A body reaches the server even when it replies with an error or not at all, so its content
    // is checked in those rows too; without a key there is nothing to read.
    if (c.withKey) {
        ASSERT_FALSE(sentLogs().isEmpty());
        const QJsonObject sent = sentLogs().last();
        EXPECT_EQ(sent.value(QStringLiteral("stars")).toInt(), 2);
        EXPECT_EQ(sent.value(QStringLiteral("score")).toInt(), 10);
        // Going through a variant accepts the flag both as a JSON boolean and as a number.
        EXPECT_TRUE(sent.value(QStringLiteral("done")).toVariant().toBool());
    } else {
        EXPECT_TRUE(requestsTo(QStringLiteral("user/progress/add-log")).isEmpty()) << "no key to send it with";
    }
    EXPECT_TRUE(screen_->scrollView()->isUserInteractionEnabled()) << "the screen goes on";
}

INSTANTIATE_TEST_SUITE_P(Replies, ResultScreenUpload,
                         ::testing::Values(UploadCase{"Taken", "", true, true}, UploadCase{"ServerError", "status-500", true, false},
                                           UploadCase{"NoAnswer", "timeout", true, false},
                                           UploadCase{"GuestNotRegisteredYet", "", false, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// The vocabulary quiz finishes, sends and clears its attempt before its result shows: the compact
// list has no upload to wait for and loads with the sequence, instead of turning its indicator on
// and on.
TEST_F(ResultScreenTest, AVocabularysLeaderboardLoadsWithoutAnAttemptOfItsOwn)
{
    // No attempt is started before this, unlike in the lesson tests; the next line makes sure none
    // was left over.
    show(kSourceVocabulary);
    ASSERT_EQ(controllers().currentLearningUnitLog(), nullptr);
    LeaderboardTabViewController *board = screen_->leaderboardTabViewController();
    ASSERT_TRUE(board);
    LeaderboardTableViewController *list = board->getCurrentActiveTable();
    // The indicator turns from the start, so its stop further down is a real change.
    EXPECT_TRUE(list->indicatorLoading()->isAnimating());
    runSequence();
    // Two waits tell the failures apart: the first fails if the list was not requested, the second
    // if the reply was not taken in.
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("leaderboard/users")).isEmpty(); }));
    ASSERT_TRUE(settleOn(clock_, [&] { return list->isWebDataLoaded(); }));
    EXPECT_FALSE(list->indicatorLoading()->isAnimating());
    EXPECT_TRUE(requestsTo(QStringLiteral("user/progress/add-log")).isEmpty()) << "nothing of its own to send";
}

// Shows the screen twice in one test, first online to measure the full layout, then offline to
// compare with it. The expected heights are thus derived from the layout itself and hold when it
// changes.
TEST_F(ResultScreenTest, OfflineThereIsNoLeaderboardTheContentIsShorterAndNothingIsSent)
{
    startAttempt();
    show();
    const double onlineHeight = screen_->viewScrollViewContent()->frame().height();
    // Measured while the leaderboard is visible, as this is the height the offline content must
    // lose.
    const double wrapper = screen_->viewLeaderboardWrapper()->frame().height();
    LeaderboardTabViewController *board = screen_->leaderboardTabViewController();
    ASSERT_TRUE(board);
    EXPECT_FALSE(screen_->viewLeaderboardWrapper()->isHidden());
    // Only the country list, without the tab bar, in the compact style.
    EXPECT_TRUE(board->viewTabButtonsWrapper()->isHidden());
    ASSERT_TRUE(board->getCurrentActiveTable());
    EXPECT_EQ(board->getCurrentActiveTable(), board->leaderboardTableViewControllerCountry());
    EXPECT_TRUE(board->getCurrentActiveTable()->isLearningUnitCompleteStyle());
    EXPECT_TRUE(board->getCurrentActiveTable()->canLoadDataFromWeb());
    // With the tab bar hidden, the tables move up to the top and leave no gap where it was.
    EXPECT_DOUBLE_EQ(board->scrollViewLeaderboardTables()->frame().top(), 0);
    // Takes the online flow down and lets its dismissal finish before the second screen is
    // presented on the same root.
    controllers().removeControllers();
    clock_.advance(1);

    // Switched off before show(), because the layout and the missing leaderboard are decided when
    // the screen loads.
    Util::setInternetConnectionActive(false);
    startAttempt();
    show();
    EXPECT_EQ(screen_->leaderboardTabViewController(), nullptr);
    EXPECT_TRUE(screen_->viewLeaderboardWrapper()->isHidden());
    EXPECT_DOUBLE_EQ(screen_->viewScrollViewContent()->frame().height(), onlineHeight - wrapper);
    // The scrollable height must shrink together with the content: 1500 with a wrapper of 400
    // becomes 1100 in both, or the end of the page would scroll into empty space.
    EXPECT_DOUBLE_EQ(screen_->scrollView()->contentSize().height(), onlineHeight - wrapper);
    runSequence();
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(requestsTo(QStringLiteral("user/progress/add-log")).isEmpty());
    // The unsent attempt is kept, like one the server refused.
    EXPECT_TRUE(attemptStored());
}

// ---- Continue ----

enum class Way { LevelUp, CategoryFirstTime, CategorySecondTime, Neither, HighestLevel };

struct ContinueCase
{
    const char *name;
    int source;
    // Picks both the stored progress prepared before the screen shows and the outcome expected
    // after Continue.
    Way way;
};

class ResultScreenContinue : public ResultScreenTest, public ::testing::WithParamInterface<ContinueCase>
{
protected:
    // Every lesson of the category done at the current difficulty.
    static void completeCategory()
    {
        const SQLRows lessons = ZivSQLiteHelper::readFromDBForUser(
            false, SQLStatement{QStringLiteral("SELECT id FROM lesson WHERE category_id = ?"), {kLessonCategory}});
        // An empty list would mark nothing and leave the category incomplete, so the cause is
        // reported here.
        ASSERT_FALSE(lessons.isEmpty());
        for (const SQLRow &lesson : lessons)
            GameScore::setLessonComplete(lesson.value(QStringLiteral("id")).toInt(), 3);
    }
};

// Prepares score and category for the row, shows the result, lets its sequence end and taps
// Continue. A following screen receives the delegate and the delegate hears nothing yet; without
// one the delegate is told at once and the flow is taken down.
TEST_P(ResultScreenContinue, LeadsToLevelUpCategoryCompleteOrBack)
{
    const ContinueCase &c = GetParam();
    UserManager &users = UserManager::sharedManager();
    const int points = 11;
    // Leaves the user one point short of the next level: with a threshold of 40 and a score of 0
    // this adds 39, and the unit's 11 points make 50.
    if (c.way == Way::LevelUp)
        users.addScore(users.getNextLevelScore() - users.getScore() - 1);
    // Already above the top threshold, so the unit's points have no further level to reach.
    if (c.way == Way::HighestLevel)
        users.addScore(UserManager::getLevelScoreForLevel(LevelScore::getMaximumLevel()) + 5);
    if (c.way == Way::CategoryFirstTime || c.way == Way::CategorySecondTime)
        completeCategory();
    // The only difference between the two category rows: the mark that its screen was shown.
    if (c.way == Way::CategorySecondTime)
        GameScore::setShownCategoryCompleted(kLessonCategory);
    // Read after the preparation and before show(), which adds the unit's points.
    const int levelBefore = users.getLevel();
    // The vocabulary is that of the lesson's category, so both may complete it.
    show(c.source, 3, points, Device::Phone, kLessonCategory);
    EXPECT_EQ(screen_->lblTitle()->text(),
              MultiLang::localizedStringForKey(c.source == kSourceVocabulary ? QStringLiteral("VOCABULARY_COMPLETED")
                                                                             : QStringLiteral("LESSON_COMPLETED")));
    runSequence();

    // Starts after the sequence, so lines written while the result was running aren't counted.
    LogCapture log;
    kit::testing::Driver(*window_).tap(screen_->buttonContinue());
    clock_.advance(2);
    // The state tells the delegate what was finished: 3 for a vocabulary and 1 for a lesson, the
    // same values the level-up screen passes on.
    const int state = c.source == kSourceVocabulary ? 3 : 1;
    kit::ViewController *presented = screen_->presentedViewController();
    switch (c.way) {
    case Way::LevelUp: {
        auto *levelUp = qobject_cast<LevelUpViewController *>(presented);
        // Also guards the lines below, which use the pointer.
        ASSERT_TRUE(levelUp);
        EXPECT_EQ(levelUp->level(), levelBefore + 1);
        // The source travels along because the level-up screen chooses its own way on from it.
        EXPECT_EQ(levelUp->screenSource(), c.source);
        EXPECT_EQ(levelUp->presentedViewControllerDelegate(), &probe_);
        EXPECT_TRUE(probe_.states.isEmpty());
        // The result screen stays registered beneath the new one, so the whole flow can still be
        // closed together later.
        EXPECT_TRUE(registered(screen_.get()));
        break;
    }
    case Way::CategoryFirstTime: {
        auto *complete = qobject_cast<CategoryCompleteViewController *>(presented);
        ASSERT_TRUE(complete);
        EXPECT_EQ(complete->delegate(), &probe_);
        EXPECT_EQ(complete->getCategoryId(), kLessonCategory);
        // Stored as soon as the screen is presented, which turns the next completion into the
        // second-time case.
        EXPECT_TRUE(GameScore::isShownCategoryCompleted(kLessonCategory));
        EXPECT_TRUE(probe_.states.isEmpty());
        EXPECT_TRUE(registered(screen_.get()));
        break;
    }
    // Three different reasons with one outcome: no screen follows, and the delegate is told before
    // the flow closes.
    case Way::CategorySecondTime:
    case Way::Neither:
    case Way::HighestLevel:
        EXPECT_EQ(presented, nullptr);
        EXPECT_EQ(probe_.states, QList<qint32>({state}));
        EXPECT_EQ(root_->presentedViewController(), nullptr) << "the flow is unwound";
        // The line names the delegate; the second category completion goes back without it.
        EXPECT_EQ(log.lines().filter(QStringLiteral("LESSON COMPLETE: self.delegate: <")).size(), c.way == Way::CategorySecondTime ? 0 : 1);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ResultScreenContinue,
    ::testing::Values(ContinueCase{"LessonLevelUp", kSourceLesson, Way::LevelUp},
                      ContinueCase{"LessonCategoryFirstTime", kSourceLesson, Way::CategoryFirstTime},
                      ContinueCase{"LessonCategorySecondTime", kSourceLesson, Way::CategorySecondTime},
                      ContinueCase{"LessonNeither", kSourceLesson, Way::Neither},
                      ContinueCase{"LessonAtTheHighestLevel", kSourceLesson, Way::HighestLevel},
                      ContinueCase{"VocabularyLevelUp", kSourceVocabulary, Way::LevelUp},
                      ContinueCase{"VocabularyCategoryFirstTime", kSourceVocabulary, Way::CategoryFirstTime},
                      ContinueCase{"VocabularyCategorySecondTime", kSourceVocabulary, Way::CategorySecondTime},
                      ContinueCase{"VocabularyNeither", kSourceVocabulary, Way::Neither}),
    [](const auto &row) { return std::string(row.param.name); });

// Guards the boundary: reaching the threshold counts as the new level, and starting the next unit
// on it must not count again. With a threshold of 40 the units run from 30 to 40 and from 40 to
// 50, and one of them announces.
TEST_F(ResultScreenTest, ALevelReachedExactlyOnItsThresholdIsAnnouncedOnce)
{
    UserManager &users = UserManager::sharedManager();
    users.addScore(users.getNextLevelScore() - users.getScore() - 10);
    // Kept from before the first unit, since afterwards the user reports the threshold of the
    // following level.
    const int threshold = users.getNextLevelScore();
    QList<bool> announced;
    for (int unit = 0; unit < 2; ++unit) {
        startAttempt();
        show(kSourceLesson, 3, 10);
        runSequence();
        kit::testing::Driver(*window_).tap(screen_->buttonContinue());
        clock_.advance(2);
        // False stands for both no screen and another kind of screen.
        announced << (qobject_cast<LevelUpViewController *>(screen_->presentedViewController()) != nullptr);
        // Each unit needs an empty root, so the flow is removed and given time to go before the
        // next one is presented.
        controllers().removeControllers();
        clock_.advance(2);
        ASSERT_EQ(root_->presentedViewController(), nullptr);
        if (unit == 0) {
            // Proves that the first unit really landed on the threshold and not beyond it, which
            // is the case under test.
            EXPECT_EQ(users.getScore(), threshold);
        }
    }
    EXPECT_EQ(announced.count(true), 1) << announced[0] << announced[1];
}

// The first unit jumps over a whole level, the second adds a single point. The first must name the
// level reached and not the one skipped, and the second must stay silent.
TEST_F(ResultScreenTest, PointsThatCrossTwoThresholdsAnnounceTheLevelReachedOnce)
{
    UserManager &users = UserManager::sharedManager();
    const int levelBefore = users.getLevel();
    // The jump needs two levels above the present one.
    ASSERT_GE(LevelScore::getMaximumLevel(), levelBefore + 2);
    // Past the threshold of the level after next.
    const int points = UserManager::getLevelScoreForLevel(levelBefore + 2) - users.getScore() + 1;
    // The level announced after each unit, with 0 for no announcement.
    QList<int> announced;
    // If the level after next begins at 100 and the user has 0, the units bring 101 and 1 points,
    // for scores of 101 and 102.
    for (const int unitPoints : {points, 1}) {
        show(kSourceLesson, 3, unitPoints);
        runSequence();
        kit::testing::Driver(*window_).tap(screen_->buttonContinue());
        clock_.advance(2);
        auto *levelUp = qobject_cast<LevelUpViewController *>(screen_->presentedViewController());
        announced << (levelUp ? levelUp->level() : 0);
        controllers().removeControllers();
        clock_.advance(2);
        ASSERT_EQ(root_->presentedViewController(), nullptr);
    }
    EXPECT_EQ(users.getLevel(), levelBefore + 2);
    EXPECT_EQ(announced, (QList<int>{levelBefore + 2, 0}));
}

// ---- Continue after the tutorial lesson ----

struct TutorialCase
{
    const char *name;
    // True sends Continue to a new home screen; false goes back through the delegate.
    bool introPages;
};

class ResultScreenTutorial : public ResultScreenTest, public ::testing::WithParamInterface<TutorialCase> {};

// Hands the screen the leftovers of the tutorial conversation, checks that they are taken over and
// cleared, and then follows Continue along one of two ways. The checks before the tap are the same
// for both rows.
TEST_P(ResultScreenTutorial, GoesHomeOrBackNeverToLevelUp)
{
    UserManager &users = UserManager::sharedManager();
    // Enough points for a new level: the tutorial never announces it.
    users.addScore(users.getNextLevelScore() - users.getScore() - 1);
    // Starts from a known false, so the true found on the home way is the work of Continue.
    Util::setTutorialCompleted(false);
    // The manager's flags and the conversation's leftovers have to be in place before show(), as
    // the screen gathers its words from them.
    controllers().setIsTutorialIntro(true);
    controllers().setIsIntroABTestActive(GetParam().introPages);
    // The tutorial's conversation went before: its sentences and counts join the lesson's words.
    controllers().setTutorialIntroConversationItems({QVariantMap{{QStringLiteral("sentence_id"), 5101}}});
    controllers().setAddedLearnedWordsCount(2);
    controllers().setAddedLearnedPhrasesCount(1);
    startAttempt();
    // With one point missing, these 11 would announce a level after an ordinary lesson.
    show(kSourceTutorial, 3, 11);
    const QVariantMap learned = screen_->learnedTextResources();
    EXPECT_TRUE(learned.value(QStringLiteral("wordIds")).toList().contains(QVariant(5101)));
    // The counts are handed over as strings, so a reader of the map has to convert them.
    EXPECT_EQ(learned.value(QStringLiteral("addedLearnedWordsCount")).typeId(), QMetaType::QString);
    // At least 2 and not exactly 2, because words of the lesson itself may add to the
    // conversation's count.
    EXPECT_GE(learned.value(QStringLiteral("addedLearnedWordsCount")).toInt(), 2);
    EXPECT_GE(learned.value(QStringLiteral("addedLearnedPhrasesCount")).toInt(), 1);
    // Emptied once taken over; left in place, they would be counted again by the next result
    // screen.
    EXPECT_TRUE(controllers().tutorialIntroConversationItems().isEmpty());
    EXPECT_EQ(controllers().addedLearnedWordsCount(), 0);
    EXPECT_EQ(controllers().addedLearnedPhrasesCount(), 0);
    // The tutorial shows no stars, although three were passed to show().
    for (kit::ImageView *star : screen_->starImageViews())
        EXPECT_TRUE(star->isHidden());
    EXPECT_DOUBLE_EQ(screen_->lblTitle()->frame().y(), 20);
    runSequence();
    kit::testing::Driver(*window_).tap(screen_->buttonContinue());
    // A short step, enough for the tap to act; each way below then waits as long as it needs.
    clock_.advance(0.1);
    EXPECT_EQ(qobject_cast<LevelUpViewController *>(screen_->presentedViewController()), nullptr);
    if (GetParam().introPages) {
        // The home screen is made after a turn through a background queue.
        ASSERT_TRUE(settleOn(clock_, [&] { return window_->rootViewController() != root_.get(); }));
        clock_.advance(1);
        kit::ViewController *home = window_->rootViewController();
        ASSERT_TRUE(home);
        // Checked by class name, which needs no header of the home screen here.
        EXPECT_TRUE(home->inherits("MainViewController"));
        EXPECT_TRUE(Util::isTutorialCompleted());
        EXPECT_FALSE(controllers().isTutorialIntro());
        // The manager lets go of the old root, as the window now shows a controller outside that
        // flow.
        EXPECT_EQ(controllers().rootViewController(), nullptr);
        // The home way replaces the root and so bypasses the delegate.
        EXPECT_TRUE(probe_.states.isEmpty());
    } else {
        clock_.advance(2);
        // Going back reports the same state as an ordinary lesson.
        EXPECT_EQ(probe_.states, QList<qint32>({1}));
        EXPECT_EQ(root_->presentedViewController(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ResultScreenTutorial,
                         ::testing::Values(TutorialCase{"IntroPagesGoHome", true}, TutorialCase{"OtherwiseBack", false}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
} // namespace resulttest
