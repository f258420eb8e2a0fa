// Applying an account reply to the user database: one transaction, the server's values winning
// (of a completion, the larger counts and stars), the last seven days rebuilt, inactive languages
// left alone, nothing kept of a merge that failed.
#include "ServerTestSupport.h"

#include "conversations/records/ConversationItemRecorded.h"
#include "progress/LessonCompleted.h"
#include "progress/ScoreLog.h"
#include "server/TimeSpent.h"

#include "kit/foundation/Clock.h"
#include "kit/services/Analytics.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using servertest::ServerTest;

namespace {

class AccountMerge : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        MultiLang::loadActiveTargetLanguages();
        manager().createDefaultUser();
        manager().createProfileWithTargetLanguage(2, 1);
    }

    static UserManager &manager() { return UserManager::sharedManager(); }

    QDate today() const { return kit::Clock::shared().currentDateTime().toLocalTime().date(); }
    QString day(int back) const { return today().addDays(-back).toString(QStringLiteral("yyyy-MM-dd")); }

    static QJsonObject profileReply(int language, int score, const QJsonArray &days = {}, const QJsonValue &progress = QJsonValue::Null)
    {
        return {{"target_language_id", language}, {"difficulty", 2},       {"score", score},       {"level", 3},
                {"streak_date", "2026-03-01"},    {"streak_count", 5},     {"streak_record", 8},   {"streak_days", days},
                {"time_spent", QJsonArray()},     {"progress", progress}};
    }
    static void storeScoreLog(int language, const QString &date, int score)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            SQLStatement{QStringLiteral("INSERT INTO my_score (target_language_id, score, level, date) VALUES (?, ?, 1, ?)"), {language, score, date}}));
    }
    // date -> score of the language's rows.
    static QMap<QString, int> scoreLogs(int language)
    {
        QMap<QString, int> logs;
        for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(
                 true, SQLStatement{QStringLiteral("SELECT date, score FROM my_score WHERE target_language_id = ?"), {language}}))
            logs.insert(row.value(QStringLiteral("date")), row.value(QStringLiteral("score")).toInt());
        return logs;
    }
    static int profileScore(int language)
    {
        const std::optional<Profile> profile = Profile::getObjectByLanguage(language);
        return profile ? profile->score() : -1;
    }
};

} // namespace

TEST_F(AccountMerge, UpToDateChangesNothingButTheFreshStartFlag)
{
    storeScoreLog(2, day(1), 7);
    ASSERT_TRUE(manager().isUserDataSyncFromFreshStart());
    EXPECT_TRUE(manager().saveDataFromApiResponse({{"up_to_date", true}, {"profiles", QJsonArray{profileReply(2, 900)}}}));
    EXPECT_FALSE(manager().isUserDataSyncFromFreshStart());
    EXPECT_EQ(profileScore(2), 0);
    EXPECT_EQ(scoreLogs(2), (QMap<QString, int>{{day(1), 7}}));
}

// Today and the six days before always exist after a merge: the server's entry of the day, else an
// empty one; older days are gone, other languages keep theirs.
TEST_F(AccountMerge, TheLastSevenDaysAreRebuilt)
{
    manager().createProfileWithTargetLanguage(5, 1);
    storeScoreLog(2, day(2), 11);
    storeScoreLog(2, day(20), 4);
    storeScoreLog(5, day(3), 6);
    const QJsonArray days{QJsonObject{{"date", day(8)}, {"score", 30}, {"level", 2}}, QJsonObject{{"date", day(2)}, {"score", 40}, {"level", 2}},
                          QJsonObject{{"date", day(0)}, {"score", 12}, {"level", 3}},
                          QJsonObject{{"date", "yesterday"}, {"score", 99}, {"level", 3}}};
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"profiles", QJsonArray{profileReply(2, 120, days)}}}));

    QMap<QString, int> expected;
    for (int back = 0; back < 7; ++back)
        expected.insert(day(back), 0);
    expected[day(0)] = 12;
    expected[day(2)] = 40;
    EXPECT_EQ(scoreLogs(2), expected);
    EXPECT_EQ(scoreLogs(5), (QMap<QString, int>{{day(3), 6}}));
}

