/*
 * Maps a preference number to a user-defaults key and a default, then reads or writes the flag
 * through Util, keeping no copy here.
 */
#include "store/PreferencesManager.h"

#include "store/Util.h"

PreferencesManager &PreferencesManager::sharedManager()
{
    static PreferencesManager instance;
    return instance;
}

bool PreferencesManager::isActivePreferenceWithId(int id) const
{
    return Util::isUserDefaultActive(getUserDefaultsKeyNameForPreferenceWithId(id),
                                     isDefaultActivePreferenceWithId(id));
}

void PreferencesManager::setPreferenceWithId(int id, bool active)
{
    Util::setUserDefault(getUserDefaultsKeyNameForPreferenceWithId(id), active);
}

QString PreferencesManager::getUserDefaultsKeyNameForPreferenceWithId(int id)
{
    // Saved choices are stored under these keys, so renaming one would leave the learner's earlier
    // choice unread.
    switch (id) {
    case SoundEffects: return QStringLiteral("piSE");
    case AutoPlayAudio: return QStringLiteral("piAPA");
    case AutoContinue: return QStringLiteral("piAC");
    default: return QString();
    }
}

bool PreferencesManager::isDefaultActivePreferenceWithId(int id)
{
    return id == SoundEffects || id == AutoPlayAudio;
}
