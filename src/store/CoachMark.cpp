/*
 * Maps a hint's done flag to a table row. staticClass() describes the table, getCoachMarkById()
 * looks a row up by hint id, and the two statement builders supply the SQL for saving; asking for
 * a hint without a row does not create one.
 */
#include "store/CoachMark.h"

const RecordClass &CoachMark::staticClass()
{
    static const RecordClass cls(
        QStringLiteral("CoachMark"),
        {objectIdField(), fields::make(QStringLiteral("coachMarkId"), QStringLiteral("coach_mark_id"), &CoachMark::coachMarkId_),
         fields::make(QStringLiteral("done"), QStringLiteral("done"), &CoachMark::done_, FieldTransformer::Integer),
         createdAtField(), updatedAtField()},
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, coach_mark_id INTEGER, "
                       "done NUMERIC NOT NULL DEFAULT 0, created_at INTEGER, updated_at INTEGER )"),
        QString(), QStringList(), [] { return std::make_unique<CoachMark>(); });
    return cls;
}

CoachMark CoachMark::getCoachMarkById(int coachMarkId)
{
    if (std::optional<CoachMark> stored = getModel(
            {QStringLiteral("SELECT * FROM %1 WHERE coach_mark_id = ?").arg(getTableName()), {coachMarkId}}))
        return *stored;
    CoachMark fresh;
    fresh.setCoachMarkId(coachMarkId);
    return fresh;
}

SQLStatement CoachMark::getInsertQuery() const
{
    // The values follow the column order, and a new row gets the save time as both timestamps.
    return statement(QStringLiteral("INSERT INTO %1 ( coach_mark_id, done, created_at, updated_at ) VALUES (?, ?, ?, ?)"),
                     {coachMarkId_, int(done_), saveTimestamp(), saveTimestamp()});
}

SQLStatement CoachMark::getUpdateQuery() const
{
    // created_at is left out so that it keeps the time of the insert; objectId() comes last to
    // fill the WHERE.
    return statement(QStringLiteral("UPDATE %1 SET coach_mark_id = ?, done = ?, updated_at = ? WHERE id = ?"),
                     {coachMarkId_, int(done_), saveTimestamp(), objectId()});
}
