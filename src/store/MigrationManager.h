#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Brings an installation's stored data up to what the running version expects: file migrations
// before any database opens, then once-per-installation data blocks per app version (which also
// build the schema on a fresh template) and a block after every app update.
class MigrationManager
{
public:
    // What the data blocks ask of other subsystems. The start-up wires them; each unset one does
    // nothing (or, where noted, the store's own reading of the rule).
    struct Services
    {
        std::function<int()> targetLanguage;              // unset: "TargetLang_Key", 14 when 0
        std::function<QString()> targetLanguageShortDesc; // unset: the suffixed file is not looked for
        std::function<QStringList()> startedTargetLanguagesIds; // unset: distinct ids of the progress tables
        std::function<QList<int>()> allCategoryIds;       // the category list's "id"s
        std::function<QString(int)> blurredImagePathForCategory; // unset: Documents/BlurredImages/...
        std::function<void()> checkForTableUpdates;       // the periodic lessons' tables
        std::function<void(int lesson, int language)> addLearnedTextResourcesFromLesson;
        std::function<void(int conversation, int item, int language)> addLearnedTextResourcesFromConversation;
        std::function<void()> addDefaultTimeSpentEstimates;
        std::function<void()> migrateOldTimeSpent;
        std::function<void()> clearResourcesStatusTable;  // unset: "DELETE FROM resources_status"
    };

    static MigrationManager &sharedManager();

    void setServices(Services services) { services_ = std::move(services); }
    const Services &services() const { return services_; }

    // Moves a language-suffixed user database to the standard name and deletes downloads of an
    // older layout. Every start, before the databases open.
    void runDatabaseMigrations();
    // The update block and the version blocks "4.4", "4.5.2", "4.6", "5.5.1", "5.5.5", in order,
    // on the open user database. A block that fails stops the run unrecorded: it and the blocks
    // after it run at the next start. Nothing runs while the user database is not open.
    void runMigrations();
    // Adds "stars_<difficulty's English name>" to lesson_complete.
    void addLessonCompleteStarsColumnForDifficulty(int difficulty);

    bool shouldMigrateOldScoreLogs() const { return shouldMigrateOldScoreLogs_; }
    void setShouldMigrateOldScoreLogs(bool value) { shouldMigrateOldScoreLogs_ = value; }

private:
    MigrationManager() = default;

    int currentTargetLanguage() const;
    QStringList startedTargetLanguagesIds() const;
    // Each block reports whether every one of its statements succeeded.
    bool runUpdateBlock();
    bool migrateTo4_4();
    bool migrateTo4_5_2();
    bool migrateTo4_6();
    bool migrateTo5_5_1();
    bool migrateTo5_5_5();
    // The steps of block 4.4, in order; each reports whether all of its statements succeeded.
    bool tagOlderCompletionTables(int language);
    bool createPeriodicLessonTables();
    bool createLearnedWordTables();
    bool createBrainMap(int language);
    bool createProgressTables(bool *spreadOldTimeSpent);
    bool tagOlderConversationTables(int language);
    bool carryOverRecordedLines();
    bool createRecordTables();
    bool tagOldScoreLogs(int language);
    bool addLaterColumns();
    bool renameRecordings(int language);
    // Every start, once the blocks are done: the indexes of the records' twin look-ups.
    void addLookupIndexes();

    Services services_;
    bool shouldMigrateOldScoreLogs_ = false;
};
