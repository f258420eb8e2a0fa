#pragma once

#include "server/ABTest.h"

#include <QString>
#include <QStringList>
#include <optional>

// The A/B tests the server switches on and off by number for the current target language. It keeps
// no state: every answer comes from the stored "ab_test" rows (written by the fetch of
// UserManager::updateABTestsFromFreshStart), or from the built-in defaults for a test without a
// row. Safe from any thread.
class ABTestingManager
{
public:
    static ABTestingManager &sharedManager();

    // The stored row of the current target language, or a new unsaved record of that language and
    // number whose state is the test's default.
    ABTest getABTestById(qint32 testId) const;
    // Whether a test without a row counts as active: tests 1, 3, 6 and 23.
    bool isABTestDefaultActiveWithId(qint32 testId) const;
    bool isActiveABTestWithId(qint32 testId) const;
    // The value the test carries; null without one.
    QString getStringForABTestWithId(qint32 testId) const;
    // That value split at ","; no value without one.
    std::optional<QStringList> getArrayForABTestWithId(qint32 testId) const;

private:
    ABTestingManager() = default;
};
