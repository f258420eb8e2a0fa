// Points, levels and day streaks of the current profile, the day rows of "my_score", the older
// versions' score logs and streak, the switcher's profiles and the making of attempt logs.

#include "server/ServerTestSupport.h"
#include "support/TimeZoneScope.h"

#include "home/records/LearningUnit.h"
#include "progress/LearningUnitLog.h"
#include "progress/ScoreLog.h"

#include "kit/foundation/UserDefaults.h"

#include <QTimeZone>

using servertest::ServerTest;

namespace {

// The fixture's thresholds: level 1 at 0, 2 at 100, 3 at 250.
class PointsAndStreaks : public ServerTest
{
protected:
    UserManager &manager() { return UserManager::sharedManager(); }
    // The points and streak code takes "now" from this shared clock, so a test has to set it
    // before it adds points or reads a streak.
    static void setNow(const QDateTime &now) { kit::Clock::shared().setVirtual(true, now); }
    // The current profile of language 2 with the given streak, saved.
    Profile &startProfile(const QDateTime &streakDate, int count, int record, int score = 0)
    {
        Profile profile = Profile::profileWithLanguage(2);
        profile.setStreakDate(streakDate);
        profile.setStreakCount(count);
        profile.setStreakRecord(record);
        profile.setScore(score);
        // EXPECT, because a method that returns a reference cannot use ASSERT.
        EXPECT_TRUE(profile.saveObject());
        manager().setCurrentProfile(profile);
        // Refers to the manager's own profile and not to the local one, which ends with this
        // method.
        return *manager().currentProfile();
    }
    // A restart: the profile as the database gives it back.
    void restart()
    {
        // What was in memory is dropped first, so the profile set below can come from the stored
        // row alone.
        manager().reset();
        MultiLang::loadActiveTargetLanguages();
        manager().setCurrentProfile(Profile::getCurrentProfile());
        ASSERT_TRUE(manager().currentProfile());
    }
    static SQLRows scoreRows()
    {
        // The order by day and then language is fixed, which lets tests compare whole lists of
        // rows.
        return user(QStringLiteral("SELECT target_language_id, score, level, date FROM my_score ORDER BY date, target_language_id"));
    }
};

// The zone is part of the result: the same day and hour in Berlin and on Kiritimati are two
// different moments.
QDateTime at(const char *zone, QDate day, int hour, int minute = 0) { return QDateTime(day, QTime(hour, minute), QTimeZone(zone)); }

// Days and times of day are given apart, so that a row can put very little or a lot of time
// between two neighbouring days: 23:50 to 0:10 is twenty minutes and still a new day. Each row
// starts from the same count and record, and only the expected result differs.
struct StreakCase
{
    const char *name;
    int dayOffset; // of the streak date, from today
    int hour, minute;
    int nowHour, nowMinute;
    int count; // after, from 3 (record 5)
    // False only where the streak date lies ahead of today. It must then stay where it is and not
    // be pulled back to now.
    bool dateMoves;
};

// Today is the day summer time begins in Berlin (23 hours long); Kiritimati is 14 hours ahead of UTC.
const StreakCase kStreaks[] = {
    {"yesterday_morning_then_a_later_hour", -1, 9, 0, 10, 0, 4, true},
    {"yesterday_morning_then_an_earlier_hour", -1, 9, 0, 8, 0, 4, true},
    {"just_before_and_after_midnight", -1, 23, 50, 0, 10, 4, true},
    {"earlier_today", 0, 8, 0, 20, 0, 3, true},
    {"three_days_ago", -3, 12, 0, 12, 0, 1, true},
    {"tomorrow_after_the_clock_went_back", 1, 8, 0, 20, 0, 3, false},
};

} // namespace

