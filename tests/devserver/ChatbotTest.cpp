// The chatbots of the local server: the course's scripts played through chatbot/start and
// chatbot/analyze as the app sends them, the matching of answers, the conversation kept per account,
// and the spoken lines the outputs name.

#include "devserver/Server.h"
#include "kit/BuildConfig.h"
#include "store/schema/CourseSource.h"
#include "store/schema/LanguageTable.h"
#include "support/Deadline.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace devserver;

namespace {

// Both sides of the tests read this folder: course() for the expected texts and each server opened
// with it for its replies. A changed line of the course therefore moves both together, except
// where a table below writes out ids, texts or emoji itself.
const QString kCourse = QStringLiteral(ZENTRA_SOURCE_RESOURCES "/course");

// The course is parsed on the first call and then shared by all the tests of the run. The returned
// reference stays valid until the program ends, so a test may keep pointers to its scripts and
// texts.
const Course &course()
{
    static const Course loaded = [] {
        Course c;
        QStringList errors;
        CourseSource::loadFolder(kCourse, c, errors);
        return c;
    }();
    return loaded;
}

// Gives the tag under which the course files a language's texts, which is also the suffix of the
// spoken lines' folder. American English has a tag of its own, apart from "en". Italian has no
// case here, so it ends in the default and its learner is expected to read the English text.
QString tagOf(int language)
{
    switch (language) {
    case LanguageTable::kEnglish: return QStringLiteral("en");
    case LanguageTable::kSpanish: return QStringLiteral("es");
    case LanguageTable::kKorean: return QStringLiteral("ko");
    case LanguageTable::kJapanese: return QStringLiteral("ja");
    case LanguageTable::kAmericanEnglish: return QStringLiteral("us");
    case LanguageTable::kArabic: return QStringLiteral("ar");
    default: return QStringLiteral("en"); // languages without course texts read English
    }
}

// The body is kept beside the parsed object for the failure messages. A body that isn't a JSON
// object leaves json empty, so contains("success") is then simply false.
struct Answer
{
    int status = 0;
    QJsonObject json;
    QByteArray body;
};

// googletest builds a new fixture for each test and each row of a parameter table, so no
// conversation carries over from one to the next. Requests go straight to the server's handle(),
// without a socket; EscapedTraversalOverHttpIsRefused is the one test that listens on a port.
class ChatbotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(media.isValid());
        open(options(media.path(), kCourse));
    }

    // The two folders are what tests vary: SpokenLines passes a media folder of its own, and the
    // test without a course passes an empty course folder.
    static Options options(const QString &mediaDir, const QString &courseDir)
    {
        Options made;
        made.memory = true;
        made.mediaDir = mediaDir;
        made.courseDir = courseDir;
        return made;
    }

    // May be called again within a test to change the options. The account lookup belongs to the
    // server's router, so it has to be set anew on each server made here.
    void open(Options options)
    {
        // The new server is constructed before the assignment destroys the old one, so for a
        // moment both exist.
        server = std::make_unique<Server>(std::move(options));
        QString error;
        ASSERT_TRUE(server->open(&error)) << error.toStdString();
        // Two learners, as the accounts part names them by their cookies.
        server->router().setAccountLookup([](const QString &key) -> qint64 {
            // Any other key, an empty one included, gives 0, which is neither learner's number.
            return key == QLatin1String("alice") ? 1 : key == QLatin1String("bob") ? 2 : 0;
        });
    }

    Answer send(const QByteArray &method, const QString &path, const QByteArray &body, const QString &cookie = {})
    {
        Request request;
        request.method = method;
        request.path = path;
        request.body = body;
        request.headers.insert("content-type", "application/json");
        // The cookie header is always present: "auth_key=alice;" for a learner, an empty value
        // when the test names nobody.
        request.headers.insert("cookie", cookie.isEmpty() ? QByteArray() : "auth_key=" + cookie.toUtf8() + ";");
        const Reply reply = server->handle(request);
        return {reply.status, QJsonDocument::fromJson(reply.body).object(), reply.body};
    }

    // The parameters take the target language before the mother language. Both are plain ints, so
    // swapped arguments would still compile.
    Answer start(int bot, int target, int mother, const QString &cookie = {})
    {
        const QJsonObject body{{"version", 2}, {"bot_id", bot}, {"mother_lang", mother}, {"target_lang", target}};
        return send("POST", QStringLiteral("/v1/ios/chatbot/start"), QJsonDocument(body).toJson(), cookie);
    }

    // The body the app sends: its record's fields and what it shows (the ids only matter to it).
    Answer analyze(int bot, int target, int mother, const QString &input, int itemIndex, const QString &cookie = {})
    {
        // item_index is the turn the input answers. It decides when no conversation is kept, as in
        // Matching, which never calls start; where the account has one, the kept turn wins over
        // it.
        const QJsonObject body{{"version", 2},           {"item_index", itemIndex}, {"bot_id", bot},
                               {"app", "zentra"},        {"mother_lang", mother},  {"target_lang", target},
                               {"user_input", input},    {"typed", true},          {"output_ids", QJsonArray{}},
                               {"output_texts", QJsonArray{}}, {"output_target_texts", QJsonArray{}},
                               {"suggestion_ids", QJsonArray{}}};
        return send("POST", QStringLiteral("/v1/ios/chatbot/analyze"), QJsonDocument(body).toJson(), cookie);
    }

    // Declared before the server, so it is destroyed after it: the folder still exists while the
    // server shuts down.
    QTemporaryDir media;
    std::unique_ptr<Server> server;
};

