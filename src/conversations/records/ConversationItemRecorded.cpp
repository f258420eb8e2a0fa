#include "conversations/records/ConversationItemRecorded.h"

#include "store/RecordTables.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include <QFile>
#include <QJsonArray>
#include <QMap>

const RecordClass &ConversationItemRecorded::staticClass()
{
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

SQLStatement ConversationItemRecorded::getInsertQuery() const
{
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, conversation_id, conversation_item_id, word_id, created_at, "
                                    "updated_at ) VALUES ( ?, ?, ?, ?, ?, ? )"),
                     {targetLanguage_, conversationId_, conversationItemId_, wordId_, saveTimestamp(), saveTimestamp()});
}

SQLStatement ConversationItemRecorded::getUpdateQuery() const
{
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, conversation_id = ?, conversation_item_id = ?, word_id = ?, "
                                    "updated_at = ? WHERE id = ?"),
                     {targetLanguage_, conversationId_, conversationItemId_, wordId_, saveTimestamp(), objectId()});
}

SQLStatement ConversationItemRecorded::getUniqueQuery() const
{
    return statement(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND conversation_id = ? AND conversation_item_id = ?"),
                     {targetLanguage_, conversationId_, conversationItemId_});
}

void ConversationItemRecorded::mergeObject(const BaseModel &other)
{
    const auto &record = static_cast<const ConversationItemRecorded &>(other);
    targetLanguage_ = record.targetLanguage_;
    conversationId_ = record.conversationId_;
    conversationItemId_ = record.conversationItemId_;
    wordId_ = record.wordId_;
}

int ConversationItemRecorded::getConversationItemRecordedCountByLanguage(int language, int conversationId)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, {QStringLiteral("SELECT COUNT(id) AS items FROM %1 WHERE target_language_id = ? AND conversation_id = ?")
                   .arg(RecordTables::conversationItemRecorded().tableName()),
               {language, conversationId}});
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("items")).toInt();
}

int ConversationItemRecorded::getConversationItemIdByConversationId(int conversationId, int wordId)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, {QStringLiteral("SELECT id FROM dialogue_item WHERE dialogue_id = ? AND sentence_id = ?"), {conversationId, wordId}});
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("id")).toInt();
}

bool ConversationItemRecorded::deleteAllObjects()
{
    for (const ConversationItemRecorded &record : getAllObjects().value_or(QList<ConversationItemRecorded>()))
        QFile::remove(record.getFilePath());
    return Model<ConversationItemRecorded>::deleteAllObjects();
}

QString ConversationItemRecorded::getFilenameForRecording(bool recording) const
{
    return QStringLiteral("record_dialogue_%1_%2_%2_%3.%4")
        .arg(targetLanguage_)
        .arg(conversationId_)
        .arg(conversationItemId_)
        .arg(recording ? QStringLiteral("caf") : QStringLiteral("mp3"));
}

QString ConversationItemRecorded::getFilePathForRecording(bool recording) const
{
    return Util::getDocumentPath(getFilenameForRecording(recording));
}

QStringList ConversationItemRecorded::getAllConversationItemRecordedWordIdsForLanguage(int language)
{
    // The older table is still there in every database (the template ships it, nothing drops it),
    // but only the carry-over from older versions ever wrote it: recordings made since are rows of
    // this table, so both are read.
    QStringList ids;
    auto take = [&ids](const SQLStatement &query, const QString &column) {
        for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(true, query)) {
            const QString id = row.value(column);
            if (id != sqlNullText() && !ids.contains(id))
                ids << id;
        }
    };
    if (Util::tableExists(QStringLiteral("dialogue_complete")))
        take({QStringLiteral("SELECT sentence_id FROM dialogue_complete WHERE language_id = ?"), {language}}, QStringLiteral("sentence_id"));
    if (Util::tableExists(getTableName()))
        take({QStringLiteral("SELECT word_id FROM %1 WHERE target_language_id = ?").arg(getTableName()), {language}},
             QStringLiteral("word_id"));
    return ids;
}

QList<QJsonObject> ConversationItemRecorded::getAllConversationItemsRecordedForLanguage(int language)
{
    QVariantList sentences;
    for (const QString &text : getAllConversationItemRecordedWordIdsForLanguage(language)) {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        if (ok)
            sentences << id;
    }
    // Bound in chunks that stay far below SQLite's limit of placeholders per statement; the lines
    // are put back in the content's order (by line id) before they are grouped.
    constexpr qsizetype kChunk = 500;
    QMap<qint64, std::pair<qint64, qint64>> lines; // line id -> (conversation, sentence)
    for (qsizetype from = 0; from < sentences.size(); from += kChunk) {
        const QVariantList chunk = sentences.mid(from, kChunk);
        const QStringList marks(chunk.size(), QStringLiteral("?"));
        const SQLStatement query{QStringLiteral("SELECT id, dialogue_id, sentence_id FROM dialogue_item WHERE sentence_id IN (%1)")
                                     .arg(marks.join(QStringLiteral(", "))),
                                 chunk};
        for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(false, query))
            lines.insert(row.value(QStringLiteral("id")).toLongLong(),
                         {row.value(QStringLiteral("dialogue_id")).toLongLong(), row.value(QStringLiteral("sentence_id")).toLongLong()});
    }
    QMap<qint64, QJsonArray> itemsByConversation;
    for (const auto &[conversation, sentence] : lines)
        itemsByConversation[conversation].append(sentence);
    QList<QJsonObject> groups;
    for (auto it = itemsByConversation.constBegin(); it != itemsByConversation.constEnd(); ++it)
        groups << QJsonObject{{QStringLiteral("target_language_id"), language},
                              {QStringLiteral("dialogue_id"), it.key()},
                              {QStringLiteral("items"), it.value()}};
    return groups;
}
