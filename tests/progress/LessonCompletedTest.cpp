// The lesson completion record: its row in lesson_complete, its twin and its server form.

#include "store/StoreTestSupport.h"

#include "progress/LessonCompleted.h"
#include "store/BaseJSONAdapter.h"

using storetest::MigratedStoreTest;

namespace {

// A row as the completion store writes it.
void storeRow(int language, int lesson, int started, int finished, int beginner, const char *lastUpdated)
{
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper,
    // not the calling test. The star columns not named in the statement keep their table defaults.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO lesson_complete (target_language_id, lesson_id, started_count, finished_count, stars_beginner, "
                        "last_updated) VALUES (?, ?, ?, ?, ?, ?)"),
         {language, lesson, started, finished, beginner, QString::fromLatin1(lastUpdated)}}));
}

// Uses EXPECT_TRUE because a function that returns a value cannot contain an ASSERT. After a
// failed read the record is still returned and the test goes on.
LessonCompleted fromServer(const QJsonObject &json)
{
    LessonCompleted record;
    QString error;
    EXPECT_TRUE(record.readJSON(json, &error)) << qPrintable(error);
    return record;
}

} // namespace

TEST_F(MigratedStoreTest, ServerLessonMergedIntoItsRowTakesTheServerCountsAndKeepsTheRowsTime)
{
    // Both rows have lesson 7 and differ in language, so a match on the lesson alone could pick
    // the wrong one.
    storeRow(2, 7, 3, 1, 1, "2026-03-01 10:00:00");
    storeRow(4, 7, 1, 1, 3, "2026-02-01 08:00:00");
    // The server object carries no last_updated, so the date found after the merge can only come
    // from the stored row.
    const LessonCompleted server = fromServer({{"target_language_id", 2}, {"lesson_id", 7}, {"started_count", 5}, {"finished_count", 4},
                                               {"stars_beginner", 2}, {"stars_intermediate", 1}, {"stars_advanced", 0}});
    // The merge looks up the stored twin and returns a record that already counts as saved, which
    // makes the following save an update of that row instead of an insert.
    LessonCompleted merged = LessonCompleted::getObjectMergedWithObject(&server);
    ASSERT_TRUE(merged.isSaved()) << "the row of language 2 and lesson 7 is its twin";
    ASSERT_TRUE(merged.saveObject());

    // Reads the table directly, without the record class. Sorting by language puts language 2 at
    // index 0 and language 4 at index 1, and a size of 2 shows that no third row was added.
    const SQLRows rows = user(QStringLiteral("SELECT * FROM lesson_complete WHERE lesson_id = 7 ORDER BY target_language_id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("started_count"), "5");
    EXPECT_EQ(rows[0].value("finished_count"), "4");
    EXPECT_EQ(rows[0].value("stars_beginner"), "2");
    EXPECT_EQ(rows[0].value("stars_intermediate"), "1");
    EXPECT_EQ(rows[0].value("last_updated"), "2026-03-01 10:00:00");
    EXPECT_EQ(rows[1].value("finished_count"), "1") << "the same lesson in another language is another row";
    EXPECT_EQ(rows[1].value("stars_beginner"), "3");
}

TEST_F(MigratedStoreTest, ServerLessonWithoutARowIsInsertedWithoutADate)
{
    const LessonCompleted server = fromServer({{"target_language_id", 2}, {"lesson_id", 3}, {"finished_count", 1}, {"stars_advanced", 3}});
    LessonCompleted merged = LessonCompleted::getObjectMergedWithObject(&server);
    // With no twin in the table the merged record is still unsaved, so saveObject has to insert
    // it.
    EXPECT_FALSE(merged.isSaved());
    ASSERT_TRUE(merged.saveObject());
    const std::optional<LessonCompleted> stored = merged.getUniqueObject();
    ASSERT_TRUE(stored);
    // Equal ids show that the insert wrote the new row's id back into the merged record.
    EXPECT_EQ(stored->objectId(), merged.objectId());
    EXPECT_EQ(stored->finishedCount(), 1);
    EXPECT_EQ(stored->starsAdvanced(), 3);
    // No time is invented for it: the column holds NULL.
    EXPECT_TRUE(stored->lastUpdated().isNull());
    // Asks SQL itself, since an empty text in the column would not match IS NULL.
    EXPECT_EQ(user(QStringLiteral("SELECT COUNT(*) AS n FROM lesson_complete WHERE lesson_id = 3 AND last_updated IS NULL")).at(0).value("n"),
              "1");
}

TEST(LessonCompletedJSON, ServerFormIsTheUnitTheCountsAndTheStars)
{
    LessonCompleted record;
    // The id, the language and the date are set so that the comparison of the whole object proves
    // they are left out. Beginner and advanced stars are never set, yet they must appear as 0.
    record.setObjectId(9);
    record.setTargetLanguage(2);
    record.setUnitId(7);
    record.setStartedCount(3);
    record.setFinishedCount(2);
    record.setStarsIntermediate(3);
    record.setLastUpdated(QStringLiteral("2026-03-01 10:00:00"));
    const QJsonObject json = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(record);
    EXPECT_EQ(json, QJsonObject({{"lesson_id", 7}, {"started_count", 3}, {"finished_count", 2}, {"stars_beginner", 0},
                                 {"stars_intermediate", 3}, {"stars_advanced", 0}}));
}