// A member deep in a reply: "success.outputs.0.audio".
QJsonValue field(const QJsonObject &json, const char *path)
{
    // The walk starts at the whole object and replaces value with the member each step names.
    QJsonValue value = json;
    for (const QString &step : QString::fromLatin1(path).split(QLatin1Char('.'))) {
        bool index = false;
        // A step that parses as a number is taken as an array index, so a member whose name is all
        // digits can't be reached by this path.
        const int at = step.toInt(&index);
        // A missing member or an index past the end gives an undefined value instead of a failure,
        // and the steps after it stay undefined. Callers then read 0, false or an empty string
        // from it.
        value = index ? value.toArray().at(at) : value.toObject().value(step);
    }
    return value;
}

// Keeps the order of the outputs, so comparing with a script's line ids also checks their
// sequence. An output without an id counts as 0 and still takes its place in the list.
QList<int> outputIds(const QJsonArray &outputs)
{
    QList<int> ids;
    for (const QJsonValue &output : outputs)
        ids << output[QStringLiteral("output_id")].toInt();
    return ids;
}

// ----- A whole conversation with each bot, in several language pairs.

struct ConversationCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and made of
    // letters, digits and underscores.
    const char *name;
    int bot;
    int target;
    int mother;
};

class WholeConversation : public ChatbotTest, public ::testing::WithParamInterface<ConversationCase>
{
protected:
    // An output carries the line's texts in the target, mother and English languages and its audio.
    void expectLine(const QJsonObject &output, int id, const ConversationCase &c)
    {
        // Looked up by the target's tag, so a row's target must be a language the course has texts
        // in; the mother language may lack them.
        const CourseText *target = course().text(id, tagOf(c.target));
        // Guards the uses of target below. A failed ASSERT leaves just this helper, and the
        // calling test goes on to its next line.
        ASSERT_NE(target, nullptr) << id;
        EXPECT_EQ(output["output_id"].toInt(), id);
        EXPECT_EQ(output["text_t"].toString(), target->text) << id;
        // The phonetic form is never blank in a reply: where the course gives none, the text
        // itself stands in for it.
        EXPECT_EQ(output["phonetic"].toString(), target->phonetic.isEmpty() ? target->text : target->phonetic) << id;
        // For the Italian learner tagOf gives "en", so text_m and text_en are expected to be the
        // same.
        EXPECT_EQ(output["text_m"].toString(), course().text(id, tagOf(c.mother))->text) << id;
        EXPECT_EQ(output["text_en"].toString(), course().text(id, QStringLiteral("en"))->text) << id;
        EXPECT_EQ(output["audio"].toString(), QStringLiteral("speech/lesson_%1/%2.mp3").arg(tagOf(c.target)).arg(id));
    }
};

