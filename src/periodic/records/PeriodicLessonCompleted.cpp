/*
 * Holds what daily and weekly completion records share: the field list, the SQL and the merge
 * rule. Each statement leaves the table open as %1, so the same text serves both tables, and the
 * bound values must stay in the order of the question marks.
 */
#include "periodic/records/PeriodicLessonCompleted.h"

#include <algorithm>

QStringList PeriodicLessonCompleted::getDoviriFields() { return {QStringLiteral("date"), QStringLiteral("finishedCount")}; }

QList<FieldSpec> PeriodicLessonCompleted::periodicFields()
{
    using P = PeriodicLessonCompleted;
    return {objectIdField(), fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &P::targetLanguage_),
            fields::make(QStringLiteral("date"), QStringLiteral("date"), &P::date_),
            fields::make(QStringLiteral("finishedCount"), QStringLiteral("finished_count"), &P::finishedCount_)};
}

SQLStatement PeriodicLessonCompleted::getInsertQuery() const
{
    // The id is left out of the insert; getUpdateQuery relies on it to find the row again.
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, date, finished_count ) VALUES (?, ?, ?)"),
                     {targetLanguage_, nullableText(date_), finishedCount_});
}

SQLStatement PeriodicLessonCompleted::getUpdateQuery() const
{
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, date = ?, finished_count = ? WHERE id = ?"),
                     {targetLanguage_, nullableText(date_), finishedCount_, objectId()});
}

SQLStatement PeriodicLessonCompleted::getUniqueQuery() const
{
    return statement(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND date = ?"), {targetLanguage_, nullableText(date_)});
}

void PeriodicLessonCompleted::mergeObject(const BaseModel &other)
{
    // An object of another type leaves this record untouched. Otherwise, a count of 2 merged with
    // an older 1 stays 2, while 3 replaces it.
    const auto *record = dynamic_cast<const PeriodicLessonCompleted *>(&other);
    if (!record)
        return;
    targetLanguage_ = record->targetLanguage_;
    date_ = record->date_;
    // The count only grows, as on the server: an older copy must not undo a finished lesson.
    finishedCount_ = std::max(finishedCount_, record->finishedCount_);
}
