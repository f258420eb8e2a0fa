// The profile and score-log records: their rows, their server form and what they make of server
// JSON that lacks keys or carries the wrong types.

#include "server/ServerTestSupport.h"

#include "progress/ScoreLog.h"
#include "store/BaseJSONAdapter.h"

#include <QJsonDocument>

using servertest::ServerTest;

namespace {

// Text that does not parse gives a null document, whose object() is empty, so a typing mistake in
// a case reads like "{}". The error text stays in here: the cases judge the fields that result,
// not what readJSON reports.
Profile profileFromJSON(const char *json)
{
    Profile profile;
    QString error;
    profile.readJSON(QJsonDocument::fromJson(json).object(), &error);
    return profile;
}

} // namespace

// One bad member must not cost the others. In the row with "2026-02-30", a day February lacks, the
// date stays unset while the score beside it is still read as 5.
TEST(ProfileJSON, MissingNullOrWronglyTypedMembersKeepTheirDefaults)
{
    struct Row
    {
        const char *name;
        const char *json;
        int language, difficulty, score, count, record;
        // A null QString equals an empty one in Qt, so "" matches either form of "no date".
        const char *streakDay; // "" for no date
    };
    const Row rows[] = {
        {"every_member", R"({"target_language_id": 4, "difficulty": 2, "score": 120, "level": 2, "streak_date": "2026-03-01",
                            "streak_count": 3, "streak_record": 9})",
         4, 2, 120, 3, 9, "2026-03-01"},
        {"missing_members", R"({"target_language_id": 4})", 4, 0, 0, 0, 0, ""},
        {"nulls", R"({"target_language_id": 4, "score": null, "streak_date": null, "streak_count": null})", 4, 0, 0, 0, 0, ""},
        {"wrong_types", R"({"target_language_id": 4, "score": [1], "streak_date": 17, "streak_record": {"a": 1}})", 4, 0, 0, 0, 0, ""},
        {"a_day_that_does_not_parse", R"({"target_language_id": 4, "streak_date": "2026-02-30", "score": 5})", 4, 0, 5, 0, 0, ""},
        {"unknown_members", R"({"target_language_id": 4, "colour": "red", "score": 7})", 4, 0, 7, 0, 0, ""},
    };
    for (const Row &row : rows) {
        const Profile profile = profileFromJSON(row.json);
        EXPECT_EQ(profile.targetLanguage(), row.language) << row.name;
        EXPECT_EQ(profile.difficultyLevel(), row.difficulty) << row.name;
        EXPECT_EQ(profile.score(), row.score) << row.name;
        EXPECT_EQ(profile.streakCount(), row.count) << row.name;
        EXPECT_EQ(profile.streakRecord(), row.record) << row.name;
        EXPECT_EQ(BaseModel::getStringForDate(profile.streakDate()), QString::fromLatin1(row.streakDay)) << row.name;
    }
}

// Level and dirty flag are local state. The record has both members, so a change to its server
// mapping could start to send them.
TEST(ProfileJSON, TheServerReceivesNeitherTheLevelNorTheDirtyFlag)
{
    Profile profile = Profile::profileWithLanguage(4);
    profile.setLevel(3);
    profile.setScore(260);
    // The hour is there to be cut off: 18:30 on 1 March must leave as the bare day "2026-03-01".
    profile.setStreakDate(QDateTime(QDate(2026, 3, 1), QTime(18, 30)));
    const QJsonObject json = *BaseJSONAdapter::DoviriJSONDictionaryFromModel(profile);
    EXPECT_FALSE(json.contains("level"));
    EXPECT_FALSE(json.contains("dirty"));
    EXPECT_FALSE(json.contains("id"));
    EXPECT_EQ(json.value("streak_date").toString(), "2026-03-01");
    EXPECT_EQ(json.value("score").toInt(), 260);
    EXPECT_EQ(json.value("target_language_id").toInt(), 4);
}

// Expected values are texts because the rows are compared as the database helper returns them. The
// profile gets nothing but its language here, so the other columns show what a new profile starts
// with.
TEST_F(ServerTest, ANewProfileIsInsertedDirtyAtLevelOneWithTodaysStreak)
{
    Profile profile = Profile::profileWithLanguage(4);
    ASSERT_TRUE(profile.saveObject());
    const SQLRows rows = user(QStringLiteral("SELECT * FROM profile"));
    // Stops the test before rows[0] is read from an empty result.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("level"), "1");
    EXPECT_EQ(rows[0].value("score"), "0");
    EXPECT_EQ(rows[0].value("streak_count"), "1");
    EXPECT_EQ(rows[0].value("streak_record"), "1");
    EXPECT_EQ(rows[0].value("streak_date"), "2026-03-02"); // the test clock's day
    EXPECT_EQ(rows[0].value("dirty"), "1");
    // Read back, the day is its local midnight.
    EXPECT_EQ(Profile::getObjectByLanguage(4)->streakDate(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
}

// An invalid date has to become a real NULL and not an empty text. The condition is put in SQL,
// where IS NULL tells the two apart.
TEST_F(ServerTest, AMissingStreakDateIsStoredAsNullAndReadsBackAsNoDate)
{
    Profile profile = profileFromJSON(R"({"target_language_id": 4, "score": 5})");
    ASSERT_TRUE(profile.saveObject());
    EXPECT_EQ(user(QStringLiteral("SELECT COUNT(*) AS n FROM profile WHERE streak_date IS NULL")).at(0).value("n"), "1");
    EXPECT_FALSE(Profile::getObjectByLanguage(4)->streakDate().isValid());

    ScoreLog day = ScoreLog::scoreLogWithLanguage(4);
    // Overwrites whatever date the new log came with, so that the save meets an invalid one.
    day.setDate(QDateTime());
    ASSERT_TRUE(day.saveObject());
    EXPECT_EQ(user(QStringLiteral("SELECT COUNT(*) AS n FROM my_score WHERE date IS NULL")).at(0).value("n"), "1");
}

// The days go in oldest first, so the expected order cannot come from insertion order. 20 February
// lies ten days before the test clock's 2 March and is still returned: the list is not cut at
// seven calendar days, and days without a row leave no gap entry.
TEST_F(ServerTest, ScoreLogsOfALanguageNewestFirstAndOnlyTheDaysThatHaveARow)
{
    for (const char *day : {"2026-02-20", "2026-02-25", "2026-02-27", "2026-03-01"})
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO my_score (target_language_id, score, level, date) VALUES (2, 5, 1, ?)"), {QString::fromLatin1(day)}}));
    // A row of another language on the clock's own day. It would show up in the list and in
    // today's lookup below if either forgot to filter by language.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        QStringLiteral("INSERT INTO my_score (target_language_id, score, level, date) VALUES (4, 9, 1, '2026-03-02')")));
    QStringList days;
    for (const ScoreLog &log : ScoreLog::getLastWeekScoreLogsForLanguage(2))
        days << log.getDateString();
    EXPECT_EQ(days, QStringList({"2026-03-01", "2026-02-27", "2026-02-25", "2026-02-20"}));
    // The lookup goes by day: 23:00 on the 27th finds the row stored as "2026-02-27".
    EXPECT_EQ(ScoreLog::getScoreLogByLanguage(2, QDateTime(QDate(2026, 2, 27), QTime(23, 0)))->score(), 5);
    // An invalid date finds nothing, although language 2 has rows.
    EXPECT_FALSE(ScoreLog::getScoreLogByLanguage(2, QDateTime()));
    EXPECT_FALSE(ScoreLog::getTodayScoreLogForLanguage(2)); // the test clock's day has no row of language 2
}