// Adds points once per row and zone and compares the profile in memory and its stored row. From a
// count of 3, a streak date of yesterday gives 4, one of today leaves 3 and one three days back
// starts again at 1, whatever the hours are. On the short day in Berlin, 9:00 yesterday to 8:00
// today is only 22 hours and counts as a new day all the same.
TEST_F(PointsAndStreaks, TheStreakCountsCalendarDaysInTheDeviceTimeZone)
{
    for (const char *zone : {"Europe/Berlin", "Pacific/Kiritimati"}) {
        TimeZoneScope device(zone);
        const QDate today(2026, 3, 29);
        for (const StreakCase &row : kStreaks) {
            const QDateTime streakDate = at(zone, today.addDays(row.dayOffset), row.hour, row.minute);
            const QDateTime now = at(zone, today, row.nowHour, row.nowMinute);
            setNow(now);
            startProfile(streakDate, 3, 5);

            manager().addScore(10);

            const Profile *profile = manager().currentProfile();
            EXPECT_EQ(profile->streakCount(), row.count) << row.name << " " << zone;
            // The highest count reached here is 4, so the record of 5 must never move, not even
            // when the streak starts again.
            EXPECT_EQ(profile->streakRecord(), 5) << row.name << " " << zone;
            EXPECT_EQ(profile->streakDate(), row.dateMoves ? now : streakDate) << row.name << " " << zone;
            const std::optional<Profile> stored = Profile::getObjectByLanguage(2);
            EXPECT_EQ(stored->streakCount(), row.count) << row.name << " " << zone;
            // The stored row is compared by its calendar day only, while the profile in memory is
            // compared to the exact time above.
            EXPECT_EQ(BaseModel::getStringForDate(stored->streakDate()), (row.dateMoves ? now : streakDate).toString(QStringLiteral("yyyy-MM-dd")))
                << row.name << " " << zone;
            // The next row starts with the same language on the same day, so the profile and the
            // points of this one have to go first.
            ASSERT_TRUE(Profile::deleteAllObjects());
            ASSERT_TRUE(ScoreLog::deleteAllObjects());
        }
    }
}

// Count and record both start at 7, so the first new day has to raise the two together to 8. After
// a gap the count falls to 1 and the record stays at 7.
TEST_F(PointsAndStreaks, ARecordGrowsWithTheCountAndARestartCountsTheSame)
{
    TimeZoneScope device("Europe/Berlin");
    const QDate today(2026, 3, 29);
    struct Row
    {
        const char *name;
        int dayOffset;
        bool restart;
        int count, record;
    };
    const Row rows[] = {
        {"three_days_ago", -3, false, 1, 7},
        {"yesterday", -1, false, 8, 8},
        {"yesterday_read_back_after_a_restart", -1, true, 8, 8},
        {"three_days_ago_read_back_after_a_restart", -3, true, 1, 7},
    };
    for (const Row &row : rows) {
        // Learned late in the evening; the next points come ten minutes after midnight.
        setNow(at("Europe/Berlin", today, 0, 10));
        startProfile(at("Europe/Berlin", today.addDays(row.dayOffset), 23, 50), 7, 7);
        // Comes between the saved streak and the new points, so the count has to be worked out
        // from the streak date as the database returns it.
        if (row.restart)
            restart();
        manager().addScore(5);
        EXPECT_EQ(manager().getCurrentStreak(), row.count) << row.name;
        EXPECT_EQ(manager().getRecordStreak(), row.record) << row.name;
        ASSERT_TRUE(Profile::deleteAllObjects());
    }
}

// Once a whole calendar day passed without a finished unit the streak reads 0, also after a restart;
// the row keeps its count (the server's next profile replaces it) and the next unit starts again at 1.
TEST_F(PointsAndStreaks, AStreakWithAWholeDayMissedReadsZeroUntilTheNextUnit)
{
    TimeZoneScope device("Europe/Berlin");
    const QDate today(2026, 3, 29);
    struct Row
    {
        const char *name;
        int dayOffset;
        int hour, minute;
        int nowHour, nowMinute;
        bool lapsed;
    };
    // The limit is the calendar day and not a number of hours. From 0:10 yesterday to 23:50 today
    // is more than 46 hours, yet the streak holds; from 23:50 two days ago to 0:10 today is little
    // more than 24 hours, but yesterday lies unused in between and the streak has lapsed.
    const Row rows[] = {
        {"earlier_today", 0, 8, 0, 20, 0, false},
        {"late_yesterday_just_after_midnight", -1, 23, 50, 0, 10, false},
        {"early_yesterday_late_today", -1, 0, 10, 23, 50, false},
        {"late_the_day_before_just_after_midnight", -2, 23, 50, 0, 10, true},
        {"last_week", -7, 12, 0, 12, 0, true},
    };
    for (const Row &row : rows) {
        // Each row runs once with the profile still in memory and once with the one read back.
        for (const bool restarted : {false, true}) {
            const std::string name = std::string(row.name) + (restarted ? " after a restart" : "");
            setNow(at("Europe/Berlin", today, row.nowHour, row.nowMinute));
            startProfile(at("Europe/Berlin", today.addDays(row.dayOffset), row.hour, row.minute), 7, 9);
            if (restarted)
                restart();
            EXPECT_EQ(manager().getCurrentStreak(), row.lapsed ? 0 : 7) << name;
            EXPECT_EQ(manager().getRecordStreak(), 9) << name;
            // Reading the lapsed streak as 0 must not write anything; the stored 7 is still there
            // after both getters.
            EXPECT_EQ(Profile::getObjectByLanguage(2)->streakCount(), 7) << name << ": the row keeps its count";
            manager().addScore(5);
            // A lapsed streak begins again at 1. One of today was already counted and stays at 7,
            // and one of yesterday grows to 8.
            EXPECT_EQ(manager().getCurrentStreak(), row.lapsed ? 1 : row.dayOffset == 0 ? 7 : 8) << name << ": after a unit";
            ASSERT_TRUE(Profile::deleteAllObjects());
            ASSERT_TRUE(ScoreLog::deleteAllObjects());
        }
    }
}

