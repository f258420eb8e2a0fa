/*
 * Runs tests on a migrated user database with a virtual clock in place of real waiting. SetUp
 * opens the databases and migrates them before it resets the managers, and TearDown resets the
 * managers while the base fixture is still up. Both clear the progress provider too, which is
 * static and would otherwise carry over into the next test.
 */
#pragma once

// A user database brought to the current schema by the migrations, in each test's own data
// folder, with the shared managers back at their start state.

#include "store/StoreTestSupport.h"

#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"

#include "kit/testing/VirtualClock.h"

namespace servertest {

class ServerTest : public storetest::StoreTest
{
protected:
    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        openBoth();
        MigrationRunner::setAppVersion(QStringLiteral("5.6"));
        MigrationManager::sharedManager().runMigrations();
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(2);
        UserManager::sharedManager().reset();
        TimeSpentManager::sharedTimeSpentManager().reset();
        TimeSpentManager::setProgressCoefficientProvider(nullptr);
    }
    void TearDown() override
    {
        UserManager::sharedManager().reset();
        TimeSpentManager::sharedTimeSpentManager().reset();
        TimeSpentManager::setProgressCoefficientProvider(nullptr);
        storetest::StoreTest::TearDown();
    }
    // Gives -1 when no row matches, so a missing row differs from a stored 0. The name goes into
    // the SQL as text, so pass a real column name.
    static double column(const QString &name, int language, int category, int difficulty)
    {
        const SQLRows rows = user(QStringLiteral("SELECT %1 FROM time_spent WHERE target_language_id = %2 AND category_id = %3 "
                                                 "AND difficulty = %4")
                                      .arg(name)
                                      .arg(language)
                                      .arg(category)
                                      .arg(difficulty));
        return rows.isEmpty() ? -1 : rows.first().value(name).toDouble();
    }

    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
};

} // namespace servertest