// Plays the script as one learner. At the top of each pass, turn holds the server's reply for turn
// i; the pass checks it, sends a miss, then a right answer whose reply becomes the turn of the
// next pass. A script of n turns thus takes n - 1 right answers.
TEST_P(WholeConversation, RunsTheScriptToItsEnd)
{
    const ConversationCase &c = GetParam();
    const CourseChatbot *script = course().chatbot(c.bot);
    ASSERT_NE(script, nullptr);
    // With fewer than two turns the loop would stop before sending an answer, and the test would
    // show nothing about matching.
    ASSERT_GE(script->turns.size(), 2);

    Answer answer = start(c.bot, c.target, c.mother, QStringLiteral("alice"));
    ASSERT_EQ(answer.status, 200) << answer.body.constData();
    QJsonObject turn = answer.json["success"].toObject();
    // The fallback line comes with the start reply, ahead of any miss, and is the same line a miss
    // brings back below.
    expectLine(turn["default_fallback"].toObject(), script->fallbackLineId, c);
    EXPECT_GT(turn["bot_error_count"].toInt(), 0);
    for (qsizetype i = 0; i < script->turns.size(); ++i) {
        const CourseChatbotTurn &expected = script->turns[i];
        const bool last = i + 1 == script->turns.size();
        SCOPED_TRACE(QStringLiteral("turn %1").arg(i).toStdString());
        EXPECT_EQ(turn["item_index"].toInt(), i);
        // The end is announced together with the last turn's lines, not by a reply after them.
        EXPECT_EQ(turn["end"].toBool(), last);
        EXPECT_EQ(outputIds(turn["outputs"].toArray()), expected.botLineIds);
        for (qsizetype k = 0; k < expected.botLineIds.size(); ++k)
            expectLine(turn["outputs"].toArray().at(k).toObject(), expected.botLineIds[k], c);
        const QJsonArray suggestions = turn["suggestions"].toArray();
        // Must stop the test on a difference, because the loop below indexes the expected ids by
        // the reply's count.
        ASSERT_EQ(suggestions.size(), expected.answerLineIds.size());
        for (qsizetype k = 0; k < suggestions.size(); ++k) {
            // Each suggestion is itself a list, here of exactly one output, hence the second at(0)
            // below.
            ASSERT_EQ(suggestions[k].toArray().size(), 1);
            expectLine(suggestions[k].toArray().at(0).toObject(), expected.answerLineIds[k], c);
        }
        // The last turn is checked like the others but not answered: there is no turn to move to.
        if (last)
            break;

        // A miss first: the bot says its fallback line and the turn stays.
        Answer miss = analyze(c.bot, c.target, c.mother, QStringLiteral("qwerty"), int(i), QStringLiteral("alice"));
        ASSERT_EQ(miss.status, 200) << miss.body.constData();
        ASSERT_TRUE(miss.json.contains("fallback")) << miss.body.constData();
        EXPECT_FALSE(miss.json.contains("success"));
        // The fallback's outputs hold the script's fallback line alone, without the turn's own
        // lines again.
        EXPECT_EQ(outputIds(field(miss.json, "fallback.outputs").toArray()), QList<int>({script->fallbackLineId}));
        EXPECT_FALSE(field(miss.json, "fallback.output_matched").toBool());

        // Then the last suggestion, as the learner would say it.
        const QJsonObject said = suggestions.last().toArray().at(0).toObject();
        // Sent with the same index as the miss. Its success, and item_index i + 1 at the top of
        // the next pass, show that the miss did not move the conversation.
        answer = analyze(c.bot, c.target, c.mother, said["text_t"].toString(), int(i), QStringLiteral("alice"));
        ASSERT_EQ(answer.status, 200) << answer.body.constData();
        turn = answer.json["success"].toObject();
        // The input was the target text, so that text is what comes back as the match, not the
        // phonetic form.
        EXPECT_EQ(turn["match"].toString(), said["text_t"].toString());
        EXPECT_EQ(turn["match_ids"].toArray(), QJsonArray{said["output_id"]});
    }

    // Nothing follows the end.
    const Answer after = analyze(c.bot, c.target, c.mother, QStringLiteral("hello"), int(script->turns.size() - 1), QStringLiteral("alice"));
    // The index sent is that of the last turn, so it lies within the script. The refusal comes
    // from the conversation being over, and not from a bad index.
    EXPECT_EQ(after.status, 400);
    EXPECT_TRUE(after.json.contains("errors"));
}

