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

enum ColumnType { Integer = 0, Real = 1, Text = 2, Numeric = 3 };

void log(const QString &line) { qInfo("%s", qPrintable(line)); }

QString yesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

// "DB: MigrationManager:<line> runMigrations <record>: YES|NO"
void logCreated(int line, const char *record, bool created)
{
    log(QStringLiteral("DB: %1:%2 %3 %4: %5")
            .arg(QStringLiteral("MigrationManager"))
            .arg(line)
            .arg(QStringLiteral("runMigrations"), QString::fromLatin1(record), yesNo(created)));
}

void addColumnIfMissing(const QString &table, const QString &column, int type, bool nullable = true,
                        const QString &defaultValue = QString())
{
    if (Util::table(table, column))
        return;
    if (nullable && defaultValue.isNull())
        Util::addColumn(column, table, type);
    else
        Util::addColumn(column, table, type, nullable, !defaultValue.isNull(), defaultValue);
}

bool addedColumn(const QString &table, const QString &column, int type, bool nullable, const QString &defaultValue = QString())
{
    if (Util::table(table, column))
        return false;
    addColumnIfMissing(table, column, type, nullable, defaultValue);
    return true;
}

SQLRows userRows(const QString &sql, const QVariantList &values = {})
{
    return ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, values});
}

bool run(const QString &sql, const QVariantList &values = {})
{
    return values.isEmpty() ? ZivSQLiteHelper::executeQuery(sql) : ZivSQLiteHelper::executeQuery(SQLStatement{sql, values});
}

int integerOf(const SQLRow &row, const QString &column) { return row.value(column).toInt(); }

// The conversation a conversation line belongs to, from the content database; 0 when unknown.
// Sets a field of a record known only by its class, by the field's name.
void setRecordField(BaseModel &record, const QString &name, const QVariant &value)
{
    if (const FieldSpec *field = record.recordClass().fieldNamed(name))
        field->set(record, value);
}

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

int MigrationManager::currentTargetLanguage() const
{
    if (services_.targetLanguage)
        return services_.targetLanguage();
    const int stored = int(kit::UserDefaults::standard().integerForKey(QStringLiteral("TargetLang_Key")));
    return stored == 0 ? 14 : stored;
}

