/*
 * Runs the store's migrations against temporary state and checks what they leave behind: tables
 * and columns, recorded versions, user defaults, log lines, moved or deleted files. A test first
 * puts the older state in place (rows, files, defaults, an app version, service callbacks), then
 * calls the shared manager, then reads the outcome back through SQL or the record classes. Schema
 * migrations need openBoth() before runMigrations(); the file moves of runDatabaseMigrations() are
 * tested with no database opened. Versions, defaults and services live in shared objects, so they
 * must be set before the run that is meant to see them.
 */
#include "StoreTestSupport.h"

#include "conversations/records/ConversationItemRecorded.h"
#include "store/CoachMark.h"
#include "store/Util.h"

#include "kit/foundation/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

using namespace storetest;

namespace {

// Fixture that starts tests at app version 5.6. That lies above 5.5.5, the last version a full run
// records, so the whole chain is due unless a test lowers the app version itself.
class Migrations : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        MigrationRunner::setAppVersion(QStringLiteral("5.6"));
    }
    // Creates the parent directories first, because QFile::open() does not create them and would
    // fail. The ASSERT returns from this helper alone: a failed open is reported, but the calling
    // test goes on. The ASSERT macros also require the helper to return void.
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
};

// Every table and column the blocks leave in place on a fresh template.
const std::pair<const char *, QStringList> kSchema[] = {
    {"lesson_complete", {"started_count", "target_language_id", "text_resources_computed", "stars_beginner", "stars_intermediate",
                         "stars_advanced"}},
    {"daily_lessons_completed", {"target_language_id", "finished_count", "text_resources_computed"}},
    {"learned_phrase", {"target_language_id", "word_id", "is_phrase"}},
    {"learned_word", {"target_language_id", "text"}},
    {"brain_map_dot", {"area_index", "dot_index", "word_id", "category_id", "unit_id"}},
    {"vocabulary_completed", {"vocabulary_id", "last_updated", "stars_advanced", "text_resources_computed"}},
    {"time_spent_estimate", {"category_id", "difficulty", "minutes"}},
    {"time_spent", {"lessons", "conversations", "vocabularies"}},
    {"resources_status", {"target_language_id", "category_id", "available"}},
    {"dialogue_complete", {"language_id"}},
    {"dialogue_recorded", {"target_language_id"}},
    {"conversation_item_recorded", {"conversation_id", "conversation_item_id", "word_id", "text_resources_computed"}},
    {"user", {"auth_key", "country"}},
    {"profile", {"streak_record"}},
    {"learning_unit_log", {"quiz_index", "rating"}},
    {"leaderboard_user", {"muid", "country"}},
    {"leaderboard_user_progress", {"leaderboard_user_id"}},
    {"coach_mark", {"coach_mark_id", "done"}},
    {"leaderboard_country", {"code"}},
    {"leaderboard_entry", {"leaderboard_player_id"}},
    {"ab_test", {"ab_test_id"}},
    {"bug_report", {"answer"}},
    {"installation", {"installation_id"}},
    {"installation_analytics", {"firebase_token", "one_signal_token"}},
    {"app_info", {"app_id", "language_id"}},
    {"my_score", {"target_language_id"}},
    {"chat_bot_completed", {"bot_id"}},
};