// The server's profile wins; the stored row is updated, not doubled, and is clean.
TEST_F(AccountMerge, TheServerProfileWinsOverTheStoredRow)
{
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"profiles", QJsonArray{profileReply(2, 120)}}}));
    const QList<Profile> profiles = Profile::getAllObjects().value_or(QList<Profile>());
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(profiles.first().score(), 120);
    EXPECT_EQ(profiles.first().difficultyLevel(), 2);
    EXPECT_EQ(profiles.first().streakCount(), 5);
    EXPECT_FALSE(profiles.first().dirty());
    // The current profile is that language's: it shows the merged figures.
    ASSERT_NE(manager().currentProfile(), nullptr);
    EXPECT_EQ(manager().currentProfile()->score(), 120);
    EXPECT_EQ(manager().currentProfile()->progress(), nullptr);
}

TEST_F(AccountMerge, AnInactiveLanguageIsLeftAlone)
{
    Profile inactive = Profile::profileWithLanguage(6);
    inactive.setScore(17);
    ASSERT_TRUE(inactive.saveObject());
    storeScoreLog(6, day(1), 3);
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"profiles", QJsonArray{profileReply(6, 500, {QJsonObject{{"date", day(0)}, {"score", 9}}})}}}));
    EXPECT_EQ(profileScore(6), 17);
    EXPECT_EQ(scoreLogs(6), (QMap<QString, int>{{day(1), 3}}));
}

TEST_F(AccountMerge, OneUserRowTakesTheServersKey)
{
    ASSERT_TRUE(manager().saveDataFromApiResponse(
        {{"user", QJsonObject{{"id", 991}, {"user_id", "u-17"}, {"auth_key", "key-17"}, {"name", "Ada"}, {"state", 0}}}}));
    const QList<User> users = User::getAllObjects().value_or(QList<User>());
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users.first().authKey(), QStringLiteral("key-17"));
    EXPECT_FALSE(users.first().dirty());
    EXPECT_TRUE(manager().isUserUploaded());

    // A "user" that is no user leaves the stored one.
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"user", "nobody"}}));
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"user", QJsonArray{1}}}));
    EXPECT_EQ(User::getCurrentUser()->authKey(), QStringLiteral("key-17"));
}

// Completions merge into their stored twins with the server's higher values; the server's sentence
// ids of recorded conversations become lines of the content (0 for a sentence that is none).
TEST_F(AccountMerge, CompletionsAndRecordedLinesMergeIntoTheirTwins)
{
    LessonCompleted stored;
    stored.setTargetLanguage(2);
    stored.setUnitId(1);
    stored.setFinishedCount(1);
    ASSERT_TRUE(stored.saveObject());
    const QJsonObject progress{
        {"lessons_completed",
         QJsonArray{QJsonObject{{"lesson_id", 1}, {"started_count", 4}, {"finished_count", 3}, {"stars_beginner", 2}, {"stars_intermediate", 0},
                                {"stars_advanced", 0}},
                    QJsonObject{{"lesson_id", 2}, {"started_count", 1}, {"finished_count", 1}, {"stars_beginner", 1}, {"stars_intermediate", 0},
                                {"stars_advanced", 0}}}},
        {"conversation_items_recorded", QJsonArray{QJsonObject{{"target_language_id", 2}, {"dialogue_id", 1}, {"items", QJsonArray{2, 99}}}}}};
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"profiles", QJsonArray{profileReply(2, 120, {}, progress)}}}));

    QMap<int, int> finished;
    for (const LessonCompleted &lesson : LessonCompleted::getAllObjects().value_or(QList<LessonCompleted>())) {
        EXPECT_EQ(lesson.targetLanguage(), 2);
        finished.insert(lesson.unitId(), lesson.finishedCount());
    }
    EXPECT_EQ(finished, (QMap<int, int>{{1, 3}, {2, 1}}));

    QMap<int, int> lines; // sentence -> line
    for (const ConversationItemRecorded &line : ConversationItemRecorded::getAllObjects().value_or(QList<ConversationItemRecorded>())) {
        EXPECT_EQ(line.targetLanguage(), 2);
        EXPECT_EQ(line.conversationId(), 1);
        lines.insert(line.wordId(), line.conversationItemId());
    }
    EXPECT_EQ(lines, (QMap<int, int>{{2, 11}, {99, 0}}));

    // The same reply again doubles nothing.
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"profiles", QJsonArray{profileReply(2, 120, {}, progress)}}}));
    EXPECT_EQ(LessonCompleted::getAllObjectsCount(), 2);
    EXPECT_EQ(ConversationItemRecorded::getAllObjectsCount(), 2);
}