// The day the learner started the current target language: the day its profile was made here, or an
// earlier day with points (an older version's days, or days the server sent).
TEST_F(PointsAndStreaks, TheFirstLearningDayIsTheProfilesOrAnEarlierDayWithPoints)
{
    TimeZoneScope device("Europe/Berlin");
    EXPECT_FALSE(manager().getFirstLearningDay().isValid()) << "no profile yet";
    // Half past midnight in Berlin is still 23:30 on 9 March in UTC, so a day taken in UTC would
    // come out one too early.
    setNow(at("Europe/Berlin", QDate(2026, 3, 10), 0, 30));
    startProfile(kit::Clock::shared().currentDateTime(), 1, 1);
    // Two days later, so that the day the profile was made cannot be mistaken for today.
    setNow(at("Europe/Berlin", QDate(2026, 3, 12), 9));
    EXPECT_EQ(manager().getFirstLearningDay(), QDate(2026, 3, 10));

    // Writes the day's row directly instead of calling addScore(), which would put the points on
    // today and touch the profile's streak.
    auto pointsOn = [](int language, const QDate &day, int points = 5) {
        ScoreLog row = ScoreLog::scoreLogWithLanguage(language);
        row.setDate(at("Europe/Berlin", day, 12));
        row.setScore(points);
        EXPECT_TRUE(row.saveObject());
    };
    // A new account's week as the server sends it: rows of 0 points.
    pointsOn(2, QDate(2026, 3, 4), 0);
    EXPECT_EQ(manager().getFirstLearningDay(), QDate(2026, 3, 10)) << "a day without points";
    pointsOn(4, QDate(2026, 1, 5));
    EXPECT_EQ(manager().getFirstLearningDay(), QDate(2026, 3, 10)) << "another language's points";
    // The first row that meets both conditions, the current language and more than 0 points, so 20
    // February takes the place of 10 March.
    pointsOn(2, QDate(2026, 2, 20));
    EXPECT_EQ(manager().getFirstLearningDay(), QDate(2026, 2, 20));
}

TEST_F(PointsAndStreaks, PointsRaiseTheLevelOnlyAboveAThresholdAndAddUpInTodaysRow)
{
    setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // With 90 points the first 10 land exactly on level 2's threshold.
    startProfile(kit::Clock::shared().currentDateTime(), 1, 1, 90);

    manager().addScore(10);
    EXPECT_EQ(manager().getScore(), 100);
    // Reaching 100 is not enough; the level changes only with more than that. Until then the next
    // threshold stays 100, the score the learner already has.
    EXPECT_EQ(manager().getLevel(), 1);
    EXPECT_EQ(manager().getCurrentLevelScore(), 0);
    EXPECT_EQ(manager().getNextLevelScore(), 100);

    // One hour on, still the same day, so the next points must join the existing row.
    kit::Clock::shared().advance(3600);
    manager().addScore(10);
    EXPECT_EQ(manager().getScore(), 110);
    EXPECT_EQ(manager().getLevel(), 2);
    EXPECT_EQ(manager().getNextLevelScore(), 250);
    EXPECT_EQ(Profile::getObjectByLanguage(2)->level(), 2);

    const SQLRows rows = scoreRows();
    ASSERT_EQ(rows.size(), 1);
    // The row holds the day's points, 10 and 10, and not the total of 110, but its level follows
    // the profile's and is now 2.
    EXPECT_EQ(rows.first().value("score"), "20");
    EXPECT_EQ(rows.first().value("level"), "2");
    EXPECT_EQ(rows.first().value("date"), "2026-03-02");
    EXPECT_EQ(manager().getLastWeekScoreLogs().size(), 1);

    // The highest level has no next threshold.
    manager().addScore(500);
    EXPECT_EQ(manager().getLevel(), 3);
    EXPECT_EQ(manager().getNextLevelScore(), -1);
}

