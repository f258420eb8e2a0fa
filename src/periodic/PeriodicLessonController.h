#pragma once

#include "server/RequestConfig.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class PeriodicLessonDelegate;
class QNetworkReply;
class ResourceError;
class ResourceInfo;
class UserManager;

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
    // Drops the running fetch: its later results are ignored and no alert is shown. Archive data
    // already taken in are still checked, unpacked and marked valid, but the lesson does not start.
    void cancel();
    bool isCancelled() const { return *cancelled_; }
    // An error alert of this controller is up (at most one at a time).
    bool isErrorAlertVisible() const { return isErrorAlertVisible_; }
    // Creates the lesson, link, quiz and completed tables of both types when missing.
    static void checkForTableUpdates();
    // Empties the lesson, link and quiz tables of both types: at most one lesson is stored.
    static void clearPeriodicLessonTables();
    // Stores a lesson of the server's reply as the only one (its rows replace every stored lesson of
    // both types), not yet valid. Every value is bound, so the key and the lists are kept verbatim.
    static void persistLessonWithType(int type, const QJsonValue &quizzes, int databaseId, const QString &date);
    // What became of an archive downloaded into `path`: its MD5 compared with `checksum` (in either
    // case), unpacked into `targetPath` after every entry was found to stay inside it, and the file
    // deleted. An error code of 0 is success; else the report's code (2 no data, 3 not written or
    // not unpacked, 4 another digest) and its user info. Any thread.
    struct ArchiveOutcome
    {
        int errorCode = 0;
        QVariant userInfo;
    };
    static ArchiveOutcome storeArchive(const DownloadedFile &file, const QString &checksum, const QString &path, const QString &targetPath);
    // Whether the stored lesson of the type and key was downloaded, checked and unpacked.
    static bool isLocalLessonWithType(int type, const QString &date);

    // Empties both completion tables: every daily and weekly lesson counts as not done.
    static void clearPeriodicLessonProgress();

    // ---- Done tests (current target language) ----
    // The daily lesson of the key ("y-M-d"), through the completed-daily-lessons cache.
    bool isDailyLessonCompletedForDate(const QString &date) const;
    // The weekly lesson of the key ("2017-09").
    bool isWeeklyLessonCompletedForDate(const QString &date) const;
    // The lesson of the type and key has a completion row with a finished count above 0.
    bool isLessonCompletedForDate(const QString &date, int type) const;
    // The database's answer for a daily key in a language (the cache asks it on a miss).
    static bool isDatabaseDailyLessonCompleted(const QString &date, int language);
    // The week's weekly lesson is unlocked: the daily lessons of all seven days from `date` (the
    // week's Monday) are done. Days still to come count as not done.
    bool isWeeklyLessonActiveForDate(const QDateTime &date) const;
    // `date` and the six days after it, at the same time of day.
    QList<QDateTime> getDailyLessonDatesForWeeklyLessonWithDate(const QDateTime &date) const;
    // Those of the seven days whose daily lesson is done, in order.
    QList<QDateTime> getCompletedDailyLessonDatesForWeeklyLessonWithDate(const QDateTime &date) const;
    // The daily key of now.
    QString todayDateString() const;

    // ---- Weeks: Monday first, week 1 holds at least four days of its year ----
    // Monday 00:00 (device time zone) of the week that holds `date`.
    static QDateTime firstDayOfWeek(const QDateTime &date);
    // The week's number and its week-based year (1 January 2016 is week 53 of 2015).
    static int weekOfYear(const QDateTime &date);
    static int yearForWeekOfYear(const QDateTime &date);
    // Both dates lie in the same week.
    static bool isSameWeek(const QDateTime &a, const QDateTime &b);

    // ---- Reachability ----
    // Whether a fetch can be tried: the platform's network state and, when that says yes, a quick
    // connection to the API server's host (which in this app is always the local server). Tests
    // and the app may replace the probe; null restores this one.
    static void setReachabilityProbe(std::function<bool()> probe);
    static bool isServerReachable();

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
    void saveDataLocallyForDate(const QString &date, int type);
    void saveResources(const QList<ResourceInfo> &resources, const QString &date, int type);
    void downloadResource(const ResourceInfo &resource, const std::shared_ptr<ResourceError> &resourceError, const QString &path,
                          const QString &targetPath, std::function<void()> completion);
    static void setLatestLessonValidWithType(int type);
    void startLessonWithType(int type);
    void startLoadingData();
    void stopLoadingData();
    void showErrorAlert(const QString &message);
    void showTryAgainErrorAlert();
    void showInternetErrorAlert();
    void alertViewClickedButtonAtIndex(int index);
    // A failed step's report to the server, then the try-again alert (or, for a fetch the learner
    // cancelled meanwhile, only the end of loading).
    void reportFailure(const ResourceError &resourceError, int code, const QVariant &userInfo, bool alert = true);

    PeriodicLessonDelegate *delegate_ = nullptr;
    UserManager *userManager_ = nullptr;
    // The running fetch's flag, shared with its work off the main thread; each request has its own.
    std::shared_ptr<std::atomic<bool>> cancelled_;
    bool isErrorAlertVisible_ = false;
    QList<QPointer<QNetworkReply>> resourcesDownloadDataTasks_;
    // Blocks that come back after the controller is gone find this expired.
    std::shared_ptr<PeriodicLessonController *> self_;
};
