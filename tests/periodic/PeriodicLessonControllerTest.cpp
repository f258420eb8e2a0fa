// Recording a finished daily or weekly lesson on the stored lesson's key.

#include "store/StoreTestSupport.h"

#include "periodic/PeriodicLessonController.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"

using storetest::MigratedStoreTest;

namespace {

class PeriodicCompletion : public MigratedStoreTest
{
protected:
    void SetUp() override
    {
        MigratedStoreTest::SetUp();
        MultiLang::setTargetLanguage(2);
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
        for (const char *type : {"daily", "weekly"})
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                QStringLiteral("CREATE TABLE %1_lesson (id INTEGER PRIMARY KEY, database_id INTEGER NOT NULL DEFAULT 0, date TEXT NOT NULL, "
                               "completed NUMERIC DEFAULT 0)")
                    .arg(QLatin1String(type))));
    }
    static SQLRows completedRows(const char *table)
    {
        return user(QStringLiteral("SELECT target_language_id, date, finished_count FROM %1 ORDER BY id").arg(QLatin1String(table)));
    }
};

} // namespace

TEST_F(PeriodicCompletion, EachFinishCountsOnceMoreOnTheStoredKeyInTheCurrentLanguage)
{
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO daily_lesson (database_id, date) VALUES (501, '2026-3-2')")));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO weekly_lesson (database_id, date) VALUES (902, '2026-10')")));
    EXPECT_EQ(PeriodicLessonController::latestDateStringForLessonWithType(0), "2026-3-2");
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
    EXPECT_TRUE(CacheManager::sharedManager().isDailyLessonCompleted(QStringLiteral("2026-3-2"), 2));
}

TEST_F(PeriodicCompletion, WithoutAStoredLessonNothingIsRecorded)
{
    storetest::LogCapture log;
    PeriodicLessonController::setCompletedLessonWithType(0);
    EXPECT_TRUE(completedRows("daily_lessons_completed").isEmpty());
    EXPECT_EQ(PeriodicLessonController::getLessonDatabaseIdWithType(0), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("PERIODIC LESSON: no stored daily lesson to record as completed")));
}
