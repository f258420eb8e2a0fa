// The result screen after a daily or weekly lesson on the built sample course, with a guest at the
// local server, at virtual time (Sunday 6 December 2026, the last day of week 2026-49): the reminder
// moved after today's daily lesson, the weekly lesson offered on Continue after the week's seventh
// daily lesson and started from the offer, the sequence's steps second by second, the rating
// stored with the attempt, the level-up, and how the screen looks.

#include "lesson/ResultScreenTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "lesson/LevelUpViewController.h"
#include "lesson/MainLessonViewController.h"
#include "periodic/PeriodicLessonCompleteViewController.h"
#include "periodic/PeriodicLessonController.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "periodic/records/WeeklyLessonCompleted.h"
#include "progress/LearningUnitLog.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/ChartView.h"
#include "progress/views/HistoryChartView.h"
#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressLabelsView.h"
#include "progress/views/StreakBubblesView.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "speech/AudioMng.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/bars/LDProgressView.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/controls/RatingView.h"
#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"
#include "kit/media/AudioDevices.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/Reachability.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;

// The type numbers that storeLesson, startAttempt and the controllers' periodic lesson type share.
// The attempt's unit type is one higher: a daily lesson is saved as 1 and a weekly one as 2.
constexpr int kDaily = 0;
constexpr int kWeekly = 1;
// Sunday evening, after the reminder's usual time has not yet come.
const QDateTime kNow(QDate(2026, 12, 6), QTime(17, 0));
// kMonday and kWeekKey belong to the week of kNow: 30 November plus six days is Sunday 6 December,
// in week 49. Moving kNow to another week means moving both, or the seeded days and the expected
// key no longer match the clock.
const QDate kMonday(2026, 11, 30);
const QString kWeekKey = QStringLiteral("2026-49");
// The sample course's lesson whose quizzes the stored periodic lessons reuse.
constexpr int kCourseLesson = 11;

// Keeps the time of day, so daysAgo(3) is Thursday 3 December at 17:00, in the same week as kNow.
QDateTime daysAgo(int days) { return kNow.addDays(-days); }
// The first `count` days of the week, from its Monday.
QList<QDate> weekDays(int count)
{
    // weekDays(7) ends on the day of kNow, and weekDays(6) stops at Saturday 5 December, which
    // leaves exactly today undone.
    QList<QDate> days;
    for (int i = 0; i < count; ++i)
        days << kMonday.addDays(i);
    return days;
}

