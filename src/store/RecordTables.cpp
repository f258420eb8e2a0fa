#include "store/RecordTables.h"

#include "store/ZivSQLiteHelper.h"

#include "server/Profile.h"
#include "server/User.h"

namespace RecordTables {

namespace {

RecordClass table(const char *className, const char *columns, const char *tableName = nullptr)
{
    return RecordClass(QString::fromLatin1(className), {},
                       QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( ") + QString::fromLatin1(columns) + QStringLiteral(" )"),
                       tableName ? QString::fromLatin1(tableName) : QString());
}

} // namespace

#define ZENTRA_RECORD_TABLE(function, ...)           \
    const RecordClass &function()                    \
    {                                                \
        static const RecordClass cls = table(__VA_ARGS__); \
        return cls;                                  \
    }

ZENTRA_RECORD_TABLE(learningUnitLog, "LearningUnitLog",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, unit_type INTEGER, "
                    "unit_id TEXT, stars INTEGER, score INTEGER, time_spent REAL, quiz_index INTEGER, difficulty INTEGER, "
                    "rating REAL, done NUMERIC NOT NULL DEFAULT 0, failed NUMERIC NOT NULL DEFAULT 0, "
                    "duplicated NUMERIC NOT NULL DEFAULT 0, finished NUMERIC NOT NULL DEFAULT 0, created_at INTEGER, "
                    "updated_at INTEGER")
ZENTRA_RECORD_TABLE(leaderboardUser, "LeaderboardUser",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, muid TEXT, facebook TEXT, google TEXT, country TEXT, "
                    "name TEXT, picture NUMERIC, me NUMERIC")
ZENTRA_RECORD_TABLE(leaderboardUserProgress, "LeaderboardUserProgress",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, leaderboard_user_id INTEGER, target_language_id INTEGER, "
                    "score INTEGER")
ZENTRA_RECORD_TABLE(leaderboardCountry, "LeaderboardCountry",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, code TEXT, me NUMERIC")
ZENTRA_RECORD_TABLE(leaderboardEntry, "LeaderboardEntry",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, category INTEGER, type TEXT, scope TEXT, "
                    "target_language_id INTEGER, date TEXT, leaderboard_player_id INTEGER, rank INTEGER, score INTEGER")
ZENTRA_RECORD_TABLE(abTest, "ABTest",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, ab_test_id INTEGER, "
                    "active NUMERIC NOT NULL DEFAULT 0, data TEXT, created_at INTEGER, updated_at INTEGER",
                    "ab_test")
ZENTRA_RECORD_TABLE(bugReport, "BugReport",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, app_version TEXT, app_build TEXT, os_version TEXT, "
                    "mother_language INTEGER, target_language INTEGER, difficulty INTEGER, score INTEGER, time_spent REAL, "
                    "answer_should_be_accepted NUMERIC, message TEXT, correct_answer NUMERIC, category_name TEXT, "
                    "category_id INTEGER, lesson_id INTEGER, periodic_lesson_id INTEGER, quiz_id INTEGER, quiz_type INTEGER, "
                    "quiz_reversed NUMERIC, word_id INTEGER, alternatives TEXT, origin INTEGER, answer TEXT, "
                    "created_at INTEGER, updated_at INTEGER")
ZENTRA_RECORD_TABLE(installation, "Installation",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, installation_id TEXT, user_id TEXT, bundle_id TEXT, "
                    "app_version TEXT, app_build TEXT, locale_identifier TEXT, time_zone TEXT, country TEXT, "
                    "device_name TEXT, os_version TEXT, fresh_install NUMERIC, created_at INTEGER, updated_at INTEGER, "
                    "dirty NUMERIC NOT NULL DEFAULT 1")
ZENTRA_RECORD_TABLE(installationAnalytics, "InstallationAnalytics",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, app_version TEXT, app_build TEXT, time_zone TEXT, "
                    "app_store_country TEXT, os_version TEXT, device_token TEXT, on_3g NUMERIC, sessions INTEGER, "
                    "intro_categories TEXT, tutorial_step TEXT, tutorial_skip_step TEXT, push_custom_alert_state INTEGER, "
                    "push_standard_alert_state INTEGER, push_enabled NUMERIC, firebase_token TEXT, one_signal_token TEXT, "
                    "created_at INTEGER, updated_at INTEGER")
ZENTRA_RECORD_TABLE(chatBotCompleted, "ChatBotCompleted",
                    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, bot_id INTEGER, "
                    "started_count INTEGER, finished_count INTEGER")

#undef ZENTRA_RECORD_TABLE

const RecordClass &user() { return User::staticClass(); }
const RecordClass &profile() { return Profile::staticClass(); }

bool createTable(const RecordClass &cls)
{
    const QString sql = cls.createQuery();
    return !sql.isEmpty() && ZivSQLiteHelper::executeQuery(sql);
}

} // namespace RecordTables
