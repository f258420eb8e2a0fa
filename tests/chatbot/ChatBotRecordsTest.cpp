// The chatbot's records: a reply read into a conversation, the reply merged into the screen's
// conversation, what of it goes back to the server, and the started and finished counts per
// language and bot in a real user database.
#include "chatbot/records/ChatBot.h"
#include "chatbot/records/ChatBotCompleted.h"
#include "store/StoreTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds one spoken line in the server's format. The id also names the audio file, so 5161 gives
// speech/lesson_de/5161.mp3. Lines share their texts by default, which is why the tests tell them
// apart by id.
QJsonObject output(int id, const QString &target = QStringLiteral("Hallo"))
{
    return QJsonObject{{QStringLiteral("output_id"), id},
                       {QStringLiteral("audio"), QStringLiteral("speech/lesson_de/%1.mp3").arg(id)},
                       {QStringLiteral("text_t"), target},
                       {QStringLiteral("phonetic"), target},
                       {QStringLiteral("text_m"), QStringLiteral("Hello")},
                       {QStringLiteral("text_en"), QStringLiteral("Hello")}};
}

// A first turn as the server sends it, every member set.
QJsonObject firstTurn()
{
    // The baseline from which the other replies are derived. Its ids differ between outputs,
    // suggestions and fallback, so a mix-up shows. Each suggestion is itself an array of outputs,
    // which makes the suggestions an array of arrays.
    return QJsonObject{{QStringLiteral("item_index"), 0},
                       {QStringLiteral("app"), QStringLiteral("com.zentra.de")},
                       {QStringLiteral("mother_lang"), 1},
                       {QStringLiteral("outputs"), QJsonArray{output(5161), output(5152)}},
                       {QStringLiteral("match"), QStringLiteral("Hallo")},
                       {QStringLiteral("match_ids"), QJsonArray{5162}},
                       {QStringLiteral("emoji"), QStringLiteral("1F44B")},
                       {QStringLiteral("custom_emoji"), QStringLiteral("OK")},
                       {QStringLiteral("suggestions"), QJsonArray{QJsonArray{output(5162)}, QJsonArray{output(8103)}}},
                       {QStringLiteral("default_fallback"), output(9177)},
                       {QStringLiteral("bot_error_count"), 3},
                       {QStringLiteral("output_matched"), true},
                       {QStringLiteral("end"), false}};
}

// Reads a reply that is expected to be valid. An ASSERT cannot be used in a function that returns
// a value, so a failure is recorded together with the JSON, and an empty conversation is returned
// to keep the caller from opening an empty optional.
ChatBot read(const QJsonObject &object)
{
    std::optional<ChatBot> bot = ChatBot::fromJSON(object);
    EXPECT_TRUE(bot) << QJsonDocument(object).toJson().constData();
    return bot.value_or(ChatBot());
}

// Reduces outputs to their ids in order, so one comparison checks count, order and identity.
QList<int> outputIds(const QList<ChatBotOutput> &outputs)
{
    QList<int> ids;
    for (const ChatBotOutput &output : outputs)
        ids << output.outputId();
    return ids;
}

// Keeps the nesting: the baseline's two suggestions of one output each become {{5162}, {8103}},
// while one suggestion of two outputs would give a single inner list with two ids.
QList<QList<int>> suggestionIds(const QList<ChatBotSuggestion> &suggestions)
{
    QList<QList<int>> ids;
    for (const ChatBotSuggestion &suggestion : suggestions)
        ids << outputIds(suggestion);
    return ids;
}

// The screen's conversation after its first turn: the screen's own fields and the server's.
ChatBot screenRecord()
{
    // The order matters. The screen's own fields come first, then the merge brings in the server's
    // part, and only then are there suggestions to copy as the shown ones. Fields such as the app
    // and the error threshold come from the merge alone.
    ChatBot bot;
    bot.setBotId(1);
    bot.setTargetLanguage(2);
    bot.setMotherLanguage(1);
    bot.setUserInput(QStringLiteral("Hallo"));
    bot.setIsTypeActive(true);
    const ChatBot first = read(firstTurn());
    bot.mergeWithObject(&first);
    bot.setShownSuggestions(bot.suggestions());
    return bot;
}