// A test first seeds the completion records, then calls show(), which stores the lesson, saves the
// attempt and presents the screen. runSequence() brings the screen past the word cloud and its
// steps, and tapContinue() leads to the outcome that left() or popupShown() reads. Records seeded
// after show() would come too late for anything the screen reads while it is made.
class PeriodicCompleteTest : public resulttest::ResultScreenFixture<PeriodicLessonCompleteViewController>
{
protected:
    void SetUp() override
    {
        // Before anything runs on the clock.
        kit::Clock::shared().setVirtual(true, kNow);
        ResultScreenFixture::SetUp();
        PeriodicLessonController::checkForTableUpdates();
        // The simulated network status is shared by the whole process, so TearDown takes it back.
        kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWiFi);
        // The reminder test counts the scheduled notifications exactly, so one left by an earlier
        // test in the same process would break it.
        kit::LocalNotificationCenter::shared().cancelAll();
    }
    void TearDown() override
    {
        ResultScreenFixture::TearDown();
        kit::Reachability::setSimulatedStatus(std::nullopt);
        kit::LocalNotificationCenter::shared().cancelAll();
    }

    // The daily lessons of these days are done in the current target language.
    static void completeDays(const QList<QDate> &days)
    {
        // A failing ASSERT in this helper only ends the helper. The calling test records the
        // failure and runs on.
        for (const QDate &day : days) {
            DailyLessonCompleted record;
            record.setTargetLanguage(int(MultiLang::getTargetLanguage()));
            // Noon stands for the day, so the key comes from a time far from either midnight.
            record.setDate(KVXUtilities::getDailyLessonDateString(QDateTime(day, QTime(12, 0))));
            record.setFinishedCount(1);
            ASSERT_TRUE(record.saveObject());
        }
        // The records were saved directly, so the cached daily completions are dropped for the
        // next question to see them. completeWeek has no such step, because the cache dropped here
        // holds daily lessons only.
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
    }
    static void completeWeek(const QString &key)
    {
        WeeklyLessonCompleted record;
        record.setTargetLanguage(int(MultiLang::getTargetLanguage()));
        record.setDate(key);
        record.setFinishedCount(1);
        ASSERT_TRUE(record.saveObject());
    }

    // The stored, valid lesson of the type and key: the quizzes of a lesson of the sample course,
    // so its words are the course's.
    static void storeLesson(int type, const QString &key)
    {
        // The daily and weekly tables differ only in this prefix, so one set of statements serves
        // both types.
        const QString prefix = type == kWeekly ? QStringLiteral("weekly") : QStringLiteral("daily");
        // The lesson stored below is to be the only one, also when a test calls show() a second
        // time.
        PeriodicLessonController::clearPeriodicLessonTables();
        // A table name can't be a bound parameter, so the prefix goes into the text while the
        // values are bound. The key is used twice, as the object id and as the date, and the id of
        // the new row links the quizzes below.
        const qint64 lesson = ZivSQLiteHelper::executeInsert(
            {QStringLiteral("INSERT INTO %1_lesson (object_id, database_id, date, valid) VALUES (?, 1, ?, 1)").arg(prefix), {key, key}});
        ASSERT_GT(lesson, 0);
        const SQLRows quizzes = ZivSQLiteHelper::readFromDBForUser(
            false, SQLStatement{QStringLiteral("SELECT q.word_id, q.quiz_type, q.other_word_list, q.b FROM lesson_quiz AS lq "
                                               "JOIN quiz AS q ON q.id = lq.quiz_id WHERE lq.lesson_id = ?"),
                                {kCourseLesson}});
        // Without this check an empty result would skip the loop and leave a lesson with no
        // quizzes, and the failure would show up much later, in the screen.
        ASSERT_FALSE(quizzes.isEmpty());
        for (const SQLRow &quiz : quizzes) {
            // Each quiz is copied into the periodic table and gets a new id there. The link row
            // below has to use that id, not the course's.
            const qint64 id = ZivSQLiteHelper::executeInsert(
                {QStringLiteral("INSERT INTO %1_quiz (word_id, quiz_type, other_word_list, b) VALUES (?, ?, ?, ?)").arg(prefix),
                 {quiz.value(QStringLiteral("word_id")), quiz.value(QStringLiteral("quiz_type")), quiz.value(QStringLiteral("other_word_list")),
                  quiz.value(QStringLiteral("b"))}});
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO %1_lesson_quiz (lesson_id, quiz_id) VALUES (?, ?)").arg(prefix), {lesson, id}}));
        }
    }

    // The running attempt of the lesson, saved and current, as the starters leave it.
    void startAttempt(int type, const QDateTime &date)
    {
        // The attempt's daily key is padded, such as 2026-12-06, and is made here with its own
        // format, while storeLesson's key comes from getDailyLessonDateString. The weekly key is
        // the same for both, such as 2026-49.
        saveAttempt(type == kWeekly ? 2 : 1,
                    type == kWeekly ? KVXUtilities::getWeeklyLessonDateString(date) : date.toString(QStringLiteral("yyyy-MM-dd")));
    }

    // The lesson of the type and date finished, its screen made (and the attempt stored through
    // it) as the lesson engine makes it, and shown over the lesson's last page.
    PeriodicLessonCompleteViewController *show(int type, const QDateTime &date, int points = 15, Device device = Device::Phone)
    {
        // The window is opened once per test. The device therefore counts only on the first
        // opening: a test that opened the window itself, or calls show() again, keeps the window
        // it has.
        if (!window_)
            openWindow(device);
        storeLesson(type, type == kWeekly ? KVXUtilities::getWeeklyLessonDateString(date) : KVXUtilities::getDailyLessonDateString(date));
        startAttempt(type, date);
        controllers().setIsPeriodicLesson(true);
        controllers().setPeriodicLessonType(type);
        auto screen = std::make_shared<PeriodicLessonCompleteViewController>();
        // The category id -1 is also the one the weekly lesson started from the offer is expected
        // to carry.
        screen->setCategoryLessonId(-1, 0, true);
        screen->setPlusScore(points);
        screen->setPresentedViewControllerDelegate(&probe_);
        screen->setStars(3);
        screen->setScore(points);
        screen->setPeriodicLessonDate(date);
        // Comes after the setters, so the screen has its stars, score and date by the time the
        // attempt is stored through it. From here on the attempt is finished and no longer the
        // current one, as the rating test checks.
        screen->storeAttempt();
        return presentOverLastPage(screen);
    }

    void tap(const kit::View *view) { kit::testing::Driver(*window_).tap(view); }
    void tap(const QPointF &point) { kit::testing::Driver(*window_).tap(point); }
    // Leaves the word cloud once its words have flown in; the sequence starts.
    void leaveWordCloud()
    {
        // The wait covers the step delay and the flight of the words. The Continue button of the
        // cloud is needed next, so a missing one ends the helper here.
        clock_.advance(LessonCompleteViewController::kStepDelay + 8);
        WordCloudBackgroundView *chrome = map()->wordCloudBackgroundViewObject();
        ASSERT_TRUE(chrome && chrome->buttonContinue());
        tap(chrome->buttonContinue());
        // The wait goes in very small steps because the sequence test counts its times from the
        // moment this returns and allows only 5 milliseconds on either side of a step.
        ASSERT_TRUE(advanceUntil(clock_, [&] { return screen_->resultSequenceStarted(); }, 5, 0.001));
    }
    void runSequence()
    {
        leaveWordCloud();
        // The chart, the last step, begins at six seconds, so twelve seconds cover the sequence as
        // long as the chart's animation takes less than the other six.
        clock_.advance(12);
    }
    void tapContinue()
    {
        // The two seconds let the popup or the dismissal finish, since popupShown() wants full
        // opacity and left() wants nothing presented any more.
        tap(screen_->buttonContinue());
        clock_.advance(2);
    }
    // Holds only when the opener was told exactly once, with state 1, and nothing is presented
    // over the root. A second report would fail it too.
    bool left() const { return probe_.states == QList<qint32>({1}) && root_->presentedViewController() == nullptr; }
    bool popupShown() const
    {
        // Both the popup and its background must be fully opaque, so a popup still fading in
        // doesn't count as shown.
        return screen_->viewWeeklyLessonAvailablePopup()->alpha() == 1 && screen_->viewWeeklyLessonAvailablePopupBackground()->alpha() == 1;
    }
};

