/*
 * Maps a recorded conversation item to its database table and supplies the statements that insert,
 * update and look up a row. The field list links members to columns, while the queries name the
 * columns again by hand, so a new column has to be added in both places.
 */
#include "conversations/ConversationItemRecorded.h"

#include "store/RecordTables.h"

const RecordClass &ConversationItemRecorded::staticClass()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const RecordClass cls(
        QStringLiteral("ConversationItemRecorded"),
        {objectIdField(),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &ConversationItemRecorded::targetLanguage_),
         fields::make(QStringLiteral("conversationId"), QStringLiteral("conversation_id"), &ConversationItemRecorded::conversationId_),
         fields::make(QStringLiteral("conversationItemId"), QStringLiteral("conversation_item_id"),
                      &ConversationItemRecorded::conversationItemId_),
         fields::make(QStringLiteral("wordId"), QStringLiteral("word_id"), &ConversationItemRecorded::wordId_), createdAtField(),
         updatedAtField()},
        RecordTables::createStatement(QStringLiteral("ConversationItemRecorded")),
        QString(), QStringList(), [] { return std::make_unique<ConversationItemRecorded>(); });
    return cls;
}

// Values are bound by position and must follow the column order. A new row gets a save timestamp
// for both dates.
SQLStatement ConversationItemRecorded::getInsertQuery() const
{
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, conversation_id, conversation_item_id, word_id, created_at, "
                                    "updated_at ) VALUES ( ?, ?, ?, ?, ?, ? )"),
                     {targetLanguage_, conversationId_, conversationItemId_, wordId_, saveTimestamp(), saveTimestamp()});
}

// Leaves created_at alone; the id is bound last, for the WHERE clause.
SQLStatement ConversationItemRecorded::getUpdateQuery() const
{
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, conversation_id = ?, conversation_item_id = ?, word_id = ?, "
                                    "updated_at = ? WHERE id = ?"),
                     {targetLanguage_, conversationId_, conversationItemId_, wordId_, saveTimestamp(), objectId()});
}

// The word is not part of the match, so the same item with another word finds the same row.
SQLStatement ConversationItemRecorded::getUniqueQuery() const
{
    return statement(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND conversation_id = ? AND conversation_item_id = ?"),
                     {targetLanguage_, conversationId_, conversationItemId_});
}
