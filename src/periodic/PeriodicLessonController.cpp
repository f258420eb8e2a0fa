#include "periodic/PeriodicLessonController.h"

#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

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
