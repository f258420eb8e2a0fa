// Recording a finished daily or weekly lesson on the stored lesson's key; the done tests, the weekly
// unlock, the last seven days and the weeks they count in.

#include "store/StoreTestSupport.h"

#include "periodic/PeriodicLessonController.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/testing/VirtualClock.h"

using storetest::MigratedStoreTest;

namespace {

// Gives each test a migrated store, target language 2 and empty daily and weekly lesson tables.
// The tests put lessons or completion rows in by SQL and then ask the controller or the cache.
class PeriodicCompletion : public MigratedStoreTest
{
protected:
    void SetUp() override
    {
        MigratedStoreTest::SetUp();
        // markDailyDone writes its rows for language 2, so the current language has to be the same
        // for them to count.
        MultiLang::setTargetLanguage(2);
        // The cache manager is shared, so answers from an earlier test's database are dropped.
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
        // The fixture makes the lesson tables itself, with just the columns these tests need. The
        // completion tables already come with the migrated store.
        for (const char *type : {"daily", "weekly"})
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                QStringLiteral("CREATE TABLE %1_lesson (id INTEGER PRIMARY KEY, database_id INTEGER NOT NULL DEFAULT 0, date TEXT NOT NULL, "
                               "completed NUMERIC DEFAULT 0)")
                    .arg(QLatin1String(type))));
    }
    // Ordered by id, so rows compare in the order in which they were first recorded.
    static SQLRows completedRows(const char *table)
    {
        return user(QStringLiteral("SELECT target_language_id, date, finished_count FROM %1 ORDER BY id").arg(QLatin1String(table)));
    }
};

} // namespace

// Type 0 is the daily and type 1 the weekly lesson. Two finishes in language 2 make one row with a
// count of 2, and a third in language 4 makes a row of its own with 1. The date comes from the
// stored lesson, not from the clock.
TEST_F(PeriodicCompletion, EachFinishCountsOnceMoreOnTheStoredKeyInTheCurrentLanguage)
{
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO daily_lesson (database_id, date) VALUES (501, '2026-3-2')")));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO weekly_lesson (database_id, date) VALUES (902, '2026-10')")));
    EXPECT_EQ(PeriodicLessonController::latestDateStringForLessonWithType(0), "2026-3-2");
    // The id is the lesson's database_id, not the id of its row.
    EXPECT_EQ(PeriodicLessonController::getLessonDatabaseIdWithType(1), 902);

    PeriodicLessonController::setCompletedLessonWithType(0);
    PeriodicLessonController::setCompletedLessonWithType(0);
    MultiLang::setTargetLanguage(4);
    PeriodicLessonController::setCompletedLessonWithType(0);
    PeriodicLessonController::setCompletedLessonWithType(1);

    EXPECT_EQ(completedRows("daily_lessons_completed"),
              (SQLRows{{{"target_language_id", "2"}, {"date", "2026-3-2"}, {"finished_count", "2"}},
                       {{"target_language_id", "4"}, {"date", "2026-3-2"}, {"finished_count", "1"}}}));
    EXPECT_EQ(completedRows("weekly_lessons_completed"), (SQLRows{{{"target_language_id", "4"}, {"date", "2026-10"}, {"finished_count", "1"}}}));
    EXPECT_EQ(user(QStringLiteral("SELECT completed FROM daily_lesson")).at(0).value("completed"), "1");
    // Language 2 is named in the call, so the answer holds although the current language is 4 by
    // now.
    EXPECT_TRUE(CacheManager::sharedManager().isDailyLessonCompleted(QStringLiteral("2026-3-2"), 2));
}

// With no stored lesson there's no key to record under, so the call writes a log line and leaves
// the table empty. The id of a missing lesson is 0.
TEST_F(PeriodicCompletion, WithoutAStoredLessonNothingIsRecorded)
{
    // Has to exist before the call, or the line would be missed.
    LogCapture log;
    PeriodicLessonController::setCompletedLessonWithType(0);
    EXPECT_TRUE(completedRows("daily_lessons_completed").isEmpty());
    EXPECT_EQ(PeriodicLessonController::getLessonDatabaseIdWithType(0), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("PERIODIC LESSON: no stored daily lesson to record as completed")));
}

