#pragma once

// The completion store's tests: the built sample course plus one category of another shape, and a
// migrated user database, with the store's seams set by the test (difficulty, periodic lesson) and
// the caches empty at the start.
//
// The course's category 1 holds lessons 11-13, conversation 1 (lines 101-107) and its vocabulary;
// category 5 lessons 51-53 and conversation 5 (lines 501-506). Category 90, added here, holds five
// lessons 901-905, conversation 90 with five lines (9001-9005) and a vocabulary; no category 99
// exists.

#include "store/StoreTestSupport.h"

#include "progress/GameScore.h"
#include "progress/ProgressCoefficient.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"
#include "store/schema/SQLite.h"

#include "kit/foundation/AppPaths.h"

namespace progresstest {

class CompletionStore : public storetest::StoreTest
{
protected:
    bool onSampleCourse() const override { return true; }

    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_FALSE(contentWithCategory90().isEmpty());
        kit::AppPaths::setResourceDirectories(QStringList{contentWithCategory90()} + savedResources_);
        openBoth();
        MigrationRunner::setAppVersion(QStringLiteral("5.6"));
        MigrationManager::sharedManager().runMigrations();
        AppServices::install();
        GameScore::setServices({[this] { return difficulty; }, [this] { return periodicLessonRuns; }});
        emptyCaches();
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
    }
    void TearDown() override
    {
        GameScore::setServices({});
        CacheManager::sharedManager().setSources({});
        ProgressCoefficient::setInstallationCreatedAtProvider(nullptr);
        emptyCaches();
        StoreTest::TearDown();
    }

    static void emptyCaches()
    {
        CacheManager &cache = CacheManager::sharedManager();
        cache.invalidateCategoryCompletionCache();
        cache.invalidateCompletedLessonsCache();
        cache.invalidateCompletedDailyLessonsCache();
    }

    // One user-database row as column -> text; empty without a row.
    static SQLRow row(const QString &table, const char *unitColumn, int unit, int language = LanguageTable::kGerman)
    {
        const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
            true, {QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND %2 = ?").arg(table, QLatin1String(unitColumn)),
                   {language, unit}});
        EXPECT_LE(rows.size(), 1) << "one row per language and unit";
        return rows.value(0);
    }
    static void recordLines(int conversation, const QList<int> &lines, int language = LanguageTable::kGerman)
    {
        for (int line : lines)
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO conversation_item_recorded (target_language_id, conversation_id, conversation_item_id) "
                                "VALUES (?, ?, ?)"),
                 {language, conversation, line}}));
    }

    int difficulty = 2;
    bool periodicLessonRuns = false;

private:
    // The sample course's content with category 90, written once per run.
    static QString contentWithCategory90()
    {
        static QTemporaryDir folder;
        static const QString path = [] {
            const QString course = kit::AppPaths::pathForResource(ZivSQLiteHelper::contentDatabaseFileName());
            const QString copy = folder.path() + QLatin1Char('/') + ZivSQLiteHelper::contentDatabaseFileName();
            if (course.isEmpty() || !QFile::copy(course, copy))
                return QString();
            sqlite::Database content;
            if (!content.open(copy, QByteArray(ZivSQLiteHelper::kPassphrase)))
                return QString();
            bool ok = content.exec(QStringLiteral("INSERT INTO lesson (id, category_id, name) VALUES (901, 90, 'a'), (902, 90, 'b'), "
                                                  "(903, 90, 'c'), (904, 90, 'd'), (905, 90, 'e'); "
                                                  "INSERT INTO dialogue_item (id, dialogue_id, sentence_id) VALUES (9001, 90, 913), "
                                                  "(9002, 90, 914), (9003, 90, 915), (9004, 90, 916), (9005, 90, 917); "
                                                  "INSERT INTO vocabulary (category_id, word_id) VALUES (90, 913), (90, 914)"));
            // Every language's conversations table names conversation 90.
            const SQLRows tables = content.query({QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                                                                 "'dialogue\\_%' ESCAPE '\\' AND name NOT IN ('dialogue_item', "
                                                                 "'dialogue_resource')"),
                                                  {}});
            for (const SQLRow &table : tables)
                ok = ok && content.run({QStringLiteral("INSERT INTO %1 (id, category_id, name) VALUES (90, 90, 'x')").arg(table.value("name")),
                                        {}});
            return ok && !tables.isEmpty() ? folder.path() : QString();
        }();
        return path;
    }
};

} // namespace progresstest
