// The vocabulary completion record on the table the migrations create.

#include "store/StoreTestSupport.h"

#include "store/BaseJSONAdapter.h"
#include "vocabulary/records/VocabularyCompleted.h"

using storetest::MigratedStoreTest;

namespace {

// Builds a record the way a server reply does, through readJSON, with neither an id nor a time.
// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
VocabularyCompleted fromServer(int language, int vocabulary, int finished, int intermediate)
{
    VocabularyCompleted record;
    QString error;
    EXPECT_TRUE(record.readJSON({{"target_language_id", language},
                                 {"vocabulary_id", vocabulary},
                                 {"started_count", 1},
                                 {"finished_count", finished},
                                 {"stars_intermediate", intermediate}},
                                &error))
        << qPrintable(error);
    return record;
}

} // namespace

TEST_F(MigratedStoreTest, ServerVocabularyIsInsertedOncePerLanguageAndMergedAfterwards)
{
    // last_updated is NOT NULL here: a record the server sent has no time of its own.
    const VocabularyCompleted first = fromServer(2, 1, 1, 2);
    VocabularyCompleted stored = VocabularyCompleted::getObjectMergedWithObject(&first);
    ASSERT_TRUE(stored.saveObject());
    const VocabularyCompleted otherLanguage = fromServer(4, 1, 3, 3);
    // The same vocabulary in another language must not match the row just stored, so this save
    // adds a second one.
    VocabularyCompleted storedOther = VocabularyCompleted::getObjectMergedWithObject(&otherLanguage);
    ASSERT_TRUE(storedOther.saveObject());
    // Plants a known time in the first language's row, so that the check at the end can tell
    // whether the merge replaced it.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral(
        "UPDATE vocabulary_completed SET last_updated = '2026-03-01 10:00:00' WHERE target_language_id = 2")));

    const VocabularyCompleted again = fromServer(2, 1, 5, 3);
    VocabularyCompleted merged = VocabularyCompleted::getObjectMergedWithObject(&again);
    // The merged record takes over the stored id, which makes the save update that row instead of
    // adding a third.
    EXPECT_EQ(merged.objectId(), stored.objectId());
    ASSERT_TRUE(merged.saveObject());

    const SQLRows rows = user(QStringLiteral("SELECT target_language_id, finished_count, stars_intermediate, last_updated FROM "
                                             "vocabulary_completed WHERE vocabulary_id = 1 ORDER BY target_language_id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("finished_count"), "5");
    EXPECT_EQ(rows[0].value("stars_intermediate"), "3");
    // The server's counts win, but the stored time survives because the server sent none.
    EXPECT_EQ(rows[0].value("last_updated"), "2026-03-01 10:00:00");
    EXPECT_EQ(rows[1].value("finished_count"), "3");
}

// The unit id goes out as vocabulary_id and counts that were not set go out as 0. Comparing the
// whole object also shows that the language is left out, although it was set.
TEST(VocabularyCompletedJSON, ServerFormNamesTheVocabulary)
{
    VocabularyCompleted record;
    record.setTargetLanguage(2);
    record.setUnitId(4);
    record.setFinishedCount(1);
    record.setStarsBeginner(2);
    const QJsonObject json = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(record);
    EXPECT_EQ(json, QJsonObject({{"vocabulary_id", 4}, {"started_count", 0}, {"finished_count", 1}, {"stars_beginner", 2},
                                 {"stars_intermediate", 0}, {"stars_advanced", 0}}));
    EXPECT_EQ(VocabularyCompleted::getTableName(), "vocabulary_completed");
}