namespace {

// The daily lessons done, by key, in the current target language (2).
void markDailyDone(const QStringList &keys, int finishedCount = 1)
{
    // A count of 0 makes a row that exists without a finish, which the done tests and the last
    // seven days treat differently.
    for (const QString &key : keys)
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO daily_lessons_completed(target_language_id, date, finished_count) VALUES (2, ?, ?)"), {key, finishedCount}}));
    // Rows written by SQL go past the cache, so without this the controller could answer from
    // before they existed.
    CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
}

// The keys come from the same function the app uses, for count days in a row from the first.
QStringList dailyKeys(QDate first, int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys << KVXUtilities::getDailyLessonDateString(QDateTime(first.addDays(i), QTime(12, 0)));
    return keys;
}

struct UnlockCase
{
    const char *name;
    QDate today;
    // Offsets from the Monday, so 3 is Thursday 5 March. The list mustn't hold a day twice, since
    // its size is the expected number of done days.
    QList<int> doneDays; // 0 is Monday 2 March 2026
    bool active;
};

class WeeklyUnlock : public PeriodicCompletion, public ::testing::WithParamInterface<UnlockCase> {};

} // namespace

// The week is the same in all cases and only today and the done days change. The done days are
// counted correctly even when the lesson stays locked.
TEST_P(WeeklyUnlock, NeedsEveryDayOfTheWeek)
{
    const UnlockCase &c = GetParam();
    // Holds the time for the rest of the test, so it's set before the controller is asked.
    kit::testing::VirtualClock clock(QDateTime(c.today, QTime(9, 0)));
    const QDate monday(2026, 3, 2);
    QStringList done;
    for (int day : c.doneDays)
        done << dailyKeys(monday.addDays(day), 1);
    markDailyDone(done);
    PeriodicLessonController controller;
    const QDateTime week(monday, QTime(0, 0));
    EXPECT_EQ(controller.isWeeklyLessonActiveForDate(week), c.active);
    EXPECT_EQ(controller.getCompletedDailyLessonDatesForWeeklyLessonWithDate(week).size(), c.doneDays.size());
    // The week lists all its days up to Sunday, also when today is only Wednesday 4 March.
    EXPECT_EQ(controller.getDailyLessonDatesForWeeklyLessonWithDate(week).last().date(), QDate(2026, 3, 8));
}

// In sunday_still_to_come today is Saturday with six days done: having done every day so far isn't
// enough.
INSTANTIATE_TEST_SUITE_P(Weeks, WeeklyUnlock,
                         ::testing::Values(UnlockCase{"all_seven", QDate(2026, 3, 20), {0, 1, 2, 3, 4, 5, 6}, true},
                                           UnlockCase{"thursday_missing", QDate(2026, 3, 20), {0, 1, 2, 4, 5, 6}, false},
                                           UnlockCase{"sunday_still_to_come", QDate(2026, 3, 7), {0, 1, 2, 3, 4, 5}, false},
                                           UnlockCase{"none", QDate(2026, 3, 4), {}, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// A row alone doesn't make a lesson done, its count must be above 0. The weekly answer follows the
// UPDATE at once, with no cache to drop, and is bound to the current language.
TEST_F(PeriodicCompletion, ALessonFinishedWithACountOfNoneIsNotDone)
{
    markDailyDone({QStringLiteral("2026-3-2")}, 0);
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        QStringLiteral("INSERT INTO weekly_lessons_completed(target_language_id, date, finished_count) VALUES (2, '2026-10', 0)")));
    PeriodicLessonController controller;
    EXPECT_FALSE(controller.isDailyLessonCompletedForDate(QStringLiteral("2026-3-2")));
    EXPECT_FALSE(controller.isWeeklyLessonCompletedForDate(QStringLiteral("2026-10")));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("UPDATE weekly_lessons_completed SET finished_count = 1")));
    EXPECT_TRUE(controller.isWeeklyLessonCompletedForDate(QStringLiteral("2026-10")));
    MultiLang::setTargetLanguage(4);
    EXPECT_FALSE(controller.isWeeklyLessonCompletedForDate(QStringLiteral("2026-10"))) << "another language's record";
}

