/*
 * Brings the user database and the files beside it from older app layouts to the current one.
 * runDatabaseMigrations works on files alone, while runMigrations needs the user database open and
 * passes an update block and then the version blocks to MigrationRunner, stopping at the first
 * that reports failure. Inside a version block, steps report to a Block, whose single flag becomes
 * the block's result. Steps look at which tables and columns exist, so their order matters: later
 * ones read tables and language tags that earlier ones made. Work that belongs to other parts of
 * the app goes through the optional callbacks in services_, which are tested before use.
 */
#include "store/MigrationManager.h"

#include "store/AppInfo.h"
#include "store/CoachMark.h"
#include "store/MigrationRunner.h"
#include "store/RecordTables.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Passed to Util::addColumn as a plain int, so the numbers must stay in step with what that
// function expects.
enum ColumnType { Integer = 0, Real = 1, Text = 2, Numeric = 3 };

// The line goes in as an argument to "%s", so a percent sign in a path or an error text is not
// read as a format.
void log(const QString &line) { qInfo("%s", qPrintable(line)); }

QString yesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

// "DB: MigrationManager:<line> runMigrations <record>: YES|NO"
void logCreated(int line, const char *record, bool created)
{
    // The line number comes from the caller because __LINE__ written here would give this
    // function's own line for every record.
    log(QStringLiteral("DB: %1:%2 %3 %4: %5")
            .arg(QStringLiteral("MigrationManager"))
            .arg(line)
            .arg(QStringLiteral("runMigrations"), QString::fromLatin1(record), yesNo(created)));
}

bool run(const QString &sql, const QVariantList &values = {})
{
    // Without values the bare SQL overload is used; otherwise the values travel beside the text
    // and are bound to its question marks in order.
    return values.isEmpty() ? ZivSQLiteHelper::executeQuery(sql) : ZivSQLiteHelper::executeQuery(SQLStatement{sql, values});
}

// The steps of one block. A block with a failed step is not recorded as done and runs again at the
// next start; every step looks before it changes anything, so running again is safe.
class Block
{
public:
    // Notes a step's result and hands it on.
    bool check(bool ok)
    {
        // One failure sticks: a later success cannot turn the flag back to true. Nothing is
        // stopped either, so the steps after a failed one still run, and the caller learns of it
        // through succeeded().
        succeeded_ = succeeded_ && ok;
        return ok;
    }
    // The leading :: matters. A plain run(...) in here would find this member first and call
    // itself without end.
    bool run(const QString &sql, const QVariantList &values = {}) { return check(::run(sql, values)); }
    // Adds the column to an existing table that lacks it; a table made later gets it in its create
    // statement. True when the column was added now.
    bool addedColumn(const QString &table, const QString &column, int type, bool nullable = true,
                     const QString &defaultValue = QString())
    {
        // False has three meanings: no such table, column already there, or the adding failed.
        // Only the last one reaches check() and fails the block. Callers use the result to decide
        // whether to fill the new column, so values written since an earlier run are not
        // overwritten.
        if (!Util::tableExists(table) || Util::table(table, column))
            return false;
        if (nullable && defaultValue.isNull())
            return check(Util::addColumn(column, table, type));
        // A column that may not be null needs a default here, because SQLite refuses to add a NOT
        // NULL column without one. The fifth argument says whether a default was given, which
        // keeps a null string apart from an empty one.
        return check(Util::addColumn(column, table, type, nullable, !defaultValue.isNull(), defaultValue));
    }
    void addColumnIfMissing(const QString &table, const QString &column, int type, bool nullable = true,
                            const QString &defaultValue = QString())
    {
        addedColumn(table, column, type, nullable, defaultValue);
    }
    bool succeeded() const { return succeeded_; }

private:
    bool succeeded_ = true;
};

SQLRows userRows(const QString &sql, const QVariantList &values = {})
{
    // The first argument picks the database: true reads the user's, false (as in
    // conversationOfItem) the content one.
    return ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, values});
}

// Text that is not a whole number reads as 0, so a 0 from here can also mean that there was no
// usable value.
int integerOf(const SQLRow &row, const QString &column) { return row.value(column).toInt(); }

