/*
 * Carries the learning unit logs of one language as a profile's progress. They come from the
 * database, together with a snapshot of their rows, or from a server object, and are saved one by
 * one.
 */
#include "server/LogProgress.h"

const RecordClass &LogProgress::staticClass()
{
    static const RecordClass cls(QStringLiteral("LogProgress"),
                                 {fields::recordList(QStringLiteral("learningUnitLogs"), QStringLiteral("learning_unit_logs"),
                                                     &LogProgress::learningUnitLogs_)},
                                 QString(), QString(), {QStringLiteral("learningUnitLogs")}, [] { return std::make_unique<LogProgress>(); });
    return cls;
}

void LogProgress::loadAllProgressFromFreshStart(bool freshStart, int language)
{
    // Each row copied as it is read (none when a row does not map).
    learningUnitLogs_ = freshStart ? LearningUnitLog::getAllObjectsByLanguage(language, &storedRows_).value_or(QList<LearningUnitLog>())
                                   : LearningUnitLog::getAllFinishedLogsByLanguage(language, &storedRows_);
}

bool LogProgress::saveObject()
{
    bool saved = true;
    // The save stands left of && so that it runs even after a failure; the other way round, the
    // first failure would skip the remaining logs.
    for (LearningUnitLog &log : learningUnitLogs_)
        saved = log.saveObject() && saved;
    return saved;
}

void LogProgress::readProgressJSON(const QJsonObject &object)
{
    // Only the logs are replaced; storedRows_ keeps what the last load put there.
    learningUnitLogs_ = recordsFromJSON<LearningUnitLog>(object, QStringLiteral("learning_unit_logs"));
}