// ---- Reading a reply ----------------------------------------------------------------------------

TEST(ChatBotReply, ReadsEveryMemberOfATurnWithItsNestedOutputs)
{
    const ChatBot bot = read(firstTurn());
    EXPECT_EQ(bot.bundleId(), QStringLiteral("com.zentra.de"));
    EXPECT_EQ(bot.motherLanguage(), 1);
    EXPECT_EQ(outputIds(bot.outputs()), (QList<int>{5161, 5152}));
    // Stops the test before first() is called on an empty list, which would be undefined
    // behaviour.
    ASSERT_EQ(bot.outputs().size(), 2);
    // A copy: first() on the returned list would detach it and hand out a reference into a temporary.
    const ChatBotOutput line = bot.outputs().first();
    EXPECT_EQ(line.audioKey(), QStringLiteral("speech/lesson_de/5161.mp3"));
    EXPECT_EQ(line.targetText(), QStringLiteral("Hallo"));
    EXPECT_EQ(line.targetPhonetic(), QStringLiteral("Hallo"));
    EXPECT_EQ(line.motherText(), QStringLiteral("Hello"));
    EXPECT_EQ(line.englishText(), QStringLiteral("Hello"));
    EXPECT_EQ(bot.match(), QStringLiteral("Hallo"));
    EXPECT_EQ(bot.matchIds(), std::optional<QVariantList>(QVariantList{5162}));
    EXPECT_EQ(bot.emoji(), QStringLiteral("1F44B"));
    EXPECT_EQ(bot.customEmoji(), QStringLiteral("OK"));
    EXPECT_EQ(suggestionIds(bot.suggestions()), (QList<QList<int>>{{5162}, {8103}}));
    // The fallback is optional, so its presence has to be settled before the next line looks
    // inside it.
    ASSERT_TRUE(bot.defaultFallback());
    EXPECT_EQ(bot.defaultFallback()->outputId(), 9177);
    EXPECT_EQ(bot.botErrorCount(), 3);
    EXPECT_TRUE(bot.isOutputMatched());
    EXPECT_FALSE(bot.isEnd());
}

struct UnreadableRow
{
    // Serves both as the printed form of the row and as the last part of the test's name, so it
    // has to stay unique within the table.
    const char *name;
    QJsonValue value;
};
// GoogleTest finds this overload by the argument's type. Without it, a failing row would be
// printed as raw bytes.
void PrintTo(const UnreadableRow &row, std::ostream *out) { *out << row.name; }

class UnreadableReply : public ::testing::TestWithParam<UnreadableRow>
{
};

// What cannot be a turn gives none, so the request reports an error instead of an empty turn.
TEST_P(UnreadableReply, GivesNoConversation)
{
    // The value goes in exactly as the row gives it, because some rows are not even objects and
    // could not pass through read().
    EXPECT_FALSE(ChatBot::fromJSON(GetParam().value));
}

// Replaces a single member of a turn known to be readable, so a different result can only come
// from that member. A key that the turn lacks would be added instead.
QJsonObject turnWith(const QString &key, const QJsonValue &value)
{
    QJsonObject turn = firstTurn();
    turn.insert(key, value);
    return turn;
}

// The first four rows are not an object at all; the others spoil one member of a good turn, and
// that is enough to refuse the whole turn. A single 7 among the outputs does so, unlike a broken
// suggestion, which is merely left out. 1e12 is well beyond the 2147483647 that a 32-bit int can
// hold.
INSTANTIATE_TEST_SUITE_P(
    Values, UnreadableReply,
    ::testing::Values(UnreadableRow{"missing", QJsonValue(QJsonValue::Undefined)}, UnreadableRow{"null", QJsonValue(QJsonValue::Null)},
                      UnreadableRow{"text", QStringLiteral("success")}, UnreadableRow{"array", QJsonArray{firstTurn()}},
                      UnreadableRow{"position_null", turnWith(QStringLiteral("item_index"), QJsonValue::Null)},
                      UnreadableRow{"output_not_an_object", turnWith(QStringLiteral("outputs"), QJsonArray{output(1), 7})},
                      UnreadableRow{"outputs_not_an_array", turnWith(QStringLiteral("outputs"), output(1))},
                      UnreadableRow{"fallback_not_an_object", turnWith(QStringLiteral("default_fallback"), QJsonArray{output(1)})},
                      UnreadableRow{"position_no_int_holds", turnWith(QStringLiteral("item_index"), 1e12)}),
    [](const auto &row) { return std::string(row.param.name); });

