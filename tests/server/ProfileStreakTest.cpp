// The day streak of versions before profiles, carried into every profile.

#include "store/StoreTestSupport.h"

#include "server/Profile.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/testing/VirtualClock.h"

using storetest::MigratedStoreTest;

namespace {

// The date, count and record are what a profile must hold after the migration. Each profile starts
// with 2026-03-02, 3 and 4, so those values in a case mean that the key was left alone.
struct ProfileStreakCase
{
    const char *name;
    QVariant streak; // invalid: no user default
    const char *date;
    int count;
    int record;
};

// The clock is a member, so it is set before the test body saves its profiles and they take
// 2026-03-02 as their streak day.
class OldStreak : public MigratedStoreTest, public ::testing::WithParamInterface<ProfileStreakCase>
{
protected:
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
};

TEST_P(OldStreak, EveryProfileTakesTheKeysThatArePresent)
{
    const ProfileStreakCase &row = GetParam();
    // Two profiles, because the migration is given no language and has to reach them all.
    for (int language : {2, 4}) {
        Profile profile = Profile::profileWithLanguage(language);
        profile.setStreakCount(3);
        profile.setStreakRecord(4);
        ASSERT_TRUE(profile.saveObject());
    }
    // For an invalid variant nothing is stored, which makes the key absent and not empty.
    if (row.streak.isValid())
        kit::UserDefaults::standard().setObject(row.streak, QStringLiteral("streak"));
    clock_.advance(60);

    Profile::migrateOldStreak();

    for (int language : {2, 4}) {
        const std::optional<Profile> profile = Profile::getObjectByLanguage(language);
        ASSERT_TRUE(profile);
        EXPECT_EQ(BaseModel::getStringForDate(profile->streakDate()), QString::fromLatin1(row.date)) << language;
        EXPECT_EQ(profile->streakCount(), row.count) << language;
        EXPECT_EQ(profile->streakRecord(), row.record) << language;
    }
    // In the absent case both sides are invalid variants, so this also shows that the migration
    // did not create the key.
    EXPECT_EQ(kit::UserDefaults::standard().objectForKey(QStringLiteral("streak")), row.streak) << "the default stays";
}

// An empty list still gives a valid variant holding an empty map, so "empty" stores a default
// where "absent" does not.
QVariantMap streak(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[key, value] : values)
        map.insert(key, value);
    return map;
}

// Keys are taken one by one. With only a count of 6, the record stays 4 and is not raised to
// match. The text "7" is read as 7, while 1e12 is beyond an int, so the count stays 3 although the
// record beside it becomes 12. The names become test names, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Defaults, OldStreak, ::testing::Values(
    ProfileStreakCase{"all_keys", streak({{"date", "2024-02-10"}, {"number", 5}, {"best", 9}}), "2024-02-10", 5, 9},
    ProfileStreakCase{"only_the_count", streak({{"number", 6}}), "2026-03-02", 6, 4},
    ProfileStreakCase{"counts_as_texts", streak({{"number", "7"}, {"best", "8"}}), "2026-03-02", 7, 8},
    ProfileStreakCase{"a_date_that_is_no_day_is_left", streak({{"date", "10/02/2024"}, {"number", 2}}), "2026-03-02", 2, 4},
    ProfileStreakCase{"a_count_no_int_holds_is_left", streak({{"number", 1e12}, {"best", 12}}), "2026-03-02", 3, 12},
    ProfileStreakCase{"empty", streak({}), "2026-03-02", 3, 4},
    ProfileStreakCase{"not_a_dictionary", QVariant(QStringLiteral("2024-02-10")), "2026-03-02", 3, 4},
    ProfileStreakCase{"absent", QVariant(), "2026-03-02", 3, 4}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MigratedStoreTest, WithoutTheOldStreakNoProfileIsWritten)
{
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    Profile profile = Profile::profileWithLanguage(2);
    ASSERT_TRUE(profile.saveObject());
    // Moves time on after the save, so that any later write would carry a different update time.
    clock.advance(60);
    Profile::migrateOldStreak();
    EXPECT_DOUBLE_EQ(Profile::getObjectByLanguage(2)->updatedAt(), profile.updatedAt());

    // The counterpart: with a streak present the same call does write, which shows that the update
    // time is able to reveal a write. The clock has moved 60 seconds since the save, hence the +
    // 60.
    kit::UserDefaults::standard().setObject(streak({{"number", 2}}), QStringLiteral("streak"));
    Profile::migrateOldStreak();
    EXPECT_DOUBLE_EQ(Profile::getObjectByLanguage(2)->updatedAt(), profile.updatedAt() + 60);
}

} // namespace
