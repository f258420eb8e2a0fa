/*
 * Plays scripted chatbot conversations over HTTP and serves the audio files its replies name.
 * installChatbot loads the course once and shares it with the route handlers, which read it but do
 * not change it. Both POST handlers first pass through readConversation, which checks the body and
 * resolves the bot and the languages, and build a turn with turnReply. For a request with an
 * account, a row in chatbot_conversation carries the turn between requests: start writes 0,
 * analyze reads it, matches the answer against that turn's lines and writes the next number.
 */
#include "devserver/Chatbot.h"

#include "devserver/Server.h"
#include "store/schema/CourseSource.h"
#include "store/schema/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace devserver {

namespace {

// Recognition errors in a row after which the app lets the learner type instead.
constexpr int kBotErrorCount = 3;

// Filled by installChatbot before the routes are added, then held by their lambdas and passed to
// the handlers as const.
struct Chatbots
{
    Course course;
    // False both without a course folder and after a failed load. The two POST handlers then
    // answer 503, while spokenLine does not look at it and can still serve audio.
    bool courseLoaded = false;
    QSet<QPair<int, int>> typedPairs; // (bot, target language)
    QString mediaDir;
};

// The languages of one request: the target's texts come from the course; a mother language the
// course has no texts in reads English.
struct Languages
{
    // Echoed in the replies as the app sent it, even when motherTag has fallen back to "en".
    int motherId = 0;
    QString targetTag;
    QString motherTag;
};

// Gives an empty string for an unknown id, which readConversation turns into a 400. The length is
// passed along so that the conversion does not look for a terminating zero.
QString tagOf(int languageId)
{
    const LanguageTable::Row *row = LanguageTable::find(languageId);
    return row ? QString::fromUtf8(row->languageTagName.data(), qsizetype(row->languageTagName.size())) : QString();
}

// ----- The script's lines as the app reads them.

// The audio of a line as the media builder names it: the word's own file or "<id>.mp3", in the
// target language's folder of spoken lines.
QString audioKey(const Course &course, int wordId, const QString &tag)
{
    // Word 812 without a file name of its own, in "de", gives "speech/lesson_de/812.mp3". The
    // "speech" and "lesson_" parts have to agree with the GET route and the prefix check in
    // spokenLine.
    const auto word = course.words.constFind(wordId);
    const QString name = word != course.words.cend() && !word->audio.isEmpty() ? word->audio : QStringLiteral("%1.mp3").arg(wordId);
    return QStringLiteral("speech/lesson_%1/%2").arg(tag, name);
}

// A text the course lacks becomes an empty string, so the object has the same keys for every line
// and language.
QJsonObject output(const Course &course, int wordId, const Languages &languages)
{
    const CourseText *target = course.text(wordId, languages.targetTag);
    const CourseText *mother = course.text(wordId, languages.motherTag);
    const CourseText *english = course.text(wordId, QStringLiteral("en"));
    const QString targetText = target ? target->text : QString();
    // Languages without a romanised spelling show their own text in phonetic mode too.
    const QString phonetic = target && !target->phonetic.isEmpty() ? target->phonetic : targetText;
    return QJsonObject{
        {QStringLiteral("output_id"), wordId},
        {QStringLiteral("audio"), audioKey(course, wordId, languages.targetTag)},
        {QStringLiteral("text_t"), targetText},
        {QStringLiteral("phonetic"), phonetic},
        {QStringLiteral("text_m"), mother ? mother->text : QString()},
        {QStringLiteral("text_en"), english ? english->text : QString()},
    };
}

// "1F3C3-200D-2642-FE0F": every code point of the emoji in upper-case hex, joined by "-".
QString emojiCodePoints(const QString &emoji)
{
    QStringList hex;
    // Going by code points keeps an emoji above U+FFFF in one piece: a runner gives "1F3C3", not
    // the two halves of its surrogate pair. Shorter values are padded to four digits, so U+A9
    // gives "00A9".
    for (char32_t codePoint : emoji.toUcs4())
        hex << QStringLiteral("%1").arg(uint(codePoint), 4, 16, QLatin1Char('0')).toUpper();
    return hex.join(QLatin1Char('-'));
}

// One turn of a bot as the "success" object of a reply.
QJsonObject turnReply(const Course &course, const CourseChatbot &bot, int index, const Languages &languages)
{
    // The index is not checked here. start passes 0 after readConversation has refused a bot
    // without turns, and analyze passes a number it has already found to be below the turn count.
    const CourseChatbotTurn &turn = bot.turns[index];
    QJsonArray outputs;
    for (int id : turn.botLineIds)
        outputs.append(output(course, id, languages));
    // Each suggestion is an array of its own holding a single output, so two answer lines give
    // [[a], [b]], whereas the bot's lines form one flat array.
    QJsonArray suggestions;
    for (int id : turn.answerLineIds)
        suggestions.append(QJsonArray{output(course, id, languages)});
    // "end" marks the last turn: in a script of three turns it is true at index 2, since 2 + 1 ==
    // 3. analyze accepts no answer to that turn.
    QJsonObject reply{
        {QStringLiteral("item_index"), index},
        {QStringLiteral("mother_lang"), languages.motherId},
        {QStringLiteral("outputs"), outputs},
        {QStringLiteral("suggestions"), suggestions},
        {QStringLiteral("default_fallback"), output(course, bot.fallbackLineId, languages)},
        {QStringLiteral("bot_error_count"), kBotErrorCount},
        {QStringLiteral("output_matched"), false},
        {QStringLiteral("end"), index + 1 == bot.turns.size()},
    };
    if (!turn.emoji.isEmpty())
        reply.insert(QStringLiteral("emoji"), emojiCodePoints(turn.emoji));
    return reply;
}

// ----- Matching the learner's answer.

// Case, punctuation, symbols and blanks never decide a match; full-width forms (typed with an input
// method) read as their plain ones.
QString plainForm(const QString &text)
{
    // Normalising comes first so that a full-width "Ｈｅｌｌｏ！" becomes "Hello!" before the case is
    // folded and the mark dropped, leaving "hello". Accents stay, so "é" and "e" still differ.
    // Text made of punctuation alone comes out empty.
    QString plain;
    for (char32_t c : text.normalized(QString::NormalizationForm_KC).toCaseFolded().toUcs4()) {
        if (!QChar::isPunct(c) && !QChar::isSymbol(c) && !QChar::isSpace(c))
            plain.append(QString::fromUcs4(&c, 1));
    }
    return plain;
}

// A romanised spelling typed on a plain keyboard: "marhaban" for "marḥaban", "indi" for "ʿindī".
QString looseForm(const QString &text)
{
    // Decomposing splits "ḥ" into "h" and a combining dot, which can then be dropped on its own;
    // "ʿ" goes as a modifier letter. Spacing marks are kept, because in many scripts they are
    // vowels. plainForm then composes what is left and removes case and punctuation.
    QString bare;
    for (char32_t c : text.normalized(QString::NormalizationForm_KD).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing && category != QChar::Letter_Modifier)
            bare.append(QString::fromUcs4(&c, 1));
    }
    return plainForm(bare);
}

