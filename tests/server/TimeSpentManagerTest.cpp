/*
 * Checks how learning time is counted, stored, estimated and merged with the server's copy. A test
 * picks a category and a screen source, starts the shared manager, moves the virtual clock and
 * stops; the interval is then added to one column of the time_spent row for the current language,
 * category and difficulty. The source chooses the column. Without a profile the difficulty is 1,
 * and the fixture sets language 2, which is why many expected rows lie there.
 */
#include "ServerTestSupport.h"

#include "server/TimeSpent.h"
#include "store/BaseJSONAdapter.h"

#include <QJsonDocument>

using servertest::ServerTest;

namespace {

struct Counted : TimeSpentManagerDelegate
{
    void didAddTimeSpentSeconds(double seconds) override { intervals << seconds; }
    QList<double> intervals;
};

// Category and source are set before start, and stop stores the interval. Both stay set
// afterwards, so a test can call start again and count in the same place.
void countFor(int category, int source, double seconds, kit::testing::VirtualClock &clock)
{
    TimeSpentManager &manager = TimeSpentManager::sharedTimeSpentManager();
    manager.setCategoryId(category);
    manager.setScreenSource(source);
    manager.start();
    clock.advance(seconds);
    manager.stop();
}

} // namespace

struct SourceCase { const char *name; int source; const char *column; int category; };
class TimeSpentSources : public ServerTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(TimeSpentSources, FirstIntervalInsertsItsOwnColumnAndLaterOnesAddToIt)
{
    const SourceCase &row = GetParam();
    countFor(row.category, row.source, 30, clock_);
    for (const char *name : {"lessons", "conversations", "vocabularies"})
        EXPECT_DOUBLE_EQ(column(QString::fromLatin1(name), 2, row.category, 1), qstrcmp(name, row.column) == 0 ? 30.0 : 0.0) << name;
    countFor(row.category, row.source, 12.5, clock_);
    EXPECT_DOUBLE_EQ(column(QString::fromLatin1(row.column), 2, row.category, 1), 42.5);
    EXPECT_EQ(user(QStringLiteral("SELECT id FROM time_spent")).size(), 1);
}

