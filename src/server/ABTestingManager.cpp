/*
 * Answers for the current target language through one look-up: getABTestById() yields the stored
 * row or a default record, and the state, text and list getters each read from that.
 */
#include "server/ABTestingManager.h"

#include "store/MultiLang.h"

ABTestingManager &ABTestingManager::sharedManager()
{
    static ABTestingManager manager;
    return manager;
}

ABTest ABTestingManager::getABTestById(qint32 testId) const
{
    const int language = int(MultiLang::getTargetLanguage());
    // A stored row wins even when inactive: test 6 is then off, although its default is on.
    if (std::optional<ABTest> stored = ABTest::getAbTestByLanguage(language, testId))
        return *stored;
    ABTest fallback;
    fallback.setTargetLanguage(language);
    fallback.setAbTestId(testId);
    fallback.setActive(isABTestDefaultActiveWithId(testId));
    return fallback;
}

bool ABTestingManager::isABTestDefaultActiveWithId(qint32 testId) const
{
    return testId == 1 || testId == 3 || testId == 6 || testId == 23;
}

bool ABTestingManager::isActiveABTestWithId(qint32 testId) const { return getABTestById(testId).active(); }

QString ABTestingManager::getStringForABTestWithId(qint32 testId) const { return getABTestById(testId).data(); }

std::optional<QStringList> ABTestingManager::getArrayForABTestWithId(qint32 testId) const
{
    const QString data = getStringForABTestWithId(testId);
    // Splitting a null string would give a list of one empty entry, so a missing value is caught
    // first.
    if (data.isNull())
        return std::nullopt;
    return data.split(QLatin1Char(','));
}
