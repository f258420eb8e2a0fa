#pragma once

#include <QDateTime>

// Week and month dates for the periodic lessons and the leaderboards. "Now" is kit's clock.
namespace IOUtilities {

// A span of time as the calendar counts it: whole calendar days, then hours and minutes.
struct DateComponents
{
    qint64 day = 0;
    int hour = 0;
    int minute = 0;
    bool operator==(const DateComponents &) const = default;
};

// The Monday, at 00:00, that begins the ISO 8601 week of the year (week 1 holds the year's first
// Thursday), in the time zone of the first call. Weeks outside the year roll into the next or last.
QDateTime getFirstDayInWeek(int week, int year);
// Today at 00:00 in the current time zone.
QDateTime getCurrentMidnight();
// Days, hours and minutes from now to the first moment of next month (seconds dropped).
DateComponents getTimeUntilEndOfCurrentMonth();

} // namespace IOUtilities