// February 2026 has 28 days, so the seven days ending on 1 March start on 23 February. The clock
// stands half an hour after midnight, when today must already count as the first.
TEST_F(PeriodicCompletion, OnTheFirstOfAMonthTheLastSevenDaysReachBack)
{
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 1), QTime(0, 30)));
    // Done: 1 March, 26 February, and a day before the seven (22 February); a row of the first
    // with a finished count of 0 still counts here.
    markDailyDone({QStringLiteral("2026-3-1"), QStringLiteral("2026-2-26"), QStringLiteral("2026-2-22")});
    // A row with a count of 0 shows as done here, unlike in isDailyLessonCompletedForDate.
    markDailyDone({QStringLiteral("2026-2-24")}, 0);
    const QMap<QDateTime, bool> latest = PeriodicLessonController::getLatestCompletedLessons();
    QStringList shown;
    // The map is sorted by its keys, so the days come out oldest first. Each key is at noon of its
    // day.
    for (auto it = latest.begin(); it != latest.end(); ++it) {
        EXPECT_EQ(it.key().time(), QTime(12, 0));
        shown << QStringLiteral("%1 %2").arg(it.key().date().toString(Qt::ISODate)).arg(it.value() ? "done" : "-");
    }
    // The finished 22 February is missing, as it lies one day before the first of the seven.
    EXPECT_EQ(shown, (QStringList{"2026-02-23 -", "2026-02-24 done", "2026-02-25 -", "2026-02-26 done", "2026-02-27 -", "2026-02-28 -",
                                  "2026-03-01 done"}));
}

TEST_F(PeriodicCompletion, ClearingProgressForgetsEveryCompletion)
{
    markDailyDone({QStringLiteral("2026-3-2")});
    PeriodicLessonController controller;
    // This question also fills the cache, so the one after the clearing would still say yes if
    // only the rows were deleted.
    ASSERT_TRUE(controller.isDailyLessonCompletedForDate(QStringLiteral("2026-3-2")));
    PeriodicLessonController::clearPeriodicLessonProgress();
    EXPECT_FALSE(controller.isDailyLessonCompletedForDate(QStringLiteral("2026-3-2"))) << "the cache forgets too";
    EXPECT_TRUE(completedRows("daily_lessons_completed").isEmpty());
}

TEST(PeriodicWeeks, WeeksBeginOnMondayAndWeekOneHoldsFourDays)
{
    struct Case
    {
        QDate day;
        QDate monday;
        int week;
        // The year the week belongs to, which can differ from the day's own year around New Year.
        int year;
    };
    // A week belongs to the year that holds at least four of its days. The week of 28 December
    // 2015 has four days in 2015, so 1 January 2016 is in week 53 of 2015. The week of 31 December
    // 2018 has six days in 2019 and is that year's week 1.
    for (const Case &c : {Case{QDate(2016, 1, 1), QDate(2015, 12, 28), 53, 2015}, Case{QDate(2016, 1, 4), QDate(2016, 1, 4), 1, 2016},
                          Case{QDate(2017, 1, 1), QDate(2016, 12, 26), 52, 2016}, Case{QDate(2018, 12, 31), QDate(2018, 12, 31), 1, 2019},
                          Case{QDate(2017, 3, 5), QDate(2017, 2, 27), 9, 2017}}) {
        // Late in the evening, so the time of day has to be cut off to reach Monday at 0:00.
        const QDateTime date(c.day, QTime(23, 30));
        EXPECT_EQ(PeriodicLessonController::firstDayOfWeek(date), QDateTime(c.monday, QTime(0, 0))) << qPrintable(c.day.toString());
        EXPECT_EQ(PeriodicLessonController::weekOfYear(date), c.week) << qPrintable(c.day.toString());
        EXPECT_EQ(PeriodicLessonController::yearForWeekOfYear(date), c.year) << qPrintable(c.day.toString());
        // The two checks lie two minutes apart on either side of Monday's midnight, so the week
        // has to change exactly there.
        EXPECT_TRUE(PeriodicLessonController::isSameWeek(date, QDateTime(c.monday, QTime(0, 1))));
        EXPECT_FALSE(PeriodicLessonController::isSameWeek(date, QDateTime(c.monday.addDays(-1), QTime(23, 59))));
    }
}
