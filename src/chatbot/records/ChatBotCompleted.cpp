/*
 * Keeps two counters per target language and bot in step with their database row. The field list
 * is a filtered copy of what completionFields gives, with the unit id under the bot_id column. The
 * insert and update statements bind their values by position, so a column added to one needs its
 * value at the same place in the list.
 */
#include "chatbot/records/ChatBotCompleted.h"

#include "store/RecordTables.h"

const RecordClass &ChatBotCompleted::staticClass()
{
    // The table keeps no stars and no time of the last change.
    static const QList<FieldSpec> fields = [] {
        const QStringList kept{QStringLiteral("objectId"), QStringLiteral("targetLanguage"), QStringLiteral("unitId"),
                               QStringLiteral("startedCount"), QStringLiteral("finishedCount")};
        // The order comes from completionFields, not from `kept`; a kept name that
        // completionFields lacks is silently left out.
        QList<FieldSpec> list;
        for (const FieldSpec &field : completionFields(QStringLiteral("bot_id")))
            if (kept.contains(field.name))
                list << field;
        return list;
    }();
    static const RecordClass cls(QStringLiteral("ChatBotCompleted"), fields,
                                 RecordTables::createStatement(QStringLiteral("ChatBotCompleted")), QString(), QStringList(),
                                 [] { return std::make_unique<ChatBotCompleted>(); });
    return cls;
}

SQLStatement ChatBotCompleted::getInsertQuery() const
{
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, bot_id, started_count, finished_count ) VALUES ( ?, ?, ?, ? )"),
                     {targetLanguage(), unitId(), startedCount(), finishedCount()});
}

SQLStatement ChatBotCompleted::getUpdateQuery() const
{
    // The row id is bound last, because its placeholder stands in the WHERE clause.
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, bot_id = ?, started_count = ?, finished_count = ? WHERE id = ?"),
                     {targetLanguage(), unitId(), startedCount(), finishedCount(), objectId()});
}

void ChatBotCompleted::mergeObject(const BaseModel &other)
{
    // A record of another class gives null here and changes nothing.
    const auto *record = dynamic_cast<const ChatBotCompleted *>(&other);
    if (!record)
        return;
    // The row id is not copied, so a later update still hits this record's own row.
    setTargetLanguage(record->targetLanguage());
    setUnitId(record->unitId());
    setStartedCount(record->startedCount());
    setFinishedCount(record->finishedCount());
}
