/*
 * Checks the date helpers: the Monday that starts an ISO week, the time left in the current month,
 * today's midnight, and whether a list of date strings holds today. The week helper depends on its
 * arguments alone. The others read the current time, so their tests create a VirtualClock first
 * and keep it in scope during the calls; advance() then moves that time on by seconds.
 */
#include "kit/testing/VirtualClock.h"
#include "toolkit/foundation/ArrayKVXUtilities.h"
#include "toolkit/foundation/DateIOUtilities.h"

#include "Printers.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct WeekRow
{
    const char *name;
    int week;
    // The year the ISO week belongs to, which can differ from the calendar year of its Monday.
    int year;
    QDate monday;
};

class FirstDayInWeek : public ::testing::TestWithParam<WeekRow>
{
};

TEST_P(FirstDayInWeek, IsTheMondayOfTheIsoWeek)
{
    const QDateTime day = IOUtilities::getFirstDayInWeek(GetParam().week, GetParam().year);
    EXPECT_EQ(day.date(), GetParam().monday);
    EXPECT_EQ(day.time(), QTime(0, 0));
    EXPECT_EQ(day.date().dayOfWeek(), Qt::Monday);
}

// ISO week 1 is the week that holds 4 January. In 2016 that day is itself a Monday; in 2015 it is
// a Sunday, so the week starts on 29 December 2014. Week 0 is simply seven days before week 1.
INSTANTIATE_TEST_SUITE_P(Dates, FirstDayInWeek,
    ::testing::Values(WeekRow{"week_1_2016", 1, 2016, QDate(2016, 1, 4)},
                      WeekRow{"week_1_2015_starts_in_2014", 1, 2015, QDate(2014, 12, 29)},
                      WeekRow{"week_53_2020", 53, 2020, QDate(2020, 12, 28)},
                      WeekRow{"week_10_2026", 10, 2026, QDate(2026, 3, 2)},
                      WeekRow{"week_0_rolls_back", 0, 2016, QDate(2015, 12, 28)}),
    [](const auto &row) { return std::string(row.param.name); });

struct MonthEndRow
{
    const char *name;
    QDateTime now;
    IOUtilities::DateComponents left;
};

class TimeUntilEndOfMonth : public ::testing::TestWithParam<MonthEndRow>
{
};

TEST_P(TimeUntilEndOfMonth, CountsCalendarDaysHoursAndMinutes)
{
    kit::testing::VirtualClock clock(GetParam().now);
    const IOUtilities::DateComponents left = IOUtilities::getTimeUntilEndOfCurrentMonth();
    EXPECT_EQ(left.day, GetParam().left.day);
    EXPECT_EQ(left.hour, GetParam().left.hour);
    EXPECT_EQ(left.minute, GetParam().left.minute);
}

// This zone goes over to summer time on 29 March 2026, the date around which the Berlin cases are
// built.
const QTimeZone berlin("Europe/Berlin");

// Whole days are taken first, then hours and minutes. From 27 February 10:15:59 one day leads to
// the 28th at the same time, and 13 h 44 min 1 s remain, of which the second is dropped. From 28
// March 22:00 three days lead to the 31st at 22:00, leaving 2 hours.
INSTANTIATE_TEST_SUITE_P(Dates, TimeUntilEndOfMonth,
    ::testing::Values(
        MonthEndRow{"new_year_eve", QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC), {0, 0, 30}},
        MonthEndRow{"seconds_are_dropped", QDateTime(QDate(2026, 2, 27), QTime(10, 15, 59), Qt::UTC), {1, 13, 44}},
        MonthEndRow{"leap_february", QDateTime(QDate(2028, 2, 1), QTime(0, 0), Qt::UTC), {29, 0, 0}},
        // 29 March has 23 hours in Berlin; the calendar still counts it as one day.
        MonthEndRow{"across_summer_time", QDateTime(QDate(2026, 3, 1), QTime(0, 0), berlin), {31, 0, 0}},
        MonthEndRow{"evening_before_summer_time", QDateTime(QDate(2026, 3, 28), QTime(22, 0), berlin), {3, 2, 0}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Dates, CurrentMidnightIsTodayAtZero)
{
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 29), QTime(15, 45), berlin));
    const QDateTime midnight = IOUtilities::getCurrentMidnight();
    EXPECT_EQ(midnight.date(), QDate(2026, 3, 29));
    EXPECT_EQ(midnight.time(), QTime(0, 0));
    EXPECT_EQ(midnight.timeZone(), berlin);
    // 15:45 plus nine hours is 00:45 on the 30th.
    clock.advance(9 * 3600); // past midnight
    EXPECT_EQ(IOUtilities::getCurrentMidnight().date(), QDate(2026, 3, 30));
}

TEST(Dates, ContainsTodayDateFollowsTheClock)
{
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59), Qt::UTC));
    const QStringList days{QStringLiteral("2026-12-30"), QStringLiteral("2026-12-31")};
    EXPECT_TRUE(KVXUtilities::containsTodayDate(days));
    EXPECT_TRUE(KVXUtilities::containsTodayDate(QVariantList{QStringLiteral("2026-12-31")}));
    // Two minutes from 23:59 lead to 00:01 on 1 January, so the same list no longer holds today.
    clock.advance(120);
    EXPECT_FALSE(KVXUtilities::containsTodayDate(days));
    EXPECT_FALSE(KVXUtilities::containsTodayDate(QStringList{}));
}

} // namespace
