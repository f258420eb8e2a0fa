// The chatbot's two requests against the local server, which plays the course's bots: what the
// server receives, what the blocks get, the A/B tests a typed-answer reply writes, and failures.
#include "LocalServerTest.h"

#include "server/ABTest.h"
#include "toolkit/text/StringIOUtilities.h"

#include "kit/foundation/MainThread.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using servertest::LocalServerTest;

namespace {

// The A/B test whose active flag a typed-answer reply switches on; the tests here look at nothing
// else in its row.
constexpr int kBotTypeActive = 18;
// The A/B test whose data is a comma-separated list of mother language ids, such as "4,12"; a
// typed-answer reply adds the learner's own id to it.
constexpr int kBotTypeMotherLangs = 19;

// What one request's blocks received.
struct Outcome
{
    int successes = 0;
    int errors = 0;
    // Empty until the success block runs, then a copy of the turn, so it can be read after the
    // block's reference is gone.
    std::optional<ChatBot> reply;
    bool fallback = false;
    QString messageKey;
    // Empty both before a failure and after one that brought no error object, so a test has to
    // look at the errors count as well.
    std::optional<RequestError> error;
    // Stays true once one block ran off the main thread; a later block on the right thread does
    // not reset it.
    bool offMainThread = false;

    // Tells that at least one block ran, not that exactly one did, which is why the tests also
    // compare the two counts.
    bool done() const { return successes + errors > 0; }
};

// Runs one request at a time through start() or analyze(), each of which returns what the blocks
// received. started() chains the first turn into a conversation that analyze() can go on with, and
// stored() and store() reach the A/B test rows that a reply may change.
class ChatBotRequests : public LocalServerTest
{
protected:
    // The options are handed through so that a derived fixture can start the server on another
    // course; the default keeps the sample one.
    explicit ChatBotRequests(devserver::Options options = {.memory = true})
        : LocalServerTest(std::move(options))
    {
    }

    // The sample course: its content database holds the words the bots say.
    bool onSampleCourse() const override { return true; }

    // The block keeps the bare pointer, so the outcome must live until the request is over. The
    // callers here wait for the answer before their outcome goes out of scope.
    UserManager::ChatBotBlock successInto(Outcome *outcome)
    {
        return [outcome](const ChatBot &reply, bool fallback) {
            ++outcome->successes;
            outcome->reply = reply;
            outcome->fallback = fallback;
            outcome->offMainThread = outcome->offMainThread || !kit::isOnMainThread();
        };
    }
    // Same lifetime rule as successInto(). A second failure would overwrite the key and the error
    // but still show in the count.
    UserManager::ErrorMessageBlock errorInto(Outcome *outcome)
    {
        return [outcome](const QString &key, const std::optional<RequestError> &error) {
            ++outcome->errors;
            outcome->messageKey = key;
            outcome->error = error;
            outcome->offMainThread = outcome->offMainThread || !kit::isOnMainThread();
        };
    }

    // The screen's conversation with a bot in the current languages.
    static ChatBot conversation(int bot)
    {
        // The languages are read at the moment of the call, so a test that wants another pair has
        // to set it in MultiLang first.
        ChatBot chatBot;
        chatBot.setBotId(bot);
        chatBot.setMotherLanguage(int(MultiLang::getMotherLanguage()));
        chatBot.setTargetLanguage(int(MultiLang::getTargetLanguage()));
        chatBot.setBundleId(QStringLiteral("com.zentra.test"));
        return chatBot;
    }

    Outcome start(const ChatBot &chatBot)
    {
        Outcome outcome;
        manager().startChatBot(&chatBot, successInto(&outcome), errorInto(&outcome));
        // Has to come directly after the request: once the clock is driven below, a queued block
        // can no longer be told from one run inside the call.
        EXPECT_FALSE(outcome.done()) << "the blocks are queued, never run inside the call";
        EXPECT_TRUE(settleOn(clock_, [&] { return outcome.done(); }));
        // The answer alone is not the end: a guest account asked for alongside may still be under
        // way, and a second block would still write into this local outcome.
        EXPECT_TRUE(waitForPendingWork(clock_));
        return outcome;
    }
    // Same steps as start() for the other request. The conversation needs a non-empty user input;
    // without one nothing is sent, no block runs and the wait for the outcome has nothing to end
    // it.
    Outcome analyze(const ChatBot &chatBot)
    {
        Outcome outcome;
        manager().analyzeChatBot(&chatBot, successInto(&outcome), errorInto(&outcome));
        EXPECT_FALSE(outcome.done()) << "the blocks are queued, never run inside the call";
        EXPECT_TRUE(settleOn(clock_, [&] { return outcome.done(); }));
        EXPECT_TRUE(waitForPendingWork(clock_));
        return outcome;
    }

