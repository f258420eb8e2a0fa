/*
 * Maps a unit attempt to its database row and back. One field table ties each member to a name and
 * a column, and the list of names for the server goes into that same record class. Reading goes
 * through getModels, while the insert and update statements spell out their columns by hand. A new
 * field therefore has to be added to the field table, to both statements and, if the server is to
 * receive it, to getDoviriFields.
 */
#include "progress/LearningUnitLog.h"

#include "store/RecordTables.h"

const RecordClass &LearningUnitLog::staticClass()
{
    using L = LearningUnitLog;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Name and column can differ: difficultyLevel is stored in "difficulty".
    static const RecordClass cls(
        QStringLiteral("LearningUnitLog"),
        {objectIdField(),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &L::targetLanguage_),
         fields::make(QStringLiteral("unitType"), QStringLiteral("unit_type"), &L::unitType_),
         fields::make(QStringLiteral("unitId"), QStringLiteral("unit_id"), &L::unitId_),
         fields::make(QStringLiteral("stars"), QStringLiteral("stars"), &L::stars_),
         fields::make(QStringLiteral("score"), QStringLiteral("score"), &L::score_),
         fields::make(QStringLiteral("timeSpent"), QStringLiteral("time_spent"), &L::timeSpent_, FieldTransformer::Double),
         fields::make(QStringLiteral("quizIndex"), QStringLiteral("quiz_index"), &L::quizIndex_),
         fields::make(QStringLiteral("difficultyLevel"), QStringLiteral("difficulty"), &L::difficultyLevel_),
         fields::make(QStringLiteral("rating"), QStringLiteral("rating"), &L::rating_),
         fields::make(QStringLiteral("done"), QStringLiteral("done"), &L::done_, FieldTransformer::Integer),
         fields::make(QStringLiteral("failed"), QStringLiteral("failed"), &L::failed_, FieldTransformer::Integer),
         fields::make(QStringLiteral("duplicated"), QStringLiteral("duplicated"), &L::duplicated_, FieldTransformer::Integer),
         fields::make(QStringLiteral("finished"), QStringLiteral("finished"), &L::finished_, FieldTransformer::Integer),
         createdAtField(), updatedAtField()},
        RecordTables::createStatement(QStringLiteral("LearningUnitLog")), QString(), getDoviriFields(),
        [] { return std::make_unique<LearningUnitLog>(); });
    return cls;
}

QStringList LearningUnitLog::getDoviriFields()
{
    // These are field names, not columns, so they must match the names in staticClass letter for
    // letter.
    return {QStringLiteral("unitType"),   QStringLiteral("unitId"),     QStringLiteral("stars"),
            QStringLiteral("score"),      QStringLiteral("timeSpent"),  QStringLiteral("quizIndex"),
            QStringLiteral("difficultyLevel"), QStringLiteral("rating"), QStringLiteral("done"),
            QStringLiteral("failed"),     QStringLiteral("duplicated"), QStringLiteral("createdAt"),
            QStringLiteral("updatedAt")};
}

QList<LearningUnitLog> LearningUnitLog::getAllFinishedLogsByLanguage(int language, sqlite::RowSnapshot *rows)
{
    // A result without a value becomes an empty list, so a caller can't tell it from a language
    // without finished logs. Only the finished flag counts here: a log with done = 1 and finished
    // = 0 is left out.
    return getModels({QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND finished = 1").arg(getTableName()), {language}}, rows)
        .value_or(QList<LearningUnitLog>());
}

SQLStatement LearningUnitLog::getInsertQuery() const
{
    // Values are bound by position, so the fifteen columns, marks and values must keep the same
    // order. The flags go in as 0 or 1, which the test for finished = 1 relies on.
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, unit_type, unit_id, stars, score, time_spent, quiz_index, "
                                    "difficulty, rating, done, failed, duplicated, finished, created_at, updated_at ) VALUES ( ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? )"),
                     {targetLanguage_, unitType_, nullableText(unitId_), stars_, score_, timeSpent_, quizIndex_, difficultyLevel_, rating_,
                      int(done_), int(failed_), int(duplicated_), int(finished_), saveTimestamp(), saveTimestamp()});
}

SQLStatement LearningUnitLog::getUpdateQuery() const
{
    // created_at is left out so that the row keeps the time of its insert. The row id comes last
    // in the values because its mark stands in the WHERE clause.
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, unit_type = ?, unit_id = ?, stars = ?, score = ?, "
                                    "time_spent = ?, quiz_index = ?, difficulty = ?, rating = ?, done = ?, failed = ?, duplicated = ?, "
                                    "finished = ?, updated_at = ? WHERE id = ?"),
                     {targetLanguage_, unitType_, nullableText(unitId_), stars_, score_, timeSpent_, quizIndex_, difficultyLevel_, rating_,
                      int(done_), int(failed_), int(duplicated_), int(finished_), saveTimestamp(), objectId()});
}