// Each row takes another bot and another target language, so the three scripts are all played
// through once.
const ConversationCase kConversations[] = {
    {"FriendInKoreanForSpanish", 1, LanguageTable::kKorean, LanguageTable::kSpanish},
    {"WaiterInArabicForItalian", 2, LanguageTable::kArabic, LanguageTable::kItalian}, // Italian has no texts in the course
    {"NeighbourInAmericanForJapanese", 3, LanguageTable::kAmericanEnglish, LanguageTable::kJapanese},
};

INSTANTIATE_TEST_SUITE_P(Chatbot, WholeConversation, ::testing::ValuesIn(kConversations),
                         [](const auto &row) { return std::string(row.param.name); });

// ----- Matching the learner's answer to bot 1's first turn ("Hi! I'm Tom."), whose answers are
// "Hello, Tom! I'm Anna." (5162) and "Hello!" (8103).

struct MatchCase
{
    const char *name;
    int target;
    const char *input;
    int matchedId;       // 0: a fallback
    // The matching form as the course writes it, not as the learner typed it: the text, or the
    // phonetic form if that is what matched.
    const char *reading; // the "match" shown for it
    bool outputMatched;  // a fallback's "output_matched"
};

// A class of its own because its rows are of another type than those of WholeConversation.
class Matching : public ChatbotTest, public ::testing::WithParamInterface<MatchCase>
{
};

TEST_P(Matching, ByNormalisedTextOrPhoneticForm)
{
    const MatchCase &c = GetParam();
    // No start comes first and no account is named, so the index 0 sent here picks the turn.
    const Answer answer = analyze(1, c.target, LanguageTable::kEnglish, QString::fromUtf8(c.input), 0);
    ASSERT_EQ(answer.status, 200) << answer.body.constData();
    if (c.matchedId == 0) {
        ASSERT_TRUE(answer.json.contains("fallback")) << answer.body.constData();
        // A fallback names the turn it stays on, while the match below moves from 0 to 1.
        EXPECT_EQ(field(answer.json, "fallback.item_index").toInt(), 0);
        EXPECT_EQ(field(answer.json, "fallback.output_matched").toBool(), c.outputMatched);
        return;
    }
    ASSERT_TRUE(answer.json.contains("success")) << answer.body.constData();
    EXPECT_EQ(field(answer.json, "success.match_ids").toArray(), QJsonArray{c.matchedId});
    EXPECT_EQ(field(answer.json, "success.match").toString(), QString::fromUtf8(c.reading));
    EXPECT_EQ(field(answer.json, "success.item_index").toInt(), 1);
}

const MatchCase kMatchCases[] = {
    {"AsWritten", LanguageTable::kEnglish, "Hello, Tom! I'm Anna.", 5162, "Hello, Tom! I'm Anna.", false},
    {"UpperCase", LanguageTable::kEnglish, "HELLO, TOM! I'M ANNA.", 5162, "Hello, Tom! I'm Anna.", false},
    {"NoPunctuation", LanguageTable::kEnglish, "hello tom im anna", 5162, "Hello, Tom! I'm Anna.", false},
    {"ExtraSpaces", LanguageTable::kEnglish, "  Hello,   Tom!\tI'm  Anna ", 5162, "Hello, Tom! I'm Anna.", false},
    {"TheOtherAnswer", LanguageTable::kEnglish, "hello", 8103, "Hello!", false},
    {"SpanishMarks", LanguageTable::kSpanish, "¡hola!", 8103, "¡Hola!", false},
    {"FullWidthPunctuation", LanguageTable::kJapanese, "こんにちは、トムさん!アンナです", 5162, "こんにちは、トムさん！アンナです。", false},
    {"PhoneticForm", LanguageTable::kKorean, "Annyeonghaseyo, Tom ssi! Jeoneun annayeyo.", 5162, "annyeonghaseyo, tom ssi! jeoneun annayeyo.", false},
    {"PhoneticWithoutItsMarks", LanguageTable::kArabic, "marhaban ya tum ana ana", 5162, "marḥaban yā tūm! ana ānā.", false},
    {"TargetScript", LanguageTable::kArabic, "مرحبا", 8103, "مرحبا!", false},
    {"Miss", LanguageTable::kEnglish, "goodbye", 0, "", false},
    {"OnlyPartOfAnAnswer", LanguageTable::kEnglish, "Hello, Tom", 0, "", false},
    {"OnlyPunctuation", LanguageTable::kEnglish, "?!", 0, "", false},
    {"AnotherLanguagesText", LanguageTable::kSpanish, "Hello, Tom! I'm Anna.", 0, "", false},
    {"RepeatsTheBot", LanguageTable::kEnglish, "hi, i'm tom", 0, "", true},
};

