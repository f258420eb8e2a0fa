#pragma once

// Stored A/B tests for tests: rows of "ab_test" as the fetch writes them, written directly, and a
// user database that holds them for tests that need nothing else of the store.

#include "store/StoreTestSupport.h"

#include "server/ABTest.h"
#include "store/MultiLang.h"

#include <gtest/gtest.h>

namespace abtests {

// Stores a test of the language (the current target language when 0), replacing its row.
inline void storeTest(int testId, bool active, const QString &data = QString(), int language = 0)
{
    ABTest test;
    test.setTargetLanguage(language != 0 ? language : int(MultiLang::getTargetLanguage()));
    test.setAbTestId(testId);
    test.setActive(active);
    test.setData(data);
    ABTest stored = ABTest::getObjectMergedWithObject(&test);
    ASSERT_TRUE(stored.saveObject()) << "is the user database open with its \"ab_test\" table?";
}

// While alive: the user database of the test's data folder, made from the fixture template, open,
// with the "ab_test" table. The resource folders are left as they were.
class Database
{
public:
    Database()
    {
        const QStringList saved = kit::AppPaths::resourceDirectories();
        const QString folder = kit::AppPaths::dataDirectory() + QStringLiteral("/ab-test-resources");
        QDir().mkpath(folder);
        const QString name = ZivSQLiteHelper::userDatabaseFileName();
        QFile::copy(storetest::fixtureFolder() + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
        kit::AppPaths::setResourceDirectories({folder});
        AppServices::registerRecordClasses();
        opened_ = ZivSQLiteHelper::initializeSQLiteDBForUser(true) && ABTest::createTable();
        kit::AppPaths::setResourceDirectories(saved);
    }
    ~Database() { ZivSQLiteHelper::closeDatabase(); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool opened() const { return opened_; }

private:
    bool opened_ = false;
};

} // namespace abtests