    // The conversation after the server's first turn, as the screen holds it.
    ChatBot started(int bot)
    {
        ChatBot chatBot = conversation(bot);
        const Outcome first = start(chatBot);
        // EXPECT and the check below stand in for ASSERT, which cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(first.reply);
        if (first.reply)
            chatBot.mergeWithObject(&*first.reply);
        // The merged suggestions are taken as shown, in the server's order, because the analyse
        // request reports the shown ones.
        chatBot.setShownSuggestions(chatBot.suggestions());
        return chatBot;
    }

    // Looks in the current target language only and is empty when that language has no such row.
    static std::optional<ABTest> stored(int testId) { return ABTest::getAbTestByLanguage(int(MultiLang::getTargetLanguage()), testId); }
    // A row of the current target language as the A/B test download stores it.
    static void store(int testId, bool active, const QString &data)
    {
        ABTest test;
        test.setTargetLanguage(int(MultiLang::getTargetLanguage()));
        test.setAbTestId(testId);
        test.setActive(active);
        test.setData(data);
        // A failed ASSERT leaves only this helper; the test that called it goes on with the
        // failure recorded.
        ASSERT_TRUE(test.saveObject());
    }
};

QList<int> idsOf(const QList<ChatBotOutput> &outputs)
{
    // Keeps order and duplicates, so comparing the result also checks the order of the lines.
    QList<int> ids;
    for (const ChatBotOutput &output : outputs)
        ids << output.outputId();
    return ids;
}

QString cookieOf(const QJsonObject &request)
{
    // A missing headers object or cookie ends as an empty string, so a request without a cookie
    // compares equal to QString().
    return request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("cookie")).toString();
}

// ---- Start --------------------------------------------------------------------------------------

// Neither request waits for the other: the start goes out before the guest exists, so without a
// key.
TEST_F(ChatBotRequests, StartForALearnerWithoutAnAccountAsksForAGuestAlongsideWithoutWaiting)
{
    // The precondition of the whole test: with a guest already registered, no request to user/new
    // would go out.
    ASSERT_FALSE(manager().isUserUploaded());
    const Outcome outcome = start(conversation(1));

    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_FALSE(outcome.fallback);
    EXPECT_FALSE(outcome.offMainThread);
    EXPECT_EQ(idsOf(outcome.reply->outputs()), QList<int>{5161});
    EXPECT_EQ(requestsTo(QStringLiteral("user/new")).size(), 1);
    const QList<QJsonObject> starts = requestsTo(QStringLiteral("chatbot/start"));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(cookieOf(starts.first()), QString()) << "sent before the guest's key came back";
    // Holds because start() also waits for the work still pending after the chatbot's own answer.
    EXPECT_TRUE(manager().isUserUploaded()) << "the guest was made all the same";
}

TEST_F(ChatBotRequests, StartSendsTheBotAndTheLanguagesAndReturnsTheFirstTurn)
{
    registerGuest(1, 2);
    ChatBot chatBot = conversation(1);
    // Typed text that the start request must leave out; the comparison of the whole body below
    // would show it.
    chatBot.setUserInput(QStringLiteral("not sent"));
    const Outcome outcome = start(chatBot);

    EXPECT_TRUE(requestsTo(QStringLiteral("user/new")).isEmpty());
    const QList<QJsonObject> starts = requestsTo(QStringLiteral("chatbot/start"));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_FALSE(cookieOf(starts.first()).isEmpty()) << "the guest's key";
    // Compares the complete object, so an additional member such as user_input or app fails the
    // test just as a missing one does.
    EXPECT_EQ(starts.first().value(QStringLiteral("body")).toObject(),
              (QJsonObject{{QStringLiteral("version"), 2}, {QStringLiteral("bot_id"), 1}, {QStringLiteral("mother_lang"), 1},
                           {QStringLiteral("target_lang"), 2}}));
    ASSERT_EQ(outcome.successes, 1);
    const ChatBot &turn = *outcome.reply;
    EXPECT_EQ(turn.itemIndex(), 0);
    ASSERT_EQ(turn.outputs().size(), 1);
    EXPECT_EQ(turn.outputs().first().targetText(), QStringLiteral("Hallo! Ich bin Tom."));
    EXPECT_EQ(turn.suggestions().size(), 2);
    EXPECT_EQ(turn.botErrorCount(), 3);
    EXPECT_FALSE(turn.isEnd());
}

