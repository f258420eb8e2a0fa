// The completion store's look-ups on the built sample course and a migrated user database: a
// lesson's place in its category, the completed periodic lessons, the recorded conversations.

#include "store/StoreTestSupport.h"

#include "progress/GameScore.h"
#include "store/MultiLang.h"

using storetest::MigratedStoreTest;

namespace {

// The course's category 1 holds lessons 11-13 and conversation 1 (lines 101-107), category 2
// lessons 21-23 and conversation 2 (lines 201-207), category 5 lessons 51-53 and conversation 5
// (lines 501-506).
class CourseLookups : public MigratedStoreTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        MigratedStoreTest::SetUp();
        // Set after the base set-up; getRecordedConversations(), which takes no language, answers
        // for this one.
        MultiLang::setTargetLanguage(2);
    }
    static void completePeriodic(const char *table, int language, const char *date)
    {
        // The table name goes into the statement text because SQL can bind values only, while
        // language and date are bound. A failed assertion here ends just this helper, not the
        // calling test.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO %1 (target_language_id, date, finished_count) VALUES (?, ?, 1)").arg(QLatin1String(table)),
             {language, QString::fromLatin1(date)}}));
    }
    static void recordLine(int language, const QVariant &line)
    {
        // The conversation id comes from integer division, 101 / 100 = 1 and 9999 / 100 = 99,
        // while the line is bound as the QVariant it came in. A null or non-numeric line gives
        // conversation 0.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO conversation_item_recorded (target_language_id, conversation_id, conversation_item_id) "
                            "VALUES (?, ?, ?)"),
             {language, line.toInt() / 100, line}}));
    }
    // Writes each row as dialogue/category:items and keeps the order of the query, so callers
    // check that order as well.
    static QStringList conversations(const SQLRows &rows)
    {
        QStringList seen;
        for (const SQLRow &row : rows) {
            EXPECT_EQ(row.size(), 3);
            seen << QStringLiteral("%1/%2:%3").arg(row.value("dialogue_id"), row.value("category_id"), row.value("items"));
        }
        return seen;
    }
};

} // namespace

TEST_F(CourseLookups, ALessonsPlaceCountsTheLessonsOfItsCategoryWithSmallerIds)
{
    // A position of 0 has two meanings: 11 is the first of its category, while 99 belongs to none.
    // For 13 the smaller ids are 11 and 12, which gives 2.
    const std::pair<int, int> cases[] = {{11, 0}, {12, 1}, {13, 2}, {21, 0}, {23, 2}, {31, 0}, {53, 2}, {151, 0},
                                         {99, 0} /* not in the course */, {0, 0}, {-12, 0}};
    for (const auto &[lesson, position] : cases)
        EXPECT_EQ(GameScore::getIndexInCategoryOfLesson(lesson), position) << "lesson " << lesson;
}

TEST_F(CourseLookups, CompletedPeriodicLessonsOfEveryLanguageOrOfOne)
{
    completePeriodic("daily_lessons_completed", 2, "2026-3-1");
    completePeriodic("daily_lessons_completed", 4, "2026-3-1");
    completePeriodic("daily_lessons_completed", 2, "2026-3-2");
    completePeriodic("weekly_lessons_completed", 4, "2026-09");

    // Rows must have exactly the keys id and date. Sorting takes the query's order out of the
    // comparison but keeps duplicates.
    const auto dates = [](const SQLRows &rows) {
        QStringList seen;
        for (const SQLRow &row : rows) {
            EXPECT_EQ(QSet<QString>(row.keyBegin(), row.keyEnd()), (QSet<QString>{"id", "date"}));
            seen << row.value("date");
        }
        seen.sort();
        return seen;
    };
    // Without a language nothing is filtered, so 2026-3-1 appears twice, once for language 2 and
    // once for 4.
    EXPECT_EQ(dates(GameScore::getCompletedPeriodicLessonsWithType(GameScore::DailyLesson)),
              (QStringList{"2026-3-1", "2026-3-1", "2026-3-2"}));
    EXPECT_EQ(dates(GameScore::getCompletedPeriodicLessonsWithType(GameScore::DailyLesson, 2)), (QStringList{"2026-3-1", "2026-3-2"}));
    EXPECT_EQ(dates(GameScore::getCompletedPeriodicLessonsWithType(GameScore::WeeklyLesson)), QStringList{"2026-09"});
    EXPECT_TRUE(GameScore::getCompletedPeriodicLessonsWithType(GameScore::WeeklyLesson, 2).isEmpty());
    // Neither value is a periodic type, so the answer is empty although both tables hold rows.
    for (int type : {-1, 2})
        EXPECT_TRUE(GameScore::getCompletedPeriodicLessonsWithType(type).isEmpty()) << "type " << type;
}

TEST_F(CourseLookups, RecordedConversationsCountTheRecordedLinesPerConversationOfTheLanguage)
{
    for (int line : {101, 102, 103, 501})
        recordLine(2, line);
    recordLine(2, 102);                                 // the same line twice is one line
    recordLine(2, 9999);                                // no line of the course
    recordLine(2, QVariant());                          // no line at all
    recordLine(2, QStringLiteral("101) OR (1=1"));      // text in the id column is no id
    recordLine(4, 201);

    EXPECT_EQ(conversations(GameScore::getRecordedConversations()), (QStringList{"1/1:3", "5/5:1"}));
    EXPECT_EQ(conversations(GameScore::getRecordedConversationsByLanguage(4)), QStringList{"2/2:1"});
    EXPECT_TRUE(GameScore::getRecordedConversationsByLanguage(5).isEmpty()) << "nothing recorded";
    recordLine(6, 101);
    EXPECT_TRUE(GameScore::getRecordedConversationsByLanguage(6).isEmpty()) << "no such language, no conversations table";
}
