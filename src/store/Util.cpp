#include "store/Util.h"

#include "kit/UserDefaults.h"

bool Util::isUserDefaultActive(const QString &key, bool defaultValue)
{
    if (key.isEmpty())
        return defaultValue;
    auto &defaults = kit::UserDefaults::standard();
    return defaults.exists(key) ? defaults.boolForKey(key) : defaultValue;
}

void Util::setUserDefault(const QString &key, bool active)
{
    if (key.isEmpty())
        return;
    auto &defaults = kit::UserDefaults::standard();
    defaults.setBool(active, key);
    defaults.synchronize();
}