TEST_F(ChatBotRequests, NothingAtAllForANullConversationOrOneWithoutAnAnswer)
{
    // One outcome serves all four calls, so a block run by any of them is noticed at the end.
    Outcome outcome;
    manager().startChatBot(nullptr, successInto(&outcome), errorInto(&outcome));
    manager().analyzeChatBot(nullptr, successInto(&outcome), errorInto(&outcome));
    // The input was never set here, and further down it is set to an empty string; both count as
    // no answer.
    ChatBot silent = conversation(1);
    manager().analyzeChatBot(&silent, successInto(&outcome), errorInto(&outcome));
    silent.setUserInput(QStringLiteral(""));
    manager().analyzeChatBot(&silent, successInto(&outcome), errorInto(&outcome));
    // There is no block to wait for, so the pending work is driven to its end first; otherwise a
    // request still in the queue would go unnoticed.
    EXPECT_TRUE(waitForPendingWork(clock_));

    EXPECT_FALSE(outcome.done());
    EXPECT_TRUE(server().receivedRequests().isEmpty()) << "not even a guest account";
}

// ---- Typed answers ------------------------------------------------------------------------------

// The local server asks bot 1 in Arabic (22) to be answered by typing; the learner speaks 12.
class TypedAnswers : public ChatBotRequests
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the languages, then a guest with the same pair.
        // conversation(), stored() and store() all read the pair from MultiLang, so it has to
        // match the registered learner.
        ChatBotRequests::SetUp();
        MultiLang::setMotherLanguage(12);
        MultiLang::setTargetLanguage(22);
        registerGuest(12, 22);
    }
};

struct TypedRow
{
    // Also becomes the test's name suffix, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    QString storedData; // test 19's data before
    QString expected;   // after one or two typed-answer replies
};
// GoogleTest finds this by argument lookup and prints the name in its messages instead of the
// bytes of the struct.
void PrintTo(const TypedRow &row, std::ostream *out) { *out << row.name; }

class TypedAnswersData : public TypedAnswers, public ::testing::WithParamInterface<TypedRow>
{
};

TEST_P(TypedAnswersData, TheReplyAddsTheMotherLanguageOnceBeforeTheTurnArrives)
{
    // Starts inactive, so an active flag seen later can only come from the reply.
    store(kBotTypeActive, false, QString());
    store(kBotTypeMotherLangs, true, GetParam().storedData);
    // The second round starts from what the first one wrote: "4" becomes "4,12" and must then stay
    // "4,12", not grow to "4,12,12".
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Outcome outcome;
        // Declared inside the loop, so the second round cannot pass on rows read in the first.
        std::optional<ABTest> activeSeen;
        std::optional<ABTest> languagesSeen;
        const ChatBot chatBot = conversation(1);
        // Called directly rather than through start(), because the rows must be read inside the
        // success block.
        manager().startChatBot(
            &chatBot,
            [&](const ChatBot &reply, bool fallback) {
                // Read before anything else in the block: this shows that the rows were already
                // written when the turn was handed over.
                activeSeen = stored(kBotTypeActive);
                languagesSeen = stored(kBotTypeMotherLangs);
                // Passes the turn on to the usual block, which does the counting that ends the
                // wait below.
                successInto(&outcome)(reply, fallback);
            },
            errorInto(&outcome));
        ASSERT_TRUE(settleOn(clock_, [&] { return outcome.done(); }));
        ASSERT_EQ(outcome.successes, 1);
        ASSERT_TRUE(activeSeen && languagesSeen);
        EXPECT_TRUE(activeSeen->active());
        EXPECT_EQ(languagesSeen->data(), GetParam().expected);
    }
    EXPECT_EQ(ABTest::getAllObjectsCount(), 2) << "the rows are changed, none is added";
}

