#pragma once

#include "progress/MainLearningUnitCompleted.h"
#include "store/Model.h"

// How often the learner started and finished a chatbot in a target language (unitId is the bot).
// One row per language and bot in the user database; the chatbot screen is its only reader and
// writer, and nothing of it goes to the server.
class ChatBotCompleted : public Model<ChatBotCompleted, MainLearningUnitCompleted>
{
public:
    static const RecordClass &staticClass();

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // Copies language, bot and both counts.
    void mergeObject(const BaseModel &other) override;
};
