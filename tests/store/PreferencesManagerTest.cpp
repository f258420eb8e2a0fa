/*
 * Checks how numbered preferences map to user defaults keys, which default applies when nothing is
 * stored, and that a stored value takes over. A table of cases drives the parameterised tests,
 * including numbers just outside the range on both sides, which have no key. Writes go through the
 * shared manager and are then read back from newly loaded defaults, so a value held only in memory
 * would not pass.
 */
#include "store/PreferencesManager.h"

#include "kit/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

struct PreferenceCase
{
    const char *name;
    int id;
    const char *key; // nullptr: the number has no key
    bool defaultValue;
};

// The key strings are spelled out here on purpose: a renamed key would leave values saved under
// the old one unread, and this table makes such a change fail.
const PreferenceCase kPreferences[] = {
    {"SoundEffects", 0, "piSE", true},
    {"AutoPlayAudio", 1, "piAPA", true},
    {"AutoContinue", 2, "piAC", false},
    {"BelowRange", -1, nullptr, false},
    {"AboveRange", 3, nullptr, false},
};

// Empty because TEST_P needs a fixture class that carries the parameter type; there is no state to
// prepare.
class PreferencesManagerTest : public ::testing::TestWithParam<PreferenceCase>
{
};

// The last check holds only while nothing is stored under the key, because a stored value wins
// over the default. Numbers without a key must give a null string, not just an empty one.
TEST_P(PreferencesManagerTest, KeyAndDefaultOnAFreshInstallation)
{
    const auto &c = GetParam();
    const QString key = PreferencesManager::getUserDefaultsKeyNameForPreferenceWithId(c.id);
    if (c.key)
        EXPECT_EQ(key, QString::fromLatin1(c.key));
    else
        EXPECT_TRUE(key.isNull());
    EXPECT_EQ(PreferencesManager::isDefaultActivePreferenceWithId(c.id), c.defaultValue);
    EXPECT_EQ(PreferencesManager::sharedManager().isActivePreferenceWithId(c.id), c.defaultValue);
}

TEST_P(PreferencesManagerTest, StoredValueWinsAndReachesTheFileAtOnce)
{
    const auto &c = GetParam();
    auto &manager = PreferencesManager::sharedManager();
    // The middle round stores the default itself. For AutoContinue the values are true, false,
    // true, and the false must be written like the others; the key has to exist even when its
    // value equals the default.
    for (bool value : {!c.defaultValue, c.defaultValue, !c.defaultValue}) {
        manager.setPreferenceWithId(c.id, value);
        if (!c.key) {
            // A number without a key stores nothing and keeps reading its default.
            EXPECT_EQ(manager.isActivePreferenceWithId(c.id), c.defaultValue);
            // There is no key to look up in the file, so the checks below do not apply.
            continue;
        }
        EXPECT_EQ(manager.isActivePreferenceWithId(c.id), value);
        // Read the file again as a restart would: the write must already be on disk.
        kit::UserDefaults::resetStandard();
        ASSERT_TRUE(kit::UserDefaults::standard().exists(QString::fromLatin1(c.key)));
        EXPECT_EQ(kit::UserDefaults::standard().boolForKey(QString::fromLatin1(c.key)), value);
    }
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Preferences, PreferencesManagerTest, ::testing::ValuesIn(kPreferences),
                         [](const auto &row) { return std::string(row.param.name); });

// Moves two preferences away from their defaults, one after the other, and checks that the others
// keep their values. A shared or mixed-up key would show here.
TEST(PreferencesManager, PreferencesAreIndependent)
{
    auto &manager = PreferencesManager::sharedManager();
    manager.setPreferenceWithId(PreferencesManager::AutoContinue, true);
    EXPECT_TRUE(manager.isActivePreferenceWithId(PreferencesManager::SoundEffects));
    EXPECT_TRUE(manager.isActivePreferenceWithId(PreferencesManager::AutoPlayAudio));
    manager.setPreferenceWithId(PreferencesManager::SoundEffects, false);
    EXPECT_TRUE(manager.isActivePreferenceWithId(PreferencesManager::AutoContinue));
    EXPECT_TRUE(manager.isActivePreferenceWithId(PreferencesManager::AutoPlayAudio));
}

} // namespace