struct Match
{
    int lineId = 0;  // 0: none
    QString reading; // the line's text as the learner gave it: target text or romanised spelling
};

// Lines are tried in script order and the first match wins. The target text is compared in plain
// form, where accents count, and the romanised spelling in loose form, where they do not. analyze
// uses this for the answers of a turn and again for the bot's own lines.
Match matchLine(const Course &course, const QList<int> &lineIds, const QString &input, const QString &tag)
{
    const QString plainInput = plainForm(input);
    const QString looseInput = looseForm(input);
    // An input such as "?!" has nothing left to compare and would otherwise equal any line whose
    // plain form is empty too.
    if (plainInput.isEmpty())
        return {};
    for (int id : lineIds) {
        const CourseText *text = course.text(id, tag);
        // A line without a text in the target language cannot be matched, but the lines after it
        // still can.
        if (!text)
            continue;
        if (plainForm(text->text) == plainInput)
            return {id, text->text};
        if (!text->phonetic.isEmpty() && looseForm(text->phonetic) == looseInput)
            return {id, text->phonetic};
    }
    return {};
}

// ----- Requests.

Reply badRequest(const char *endpoint, const QString &member, const QString &message)
{
    qInfo("devserver: %s: %s: %s", endpoint, qPrintable(member), qPrintable(message));
    return Reply::errors(400, QJsonObject{{member, QJsonArray{message}}});
}

