#include "toolkit/foundation/DateKVXUtilities.h"

namespace {

// The day the date falls on in the device's time zone; an invalid date has none.
QDate localDay(const QDateTime &date) { return date.isValid() ? date.toLocalTime().date() : QDate(); }

} // namespace

namespace KVXUtilities {

// Built from the numbers: a date pattern would print a lone "y" literally and follow the
// locale's digits.
QString getDailyLessonDateString(const QDateTime &date)
{
    const QDate day = localDay(date);
    if (!day.isValid())
        return QString();
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QString getWeeklyLessonDateString(const QDateTime &date)
{
    const QDate day = localDay(date);
    if (!day.isValid())
        return QString();
    int year = 0;
    const int week = day.weekNumber(&year);
    return QStringLiteral("%1-%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

} // namespace KVXUtilities