INSTANTIATE_TEST_SUITE_P(Chatbot, Matching, ::testing::ValuesIn(kMatchCases),
                         [](const auto &row) { return std::string(row.param.name); });

// ----- The emoji of a turn: its code points in hex joined by "-".

TEST_F(ChatbotTest, EmojiIsSentAsItsHexCodePoints)
{
    struct Case
    {
        // Shown in failure messages and not used as a test name, so it may contain spaces.
        const char *name;
        int bot;
        int fromTurn; // -1: the start; else the turn answered with its first suggestion
        const char *emoji;
    };
    // The values are code points, not UTF-16 units. U+1F44B is stored in a QString as the pair
    // D83D DC4B but must be sent as "1F44B". In the joined sequence the joiner 200D and the
    // selector FE0F stay in, in their order.
    const Case cases[] = {
        {"one code point beyond the first plane", 1, -1, "1F44B"},
        {"one code point of the first plane", 2, -1, "2615"},
        {"a joined sequence with a variation selector", 3, 1, "1F3C3-200D-2642-FE0F"},
    };
    for (const Case &c : cases) {
        QJsonObject turn;
        if (c.fromTurn < 0) {
            turn = start(c.bot, LanguageTable::kEnglish, LanguageTable::kEnglish).json["success"].toObject();
        } else {
            // The reply to an answer carries the turn that follows. With fromTurn 1 the first
            // suggestion of turn 1 is sent, and the emoji checked is that of turn 2.
            const int answerId = course().chatbot(c.bot)->turns[c.fromTurn].answerLineIds.first();
            turn = analyze(c.bot, LanguageTable::kEnglish, LanguageTable::kEnglish, course().text(answerId, "en")->text, c.fromTurn).json["success"].toObject();
        }
        EXPECT_EQ(turn["emoji"].toString(), QLatin1String(c.emoji)) << c.name;
    }
}

// ----- "bot_type" for the pairs the A/B file lists.

TEST_F(ChatbotTest, BotTypeOnlyForTheListedBotsAndTargetLanguages)
{
    struct Case
    {
        const char *name;
        int bot;
        int target;
        // Whether the reply must have a "bot_type" at all; its value is not compared.
        bool typed;
    };
    // Bot and target count as a pair: Japanese is listed for bot 2 but not for bot 1.
    const Case cases[] = {
        {"listed: bot 1 in Arabic", 1, LanguageTable::kArabic, true},
        {"listed: bot 2 in Japanese", 2, LanguageTable::kJapanese, true},
        {"bot 1 in Japanese", 1, LanguageTable::kJapanese, false},
        {"bot 2 in English", 2, LanguageTable::kEnglish, false},
        {"bot 3 in Korean", 3, LanguageTable::kKorean, false},
    };
    for (const Case &c : cases) {
        const Answer answer = start(c.bot, c.target, LanguageTable::kSpanish, QStringLiteral("alice"));
        ASSERT_EQ(answer.status, 200) << c.name;
        // The member stands beside "success" at the top of the reply, not inside it, and its
        // absence leaves the turn itself unaffected.
        EXPECT_EQ(answer.json.contains("bot_type"), c.typed) << c.name;
        EXPECT_TRUE(answer.json.contains("success")) << c.name;
    }
}

// ----- The conversation kept per account and bot.

