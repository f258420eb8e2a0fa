// The keys that name daily and weekly lessons: the day without padding and the ISO week, both in
// the device's time zone, with Western digits and Gregorian years under any locale.

#include "support/TimeZoneScope.h"

#include "toolkit/foundation/DateKVXUtilities.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct KeyCase
{
    const char *name;
    QDateTime date; // an instant; its day is the device's
    const char *daily;
    const char *weekly;
};

QDateTime utc(int year, int month, int day, int hour = 5, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

const KeyCase kKeys[] = {
    {"unpadded_day_and_month", utc(2017, 3, 5), "2017-3-5", "2017-09"},
    {"two_digit_month_and_day", utc(2017, 11, 12), "2017-11-12", "2017-45"},
    {"ninth_of_january", utc(2017, 1, 9), "2017-1-9", "2017-02"},
    {"sunday_ends_the_last_week_of_2016", utc(2017, 1, 1), "2017-1-1", "2016-52"},
    {"monday_begins_week_one", utc(2017, 1, 2), "2017-1-2", "2017-01"},
    {"last_monday_of_2018_is_in_2019", utc(2018, 12, 31), "2018-12-31", "2019-01"},
    {"first_friday_of_2016_is_in_2015", utc(2016, 1, 1), "2016-1-1", "2015-53"},
};

// Each case under a zone with summer time and one far from UTC, with Arabic and Thai defaults too.
struct Setting
{
    const char *zone;
    const char *locale;
};
const Setting kSettings[] = {{"Europe/Berlin", "en_US"}, {"Europe/Berlin", "ar_EG"}, {"America/Sao_Paulo", "th_TH"},
                             {"Pacific/Kiritimati", "ar_SA"}};

class PeriodicKeys : public ::testing::Test
{
protected:
    void TearDown() override { QLocale::setDefault(saved_); }
    QLocale saved_;
};

} // namespace

TEST_F(PeriodicKeys, DailyAndWeeklyKeysOfTheDeviceDay)
{
    for (const Setting &setting : kSettings) {
        TimeZoneScope zone(setting.zone);
        QLocale::setDefault(QLocale(QString::fromLatin1(setting.locale)));
        for (const KeyCase &row : kKeys) {
            // 05:00 UTC falls on the same calendar day in all these zones (UTC-3 to UTC+14).
            EXPECT_EQ(KVXUtilities::getDailyLessonDateString(row.date), QString::fromLatin1(row.daily))
                << row.name << " " << setting.zone << " " << setting.locale;
            EXPECT_EQ(KVXUtilities::getWeeklyLessonDateString(row.date), QString::fromLatin1(row.weekly))
                << row.name << " " << setting.zone << " " << setting.locale;
        }
    }
}

TEST_F(PeriodicKeys, TheDayChangesAtLocalMidnight)
{
    struct Row
    {
        const char *name;
        const char *zone;
        QDateTime instant;
        const char *daily;
        const char *weekly;
    };
    const Row rows[] = {
        // 23:30 UTC on Sunday 1 January is Monday 13:30 on Kiritimati (UTC+14).
        {"far_east_is_already_monday", "Pacific/Kiritimati", utc(2017, 1, 1, 23, 30), "2017-1-2", "2017-01"},
        // 01:30 UTC on Monday 2 January is still Sunday evening in Sao Paulo (UTC-2 in its summer).
        {"west_is_still_sunday", "America/Sao_Paulo", utc(2017, 1, 2, 1, 30), "2017-1-1", "2016-52"},
        // The night summer time begins in Berlin: 00:30 local is 23:30 UTC the day before.
        {"summer_time_night", "Europe/Berlin", utc(2017, 3, 25, 23, 30), "2017-3-26", "2017-12"},
        {"before_local_midnight", "Europe/Berlin", utc(2017, 3, 25, 22, 30), "2017-3-25", "2017-12"},
    };
    for (const Row &row : rows) {
        TimeZoneScope zone(row.zone);
        EXPECT_EQ(KVXUtilities::getDailyLessonDateString(row.instant), QString::fromLatin1(row.daily)) << row.name;
        EXPECT_EQ(KVXUtilities::getWeeklyLessonDateString(row.instant), QString::fromLatin1(row.weekly)) << row.name;
    }
}

TEST_F(PeriodicKeys, NoDateHasNoKey)
{
    EXPECT_TRUE(KVXUtilities::getDailyLessonDateString(QDateTime()).isNull());
    EXPECT_TRUE(KVXUtilities::getWeeklyLessonDateString(QDateTime()).isNull());
}