TEST_F(PointsAndStreaks, WithoutAProfileNothingIsCountedAndTheGettersGiveZero)
{
    LogCapture log;
    manager().addScore(10);
    EXPECT_TRUE(log.contains(QStringLiteral("10 points without a current profile are not counted")));
    // Points without a profile must not create a day row or a profile as a side effect.
    EXPECT_TRUE(scoreRows().isEmpty());
    EXPECT_TRUE(Profile::isEmpty());
    EXPECT_EQ(manager().getScore(), 0);
    EXPECT_EQ(manager().getLevel(), 0);
    EXPECT_EQ(manager().getCurrentStreak(), 0);
    EXPECT_EQ(manager().getCurrentLevelScore(), -1); // level 0
    EXPECT_EQ(manager().getNextLevelScore(), 0);     // level 1's threshold
    EXPECT_TRUE(manager().getLastWeekScoreLogs().isEmpty());
}

// Rows from before languages had their own points belong to no language, which is stored as 0. The
// migration replaces each by one row per started language with an equal share, rounded up at the
// half: 15 over two languages gives 8 and 8, 10 gives 5 and 5. With no started language the rows
// stay as they are.
TEST_F(PointsAndStreaks, OldScoreLogsAreSharedOutOverTheStartedLanguages)
{
    struct Row
    {
        const char *name;
        QList<int> started;
        const char *expected; // "language:score:level:date" rows in date, language order
    };
    const Row rows[] = {
        {"two_languages", {2, 4},
         "2:8:1:2026-01-05 4:8:1:2026-01-05 2:5:1:2026-01-06 4:5:1:2026-01-06"},
        {"no_started_language", {}, "0:15:1:2026-01-05 0:10:1:2026-01-06"},
    };
    for (const Row &row : rows) {
        // A language counts as started by its rows in this table, so those of the previous case
        // have to go.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM lesson_complete")));
        ASSERT_TRUE(ScoreLog::deleteAllObjects());
        for (int language : row.started)
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO lesson_complete (lesson_id, target_language_id, finished_count) VALUES (11, ?, 1)"), {language}}));
        // Leaves out the language column, as the old rows had none. The later day is inserted
        // first, so the insertion order is not the order of the days.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral(
            "INSERT INTO my_score (score, level, date) VALUES (10, 1, '2026-01-06'), (15, 1, '2026-01-05')")));

        manager().migrateOldScoreLogs();

        QStringList seen;
        for (const SQLRow &score : scoreRows())
            seen << QStringLiteral("%1:%2:%3:%4").arg(score.value("target_language_id"), score.value("score"), score.value("level"),
                                                     score.value("date"));
        EXPECT_EQ(seen.join(QLatin1Char(' ')), QString::fromLatin1(row.expected)) << row.name;
    }
}

// The level of a day comes from the total of one language's shares up to that day. Halving 120, 99
// and 1 gives 60, 50 and 1 after rounding. Counting both languages together would already make 120
// on the first day and put it on level 2.
TEST_F(PointsAndStreaks, OldScoreLogLevelsFollowTheRunningTotalOfOneSharePerDay)
{
    for (int language : {2, 4})
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO lesson_complete (lesson_id, target_language_id, finished_count) VALUES (11, ?, 1)"), {language}}));
    // Shares 60, 50, 1: totals 60, 110 (level 2), 111.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral(
        "INSERT INTO my_score (score, level, date) VALUES (120, 1, '2026-01-01'), (99, 1, '2026-01-02'), (1, 1, '2026-01-03')")));
    manager().migrateOldScoreLogs();
    QStringList levels;
    for (const SQLRow &score : scoreRows())
        levels << score.value("score") + QLatin1Char('/') + score.value("level");
    // Each pair is one day, first language 2 and then language 4, with the same share and level.
    EXPECT_EQ(levels, QStringList({"60/1", "60/1", "50/2", "50/2", "1/2", "1/2"}));
}

