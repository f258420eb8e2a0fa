/*
 * Maps one day's score to a row of "my_score" and reads such rows back. The class description ties
 * columns to fields and gives the table name that the queries put in for %1, while the base class
 * runs the statements. Days are stored and compared as the text of getStringForDate, so lookups
 * and writes must both go through it.
 */
#include "progress/ScoreLog.h"

#include "kit/foundation/Clock.h"

const RecordClass &ScoreLog::staticClass()
{
    // Built once, on the first call, and shared by later ones.
    static const RecordClass cls(
        QStringLiteral("ScoreLog"),
        {objectIdField(), fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &ScoreLog::targetLanguage_),
         fields::make(QStringLiteral("score"), QStringLiteral("score"), &ScoreLog::score_),
         fields::make(QStringLiteral("level"), QStringLiteral("level"), &ScoreLog::level_),
         fields::day(QStringLiteral("date"), QStringLiteral("date"), &ScoreLog::date_)},
        // The table ships in the user database; this record never creates it.
        QString(), QStringLiteral("my_score"), {QStringLiteral("score"), QStringLiteral("level"), QStringLiteral("date")},
        [] { return std::make_unique<ScoreLog>(); });
    return cls;
}

ScoreLog ScoreLog::scoreLogWithLanguage(int language)
{
    ScoreLog log;
    log.targetLanguage_ = language;
    log.date_ = kit::Clock::shared().currentDateTime();
    return log;
}

QList<ScoreLog> ScoreLog::getLastWeekScoreLogsForLanguage(int language)
{
    // A read without a result becomes an empty list, so callers cannot tell it from a language
    // without rows.
    return getModels({QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? ORDER BY date DESC LIMIT 7").arg(getTableName()), {language}})
        .value_or(QList<ScoreLog>());
}

std::optional<ScoreLog> ScoreLog::getTodayScoreLogForLanguage(int language)
{
    return getScoreLogByLanguage(language, kit::Clock::shared().currentDateTime());
}

std::optional<ScoreLog> ScoreLog::getFirstScoreLogForLanguage(int language)
{
    // Sorting the date as text gives calendar order, because "yyyy-MM-dd" puts the year first.
    return getModel({QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND score > 0 ORDER BY date LIMIT 1").arg(getTableName()), {language}});
}

std::optional<ScoreLog> ScoreLog::getScoreLogByLanguage(int language, const QDateTime &date)
{
    // An invalid date has no day to compare with, so no query is made.
    if (!date.isValid())
        return std::nullopt;
    return getModel({QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND date = ?").arg(getTableName()), {language, getStringForDate(date)}});
}

QList<ScoreLog> ScoreLog::getAllScoreLogs()
{
    return getModels({QStringLiteral("SELECT * FROM %1 ORDER BY date").arg(getTableName()), {}}).value_or(QList<ScoreLog>());
}

QString ScoreLog::getDateString() const
{
    return getStringForDate(date_);
}

SQLStatement ScoreLog::getInsertQuery() const
{
    // The values are bound by position and must keep the order of the column list.
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, score, level, date ) VALUES (?, ?, ?, ?)"),
                     {targetLanguage_, score_, level_, nullableText(getDateString())});
}

SQLStatement ScoreLog::getUpdateQuery() const
{
    // The object id comes last because its placeholder stands in the WHERE clause.
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, score = ?, level = ?, date = ? WHERE id = ?"),
                     {targetLanguage_, score_, level_, nullableText(getDateString()), objectId()});
}
