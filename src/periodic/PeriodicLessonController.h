#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class PeriodicLessonDelegate;
class QNetworkReply;

// The daily and weekly lessons: how one gets onto the device (asked of the server, stored, its
// archive downloaded, checked and unpacked) and into a lesson, which one is stored and what
// finishing it records. Each screen that starts periodic lessons makes its own controller and is its
// delegate; queries without state are class operations. Main thread.
class PeriodicLessonController
{
public:
    PeriodicLessonController();
    ~PeriodicLessonController();

    // Not owned; told of loading and of the lesson to start.
    PeriodicLessonDelegate *delegate() const { return delegate_; }
    void setDelegate(PeriodicLessonDelegate *delegate) { delegate_ = delegate; }
    // Starts the stored lesson of the type (0 daily, 1 weekly) and key when it is valid, else fetches
    // it from the server first; the outcome comes through the delegate and error alerts.
    void getLessonWithType(int type, const QString &date);
    // Drops the running fetch: its later results are ignored and no alert is shown.
    void cancel();
    bool isCancelled() const { return cancelled_; }
    // Whether the daily lesson of the key ("y-M-d") is done in the current target language.
    bool isDailyLessonCompletedForDate(const QString &date) const;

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

private:
    PeriodicLessonDelegate *delegate_ = nullptr;
    bool cancelled_ = false;
    QList<QPointer<QNetworkReply>> resourcesDownloadDataTasks_;
};