// The conversation a conversation line belongs to, from the content database; 0 when unknown.
// Sets a field of a record known only by its class, by the field's name.
void setRecordField(BaseModel &record, const QString &name, const QVariant &value)
{
    // A name the record class does not know is passed over silently, so a misspelt field name
    // shows up only as a value missing from the saved record.
    if (const FieldSpec *field = record.recordClass().fieldNamed(name))
        field->set(record, value);
}

// Looks up the conversation that holds an item. An item the content database does not have gives
// nullopt rather than 0, and callers then skip the item or leave the field unset.
std::optional<int> conversationOfItem(int itemId)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT dialogue_id FROM dialogue_item WHERE id = ?"), {itemId}});
    if (rows.isEmpty())
        return std::nullopt;
    return integerOf(rows.first(), QStringLiteral("dialogue_id"));
}

} // namespace

MigrationManager &MigrationManager::sharedManager()
{
    static MigrationManager instance;
    return instance;
}

// The wired service decides when there is one. Otherwise the stored setting is used, where 0
// counts as not set and becomes 14, so the fallback path does not tag rows with 0, the value that
// startedTargetLanguagesIds leaves out.
int MigrationManager::currentTargetLanguage() const
{
    if (services_.targetLanguage)
        return services_.targetLanguage();
    const int stored = int(kit::UserDefaults::standard().integerForKey(QStringLiteral("TargetLang_Key")));
    return stored == 0 ? 14 : stored;
}

// Lists the languages that have progress, as text. Without the service it gathers them from the
// progress tables: 14 and 3 in lesson_complete and 14 in time_spent give "3", "14".
// tagOldScoreLogs depends on the number of entries.
QStringList MigrationManager::startedTargetLanguagesIds() const
{
    if (services_.startedTargetLanguagesIds)
        return services_.startedTargetLanguagesIds();
    QStringList ids;
    const QStringList tables = {QStringLiteral("lesson_complete"), QStringLiteral("vocabulary_completed"),
                                QStringLiteral("daily_lessons_completed"), QStringLiteral("weekly_lessons_completed"),
                                QStringLiteral("time_spent")};
    QStringList selects;
    // During a migration some of these tables may not exist yet or may lack the language column,
    // and naming one of them would make the whole UNION query fail. The condition <> 0 drops
    // untagged rows, and rows with a null language too, since that comparison is not true for
    // null.
    for (const QString &table : tables)
        if (Util::tableExists(table) && Util::table(table, QStringLiteral("target_language_id")))
            selects << QStringLiteral("SELECT target_language_id FROM %1 WHERE target_language_id <> 0").arg(table);
    // With no usable table the outer query would have an empty FROM (), which is not valid SQL.
    if (selects.isEmpty())
        return ids;
    const SQLRows rows = userRows(QStringLiteral("SELECT DISTINCT target_language_id FROM (%1) ORDER BY target_language_id ASC")
                                      .arg(selects.join(QStringLiteral(" UNION "))));
    for (const SQLRow &row : rows)
        ids << row.value(QStringLiteral("target_language_id"));
    return ids;
}