TEST_F(ChatbotTest, EachAccountAndBotHasItsOwnConversationUntilTheStoreIsReset)
{
    // The two answers tell the turns apart: the second turn's answer succeeds just when the server
    // takes the conversation to be at turn 1. That holds as long as the course doesn't accept it
    // at the first turn too.
    const QString secondTurnAnswer = course().text(course().chatbot(1)->turns[1].answerLineIds.first(), "en")->text;
    const QString firstTurnAnswer = course().text(course().chatbot(1)->turns[0].answerLineIds.first(), "en")->text;
    ASSERT_EQ(start(1, LanguageTable::kEnglish, LanguageTable::kEnglish, QStringLiteral("alice")).status, 200);
    ASSERT_EQ(start(1, LanguageTable::kEnglish, LanguageTable::kEnglish, QStringLiteral("bob")).status, 200);
    ASSERT_EQ(start(2, LanguageTable::kEnglish, LanguageTable::kEnglish, QStringLiteral("alice")).status, 200);
    // Moves Alice's conversation with bot 1 to turn 1; the other two stay at turn 0.
    ASSERT_TRUE(analyze(1, LanguageTable::kEnglish, LanguageTable::kEnglish, firstTurnAnswer, 0, QStringLiteral("alice")).json.contains("success"));

    // The account's conversation decides the turn, whatever the app sends back.
    Answer alice = analyze(1, LanguageTable::kEnglish, LanguageTable::kEnglish, secondTurnAnswer, 0, QStringLiteral("alice"));
    // The index sent was 0, yet the answer to turn 1 matched and led to turn 2, so the kept turn
    // was used.
    EXPECT_EQ(field(alice.json, "success.item_index").toInt(), 2) << alice.body.constData();
    // Bob and Alice's other bot are still at their first turn.
    EXPECT_TRUE(analyze(1, LanguageTable::kEnglish, LanguageTable::kEnglish, secondTurnAnswer, 1, QStringLiteral("bob")).json.contains("fallback"));
    // This is an answer for bot 1 sent to bot 2, so it misses. It also leaves Alice's conversation
    // with bot 1 as it was.
    EXPECT_TRUE(analyze(2, LanguageTable::kEnglish, LanguageTable::kEnglish, secondTurnAnswer, 1, QStringLiteral("alice")).json.contains("fallback"));

    // Starting again goes back to the first turn.
    ASSERT_EQ(start(1, LanguageTable::kEnglish, LanguageTable::kEnglish, QStringLiteral("alice")).status, 200);
    // Index 1 would make this answer right. The fallback shows that the start put the kept turn
    // back to 0.
    EXPECT_TRUE(analyze(1, LanguageTable::kEnglish, LanguageTable::kEnglish, secondTurnAnswer, 1, QStringLiteral("alice")).json.contains("fallback"));
    // The reverse check: the first turn's answer succeeds although the index sent is 1. It also
    // moves the kept turn to 1, which the check after the reset relies on.
    ASSERT_TRUE(analyze(1, LanguageTable::kEnglish, LanguageTable::kEnglish, firstTurnAnswer, 1, QStringLiteral("alice")).json.contains("success"));

    // A reset forgets every conversation: the turn the app sends back is all there is.
    ASSERT_TRUE(server->store().reset());
    // Were the conversation still kept at turn 1, this answer would succeed. The lookup is a
    // function on the router and not in the store, so the cookie still names Alice after the
    // reset.
    EXPECT_TRUE(analyze(1, LanguageTable::kEnglish, LanguageTable::kEnglish, secondTurnAnswer, 0, QStringLiteral("alice")).json.contains("fallback"));
    EXPECT_TRUE(analyze(1, LanguageTable::kEnglish, LanguageTable::kEnglish, firstTurnAnswer, 0, QStringLiteral("alice")).json.contains("success"));
}

// ----- Requests the server refuses.