// ---- A completion in the reply lower than the stored one ----

// The reply is built from what the server has, which can be less than the device has (an attempt
// it has not seen yet): of each completion the larger count and the larger stars stay, as the
// server keeps them, for every kind of completion a reply carries.
struct LowerCompletionCase
{
    const char *name;
    const char *list;   // the reply's list; the table, key and unit follow from it
    QList<int> stored;  // started, finished, beginner, intermediate, advanced stars (periodic: finished)
    QJsonObject server; // the reply's entry, less language and key
    QList<int> kept;
};

class AccountMergeLowerCompletion : public AccountMerge, public ::testing::WithParamInterface<LowerCompletionCase>
{
protected:
    struct Kind
    {
        QString table;
        QString key;
        QVariant unit;
        QStringList columns;
    };
    static Kind kindOf(const QString &list)
    {
        const QStringList units{"started_count", "finished_count", "stars_beginner", "stars_intermediate", "stars_advanced"};
        if (list == QLatin1String("lessons_completed"))
            return {"lesson_complete", "lesson_id", 7, units};
        if (list == QLatin1String("vocabularies_completed"))
            return {"vocabulary_completed", "vocabulary_id", 3, units};
        if (list == QLatin1String("daily_lessons_completed"))
            return {"daily_lessons_completed", "date", "2026-3-1", {"finished_count"}};
        return {"weekly_lessons_completed", "date", "2026-09", {"finished_count"}};
    }
};