// Covers three starts in a row: a first run on new databases, a repeat with the same version, and
// an update to a higher version. The order matters, as the later parts rely on the versions
// recorded by the earlier ones.
TEST_F(Migrations, FreshTemplateReachesTheFullSchemaAndASecondStartRunsNothing)
{
    openBoth();
    // Has to exist before the run, since the log lines checked further down are written during it.
    LogCapture log;
    MigrationManager::sharedManager().runMigrations();
    for (const auto &[table, columns] : kSchema) {
        const QStringList present = columnsOf(QString::fromLatin1(table));
        // A missing table ends the test here with its name; otherwise each of its columns would be
        // reported as missing too. A missing column is not fatal, so one run lists them together.
        ASSERT_FALSE(present.isEmpty()) << table << " missing";
        for (const QString &column : columns)
            EXPECT_TRUE(present.contains(column)) << table << "." << qPrintable(column) << " missing";
    }
    // Two marks are kept apart: the version of the last migration block that ran, 5.5.5, and the
    // version of the app that ran it, 5.6. The first decides which blocks are still due, the
    // second whether the app was updated.
    EXPECT_EQ(MigrationRunner::lastMigrationVersion(), "5.5.5");
    EXPECT_EQ(MigrationRunner::lastAppVersion(), "5.6");
    EXPECT_TRUE(log.contains(QStringLiteral("DB: MigrationManager:")));
    for (const char *record : {" runMigrations user: YES", " runMigrations coachMark: YES", " runMigrations appInfo: YES",
                               " runMigrations chatBotCompleted: YES"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(record))) << record;
    EXPECT_FALSE(Util::isUserDefaultActive(QStringLiteral("RFRateCompleted"), true));
    // The learning-unit log was created with its rating column: no progress needs sending again.
    EXPECT_FALSE(Util::isUserDefaultActive(QStringLiteral("v4_shouldSendProgress")));

    // Second start of the same version: nothing runs, not even a table that went missing returns.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TABLE learned_word")));
    // A new capture is needed because the first one already holds "DB: " lines from the first run.
    // Finding none here shows that the second start logged no migration.
    LogCapture second;
    MigrationManager::sharedManager().runMigrations();
    EXPECT_FALSE(Util::tableExists(QStringLiteral("learned_word")));
    EXPECT_FALSE(second.contains(QStringLiteral("DB: ")));

    // An update runs the update block only.
    Util::setUserDefault(QStringLiteral("RFRateCompleted"), true);
    // 5.7 differs from the recorded 5.6, so this counts as an update, yet no block is newer than
    // 5.5.5. The default set just above is therefore reset, while the dropped table stays away,
    // which proves that the table blocks were not run again.
    MigrationRunner::setAppVersion(QStringLiteral("5.7"));
    MigrationManager::sharedManager().runMigrations();
    EXPECT_FALSE(Util::isUserDefaultActive(QStringLiteral("RFRateCompleted"), true));
    EXPECT_FALSE(Util::tableExists(QStringLiteral("learned_word")));
}

// Checks that progress is recorded only for work that succeeded, in three steps: no database, a
// failing block, then a start that recovers. Recording a version too early would make later starts
// skip tables that were never created.
TEST_F(Migrations, OnlyBlocksThatRanOnAnOpenDatabaseAreRecorded)
{
    // No user database: nothing runs, nothing passes for done.
    MigrationManager::sharedManager().runMigrations();
    // Both marks must stay empty. If either were written without a database, the next start would
    // take the missing work as done.
    EXPECT_TRUE(MigrationRunner::lastMigrationVersion().isEmpty());
    EXPECT_TRUE(MigrationRunner::lastAppVersion().isEmpty());

    // A statement of the first block fails (a view holds the name of a table it creates): that
    // block is not recorded and the later ones wait for it.
    openBoth();
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE VIEW learned_word AS SELECT 1 AS id")));
    MigrationManager::sharedManager().runMigrations();
    // Nothing is recorded because the failing block is the first in the chain. The table checked
    // next belongs to a later block, so its absence shows that the run stopped instead of skipping
    // ahead.
    EXPECT_TRUE(MigrationRunner::lastMigrationVersion().isEmpty());
    EXPECT_FALSE(Util::tableExists(QStringLiteral("chat_bot_completed")));

    // The next start, with the obstacle gone, runs them all.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP VIEW learned_word")));
    MigrationManager::sharedManager().runMigrations();
    EXPECT_EQ(MigrationRunner::lastMigrationVersion(), "5.5.5");
    EXPECT_TRUE(Util::tableExists(QStringLiteral("learned_word")));
    EXPECT_TRUE(Util::tableExists(QStringLiteral("chat_bot_completed")));
}

