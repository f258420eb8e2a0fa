#pragma once

#include <QDateTime>
#include <QString>

// The keys that name a periodic lesson: the only identifier a daily or weekly lesson has, in the
// stored lesson, the server path, the completion rows and the caches. Both are computed in the
// device's time zone and always with Western digits and Gregorian years, whatever the locale.
namespace KVXUtilities {

// The daily key: year, month and day without padding, "2017-3-5". Changes at local midnight.
QString getDailyLessonDateString(const QDateTime &date);
// The weekly key: the ISO 8601 week-based year and the week padded to two digits, "2017-09"
// (weeks from Monday; week 1 holds the year's first Thursday, so 1 January 2016 is "2015-53").
QString getWeeklyLessonDateString(const QDateTime &date);

} // namespace KVXUtilities