TEST_P(AccountMergeLowerCompletion, KeepsTheLargerCountAndStarsOfEach)
{
    const LowerCompletionCase &c = GetParam();
    const Kind kind = kindOf(QString::fromLatin1(c.list));
    ASSERT_EQ(c.stored.size(), kind.columns.size());
    QStringList columns{"target_language_id", kind.key};
    QVariantList values{2, kind.unit};
    for (qsizetype i = 0; i < kind.columns.size(); ++i) {
        columns << kind.columns[i];
        values << c.stored[i];
    }
    if (kind.key != QLatin1String("date")) {
        columns << QStringLiteral("last_updated");
        values << QStringLiteral("2026-03-01 10:00:00");
    }
    const QStringList marks(columns.size(), QStringLiteral("?"));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(kind.table, columns.join(", "), marks.join(", ")), values}));

    QJsonObject entry = c.server;
    entry.insert("target_language_id", 2);
    entry.insert(kind.key, QJsonValue::fromVariant(kind.unit));
    const QJsonObject progress{{QString::fromLatin1(c.list), QJsonArray{entry}}};
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"profiles", QJsonArray{profileReply(2, 120, {}, progress)}}}));

    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT %1 FROM %2 WHERE target_language_id = 2 AND %3 = ?").arg(kind.columns.join(", "), kind.table, kind.key),
                           {kind.unit}});
    ASSERT_EQ(rows.size(), 1) << "merged into its row";
    QList<int> kept;
    for (const QString &column : kind.columns)
        kept << rows.first().value(column).toInt();
    EXPECT_EQ(kept, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, AccountMergeLowerCompletion,
    ::testing::Values(
        // The server saw only the start of the attempt that finished the lesson.
        LowerCompletionCase{"LessonLowerFinished", "lessons_completed", {1, 1, 3, 0, 0},
                            {{"started_count", 1}, {"finished_count", 0}, {"stars_beginner", 0}, {"stars_intermediate", 0}, {"stars_advanced", 0}},
                            {1, 1, 3, 0, 0}},
        LowerCompletionCase{"LessonLowerStarted", "lessons_completed", {4, 2, 1, 0, 0},
                            {{"started_count", 2}, {"finished_count", 2}, {"stars_beginner", 1}}, {4, 2, 1, 0, 0}},
        LowerCompletionCase{"LessonLowerStars", "lessons_completed", {3, 3, 3, 2, 1},
                            {{"started_count", 3}, {"finished_count", 3}, {"stars_beginner", 1}, {"stars_intermediate", 0}, {"stars_advanced", 0}},
                            {3, 3, 3, 2, 1}},
        LowerCompletionCase{"LessonHigherOnesAreTaken", "lessons_completed", {1, 1, 1, 0, 0},
                            {{"started_count", 5}, {"finished_count", 4}, {"stars_beginner", 2}, {"stars_intermediate", 3}, {"stars_advanced", 1}},
                            {5, 4, 2, 3, 1}},
        LowerCompletionCase{"LessonTheLargerOfEach", "lessons_completed", {5, 1, 3, 0, 2},
                            {{"started_count", 2}, {"finished_count", 3}, {"stars_beginner", 1}, {"stars_intermediate", 2}, {"stars_advanced", 0}},
                            {5, 3, 3, 2, 2}},
        LowerCompletionCase{"LessonMissingFields", "lessons_completed", {2, 1, 3, 1, 0}, {}, {2, 1, 3, 1, 0}},
        LowerCompletionCase{"VocabularyLowerFinishedAndStars", "vocabularies_completed", {2, 2, 0, 3, 0},
                            {{"started_count", 2}, {"finished_count", 1}, {"stars_intermediate", 1}}, {2, 2, 0, 3, 0}},
        LowerCompletionCase{"VocabularyMissingFields", "vocabularies_completed", {1, 1, 2, 0, 0}, {}, {1, 1, 2, 0, 0}},
        LowerCompletionCase{"DailyLowerFinished", "daily_lessons_completed", {2}, {{"finished_count", 1}}, {2}},
        LowerCompletionCase{"DailyMissingCount", "daily_lessons_completed", {1}, {}, {1}},
        LowerCompletionCase{"WeeklyLowerFinished", "weekly_lessons_completed", {1}, {{"finished_count", 0}}, {1}},
        LowerCompletionCase{"WeeklyHigherIsTaken", "weekly_lessons_completed", {1}, {{"finished_count", 3}}, {3}}),
    [](const auto &row) { return std::string(row.param.name); });

// Time spent of the reply meets the stored rows: the larger seconds win, and the language's
// estimates exist afterwards.
TEST_F(AccountMerge, TimeSpentKeepsTheLargerSeconds)
{
    TimeSpent row;
    row.setTargetLanguage(2);
    row.setCategoryId(1);
    row.setDifficultyLevel(1);
    row.setLessons(100);
    row.setConversations(5);
    ASSERT_TRUE(row.saveObject());
    QJsonObject profile = profileReply(2, 10);
    profile.insert("time_spent", QJsonArray{QJsonObject{{"category_id", 1}, {"difficulty", 1}, {"lessons", 40}, {"conversations", 50}, {"vocabularies", 0}}});
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"profiles", QJsonArray{profile}}}));
    const QList<TimeSpent> rows = TimeSpent::getAllObjects().value_or(QList<TimeSpent>());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().targetLanguage(), 2);
    EXPECT_DOUBLE_EQ(rows.first().lessons(), 100);
    EXPECT_DOUBLE_EQ(rows.first().conversations(), 50);
    EXPECT_TRUE(TimeSpentManager::isTimeSpentEstimateInitializedForCategory(1, 2, 1));
}