// hasOutputs() is what separates the two cases, since outputs() alone could not show whether the
// server sent none or sent an empty list. The merge relies on this: null outputs leave the earlier
// lines in place.
TEST(ChatBotReply, NullOutputsAreNoOutputsSentAndAnEmptyArrayIsNoLines)
{
    EXPECT_FALSE(read(turnWith(QStringLiteral("outputs"), QJsonValue::Null)).hasOutputs());
    const ChatBot empty = read(turnWith(QStringLiteral("outputs"), QJsonArray()));
    EXPECT_TRUE(empty.hasOutputs());
    EXPECT_TRUE(empty.outputs().isEmpty());
}

// ---- Suggestions --------------------------------------------------------------------------------

struct SuggestionsRow
{
    const char *name;
    QJsonValue suggestions;
    std::optional<QList<QList<int>>> expected; // nullopt: no suggestions at all
};
// Prints the row by name in failure messages, as for the unreadable replies.
void PrintTo(const SuggestionsRow &row, std::ostream *out) { *out << row.name; }

class Suggestions : public ::testing::TestWithParam<SuggestionsRow>
{
};

// One broken suggestion is left out; the rest of the turn and the other suggestions stay.
TEST_P(Suggestions, AnElementThatCannotBeReadIsLeftOut)
{
    const ChatBot bot = read(turnWith(QStringLiteral("suggestions"), GetParam().suggestions));
    EXPECT_EQ(outputIds(bot.outputs()), (QList<int>{5161, 5152})) << "the turn itself is read";
    const std::optional<QList<QList<int>>> &expected = GetParam().expected;
    // Absent suggestions and an empty list are different results: an expected empty list still
    // requires hasSuggestions() to be true. The ids are compared only when the row expects a list,
    // as nullopt holds nothing to compare.
    ASSERT_EQ(bot.hasSuggestions(), expected.has_value());
    if (expected) {
        EXPECT_EQ(suggestionIds(bot.suggestions()), *expected);
    }
}

// Spoils one member of an otherwise good output, so a row can break a suggestion from the inside
// while its array stays well formed.
QJsonObject outputWith(int id, const QString &key, const QJsonValue &value)
{
    QJsonObject object = output(id);
    object.insert(key, value);
    return object;
}

