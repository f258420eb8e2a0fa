#include "toolkit/foundation/DateIOUtilities.h"

#include "kit/foundation/Clock.h"

#include <QTimeZone>

namespace {

// A date and time in the same zone as the reference (the app's "now").
QDateTime inZoneOf(const QDateTime &reference, QDate date, QTime time)
{
    switch (reference.timeSpec()) {
    case Qt::TimeZone: return QDateTime(date, time, reference.timeZone());
    case Qt::UTC: return QDateTime(date, time, Qt::UTC);
    case Qt::OffsetFromUTC: return QDateTime(date, time, Qt::OffsetFromUTC, reference.offsetFromUtc());
    case Qt::LocalTime: break;
    }
    return QDateTime(date, time);
}

} // namespace

namespace IOUtilities {

QDateTime getFirstDayInWeek(int week, int year)
{
    // The calendar is made once and keeps the time zone it was made in.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    // 4 January always lies in week 1.
    const QDate fourth(year, 1, 4);
    const QDate firstMonday = fourth.addDays(1 - fourth.dayOfWeek());
    return QDateTime(firstMonday.addDays(7 * qint64(week - 1)), QTime(0, 0), zone);
}

QDateTime getCurrentMidnight()
{
    const QDateTime now = kit::Clock::shared().currentDateTime();
    return inZoneOf(now, now.date(), QTime(0, 0));
}

DateComponents getTimeUntilEndOfCurrentMonth()
{
    const QDateTime now = kit::Clock::shared().currentDateTime();
    const QDate today = now.date();
    const QDateTime end = inZoneOf(now, QDate(today.year(), today.month(), 1).addMonths(1), QTime(0, 0));
    // Whole calendar days first (a day of 23 or 25 hours still counts as one), then the rest.
    qint64 days = today.daysTo(end.date());
    while (days > 0 && now.addDays(days) > end)
        --days;
    const qint64 seconds = std::max<qint64>(0, now.addDays(days).secsTo(end));
    return DateComponents{days, int(seconds / 3600), int(seconds % 3600 / 60)};
}

} // namespace IOUtilities