// ---- The reminder ----

struct ReminderCase
{
    // The name becomes part of the test's name, so it has to be unique and made of letters, digits
    // and underscores only. The same goes for the other case tables.
    const char *name;
    int type;
    int daysAgo;
    bool remindersOn;
    int firesInDays; // -1: nothing scheduled
};

class PeriodicCompleteReminder : public PeriodicCompleteTest, public ::testing::WithParamInterface<ReminderCase> {};

// The reminder is set for 19:30 and the clock stands at 17:00, so the first scheduling falls on
// today. Finishing today's daily lesson has to move it to 7 December at 19:30, and any other
// lesson has to leave it on 6 December.
TEST_P(PeriodicCompleteReminder, MovesToTomorrowOnlyAfterTodaysDailyLesson)
{
    const ReminderCase &c = GetParam();
    Util::setLocalNotificationsEnabled(c.remindersOn);
    Util::setLocalNotificationsTime(QDateTime(kNow.date(), QTime(19, 30)));
    // Scheduled before the lesson ends, so the test sees a reminder being moved and not a first
    // one being made. With reminders off nothing is there, and the finished lesson must not bring
    // one in.
    if (c.remindersOn)
        Util::scheduleLocalNotifications();
    // Showing the result is enough to move the reminder: no step of the sequence runs and Continue
    // isn't tapped.
    show(c.type, daysAgo(c.daysAgo));

    const QList<kit::LocalNotification> scheduled = kit::LocalNotificationCenter::shared().scheduled();
    if (c.firesInDays < 0) {
        EXPECT_TRUE(scheduled.isEmpty());
        return;
    }
    // A new reminder scheduled without cancelling the old one would give two here.
    ASSERT_EQ(scheduled.size(), 1) << "one reminder, replaced";
    EXPECT_EQ(scheduled.first().fireDate, QDateTime(kNow.date().addDays(c.firesInDays), QTime(19, 30)));
    // The moved reminder still repeats every day from its new first date.
    EXPECT_EQ(scheduled.first().repeatInterval, kit::LocalNotification::Repeat::Daily);
}