// Handles files only: it moves a user database with a language suffix to the standard path, then
// clears old bundle downloads. The move can succeed only while no file stands at the standard
// path, so it has to come before anything creates one there. A failed move is logged and the rest
// goes on.
void MigrationManager::runDatabaseMigrations()
{
    const QString documents = kit::AppPaths::documentsDirectory();
    if (documents.isEmpty())
        return;

    if (services_.targetLanguageShortDesc) {
        const QString suffix = QStringLiteral("_%1").arg(services_.targetLanguageShortDesc());
        const QString suffixed = QStringLiteral("%1/userDataCrypt%2.sqlite").arg(documents, suffix);
        const QString standard = ZivSQLiteHelper::userDatabasePath();
        if (QFileInfo::exists(suffixed)) {
            QFile file(suffixed);
            // An existing standard database is never replaced: the first test skips the rename,
            // and QFile::rename would itself refuse to overwrite.
            if (QFileInfo::exists(standard) || !file.rename(standard)) {
                // When the first test skipped the rename, the file object has no error to report,
                // so that message is built by hand.
                const QString reason = QFileInfo::exists(standard)
                    ? QStringLiteral("\"%1\" couldn't be moved to \"%2\" because an item with the same name already exists.")
                          .arg(QFileInfo(suffixed).fileName(), QFileInfo(standard).fileName())
                    : file.errorString();
                log(QStringLiteral("ERROR: %1:%2 moveItemAtPath:toPath: %3")
                        .arg(QStringLiteral("MigrationManager"), QStringLiteral("runDatabaseMigrations"), reason));
            }
        }
    }

    // Downloads of the older bundle layout ("<name>_bundle_<n>") are of no use any more.
    const QString downloads = documents + QStringLiteral("/Downloads");
    // The pattern is not anchored and is matched against the path below Downloads. "food_bundle_2"
    // matches, and so does "food_bundle_2/a.png" inside it. Using the relative path keeps a parent
    // folder with such a name from condemning everything.
    static const QRegularExpression oldBundle(QStringLiteral("\\w+_bundle_\\d"));
    // Paths are collected first and deleted afterwards, so that the iterator does not walk a tree
    // that is disappearing under it.
    QStringList doomed;
    QDirIterator it(downloads, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(downloads).relativeFilePath(path);
        if (oldBundle.match(relative).hasMatch())
            doomed << path;
    }
    for (const QString &path : doomed) {
        // Entries inside a folder that was already removed are still in the list; they are no
        // longer directories, so they fall to QFile::remove, which just returns false. A link to a
        // directory is removed as a link, leaving its target alone.
        QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

void MigrationManager::runMigrations()
{
    // Without the user database every block would find nothing and pass for done.
    if (!ZivSQLiteHelper::isUserDatabaseOpen()) {
        log(QStringLiteral("Error: MigrationManager:runMigrations: the user database is not open; the migrations wait for the next start"));
        return;
    }
    // A failed update block ends the run here, before any version block or index.
    if (!MigrationRunner::applicationUpdateBlock([this] { return runUpdateBlock(); }))
        return;
    // In order, stopping at a failed block: recording a later version would skip the failed one.
    const std::pair<const char *, bool (MigrationManager::*)()> blocks[] = {
        {"4.4", &MigrationManager::migrateTo4_4},     {"4.5.2", &MigrationManager::migrateTo4_5_2},
        {"4.6", &MigrationManager::migrateTo4_6},     {"5.5.1", &MigrationManager::migrateTo5_5_1},
        {"5.5.5", &MigrationManager::migrateTo5_5_5},
    };
    // A structured binding cannot be captured directly in C++17, hence the copy block = block. The
    // return skips addLookupIndexes as well, so the indexes wait until all blocks have passed.
    for (const auto &[version, block] : blocks)
        if (!MigrationRunner::migrateToVersion(QString::fromLatin1(version), [this, block = block] { return (this->*block)(); }))
            return;
    addLookupIndexes();
}

// Runs on each call of runMigrations that gets past the blocks and is not recorded as a version,
// so a new entry in the list reaches existing installations without a block of its own. Failures
// are not reported, as the indexes affect speed and not content.
void MigrationManager::addLookupIndexes()
{
    // The records' stored twins are found by these columns; a server reply's merge looks up one
    // per record, so without them it reads the whole table each time. One index a table.
    const std::pair<const char *, const char *> indexes[] = {
        {"lesson_complete", "target_language_id, lesson_id"},
        {"vocabulary_completed", "target_language_id, vocabulary_id"},
        {"daily_lessons_completed", "target_language_id, date"},
        {"weekly_lessons_completed", "target_language_id, date"},
        {"conversation_item_recorded", "target_language_id, conversation_id, conversation_item_id"},
        {"time_spent", "target_language_id, category_id, difficulty"},
        {"my_score", "target_language_id, date"},
        {"ab_test", "target_language_id, ab_test_id"},
        // The learned words look each item, word and dot up as they add them.
        {"learned_phrase", "target_language_id, word_id"},
        {"learned_word", "target_language_id, text"},
        {"brain_map_dot", "target_language_id, area_index, dot_index"},
        // A leaderboard reply merges each player, language row and entry into its stored twin.
        {"leaderboard_user", "muid"},
        {"leaderboard_user_progress", "leaderboard_user_id, target_language_id"},
        {"leaderboard_country", "code"},
        {"leaderboard_entry", "category, type, scope, target_language_id, date, leaderboard_player_id"},
    };
    for (const auto &[table, columns] : indexes) {
        // The index is named after the table, for example my_score_lookup_index. IF NOT EXISTS
        // looks at the name only, so changing the columns of an entry has no effect where the
        // index already exists, unless the old one is dropped or the name changes.
        const QString name = QString::fromLatin1(table);
        if (Util::tableExists(name))
            ::run(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_lookup_index ON %1 (%2)").arg(name, QLatin1String(columns)));
    }
}

// Adds the column straight away, without the look at the table that Block::addedColumn takes; the
// caller must know that it is missing. A difficulty without a name does nothing. The last three
// arguments mean not nullable, with a default, and that default is 0.
void MigrationManager::addLessonCompleteStarsColumnForDifficulty(int difficulty)
{
    const QString name = Util::getEnglishDifficultyLevelName(difficulty);
    if (name.isNull())
        return;
    Util::addColumn(QStringLiteral("stars_") + name, QStringLiteral("lesson_complete"), Integer, false, true, QStringLiteral("0"));
}

bool MigrationManager::runUpdateBlock()
{
    Block block;
    // The table comes with the first version block: a new installation has none to clear yet.
    if (Util::tableExists(QStringLiteral("resources_status"))) {
        // The service takes the place of the plain DELETE, and only the DELETE can fail the block,
        // since nothing is read back from the service.
        if (services_.clearResourcesStatusTable)
            services_.clearResourcesStatusTable();
        else
            block.run(QStringLiteral("DELETE FROM resources_status"));
    }
    Util::setUserDefault(QStringLiteral("RFRateCompleted"), false);
    return block.succeeded();
}

// Runs the numbered steps in an order they depend on. The completion tables get their language
// before createBrainMap reads it, and dialogue_complete gets its own before carryOverRecordedLines
// copies it. The record tables exist before addLaterColumns looks at them. A failed step does not
// stop the later ones, but it makes the block return false.
bool MigrationManager::migrateTo4_4()
{
    Block block;
    // Read once and handed down, so that the steps taking a language tag old rows and rename files
    // with the same one.
    const int language = currentTargetLanguage();
    // Each step keeps a Block of its own and returns its verdict; check() folds that into this
    // one.
    block.check(tagOlderCompletionTables(language));
    block.check(createPeriodicLessonTables());
    block.check(createLearnedWordTables());
    block.check(createBrainMap(language));
    // Carries a fact across steps: createProgressTables raises it when it makes time_spent, and it
    // must start as false because that function never clears it.
    bool spreadOldTimeSpent = false;
    block.check(createProgressTables(&spreadOldTimeSpent));
    block.check(tagOlderConversationTables(language));

    // 14: recordings get the language in their names.
    if (!kit::AppPaths::documentsDirectory().isEmpty() && Util::tableExists(QStringLiteral("dialogue_complete")))
        block.check(renameRecordings(language));

    block.check(carryOverRecordedLines());
    // The older single total is spread once the recorded lines (step 15) are records: they weigh
    // in too.
    if (spreadOldTimeSpent && services_.migrateOldTimeSpent)
        services_.migrateOldTimeSpent();

    block.check(createRecordTables());
    block.check(tagOldScoreLogs(language));
    block.check(addLaterColumns());
    return block.succeeded();
}

// 1-3: language and start counts of the older completion tables.
bool MigrationManager::tagOlderCompletionTables(int language)
{
    Block block;
    const QString lessonComplete = QStringLiteral("lesson_complete");
    const QString dailyCompleted = QStringLiteral("daily_lessons_completed");
    block.addColumnIfMissing(lessonComplete, QStringLiteral("started_count"), Integer, false, QStringLiteral("0"));
    // The UPDATE has no WHERE, so it marks all the rows with one language. It is tied to the
    // column being added in this very run; otherwise it would overwrite the languages of rows
    // written later.
    if (block.addedColumn(lessonComplete, QStringLiteral("target_language_id"), Integer, false, QStringLiteral("0")))
        block.run(QStringLiteral("UPDATE lesson_complete SET target_language_id = ?"), {language});
    if (block.addedColumn(dailyCompleted, QStringLiteral("target_language_id"), Integer, true))
        block.run(QStringLiteral("UPDATE %1 SET target_language_id = ?").arg(dailyCompleted), {language});
    return block.succeeded();
}

// 4: the periodic lessons' own tables. Their completion tables are the sync's and the
// completion store's too, so they exist whether or not the periodic lessons are wired; the
// template ships only the daily one.
bool MigrationManager::createPeriodicLessonTables()
{
    Block block;
    if (services_.checkForTableUpdates)
        services_.checkForTableUpdates();
    block.check(RecordTables::createTable(RecordTables::dailyLessonCompleted()));
    block.check(RecordTables::createTable(RecordTables::weeklyLessonCompleted()));
    return block.succeeded();
}

// 5-6: learned words and phrases.
bool MigrationManager::createLearnedWordTables()
{
    Block block;
    if (!Util::tableExists(QStringLiteral("learned_phrase")))
        block.run(QStringLiteral("CREATE TABLE learned_phrase ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT "
                           "NULL DEFAULT 0, word_id INTEGER NOT NULL DEFAULT 0, is_phrase NUMERIC NOT NULL DEFAULT 0 )"));
    if (!Util::tableExists(QStringLiteral("learned_word")))
        block.run(QStringLiteral("CREATE TABLE learned_word ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT "
                           "NULL DEFAULT 0, text TEXT )"));
    return block.succeeded();
}

// 7: the brain map, then what the learner already learned.
bool MigrationManager::createBrainMap(int language)
{
    // The table's existence also stands for its contents: the filling below happens only in the
    // run that creates it, so learned lessons are not added twice.
    if (Util::tableExists(QStringLiteral("brain_map_dot")))
        return true;
    Block block;
    block.run(QStringLiteral("CREATE TABLE brain_map_dot ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT "
                       "NULL DEFAULT 0, area_index INTEGER NOT NULL DEFAULT 0, dot_index INTEGER NOT NULL DEFAULT 0, word_id "
                       "INTEGER NOT NULL DEFAULT 0, category_id INTEGER NOT NULL DEFAULT 0, unit_id INTEGER NOT NULL DEFAULT 0 )"));
    if (services_.addLearnedTextResourcesFromLesson)
        for (const SQLRow &row : userRows(QStringLiteral(
                 "SELECT lesson_id, target_language_id FROM lesson_complete WHERE finished_count > 0")))
            services_.addLearnedTextResourcesFromLesson(integerOf(row, QStringLiteral("lesson_id")),
                                                        integerOf(row, QStringLiteral("target_language_id")));
    // The dialogue_id column of this table holds the id of a conversation item, hence the alias,
    // and the conversation itself is looked up in the content database. Items not found there are
    // left out. The current language is passed because this table gets its language column only in
    // a later step, tagOlderConversationTables.
    if (services_.addLearnedTextResourcesFromConversation)
        for (const SQLRow &row : userRows(QStringLiteral("SELECT dialogue_id AS dialogue_item_id FROM dialogue_complete"))) {
            const int item = integerOf(row, QStringLiteral("dialogue_item_id"));
            if (const std::optional<int> conversation = conversationOfItem(item))
                services_.addLearnedTextResourcesFromConversation(*conversation, item, language);
        }
    return block.succeeded();
}

// 8-11: vocabularies, time spent and downloaded resources. A time spent table made now sets
// `spreadOldTimeSpent`: the older single total is spread into it later in the block.
bool MigrationManager::createProgressTables(bool *spreadOldTimeSpent)
{
    Block block;
    if (!Util::tableExists(QStringLiteral("vocabulary_completed")))
        block.run(QStringLiteral("CREATE TABLE vocabulary_completed ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER "
                           "NOT NULL DEFAULT 0, vocabulary_id INTEGER NOT NULL DEFAULT 0, finished_count INTEGER NOT NULL DEFAULT 0, "
                           "last_updated DATETIME NOT NULL DEFAULT 0, stars_beginner INTEGER NOT NULL DEFAULT 0, stars_intermediate "
                           "INTEGER NOT NULL DEFAULT 0, stars_advanced INTEGER NOT NULL DEFAULT 0, started_count INTEGER NOT NULL "
                           "DEFAULT 0 )"));
    // The estimates are filled in only together with a newly made table, so existing ones are not
    // added again.
    if (!Util::tableExists(QStringLiteral("time_spent_estimate"))) {
        block.run(QStringLiteral("CREATE TABLE time_spent_estimate ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, "
                           "category_id INTEGER, difficulty INTEGER, minutes INTEGER )"));
        if (services_.addDefaultTimeSpentEstimates)
            services_.addDefaultTimeSpentEstimates();
    }
    if (!Util::tableExists(QStringLiteral("time_spent"))) {
        block.run(QStringLiteral("CREATE TABLE time_spent ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, "
                           "category_id INTEGER, difficulty INTEGER, lessons REAL NOT NULL DEFAULT 0, conversations REAL NOT NULL "
                           "DEFAULT 0, vocabularies REAL NOT NULL DEFAULT 0 )"));
        *spreadOldTimeSpent = true;
    }
    if (!Util::tableExists(QStringLiteral("resources_status")))
        block.run(QStringLiteral("CREATE TABLE resources_status ( target_language_id INTEGER NOT NULL DEFAULT 0, category_id INTEGER NOT NULL "
                           "DEFAULT 0, available BOOL NOT NULL DEFAULT 0 )"));
    return block.succeeded();
}

// 12-13: languages of the older conversation tables.
bool MigrationManager::tagOlderConversationTables(int language)
{
    Block block;
    if (block.addedColumn(QStringLiteral("dialogue_complete"), QStringLiteral("language_id"), Integer, true))
        block.run(QStringLiteral("UPDATE dialogue_complete SET language_id = ?"), {language});
    if (block.addedColumn(QStringLiteral("dialogue_recorded"), QStringLiteral("target_language_id"), Integer, true))
        block.run(QStringLiteral("UPDATE dialogue_recorded SET target_language_id = ?"), {language});
    return block.succeeded();
}

// 15: recorded conversation lines as records. The record class belongs to the conversations and
// is registered at start-up; without it the lines stay where they are and the block is not
// recorded, so a later start carries them over.
bool MigrationManager::carryOverRecordedLines()
{
    Block block;
    const RecordClass &recorded = RecordTables::conversationItemRecorded();
    // The presence of this one field tells whether the class has been registered. The test comes
    // before createTable, so no table is made from an incomplete class; such a table would make a
    // later start skip the copying.
    if (!recorded.fieldNamed(QStringLiteral("conversationItemId"))) {
        qWarning("MIGRATION: the recorded conversation lines wait: their record class is not registered");
        block.check(false);
    } else if (!Util::tableExists(recorded.tableName())) {
        block.check(RecordTables::createTable(recorded));
        for (const SQLRow &row : userRows(QStringLiteral("SELECT * FROM dialogue_complete"))) {
            const std::unique_ptr<BaseModel> record = recorded.makeRecord();
            // As in createBrainMap, dialogue_id is really the item's id, and sentence_id becomes
            // the record's wordId. When the item is unknown to the content database the record is
            // still saved, with conversationId left as makeRecord set it.
            const int item = integerOf(row, QStringLiteral("dialogue_id"));
            setRecordField(*record, QStringLiteral("targetLanguage"), integerOf(row, QStringLiteral("language_id")));
            setRecordField(*record, QStringLiteral("conversationItemId"), item);
            setRecordField(*record, QStringLiteral("wordId"), integerOf(row, QStringLiteral("sentence_id")));
            if (const std::optional<int> conversation = conversationOfItem(item))
                setRecordField(*record, QStringLiteral("conversationId"), *conversation);
            block.check(record->saveObject());
        }
    }
    return block.succeeded();
}

// 16-17: the record tables; the coach marks take over the older one-time hints.
bool MigrationManager::createRecordTables()
{
    Block block;
    // The table is created inside the argument of the log call, here and in the calls below.
    // Removing a log line would remove its table too.
    logCreated(__LINE__, "user", block.check(RecordTables::createTable(RecordTables::user())));
    logCreated(__LINE__, "profile", block.check(RecordTables::createTable(RecordTables::profile())));
    logCreated(__LINE__, "learningUnitLog", block.check(RecordTables::createTable(RecordTables::learningUnitLog())));
    logCreated(__LINE__, "leaderboardUser", block.check(RecordTables::createTable(RecordTables::leaderboardUser())));
    logCreated(__LINE__, "leaderboardUserProgress", block.check(RecordTables::createTable(RecordTables::leaderboardUserProgress())));
    // Must be read before createTable, after which the table would be there in either case and the
    // older hints would not be taken over.
    const bool coachMarksExisted = CoachMark::tableExists();
    logCreated(__LINE__, "coachMark", block.check(CoachMark::createTable()));
    logCreated(__LINE__, "leaderboardCountry", block.check(RecordTables::createTable(RecordTables::leaderboardCountry())));
    logCreated(__LINE__, "leaderboardEntry", block.check(RecordTables::createTable(RecordTables::leaderboardEntry())));
    logCreated(__LINE__, "abTest", block.check(RecordTables::createTable(RecordTables::abTest())));
    logCreated(__LINE__, "bugReport", block.check(RecordTables::createTable(RecordTables::bugReport())));
    logCreated(__LINE__, "installation", block.check(RecordTables::createTable(RecordTables::installation())));
    logCreated(__LINE__, "installationAnalytics", block.check(RecordTables::createTable(RecordTables::installationAnalytics())));
    logCreated(__LINE__, "appInfo", block.check(AppInfo::createTable()));
    if (!coachMarksExisted) {
        // A hint that was already shown, so that isFirstTime is false, becomes a mark that is
        // done. On later runs the table exists and the marks keep their own state.
        for (int id : {2, 3}) {
            CoachMark mark = CoachMark::getCoachMarkById(id);
            mark.setDone(!Util::isFirstTime(id));
            block.check(mark.saveObject());
        }
    }
    return block.succeeded();
}

// 18: score logs of one started language get it; otherwise the start-up shares them out.
bool MigrationManager::tagOldScoreLogs(int language)
{
    Block block;
    block.addColumnIfMissing(QStringLiteral("my_score"), QStringLiteral("target_language_id"), Integer, false, QStringLiteral("0"));
    // No started language at all takes the other branch as well, just like two or more: the rows
    // are left as they are and only the flag is raised.
    if (startedTargetLanguagesIds().size() == 1)
        block.run(QStringLiteral("UPDATE my_score SET target_language_id = ?"), {language});
    else
        shouldMigrateOldScoreLogs_ = true;
    return block.succeeded();
}

// 19-23: later columns.
bool MigrationManager::addLaterColumns()
{
    Block block;
    const QString lessonComplete = QStringLiteral("lesson_complete");
    const QString dailyCompleted = QStringLiteral("daily_lessons_completed");
    // Rows that were there before the count existed get 1 instead of the default 0. As the UPDATE
    // depends on the column being new, running the block again does not reset counts that have
    // grown since.
    if (block.addedColumn(dailyCompleted, QStringLiteral("finished_count"), Integer, false, QStringLiteral("0")))
        block.run(QStringLiteral("UPDATE %1 SET finished_count = 1").arg(dailyCompleted));
    for (const char *table : {"lesson_complete", "daily_lessons_completed", "weekly_lessons_completed", "conversation_item_recorded",
                              "vocabulary_completed"})
        block.addColumnIfMissing(QString::fromLatin1(table), QStringLiteral("text_resources_computed"), Numeric, false, QStringLiteral("0"));
    // Nullable and without a default, so existing rows simply have no country. Where the table was
    // made with this column already, nothing happens.
    block.addColumnIfMissing(RecordTables::user().tableName(), QStringLiteral("country"), Text);
    block.addColumnIfMissing(RecordTables::leaderboardUser().tableName(), QStringLiteral("country"), Text);
    block.addColumnIfMissing(RecordTables::learningUnitLog().tableName(), QStringLiteral("quiz_index"), Integer, false, QStringLiteral("0"));
    for (int difficulty : {1, 2, 3})
        block.addColumnIfMissing(lessonComplete, QStringLiteral("stars_") + Util::getEnglishDifficultyLevelName(difficulty), Integer, false,
                                 QStringLiteral("0"));
    return block.succeeded();
}

// Puts the language into the file names of recordings. The caller has checked that the documents
// directory is known; with an empty one the paths would start at the root. QFile::rename does not
// overwrite, and its result is not counted, so a recording whose file is gone does not fail the
// block.
bool MigrationManager::renameRecordings(int language)
{
    Block block;
    const QString documents = kit::AppPaths::documentsDirectory();
    // Exactly three numbers must follow the prefix. With language 14, record_dialogue_3_5_2.mp3
    // becomes record_dialogue_14_3_5_2.mp3, which has four and would not match again.
    static const QRegularExpression lineRecording(QStringLiteral("record_dialogue_\\d+_\\d+_\\d+\\.mp3"));
    for (const SQLRow &row : userRows(QStringLiteral("SELECT id, recorded_audio FROM dialogue_complete"))) {
        const QString name = row.value(QStringLiteral("recorded_audio"));
        if (!lineRecording.match(name).hasMatch())
            continue;
        QString renamed = name;
        renamed.replace(QStringLiteral("record_dialogue_"), QStringLiteral("record_dialogue_%1_").arg(language));
        // The row keeps the old name; the file moves to the new one.
        QFile::rename(QStringLiteral("%1/%2").arg(documents, name), QStringLiteral("%1/%2").arg(documents, renamed));
    }
    // Wants a character other than a digit before the space. With language 14, "Cafe 3.m4a"
    // becomes "Cafe 14 3.m4a"; there a digit stands before the last space, so a second run leaves
    // the name alone.
    static const QRegularExpression wholeRecording(QStringLiteral("[^\\d] \\d+\\.m4a"));
    static const QRegularExpression numberPart(QStringLiteral("([^\\d] )(\\d+\\.m4a)"));
    for (const SQLRow &row : userRows(QStringLiteral("SELECT id, recorded_audio FROM dialogue_recorded"))) {
        const QString name = row.value(QStringLiteral("recorded_audio"));
        if (!wholeRecording.match(name).hasMatch())
            continue;
        QString renamed = name;
        // For language 14 the replacement text starts with \114. Qt reads that as group 1 followed
        // by "14", because the pattern has only two groups and there is no group 11.
        renamed.replace(numberPart, QStringLiteral("\\1%1 \\2").arg(language));
        // Here the row takes the new name along with the file, unlike the line recordings above.
        block.run(QStringLiteral("UPDATE dialogue_recorded SET recorded_audio = ? WHERE id = ?"), {renamed, integerOf(row, QStringLiteral("id"))});
        QFile::rename(QStringLiteral("%1/%2").arg(documents, name), QStringLiteral("%1/%2").arg(documents, renamed));
    }
    return block.succeeded();
}

bool MigrationManager::migrateTo4_5_2()
{
    Block block;
    // The setting is raised only in the run that adds the column. Once the column exists, a
    // repeated block does not raise it again.
    if (block.addedColumn(RecordTables::learningUnitLog().tableName(), QStringLiteral("rating"), Real, false, QStringLiteral("0")))
        Util::setUserDefault(QStringLiteral("v4_shouldSendProgress"), true);
    return block.succeeded();
}

bool MigrationManager::migrateTo4_6()
{
    Block block;
    if (services_.allCategoryIds) {
        for (int category : services_.allCategoryIds()) {
            const QString path = services_.blurredImagePathForCategory
                ? services_.blurredImagePathForCategory(category)
                : QStringLiteral("%1/BlurredImages/blurred_category_background_%2.jpg").arg(kit::AppPaths::documentsDirectory()).arg(category);
            // The result is ignored on purpose of the block's outcome: a category without such a
            // picture is no failure.
            QFile::remove(path);
        }
    }
    // The chat bot table is created within this log call, so the call is part of the migration and
    // not only a message.
    log(QStringLiteral("DB: %1:%2 %3 chatBotCompleted: %4")
            .arg(QStringLiteral("MigrationManager"))
            .arg(__LINE__)
            .arg(QStringLiteral("runMigrations"), yesNo(block.check(RecordTables::createTable(RecordTables::chatBotCompleted())))));
    return block.succeeded();
}

bool MigrationManager::migrateTo5_5_1()
{
    Block block;
    // The token may be null, so existing rows need no value. A table that already has the column
    // is left alone, and the block still counts as done.
    block.addColumnIfMissing(RecordTables::installationAnalytics().tableName(), QStringLiteral("firebase_token"), Text);
    return block.succeeded();
}

bool MigrationManager::migrateTo5_5_5()
{
    Block block;
    block.addColumnIfMissing(RecordTables::installationAnalytics().tableName(), QStringLiteral("one_signal_token"), Text);
    return block.succeeded();
}