// The learner's id is 12. It goes to the end after a comma, stays where it is if already listed,
// and stands alone without a comma when there was no data. Entries are compared whole: "112"
// contains the digits 12 but is another language, so it becomes "112,12".
INSTANTIATE_TEST_SUITE_P(Data, TypedAnswersData,
                         ::testing::Values(TypedRow{"appended", QStringLiteral("4"), QStringLiteral("4,12")},
                                           TypedRow{"already_there", QStringLiteral("12,4"), QStringLiteral("12,4")},
                                           TypedRow{"no_data", QString(), QStringLiteral("12")},
                                           TypedRow{"longer_number_holding_it", QStringLiteral("112"), QStringLiteral("112,12")}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(TypedAnswers, WithoutStoredRowsNothingIsWritten)
{
    // The same typed-answer reply as above, but with no row to change: the reply updates existing
    // rows and does not create them.
    const Outcome outcome = start(conversation(1));
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(ABTest::getAllObjectsCount(), 0);
}

// Bot 1 in German is answered by voice.
TEST_F(ChatBotRequests, AStartReplyWithoutTheTypedRequestLeavesTheRowsAlone)
{
    registerGuest(1, 2);
    // Both rows start in a state that a write would alter: test 18 is inactive, and the list of
    // test 19 lacks the learner's language 1, so it would turn into "4,1".
    store(kBotTypeActive, false, QString());
    store(kBotTypeMotherLangs, true, QStringLiteral("4"));
    const Outcome outcome = start(conversation(1));
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_FALSE(stored(kBotTypeActive)->active());
    EXPECT_EQ(stored(kBotTypeMotherLangs)->data(), QStringLiteral("4"));
}

// ---- Analyse ------------------------------------------------------------------------------------

TEST_F(ChatBotRequests, AnalyseSendsTheConversationWithTheTurnsLinesAndTheShownSuggestionsByTheirIds)
{
    registerGuest(1, 2);
    ChatBot chatBot = started(1);
    // A line the content database has no word for, and the suggestions shown in another order.
    QList<ChatBotOutput> outputs = chatBot.outputs();
    // The line carries a text of its own, so the test can tell whether that text is sent or the
    // one looked up by id.
    ChatBotOutput unknown;
    unknown.setOutputId(999999);
    unknown.setTargetText(QStringLiteral("from the server"));
    outputs << unknown;
    chatBot.setOutputs(outputs);
    QList<ChatBotSuggestion> shown = chatBot.suggestions();
    // The reply lists 5162 before 8103; reversing them makes the sent order show which list the
    // request was built from.
    std::reverse(shown.begin(), shown.end());
    chatBot.setShownSuggestions(shown);
    chatBot.setUserInput(QStringLiteral("Hallo, Tom! Ich bin Anna."));
    chatBot.setIsTypeActive(true);
    server().clearReceivedRequests();

    const Outcome outcome = analyze(chatBot);
    ASSERT_EQ(outcome.successes, 1);
    const QJsonObject body = lastBody(QStringLiteral("chatbot/analyze"));
    // QJsonObject returns its keys sorted, so the expected names stand in alphabetical order.
    EXPECT_EQ(body.keys(),
              (QStringList{QStringLiteral("app"), QStringLiteral("bot_id"), QStringLiteral("item_index"), QStringLiteral("mother_lang"),
                           QStringLiteral("output_ids"), QStringLiteral("output_target_texts"), QStringLiteral("output_texts"),
                           QStringLiteral("suggestion_ids"), QStringLiteral("target_lang"), QStringLiteral("typed"),
                           QStringLiteral("user_input"), QStringLiteral("version")}));
    EXPECT_EQ(body.value(QStringLiteral("version")), QJsonValue(2));
    EXPECT_EQ(body.value(QStringLiteral("item_index")), QJsonValue(0));
    EXPECT_EQ(body.value(QStringLiteral("bot_id")), QJsonValue(1));
    EXPECT_EQ(body.value(QStringLiteral("app")), QJsonValue(QStringLiteral("com.zentra.test")));
    EXPECT_EQ(body.value(QStringLiteral("user_input")), QJsonValue(QStringLiteral("Hallo, Tom! Ich bin Anna.")));
    EXPECT_EQ(body.value(QStringLiteral("output_ids")), (QJsonArray{5161, 999999}));
    // The unknown line is sent as the string "null", not as a JSON null or a gap, so position 1
    // belongs to 999999 in all three output lists.
    EXPECT_EQ(body.value(QStringLiteral("output_texts")), (QJsonArray{QStringLiteral("Hi! I'm Tom."), QStringLiteral("null")}));
    EXPECT_EQ(body.value(QStringLiteral("output_target_texts")),
              (QJsonArray{QStringLiteral("Hallo! Ich bin Tom."), QStringLiteral("null")}))
        << "the app's own texts, never the server's";
    // Each suggestion is an array of ids of its own, hence the nesting, and the order is the shown
    // one.
    EXPECT_EQ(body.value(QStringLiteral("suggestion_ids")), (QJsonArray{QJsonArray{8103}, QJsonArray{5162}}));
}

TEST_F(ChatBotRequests, AMatchingAnswerGetsTheNextTurn)
{
    registerGuest(1, 2);
    ChatBot chatBot = started(1);
    // Differs from the expected sentence in its capitals and the missing full stop; it still
    // matches, and the reply's match holds the sentence in its proper spelling.
    chatBot.setUserInput(QStringLiteral("hallo, tom! ich bin anna"));
    const Outcome outcome = analyze(chatBot);

    ASSERT_EQ(outcome.successes, 1);
    EXPECT_FALSE(outcome.fallback);
    EXPECT_FALSE(outcome.offMainThread);
    EXPECT_EQ(outcome.reply->itemIndex(), 1);
    EXPECT_EQ(outcome.reply->match(), QStringLiteral("Hallo, Tom! Ich bin Anna."));
    EXPECT_TRUE(outcome.reply->matchIds());
    EXPECT_EQ(idsOf(outcome.reply->outputs()), (QList<int>{5156, 5152}));
}

TEST_F(ChatBotRequests, AnAnswerThatMatchesNothingGetsTheFallbackWithTheFlag)
{
    registerGuest(1, 2);
    ChatBot chatBot = started(1);
    chatBot.setUserInput(QStringLiteral("Ich möchte einen Kaffee."));
    const Outcome outcome = analyze(chatBot);

    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.errors, 0);
    // A fallback is a success with the flag set: the error block stays silent and the reply still
    // brings a line for the bot to say.
    EXPECT_TRUE(outcome.fallback);
    EXPECT_EQ(idsOf(outcome.reply->outputs()), QList<int>{9177});
    EXPECT_FALSE(outcome.reply->isOutputMatched());
    EXPECT_EQ(outcome.reply->itemIndex(), 0) << "the turn stays";
}

// ---- Failures -----------------------------------------------------------------------------------

struct FailureRow
{
    const char *name;
    // The path below /v1/ios/. It places the fault and also decides which of the two requests the
    // test makes.
    const char *endpoint;
    const char *fault;
};
void PrintTo(const FailureRow &row, std::ostream *out) { *out << row.name; }

class Failures : public ChatBotRequests, public ::testing::WithParamInterface<FailureRow>
{
};

// No separate message for a missing connection: the screen tests it before asking.
TEST_P(Failures, EndInTheErrorBlockWithTheGenericMessageAndNoErrorObject)
{
    registerGuest(1, 2);
    // Must run before the fault is set: it sends a chatbot/start itself and would use up the
    // single fault meant for the request under test.
    ChatBot chatBot = started(1);
    chatBot.setUserInput(QStringLiteral("Hallo, Tom! Ich bin Anna."));
    const QString path = QStringLiteral("/v1/ios/") + QLatin1String(GetParam().endpoint);
    server().faults().set(path, QLatin1String(GetParam().fault), 1);

    // The start rows use a fresh conversation, the analyse rows the one already begun, which has
    // the user input that request needs.
    const Outcome outcome = QLatin1String(GetParam().endpoint) == QLatin1String("chatbot/start") ? start(conversation(1)) : analyze(chatBot);
    EXPECT_EQ(outcome.successes, 0);
    ASSERT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.messageKey, QStringLiteral("DIALOGUE_MESSAGE_ERROR"));
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(outcome.offMainThread);
}