INSTANTIATE_TEST_SUITE_P(Lessons, PeriodicCompleteReminder,
                         ::testing::Values(ReminderCase{"TodaysDailyLesson", kDaily, 0, true, 1},
                                           ReminderCase{"AnOlderDaysDailyLesson", kDaily, 2, true, 0},
                                           ReminderCase{"TheWeeklyLesson", kWeekly, 0, true, 0},
                                           ReminderCase{"RemindersTurnedOff", kDaily, 0, false, -1}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Continue: the weekly lesson's offer ----

struct OfferCase
{
    const char *name;
    int type;
    QDateTime lessonDate;
    // The days with a completion record. The lesson's own day has to be among them, for the screen
    // doesn't count it by itself: with weekDays(6) and Sunday's lesson on show, no offer is
    // expected.
    QList<QDate> doneDays;
    QString doneWeek; // a weekly lesson done before; empty: none
    bool offered;
};

class PeriodicCompleteOffer : public PeriodicCompleteTest, public ::testing::WithParamInterface<OfferCase> {};

// The offer depends on the week of the lesson's date, on all its seven days being done and on its
// weekly lesson not being done. Each refused row breaks one of the conditions, and Continue then
// leaves at once.
TEST_P(PeriodicCompleteOffer, FollowsTheWeeksDailyLessonsAndItsWeeklyLesson)
{
    const OfferCase &c = GetParam();
    completeDays(c.doneDays);
    if (!c.doneWeek.isEmpty())
        completeWeek(c.doneWeek);
    show(c.type, c.lessonDate);
    runSequence();
    tapContinue();
    if (c.offered) {
        EXPECT_TRUE(popupShown());
        EXPECT_TRUE(probe_.states.isEmpty());
        // The last page still presents the result screen, so the popup lies on it and the opener
        // has heard nothing yet.
        EXPECT_EQ(page_->presentedViewController(), screen_.get()) << "the screen stays";
    } else {
        EXPECT_FALSE(popupShown());
        EXPECT_TRUE(left()) << "straight back, telling the opener";
    }
}

// AnEarlierDayOfACompleteWeek shows that the lesson needn't be Sunday's: Thursday's, done last,
// completes the week as well. In AWeekBeforeTheFirstOf2016 all seven days are done and no weekly
// lesson is, so the date alone holds the offer back.
INSTANTIATE_TEST_SUITE_P(
    Weeks, PeriodicCompleteOffer,
    ::testing::Values(OfferCase{"SeventhDailyLessonOfTheWeek", kDaily, kNow, weekDays(7), {}, true},
                      OfferCase{"AWeekWhoseWeeklyLessonIsDone", kDaily, kNow, weekDays(7), kWeekKey, false},
                      OfferCase{"AWeekWithADayMissing", kDaily, kNow, weekDays(6), {}, false},
                      OfferCase{"AnEarlierDayOfACompleteWeek", kDaily, daysAgo(3), weekDays(7), {}, true},
                      OfferCase{"TheWeeklyLessonItself", kWeekly, kNow, weekDays(7), {}, false},
                      // The week of 28 December 2015 to 3 January 2016 comes before weekly lessons.
                      OfferCase{"AWeekBeforeTheFirstOf2016", kDaily, QDateTime(QDate(2016, 1, 3), QTime(12, 0)),
                                {QDate(2015, 12, 28), QDate(2015, 12, 29), QDate(2015, 12, 30), QDate(2015, 12, 31), QDate(2016, 1, 1),
                                 QDate(2016, 1, 2), QDate(2016, 1, 3)},
                                {},
                                false}),
    [](const auto &row) { return std::string(row.param.name); });

class PeriodicCompleteDecline : public PeriodicCompleteTest, public ::testing::WithParamInterface<bool> {};

// Both ways of declining must end like a Continue without an offer: the opener is told once and
// the screen is gone. The parameter picks the way, true for the button and false for the
// background.
TEST_P(PeriodicCompleteDecline, TheLaterButtonAndTheBackgroundLeave)
{
    completeDays(weekDays(7));
    show(kDaily, kNow);
    runSequence();
    tapContinue();
    ASSERT_TRUE(popupShown());
    if (GetParam()) {
        tap(screen_->buttonWeeklyLessonAvailableContinueLater());
    } else {
        // A corner of the background, away from the popup.
        kit::testing::Driver(*window_).tap(QPointF(4, 4));
    }
    clock_.advance(2);
    EXPECT_TRUE(left());
    // A declined offer must not have asked the server for the weekly lesson.
    EXPECT_TRUE(requestsTo(QStringLiteral("resources/periodic-lesson/weekly/") + kWeekKey).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, PeriodicCompleteDecline, ::testing::Values(true, false),
                         [](const auto &row) { return std::string(row.param ? "Later" : "Background"); });

// Follows the offer from the tap on Start through the download to the weekly lesson, presented
// over the result screen. The checks then cover what the new lesson is handed: its date, its
// delegate, its attempt and the time tracking.
TEST_F(PeriodicCompleteTest, StartingTheOfferFetchesTheWeeklyLessonAndPlaysItOverTheScreen)
{
    completeDays(weekDays(7));
    show(kDaily, kNow);
    runSequence();
    tapContinue();
    ASSERT_TRUE(popupShown());
    tap(screen_->buttonWeeklyLessonAvailableStart());
    // Checked before the clock moves on: the tap itself swaps the Later button for the progress
    // bar, so the offer can't be declined during the download.
    EXPECT_TRUE(screen_->buttonWeeklyLessonAvailableContinueLater()->isHidden());
    EXPECT_FALSE(screen_->viewProgressBarBackground()->isHidden());
    // The lesson appears only once the server's answer has come in, so the test waits for the
    // presentation and not for a fixed time.
    ASSERT_TRUE(settleOn(clock_, [&] { return screen_->presentedViewController() != nullptr; }));
    clock_.advance(1);

    EXPECT_EQ(requestsTo(QStringLiteral("resources/periodic-lesson/weekly/") + kWeekKey).size(), 1);
    EXPECT_DOUBLE_EQ(screen_->viewProgressBarIndicator()->frame().width(), screen_->viewProgressBarBackground()->bounds().width())
        << "the bar followed the download to its end";
    auto *lesson = qobject_cast<MainLessonViewController *>(screen_->presentedViewController());
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->getCategoryId(), -1);
    // The weekly lesson is dated by the first moment of its week, Monday 30 November at 0:00, and
    // not by the Sunday of the daily lesson that led to it.
    EXPECT_EQ(lesson->periodicLessonDate(), QDateTime(kMonday, QTime(0, 0)));
    // The opener's delegate is passed on, so the weekly lesson reports to the same opener when it
    // ends. That's why the probe has no state yet at the end of this test.
    EXPECT_EQ(lesson->presentedViewControllerDelegate(), &probe_);
    EXPECT_TRUE(controllers().isPeriodicLesson());
    EXPECT_EQ(controllers().periodicLessonType(), kWeekly);
    // The result screen stays underneath the new lesson, so it has to be in the controllers' list
    // to be removed together with it.
    bool registered = false;
    for (const auto &each : controllers().controllers())
        registered = registered || each.get() == screen_.get();
    EXPECT_TRUE(registered) << "unwound with the flow";

    // The current attempt is now a new one for the weekly lesson, since the daily one stopped
    // being current when it was stored.
    const std::shared_ptr<LearningUnitLog> attempt = controllers().currentLearningUnitLog();
    ASSERT_TRUE(attempt);
    EXPECT_EQ(attempt->unitType(), 2);
    EXPECT_EQ(attempt->unitId(), kWeekKey);
    EXPECT_TRUE(LearningUnitLog::getObjectById(attempt->objectId()).has_value()) << "saved";
    const TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    // The time is booked on category -2, although the lesson itself carries -1.
    EXPECT_EQ(time.categoryId(), -2);
    EXPECT_EQ(time.screenSource(), 3);
    EXPECT_TRUE(probe_.states.isEmpty());
}

// ---- The seven days and the sequence ----

struct DayCase
{
    const char *name;
    // The column is six minus the days ago: today is 6, three days ago 3, six days ago 0. Eight
    // days ago falls off the row, so no circle is expected.
    int daysAgo;
    int column; // -1: no circle comes in
};

class PeriodicCompleteDays : public PeriodicCompleteTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(PeriodicCompleteDays, TheLessonsDayIsItsColumnOfTheLastSeven)
{
    const DayCase &c = GetParam();
    // Only the lesson's own day is done, so the circle found can't belong to another finished day.
    completeDays({kNow.date().addDays(-c.daysAgo)});
    show(kDaily, daysAgo(c.daysAgo));
    ASSERT_EQ(screen_->dayCircles().size(), 7);
    if (c.column < 0) {
        EXPECT_EQ(screen_->completedDayCircle(), nullptr);
        return;
    }
    EXPECT_EQ(screen_->completedDayCircle(), screen_->dayCircles().at(c.column));
    // Today stands last: the columns run left to right.
    EXPECT_LT(screen_->dayCircles().first()->superview()->frame().x(), screen_->dayCircles().last()->superview()->frame().x());
}

INSTANTIATE_TEST_SUITE_P(Days, PeriodicCompleteDays,
                         ::testing::Values(DayCase{"Today", 0, 6}, DayCase{"ThreeDaysAgo", 3, 3}, DayCase{"SixDaysAgo", 6, 0},
                                           DayCase{"OlderThanTheRow", 8, -1}),
                         [](const auto &row) { return std::string(row.param.name); });

// Each step is checked just before and just after its second: the score bar at one, the streak at
// two, the rings at three, the day at four, the scroll at five and the chart at six. Touches stay
// off until the chart is done.
TEST_F(PeriodicCompleteTest, TheSequenceRunsOneSectionASecondAndTheDayComesInFourth)
{
    completeDays({kNow.date()});
    show(kDaily, kNow);
    // Read before the sequence starts, as the value the bar is expected to animate to at its step.
    const float after = screen_->getScoreProgressPercentForCurrentScore(false);
    kit::View *day = screen_->completedDayCircle();
    ASSERT_TRUE(day);
    EXPECT_EQ(day->transform(), QTransform::fromScale(0, 0)) << "invisible until its step";
    EXPECT_FALSE(screen_->scrollView()->isUserInteractionEnabled());
    leaveWordCloud();
    double now = 0;
    // Takes times counted from the start of the sequence and advances the clock by the difference:
    // at(1.005) after at(0.995) moves it by 0.01 seconds. The calls must therefore come in rising
    // order.
    const auto at = [&](double t) {
        clock_.advance(t - now);
        now = t;
    };

    LDProgressView *bar = screen_->progressViewXP();
    at(0.995);
    EXPECT_FLOAT_EQ(float(bar->progressToAnimateTo()), 0.0f) << "a second after the sound";
    at(1.005);
    EXPECT_FLOAT_EQ(float(bar->progressToAnimateTo()), after);

    at(1.995);
    EXPECT_FALSE(screen_->streakBubblesView()->isAnimating());
    at(2.005);
    EXPECT_TRUE(screen_->streakBubblesView()->isAnimating());

    ProgressLabel *words = screen_->progressLabelsView()->progressLabelWords();
    at(2.995);
    EXPECT_FLOAT_EQ(words->getProgressValue(), 0.0f);
    at(3.9);
    EXPECT_GT(words->getProgressValue(), 0.0f) << "the rings count up";

    // The presentation layer gives the transform as it's being drawn, so the bounce can be
    // followed while it runs.
    EXPECT_EQ(day->layer()->presentation().transform, QTransform::fromScale(0, 0)) << "the day waits for the fourth step";
    at(4.105);
    EXPECT_NE(day->layer()->presentation().transform, QTransform::fromScale(0, 0)) << "the day bounces in";
    at(4.6);
    // Half a second after its step the circle is back at the identity, its full size.
    EXPECT_EQ(day->layer()->presentation().transform, QTransform());

    kit::ScrollView *scroll = screen_->scrollView();
    // The furthest offset is the content's height less the visible height. It must be above zero,
    // since a screen that fits the window would have nowhere to scroll and the checks below would
    // mean nothing.
    const double bottom = scroll->contentSize().height() - scroll->bounds().height();
    ASSERT_GT(bottom, 0);
    at(4.995);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), 0);
    at(5.3);
    EXPECT_GT(scroll->contentOffset().y(), 0) << "the scroll to the bottom started";

    ChartView *chart = screen_->historyChartView()->chartView();
    at(5.995);
    EXPECT_TRUE(chart->values().isEmpty());
    at(6.005);
    EXPECT_FALSE(chart->values().isEmpty()) << "the chart draws";
    const double duration = screen_->historyChartView()->getAnimationDuration();
    // The chart starts at six seconds, so this is 5 milliseconds before its end: the scroll has
    // arrived, but touches are still off.
    at(5.995 + duration);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), bottom);
    EXPECT_FALSE(scroll->isUserInteractionEnabled());
    at(6.005 + duration);
    EXPECT_TRUE(scroll->isUserInteractionEnabled()) << "touches come back after the chart";
}