TEST_F(PointsAndStreaks, TheOldStreakTravelsAsIntegers)
{
    struct Row
    {
        const char *name;
        QVariant streak;
        QVariantMap expected; // empty: no fragment
    };
    // The number saved as the text "6" has to come out as the integer 6. A text that is no number
    // and a missing count both become 0, while a missing date is sent as null and not left out.
    const Row rows[] = {
        {"no_old_streak", QVariant(), {}},
        {"every_key", QVariantMap{{"date", "2016-05-04"}, {"number", "6"}, {"best", 9}},
         {{"v3_streak", QVariantMap{{"streak_date", "2016-05-04"}, {"streak_count", 6}, {"streak_record", 9}}}}},
        {"missing_keys", QVariantMap{{"best", "x"}},
         {{"v3_streak", QVariantMap{{"streak_date", QVariant()}, {"streak_count", 0}, {"streak_record", 0}}}}},
    };
    for (const Row &row : rows) {
        // The defaults outlive a row of this table, so the value of the previous one is removed
        // first. The first row then really has no old streak.
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("streak"));
        if (row.streak.isValid())
            kit::UserDefaults::standard().setObject(row.streak, QStringLiteral("streak"));
        const QVariantMap fragment = manager().getOldStreak();
        // Compared as JSON text, because there a number and a text differ visibly: 6 is not "6".
        // The order in which the maps were filled has no influence, since QJsonObject keeps its
        // keys sorted.
        EXPECT_EQ(QJsonDocument(QJsonObject::fromVariantMap(fragment)).toJson(QJsonDocument::Compact),
                  QJsonDocument(QJsonObject::fromVariantMap(row.expected)).toJson(QJsonDocument::Compact))
            << row.name;
    }
}

TEST_F(PointsAndStreaks, TheSwitcherOffersTheCurrentProfileAndTheFourLatestOthers)
{
    // Mother language 1 (British English): neither 1 nor 19 is offered.
    const int languages[] = {2, 3, 4, 5, 6, 7, 1, 19, 8};
    int day = 1;
    for (int language : languages) {
        Profile profile = Profile::profileWithLanguage(language);
        profile.setStreakDate(QDateTime(QDate(2026, 3, day++), QTime(12, 0)));
        ASSERT_TRUE(profile.saveObject());
    }
    // One of the oldest on purpose: the current profile has to come first whatever its date is.
    manager().setCurrentProfile(Profile::getObjectByLanguage(3));

    QList<int> offered;
    for (const Profile &profile : Profile::getLatestProfiles())
        offered << profile.targetLanguage();
    // After the current 3 come the latest others, but 19 and 1 are passed over without using up a
    // place, so 8, 7, 6 and 5 fill the four.
    EXPECT_EQ(offered, QList<int>({3, 8, 7, 6, 5}));

    // With another mother language 19 and 1 may be offered and 7 may not. The four places go to 8,
    // 19, 1 and 6, and 5 no longer fits.
    MultiLang::setMotherLanguage(7);
    offered.clear();
    for (const Profile &profile : Profile::getLatestProfiles())
        offered << profile.targetLanguage();
    EXPECT_EQ(offered, QList<int>({3, 8, 19, 1, 6}));
}