// The broken element stands first, in the middle and last, to show that its neighbours survive in
// order. A suggestion falls as a whole: from [[1], [2, 5], [3]], where 5 is a bare number, {{1},
// {3}} remains and output 2 goes too. An array with nothing readable gives an empty list, whereas
// a text or null gives no suggestions at all.
INSTANTIATE_TEST_SUITE_P(
    Values, Suggestions,
    ::testing::Values(
        SuggestionsRow{"all_readable", QJsonArray{QJsonArray{output(1)}, QJsonArray{output(2), output(3)}}, QList<QList<int>>{{1}, {2, 3}}},
        SuggestionsRow{"middle_one_no_array", QJsonArray{QJsonArray{output(1)}, output(2), QJsonArray{output(3)}},
                       QList<QList<int>>{{1}, {3}}},
        SuggestionsRow{"middle_one_with_a_number_inside", QJsonArray{QJsonArray{output(1)}, QJsonArray{output(2), 5}, QJsonArray{output(3)}},
                       QList<QList<int>>{{1}, {3}}},
        SuggestionsRow{"first_one_without_an_id",
                       QJsonArray{QJsonArray{outputWith(1, QStringLiteral("output_id"), QJsonValue::Null)}, QJsonArray{output(2)},
                                  QJsonArray{output(3)}},
                       QList<QList<int>>{{2}, {3}}},
        SuggestionsRow{"last_one_with_an_id_no_int_holds",
                       QJsonArray{QJsonArray{output(1)}, QJsonArray{output(2)}, QJsonArray{outputWith(3, QStringLiteral("output_id"), 1e12)}},
                       QList<QList<int>>{{1}, {2}}},
        SuggestionsRow{"none_readable", QJsonArray{7, QStringLiteral("x")}, QList<QList<int>>{}},
        SuggestionsRow{"empty_array", QJsonArray(), QList<QList<int>>{}},
        SuggestionsRow{"not_an_array", QStringLiteral("none"), std::nullopt},
        SuggestionsRow{"null", QJsonValue(QJsonValue::Null), std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Merging a reply into the screen's conversation ---------------------------------------------

struct MergeRow
{
    // Names the rule that the row checks. The reply and the check are functions because each row
    // changes different members and looks at different fields.
    const char *name;
    // The reply, made from a first turn with members changed or taken out.
    std::function<QJsonObject()> reply;
    // What the screen's conversation holds afterwards.
    std::function<void(const ChatBot &)> check;
};
void PrintTo(const MergeRow &row, std::ostream *out) { *out << row.name; }

// Rows differ only in the reply and in what is checked; the conversation merged into is the same
// for each.
class Merge : public ::testing::TestWithParam<MergeRow>
{
};

TEST_P(Merge, TakesWhatTheRuleSaysFromTheReply)
{
    // Built anew for every row, so it holds the baseline's values. A reply that differs in one
    // member therefore shows what that member alone does.
    ChatBot bot = screenRecord();
    const ChatBot reply = read(GetParam().reply());
    bot.mergeWithObject(&reply);
    GetParam().check(bot);
}

// Takes members out of the baseline. Removing a key that is not there does nothing and reports
// nothing, so a misspelt name would leave the reply complete.
QJsonObject without(std::initializer_list<const char *> keys)
{
    QJsonObject turn = firstTurn();
    for (const char *key : keys)
        turn.remove(QLatin1String(key));
    return turn;
}

// Replaces members of the baseline and adds those it lacks, such as bot_id, which the row about
// the screen's fields relies on.
QJsonObject changed(std::initializer_list<std::pair<const char *, QJsonValue>> members)
{
    QJsonObject turn = firstTurn();
    for (const auto &[key, value] : members)
        turn.insert(QLatin1String(key), value);
    return turn;
}

// The rows cover four kinds of field. Position and flags are taken from each reply. Match, emojis
// and suggestions are taken too, and cleared when absent. Outputs, error threshold, app, mother
// language and fallback change only when the reply brings a usable value: a threshold of 3
// survives 0 or a missing member, and 5 replaces it. The screen's own fields stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Rule, Merge,
    ::testing::Values(
        MergeRow{"position_always", [] { return changed({{"item_index", 4}}); }, [](const ChatBot &bot) { EXPECT_EQ(bot.itemIndex(), 4); }},
        MergeRow{"outputs_replaced", [] { return changed({{"outputs", QJsonArray{output(5164)}}}); },
                 [](const ChatBot &bot) { EXPECT_EQ(outputIds(bot.outputs()), QList<int>{5164}); }},
        MergeRow{"outputs_kept_without_them", [] { return without({"outputs"}); },
                 [](const ChatBot &bot) { EXPECT_EQ(outputIds(bot.outputs()), (QList<int>{5161, 5152})); }},
        MergeRow{"outputs_kept_when_null", [] { return changed({{"outputs", QJsonValue::Null}}); },
                 [](const ChatBot &bot) { EXPECT_EQ(outputIds(bot.outputs()), (QList<int>{5161, 5152})); }},
        MergeRow{"match_cleared_without_one", [] { return without({"match", "match_ids", "emoji", "custom_emoji", "suggestions"}); },
                 [](const ChatBot &bot) {
                     // The conversation held Hallo and 5162 before the merge, so the reply's
                     // silence has erased them. An earlier turn's match must not be taken for the
                     // new turn's. isNull() is stricter than isEmpty(), as an empty text would not
                     // pass.
                     EXPECT_TRUE(bot.match().isNull());
                     EXPECT_FALSE(bot.matchIds());
                     EXPECT_TRUE(bot.emoji().isNull());
                     EXPECT_TRUE(bot.customEmoji().isNull());
                     EXPECT_FALSE(bot.hasSuggestions());
                 }},
        MergeRow{"match_and_suggestions_replaced",
                 [] {
                     // These members are replaced as a whole and not added to: afterwards only
                     // 5163 and the suggestion {5157} are left, with nothing of the first turn's
                     // ids.
                     return changed({{"match", QStringLiteral("Gut")},
                                     {"match_ids", QJsonArray{5163}},
                                     {"emoji", QStringLiteral("1F60A")},
                                     {"suggestions", QJsonArray{QJsonArray{output(5157)}}}});
                 },
                 [](const ChatBot &bot) {
                     EXPECT_EQ(bot.match(), QStringLiteral("Gut"));
                     EXPECT_EQ(bot.matchIds(), std::optional<QVariantList>(QVariantList{5163}));
                     EXPECT_EQ(bot.emoji(), QStringLiteral("1F60A"));
                     EXPECT_EQ(suggestionIds(bot.suggestions()), QList<QList<int>>{{5157}});
                 }},
        MergeRow{"error_threshold_kept_when_zero", [] { return changed({{"bot_error_count", 0}}); },
                 [](const ChatBot &bot) { EXPECT_EQ(bot.botErrorCount(), 3); }},
        MergeRow{"error_threshold_kept_without_one", [] { return without({"bot_error_count"}); },
                 [](const ChatBot &bot) { EXPECT_EQ(bot.botErrorCount(), 3); }},
        MergeRow{"error_threshold_replaced", [] { return changed({{"bot_error_count", 5}}); },
                 [](const ChatBot &bot) { EXPECT_EQ(bot.botErrorCount(), 5); }},
        MergeRow{"app_kept_without_one", [] { return without({"app"}); },
                 [](const ChatBot &bot) { EXPECT_EQ(bot.bundleId(), QStringLiteral("com.zentra.de")); }},
        MergeRow{"app_replaced", [] { return changed({{"app", QStringLiteral("com.zentra.fr")}}); },
                 [](const ChatBot &bot) { EXPECT_EQ(bot.bundleId(), QStringLiteral("com.zentra.fr")); }},
        MergeRow{"mother_language_kept_when_zero", [] { return changed({{"mother_lang", 0}}); },
                 [](const ChatBot &bot) { EXPECT_EQ(bot.motherLanguage(), 1); }},
        MergeRow{"mother_language_replaced", [] { return changed({{"mother_lang", 4}}); },
                 [](const ChatBot &bot) { EXPECT_EQ(bot.motherLanguage(), 4); }},
        MergeRow{"fallback_kept_without_one", [] { return without({"default_fallback"}); },
                 [](const ChatBot &bot) {
                     // Guards the access below; a merge that dropped the fallback then fails the
                     // row instead of reading an empty value.
                     ASSERT_TRUE(bot.defaultFallback());
                     EXPECT_EQ(bot.defaultFallback()->outputId(), 9177);
                 }},
        MergeRow{"fallback_replaced", [] { return changed({{"default_fallback", output(42)}}); },
                 [](const ChatBot &bot) {
                     ASSERT_TRUE(bot.defaultFallback());
                     EXPECT_EQ(bot.defaultFallback()->outputId(), 42);
                 }},
        MergeRow{"flags_always", [] { return without({"output_matched", "end"}); },
                 [](const ChatBot &bot) {
                     // The conversation had this flag set to true, so false shows that a missing
                     // flag counts as false and overwrites. The end flag was false already; the
                     // next row shows it being taken.
                     EXPECT_FALSE(bot.isOutputMatched());
                     EXPECT_FALSE(bot.isEnd());
                 }},
        MergeRow{"end_taken", [] { return changed({{"end", true}}); }, [](const ChatBot &bot) { EXPECT_TRUE(bot.isEnd()); }},
        MergeRow{"screen_fields_never",
                 [] {
                     // Each value differs from the screen's own, such as bot 3 against 1 and
                     // language 5 against 2, so any that slipped through would show.
                     return changed({{"bot_id", 3},
                                     {"target_lang", 5},
                                     {"user_input", QStringLiteral("Tschüss")},
                                     {"typed", false},
                                     {"suggestions", QJsonArray()}});
                 },
                 [](const ChatBot &bot) {
                     EXPECT_EQ(bot.botId(), 1);
                     EXPECT_EQ(bot.targetLanguage(), 2);
                     EXPECT_EQ(bot.userInput(), QStringLiteral("Hallo"));
                     EXPECT_TRUE(bot.isTypeActive());
                     // The reply's empty suggestions replace the conversation's current ones but
                     // not those on display, which are kept separately.
                     EXPECT_EQ(suggestionIds(bot.shownSuggestions()), (QList<QList<int>>{{5162}, {8103}}));
                 }}),
    [](const auto &row) { return std::string(row.param.name); });

// A null pointer is accepted and leaves the conversation as it was, so a caller with no reply need
// not check first.
TEST(ChatBotMerge, ANullReplyChangesNothing)
{
    ChatBot bot = screenRecord();
    bot.mergeWithObject(nullptr);
    EXPECT_EQ(outputIds(bot.outputs()), (QList<int>{5161, 5152}));
    EXPECT_EQ(bot.match(), QStringLiteral("Hallo"));
}

// ---- What the server receives -------------------------------------------------------------------

TEST(ChatBotUpload, SendsTheSevenFieldsAndNeitherTheShownSuggestionsNorTheTurn)
{
    const ChatBot bot = screenRecord();
    // The shown suggestions have to exist here, or their absence from the upload would prove
    // nothing.
    ASSERT_FALSE(bot.shownSuggestions().isEmpty());
    const QJsonObject upload = bot.uploadJSON();
    // QJsonObject returns its keys sorted, so this list is alphabetical and a new upload field has
    // to be inserted in its sorted place. Comparing the full list also catches any extra field.
    EXPECT_EQ(upload.keys(), (QStringList{QStringLiteral("app"), QStringLiteral("bot_id"), QStringLiteral("item_index"),
                                          QStringLiteral("mother_lang"), QStringLiteral("target_lang"), QStringLiteral("typed"),
                                          QStringLiteral("user_input")}));
    EXPECT_EQ(upload.value(QStringLiteral("item_index")), QJsonValue(0));
    EXPECT_EQ(upload.value(QStringLiteral("bot_id")), QJsonValue(1));
    // screenRecord() does not set the app itself; the value came with the first reply and is sent
    // back from there.
    EXPECT_EQ(upload.value(QStringLiteral("app")), QJsonValue(QStringLiteral("com.zentra.de")));
    EXPECT_EQ(upload.value(QStringLiteral("mother_lang")), QJsonValue(1));
    EXPECT_EQ(upload.value(QStringLiteral("target_lang")), QJsonValue(2));
    EXPECT_EQ(upload.value(QStringLiteral("user_input")), QJsonValue(QStringLiteral("Hallo")));
    // A JSON true would not equal the number 1, so this line fixes the type as well as the value.
    EXPECT_EQ(upload.value(QStringLiteral("typed")), QJsonValue(1)) << "a flag without a transformer travels as 1 or 0";
}

TEST(ChatBotUpload, AnEmptyConversationSendsNullTexts)
{
    const QJsonObject upload = ChatBot().uploadJSON();
    // A missing key would read as undefined, for which isNull() is false. The check therefore
    // proves that the key is sent and holds null, and the size below confirms that no field is
    // dropped for being empty.
    EXPECT_TRUE(upload.value(QStringLiteral("app")).isNull());
    EXPECT_TRUE(upload.value(QStringLiteral("user_input")).isNull());
    EXPECT_EQ(upload.size(), 7);
}

// ---- Started and finished counts ----------------------------------------------------------------

class ChatBotCounts : public storetest::MigratedStoreTest
{
protected:
    // What the screen does when it opens a bot: the stored row (or a new one) with one more start.
    static void open(int language, int bot)
    {
        // The probe carries only language and bot, the pair that identifies a row. The lookup
        // returns the stored row with its counts, so adding one continues from there; saving the
        // probe itself would lose them.
        ChatBotCompleted probe;
        probe.setTargetLanguage(language);
        probe.setUnitId(bot);
        ChatBotCompleted row = ChatBotCompleted::getDatabaseObjectForUniqueObject(&probe);
        row.setStartedCount(row.startedCount() + 1);
        ASSERT_TRUE(row.saveObject());
    }
    static void finish(int language, int bot)
    {
        // Finds the row in the same way as open() but raises only the finished count, leaving the
        // started count as stored.
        ChatBotCompleted probe;
        probe.setTargetLanguage(language);
        probe.setUnitId(bot);
        ChatBotCompleted row = ChatBotCompleted::getDatabaseObjectForUniqueObject(&probe);
        row.setFinishedCount(row.finishedCount() + 1);
        ASSERT_TRUE(row.saveObject());
    }
    // Rows as "language/bot: started/finished", in id order.
    static QStringList rows()
    {
        // Reads the table with plain SQL instead of through the record class, so the tests see
        // what was really saved. "2/1: 2/1" means language 2, bot 1, started twice, finished once.
        QStringList texts;
        for (const SQLRow &row : user(QStringLiteral("SELECT * FROM chat_bot_completed ORDER BY id")))
            texts << QStringLiteral("%1/%2: %3/%4")
                         .arg(row.value(QStringLiteral("target_language_id")), row.value(QStringLiteral("bot_id")),
                              row.value(QStringLiteral("started_count")), row.value(QStringLiteral("finished_count")));
        return texts;
    }
};

TEST_F(ChatBotCounts, TheMigrationMakesTheTableWithItsFiveColumns)
{
    // The order of the columns is compared too. There is none for stars, although the record class
    // has a stars field.
    EXPECT_EQ(columnsOf(QStringLiteral("chat_bot_completed")),
              (QStringList{QStringLiteral("id"), QStringLiteral("target_language_id"), QStringLiteral("bot_id"),
                           QStringLiteral("started_count"), QStringLiteral("finished_count")}));
}

TEST_F(ChatBotCounts, OneRowPerLanguageAndBot)
{
    // The first three calls share one row, which goes from 1/0 to 2/1. Changing only the language
    // or only the bot then makes a new row each time, so both parts belong to the key.
    open(2, 1);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("2/1: 1/0")}) << "a first opening";
    open(2, 1);
    finish(2, 1);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("2/1: 2/1")}) << "the same bot again counts in its row";
    open(4, 1);
    open(2, 3);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("2/1: 2/1"), QStringLiteral("4/1: 1/0"), QStringLiteral("2/3: 1/0")}));

    ChatBotCompleted probe;
    probe.setTargetLanguage(4);
    probe.setUnitId(1);
    // Unlike the lookup in open(), this one returns an optional, so a missing row can be told from
    // a new one. Language 4 was saved second, hence id 2.
    const std::optional<ChatBotCompleted> stored = probe.getUniqueObject();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->objectId(), 2);
    EXPECT_EQ(stored->startedCount(), 1);
}

// The source has every field set, including 3 stars and id 9, while the target is new. Stars and
// id still read 0 afterwards: the target keeps its own identity and does not take on that of the
// row it was merged from.
TEST_F(ChatBotCounts, MergeTakesLanguageBotAndCountsButNoStars)
{
    ChatBotCompleted from;
    from.setTargetLanguage(2);
    from.setUnitId(3);
    from.setStartedCount(5);
    from.setFinishedCount(4);
    from.setStarsBeginner(3);
    from.setObjectId(9);
    ChatBotCompleted into;
    into.mergeWithObject(&from);
    EXPECT_EQ(into.targetLanguage(), 2);
    EXPECT_EQ(into.unitId(), 3);
    EXPECT_EQ(into.startedCount(), 5);
    EXPECT_EQ(into.finishedCount(), 4);
    EXPECT_EQ(into.starsBeginner(), 0);
    EXPECT_EQ(into.objectId(), 0);
}

} // namespace
