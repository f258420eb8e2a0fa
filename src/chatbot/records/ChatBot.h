#pragma once

#include "chatbot/records/ChatBotOutput.h"

#include <QJsonObject>
#include <QVariantList>
#include <optional>

// The state of one chatbot conversation as the server sees it. The screen keeps one while it is
// open, sends it with every answer (the upload fields below) and merges every reply into it
// (mergeObject). A new record is empty: numbers 0, texts null, lists absent, flags false.
// Never stored.
class ChatBot : public Model<ChatBot>
{
public:
    static const RecordClass &staticClass();

    // What the server receives of a conversation: "item_index", "bot_id", "app", "mother_lang",
    // "target_lang", "user_input", "typed", in this order.
    static QStringList getDoviriFields();
    // The upload fields as a JSON object (never the shown suggestions).
    QJsonObject uploadJSON() const;

    // A reply turned into a record; nothing when `value` is no object or cannot be read.
    static std::optional<ChatBot> fromJSON(const QJsonValue &value);

    // Takes the next turn from a reply: the position always; the app, mother language, outputs,
    // default fallback and error threshold only when the reply has them; the match, its ids, the
    // emojis, the suggestions and both flags always (a reply without them clears them); never the
    // bot, the target language, the answer, the input mode or the shown suggestions.
    void mergeObject(const BaseModel &other) override;

    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index) { itemIndex_ = index; }
    int botId() const { return botId_; }
    void setBotId(int id) { botId_ = id; }
    // The app's bundle identifier.
    QString bundleId() const { return bundleId_; }
    void setBundleId(const QString &id) { bundleId_ = id; }
    int motherLanguage() const { return motherLanguage_; }
    void setMotherLanguage(int language) { motherLanguage_ = language; }
    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    // The learner's last answer, recognised or typed.
    QString userInput() const { return userInput_; }
    void setUserInput(const QString &text) { userInput_ = text; }
    // The suggestions on screen now (the screen's own state; never sent).
    QList<ChatBotSuggestion> shownSuggestions() const { return shownSuggestions_; }
    void setShownSuggestions(const QList<ChatBotSuggestion> &suggestions) { shownSuggestions_ = suggestions; }
    // The learner answers by typing rather than by voice.
    bool isTypeActive() const { return isTypeActive_; }
    void setIsTypeActive(bool typed) { isTypeActive_ = typed; }
    // What the bot says in this turn, in order; empty when the server sent none.
    QList<ChatBotOutput> outputs() const { return outputs_.value_or(QList<ChatBotOutput>()); }
    bool hasOutputs() const { return outputs_.has_value(); }
    void setOutputs(const std::optional<QList<ChatBotOutput>> &outputs) { outputs_ = outputs; }
    // The server's reading of the learner's answer; null when none.
    QString match() const { return match_; }
    void setMatch(const QString &text) { match_ = text; }
    // What the answer matched; only whether the server sent it counts.
    std::optional<QVariantList> matchIds() const { return matchIds_; }
    void setMatchIds(const std::optional<QVariantList> &ids) { matchIds_ = ids; }
    // The turn's emoji as hexadecimal code points separated by white space (the server joins them
    // with "-", which the request replaces by line breaks); null when none.
    QString emoji() const { return emoji_; }
    void setEmoji(const QString &text) { emoji_ = text; }
    // A short text shown like an emoji, on a coloured disc; null when none.
    QString customEmoji() const { return customEmoji_; }
    void setCustomEmoji(const QString &text) { customEmoji_ = text; }
    // The possible answers of this turn; empty when the server sent none.
    QList<ChatBotSuggestion> suggestions() const { return suggestions_.value_or(QList<ChatBotSuggestion>()); }
    bool hasSuggestions() const { return suggestions_.has_value(); }
    void setSuggestions(const std::optional<QList<ChatBotSuggestion>> &suggestions) { suggestions_ = suggestions; }
    // What the bot says when an answer matched nothing.
    std::optional<ChatBotOutput> defaultFallback() const { return defaultFallback_; }
    void setDefaultFallback(const std::optional<ChatBotOutput> &output) { defaultFallback_ = output; }
    // Recognition errors in a row after which the screen switches to typing.
    int botErrorCount() const { return botErrorCount_; }
    void setBotErrorCount(int count) { botErrorCount_ = count; }
    // In a fallback: the answer matched something the bot says rather than an expected answer.
    bool isOutputMatched() const { return isOutputMatched_; }
    void setIsOutputMatched(bool matched) { isOutputMatched_ = matched; }
    // The conversation is over.
    bool isEnd() const { return isEnd_; }
    void setIsEnd(bool end) { isEnd_ = end; }

private:
    int itemIndex_ = 0;
    int botId_ = 0;
    QString bundleId_;
    int motherLanguage_ = 0;
    int targetLanguage_ = 0;
    QString userInput_;
    QList<ChatBotSuggestion> shownSuggestions_;
    bool isTypeActive_ = false;
    std::optional<QList<ChatBotOutput>> outputs_;
    QString match_;
    std::optional<QVariantList> matchIds_;
    QString emoji_;
    QString customEmoji_;
    std::optional<QList<ChatBotSuggestion>> suggestions_;
    std::optional<ChatBotOutput> defaultFallback_;
    int botErrorCount_ = 0;
    bool isOutputMatched_ = false;
    bool isEnd_ = false;
};