// ---- The rating ----

TEST_F(PeriodicCompleteTest, TheRatingTravelsWithTheAttempt)
{
    show(kDaily, kNow);
    EXPECT_EQ(screen_->viewRating()->maxRating(), 5);
    EXPECT_TRUE(screen_->viewRating()->halfRatings());
    EXPECT_TRUE(screen_->viewRating()->isEditable());
    runSequence();
    // Stored when the lesson ended, not yet sent: the learner can only rate from now on.
    EXPECT_TRUE(attempt_->finished());
    EXPECT_EQ(controllers().currentLearningUnitLog(), nullptr);
    // Pending work is let finish first, so the empty list means that nothing was sent and not that
    // it was still on its way.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(sentLogs().isEmpty());

    // A tap between the third and fourth star's middle: three and a half stars.
    kit::RatingView *rating = screen_->viewRating();
    // The sequence left the screen scrolled to the bottom. The tap goes to a point in the window,
    // so the stars have to be in view first.
    screen_->scrollView()->scrollRectToVisible(rating->convertRect(rating->bounds(), screen_->scrollView()), false);
    // With five stars, 0.66 of the width is 3.3 stars in, the left half of the fourth, which gives
    // 3.5.
    tap(rating->convertPoint(QPointF(rating->bounds().width() * 0.66, rating->bounds().height() / 2), nullptr));
    EXPECT_DOUBLE_EQ(rating->rating(), 3.5);
    EXPECT_DOUBLE_EQ(attempt_->rating(), 3.5);
    // Read back from the database, so it shows that the tap saved the rating and didn't just
    // change the attempt in memory.
    const std::optional<LearningUnitLog> stored = LearningUnitLog::getObjectById(attempt_->objectId());
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->rating(), 3.5) << "saved at once, so a sync would carry it too";

    tapContinue();
    ASSERT_TRUE(settleOn(clock_, [&] { return !sentLogs().isEmpty(); }));
    // One log only: the rating doesn't cause a second sending of the same attempt.
    EXPECT_EQ(sentLogs().size(), 1);
    EXPECT_DOUBLE_EQ(sentLogs().last().value(QStringLiteral("rating")).toDouble(), 3.5);
    EXPECT_EQ(sentLogs().last().value(QStringLiteral("unit_type")).toInt(), 1);
}

