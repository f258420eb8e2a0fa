/*
 * Ties each member of a chatbot line to its short server key, in one descriptor that is built on
 * the first call and reused afterwards. The key and the member pointer are paired in each entry,
 * so a new member needs its own entry here before the descriptor knows it.
 */
#include "chatbot/records/ChatBotOutput.h"

const RecordClass &ChatBotOutput::staticClass()
{
    using O = ChatBotOutput;
    static const RecordClass cls(QStringLiteral("ChatBotOutput"),
                                 {fields::make(QStringLiteral("outputId"), QStringLiteral("output_id"), &O::outputId_),
                                  fields::make(QStringLiteral("audioKey"), QStringLiteral("audio"), &O::audioKey_),
                                  fields::make(QStringLiteral("targetText"), QStringLiteral("text_t"), &O::targetText_),
                                  fields::make(QStringLiteral("targetPhonetic"), QStringLiteral("phonetic"), &O::targetPhonetic_),
                                  fields::make(QStringLiteral("motherText"), QStringLiteral("text_m"), &O::motherText_),
                                  fields::make(QStringLiteral("englishText"), QStringLiteral("text_en"), &O::englishText_)},
                                 QString(), QString(), QStringList(), [] { return std::make_unique<ChatBotOutput>(); });
    return cls;
}
