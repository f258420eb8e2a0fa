#include "store/RecordTables.h"

#include "store/ZivSQLiteHelper.h"

#include <QHash>
#include <QReadWriteLock>
#include <vector>

namespace RecordTables {

namespace {

// Holds pointers to string literals, which live for the whole run, so entries own nothing.
struct TableDefinition
{
    const char *className;
    // The column list alone; statementOf adds the parentheses and the table name's placeholder.
    const char *columns;
    const char *tableName = nullptr; // null: the class name in snake case
};

// An explicit table name is given where snake case would differ: "DailyLessonCompleted" would
// become "daily_lesson_completed", but its table is "daily_lessons_completed". The statements use
// IF NOT EXISTS, so a column added here does not reach a database that already has the table; that
// takes a migration.
const TableDefinition kTables[] = {
    {"User",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, user_id TEXT, native TEXT, muid TEXT, facebook TEXT, "
         "google TEXT, state INTEGER, country TEXT, name TEXT, email TEXT, picture NUMERIC, auth_key TEXT, created_at INTEGER, "
         "updated_at INTEGER, dirty NUMERIC NOT NULL DEFAULT 1"},
    {"Profile",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, difficulty INTEGER, score INTEGER, "
         "level INTEGER, streak_date TEXT, streak_count INTEGER, streak_record INTEGER, created_at INTEGER, updated_at INTEGER, "
         "dirty NUMERIC NOT NULL DEFAULT 1"},
    {"ConversationItemRecorded",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, conversation_id INTEGER, "
         "conversation_item_id INTEGER, word_id INTEGER, created_at INTEGER, updated_at INTEGER"},
    {"LearningUnitLog",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, unit_type INTEGER, "
         "unit_id TEXT, stars INTEGER, score INTEGER, time_spent REAL, quiz_index INTEGER, difficulty INTEGER, "
         "rating REAL, done NUMERIC NOT NULL DEFAULT 0, failed NUMERIC NOT NULL DEFAULT 0, "
         "duplicated NUMERIC NOT NULL DEFAULT 0, finished NUMERIC NOT NULL DEFAULT 0, created_at INTEGER, "
         "updated_at INTEGER"},
    {"LeaderboardUser",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, muid TEXT, facebook TEXT, google TEXT, country TEXT, "
         "name TEXT, picture NUMERIC, me NUMERIC"},
    {"LeaderboardUserProgress",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, leaderboard_user_id INTEGER, target_language_id INTEGER, "
         "score INTEGER"},
    {"LeaderboardCountry",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, code TEXT, me NUMERIC"},
    {"LeaderboardEntry",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, category INTEGER, type TEXT, scope TEXT, "
         "target_language_id INTEGER, date TEXT, leaderboard_player_id INTEGER, rank INTEGER, score INTEGER"},
    {"ABTest",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, ab_test_id INTEGER, "
         "active NUMERIC NOT NULL DEFAULT 0, data TEXT, created_at INTEGER, updated_at INTEGER", "ab_test"},
    {"BugReport",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, app_version TEXT, app_build TEXT, os_version TEXT, "
         "mother_language INTEGER, target_language INTEGER, difficulty INTEGER, score INTEGER, time_spent REAL, "
         "answer_should_be_accepted NUMERIC, message TEXT, correct_answer NUMERIC, category_name TEXT, "
         "category_id INTEGER, lesson_id INTEGER, periodic_lesson_id INTEGER, quiz_id INTEGER, quiz_type INTEGER, "
         "quiz_reversed NUMERIC, word_id INTEGER, alternatives TEXT, origin INTEGER, answer TEXT, "
         "created_at INTEGER, updated_at INTEGER"},
    {"Installation",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, installation_id TEXT, user_id TEXT, bundle_id TEXT, "
         "app_version TEXT, app_build TEXT, locale_identifier TEXT, time_zone TEXT, country TEXT, "
         "device_name TEXT, os_version TEXT, fresh_install NUMERIC, created_at INTEGER, updated_at INTEGER, "
         "dirty NUMERIC NOT NULL DEFAULT 1"},
    {"InstallationAnalytics",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, app_version TEXT, app_build TEXT, time_zone TEXT, "
         "app_store_country TEXT, os_version TEXT, device_token TEXT, on_3g NUMERIC, sessions INTEGER, "
         "intro_categories TEXT, tutorial_step TEXT, tutorial_skip_step TEXT, push_custom_alert_state INTEGER, "
         "push_standard_alert_state INTEGER, push_enabled NUMERIC, firebase_token TEXT, one_signal_token TEXT, "
         "created_at INTEGER, updated_at INTEGER"},
    {"ChatBotCompleted",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, bot_id INTEGER, "
         "started_count INTEGER, finished_count INTEGER"},
    {"DailyLessonCompleted",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT NULL DEFAULT 0, date TEXT NOT NULL, "
         "finished_count INTEGER NOT NULL DEFAULT 0", "daily_lessons_completed"},
    {"WeeklyLessonCompleted",
     "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT NULL DEFAULT 0, date TEXT NOT NULL, "
         "finished_count INTEGER NOT NULL DEFAULT 0", "weekly_lessons_completed"},
};

// Compares whole names, case included. The result points at the array element itself, not at a
// copy, which standInFor needs to work out the index.
const TableDefinition *definitionOf(const QString &className)
{
    for (const TableDefinition &table : kTables)
        if (className == QLatin1String(table.className))
            return &table;
    return nullptr;
}

// Joins the parts with + so that "%1" stays in the text for RecordClass to fill in.
// LeaderboardCountry gives "CREATE TABLE IF NOT EXISTS %1 ( id INTEGER ..., code TEXT, me NUMERIC
// )".
QString statementOf(const TableDefinition &table)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( ") + QString::fromLatin1(table.columns) + QStringLiteral(" )");
}

// Registration happens once at start-up; records are read on any thread afterwards.
QReadWriteLock gLock;
// Class name to class. The pointers are borrowed, so a registered class must outlive every lookup.
QHash<QString, const RecordClass *> gRegistered;

// A class without fields for each definition, made once and kept for the run.
const RecordClass &standInFor(const TableDefinition &table)
{
    // C++ runs this initialiser once even when several threads arrive together. The vector is
    // const afterwards and never reallocates, so references into it stay valid.
    static const std::vector<RecordClass> standIns = [] {
        std::vector<RecordClass> classes;
        for (const TableDefinition &each : kTables)
            classes.emplace_back(QString::fromLatin1(each.className), QList<FieldSpec>(), statementOf(each),
                                 each.tableName ? QString::fromLatin1(each.tableName) : QString());
        return classes;
    }();
    // The pointer difference is the index: the third entry, ConversationItemRecorded, gives 2.
    // This holds only for a reference to an element of kTables, not for a copy of one.
    return standIns[std::size_t(&table - kTables)];
}

// The registered class of the table, else its stand-in.
const RecordClass &classFor(const char *className)
{
    const QString name = QString::fromLatin1(className);
    {
        // The lock covers only the hash lookup. The reference may leave its scope because the
        // class it names lives for the whole run.
        QReadLocker locker(&gLock);
        if (const RecordClass *cls = gRegistered.value(name))
            return *cls;
    }
    const TableDefinition *table = definitionOf(name);
    // A name passed in by the functions below must have an entry in kTables. Release builds drop
    // the assertion, so a new function needs its entry added with it.
    Q_ASSERT(table);
    return standInFor(*table);
}

} // namespace

const RecordClass &user() { return classFor("User"); }
const RecordClass &profile() { return classFor("Profile"); }
const RecordClass &conversationItemRecorded() { return classFor("ConversationItemRecorded"); }
const RecordClass &learningUnitLog() { return classFor("LearningUnitLog"); }
const RecordClass &leaderboardUser() { return classFor("LeaderboardUser"); }
const RecordClass &leaderboardUserProgress() { return classFor("LeaderboardUserProgress"); }
const RecordClass &leaderboardCountry() { return classFor("LeaderboardCountry"); }
const RecordClass &leaderboardEntry() { return classFor("LeaderboardEntry"); }
const RecordClass &abTest() { return classFor("ABTest"); }
const RecordClass &bugReport() { return classFor("BugReport"); }
const RecordClass &installation() { return classFor("Installation"); }
const RecordClass &installationAnalytics() { return classFor("InstallationAnalytics"); }
const RecordClass &chatBotCompleted() { return classFor("ChatBotCompleted"); }
const RecordClass &dailyLessonCompleted() { return classFor("DailyLessonCompleted"); }
const RecordClass &weeklyLessonCompleted() { return classFor("WeeklyLessonCompleted"); }

// Reads the definition and not the registered class, so a record class can call it while it is
// itself being built, without needing the lock.
QString createStatement(const QString &className)
{
    const TableDefinition *table = definitionOf(className);
    return table ? statementOf(*table) : QString();
}

bool registerClass(const RecordClass &cls)
{
    // The definitions are constant, so this check needs no lock, and a refused class leaves the
    // hash untouched.
    const TableDefinition *table = definitionOf(cls.className());
    if (!table)
        return false;
    QWriteLocker locker(&gLock);
    // Registering a second class under the same name replaces the first.
    gRegistered.insert(cls.className(), &cls);
    return true;
}

bool createTable(const RecordClass &cls)
{
    const QString sql = cls.createQuery();
    // A class without a create statement stops here, before the database is touched.
    return !sql.isEmpty() && ZivSQLiteHelper::executeQuery(sql);
}

} // namespace RecordTables