// ---- Leaving: the level-up ----

struct LevelCase
{
    const char *name;
    // For a threshold of T and 15 points, -1 starts the user at T - 16 and aims at T - 1, while 4
    // starts at T - 11 and aims at T + 4.
    int fromNext; // the score after the lesson, from the next level's threshold
    bool levelUp;
};

class PeriodicCompleteLevel : public PeriodicCompleteTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(PeriodicCompleteLevel, AnnouncesTheNextLevelWhenThePointsReachIt)
{
    const LevelCase &c = GetParam();
    UserManager &users = UserManager::sharedManager();
    const int points = 15;
    // addScore adds to the score, so the present score is taken off to land on the wanted one. The
    // start lies below the threshold in both cases, so the level read next is the one before the
    // lesson.
    users.addScore(users.getNextLevelScore() + c.fromNext - points - users.getScore());
    const int levelBefore = users.getLevel();
    // A weekly lesson is never followed by the weekly offer in these tests, so Continue leads
    // straight to the level-up or out.
    show(kWeekly, kNow, points);
    runSequence();
    tapContinue();
    auto *levelUp = qobject_cast<LevelUpViewController *>(screen_->presentedViewController());
    if (!c.levelUp) {
        EXPECT_EQ(levelUp, nullptr);
        EXPECT_TRUE(left());
        return;
    }
    ASSERT_TRUE(levelUp);
    EXPECT_EQ(levelUp->level(), levelBefore + 1);
    EXPECT_EQ(levelUp->screenSource(), 2);
    EXPECT_EQ(levelUp->presentedViewControllerDelegate(), &probe_);
    // The level-up now holds the delegate, so the opener isn't told until that screen has been
    // dealt with.
    EXPECT_TRUE(probe_.states.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scores, PeriodicCompleteLevel,
                         ::testing::Values(LevelCase{"OnePointShort", -1, false}, LevelCase{"PastTheThreshold", 4, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// The first lesson goes from T - 15 to exactly T, which must count as reaching the level. The
// second starts at T, and a check that took the starting score for a new arrival would announce
// the level again.
TEST_F(PeriodicCompleteTest, ALevelReachedExactlyOnItsThresholdIsAnnouncedOnce)
{
    UserManager &users = UserManager::sharedManager();
    const int points = 15;
    users.addScore(users.getNextLevelScore() - points - users.getScore());
    int announced = 0;
    for (int lesson = 0; lesson < 2; ++lesson) {
        show(kDaily, daysAgo(lesson), points);
        runSequence();
        tapContinue();
        if (qobject_cast<LevelUpViewController *>(screen_->presentedViewController()))
            ++announced;
        // Takes down whatever the round left, a level-up or nothing, so the second show() starts
        // from a bare root.
        controllers().removeControllers();
        clock_.advance(2);
        ASSERT_EQ(root_->presentedViewController(), nullptr);
    }
    EXPECT_EQ(announced, 1);
}

// ---- Looks ----

class PeriodicCompleteLooks : public PeriodicCompleteTest, public ::testing::WithParamInterface<Device> {};

TEST_P(PeriodicCompleteLooks, MidSequenceAtItsEndAndTheWeeklyOffer)
{
    const Device device = GetParam();
    const QString name = kit::Device::name(device);
    UserManager::sharedManager().addScore(60);
    completeDays(weekDays(7));
    // Opened here for the given device, and show() then keeps this window.
    openWindow(device);
    show(kDaily, kNow, 15, device);
    screen_->viewRating()->setRating(3.5);
    leaveWordCloud();
    // The circle of the day comes in at four seconds and is at full size by 4.6, so the picture
    // catches it on its way.
    clock_.advance(4.2);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("periodic-complete-mid-") + name)));
    // Well past the chart's end, with the screen scrolled to its bottom.
    clock_.advance(12);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("periodic-complete-bottom-") + name)));
    // Jumps without animation, which works only now that the sequence no longer scrolls by itself.
    screen_->scrollView()->setContentOffset(QPointF(0, 0), false);
    clock_.advance(0.1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("periodic-complete-top-") + name)));
    tapContinue();
    ASSERT_TRUE(popupShown());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("periodic-complete-weekly-offer-") + name)));
}

INSTANTIATE_TEST_SUITE_P(Devices, PeriodicCompleteLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
