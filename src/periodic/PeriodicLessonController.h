#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

// The daily and weekly lessons: which one is stored and what finishing it records. Class
// operations; main thread.
class PeriodicLessonController
{
public:
    PeriodicLessonController() = delete;

    // The key of the stored lesson of the type (0 daily, 1 weekly); null when none is stored.
    static QString latestDateStringForLessonWithType(int type);
    // The server's id of the stored lesson of the type; 0 when none is stored.
    static int getLessonDatabaseIdWithType(int type);
    // The stored lesson of the type was finished in the current target language: it is marked
    // completed and its row of the completed table counts one more finish (made on the first);
    // a daily lesson is cached as done at once. Without a stored lesson nothing is recorded.
    static void setCompletedLessonWithType(int type);
    // Today and the six days before (noon of each, device time zone) to whether the current target
    // language has a completion row for that day's daily lesson (whatever its finished count).
    static QMap<QDateTime, bool> getLatestCompletedLessons();
};