QStringList MigrationManager::startedTargetLanguagesIds() const
{
    if (services_.startedTargetLanguagesIds)
        return services_.startedTargetLanguagesIds();
    QStringList ids;
    const QStringList tables = {QStringLiteral("lesson_complete"), QStringLiteral("vocabulary_completed"),
                                QStringLiteral("daily_lessons_completed"), QStringLiteral("weekly_lessons_completed"),
                                QStringLiteral("time_spent")};
    QStringList selects;
    for (const QString &table : tables)
        if (Util::tableExists(table) && Util::table(table, QStringLiteral("target_language_id")))
            selects << QStringLiteral("SELECT target_language_id FROM %1 WHERE target_language_id <> 0").arg(table);
    if (selects.isEmpty())
        return ids;
    const SQLRows rows = userRows(QStringLiteral("SELECT DISTINCT target_language_id FROM (%1) ORDER BY target_language_id ASC")
                                      .arg(selects.join(QStringLiteral(" UNION "))));
    for (const SQLRow &row : rows)
        ids << row.value(QStringLiteral("target_language_id"));
    return ids;
}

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
            if (QFileInfo::exists(standard) || !file.rename(standard)) {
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
    static const QRegularExpression oldBundle(QStringLiteral("\\w+_bundle_\\d"));
    QStringList doomed;
    QDirIterator it(downloads, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(downloads).relativeFilePath(path);
        if (oldBundle.match(relative).hasMatch())
            doomed << path;
    }
    for (const QString &path : doomed) {
        QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

void MigrationManager::runMigrations()
{
    MigrationRunner::applicationUpdateBlock([this] { runUpdateBlock(); });
    MigrationRunner::migrateToVersion(QStringLiteral("4.4"), [this] { migrateTo4_4(); });
    MigrationRunner::migrateToVersion(QStringLiteral("4.5.2"), [this] { migrateTo4_5_2(); });
    MigrationRunner::migrateToVersion(QStringLiteral("4.6"), [this] { migrateTo4_6(); });
    MigrationRunner::migrateToVersion(QStringLiteral("5.5.1"), [this] { migrateTo5_5_1(); });
    MigrationRunner::migrateToVersion(QStringLiteral("5.5.5"), [this] { migrateTo5_5_5(); });
}

void MigrationManager::addLessonCompleteStarsColumnForDifficulty(int difficulty)
{
    const QString name = Util::getEnglishDifficultyLevelName(difficulty);
    if (name.isNull())
        return;
    Util::addColumn(QStringLiteral("stars_") + name, QStringLiteral("lesson_complete"), Integer, false, true, QStringLiteral("0"));
}

void MigrationManager::runUpdateBlock()
{
    if (services_.clearResourcesStatusTable)
        services_.clearResourcesStatusTable();
    else
        run(QStringLiteral("DELETE FROM resources_status"));
    Util::setUserDefault(QStringLiteral("RFRateCompleted"), false);
}

void MigrationManager::migrateTo4_4()
{
    const int language = currentTargetLanguage();
    const QString lessonComplete = QStringLiteral("lesson_complete");
    const QString dailyCompleted = QStringLiteral("daily_lessons_completed");

    // 1-3: language and start counts of the older completion tables.
    addColumnIfMissing(lessonComplete, QStringLiteral("started_count"), Integer, false, QStringLiteral("0"));
    if (addedColumn(lessonComplete, QStringLiteral("target_language_id"), Integer, false, QStringLiteral("0")))
        run(QStringLiteral("UPDATE lesson_complete SET target_language_id = ?"), {language});
    if (addedColumn(dailyCompleted, QStringLiteral("target_language_id"), Integer, true))
        run(QStringLiteral("UPDATE %1 SET target_language_id = ?").arg(dailyCompleted), {language});

    // 4: the periodic lessons' own tables.
    if (services_.checkForTableUpdates)
        services_.checkForTableUpdates();

    // 5-6: learned words and phrases.
    if (!Util::tableExists(QStringLiteral("learned_phrase")))
        run(QStringLiteral("CREATE TABLE learned_phrase ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT "
                           "NULL DEFAULT 0, word_id INTEGER NOT NULL DEFAULT 0, is_phrase NUMERIC NOT NULL DEFAULT 0 )"));
    if (!Util::tableExists(QStringLiteral("learned_word")))
        run(QStringLiteral("CREATE TABLE learned_word ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT "
                           "NULL DEFAULT 0, text TEXT )"));

    // 7: the brain map, then what the learner already learned.
    if (!Util::tableExists(QStringLiteral("brain_map_dot"))) {
        run(QStringLiteral("CREATE TABLE brain_map_dot ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT "
                           "NULL DEFAULT 0, area_index INTEGER NOT NULL DEFAULT 0, dot_index INTEGER NOT NULL DEFAULT 0, word_id "
                           "INTEGER NOT NULL DEFAULT 0, category_id INTEGER NOT NULL DEFAULT 0, unit_id INTEGER NOT NULL DEFAULT 0 )"));
        if (services_.addLearnedTextResourcesFromLesson)
            for (const SQLRow &row : userRows(QStringLiteral(
                     "SELECT lesson_id, target_language_id FROM lesson_complete WHERE finished_count > 0")))
                services_.addLearnedTextResourcesFromLesson(integerOf(row, QStringLiteral("lesson_id")),
                                                            integerOf(row, QStringLiteral("target_language_id")));
        if (services_.addLearnedTextResourcesFromConversation)
            for (const SQLRow &row : userRows(QStringLiteral("SELECT dialogue_id AS dialogue_item_id FROM dialogue_complete"))) {
                const int item = integerOf(row, QStringLiteral("dialogue_item_id"));
                if (const std::optional<int> conversation = conversationOfItem(item))
                    services_.addLearnedTextResourcesFromConversation(*conversation, item, language);
            }
    }

    // 8-11: vocabularies, time spent and downloaded resources.
    if (!Util::tableExists(QStringLiteral("vocabulary_completed")))
        run(QStringLiteral("CREATE TABLE vocabulary_completed ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER "
                           "NOT NULL DEFAULT 0, vocabulary_id INTEGER NOT NULL DEFAULT 0, finished_count INTEGER NOT NULL DEFAULT 0, "
                           "last_updated DATETIME NOT NULL DEFAULT 0, stars_beginner INTEGER NOT NULL DEFAULT 0, stars_intermediate "
                           "INTEGER NOT NULL DEFAULT 0, stars_advanced INTEGER NOT NULL DEFAULT 0, started_count INTEGER NOT NULL "
                           "DEFAULT 0 )"));
    if (!Util::tableExists(QStringLiteral("time_spent_estimate"))) {
        run(QStringLiteral("CREATE TABLE time_spent_estimate ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, "
                           "category_id INTEGER, difficulty INTEGER, minutes INTEGER )"));
        if (services_.addDefaultTimeSpentEstimates)
            services_.addDefaultTimeSpentEstimates();
    }
    if (!Util::tableExists(QStringLiteral("time_spent"))) {
        run(QStringLiteral("CREATE TABLE time_spent ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER, "
                           "category_id INTEGER, difficulty INTEGER, lessons REAL NOT NULL DEFAULT 0, conversations REAL NOT NULL "
                           "DEFAULT 0, vocabularies REAL NOT NULL DEFAULT 0 )"));
        if (services_.migrateOldTimeSpent)
            services_.migrateOldTimeSpent();
    }
    if (!Util::tableExists(QStringLiteral("resources_status")))
        run(QStringLiteral("CREATE TABLE resources_status ( target_language_id INTEGER NOT NULL DEFAULT 0, category_id INTEGER NOT NULL "
                           "DEFAULT 0, available BOOL NOT NULL DEFAULT 0 )"));

    // 12-13: languages of the older conversation tables.
    if (Util::tableExists(QStringLiteral("dialogue_complete"))
        && addedColumn(QStringLiteral("dialogue_complete"), QStringLiteral("language_id"), Integer, true))
        run(QStringLiteral("UPDATE dialogue_complete SET language_id = ?"), {language});
    if (addedColumn(QStringLiteral("dialogue_recorded"), QStringLiteral("target_language_id"), Integer, true))
        run(QStringLiteral("UPDATE dialogue_recorded SET target_language_id = ?"), {language});

    // 14: recordings get the language in their names.
    if (!kit::AppPaths::documentsDirectory().isEmpty() && Util::tableExists(QStringLiteral("dialogue_complete")))
        renameRecordings(language);

    // 15: recorded conversation lines as records. The record class belongs to the conversations and
    // is registered at start-up; without it the lines stay where they are, for a later start.
    const RecordClass &recorded = RecordTables::conversationItemRecorded();
    if (!recorded.fieldNamed(QStringLiteral("conversationItemId"))) {
        qWarning("MIGRATION: the recorded conversation lines wait: their record class is not registered");
    } else if (!Util::tableExists(recorded.tableName())) {
        RecordTables::createTable(recorded);
        for (const SQLRow &row : userRows(QStringLiteral("SELECT * FROM dialogue_complete"))) {
            const std::unique_ptr<BaseModel> record = recorded.makeRecord();
            const int item = integerOf(row, QStringLiteral("dialogue_id"));
            setRecordField(*record, QStringLiteral("targetLanguage"), integerOf(row, QStringLiteral("language_id")));
            setRecordField(*record, QStringLiteral("conversationItemId"), item);
            setRecordField(*record, QStringLiteral("wordId"), integerOf(row, QStringLiteral("sentence_id")));
            if (const std::optional<int> conversation = conversationOfItem(item))
                setRecordField(*record, QStringLiteral("conversationId"), *conversation);
            record->saveObject();
        }
    }

    // 16-17: the record tables; the coach marks take over the older one-time hints.
    logCreated(__LINE__, "user", RecordTables::createTable(RecordTables::user()));
    logCreated(__LINE__, "profile", RecordTables::createTable(RecordTables::profile()));
    logCreated(__LINE__, "learningUnitLog", RecordTables::createTable(RecordTables::learningUnitLog()));
    logCreated(__LINE__, "leaderboardUser", RecordTables::createTable(RecordTables::leaderboardUser()));
    logCreated(__LINE__, "leaderboardUserProgress", RecordTables::createTable(RecordTables::leaderboardUserProgress()));
    const bool coachMarksExisted = CoachMark::tableExists();
    logCreated(__LINE__, "coachMark", CoachMark::createTable());
    logCreated(__LINE__, "leaderboardCountry", RecordTables::createTable(RecordTables::leaderboardCountry()));
    logCreated(__LINE__, "leaderboardEntry", RecordTables::createTable(RecordTables::leaderboardEntry()));
    logCreated(__LINE__, "abTest", RecordTables::createTable(RecordTables::abTest()));
    logCreated(__LINE__, "bugReport", RecordTables::createTable(RecordTables::bugReport()));
    logCreated(__LINE__, "installation", RecordTables::createTable(RecordTables::installation()));
    logCreated(__LINE__, "installationAnalytics", RecordTables::createTable(RecordTables::installationAnalytics()));
    logCreated(__LINE__, "appInfo", AppInfo::createTable());
    if (!coachMarksExisted) {
        for (int id : {2, 3}) {
            CoachMark mark = CoachMark::getCoachMarkById(id);
            mark.setDone(!Util::isFirstTime(id));
            mark.saveObject();
        }
    }

    // 18: score logs of one started language get it; otherwise the start-up shares them out.
    addColumnIfMissing(QStringLiteral("my_score"), QStringLiteral("target_language_id"), Integer, false, QStringLiteral("0"));
    if (startedTargetLanguagesIds().size() == 1)
        run(QStringLiteral("UPDATE my_score SET target_language_id = ?"), {language});
    else
        shouldMigrateOldScoreLogs_ = true;

    // 19-23: later columns.
    if (addedColumn(dailyCompleted, QStringLiteral("finished_count"), Integer, false, QStringLiteral("0")))
        run(QStringLiteral("UPDATE %1 SET finished_count = 1").arg(dailyCompleted));
    for (const char *table : {"lesson_complete", "daily_lessons_completed", "weekly_lessons_completed", "conversation_item_recorded",
                              "vocabulary_completed"})
        addColumnIfMissing(QString::fromLatin1(table), QStringLiteral("text_resources_computed"), Numeric, false, QStringLiteral("0"));
    addColumnIfMissing(RecordTables::user().tableName(), QStringLiteral("country"), Text);
    addColumnIfMissing(RecordTables::leaderboardUser().tableName(), QStringLiteral("country"), Text);
    addColumnIfMissing(RecordTables::learningUnitLog().tableName(), QStringLiteral("quiz_index"), Integer, false, QStringLiteral("0"));
    if (!Util::table(lessonComplete, QStringLiteral("stars_beginner")))
        for (int difficulty : {1, 2, 3})
            addLessonCompleteStarsColumnForDifficulty(difficulty);
}

void MigrationManager::renameRecordings(int language)
{
    const QString documents = kit::AppPaths::documentsDirectory();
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
    static const QRegularExpression wholeRecording(QStringLiteral("[^\\d] \\d+\\.m4a"));
    static const QRegularExpression numberPart(QStringLiteral("([^\\d] )(\\d+\\.m4a)"));
    for (const SQLRow &row : userRows(QStringLiteral("SELECT id, recorded_audio FROM dialogue_recorded"))) {
        const QString name = row.value(QStringLiteral("recorded_audio"));
        if (!wholeRecording.match(name).hasMatch())
            continue;
        QString renamed = name;
        renamed.replace(numberPart, QStringLiteral("\\1%1 \\2").arg(language));
        run(QStringLiteral("UPDATE dialogue_recorded SET recorded_audio = ? WHERE id = ?"), {renamed, integerOf(row, QStringLiteral("id"))});
        QFile::rename(QStringLiteral("%1/%2").arg(documents, name), QStringLiteral("%1/%2").arg(documents, renamed));
    }
}

void MigrationManager::migrateTo4_5_2()
{
    if (addedColumn(RecordTables::learningUnitLog().tableName(), QStringLiteral("rating"), Real, false, QStringLiteral("0")))
        Util::setUserDefault(QStringLiteral("v4_shouldSendProgress"), true);
}

void MigrationManager::migrateTo4_6()
{
    if (services_.allCategoryIds) {
        for (int category : services_.allCategoryIds()) {
            const QString path = services_.blurredImagePathForCategory
                ? services_.blurredImagePathForCategory(category)
                : QStringLiteral("%1/BlurredImages/blurred_category_background_%2.jpg").arg(kit::AppPaths::documentsDirectory()).arg(category);
            QFile::remove(path);
        }
    }
    log(QStringLiteral("DB: %1:%2 %3 chatBotCompleted: %4")
            .arg(QStringLiteral("MigrationManager"))
            .arg(__LINE__)
            .arg(QStringLiteral("runMigrations"), yesNo(RecordTables::createTable(RecordTables::chatBotCompleted()))));
}

void MigrationManager::migrateTo5_5_1()
{
    addColumnIfMissing(RecordTables::installationAnalytics().tableName(), QStringLiteral("firebase_token"), Text);
}

void MigrationManager::migrateTo5_5_5()
{
    addColumnIfMissing(RecordTables::installationAnalytics().tableName(), QStringLiteral("one_signal_token"), Text);
}
