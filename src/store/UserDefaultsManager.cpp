/*
 * Turns small numbers into key strings and passes typed reads and writes on to the shared user
 * defaults. Each accessor resolves its key first, and a number without one ends the call with a
 * neutral result or no write. Nothing is cached here.
 */
#include "store/UserDefaultsManager.h"

#include "kit/foundation/UserDefaults.h"

UserDefaultsManager &UserDefaultsManager::sharedManager()
{
    static UserDefaultsManager instance;
    return instance;
}

kit::UserDefaults &UserDefaultsManager::userDefaults() const { return kit::UserDefaults::standard(); }

// These strings name values already stored on devices, so changing one abandons its value. The
// null string marks an unknown number, which the callers test with isNull.
QString UserDefaultsManager::getKeyNameForUserDefault(int number)
{
    switch (number) {
    case RatingCompletedUnits: return QStringLiteral("udRCLUC");
    case Sessions: return QStringLiteral("udSC");
    case ABGroup: return QStringLiteral("udIIHABG");
    case FirstScreenLoads: return QStringLiteral("udTSC");
    default: return QString();
    }
}

bool UserDefaultsManager::existsUserDefault(int number) const
{
    const QString key = getKeyNameForUserDefault(number);
    return !key.isNull() && userDefaults().exists(key);
}

bool UserDefaultsManager::getBoolForUserDefault(int number) const
{
    const QString key = getKeyNameForUserDefault(number);
    return !key.isNull() && userDefaults().boolForKey(key);
}

void UserDefaultsManager::setBool(bool value, int number)
{
    const QString key = getKeyNameForUserDefault(number);
    if (!key.isNull())
        userDefaults().setBool(value, key);
}

int UserDefaultsManager::getIntegerForUserDefault(int number) const
{
    const QString key = getKeyNameForUserDefault(number);
    return key.isNull() ? 0 : int(userDefaults().integerForKey(key));
}

void UserDefaultsManager::setInteger(int value, int number)
{
    const QString key = getKeyNameForUserDefault(number);
    if (!key.isNull())
        userDefaults().setInteger(value, key);
}

void UserDefaultsManager::incrementIntegerForUserDefault(int number)
{
    // For a number without a key the read gives 0 and the write of 1 is dropped, so nothing
    // changes.
    setInteger(getIntegerForUserDefault(number) + 1, number);
}

QDateTime UserDefaultsManager::getDateForUserDefault(int number) const
{
    const QString key = getKeyNameForUserDefault(number);
    if (key.isNull())
        return QDateTime();
    const QVariant value = userDefaults().objectForKey(key);
    // The type is checked first because QVariant would also convert a text to a date.
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

void UserDefaultsManager::setDate(const QDateTime &date, int number)
{
    const QString key = getKeyNameForUserDefault(number);
    if (!key.isNull())
        userDefaults().setObject(date, key);
}
