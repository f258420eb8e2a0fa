#pragma once

#include "store/Model.h"

// A recorded conversation line of the learner, per target language. So far only what the data
// migrations need to carry the older recordings over.
class ConversationItemRecorded : public Model<ConversationItemRecorded>
{
public:
    static const RecordClass &staticClass();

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

private:
    int targetLanguage_ = 0;
    int conversationId_ = 0;
    int conversationItemId_ = 0;
    int wordId_ = 0;
};
