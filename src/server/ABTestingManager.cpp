#include "server/ABTestingManager.h"

ABTestingManager &ABTestingManager::sharedManager()
{
    static ABTestingManager manager;
    return manager;
}

bool ABTestingManager::isActiveABTestWithId(qint32 testId) const
{
    std::lock_guard lock(mutex_);
    const auto record = records_.constFind(testId);
    if (record != records_.constEnd())
        return record->active;
    return testId == 1 || testId == 3 || testId == 6 || testId == 23;
}

QString ABTestingManager::getStringForABTestWithId(qint32 testId) const
{
    std::lock_guard lock(mutex_);
    const auto record = records_.constFind(testId);
    return record != records_.constEnd() ? record->value : QString();
}

void ABTestingManager::setTestRecords(const QHash<qint32, TestRecord> &records)
{
    std::lock_guard lock(mutex_);
    records_ = records;
}

void ABTestingManager::clearTestRecords()
{
    std::lock_guard lock(mutex_);
    records_.clear();
}
