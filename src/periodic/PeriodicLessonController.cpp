#include "periodic/PeriodicLessonController.h"

#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "kit/foundation/Clock.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include <QNetworkReply>
#include <QSet>

QString PeriodicLessonController::latestDateStringForLessonWithType(int type) { return Util::latestDateStringForLessonWithType(type); }

int PeriodicLessonController::getLessonDatabaseIdWithType(int type) { return Util::getPeriodicLessonDatabaseIdWithType(type); }

void PeriodicLessonController::setCompletedLessonWithType(int type)
{
    const QString key = latestDateStringForLessonWithType(type);
    if (key.isNull()) {
        qWarning("PERIODIC LESSON: no stored %s lesson to record as completed", qPrintable(Util::getNameForPeriodicLessonType(type)));
        return;
    }
    const int language = int(MultiLang::getTargetLanguage());
    const QString completed = Util::getPeriodicLessonsCompletedTableNameForType(type);
    ZivSQLiteHelper::Savepoint step;
    ZivSQLiteHelper::executeQuery(
        {QStringLiteral("UPDATE %1 SET completed = 1 WHERE date = ?").arg(Util::getPeriodicLessonTableNameForType(type)), {key}});
    const bool exists = !ZivSQLiteHelper::readFromDBForUser(
                             true, SQLStatement{QStringLiteral("SELECT id FROM %1 WHERE target_language_id = ? AND date = ?").arg(completed),
                                                {language, key}})
                             .isEmpty();
    if (exists)
        ZivSQLiteHelper::executeQuery({QStringLiteral("UPDATE %1 SET finished_count = finished_count + 1 WHERE target_language_id = ? AND date = ?")
                                           .arg(completed),
                                       {language, key}});
    else
        ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO %1(target_language_id, date, finished_count) VALUES (?, ?, 1)").arg(completed), {language, key}});
    if (!step.commit()) {
        qWarning("PERIODIC LESSON: the completion of %s could not be stored", qPrintable(key));
        return;
    }
    if (type == 0)
        CacheManager::sharedManager().setDailyLessonCompleted(key, language);
}

QMap<QDateTime, bool> PeriodicLessonController::getLatestCompletedLessons()
{
    // Calendar days back from today, so that a change of daylight-saving time neither skips nor
    // repeats a day.
    const QDate today = kit::Clock::shared().currentDateTime().date();
    QList<QDate> days;
    QStringList keys;
    QVariantList arguments{int(MultiLang::getTargetLanguage())};
    for (int back = 0; back < 7; ++back) {
        const QDate day = today.addDays(-back);
        days << day;
        keys << KVXUtilities::getDailyLessonDateString(QDateTime(day, QTime(12, 0, 0)));
        arguments << keys.last();
    }
    QStringList marks;
    for (int i = 0; i < keys.size(); ++i)
        marks << QStringLiteral("?");
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT date FROM daily_lessons_completed WHERE target_language_id = ? AND date IN (%1)")
                               .arg(marks.join(QStringLiteral(", "))),
                           arguments});
    QSet<QString> done;
    for (const auto &row : rows)
        done.insert(row.value(QStringLiteral("date")));
    QMap<QDateTime, bool> latest;
    for (int i = 0; i < days.size(); ++i)
        latest.insert(QDateTime(days.at(i), QTime(12, 0, 0)), done.contains(keys.at(i)));
    return latest;
}

PeriodicLessonController::PeriodicLessonController() = default;

PeriodicLessonController::~PeriodicLessonController() { cancel(); }

void PeriodicLessonController::getLessonWithType(int /*type*/, const QString & /*date*/) { cancelled_ = false; }

void PeriodicLessonController::cancel()
{
    cancelled_ = true;
    for (const QPointer<QNetworkReply> &task : std::as_const(resourcesDownloadDataTasks_))
        if (task)
            task->abort();
    resourcesDownloadDataTasks_.clear();
}

bool PeriodicLessonController::isDailyLessonCompletedForDate(const QString &date) const
{
    return CacheManager::sharedManager().isDailyLessonCompleted(date, int(MultiLang::getTargetLanguage()));
}