// The sources are written as numbers, so they pin the values of the manager's enumerators. 0 to 3
// share the lessons column and are told apart by category: 0 for the tutorial, -1 for daily, -2
// for weekly.
INSTANTIATE_TEST_SUITE_P(Sources, TimeSpentSources, ::testing::Values(
    SourceCase{"lesson", 0, "lessons", 2}, SourceCase{"tutorial", 1, "lessons", 0}, SourceCase{"daily", 2, "lessons", -1},
    SourceCase{"weekly", 3, "lessons", -2}, SourceCase{"conversation", 4, "conversations", 2},
    SourceCase{"vocabulary", 5, "vocabularies", 2}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ServerTest, LessonsCountOnlyAtTheirDifficultyConversationsAndVocabulariesAtEvery)
{
    UserManager::sharedManager().createProfileWithTargetLanguage(2, 1);
    countFor(2, TimeSpentManager::Lesson, 100, clock_);
    countFor(2, TimeSpentManager::Conversation, 20, clock_);
    UserManager::sharedManager().createProfileWithTargetLanguage(2, 3);
    countFor(2, TimeSpentManager::Vocabulary, 7, clock_);
    countFor(2, TimeSpentManager::Lesson, 50, clock_);

    // 50 lesson seconds at difficulty 3, plus the 20 and 7 that count at all levels. Difficulty 1
    // has 100 + 27 = 127, and difficulty 2, with no lessons, just the 27.
    EXPECT_FLOAT_EQ(TimeSpentManager::getTimeSpentForCategory(2), 77.0f) << "difficulty 3: its lessons + all conversations/vocabularies";
    EXPECT_FLOAT_EQ(TimeSpentManager::getTimeSpentForCategory(2, 2, 1), 127.0f);
    EXPECT_FLOAT_EQ(TimeSpentManager::getTimeSpentForCategory(2, 2, 2), 27.0f);
    EXPECT_FLOAT_EQ(TimeSpentManager::getTimeSpentForCategory(1), 0.0f);
    EXPECT_FLOAT_EQ(TimeSpentManager::getTimeSpentForCategory(2, 4, 3), 0.0f) << "another language";
    EXPECT_FLOAT_EQ(TimeSpentManager::getTotalTimeSpent(), 177.0f);

    MultiLang::setTargetLanguage(4);
    countFor(1, TimeSpentManager::Lesson, 3, clock_);
    EXPECT_FLOAT_EQ(TimeSpentManager::getTotalTimeSpent(), 180.0f) << "every language";
    EXPECT_FLOAT_EQ(TimeSpentManager::getTotalTimeSpentForLanguage(2), 177.0f);
    EXPECT_FLOAT_EQ(TimeSpentManager::getTotalTimeSpentForLanguage(9), 0.0f);
}

TEST_F(ServerTest, NothingStoredReadsAsZero)
{
    EXPECT_EQ(TimeSpentManager::getTotalTimeSpent(), 0.0f);
    EXPECT_EQ(TimeSpentManager::getTimeSpentForCategory(1), 0.0f);
    EXPECT_EQ(TimeSpentManager::getCurrentDifficultyLevel(), 1) << "no profile";
}

TEST_F(ServerTest, PauseStoresTheOpenIntervalAndTimeWhilePausedIsNotCounted)
{
    TimeSpentManager &manager = TimeSpentManager::sharedTimeSpentManager();
    Counted delegate;
    manager.setDelegate(&delegate);
    manager.setCategoryId(1);
    manager.setScreenSource(TimeSpentManager::Lesson);

    manager.pause(); // idle: only the mark changes
    manager.resume();
    EXPECT_TRUE(user(QStringLiteral("SELECT id FROM time_spent")).isEmpty());
    EXPECT_FALSE(manager.shouldCount());

    manager.start();
    EXPECT_EQ(manager.timerDate(), QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    clock_.advance(10);
    manager.pause();
    EXPECT_TRUE(manager.paused());
    // These 600 seconds must not show up: the row ends at 10 + 5 = 15.
    clock_.advance(600); // in the background
    manager.resume();
    clock_.advance(5);
    manager.pause();
    manager.stop(); // after a pause: nothing more
    EXPECT_FALSE(manager.shouldCount());
    EXPECT_DOUBLE_EQ(column(QStringLiteral("lessons"), 2, 1, 1), 15.0);
    EXPECT_EQ(delegate.intervals, (QList<double>{10.0, 5.0}));
    EXPECT_FLOAT_EQ(manager.getLessonTimeSpent(), 15.0f) << "a unit started in an empty category keeps its first interval";
    // The manager outlives this test's local delegate, so it must not keep the pointer.
    manager.setDelegate(nullptr);
}

TEST_F(ServerTest, LessonTimeSpentIsTheSecondsOfTheUnitJustEnded)
{
    countFor(2, TimeSpentManager::Lesson, 40, clock_);
    TimeSpentManager &manager = TimeSpentManager::sharedTimeSpentManager();
    manager.start();
    // The start value is what the category held at start, 40; the unit's own time is the total
    // less that, 65 - 40 = 25.
    EXPECT_FLOAT_EQ(manager.lessonStartedTimeSpent(), 40.0f);
    clock_.advance(25);
    manager.stop();
    EXPECT_FLOAT_EQ(manager.getLessonTimeSpent(), 25.0f);
    EXPECT_FLOAT_EQ(manager.getTimeSpent(), 65.0f);
}

TEST_F(ServerTest, StartWhileCountingDropsTheRunningIntervalAndTakesANewStartValue)
{
    countFor(2, TimeSpentManager::Lesson, 10, clock_);
    TimeSpentManager &manager = TimeSpentManager::sharedTimeSpentManager();
    manager.start();
    clock_.advance(30);
    // The second start throws away the 30 seconds running and takes 10 as its start value again,
    // so the row ends at 10 + 4 = 14, not 44.
    manager.start();
    EXPECT_FLOAT_EQ(manager.lessonStartedTimeSpent(), 10.0f);
    clock_.advance(4);
    manager.stop();
    EXPECT_DOUBLE_EQ(column(QStringLiteral("lessons"), 2, 2, 1), 14.0);
}

TEST_F(ServerTest, AScreenSourceWithoutAColumnStoresNothing)
{
    LogCapture log;
    countFor(2, 9, 10, clock_);
    EXPECT_TRUE(user(QStringLiteral("SELECT id FROM time_spent")).isEmpty());
    // The line shows that counting was on when stop ran, so the empty table comes from the unknown
    // source 9 and not from an interval that never opened.
    EXPECT_TRUE(log.contains(QStringLiteral("TIME SPENT: TimeSpentManager:stop self.shouldCount: YES")));
}

TEST_F(ServerTest, DefaultEstimatesFillOnlyMissingRowsAndRealEstimatesReplaceThem)
{
    // Stored before the defaults are added, so that category 2 at difficulty 2 keeps its 33 while
    // the other five rows get 60 or 120.
    TimeSpentManager::setTimeSpentEstimate(33, 2, 2, 2);
    TimeSpentManager::addDefaultTimeSpentEstimates();
    const SQLRows rows = user(QStringLiteral("SELECT category_id, difficulty, minutes FROM time_spent_estimate WHERE "
                                             "target_language_id = 2 ORDER BY category_id, difficulty"));
    QStringList seen;
    for (const SQLRow &row : rows)
        seen << QStringLiteral("%1/%2=%3").arg(row.value("category_id"), row.value("difficulty"), row.value("minutes"));
    EXPECT_EQ(seen, (QStringList{"1/1=60", "1/2=60", "1/3=60", "2/1=120", "2/2=33", "2/3=120"}));

    // Completed weight 3 of 9 after 250 seconds: 5 minutes spent, 15 for the whole category.
    TimeSpentManager::setProgressCoefficientProvider([](int category, int, int difficulty) -> std::optional<TimeSpentManager::UnitsCoefficient> {
        // 250 seconds round up to 5 minutes before the scaling, 5 * 9 / 3 = 15; scaling first
        // would give 12.5 minutes. A completed weight of 0 leaves nothing to scale by, so those
        // estimates stay as stored.
        if (category == 2 && difficulty == 1)
            return TimeSpentManager::UnitsCoefficient{3, 9};
        return TimeSpentManager::UnitsCoefficient{0, 9};
    });
    countFor(2, TimeSpentManager::Lesson, 250, clock_); // stop -> pause -> estimate
    EXPECT_EQ(TimeSpentManager::getTimeSpentEstimateForCategory(2), 15);
    EXPECT_EQ(user(QStringLiteral("SELECT minutes FROM time_spent_estimate WHERE target_language_id = 2 AND category_id = 2 AND "
                                  "difficulty = 3")).first().value("minutes"), QStringLiteral("120"))
        << "no completed weight: the stored estimate stays";
    EXPECT_EQ(TimeSpentManager::getTimeSpentEstimateForCategory(7), 0);
}

TEST_F(ServerTest, AServerCopyNeverLowersTheStoredSecondsAndUploadsWithoutIdOrLanguage)
{
    countFor(2, TimeSpentManager::Lesson, 80, clock_);
    TimeSpent server;
    server.setTargetLanguage(2);
    server.setCategoryId(2);
    server.setDifficultyLevel(1);
    server.setLessons(50);
    server.setConversations(12.345);
    // The merge takes the larger value column by column: 80 stored against 50 from the server, and
    // 12.345 against 0. The result counts as saved, so saveObject updates the existing row and the
    // count stays 1.
    TimeSpent merged = TimeSpent::getObjectMergedWithObject(&server);
    ASSERT_TRUE(merged.isSaved());
    EXPECT_DOUBLE_EQ(merged.lessons(), 80.0);
    EXPECT_DOUBLE_EQ(merged.conversations(), 12.345);
    ASSERT_TRUE(merged.saveObject());
    EXPECT_EQ(TimeSpent::getAllObjectsCount(), 1);

    const std::optional<TimeSpent> stored = TimeSpent::getObjectById(merged.objectId());
    ASSERT_TRUE(stored);
    // The value went through a float, so it is compared with 12.35f widened to double, which
    // differs from the double 12.35.
    EXPECT_DOUBLE_EQ(stored->conversations(), double(12.35f)) << "read through the two-decimal transformer";
    const std::optional<QJsonObject> json = BaseJSONAdapter::DoviriJSONDictionaryFromModel(*stored);
    ASSERT_TRUE(json);
    // QJsonObject sorts its keys, so the expected names stand in alphabetical order.
    EXPECT_EQ(QStringList(json->keys()), (QStringList{"category_id", "conversations", "difficulty", "lessons", "vocabularies"}));
}