// Walks one database through two app versions to show that the upper limit includes the app's own
// version and that versions compare as numbers. The chat_bot_completed table serves as the marker,
// as it comes from a block after 4.5.2.
TEST_F(Migrations, BlocksRunOnlyUpToTheAppVersion)
{
    openBoth();
    MigrationRunner::setAppVersion(QStringLiteral("4.5.2"));
    MigrationManager::sharedManager().runMigrations();
    EXPECT_EQ(MigrationRunner::lastMigrationVersion(), "4.5.2");
    EXPECT_FALSE(Util::tableExists(QStringLiteral("chat_bot_completed")));
    EXPECT_TRUE(columnsOf(QStringLiteral("installation_analytics")).contains("firebase_token")); // already in the create statement
    // 4.10 is newer than 4.5.2 because 10 is greater than 5. Compared as text it would sort below,
    // and the blocks in between would never run.
    MigrationRunner::setAppVersion(QStringLiteral("4.10"));
    MigrationManager::sharedManager().runMigrations();
    // The recorded version is that of the last block that ran, not that of the app: the app is at
    // 4.10, but the newest block not above it is 4.6.
    EXPECT_EQ(MigrationRunner::lastMigrationVersion(), "4.6");
    EXPECT_TRUE(Util::tableExists(QStringLiteral("chat_bot_completed")));
}

// Counterpart of the fresh template: there the log table is created with its rating column and no
// upload is requested. Here the table already exists without it, so the column is added and the
// upload flag is set.
TEST_F(Migrations, OlderLearningUnitLogGainsRatingAndAsksForAFullUpload)
{
    openBoth();
    // Must run before the migrations, so that they find a table with neither quiz_index nor rating
    // and have to add both.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral(
        "CREATE TABLE learning_unit_log ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, unit_id TEXT, created_at INTEGER )")));
    MigrationManager::sharedManager().runMigrations();
    EXPECT_TRUE(columnsOf(QStringLiteral("learning_unit_log")).contains("rating"));
    EXPECT_TRUE(columnsOf(QStringLiteral("learning_unit_log")).contains("quiz_index"));
    EXPECT_TRUE(Util::isUserDefaultActive(QStringLiteral("v4_shouldSendProgress")));
}

// Missing parts count as zero, so 4.4 equals 4.4.0, and an empty version is below 0.1. That lets a
// start with nothing recorded treat the blocks as due. No fixture is needed, as the comparison
// touches neither database nor defaults.
TEST(MigrationVersions, CompareAsDottedNumbers)
{
    const std::tuple<const char *, const char *, int> cases[] = {
        {"4.10", "4.5.2", 1}, {"4.4", "4.4.0", 0}, {"", "0.1", -1}, {"", "", 0}, {"5.5.1", "5.5.5", -1}, {"10", "9.9.9", 1},
    };
    // Compares with exactly -1, 0 or 1, so a result that merely has the right sign would fail.
    for (const auto &[a, b, expected] : cases)
        EXPECT_EQ(MigrationRunner::compareVersions(QString::fromLatin1(a), QString::fromLatin1(b)), expected) << a << " vs " << b;
}

