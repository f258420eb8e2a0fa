// The chatbot's two requests: the first turn of a bot and the learner's answer. The server does
// all the matching; the app sends the conversation and its context and reads back the verdict.
#include "server/UserManager.h"

#include "server/ABTest.h"
#include "store/MultiLang.h"

#include "kit/foundation/DispatchQueue.h"

#include <QJsonObject>

namespace {

// The A/B tests that make the learner answer by typing: on, and the mother languages it is on for.
constexpr int kBotTypeActiveTest = 18;
constexpr int kBotTypeMotherLangsTest = 19;

// The start reply's "bot_type": the current language pair answers by typing from now on, for every
// bot. Only rows the A/B test download stored are changed.
void switchLanguagePairToTyping()
{
    const int target = int(MultiLang::getTargetLanguage());
    if (std::optional<ABTest> active = ABTest::getAbTestByLanguage(target, kBotTypeActiveTest)) {
        active->setActive(true);
        active->saveObject();
    }
    if (std::optional<ABTest> languages = ABTest::getAbTestByLanguage(target, kBotTypeMotherLangsTest)) {
        QStringList list = languages->data().isNull() ? QStringList() : languages->data().split(QLatin1Char(','));
        const QString mother = QString::number(MultiLang::getMotherLanguage());
        if (!list.contains(mother))
            list << mother;
        languages->setData(list.join(QLatin1Char(',')));
        languages->saveObject();
    }
}

// A turn as the screen reads it: the server joins an emoji's code points with "-", the emoji
// reader wants them separated by white space.
ChatBot withReadableEmoji(ChatBot turn)
{
    if (!turn.emoji().isNull())
        turn.setEmoji(turn.emoji().replace(QLatin1Char('-'), QLatin1Char('\n')));
    return turn;
}

// A content text of the output, "null" when the content database has none.
QString textOrNullWord(const QString &text) { return text.isNull() ? QStringLiteral("null") : text; }

// What the analyse request adds to the upload fields: the bot's current lines by id with the
// texts of the app's own content, and the suggestions on screen by their ids.
QVariantMap turnContext(const ChatBot &chatBot)
{
    QVariantList ids;
    QVariantList texts;
    QVariantList targetTexts;
    for (const ChatBotOutput &output : chatBot.outputs()) {
        ids << output.outputId();
        texts << textOrNullWord(MultiLang::getEnglishTextForWordId(output.outputId()));
        const std::optional<SQLRow> row = MultiLang::localizedTargetWSItem(output.outputId());
        targetTexts << textOrNullWord(row ? row->value(QStringLiteral("text")) : QString());
    }
    QVariantList suggestionIds;
    for (const ChatBotSuggestion &suggestion : chatBot.shownSuggestions()) {
        QVariantList suggestionOutputIds;
        for (const ChatBotOutput &output : suggestion)
            suggestionOutputIds << output.outputId();
        suggestionIds << QVariant(suggestionOutputIds);
    }
    return {{QStringLiteral("output_ids"), ids},
            {QStringLiteral("output_texts"), texts},
            {QStringLiteral("output_target_texts"), targetTexts},
            {QStringLiteral("suggestion_ids"), suggestionIds}};
}

} // namespace

void UserManager::startChatBot(const ChatBot *chatBot, ChatBotBlock success, ErrorMessageBlock error)
{
    if (!chatBot)
        return;
    // The server keeps a conversation per account; a learner it does not know yet gets one made
    // alongside. The start does not wait for it.
    if (!isUserUploaded() && !createGuestUserRequestStarted())
        createGuestUserWithMotherLanguage(int(MultiLang::getMotherLanguage()), int(MultiLang::getTargetLanguage()));

    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("chatbot/start");
    config.parameters = {{QStringLiteral("version"), 2},
                         {QStringLiteral("bot_id"), chatBot->botId()},
                         {QStringLiteral("mother_lang"), chatBot->motherLanguage()},
                         {QStringLiteral("target_lang"), chatBot->targetLanguage()}};
    config.success = [this, success, error](const QVariant &reply) {
        const QJsonObject object = reply.toJsonObject();
        // Written before the turn reaches the screen, and also when the turn cannot be read.
        if (object.contains(QStringLiteral("bot_type")))
            switchLanguagePairToTyping();
        std::optional<ChatBot> turn = ChatBot::fromJSON(object.value(QStringLiteral("success")));
        if (!turn) {
            callErrorBlock(error);
            return;
        }
        if (success)
            kit::DispatchQueue::main().async([success, turn = withReadableEmoji(std::move(*turn))] { success(turn, false); });
    };
    config.error = [this, error](const RequestError &) { callErrorBlock(error); };
    createApiRequest(config);
}

void UserManager::analyzeChatBot(const ChatBot *chatBot, ChatBotBlock success, ErrorMessageBlock error)
{
    if (!chatBot || chatBot->userInput().isEmpty())
        return;
    QVariantMap body = chatBot->uploadJSON().toVariantMap();
    body.insert(QStringLiteral("version"), 2);
    body.insert(turnContext(*chatBot));

    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("chatbot/analyze");
    config.parameters = body;
    config.success = [this, success, error](const QVariant &reply) {
        const QJsonObject object = reply.toJsonObject();
        if (std::optional<ChatBot> turn = ChatBot::fromJSON(object.value(QStringLiteral("success")))) {
            if (success)
                kit::DispatchQueue::main().async([success, turn = withReadableEmoji(std::move(*turn))] { success(turn, false); });
            return;
        }
        // No answer matched: the bot says its fallback line and the turn stays.
        if (std::optional<ChatBot> fallback = ChatBot::fromJSON(object.value(QStringLiteral("fallback")))) {
            if (success)
                kit::DispatchQueue::main().async([success, fallback = std::move(*fallback)] { success(fallback, true); });
            return;
        }
        callErrorBlock(error);
    };
    config.error = [this, error](const RequestError &) { callErrorBlock(error); };
    createApiRequest(config);
}
