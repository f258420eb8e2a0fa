#pragma once

#include "store/Model.h"

#include <QJsonObject>

// A recorded conversation line of the learner, per target language: the row exists once the
// learner's recording of the line is stored. The records of a language reach the server grouped
// per conversation.
class ConversationItemRecorded : public Model<ConversationItemRecorded>
{
public:
    static const RecordClass &staticClass();

    // The sentence ids (as text) of the language's recorded lines, each once, in recording order.
    static QStringList getAllConversationItemRecordedWordIdsForLanguage(int language);
    // The language's recorded lines for the server, one object per conversation they were recorded
    // in: {"target_language_id", "dialogue_id", "items": the sentence ids, each once, in the
    // conversation's line order}. A recorded sentence that is no line of its conversation is left
    // out. Conversations in ascending id order.
    static QList<QJsonObject> getAllConversationItemsRecordedForLanguage(int language);

    // The stored record of a line in a language; nothing when the line was never recorded.
    static std::optional<ConversationItemRecorded> getConversationItemRecordedByLanguage(int language, int conversationId,
                                                                                        int conversationItemId);
    // How many lines of the conversation the learner recorded in the language (rows of this table).
    static int getConversationItemRecordedCountByLanguage(int language, int conversationId);
    // The line id of a sentence in a conversation (the content's dialogue_item row); 0 when the
    // sentence is no line of it.
    static int getConversationItemIdByConversationId(int conversationId, int wordId);
    // Removes every recording file of the stored lines (a missing file does not stop it), then
    // every row.
    static bool deleteAllObjects();

    // "record_dialogue_<language>_<conversation>_<conversation>_<line>.<caf while recording, else
    // mp3>" in the documents folder.
    QString getFilenameForRecording(bool recording) const;
    QString getFilename() const { return getFilenameForRecording(false); }
    QString getFilePathForRecording(bool recording) const;
    QString getFilePath() const { return getFilePathForRecording(false); }

    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int id) { targetLanguage_ = id; }
    int conversationId() const { return conversationId_; }
    void setConversationId(int id) { conversationId_ = id; }
    int conversationItemId() const { return conversationItemId_; }
    void setConversationItemId(int id) { conversationItemId_ = id; }
    int wordId() const { return wordId_; }
    void setWordId(int id) { wordId_ = id; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // Unique by language, conversation and line.
    SQLStatement getUniqueQuery() const override;
    // Takes the other record's language, conversation, line and sentence.
    void mergeObject(const BaseModel &other) override;

private:
    int targetLanguage_ = 0;
    int conversationId_ = 0;
    int conversationItemId_ = 0;
    int wordId_ = 0;
};