// Follows rows and files that carry no language through the migrations. Language 5 is the current
// one, so it must turn up in the tables, in the service calls and in the new file names.
TEST_F(Migrations, OldDataIsTaggedWithTheCurrentLanguage)
{
    // Has to be stored before the run, because the migrations take the language for old data from
    // here.
    kit::UserDefaults::standard().setInteger(5, QStringLiteral("TargetLang_Key"));
    const QString documents = kit::AppPaths::documentsDirectory();
    touch(documents + QStringLiteral("/Lesson 3.m4a"));
    touch(documents + QStringLiteral("/record_dialogue_1_10_1.mp3"));
    openBoth();
    // Rows as an older app left them, without a language. The dialogue_complete row is traced
    // below: its dialogue_id 11 becomes the conversation item id, its sentence_id 2 becomes the
    // word id, and conversation 1 is looked up for it.
    ZivSQLiteHelper::executeQuery(QStringLiteral(
        "INSERT INTO lesson_complete (lesson_id, finished_count) VALUES (3, 1);"
        "INSERT INTO dialogue_complete (dialogue_id, recorded_audio, sentence_id) VALUES (11, 'record_dialogue_1_10_1.mp3', 2);"
        "INSERT INTO dialogue_recorded (dialogue_id, recorded_audio, mode) VALUES (1, 'Lesson 3.m4a', 2);"
        "INSERT INTO my_score (score, level, date) VALUES (10, 1, '2026-12-01');"));
    // The callbacks below capture these lists by reference, so the lists must outlive the run that
    // fills them.
    QList<std::pair<int, int>> learnedLessons;
    QList<std::tuple<int, int, int>> learnedLines;
    MigrationManager::Services services;
    services.addLearnedTextResourcesFromLesson = [&](int lesson, int language) { learnedLessons.append({lesson, language}); };
    services.addLearnedTextResourcesFromConversation = [&](int conversation, int item, int language) {
        learnedLines.append({conversation, item, language});
    };
    // Services go in before the run; set afterwards, the callbacks would miss the learned lessons
    // and lines.
    MigrationManager::sharedManager().setServices(services);
    MigrationManager::sharedManager().runMigrations();

    EXPECT_EQ(user(QStringLiteral("SELECT target_language_id FROM lesson_complete")).first().value("target_language_id"), "5");
    // One finished lesson gives one call: lesson 3 from the inserted row, with language 5.
    EXPECT_EQ(learnedLessons, (QList<std::pair<int, int>>{{3, 5}}));
    // The triple is conversation 1, item 11, language 5. The row itself holds just the item.
    EXPECT_EQ(learnedLines, (QList<std::tuple<int, int, int>>{{1, 11, 5}}));
    // Whole-conversation recordings get the language before their number, in the table and on disk.
    EXPECT_EQ(user(QStringLiteral("SELECT recorded_audio FROM dialogue_recorded")).first().value("recorded_audio"), "Lesson 5 3.m4a");
    EXPECT_TRUE(QFileInfo::exists(documents + QStringLiteral("/Lesson 5 3.m4a")));
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("/Lesson 3.m4a")));
    // Line recordings move on disk; their rows keep the old name.
    EXPECT_TRUE(QFileInfo::exists(documents + QStringLiteral("/record_dialogue_5_1_10_1.mp3")));
    EXPECT_EQ(user(QStringLiteral("SELECT recorded_audio FROM dialogue_complete")).first().value("recorded_audio"),
              "record_dialogue_1_10_1.mp3");
    // The recorded line became a record with its conversation from the content database.
    const auto recorded = ConversationItemRecorded::getAllObjects();
    ASSERT_TRUE(recorded);
    // Exactly one record is expected, so the single recorded line must be neither lost nor
    // converted twice.
    ASSERT_EQ(recorded->size(), 1);
    EXPECT_EQ(recorded->first().targetLanguage(), 5);
    EXPECT_EQ(recorded->first().conversationId(), 1);
    EXPECT_EQ(recorded->first().conversationItemId(), 11);
    EXPECT_EQ(recorded->first().wordId(), 2);
    // One started language: the score logs are tagged with it.
    EXPECT_EQ(user(QStringLiteral("SELECT target_language_id FROM my_score")).first().value("target_language_id"), "5");
    // With the score rows already tagged there is nothing left for the start-up to do, so the flag
    // must be off.
    EXPECT_FALSE(MigrationManager::sharedManager().shouldMigrateOldScoreLogs());
}

