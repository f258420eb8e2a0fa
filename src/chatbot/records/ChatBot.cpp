/*
 * Maps one chatbot turn to and from JSON through a field table that staticClass() builds once.
 * fromJSON() reads a server reply into a fresh ChatBot, and mergeObject() folds such a reply into
 * an existing turn, while uploadJSON() goes the other way. Optional members carry the difference
 * between absent and empty from reading to merging, where some members are always overwritten and
 * others survive a reply that lacks them.
 */
#include "chatbot/records/ChatBot.h"

#include "store/BaseJSONAdapter.h"

#include <QJsonArray>

namespace {

// One suggestion read from the server: an array of output objects, every one readable.
std::optional<ChatBotSuggestion> suggestionFromJSON(const QVariant &element)
{
    if (element.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    ChatBotSuggestion suggestion;
    for (const QVariant &item : element.toList()) {
        // One bad item rejects the whole suggestion: of three items with a string in second place,
        // nothing is kept, not even the first. An empty array passes and gives a suggestion
        // without outputs.
        if (item.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        ChatBotOutput output;
        if (!output.readJSON(QJsonObject::fromVariantMap(item.toMap())))
            return std::nullopt;
        suggestion << output;
    }
    return suggestion;
}

QVariantMap outputJSON(const ChatBotOutput &output)
{
    // An output that cannot be written becomes an empty map, so the list built from it keeps its
    // length and order.
    return BaseJSONAdapter::JSONDictionaryFromModel(output, nullptr, QStringList()).value_or(QJsonObject()).toVariantMap();
}

} // namespace

const RecordClass &ChatBot::staticClass()
{
    using B = ChatBot;
    // Built on the first call and kept until the program ends, so references to it stay valid.
    static const RecordClass cls = [] {
        // "outputs": absent (or null) in a reply means "no change", an empty array "no lines", so the
        // member keeps the difference.
        FieldSpec outputs;
        outputs.name = QStringLiteral("outputs");
        outputs.key = QStringLiteral("outputs");
        outputs.type = FieldType::RecordList;
        outputs.nested = &ChatBotOutput::staticClass();
        // The pointers lead into the model's own list and hold only while outputs_ is unchanged.
        // Unset and empty look the same here: both give no records.
        outputs.getRecords = [](const BaseModel &model) {
            QList<const BaseModel *> records;
            const auto &bot = static_cast<const B &>(model);
            if (bot.outputs_)
                for (const ChatBotOutput &output : *bot.outputs_)
                    records << &output;
            return records;
        };
        // Storing the list always sets the optional, even with no records, and mergeObject() then
        // replaces the old lines with none. The outputs are copied because the records are freed
        // on return.
        outputs.setRecords = [](BaseModel &model, std::vector<std::unique_ptr<BaseModel>> records) {
            QList<ChatBotOutput> list;
            for (const std::unique_ptr<BaseModel> &record : records)
                if (const auto *output = dynamic_cast<const ChatBotOutput *>(record.get()))
                    list << *output;
            static_cast<B &>(model).outputs_ = list;
        };

        // "match_ids": only whether the server sent the array matters.
        FieldSpec matchIds;
        matchIds.name = QStringLiteral("matchIds");
        matchIds.key = QStringLiteral("match_ids");
        matchIds.type = FieldType::List;
        matchIds.get = [](const BaseModel &model) -> QVariant {
            const auto &bot = static_cast<const B &>(model);
            return bot.matchIds_ ? QVariant(*bot.matchIds_) : QVariant();
        };
        // An empty array still counts as sent; anything that is not a list, null included, unsets
        // the member.
        matchIds.set = [](BaseModel &model, const QVariant &value) {
            static_cast<B &>(model).matchIds_ =
                value.typeId() == QMetaType::QVariantList ? std::optional<QVariantList>(value.toList()) : std::nullopt;
        };

        // "suggestions", read only: each element is one suggestion (an array of output objects). An
        // element that cannot be read is left out, so one broken suggestion does not cost the turn; a
        // value that is no array gives no suggestions.
        FieldSpec suggestions;
        suggestions.name = QStringLiteral("suggestions");
        suggestions.key = QStringLiteral("suggestions");
        suggestions.type = FieldType::Json;
        suggestions.get = [](const BaseModel &model) -> QVariant {
            const auto &bot = static_cast<const B &>(model);
            if (!bot.suggestions_)
                return QVariant();
            QVariantList list;
            for (const ChatBotSuggestion &suggestion : *bot.suggestions_) {
                QVariantList suggestionOutputs;
                for (const ChatBotOutput &output : suggestion)
                    suggestionOutputs << outputJSON(output);
                // The explicit QVariant keeps the nesting. Streaming the bare list would append
                // its elements instead, so suggestions of two and one outputs would become three
                // maps rather than two lists.
                list << QVariant(suggestionOutputs);
            }
            return list;
        };
        suggestions.set = [](BaseModel &model, const QVariant &value) {
            auto &bot = static_cast<B &>(model);
            if (value.typeId() != QMetaType::QVariantList) {
                bot.suggestions_.reset();
                return;
            }
            // Three elements with a broken second one leave two suggestions, the third moving up
            // to index 1. If none can be read, the member is set but empty, unlike the reset
            // above.
            QList<ChatBotSuggestion> list;
            for (const QVariant &element : value.toList())
                if (std::optional<ChatBotSuggestion> suggestion = suggestionFromJSON(element))
                    list << *suggestion;
            bot.suggestions_ = list;
        };

        // "default_fallback": one output object.
        FieldSpec defaultFallback;
        defaultFallback.name = QStringLiteral("defaultFallback");
        defaultFallback.key = QStringLiteral("default_fallback");
        defaultFallback.type = FieldType::Record;
        defaultFallback.nested = &ChatBotOutput::staticClass();
        defaultFallback.getRecords = [](const BaseModel &model) {
            const auto &bot = static_cast<const B &>(model);
            return bot.defaultFallback_ ? QList<const BaseModel *>{&*bot.defaultFallback_} : QList<const BaseModel *>();
        };
        // Only the first record is used; no record, or one of another type, unsets the fallback.
        defaultFallback.setRecords = [](BaseModel &model, std::vector<std::unique_ptr<BaseModel>> records) {
            const auto *output = records.empty() ? nullptr : dynamic_cast<const ChatBotOutput *>(records.front().get());
            static_cast<B &>(model).defaultFallback_ = output ? std::optional<ChatBotOutput>(*output) : std::nullopt;
        };

        return RecordClass(
            QStringLiteral("ChatBot"),
            {fields::make(QStringLiteral("itemIndex"), QStringLiteral("item_index"), &B::itemIndex_),
             fields::make(QStringLiteral("botId"), QStringLiteral("bot_id"), &B::botId_),
             fields::make(QStringLiteral("bundleId"), QStringLiteral("app"), &B::bundleId_),
             fields::make(QStringLiteral("motherLanguage"), QStringLiteral("mother_lang"), &B::motherLanguage_),
             fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_lang"), &B::targetLanguage_),
             fields::make(QStringLiteral("userInput"), QStringLiteral("user_input"), &B::userInput_),
             fields::make(QStringLiteral("isTypeActive"), QStringLiteral("typed"), &B::isTypeActive_), outputs,
             fields::make(QStringLiteral("match"), QStringLiteral("match"), &B::match_), matchIds,
             fields::make(QStringLiteral("emoji"), QStringLiteral("emoji"), &B::emoji_),
             fields::make(QStringLiteral("customEmoji"), QStringLiteral("custom_emoji"), &B::customEmoji_), suggestions, defaultFallback,
             fields::make(QStringLiteral("botErrorCount"), QStringLiteral("bot_error_count"), &B::botErrorCount_),
             fields::make(QStringLiteral("isOutputMatched"), QStringLiteral("output_matched"), &B::isOutputMatched_,
                          FieldTransformer::Boolean),
             fields::make(QStringLiteral("isEnd"), QStringLiteral("end"), &B::isEnd_, FieldTransformer::Boolean)},
            QString(), QString(), getDoviriFields(), [] { return std::make_unique<ChatBot>(); });
    }();
    return cls;
}

QStringList ChatBot::getDoviriFields()
{
    // These are the names given first in the field table, such as "itemIndex", not the JSON keys
    // such as "item_index". Renaming a field there means renaming it here.
    return {QStringLiteral("itemIndex"),      QStringLiteral("botId"),     QStringLiteral("bundleId"),
            QStringLiteral("motherLanguage"), QStringLiteral("targetLanguage"), QStringLiteral("userInput"),
            QStringLiteral("isTypeActive")};
}

QJsonObject ChatBot::uploadJSON() const
{
    // A failed conversion yields an empty object, so callers get no separate error.
    return BaseJSONAdapter::DoviriJSONDictionaryFromModel(*this).value_or(QJsonObject());
}

std::optional<ChatBot> ChatBot::fromJSON(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    // Works on a copy, leaving the caller's value as it was. A missing key reads as undefined
    // rather than null, so the removal below acts only on an explicit null.
    QJsonObject object = value.toObject();
    // A null "outputs" is no outputs sent, like a missing one: the merge keeps the lines on screen.
    if (object.value(QStringLiteral("outputs")).isNull())
        object.remove(QStringLiteral("outputs"));
    ChatBot bot;
    QString error;
    // A failed read drops the whole reply, including fields already filled in.
    if (!bot.readJSON(object, &error)) {
        qInfo("%s", qPrintable(QStringLiteral("AWS: ChatBot:modelOfClass:fromJSONDictionary: error: %1").arg(error)));
        return std::nullopt;
    }
    return bot;
}

// Members not named here, such as botId_, targetLanguage_ and userInput_, keep the values of the
// existing turn whatever the reply holds.
void ChatBot::mergeObject(const BaseModel &other)
{
    // A record of another type leaves the turn untouched.
    const auto *reply = dynamic_cast<const ChatBot *>(&other);
    if (!reply)
        return;
    itemIndex_ = reply->itemIndex_;
    // Null means not sent; an empty but non-null value still replaces the old one.
    if (!reply->bundleId_.isNull())
        bundleId_ = reply->bundleId_;
    // Zero stands for not sent, so a reply cannot set the language back to 0.
    if (reply->motherLanguage_ != 0)
        motherLanguage_ = reply->motherLanguage_;
    // With two lines held, a reply without outputs keeps both, while one with an empty array
    // leaves none.
    if (reply->outputs_)
        outputs_ = reply->outputs_;
    // These describe the latest reply only, so they are copied even when unset; otherwise
    // suggestions from an earlier reply would linger.
    match_ = reply->match_;
    matchIds_ = reply->matchIds_;
    emoji_ = reply->emoji_;
    customEmoji_ = reply->customEmoji_;
    suggestions_ = reply->suggestions_;
    if (reply->defaultFallback_)
        defaultFallback_ = reply->defaultFallback_;
    // A held count of 2 stays 2 when the reply has 0, and becomes 3 when it has 3.
    if (reply->botErrorCount_ != 0)
        botErrorCount_ = reply->botErrorCount_;
    // Both flags are taken over unconditionally, so a reply can turn them off as well as on.
    isOutputMatched_ = reply->isOutputMatched_;
    isEnd_ = reply->isEnd_;
}
