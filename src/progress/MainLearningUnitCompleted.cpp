/*
 * Builds the SQL and the merge rule shared by the completion records, whose tables differ in name
 * and in the column of the unit id. A subclass passes that column to completionFields, and
 * unitIdColumn later reads it back from the subclass's record class for each statement. The insert
 * and the update take their values from one list, so their column order has to stay the same.
 */
#include "progress/MainLearningUnitCompleted.h"

#include <algorithm>

QStringList MainLearningUnitCompleted::getDoviriFields()
{
    return {QStringLiteral("unitId"),        QStringLiteral("startedCount"),      QStringLiteral("finishedCount"),
            QStringLiteral("starsBeginner"), QStringLiteral("starsIntermediate"), QStringLiteral("starsAdvanced")};
}

QList<FieldSpec> MainLearningUnitCompleted::completionFields(const QString &unitIdKey)
{
    using M = MainLearningUnitCompleted;
    // The name "unitId" is the same for every subclass and only its column varies. unitIdColumn
    // searches by this name, so renaming it here alone would leave the statements empty.
    return {objectIdField(),
            fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &M::targetLanguage_),
            fields::make(QStringLiteral("unitId"), unitIdKey, &M::unitId_),
            fields::make(QStringLiteral("startedCount"), QStringLiteral("started_count"), &M::startedCount_),
            fields::make(QStringLiteral("finishedCount"), QStringLiteral("finished_count"), &M::finishedCount_),
            fields::make(QStringLiteral("starsBeginner"), QStringLiteral("stars_beginner"), &M::starsBeginner_),
            fields::make(QStringLiteral("starsIntermediate"), QStringLiteral("stars_intermediate"), &M::starsIntermediate_),
            fields::make(QStringLiteral("starsAdvanced"), QStringLiteral("stars_advanced"), &M::starsAdvanced_),
            fields::make(QStringLiteral("lastUpdated"), QStringLiteral("last_updated"), &M::lastUpdated_)};
}

QString MainLearningUnitCompleted::unitIdColumn() const
{
    // recordClass() is virtual, so the base code sees the subclass's fields. Without such a field
    // the column is empty and each query method returns an empty statement.
    const FieldSpec *field = recordClass().fieldNamed(QStringLiteral("unitId"));
    return field ? field->key : QString();
}

QVariantList MainLearningUnitCompleted::values() const
{
    // A record without a time (one the server sent for a unit this device has no row of) is stored
    // without one: NULL, or an empty text where the column must hold one. Readers take either for
    // no date.
    QVariant lastUpdated = nullableText(lastUpdated_);
    // A default QString would be null rather than empty, so the text is made from an empty
    // literal.
    if (lastUpdated_.isNull() && isLastUpdatedRequired())
        lastUpdated = QString(QLatin1String(""));
    // The order must match the columns in both the insert and the update.
    return {targetLanguage_, unitId_, startedCount_, finishedCount_, starsBeginner_, starsIntermediate_, starsAdvanced_, lastUpdated};
}

SQLStatement MainLearningUnitCompleted::getInsertQuery() const
{
    const QString unit = unitIdColumn();
    if (unit.isEmpty())
        return {};
    // Both markers are replaced in one pass: %1 by itself and %2 by the column, so %1 survives for
    // statement() to fill. A plain arg(unit) would put the column where the table name belongs.
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, %2, started_count, finished_count, stars_beginner, "
                                    "stars_intermediate, stars_advanced, last_updated ) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(QStringLiteral("%1"), unit),
                     values());
}

SQLStatement MainLearningUnitCompleted::getUpdateQuery() const
{
    const QString unit = unitIdColumn();
    if (unit.isEmpty())
        return {};
    // The row is found by its id, so the record needs the id of a stored row. The id is appended
    // after the shared values because its mark comes last.
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, %2 = ?, started_count = ?, finished_count = ?, "
                                    "stars_beginner = ?, stars_intermediate = ?, stars_advanced = ?, last_updated = ? WHERE id = ?")
                         .arg(QStringLiteral("%1"), unit),
                     values() << objectId());
}

SQLStatement MainLearningUnitCompleted::getUniqueQuery() const
{
    const QString unit = unitIdColumn();
    if (unit.isEmpty())
        return {};
    // Language and unit together identify a row, so the same lesson in two languages has two.
    return statement(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND %2 = ?").arg(QStringLiteral("%1"), unit),
                     {targetLanguage_, unitId_});
}

void MainLearningUnitCompleted::mergeObject(const BaseModel &other)
{
    // The cast is to the shared base, so it accepts a record of any subclass; any other record
    // leaves this one unchanged.
    const auto *record = dynamic_cast<const MainLearningUnitCompleted *>(&other);
    if (!record)
        return;
    targetLanguage_ = record->targetLanguage_;
    unitId_ = record->unitId_;
    // Counts and stars only grow, as on the server: a copy that has not yet heard of the latest
    // attempt (a reply built before its log arrived) must not take progress back.
    startedCount_ = std::max(startedCount_, record->startedCount_);
    // Each value is compared on its own, so the result can mix both records: 5 finishes and 1 star
    // here with 4 finishes and 3 stars there give 5 and 3.
    finishedCount_ = std::max(finishedCount_, record->finishedCount_);
    starsBeginner_ = std::max(starsBeginner_, record->starsBeginner_);
    starsIntermediate_ = std::max(starsIntermediate_, record->starsIntermediate_);
    starsAdvanced_ = std::max(starsAdvanced_, record->starsAdvanced_);
}