// An integer member of a JSON body; false when it is missing or no whole number.
bool intMember(const QJsonObject &body, const QString &key, int &out)
{
    // A missing key reads as undefined and a quoted "5" as a string, so both fail here. 3.0 passes
    // and 3.5 does not. The range is tested before the cast because converting a double that does
    // not fit an int is undefined; `out` keeps its value on failure.
    const QJsonValue value = body.value(key);
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (std::floor(number) != number || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    out = int(number);
    return true;
}

// What both requests carry: the bot and the languages. Fills `reply` with a 400 when one is wrong.
struct Conversation
{
    // Not null and with at least one turn whenever readConversation returns a conversation. It is
    // borrowed from the course and not freed here.
    const CourseChatbot *bot = nullptr;
    Languages languages;
};

// When this returns nothing, `reply` holds the finished answer and the caller has to send it: 503
// without a course, 400 for a wrong body or member. On success `reply` is left alone.
std::optional<Conversation> readConversation(const Chatbots &chatbots, const char *endpoint, const Request &request,
                                             QJsonObject &body, Reply &reply)
{
    if (!chatbots.courseLoaded) {
        qWarning("devserver: %s: no course is loaded, so there are no chatbots", endpoint);
        reply = Reply::error(503, QStringLiteral("the server has no course"));
        return std::nullopt;
    }
    QString error;
    const std::optional<QJsonObject> json = request.jsonBody(&error);
    if (!json) {
        reply = badRequest(endpoint, QStringLiteral("body"), error);
        return std::nullopt;
    }
    // Handed back to the caller, which reads further members from it: start the target language,
    // analyze the answer and the turn.
    body = *json;
    int botId = 0;
    int motherId = 0;
    int targetId = 0;
    // The members are checked in this order and the first wrong one ends the request, so a reply
    // names one member at a time.
    const std::pair<const char *, int *> members[] = {{"bot_id", &botId}, {"mother_lang", &motherId}, {"target_lang", &targetId}};
    for (const auto &[key, out] : members) {
        if (!intMember(body, QLatin1String(key), *out)) {
            reply = badRequest(endpoint, QLatin1String(key), QStringLiteral("a whole number is required"));
            return std::nullopt;
        }
    }
    Conversation conversation;
    conversation.bot = chatbots.course.chatbot(botId);
    // A bot with an empty script counts as unknown, since start reads turn 0 without a further
    // check.
    if (!conversation.bot || conversation.bot->turns.isEmpty()) {
        reply = badRequest(endpoint, QStringLiteral("bot_id"), QStringLiteral("no bot %1").arg(botId));
        return std::nullopt;
    }
    conversation.languages.motherId = motherId;
    conversation.languages.targetTag = tagOf(targetId);
    // A target language the course lacks is refused instead of falling back to English, as the
    // answers are matched against its texts.
    if (!chatbots.course.contentTags.contains(conversation.languages.targetTag)) {
        reply = badRequest(endpoint, QStringLiteral("target_lang"), QStringLiteral("the course has no language %1").arg(targetId));
        return std::nullopt;
    }
    const QString motherTag = tagOf(motherId);
    // An id that is in no language table row is an error; a known language that the course has no
    // texts in passes and reads English.
    if (motherTag.isEmpty()) {
        reply = badRequest(endpoint, QStringLiteral("mother_lang"), QStringLiteral("no language %1").arg(motherId));
        return std::nullopt;
    }
    conversation.languages.motherTag = chatbots.course.contentTags.contains(motherTag) ? motherTag : QStringLiteral("en");
    return conversation;
}

// Starting again resets the conversation: the table's key is the account and the bot, so the
// insert replaces the row and the turn goes back to 0.
Reply start(Server &server, const Chatbots &chatbots, Request &request)
{
    QJsonObject body;
    Reply reply;
    const std::optional<Conversation> conversation = readConversation(chatbots, "chatbot/start", request, body, reply);
    if (!conversation)
        return reply;
    const CourseChatbot &bot = *conversation->bot;
    // A start without an account (its guest is still being made) keeps no state: the app sends the
    // turn back with its answer.
    if (request.accountId != 0
        && !server.store().run(QStringLiteral("INSERT OR REPLACE INTO chatbot_conversation (account_id, bot_id, turn) VALUES (?, ?, 0)"),
                               {request.accountId, bot.id}))
        return Reply::error(500, QStringLiteral("the conversation could not be kept"));
    QJsonObject answer{{QStringLiteral("success"), turnReply(chatbots.course, bot, 0, conversation->languages)}};
    // The pairs hold language ids while Languages keeps the target's tag alone, so the id is read
    // from the body again; readConversation has already found it to be a whole number.
    if (chatbots.typedPairs.contains({bot.id, body.value(QStringLiteral("target_lang")).toInt()}))
        answer.insert(QStringLiteral("bot_type"), QStringLiteral("typed"));
    return Reply::json(answer);
}

// Judges one answer. A match moves the conversation to the next turn and returns that turn;
// anything else returns the fallback line and leaves the stored turn as it was.
Reply analyze(Server &server, const Chatbots &chatbots, Request &request)
{
    constexpr const char *endpoint = "chatbot/analyze";
    QJsonObject body;
    Reply reply;
    const std::optional<Conversation> conversation = readConversation(chatbots, endpoint, request, body, reply);
    if (!conversation)
        return reply;
    const CourseChatbot &bot = *conversation->bot;
    const QJsonValue input = body.value(QStringLiteral("user_input"));
    // Blank text is an error, but a lone "?" passes here and ends in the fallback, because
    // matchLine finds nothing to compare in it.
    if (!input.isString() || input.toString().trimmed().isEmpty())
        return badRequest(endpoint, QStringLiteral("user_input"), QStringLiteral("a text is required"));

    // The account's conversation decides the turn; without one (no account, or a start made before
    // the account existed) the turn the app sends back does.
    int turn = -1;
    // With a stored turn, "item_index" is not read at all and may be missing or out of step.
    const QString stored = request.accountId == 0
        ? QString()
        : server.store().value(QStringLiteral("SELECT turn FROM chatbot_conversation WHERE account_id = ? AND bot_id = ?"),
                               {request.accountId, bot.id});
    if (!stored.isEmpty())
        turn = stored.toInt();
    else if (!intMember(body, QStringLiteral("item_index"), turn))
        return badRequest(endpoint, QStringLiteral("item_index"), QStringLiteral("a whole number is required"));
    // Applies to a stored turn as well as to a sent one, and keeps the access to bot.turns below
    // within bounds.
    if (turn < 0 || turn >= bot.turns.size())
        return badRequest(endpoint, QStringLiteral("item_index"), QStringLiteral("bot %1 has no turn %2").arg(bot.id).arg(turn));
    // The last turn has nothing to follow it. Of three turns, 0 and 1 can be answered and 2 is
    // refused, so turn + 1 is a valid index further down.
    if (turn + 1 == bot.turns.size())
        return badRequest(endpoint, QStringLiteral("item_index"), QStringLiteral("the conversation has ended"));

    const CourseChatbotTurn &current = bot.turns[turn];
    const Match match = matchLine(chatbots.course, current.answerLineIds, input.toString(), conversation->languages.targetTag);
    if (match.lineId == 0) {
        // The bot says its fallback line and the turn stays; an answer that repeats what the bot
        // said is told apart, so the app points the learner to the suggestions instead.
        const bool repeatsBot = matchLine(chatbots.course, current.botLineIds, input.toString(), conversation->languages.targetTag).lineId != 0;
        // "end" can be a fixed false because the last turn was refused above.
        return Reply::json(QJsonObject{{QStringLiteral("fallback"), QJsonObject{
            {QStringLiteral("item_index"), turn},
            {QStringLiteral("outputs"), QJsonArray{output(chatbots.course, bot.fallbackLineId, conversation->languages)}},
            {QStringLiteral("output_matched"), repeatsBot},
            {QStringLiteral("end"), false},
        }}});
    }
    const int next = turn + 1;
    // The new turn is stored before the reply is built, so the app is not shown a turn the store
    // failed to keep.
    if (request.accountId != 0
        && !server.store().run(QStringLiteral("INSERT OR REPLACE INTO chatbot_conversation (account_id, bot_id, turn) VALUES (?, ?, ?)"),
                               {request.accountId, bot.id, next}))
        return Reply::error(500, QStringLiteral("the conversation could not be kept"));
    QJsonObject success = turnReply(chatbots.course, bot, next, conversation->languages);
    // The match belongs to the turn just answered, while the rest of the object, "item_index"
    // included, describes the next one.
    success.insert(QStringLiteral("match"), match.reading);
    success.insert(QStringLiteral("match_ids"), QJsonArray{match.lineId});
    return Reply::json(QJsonObject{{QStringLiteral("success"), success}});
}

// ----- Spoken lines.

Reply spokenLine(const Chatbots &chatbots, const Request &request)
{
    const QString folder = request.captures.value(0);
    const QString file = request.captures.value(1);
    // Every refusal gives the same 404; the reason goes to the log alone.
    const auto refused = [&](const char *why) {
        qInfo("devserver: %s: %s", qPrintable(request.path), why);
        return Reply::notFound();
    };
    if (chatbots.mediaDir.isEmpty())
        return refused("no media folder is served");
    // Only the folders of spoken lines, and no name that climbs out of them.
    for (const QString &part : {folder, file}) {
        // Whole parts are compared, so a name like "a..b.mp3" passes. The backslash is refused
        // because Windows takes it as a separator.
        if (part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char('\\')) || part.contains(QChar(0)))
            return refused("refused: the path leaves the media folder");
    }
    if (!folder.startsWith(QLatin1String("lesson_")))
        return refused("no such spoken line");
    // The canonical path has its links resolved and is empty if the folder does not exist. An
    // empty root has to be refused below, since the prefix would shrink to "/" and fit any
    // absolute path. The slash added to the root keeps "/srv/media-old" from passing as part of
    // "/srv/media".
    const QString root = QFileInfo(chatbots.mediaDir).canonicalFilePath();
    const QFileInfo info(QDir(chatbots.mediaDir).filePath(QStringLiteral("speech/%1/%2").arg(folder, file)));
    if (!info.isFile())
        return refused("no such spoken line");
    // A link inside the folder may still point out of it.
    if (root.isEmpty() || !info.canonicalFilePath().startsWith(root + QLatin1Char('/')))
        return refused("refused: the file lies outside the media folder");
    // Opens the resolved path that was just compared with the root, not the one put together from
    // the request.
    QFile audio(info.canonicalFilePath());
    if (!audio.open(QIODevice::ReadOnly))
        return refused("the spoken line cannot be read");
    // The type follows the requested name and its case: "a.MP3" is sent as
    // "application/octet-stream".
    return Reply::bytes(audio.readAll(), file.endsWith(QLatin1String(".mp3")) ? "audio/mpeg" : "application/octet-stream");
}

