// The completion records of daily and weekly lessons.

#include "store/StoreTestSupport.h"

#include "periodic/records/DailyLessonCompleted.h"
#include "periodic/records/WeeklyLessonCompleted.h"
#include "store/BaseJSONAdapter.h"
#include "store/RecordTables.h"
#include "store/Util.h"

using storetest::MigratedStoreTest;

namespace {

// Builds a record the way the sync gets it, from the server's JSON. The id of 77 is there to be
// ignored, as the merge test checks at its end. The parse is checked with EXPECT because ASSERT
// can't be used in a function that returns a value.
template <class D>
D fromServer(int language, const char *date, int finished)
{
    D record;
    QString error;
    EXPECT_TRUE(record.readJSON({{"id", 77}, {"target_language_id", language}, {"date", date}, {"finished_count", finished}}, &error))
        << qPrintable(error);
    return record;
}

} // namespace

TEST_F(MigratedStoreTest, BothCompletionTablesExistInAFreshDatabase)
{
    // Without the periodic lessons wired into the migrations.
    for (const char *table : {"daily_lessons_completed", "weekly_lessons_completed"}) {
        EXPECT_TRUE(Util::tableExists(QString::fromLatin1(table))) << table;
        // A superset, so further columns may be added without breaking the test.
        EXPECT_THAT(columnsOf(QString::fromLatin1(table)),
                    ::testing::IsSupersetOf({"id", "target_language_id", "date", "finished_count", "text_resources_computed"}))
            << table;
    }
    // Compares addresses: the table registry must hand out the very class object of the record.
    EXPECT_EQ(&RecordTables::weeklyLessonCompleted(), &WeeklyLessonCompleted::staticClass());
}

// The key is the language together with the date. Language 2 on 2017-1-9 has a local count of 2
// and gets the server's 5, not the sum of 7, while 2017-1-10 has no local row and becomes a new
// one.
TEST_F(MigratedStoreTest, ServerCompletionReplacesTheLocalCountOfItsKeyOrIsInserted)
{
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral(
        "INSERT INTO daily_lessons_completed (target_language_id, date, finished_count) VALUES (2, '2017-1-9', 2), (4, '2017-1-9', 1)")));
    for (const DailyLessonCompleted &server :
         {fromServer<DailyLessonCompleted>(2, "2017-1-9", 5), fromServer<DailyLessonCompleted>(2, "2017-1-10", 1)}) {
        // The merge returns the record to store, and saveObject then updates the row or inserts
        // it.
        DailyLessonCompleted merged = DailyLessonCompleted::getObjectMergedWithObject(&server);
        ASSERT_TRUE(merged.saveObject());
    }
    const WeeklyLessonCompleted serverWeek = fromServer<WeeklyLessonCompleted>(2, "2017-02", 1);
    WeeklyLessonCompleted weekly = WeeklyLessonCompleted::getObjectMergedWithObject(&serverWeek);
    ASSERT_TRUE(weekly.saveObject());

    // Ordered by id, so the two seeded rows come first and the inserted one last.
    const SQLRows daily = user(QStringLiteral("SELECT id, target_language_id, date, finished_count FROM daily_lessons_completed ORDER BY id"));
    ASSERT_EQ(daily.size(), 3);
    EXPECT_EQ(daily[0].value("finished_count"), "5");
    EXPECT_EQ(daily[1].value("finished_count"), "1") << "the same key in another language is untouched";
    EXPECT_EQ(daily[2].value("date"), "2017-1-10");
    EXPECT_NE(daily[2].value("id"), "77") << "the server's id is not the row's";
    const SQLRows weeklyRows = user(QStringLiteral("SELECT date, finished_count FROM weekly_lessons_completed"));
    ASSERT_EQ(weeklyRows.size(), 1);
    EXPECT_EQ(weeklyRows[0].value("date"), "2017-02");
}

// The object id and the language are set but must not appear in what is sent. The comparison is
// exact, so an extra field would fail it.
TEST(PeriodicLessonCompletedJSON, ServerFormIsTheKeyAndTheCount)
{
    WeeklyLessonCompleted record;
    record.setObjectId(3);
    record.setTargetLanguage(2);
    record.setDate(QStringLiteral("2016-52"));
    record.setFinishedCount(2);
    EXPECT_EQ(*BaseJSONAdapter::DoviriJSONDictionaryFromModel(record), QJsonObject({{"date", "2016-52"}, {"finished_count", 2}}));
    EXPECT_EQ(DailyLessonCompleted::getTableName(), "daily_lessons_completed");
    EXPECT_EQ(WeeklyLessonCompleted::getTableName(), "weekly_lessons_completed");
}