// Entries that are no profile are dropped; the others are applied.
TEST_F(AccountMerge, ProfilesThatDoNotParseAreDropped)
{
    manager().createProfileWithTargetLanguage(5, 1);
    QJsonObject broken = profileReply(5, 70);
    broken.insert("score", "many");
    ASSERT_TRUE(manager().saveDataFromApiResponse({{"profiles", QJsonArray{42, broken, profileReply(2, 120)}}}));
    EXPECT_EQ(profileScore(5), 0);
    EXPECT_EQ(profileScore(2), 120);
}

// A statement that fails inside the merge keeps nothing of it: the user, the profiles, the days
// and the records in memory are as before.
TEST_F(AccountMerge, AFailingStatementRollsEverythingBack)
{
    storeScoreLog(2, day(1), 7);
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        QStringLiteral("CREATE TRIGGER refuse_lessons BEFORE INSERT ON lesson_complete BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const QJsonObject progress{{"lessons_completed", QJsonArray{QJsonObject{{"lesson_id", 1}, {"started_count", 1}, {"finished_count", 1},
                                                                           {"stars_beginner", 1}, {"stars_intermediate", 0}, {"stars_advanced", 0}}}}};
    const QJsonObject reply{{"user", QJsonObject{{"user_id", "u-1"}, {"auth_key", "key-1"}, {"state", 0}}},
                            {"profiles", QJsonArray{profileReply(2, 120, {QJsonObject{{"date", day(0)}, {"score", 9}}}, progress)}}};

    EXPECT_FALSE(manager().saveDataFromApiResponse(reply));
    EXPECT_TRUE(User::getCurrentUser()->authKey().isNull());
    EXPECT_FALSE(manager().isUserUploaded());
    EXPECT_EQ(profileScore(2), 0);
    EXPECT_EQ(manager().currentProfile()->score(), 0);
    EXPECT_EQ(scoreLogs(2), (QMap<QString, int>{{day(1), 7}}));
    EXPECT_EQ(LessonCompleted::getAllObjectsCount(), 0);

    // Without the fault the same reply is stored.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TRIGGER refuse_lessons")));
    EXPECT_TRUE(manager().saveDataFromApiResponse(reply));
    EXPECT_EQ(profileScore(2), 120);
    EXPECT_TRUE(manager().isUserUploaded());
}

// Without a current profile the merge leaves one: the stored profile of the language, or a new one.
TEST_F(AccountMerge, ACurrentProfileIsEnsured)
{
    ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM profile"));
    manager().setCurrentProfile(std::nullopt);
    ASSERT_TRUE(manager().saveDataFromApiResponse(QJsonObject{{"profiles", QJsonArray()}}));
    ASSERT_NE(manager().currentProfile(), nullptr);
    EXPECT_EQ(manager().currentProfile()->targetLanguage(), 2);
    EXPECT_EQ(Profile::getAllObjectsCount(), 1);
}

// The analytics group of the account: the last digit of its user id, odd or even (letters read 0).
TEST_F(AccountMerge, ABGroupEventByTheUserIdsLastDigit)
{
    const struct
    {
        const char *userId; // nullptr: no user id
        const char *event;
    } cases[] = {{"1047", "AB: odd"}, {"1040", "AB: even"}, {"u-17b", "AB: even"}, {nullptr, "AB: n/a"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.event);
        User user;
        if (c.userId)
            user.setUserId(QString::fromLatin1(c.userId));
        manager().setCurrentUser(user);
        kit::Analytics::shared().clearRecord();
        manager().sendFlurryABGroupEvent();
        const QList<kit::ServiceRecord::Call> calls = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.first().arguments.value(0).toString(), QString::fromLatin1(c.event));
    }
}