// ----- Set-up.

QSet<QPair<int, int>> readTypedPairs(const QString &path)
{
    // A file that cannot be read or has the wrong form gives an empty set and a warning; start
    // then leaves out "bot_type" and the conversations work as usual.
    QSet<QPair<int, int>> pairs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("devserver: chatbot: %s: %s; no bot answers by typing", qPrintable(path), qPrintable(file.errorString()));
        return pairs;
    }
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    // After a parse error the document is empty and this value undefined, so the check below
    // covers bad JSON and a missing list alike.
    const QJsonValue list = document.object().value(QStringLiteral("chatbotTyped"));
    if (parse.error != QJsonParseError::NoError || !list.isArray()) {
        qWarning("devserver: chatbot: %s: wants \"chatbotTyped\": [{\"bot_id\": n, \"target_lang\": n}, ...]}", qPrintable(path));
        return pairs;
    }
    for (const QJsonValue &entry : list.toArray()) {
        int bot = 0;
        int target = 0;
        // A bad entry is skipped without losing the others, and a pair listed twice is kept once.
        if (intMember(entry.toObject(), QStringLiteral("bot_id"), bot) && intMember(entry.toObject(), QStringLiteral("target_lang"), target))
            pairs.insert({bot, target});
        else
            qWarning("devserver: chatbot: %s: an entry without \"bot_id\" and \"target_lang\" is left out", qPrintable(path));
    }
    return pairs;
}

} // namespace

