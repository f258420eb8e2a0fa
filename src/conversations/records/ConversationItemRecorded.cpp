/*
 * Stores which conversation lines the learner has recorded and derives the name of each recording
 * file from its row. No path is stored: language, conversation and line alone make the name, so
 * changing one of them on a record makes it point at another file. The recordings are read from
 * the user's table and the course's lines from dialogue_item in separate queries, and the grouped
 * list for the server joins the two results in code.
 */
#include "conversations/records/ConversationItemRecorded.h"

#include "store/RecordTables.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QSet>

const RecordClass &ConversationItemRecorded::staticClass()
{
    // Built once, on the first call, and shared by reference from then on.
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
    // Values bind by position, so their order has to follow the column list. A new row gets both
    // of its times from saveTimestamp().
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, conversation_id, conversation_item_id, word_id, created_at, "
                                    "updated_at ) VALUES ( ?, ?, ?, ?, ?, ? )"),
                     {targetLanguage_, conversationId_, conversationItemId_, wordId_, saveTimestamp(), saveTimestamp()});
}

SQLStatement ConversationItemRecorded::getUpdateQuery() const
{
    // created_at is left out, so an update keeps the time of the first save.
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, conversation_id = ?, conversation_item_id = ?, word_id = ?, "
                                    "updated_at = ? WHERE id = ?"),
                     {targetLanguage_, conversationId_, conversationItemId_, wordId_, saveTimestamp(), objectId()});
}

SQLStatement ConversationItemRecorded::getUniqueQuery() const
{
    // word_id takes no part in the match: a line saved again with another sentence id still finds
    // its existing row.
    return statement(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND conversation_id = ? AND conversation_item_id = ?"),
                     {targetLanguage_, conversationId_, conversationItemId_});
}

void ConversationItemRecorded::mergeObject(const BaseModel &other)
{
    // The cast is unchecked, so the caller must pass a ConversationItemRecorded. The row id and
    // the timestamps are not copied here.
    const auto &record = static_cast<const ConversationItemRecorded &>(other);
    targetLanguage_ = record.targetLanguage_;
    conversationId_ = record.conversationId_;
    conversationItemId_ = record.conversationItemId_;
    wordId_ = record.wordId_;
}

std::optional<ConversationItemRecorded> ConversationItemRecorded::getConversationItemRecordedByLanguage(int language, int conversationId,
                                                                                                     int conversationItemId)
{
    // The same three-column key as getUniqueQuery(), usable without building a record first.
    return getModel({QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND conversation_id = ? AND conversation_item_id = ?")
                         .arg(RecordTables::conversationItemRecorded().tableName()),
                     {language, conversationId, conversationItemId}});
}

int ConversationItemRecorded::getConversationItemRecordedCountByLanguage(int language, int conversationId)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, {QStringLiteral("SELECT COUNT(id) AS items FROM %1 WHERE target_language_id = ? AND conversation_id = ?")
                   .arg(RecordTables::conversationItemRecorded().tableName()),
               {language, conversationId}});
    // A COUNT query normally gives one row even when nothing matches; the empty check covers a
    // read that returned no rows.
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("items")).toInt();
}

int ConversationItemRecorded::getConversationItemIdByConversationId(int conversationId, int wordId)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, {QStringLiteral("SELECT id FROM dialogue_item WHERE dialogue_id = ? AND sentence_id = ?"), {conversationId, wordId}});
    // If the conversation repeats the sentence on several lines, the first row returned decides
    // the id; the query sets no order.
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("id")).toInt();
}

bool ConversationItemRecorded::deleteAllObjects()
{
    // The files go first because their names can only be built from the rows. If the records
    // cannot be read, the loop has nothing to walk and only the row deletion runs.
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
    // The older versions' table dialogue_complete stays in every database, but the migrations
    // carried its lines over into this table, which is the only one written since.
    QStringList ids;
    // Without the table the answer is an empty list, and no query is run against it.
    if (!Util::tableExists(getTableName()))
        return ids;
    for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(
             true, {QStringLiteral("SELECT word_id FROM %1 WHERE target_language_id = ? ORDER BY id").arg(getTableName()), {language}})) {
        const QString id = row.value(QStringLiteral("word_id"));
        // Rows with a NULL word_id are skipped. A repeated id keeps its first place, which ORDER
        // BY id makes that of the lowest row id.
        if (id != sqlNullText() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QList<QJsonObject> ConversationItemRecorded::getAllConversationItemsRecordedForLanguage(int language)
{
    QList<QJsonObject> groups;
    if (!Util::tableExists(getTableName()))
        return groups;
    // The sentences recorded per conversation, as stored with each line.
    QMap<qint64, QSet<qint64>> recorded;
    // The set drops repeated sentences, and the map keeps its keys sorted, which gives the result
    // its ascending conversation order.
    for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(
             true, {QStringLiteral("SELECT conversation_id, word_id FROM %1 WHERE target_language_id = ?").arg(getTableName()), {language}}))
        recorded[row.value(QStringLiteral("conversation_id")).toLongLong()].insert(row.value(QStringLiteral("word_id")).toLongLong());
    // Each conversation lists the recorded sentences that are lines of it, once, in its line order;
    // a sentence the conversation does not have is left out.
    for (auto it = recorded.constBegin(); it != recorded.constEnd(); ++it) {
        QJsonArray items;
        QSet<qint64> listed;
        // The order of items comes from this query, since the recorded set has none of its own.
        for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(
                 false, {QStringLiteral("SELECT sentence_id FROM dialogue_item WHERE dialogue_id = ? ORDER BY id"), {it.key()}})) {
            const qint64 sentence = row.value(QStringLiteral("sentence_id")).toLongLong();
            // A conversation with sentences 7, 9, 7, 4 and recorded ones 4, 7, 8 gives [7, 4]: 9
            // was not recorded, the second 7 is already listed, and 8 is no line of it.
            if (it.value().contains(sentence) && !listed.contains(sentence)) {
                listed.insert(sentence);
                items.append(sentence);
            }
        }
        // A conversation left without a single matching sentence gets no object at all, rather
        // than one with an empty list.
        if (!items.isEmpty())
            groups << QJsonObject{{QStringLiteral("target_language_id"), language},
                                  {QStringLiteral("dialogue_id"), it.key()},
                                  {QStringLiteral("items"), items}};
    }
    return groups;
}