TEST_F(ChatbotTest, BadRequestsAreRefusedWithErrors)
{
    struct Case
    {
        const char *name;
        const char *path;
        const char *body;
    };
    // The target language must have course texts, while the mother language must merely exist: 3
    // is refused as a target, yet Italian, which has no texts either, is accepted as a mother
    // language above. A blank answer is refused here, unlike "?!" in Matching, which gets a
    // fallback. Leaving out item_index is an error because no conversation is there to supply the
    // turn.
    const Case cases[] = {
        {"broken JSON", "start", R"({"bot_id": 1,)"},
        {"not an object", "start", R"([1, 2])"},
        {"bot id as text", "start", R"({"bot_id": "1", "mother_lang": 1, "target_lang": 1})"},
        {"bot id with a fraction", "start", R"({"bot_id": 1.5, "mother_lang": 1, "target_lang": 1})"},
        {"no target language", "start", R"({"bot_id": 1, "mother_lang": 1})"},
        {"unknown bot", "start", R"({"bot_id": 9, "mother_lang": 1, "target_lang": 1})"},
        {"target language without course texts", "start", R"({"bot_id": 1, "mother_lang": 1, "target_lang": 3})"},
        {"no such mother language", "start", R"({"bot_id": 1, "mother_lang": 6, "target_lang": 1})"},
        {"no answer", "analyze", R"({"bot_id": 1, "mother_lang": 1, "target_lang": 1, "item_index": 0})"},
        {"empty answer", "analyze", R"({"bot_id": 1, "mother_lang": 1, "target_lang": 1, "item_index": 0, "user_input": " "})"},
        {"answer as a number", "analyze", R"({"bot_id": 1, "mother_lang": 1, "target_lang": 1, "item_index": 0, "user_input": 5})"},
        {"no turn and no conversation", "analyze", R"({"bot_id": 1, "mother_lang": 1, "target_lang": 1, "user_input": "hello"})"},
        {"turn beyond the script", "analyze", R"({"bot_id": 1, "mother_lang": 1, "target_lang": 1, "item_index": 40, "user_input": "hello"})"},
        {"negative turn", "analyze", R"({"bot_id": 1, "mother_lang": 1, "target_lang": 1, "item_index": -1, "user_input": "hello"})"},
    };
    for (const Case &c : cases) {
        // The bodies are sent as raw bytes because the broken ones could not be built as a
        // QJsonObject.
        const Answer answer = send("POST", QStringLiteral("/v1/ios/chatbot/") + QLatin1String(c.path), QByteArray(c.body));
        EXPECT_EQ(answer.status, 400) << c.name;
        EXPECT_TRUE(answer.json.contains("errors")) << c.name;
    }
    // None of the refused requests may leave a conversation behind. The store hands the count back
    // as text, hence the comparison with "0".
    EXPECT_EQ(server->store().value(QStringLiteral("SELECT count(*) FROM chatbot_conversation")), QStringLiteral("0"));
}

TEST_F(ChatbotTest, WithoutACourseTheChatbotsAreUnavailable)
{
    // Replaces the server that SetUp opened with the course.
    open(options(media.path(), QString()));
    const Answer answer = start(1, LanguageTable::kEnglish, LanguageTable::kEnglish);
    // The same request gets 200 when a course is loaded, so the status blames the server's state
    // (503) and not the request (400).
    EXPECT_EQ(answer.status, 503);
    EXPECT_TRUE(answer.json.contains("errors"));
}

// ----- The spoken lines the outputs name.

class SpokenLines : public ChatbotTest
{
protected:
    void SetUp() override
    {
        // Opens a first server on the plain media folder; the last line of this SetUp replaces it
        // once the files are in place.
        ChatbotTest::SetUp();
        // The media folder sits inside a folder that also holds a file the server must never hand out.
        ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("media/speech/lesson_ko"))));
        ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("media/speech/cache"))));
        // Lies one level above the media folder, where a path that climbs far enough would find
        // it.
        write(outside.filePath(QStringLiteral("secret.txt")), kSecret);
        write(outside.filePath(QStringLiteral("media/speech/lesson_ko/5161.mp3")), kAudio);
        // The file really exists, so a 404 for it comes from the folder it is in and not from a
        // missing file.
        write(outside.filePath(QStringLiteral("media/speech/cache/5161.mp3")), kAudio);
        // The link's own path is a proper one, with the right folder and ending; just what it
        // points to lies outside.
        ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("secret.txt")), outside.filePath(QStringLiteral("media/speech/lesson_ko/link.mp3"))));
        open(options(outside.filePath(QStringLiteral("media")), kCourse));
    }

    // The file is closed, and so flushed, when the function returns, before a server reads it.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static constexpr const char *kSecret = "the secret";
    // Compared byte for byte and never played, so it need not be real audio.
    static constexpr const char *kAudio = "ID3 spoken line";
    QTemporaryDir outside;
};