// With two started languages the migration cannot tell which one an old score belongs to. It
// leaves the row untagged and raises a flag instead of guessing.
TEST_F(Migrations, ScoreLogsOfSeveralLanguagesAreLeftForTheStartUp)
{
    openBoth();
    MigrationManager::Services services;
    services.startedTargetLanguagesIds = [] { return QStringList({"3", "14"}); };
    MigrationManager::sharedManager().setServices(services);
    ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO my_score (score, level, date) VALUES (10, 1, '2026-12-01')"));
    MigrationManager::sharedManager().runMigrations();
    // 0 means that no language is assigned yet. Tagging the row with 3 or 14 here could credit the
    // score to the wrong language.
    EXPECT_EQ(user(QStringLiteral("SELECT target_language_id FROM my_score")).first().value("target_language_id"), "0");
    EXPECT_TRUE(MigrationManager::sharedManager().shouldMigrateOldScoreLogs());
}

// The old first-time marks are turned into coach mark rows. The default has to be written before
// the run, since the migration reads it then.
TEST_F(Migrations, OlderHintsBecomeCoachMarks)
{
    Util::updateFirstTime(3); // the second hint was seen
    openBoth();
    MigrationManager::sharedManager().runMigrations();
    EXPECT_FALSE(CoachMark::getCoachMarkById(2).done());
    // An id without a row also reads as not done, so the check above would pass even if nothing
    // had been migrated. Being saved proves that the row for mark 2 exists.
    EXPECT_TRUE(CoachMark::getCoachMarkById(2).isSaved());
    EXPECT_TRUE(CoachMark::getCoachMarkById(3).done());
}

// Moves a database whose name ends in a language code to the standard path, first with that path
// free and then with it taken.
TEST_F(Migrations, SuffixedUserDatabaseMovesToTheStandardName)
{
    const QString documents = kit::AppPaths::documentsDirectory();
    const QString suffixed = documents + QStringLiteral("/userDataCrypt_de.sqlite");
    MigrationManager::Services services;
    // The short language name must match the suffix of the file, as it is what leads the migration
    // to userDataCrypt_de.sqlite.
    services.targetLanguageShortDesc = [] { return QStringLiteral("de"); };
    MigrationManager::sharedManager().setServices(services);

    touch(suffixed);
    MigrationManager::sharedManager().runDatabaseMigrations();
    EXPECT_FALSE(QFileInfo::exists(suffixed));
    EXPECT_TRUE(QFileInfo::exists(ZivSQLiteHelper::userDatabasePath()));

    // The file moved by the first run now occupies the standard path. The second move must fail,
    // log an error and keep both files, because replacing the target would lose the user's current
    // data.
    touch(suffixed);
    LogCapture log;
    MigrationManager::sharedManager().runDatabaseMigrations();
    EXPECT_TRUE(QFileInfo::exists(suffixed));
    EXPECT_TRUE(QFileInfo::exists(ZivSQLiteHelper::userDatabasePath()));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: MigrationManager:runDatabaseMigrations moveItemAtPath:toPath: ")));
}

// Old downloads are recognised by name: something, then "_bundle_". Matches are removed both as a
// folder with its contents and as a single file one level deeper, while neighbours in the same
// folder stay.
TEST_F(Migrations, DownloadsOfTheOlderLayoutAreDeleted)
{
    const QString downloads = kit::AppPaths::documentsDirectory() + QStringLiteral("/Downloads");
    touch(downloads + QStringLiteral("/resources_en/category_bundle_1/a.mp3"));
    touch(downloads + QStringLiteral("/resources_en/pictures/en_bundle_2.zip"));
    touch(downloads + QStringLiteral("/resources_en/pictures/keep.jpg"));
    touch(downloads + QStringLiteral("/resources_de/bundle_3/keep.mp3")); // no word before "_bundle_"
    MigrationManager::sharedManager().runDatabaseMigrations();
    EXPECT_FALSE(QFileInfo::exists(downloads + QStringLiteral("/resources_en/category_bundle_1")));
    EXPECT_FALSE(QFileInfo::exists(downloads + QStringLiteral("/resources_en/pictures/en_bundle_2.zip")));
    EXPECT_TRUE(QFileInfo::exists(downloads + QStringLiteral("/resources_en/pictures/keep.jpg")));
    EXPECT_TRUE(QFileInfo::exists(downloads + QStringLiteral("/resources_de/bundle_3/keep.mp3")));
}

} // namespace
