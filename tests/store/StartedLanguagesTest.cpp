// The languages a learner has started, from the user database's progress tables.

#include "StoreTestSupport.h"

#include "store/schema/ContentSchema.h"
#include "store/MultiLang.h"

namespace {

// Fills the progress tables with a few rows per language and compares what MultiLang reads back
// with scores and id lists worked out by hand. Set-up opens both databases and rebuilds the
// tables, the row helpers insert through the open user connection, and the tests then query
// through that same connection.
class StartedLanguagesTest : public storetest::StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        openBoth();
        // The progress tables in their current layout.
        for (const char *table : {"lesson_complete", "daily_lessons_completed"})
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table))));
        for (auto statement : ContentSchema::kUserTemplateStatements)
            ZivSQLiteHelper::executeQuery(QString::fromUtf8(statement.data(), qsizetype(statement.size())));
        // Without IF NOT EXISTS, this assertion also requires that neither the fixture nor the
        // template statements have made the table already.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral(
            "CREATE TABLE vocabulary_completed ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT NULL "
            "DEFAULT 0, vocabulary_id INTEGER NOT NULL DEFAULT 0, finished_count INTEGER NOT NULL DEFAULT 0, stars_beginner INTEGER NOT "
            "NULL DEFAULT 0, stars_intermediate INTEGER NOT NULL DEFAULT 0, stars_advanced INTEGER NOT NULL DEFAULT 0 )")));
    }
    // The table name is put into the text because SQL cannot bind an identifier; the values are
    // bound. Lessons and vocabularies share these column names, so one helper serves both.
    static void lesson(int language, int beginner, int intermediate, int advanced, int finished, const char *table = "lesson_complete")
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            SQLStatement{QStringLiteral("INSERT INTO %1 (target_language_id, stars_beginner, stars_intermediate, stars_advanced, "
                                        "finished_count) VALUES (?, ?, ?, ?, ?)")
                             .arg(QLatin1String(table)),
                         {language, beginner, intermediate, advanced, finished}}));
    }
    static void daily(int language, int finished)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(SQLStatement{
            QStringLiteral("INSERT INTO daily_lessons_completed (target_language_id, date, finished_count) VALUES (?, '2026-12-01', ?)"),
            {language, finished}}));
    }
    // Keyed by the id as text. A second row for the same language would replace the first, so
    // language 2 reaches 48 only if the query itself adds up its tables.
    static QHash<QString, double> scores()
    {
        QHash<QString, double> result;
        for (const SQLRow &row : MultiLang::getStartedTargetLanguagesScores())
            result.insert(row.value("target_language_id"), row.value("score").toDouble());
        return result;
    }
};

TEST_F(StartedLanguagesTest, ScoresOfLessonsVocabulariesAndDailyLessons)
{
    lesson(14, 3, 0, 0, 2);                          // (9 + 3/1) x 2 = 24
    lesson(2, 3, 0, 0, 2);                           // 24 ...
    lesson(2, 3, 0, 0, 2, "vocabulary_completed");   // ... and the same partial sum again: 48
    lesson(5, 0, 0, 0, 4);                           // no stars: adds nothing
    // All three levels have stars, so their sum is divided by 3: 9 + 2 = 11, times one finish. The
    // two daily finishes add 12 each, giving 35.
    lesson(17, 2, 3, 1, 1);                          // 9 + 6/3 = 11
    daily(17, 2);                                    // + 24
    const QHash<QString, double> result = scores();
    EXPECT_DOUBLE_EQ(result.value("14"), 24);
    EXPECT_DOUBLE_EQ(result.value("2"), 48);
    // value() also returns 0 for a missing key, so only this check shows that a language without
    // stars is still listed.
    ASSERT_TRUE(result.contains("5"));
    EXPECT_DOUBLE_EQ(result.value("5"), 0);
    EXPECT_DOUBLE_EQ(result.value("17"), 35);
}

TEST_F(StartedLanguagesTest, StartedIdsOnceEachAscendingWithoutZero)
{
    EXPECT_TRUE(MultiLang::getStartedTargetLanguagesIds().isEmpty());
    lesson(14, 1, 0, 0, 1);
    lesson(0, 1, 0, 0, 1);
    lesson(3, 1, 0, 0, 1);
    lesson(14, 1, 0, 0, 1, "vocabulary_completed");
    daily(9, 1);
    // Language 14 sits in two tables but appears once, and 0 is dropped. The order is numeric:
    // sorted as text, "14" would come before "3".
    EXPECT_EQ(MultiLang::getStartedTargetLanguagesIds(), QStringList({"3", "9", "14"}));

    // The words get ids 1, 2 and 3 in insertion order, so word_id 1 belongs to language 3 and
    // word_id 2 to language 14. Language 14 has only a row with is_phrase 0 and language 9 has
    // none, which leaves 3.
    ZivSQLiteHelper::executeQuery(QStringLiteral(
        "CREATE TABLE learned_phrase ( id INTEGER PRIMARY KEY, target_language_id INTEGER, word_id INTEGER, is_phrase NUMERIC ); "
        "CREATE TABLE learned_word ( id INTEGER PRIMARY KEY, target_language_id INTEGER, text TEXT ); "
        "INSERT INTO learned_word (target_language_id, text) VALUES (3, 'a'), (14, 'b'), (9, 'c'); "
        "INSERT INTO learned_phrase (target_language_id, word_id, is_phrase) VALUES (3, 1, 1), (14, 2, 0)"));
    EXPECT_EQ(MultiLang::getStartedAndTextResourcesComputedTargetLanguages(), QStringList({"3"}));
}

} // namespace