// Three rows for each request: a server error, a body that cannot be read as a reply, and a reply
// that holds nothing to show. All must end the same way.
INSTANTIATE_TEST_SUITE_P(
    Faults, Failures,
    ::testing::Values(FailureRow{"start_server_error", "chatbot/start", "status-500"},
                      FailureRow{"start_reply_not_json", "chatbot/start", "invalid-json"},
                      FailureRow{"start_reply_without_a_turn", "chatbot/start", "application-error"},
                      FailureRow{"analyse_server_error", "chatbot/analyze", "status-500"},
                      FailureRow{"analyse_empty_body", "chatbot/analyze", "empty-body"},
                      FailureRow{"analyse_reply_without_a_turn_or_fallback", "chatbot/analyze", "application-error"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Emoji --------------------------------------------------------------------------------------

// The course with bot 1's first two turns showing a flag: two code points, sent as "1F1EB-1F1F7".
QString courseWithFlags()
{
    const QString source = QDir::cleanPath(QStringLiteral(ZENTRA_TEST_FIXTURES "/../../resources/course"));
    // The edits go into a copy under the app's data directory, so the course in the resources
    // stays unchanged for the other tests.
    const QString copy = kit::AppPaths::dataDirectory() + QStringLiteral("/course");
    QDir().mkpath(copy);
    // Takes only the files directly in the folder, not subfolders; QFile::copy does not overwrite
    // a file that already exists.
    for (const QString &name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + name, copy + QLatin1Char('/') + name);
    QFile file(copy + QStringLiteral("/chatbots.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The learner line is part of the search text so that only the turn answered by 5162 changes
    // and other turns with the same emoji keep theirs. The text must match exactly, including the
    // line break and the indent; otherwise nothing is replaced.
    text.replace(QStringLiteral("emoji = 👋\n  learner = 5162"), QStringLiteral("emoji = 🇫🇷\n  learner = 5162"));
    text.replace(QStringLiteral("emoji = 😊"), QStringLiteral("emoji = 🇫🇷"));
    // Truncated because the whole text is written anew and its length has changed: a flag takes
    // eight bytes in UTF-8, the emoji it replaces four.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The data reaches the disk at the latest when the QFile is destroyed on return, before the
    // caller gets to use the folder.
    file.write(text.toUtf8());
    return copy;
}

class FlagEmoji : public ChatBotRequests
{
protected:
    // The course is prepared while the argument for the base constructor is built, so the edited
    // files are in place before the base fixture receives the folder.
    FlagEmoji()
        : ChatBotRequests(devserver::Options{.memory = true, .courseDir = courseWithFlags()})
    {
    }
};

TEST_F(FlagEmoji, ArrivesWithALineBreakBetweenItsCodePoints)
{
    registerGuest(1, 2);
    ChatBot chatBot = conversation(1);
    // Uses start() and merges by hand instead of calling started(), because the emoji is checked
    // on the reply itself.
    const Outcome first = start(chatBot);
    ASSERT_TRUE(first.reply);
    // The server joins the code points with a hyphen; the reply handed to the block has a line
    // break in its place.
    EXPECT_EQ(first.reply->emoji(), QStringLiteral("1F1EB\n1F1F7")) << "the first turn's emoji too";
    chatBot.mergeWithObject(&*first.reply);

    chatBot.setUserInput(QStringLiteral("Hallo, Tom! Ich bin Anna."));
    const Outcome next = analyze(chatBot);
    ASSERT_TRUE(next.reply);
    EXPECT_EQ(next.reply->emoji(), QStringLiteral("1F1EB\n1F1F7"));
    // Turns the hex text back into characters: 1F1EB and 1F1F7 are the regional indicators F and
    // R, which only together show as one flag.
    EXPECT_EQ(IOUtilities::getEmoji(next.reply->emoji()), QStringLiteral("🇫🇷")) << "both code points are shown";
}

} // namespace