TEST_F(PointsAndStreaks, AnAttemptLogIsKeyedByItsUnit)
{
    TimeZoneScope device("Pacific/Kiritimati");
    // The language and the difficulty given here are what every log below has to carry, as a unit
    // holds neither.
    manager().createProfileWithTargetLanguage(2, 2);
    auto unit = [](int type, int id, int index, const char *text, const QDateTime &date) {
        LearningUnit made = LearningUnit::unit();
        made.setType(type);
        made.setUnitId(id);
        made.setUnitIndex(index);
        made.setUnitText(QString::fromLatin1(text));
        made.setDailyLessonDate(date);
        return made;
    };
    // 2 March 2017, 23:00 UTC, is already 3 March on Kiritimati.
    const QDateTime lateOnTheSecond(QDate(2017, 3, 2), QTime(23, 0), QTimeZone::utc());
    const QDateTime second(QDate(2017, 3, 2), QTime(9, 0), QTimeZone("Pacific/Kiritimati"));
    struct Row
    {
        const char *name;
        LearningUnit unit;
        const char *key;
    };
    // Which field makes the key depends on the type. Most use the unit's id; a conversation line
    // adds its index, as in "12-3"; a type 0 unit with id 0 is the tutorial and has a word for its
    // key. A daily lesson uses the date in the device's zone. A weekly lesson uses the year and
    // the week: 2 March 2017 lies in week 9, hence "2017-09", which is not a month.
    const Row rows[] = {
        {"lesson", unit(0, 11, 1, "Lesson 1", {}), "11"},
        {"tutorial", unit(0, 0, 0, "tutorial", {}), "tutorial"},
        {"daily_lesson_padded", unit(1, 0, 0, "", second), "2017-03-02"},
        {"daily_lesson_on_the_device_day", unit(1, 0, 0, "", lateOnTheSecond), "2017-03-03"},
        {"weekly_lesson", unit(2, 0, 0, "", second), "2017-09"},
        {"conversation_line", unit(3, 12, 3, "", {}), "12-3"},
        {"vocabulary", unit(4, 5, 1, "Vocabulary", {}), "5"},
        {"conversation", unit(5, 7, 2, "Conversation", {}), "7"},
    };
    for (const Row &row : rows) {
        const std::shared_ptr<LearningUnitLog> log = manager().createLogWithLearningUnit(&row.unit);
        ASSERT_TRUE(log) << row.name;
        EXPECT_EQ(log->unitId(), QString::fromLatin1(row.key)) << row.name;
        EXPECT_EQ(log->unitType(), row.unit.type()) << row.name;
        EXPECT_EQ(log->targetLanguage(), 2) << row.name;
        EXPECT_EQ(log->difficultyLevel(), 2) << row.name;
        EXPECT_FALSE(log->done() || log->failed() || log->duplicated() || log->finished()) << row.name;
        // An id of 0 means that the log has no row in the database yet; making one only fills it
        // in.
        EXPECT_EQ(log->objectId(), 0) << row.name << ": not saved";
    }
    EXPECT_FALSE(manager().createLogWithLearningUnit(nullptr));
}

// The profile and the day's row are stored together or not at all. The trigger lets only the
// insert of the day's row fail, so a profile row that had kept the new score would show the two
// being written separately.
TEST_F(PointsAndStreaks, PointsThatCannotBeStoredLeaveBothRowsAsTheyWere)
{
    setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    startProfile(kit::Clock::shared().currentDateTime(), 1, 1, 90);
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        QStringLiteral("CREATE TRIGGER no_days BEFORE INSERT ON my_score BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    LogCapture log;

    manager().addScore(20);

    // In memory 90 and 20 make 110, while the stored profile must still say 90. The two differ
    // from here on, which is the expected state after a failed write.
    EXPECT_EQ(manager().getScore(), 110) << "the profile in memory keeps the change";
    EXPECT_EQ(Profile::getObjectByLanguage(2)->score(), 90) << "its row stays as it was";
    EXPECT_TRUE(scoreRows().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("the points could not be stored")));
}

TEST_F(PointsAndStreaks, OldScoreLogsThatCannotBeRewrittenStayAsTheyWere)
{
    for (int language : {2, 4})
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO lesson_complete (lesson_id, target_language_id, finished_count) VALUES (11, ?, 1)"), {language}}));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO my_score (score, level, date) VALUES (15, 1, '2026-01-05')")));
    // Fails for language 4 only, so the share of language 2 may already be written when the error
    // comes. Everything done up to then, the removal of the old row included, has to be undone.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral(
        "CREATE TRIGGER second_language BEFORE INSERT ON my_score WHEN NEW.target_language_id = 4 BEGIN SELECT RAISE(ABORT, 'no'); END")));
    manager().migrateOldScoreLogs();
    const SQLRows rows = scoreRows();
    // The one old row, with all of its 15 points and no language, so that a later attempt can
    // start from the same data.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("score"), "15");
    EXPECT_EQ(rows[0].value("target_language_id"), "0");
}