TEST_F(SpokenLines, TheAudioKeyOfAnOutputIsServed)
{
    const Answer turn = start(1, LanguageTable::kKorean, LanguageTable::kEnglish);
    const QString key = field(turn.json, "success.outputs.0.audio").toString();
    // Ties the key to the file SetUp wrote; with another key the request below would find nothing.
    ASSERT_EQ(key, QStringLiteral("speech/lesson_ko/5161.mp3"));
    Request request;
    request.method = "GET";
    // The key has no leading slash, but a request path needs one.
    request.path = QLatin1Char('/') + key;
    const Reply reply = server->handle(request);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, QByteArray(kAudio));
    EXPECT_EQ(reply.contentType, QByteArray("audio/mpeg"));
}

TEST_F(SpokenLines, NoPathReachesAFileOutsideTheFolderOfSpokenLines)
{
    // From the media folder, "speech/lesson_ko/../../../secret.txt" goes up to speech, then to
    // media, then to the folder around it, and so names the real secret.txt. The paths go to
    // handle() exactly as written, with no decoding on the way.
    const char *const paths[] = {
        "/speech/lesson_ko/..",
        "/speech/../secret.txt",
        "/speech/lesson_ko/../../../secret.txt",
        "/speech/lesson_ko/link.mp3",         // a link out of the folder
        "/speech/cache/5161.mp3",             // not a folder of spoken lines
        "/speech/lesson_ko/..\\..\\secret.txt",
        "/speech/lesson_ko/nothing.mp3",
    };
    for (const char *path : paths) {
        Request request;
        request.method = "GET";
        request.path = QString::fromUtf8(path);
        const Reply reply = server->handle(request);
        // A refused path gets the same status as a file that doesn't exist, so the reply doesn't
        // tell the two apart.
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_FALSE(reply.body.contains(kSecret)) << path;
    }
}

// The HTTP side decodes the path before routing: escaped dots and slashes must not climb out either.
TEST_F(SpokenLines, EscapedTraversalOverHttpIsRefused)
{
    QString error;
    ASSERT_TRUE(server->listen(&error)) << error.toStdString();
    // One whole reply (head and Content-Length bytes of body) to a raw request line.
    const auto get = [&](const QByteArray &path) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        QByteArray received;
        // A reply may arrive in several pieces, so each is appended and the condition below looks
        // at all the bytes so far.
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        // Written by hand so that the escapes reach the server unchanged; a client that builds the
        // URL itself might rewrite the path. The socket holds the bytes back until it is
        // connected.
        socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        waitFor([&] {
            const qsizetype headEnd = received.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return false;
            // Header names may come in any case, so the search runs on a lower-case copy.
            const QByteArray head = received.left(headEnd).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // "content-length:" is 15 characters long, so the number starts at at + 15 and ends at
            // the line break. For "content-length: 15" this cuts out " 15", which is trimmed and
            // read as 15. Without the header the body counts as empty.
            const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            // The 4 is the blank line's "\r\n\r\n", which ends the head and isn't part of the
            // length.
            return received.size() >= headEnd + 4 + length;
        });
        return received;
    };
    // Fetching a real line first shows that the server and this small client work, so the 404s
    // below are real refusals.
    const QByteArray served = get("/speech/lesson_ko/5161.mp3");
    EXPECT_TRUE(served.startsWith("HTTP/1.1 200")) << served.left(40).constData();
    EXPECT_TRUE(served.endsWith(kAudio));
    // Decoded, the first path is "/speech/lesson_ko/../../../secret.txt", which names the real
    // file. The rows mix escaped dots, escaped slashes and both cases of the hex digits.
    for (const QByteArray &path : {QByteArray("/speech/lesson_ko/%2e%2e%2f%2e%2e%2f%2e%2e%2fsecret.txt"), QByteArray("/speech/%2e%2e/secret.txt"),
                                   QByteArray("/speech/lesson_ko/..%2F..%2F..%2Fsecret.txt"), QByteArray("/speech/lesson_ko/%2e%2e")}) {
        const QByteArray received = get(path);
        EXPECT_TRUE(received.startsWith("HTTP/1.1 404")) << path.constData() << ": " << received.left(40).constData();
        // Searches the whole reply, head included.
        EXPECT_FALSE(received.contains(kSecret)) << path.constData();
    }
}

} // namespace
