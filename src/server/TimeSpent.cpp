/*
 * Describes a learning-time record to the storage layer, builds the SQL that stores and finds it,
 * and merges two copies of it. staticClass() ties each member to a property and a column, while
 * the three queries spell out the columns by hand. A new or renamed column therefore has to be
 * changed in the field table and in the queries alike.
 */
#include "server/TimeSpent.h"

#include <algorithm>

// Built once, on the first call, and shared by reference afterwards. Property and column names can
// differ: difficultyLevel is stored in the column "difficulty".
const RecordClass &TimeSpent::staticClass()
{
    // The table is made by the data migrations, so the class has no create statement.
    static const RecordClass cls(
        QStringLiteral("TimeSpent"),
        {objectIdField(),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &TimeSpent::targetLanguage_),
         fields::make(QStringLiteral("categoryId"), QStringLiteral("category_id"), &TimeSpent::categoryId_, FieldTransformer::Integer),
         fields::make(QStringLiteral("difficultyLevel"), QStringLiteral("difficulty"), &TimeSpent::difficultyLevel_,
                      FieldTransformer::Difficulty),
         fields::make(QStringLiteral("lessons"), QStringLiteral("lessons"), &TimeSpent::lessons_, FieldTransformer::Double),
         fields::make(QStringLiteral("conversations"), QStringLiteral("conversations"), &TimeSpent::conversations_,
                      FieldTransformer::Double),
         fields::make(QStringLiteral("vocabularies"), QStringLiteral("vocabularies"), &TimeSpent::vocabularies_,
                      FieldTransformer::Double)},
        QString(), QString(),
        {QStringLiteral("categoryId"), QStringLiteral("difficultyLevel"), QStringLiteral("lessons"), QStringLiteral("conversations"),
         QStringLiteral("vocabularies")},
        [] { return std::make_unique<TimeSpent>(); });
    return cls;
}

SQLStatement TimeSpent::getInsertQuery() const
{
    // Values bind by position, so this list must keep the order of the columns. The id is left out
    // of the insert.
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, category_id, difficulty, lessons, conversations, vocabularies ) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {targetLanguage_, categoryId_, difficultyLevel_, lessons_, conversations_, vocabularies_});
}

SQLStatement TimeSpent::getUpdateQuery() const
{
    // objectId() comes last because it binds to the placeholder in the WHERE clause.
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, category_id = ?, difficulty = ?, lessons = ?, "
                                    "conversations = ?, vocabularies = ? WHERE id = ?"),
                     {targetLanguage_, categoryId_, difficultyLevel_, lessons_, conversations_, vocabularies_, objectId()});
}

SQLStatement TimeSpent::getUniqueQuery() const
{
    // Searches by key and not by id, so a copy with a different id still finds its row.
    return statement(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND category_id = ? AND difficulty = ?"),
                     {targetLanguage_, categoryId_, difficultyLevel_});
}

void TimeSpent::mergeObject(const BaseModel &other)
{
    // The cast is unchecked: the caller must pass a TimeSpent.
    const auto &row = static_cast<const TimeSpent &>(other);
    targetLanguage_ = row.targetLanguage_;
    categoryId_ = row.categoryId_;
    difficultyLevel_ = row.difficultyLevel_;
    // With 120 seconds here and 90 in the other row, 120 stays. Taking the maximum makes a
    // repeated merge harmless, where a sum would count the same seconds twice.
    lessons_ = std::max(lessons_, row.lessons_);
    conversations_ = std::max(conversations_, row.conversations_);
    vocabularies_ = std::max(vocabularies_, row.vocabularies_);
}
