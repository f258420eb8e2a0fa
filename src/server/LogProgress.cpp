#include "server/LogProgress.h"

#include "store/ZivSQLiteHelper.h"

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
    // The logs as LearningUnitLog::getAllObjectsByLanguage / getAllFinishedLogsByLanguage read
    // them (none when a row does not map), each row copied in the same step.
    const QString query = freshStart ? QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ?")
                                     : QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND finished = 1");
    learningUnitLogs_.clear();
    storedRows_ = sqlite::RowSnapshot();
    QList<int> columns;
    bool mapped = true;
    ZivSQLiteHelper::forEachUserRow({query.arg(LearningUnitLog::getTableName()), {language}}, [&](const sqlite::Row &row) {
        if (columns.isEmpty())
            columns = BaseModel::columnsOfFields(LearningUnitLog::staticClass(), row);
        QString error;
        mapped = learningUnitLogs_.emplaceBack().readRow(row, columns, &error);
        if (!mapped) {
            qInfo("%s", qPrintable(QStringLiteral("AWS: LearningUnitLog:getModelOfClass:fromResult: error: %1").arg(error)));
            return false;
        }
        storedRows_.append(row);
        return true;
    });
    if (!mapped) {
        learningUnitLogs_.clear();
        storedRows_ = sqlite::RowSnapshot();
    }
}

bool LogProgress::saveObject()
{
    bool saved = true;
    for (LearningUnitLog &log : learningUnitLogs_)
        saved = log.saveObject() && saved;
    return saved;
}

void LogProgress::readProgressJSON(const QJsonObject &object)
{
    learningUnitLogs_ = recordsFromJSON<LearningUnitLog>(object, QStringLiteral("learning_unit_logs"));
}