// The handlers keep a reference to `server`, which therefore has to outlive the routes. The course
// and the typed pairs are read here once, so later changes to their files do not show until this
// runs again.
void installChatbot(Server &server)
{
    auto chatbots = std::make_shared<Chatbots>();
    const Options &options = server.options();
    chatbots->mediaDir = options.mediaDir;
    chatbots->typedPairs = readTypedPairs(QStringLiteral(ZENTRA_DEVSERVER_AB_TESTS));
    QStringList errors;
    if (!options.courseDir.isEmpty())
        chatbots->courseLoaded = CourseSource::loadFolder(options.courseDir, chatbots->course, errors);
    // The routes are added even without a course, so the app gets a 503 that says why instead of
    // an unknown path.
    if (!chatbots->courseLoaded)
        qWarning("devserver: chatbot: no course in \"%s\" (%s); chatbot requests get 503", qPrintable(options.courseDir),
                 qPrintable(errors.value(0, QStringLiteral("no course folder given"))));

    // The primary key allows one row per account and bot, which the INSERT OR REPLACE statements
    // of start and analyze rely on.
    server.store().addSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS chatbot_conversation (account_id INTEGER NOT NULL, "
                                             "bot_id INTEGER NOT NULL, turn INTEGER NOT NULL, PRIMARY KEY (account_id, bot_id))")});
    server.router().add("POST", QStringLiteral("/v1/ios/chatbot/start"), Access::Open,
                        [&server, chatbots](Request &request) { return start(server, *chatbots, request); });
    server.router().add("POST", QStringLiteral("/v1/ios/chatbot/analyze"), Access::Open,
                        [&server, chatbots](Request &request) { return analyze(server, *chatbots, request); });
    server.router().add("GET", QStringLiteral("/speech/{folder}/{file}"), Access::Open,
                        [chatbots](Request &request) { return spokenLine(*chatbots, request); });
}

} // namespace devserver
