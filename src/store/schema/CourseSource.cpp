/*
 * Reads a language course from text files into a Course, completes it and checks it. Reader goes
 * through one file line by line: a line without indentation carries a keyword and may open a
 * block, and the indented lines after it fill that block. All files add to the same Course and
 * error list, so finish() has to run after the last parse(): it turns verb sources into ordinary
 * words and may need pronouns given in another file. validate() comes last, because it looks at
 * the words and verb blocks that finish() made; it changes nothing and returns the problems as
 * text.
 */
#include "store/schema/CourseSource.h"

#include "store/schema/ContentSchema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// The persons of one tense. Pronoun lists, verb forms and the word ids inside a verb block are all
// counted with this number, so they have to change together.
constexpr int kPersons = ContentSchema::kFormsPerTense;

// Compares with the tags of the schema, case included. A tag can be known here and still be no
// content language of the course; validate() tests that separately.
bool isKnownTag(const QString &tag)
{
    for (auto known : ContentSchema::kLanguageTags) {
        // The length is passed along because a string_view does not promise a terminating zero.
        if (tag == QLatin1String(known.data(), qsizetype(known.size())))
            return true;
    }
    return false;
}

bool isQuizType(int type)
{
    // 8 is a gap in the numbering: a quiz of type 8 is read without complaint and then reported by
    // checkQuiz().
    return (type >= 0 && type <= 7) || (type >= 9 && type <= 11);
}

// For these types checkQuiz() demands a picture for the quiz word and for each of the other words.
bool isPictureQuizType(int type)
{
    return type == 0 || type == 6 || type == 7 || type == 9;
}

// "text | phonetic | label": the parts after the text are optional.
CourseText parseText(const QString &value)
{
    // value() gives an empty string for a part that is not there, so "hola" yields a text with
    // empty phonetic and label, and "a | b" fills the first two. Parts after the third are
    // ignored.
    const QStringList parts = value.split(QLatin1Char('|'));
    CourseText text;
    text.text = parts.value(0).trimmed();
    text.phonetic = parts.value(1).trimmed();
    text.label = parts.value(2).trimmed();
    return text;
}

// On failure `out` becomes 0, since toInt() returns 0 then. Callers that parse straight into the
// course or into a new entry must therefore test the result and not count on the old value.
bool parseInt(const QString &s, int &out)
{
    bool ok = false;
    out = s.trimmed().toInt(&ok);
    return ok;
}

// Exercises of a lesson and lines of a conversation are numbered id * 100 + position (from 1): at
// most 99 of them, and ids small enough for those numbers to fit an int.
constexpr int kMaxItemsPerUnit = 99;
// With a 32-bit int this is 21474835: exercise 99 of that lesson gets number 2147483599, which
// still fits, while the next lesson id would pass the limit of 2147483647.
constexpr int kMaxUnitId = (std::numeric_limits<int>::max() - kMaxItemsPerUnit) / 100;

// Keeps "no number at all" apart from "a number, but too small or too large", so that unitIdOf()
// can give the author the message that fits.
enum class Number { Ok, NotANumber, OutOfRange };

// A whole number from low to high. Digits beyond even 64 bits are out of range, not "no number".
Number parseNumber(const QString &s, qint64 low, qint64 high, int &out)
{
    const QString text = s.trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok) {
        // toLongLong() fails both for words and for too many digits. The pattern separates them:
        // "99999999999999999999" is out of range, "abc" is not a number.
        static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
        return digits.match(text).hasMatch() ? Number::OutOfRange : Number::NotANumber;
    }
    if (value < low || value > high)
        return Number::OutOfRange;
    // The cast loses nothing as long as the caller's bounds lie within int, as 1 to kMaxUnitId do.
    // `out` is left alone in the other cases.
    out = int(value);
    return Number::Ok;
}

// Reads positive ids separated by commas, blanks or both, so "12, 15 18" gives three. It appends
// to `out`, which lets a list be spread over several lines, and ids before a bad piece stay in it.
// An empty string succeeds with no ids; callers that need at least one test for that themselves.
bool parseIdList(const QString &s, QList<int> &out)
{
    for (const QString &piece : s.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        int id = 0;
        if (!parseInt(piece, id) || id <= 0)
            return false;
        out.append(id);
    }
    return true;
}

// One file being read: the block the indented lines belong to.
struct Reader
{
    // None means that no block is open. An indented line is then an error.
    enum class Block { None, Category, Word, Lesson, Conversation, Verb, Chatbot };

    // Shared by the readers of all files, so duplicate checks against it also find ids that were
    // defined in an earlier file.
    Course &course;
    QStringList &errors;
    QString fileName;
    // Counts from 1, because parse() raises it before it looks at the line. Blank and comment
    // lines count too, so the numbers match a text editor.
    int lineNumber = 0;
    Block block = Block::None;
    int categoryId = 0; // the file's category: lessons and conversations belong to it
    int wordId = 0;
    // The open entries are kept as positions and not as pointers, because a list may move its
    // elements when another one is appended. Each is set just before its block is opened, so
    // indented() can use the one that belongs to `block` without a test.
    qsizetype lessonIndex = -1;
    qsizetype conversationIndex = -1;
    qsizetype categoryIndex = -1;
    qsizetype verbIndex = -1;
    qsizetype chatbotIndex = -1;

    // The place in the form "file.txt:12". Entries store it too, so that finish() and validate()
    // can still name the line after the reader is gone.
    QString origin() const { return fileName + QLatin1Char(':') + QString::number(lineNumber); }
    // Only records the message. Reading goes on, so that one run shows the author as many mistakes
    // as possible.
    void error(const QString &message) { errors.append(origin() + QStringLiteral(": ") + message); }

    void topLevel(const QString &line);
    // Lines that set something for the whole course.
    void setVersion(const QString &rest);
    void addLanguageTags(const QString &rest, QStringList &list);
    void addFallback(const QString &rest);
    void addLevel(const QString &rest);
    void addContraction(const QString &rest);
    void setDailyDates(const QString &rest);
    void addDailyList(const QString &rest);
    void addPronouns(const QString &rest);
    // Lines that start a block: the indented lines after them belong to it.
    void startCategory(const QString &rest);
    void startWord(const QString &rest);
    // Shared by lessons and conversations, whose ids follow the same rules.
    bool unitIdOf(const QString &kind, const QString &idText, const QString &usage, int &id);
    void startLesson(const QString &rest);
    void startConversation(const QString &rest);
    void startChatbot(const QString &rest);
    void startVerb(const QString &rest);
    void indented(const QString &line);
    void quizLine(const QString &line);
    void chatbotLine(const QString &key, const QString &value);
};

void Reader::topLevel(const QString &line)
{
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const QString keyword = space < 0 ? line : line.left(space);
    const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
    // Closes the previous block before the keyword is handled. If the new line then fails, the
    // indented lines below it are reported as outside a block and do not end up in the entry
    // before.
    block = Block::None;

    if (keyword == QLatin1String("version"))
        setVersion(rest);
    else if (keyword == QLatin1String("languages"))
        addLanguageTags(rest, course.contentTags);
    else if (keyword == QLatin1String("phonetic"))
        addLanguageTags(rest, course.phoneticTags);
    else if (keyword == QLatin1String("fallback"))
        addFallback(rest);
    else if (keyword == QLatin1String("level"))
        addLevel(rest);
    else if (keyword == QLatin1String("contraction"))
        addContraction(rest);
    else if (keyword == QLatin1String("daily_dates"))
        setDailyDates(rest);
    else if (keyword == QLatin1String("daily"))
        addDailyList(rest);
    else if (keyword == QLatin1String("pronouns"))
        addPronouns(rest);
    else if (keyword == QLatin1String("category"))
        startCategory(rest);
    else if (keyword == QLatin1String("word"))
        startWord(rest);
    else if (keyword == QLatin1String("lesson"))
        startLesson(rest);
    else if (keyword == QLatin1String("conversation"))
        startConversation(rest);
    else if (keyword == QLatin1String("chatbot"))
        startChatbot(rest);
    else if (keyword == QLatin1String("verb"))
        startVerb(rest);
    else
        error(QStringLiteral("unknown keyword \"%1\"").arg(keyword));
}

// The last version line read wins. A bad one leaves the failed value behind, 0 for a text that is
// no number, which validate() would report again as a missing version.
void Reader::setVersion(const QString &rest)
{
    if (!parseInt(rest, course.version) || course.version < 1)
        error(QStringLiteral("the version is a number of 1 or more"));
}

// Fills either the content or the phonetic languages. Several lines add up, a repeated tag is kept
// once, and an unknown tag does not stop the good ones on the same line from being added.
void Reader::addLanguageTags(const QString &rest, QStringList &list)
{
    for (const QString &tag : rest.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!isKnownTag(tag))
            error(QStringLiteral("unknown language tag \"%1\"").arg(tag));
        else if (!list.contains(tag))
            list.append(tag);
    }
}

void Reader::addFallback(const QString &rest)
{
    const QStringList tags = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A language that falls back to itself would lead nowhere, so the two tags must differ. A
    // longer circle is not looked for here; Course::text() limits its steps for that case.
    if (tags.size() != 2 || !isKnownTag(tags[0]) || !isKnownTag(tags[1]) || tags[0] == tags[1])
        error(QStringLiteral("fallback takes two different language tags"));
    else
        course.fallbacks.insert(tags[0], tags[1]);
}

// Checks the form only. Order, numbering and rising scores are judged by checkLevels() once all
// files are read, so the order of the lines matters.
void Reader::addLevel(const QString &rest)
{
    const QStringList numbers = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CourseLevel level;
    if (numbers.size() != 2 || !parseInt(numbers[0], level.id) || !parseInt(numbers[1], level.score))
        error(QStringLiteral("level takes a level number and its score"));
    else
        course.levels.append(level);
}

void Reader::addContraction(const QString &rest)
{
    // The separator includes its blanks and is three characters long, hence the +3 below. In "do
    // not = don't" it is found at 6: the left part is "do not" and the right part starts at 9.
    const qsizetype eq = rest.indexOf(QStringLiteral(" = "));
    if (eq <= 0 || rest.mid(eq + 3).trimmed().isEmpty())
        error(QStringLiteral("contraction takes \"expression = contraction\""));
    else
        course.contractions.append({rest.left(eq).trimmed(), rest.mid(eq + 3).trimmed()});
}

void Reader::setDailyDates(const QString &rest)
{
    const QStringList dates = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (dates.size() == 2) {
        // fromString() gives an invalid date for text it cannot read, also for a day that does not
        // exist such as 2023-02-30. The test below relies on that.
        course.dailyFirst = QDate::fromString(dates[0], Qt::ISODate);
        course.dailyLast = QDate::fromString(dates[1], Qt::ISODate);
    }
    // One and the same day as first and last is allowed; only a last date before the first is
    // refused.
    if (dates.size() != 2 || !course.dailyFirst.isValid() || !course.dailyLast.isValid() || course.dailyLast < course.dailyFirst)
        error(QStringLiteral("daily_dates takes a first and a last date (yyyy-mm-dd)"));
}

// Each line becomes one set of words for one day. dailyWordIds() goes through the sets in the
// order they were read, so moving a line moves its words to other dates.
void Reader::addDailyList(const QString &rest)
{
    QList<int> ids;
    if (!parseIdList(rest, ids) || ids.isEmpty())
        error(QStringLiteral("daily takes a list of word ids"));
    else
        course.dailySets.append(ids);
}

void Reader::addPronouns(const QString &rest)
{
    const qsizetype eq = rest.indexOf(QStringLiteral(" = "));
    const QString tag = eq < 0 ? QString() : rest.left(eq).trimmed();
    QList<CourseText> persons;
    if (eq >= 0) {
        // Splitting keeps empty parts: a trailing ";" after the eighth person makes nine parts and
        // the line is refused. Each person may carry its own phonetic after "|".
        for (const QString &p : rest.mid(eq + 3).split(QLatin1Char(';')))
            persons.append(parseText(p));
    }
    if (!isKnownTag(tag) || persons.size() != kPersons)
        error(QStringLiteral("pronouns takes a language tag and eight persons separated by \";\""));
    else
        course.pronouns.insert(tag, persons);
}

void Reader::startCategory(const QString &rest)
{
    CourseCategory category;
    if (!parseInt(rest, category.id) || category.id <= 0) {
        error(QStringLiteral("category takes a positive id"));
        return;
    }
    // Looks through the categories of all files. On this or the error above, categoryId keeps its
    // former value and no block is opened.
    if (course.category(category.id)) {
        error(QStringLiteral("category %1 is defined twice").arg(category.id));
        return;
    }
    category.origin = origin();
    course.categories.append(category);
    categoryIndex = course.categories.size() - 1;
    // Stays set for the rest of the file, also when other blocks follow, so that lessons and
    // conversations further down know their category. A second category line in the file changes
    // it for what comes after.
    categoryId = category.id;
    block = Block::Category;
}

void Reader::startWord(const QString &rest)
{
    const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CourseWord word;
    if (parts.isEmpty() || !parseInt(parts[0], word.id) || word.id <= 0) {
        error(QStringLiteral("word takes a positive id"));
        return;
    }
    // Attributes are separated by blanks, so a file name with a blank in it would break in two. An
    // unknown attribute is reported but the word is still stored, which spares the author
    // follow-up errors about a word that does not exist.
    for (const QString &part : parts.mid(1)) {
        if (part.startsWith(QLatin1String("image=")))
            word.image = part.mid(6);
        else if (part.startsWith(QLatin1String("audio=")))
            word.audio = part.mid(6);
        else
            error(QStringLiteral("unknown word attribute \"%1\"").arg(part));
    }
    if (course.words.contains(word.id)) {
        error(QStringLiteral("word %1 is defined twice (first at %2)").arg(word.id).arg(course.words[word.id].origin));
        return;
    }
    word.origin = origin();
    course.words.insert(word.id, word);
    // indented() finds the word again by this id. It is set only after the word is stored, so the
    // lookup meets an existing entry.
    wordId = word.id;
    block = Block::Word;
}

// The id of a lesson's or a conversation's line: a number in range, in a category's file. Reports
// what is wrong (`usage` when the id is no number) and returns false.
bool Reader::unitIdOf(const QString &kind, const QString &idText, const QString &usage, int &id)
{
    // Judges the id in 64 bits against kMaxUnitId, so that the later id * 100 + position cannot
    // overflow.
    const Number parsed = parseNumber(idText, 1, kMaxUnitId, id);
    if (parsed != Number::Ok) {
        error(parsed == Number::NotANumber ? usage
                                           : QStringLiteral("%1 id %2 is out of range (1 to %3)").arg(kind, idText).arg(kMaxUnitId));
        return false;
    }
    // Ids of categories are positive, so 0 means that no category line has been accepted in this
    // file yet.
    if (categoryId == 0) {
        error(QStringLiteral("a %1 belongs to the category its file starts with").arg(kind));
        return false;
    }
    return true;
}

void Reader::startLesson(const QString &rest)
{
    CourseLesson lesson;
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    // The id ends at the first blank and the rest is the name: "12 At the market" gives id 12.
    // Without a blank the name stays empty, which is no error here but one in checkLesson().
    const QString idText = rest.left(space < 0 ? rest.size() : space);
    if (!unitIdOf(QStringLiteral("lesson"), idText, QStringLiteral("lesson takes a positive id and a name"), lesson.id))
        return;
    // Ids are unique across the whole course and not just within a category, because exercise
    // numbers are built from the lesson id alone.
    for (const CourseLesson &other : course.lessons) {
        if (other.id == lesson.id) {
            error(QStringLiteral("lesson %1 is defined twice").arg(lesson.id));
            return;
        }
    }
    lesson.name = space < 0 ? QString() : rest.mid(space + 1).trimmed();
    lesson.categoryId = categoryId;
    lesson.origin = origin();
    course.lessons.append(lesson);
    lessonIndex = course.lessons.size() - 1;
    block = Block::Lesson;
}

void Reader::startConversation(const QString &rest)
{
    CourseConversation conversation;
    if (!unitIdOf(QStringLiteral("conversation"), rest, QStringLiteral("conversation takes a positive id"), conversation.id))
        return;
    // Conversation ids are compared with conversations only; a lesson may have the same number.
    for (const CourseConversation &other : course.conversations) {
        if (other.id == conversation.id) {
            error(QStringLiteral("conversation %1 is defined twice").arg(conversation.id));
            return;
        }
    }
    conversation.categoryId = categoryId;
    conversation.origin = origin();
    course.conversations.append(conversation);
    conversationIndex = course.conversations.size() - 1;
    block = Block::Conversation;
}

void Reader::startChatbot(const QString &rest)
{
    CourseChatbot chatbot;
    if (!parseInt(rest, chatbot.id) || chatbot.id <= 0) {
        error(QStringLiteral("chatbot takes a positive id"));
        return;
    }
    // Unlike lessons and conversations, a chatbot needs no category and can stand in any file.
    if (const CourseChatbot *other = course.chatbot(chatbot.id)) {
        error(QStringLiteral("chatbot %1 is defined twice (first at %2)").arg(chatbot.id).arg(other->origin));
        return;
    }
    chatbot.origin = origin();
    course.chatbots.append(chatbot);
    chatbotIndex = course.chatbots.size() - 1;
    block = Block::Chatbot;
}

void Reader::startVerb(const QString &rest)
{
    CourseVerbSource verb;
    // Only the form is tested here. finish() tests the range and the start of the block, and it
    // also notices two verbs that claim the same words.
    if (!parseInt(rest, verb.firstId)) {
        error(QStringLiteral("verb takes the first word id of its block"));
        return;
    }
    verb.origin = origin();
    course.verbSources.append(verb);
    verbIndex = course.verbSources.size() - 1;
    block = Block::Verb;
}

void Reader::quizLine(const QString &line)
{
    CourseLesson &lesson = course.lessons[lessonIndex];
    if (lesson.quizzes.size() >= kMaxItemsPerUnit) {
        error(QStringLiteral("lesson %1 has more than %2 exercises").arg(lesson.id).arg(kMaxItemsPerUnit));
        return;
    }
    CourseQuiz quiz;
    quiz.origin = origin();
    // The third exercise of lesson 12 gets 12 * 100 + 2 + 1 = 1203. A line that is refused takes
    // no number, so the next good line gets it. Inserting a line in the middle shifts the ids of
    // those after it.
    quiz.id = lesson.id * 100 + int(lesson.quizzes.size()) + 1;
    // Type 0 is a valid type, so the value in the quiz cannot show whether the field was given;
    // these flags do.
    bool hasType = false;
    bool hasWord = false;
    // mid(1) drops the word "quiz" itself. Fields are cut at blanks, so a list of other words has
    // to be written with commas only: "other=12,15".
    for (const QString &token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1)) {
        const qsizetype eq = token.indexOf(QLatin1Char('='));
        // Without "=" the position is -1 and left() returns the whole token. `ok` is already false
        // then, so a bare "type" is refused as a bad field even though its key is known.
        const QString key = token.left(eq);
        const QString value = eq < 0 ? QString() : token.mid(eq + 1);
        bool ok = eq > 0;
        if (key == QLatin1String("type")) {
            ok = ok && parseInt(value, quiz.type);
            hasType = ok;
        } else if (key == QLatin1String("word")) {
            ok = ok && parseInt(value, quiz.wordId);
            hasWord = ok;
        } else if (key == QLatin1String("b")) {
            ok = ok && (value == QLatin1String("0") || value == QLatin1String("1"));
            quiz.b = value == QLatin1String("1");
        } else if (key == QLatin1String("other")) {
            ok = ok && parseIdList(value, quiz.otherWordIds);
        } else {
            ok = false;
        }
        // One bad field drops the whole exercise, so no half-read quiz reaches the course.
        if (!ok) {
            error(QStringLiteral("bad quiz field \"%1\"").arg(token));
            return;
        }
    }
    if (!hasType || !hasWord) {
        error(QStringLiteral("a quiz needs type= and word="));
        return;
    }
    lesson.quizzes.append(quiz);
}

void Reader::indented(const QString &line)
{
    // Quiz lines come first because their fields are written "key=value" without blanks and would
    // fail the search for " = " below.
    if (block == Block::Lesson && (line == QLatin1String("quiz") || line.startsWith(QLatin1String("quiz ")))) {
        quizLine(line);
        return;
    }
    const qsizetype eq = line.indexOf(QStringLiteral(" = "));
    // The blanks around "=" are required, so a value may contain a bare "=" itself.
    if (block == Block::None || eq <= 0) {
        error(block == Block::None ? QStringLiteral("an indented line outside a block")
                                   : QStringLiteral("expected \"key = value\""));
        return;
    }
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 3).trimmed();
    // Cut at the first dot: "name.de" gives head "name" and tail "de". Verb lines use the other
    // order, "es.past", where the head is the language.
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    const QString head = dot < 0 ? key : key.left(dot);
    const QString tail = dot < 0 ? QString() : key.mid(dot + 1);

    switch (block) {
    case Block::Category: {
        CourseCategory &category = course.categories[categoryIndex];
        if (head == QLatin1String("name") && isKnownTag(tail)) {
            category.names.insert(tail, value);
        } else if (key == QLatin1String("share")) {
            // Looks for the names anywhere in the value, so "facebook twitter" and
            // "facebook,twitter" both set the two flags. A second share line replaces the first,
            // also by clearing a flag it does not name.
            category.facebookShare = value.contains(QLatin1String("facebook"));
            category.twitterShare = value.contains(QLatin1String("twitter"));
        } else if (key == QLatin1String("vocabulary")) {
            // Several vocabulary lines add to one list, and repeated ids are kept.
            if (!parseIdList(value, category.vocabulary))
                error(QStringLiteral("vocabulary takes word ids"));
        } else {
            error(QStringLiteral("unknown category field \"%1\"").arg(key));
        }
        break;
    }
    case Block::Word: {
        CourseWord &word = course.words[wordId];
        // The whole key must be a tag, without a dot; this is the plain text of the word in that
        // language.
        if (dot < 0 && isKnownTag(key)) {
            // A second text for the same language is reported but still replaces the first.
            if (word.texts.contains(key))
                error(QStringLiteral("word %1 has two \"%2\" texts").arg(wordId).arg(key));
            word.texts.insert(key, parseText(value));
        } else if (head == QLatin1String("alt") && isKnownTag(tail)) {
            CourseAlternative alternative;
            alternative.tag = tail;
            // "#1234" points to another word of the course, anything else is written-out text. The
            // kinds are told apart later by altWordId, which is not 0 for the first kind. Whether
            // the word exists is tested by checkAlternatives(), since it may be defined further on
            // or in another file.
            if (value.startsWith(QLatin1Char('#'))) {
                if (!parseInt(value.mid(1), alternative.altWordId) || alternative.altWordId <= 0)
                    error(QStringLiteral("an alternative by id is \"#<word id>\""));
            } else {
                const CourseText text = parseText(value);
                alternative.text = text.text;
                alternative.phonetic = text.phonetic;
            }
            word.alternatives.append(alternative);
        } else {
            error(QStringLiteral("unknown word field \"%1\"").arg(key));
        }
        break;
    }
    case Block::Conversation: {
        CourseConversation &conversation = course.conversations[conversationIndex];
        if (head == QLatin1String("name") && isKnownTag(tail)) {
            conversation.names.insert(tail, value);
        } else if (key == QLatin1String("sound")) {
            conversation.backgroundSound = value;
        } else if (key == QLatin1String("lines")) {
            if (!parseIdList(value, conversation.lineWordIds))
                error(QStringLiteral("lines takes word ids"));
            else if (conversation.lineWordIds.size() > kMaxItemsPerUnit)
                error(QStringLiteral("conversation %1 has more than %2 lines").arg(conversation.id).arg(kMaxItemsPerUnit));
        } else {
            error(QStringLiteral("unknown conversation field \"%1\"").arg(key));
        }
        break;
    }
    case Block::Verb: {
        CourseVerbSource &verb = course.verbSources[verbIndex];
        // The order gives the index into verb.tenses, and finish() computes word ids from that
        // index. Swapping two names would give the forms of one tense the ids of another.
        static const QStringList tenseNames = {QStringLiteral("present"), QStringLiteral("past"),
                                               QStringLiteral("future")};
        // -1 for a tail that is no tense, including an empty one; "label" is caught before the
        // index is used.
        const qsizetype tense = tenseNames.indexOf(tail);
        if (!isKnownTag(head)) {
            error(QStringLiteral("unknown language tag \"%1\"").arg(head));
        } else if (tail == QLatin1String("label")) {
            verb.labels.insert(head, parseText(value).text);
        } else if (tense >= 0) {
            // The number of forms is not judged here, because one form is enough if the language
            // has a pronoun list, and that list may stand in a file read later.
            QStringList forms;
            for (const QString &form : value.split(QLatin1Char(';')))
                forms.append(form.trimmed());
            verb.tenses[tense].insert(head, forms);
        } else {
            error(QStringLiteral("unknown verb field \"%1\"").arg(key));
        }
        break;
    }
    case Block::Chatbot:
        chatbotLine(key, value);
        break;
    default:
        // Reached by a lesson line with " = " that is no quiz line. None has already returned
        // above.
        error(QStringLiteral("unexpected line in a lesson"));
    }
}

// The emoji of a turn is written as itself; the server sends its code points. Text, a hex number or
// several emoji with blanks between them are mistakes of the author.
bool isEmoji(const QString &value)
{
    const QList<uint> codePoints = value.toUcs4();
    // One visible emoji can be made of several code points: a family of four is four people and
    // three joiners, seven in all. The limit leaves room for such sequences and stops longer text.
    if (codePoints.isEmpty() || codePoints.size() > 10)
        return false;
    // Rejects values made of ASCII signs alone, such as ":-)". They contain no letter, digit or
    // blank and would otherwise pass.
    bool beyondAscii = false;
    for (uint codePoint : codePoints) {
        if (QChar::isSpace(char32_t(codePoint)) || (codePoint < 0x80 && QChar::isLetterOrNumber(char32_t(codePoint))))
            return false;
        beyondAscii = beyondAscii || codePoint >= 0x80;
    }
    return beyondAscii;
}

// A chatbot's script, one turn after another: "bot = <lines>" starts a turn, "emoji = <emoji>" and
// "learner = <lines>" (the answers the learner may give) complete it.
void Reader::chatbotLine(const QString &key, const QString &value)
{
    CourseChatbot &chatbot = course.chatbots[chatbotIndex];
    // Reads into a list of its own, so a repeated field replaces the earlier id and does not add
    // to it. `out` changes only when there is exactly one id.
    const auto singleId = [&](int &out, const char *what) {
        QList<int> ids;
        if (!parseIdList(value, ids) || ids.size() != 1)
            error(QStringLiteral("%1 takes one word id").arg(QLatin1String(what)));
        else
            out = ids.first();
    };
    if (key == QLatin1String("name")) {
        singleId(chatbot.nameWordId, "name");
    } else if (key == QLatin1String("fallback")) {
        singleId(chatbot.fallbackLineId, "fallback");
    } else if (key == QLatin1String("bot")) {
        CourseChatbotTurn turn;
        turn.origin = origin();
        if (!parseIdList(value, turn.botLineIds) || turn.botLineIds.isEmpty())
            error(QStringLiteral("bot takes the word ids of the lines the bot says"));
        // The turn is added even if its ids were bad. The "emoji" and "learner" lines after it
        // then have a turn to belong to and cause no misleading second error.
        chatbot.turns.append(turn);
    } else if (key == QLatin1String("learner") || key == QLatin1String("emoji")) {
        if (chatbot.turns.isEmpty()) {
            error(QStringLiteral("\"%1\" belongs to a turn: a \"bot\" line comes first").arg(key));
            return;
        }
        CourseChatbotTurn &turn = chatbot.turns.last();
        if (key == QLatin1String("emoji")) {
            if (!turn.emoji.isEmpty())
                error(QStringLiteral("a turn has one emoji"));
            else if (!isEmoji(value))
                error(QStringLiteral("emoji takes one emoji as it is shown, not \"%1\"").arg(value));
            else
                turn.emoji = value;
        } else if (!turn.answersOrigin.isEmpty()) {
            error(QStringLiteral("a turn has one \"learner\" line (first at %1)").arg(turn.answersOrigin));
        } else {
            // Set before the ids are read, so that a second learner line is noticed even when the
            // first one was bad. checkChatbot() uses it as the place for problems with the
            // answers.
            turn.answersOrigin = origin();
            if (!parseIdList(value, turn.answerLineIds) || turn.answerLineIds.isEmpty())
                error(QStringLiteral("learner takes the word ids of the lines the learner may answer"));
        }
    } else {
        error(QStringLiteral("unknown chatbot field \"%1\"").arg(key));
    }
}

// Empty if either part is empty, so a pronoun alone never passes for a conjugated form. A person
// without a phonetic makes the joined phonetic empty, and checkWord() reports that for languages
// that need one.
QString joinWords(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return QString();
    return a + QLatin1Char(' ') + b;
}

} // namespace

// Gives the text of a word in a language or, if it has no entry there, in the language that one
// falls back to. An entry that exists but is empty is returned as it is and does not fall back, so
// callers must test for both null and empty. The pointer leads into the course and holds only
// while its words are not changed.
const CourseText *Course::text(int wordId, const QString &tag) const
{
    const auto word = words.constFind(wordId);
    if (word == words.constEnd())
        return nullptr;
    QString current = tag;
    // Looks at the language itself and at most three fallbacks after it. The limit also ends the
    // search when fallbacks form a circle, such as a to b and b to a.
    for (int hops = 0; hops < 4; ++hops) {
        const auto found = word->texts.constFind(current);
        if (found != word->texts.constEnd())
            return &*found;
        if (!fallbacks.contains(current))
            return nullptr;
        current = fallbacks.value(current);
    }
    return nullptr;
}

// Returns null for an unknown id. The pointer leads into the list and must not be kept while
// chatbots are being appended.
const CourseChatbot *Course::chatbot(int id) const
{
    for (const CourseChatbot &chatbot : chatbots) {
        if (chatbot.id == id)
            return &chatbot;
    }
    return nullptr;
}

// Returns null for an unknown id, which is how startCategory() knows that an id is still free. As
// with chatbot(), appending to the list can invalidate the pointer.
const CourseCategory *Course::category(int id) const
{
    for (const CourseCategory &category : categories) {
        if (category.id == id)
            return &category;
    }
    return nullptr;
}

// Reads every .txt file directly in the folder and then calls finish() once for all of them. A
// file that fails does not stop the others. The result is true only if nothing was reported here,
// in parse() or in finish(); the rules of validate() are not part of it.
bool CourseSource::loadFolder(const QString &folder, Course &course, QStringList &errors)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        errors.append(QStringLiteral("%1: no such folder").arg(folder));
        return false;
    }
    // Sorted by name, so the same folder always gives the same order of categories, levels and
    // daily sets, whatever order the file system lists them in.
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        errors.append(QStringLiteral("%1: no course files").arg(folder));
        return false;
    }
    bool ok = true;
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            errors.append(QStringLiteral("%1: cannot be read: %2").arg(name, file.errorString()));
            ok = false;
            continue;
        }
        const QByteArray bytes = file.readAll();
        const QString text = QString::fromUtf8(bytes);
        // fromUtf8() does not fail on bad bytes but puts replacement characters in their place.
        // Turning the text back and comparing shows whether anything was lost, before damaged
        // words get into the course.
        if (text.toUtf8() != bytes) {
            errors.append(QStringLiteral("%1: is not valid UTF-8").arg(name));
            ok = false;
            continue;
        }
        // parse() stands on the left so that it runs even when an earlier file has failed; the
        // other way round, && would skip it. The same holds for finish() below.
        ok = parse(text, name, course, errors) && ok;
    }
    return finish(course, errors) && ok;
}

// Reads one file's text into the course. A caller that uses it directly must call finish() after
// the last file, or the verbs stay unexpanded and have no words.
bool CourseSource::parse(const QString &text, const QString &fileName, Course &course, QStringList &errors)
{
    // The list may already hold errors of earlier files, so success means that its length did not
    // grow.
    const qsizetype before = errors.size();
    // A new reader for each file: no open block and no category carries over from the file before.
    Reader reader{course, errors, fileName};
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        ++reader.lineNumber;
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Comments are found after trimming, so an indented "#" line is skipped as well, and
        // neither it nor a blank line ends the open block.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // at(0) is valid because a line with nothing but blanks was skipped above. The untrimmed
        // line is needed here, since its first character decides between block content and a new
        // keyword.
        if (line.at(0).isSpace())
            reader.indented(trimmed);
        else
            reader.topLevel(trimmed);
    }
    return errors.size() == before;
}

// Makes the words of all verb blocks, once every file is read. Each verb gives 3 tenses of 8
// persons for each language it has forms in. Languages are handled one after another and meet in
// the same words: the first one creates a word, the others add their text to it.
bool CourseSource::finish(Course &course, QStringList &errors)
{
    const qsizetype before = errors.size();
    for (const CourseVerbSource &verb : course.verbSources) {
        const auto fail = [&](const QString &message) { errors.append(verb.origin + QStringLiteral(": ") + message); };
        // In 64 bits: a first id near the ends of the int range must fail the check, not overflow.
        const qint64 first = verb.firstId;
        // The first block is 1978 to 2001 and the last one starts at 4354 = 1978 + 24 * 99, as
        // 4354 + 23 = 4377. A start such as 1980 would overlap two blocks and is refused.
        if (first < ContentSchema::kFirstVerbWordId || first + ContentSchema::kVerbBlockSize - 1 > ContentSchema::kLastVerbWordId
            || (first - ContentSchema::kFirstVerbWordId) % ContentSchema::kVerbBlockSize != 0) {
            fail(QStringLiteral("a verb block starts at 1978 + 24k and ends by 4377"));
            continue;
        }
        // Collected from all three tenses, so a language that has forms in only one of them is
        // still visited and its missing tenses are reported below.
        QSet<QString> tags;
        for (const auto &tenses : verb.tenses)
            for (auto it = tenses.begin(); it != tenses.end(); ++it)
                tags.insert(it.key());
        for (const QString &tag : std::as_const(tags)) {
            for (int tense = 0; tense < 3; ++tense) {
                const QStringList forms = verb.tenses[tense].value(tag);
                QList<CourseText> expanded;
                // With a pronoun list a single form serves all eight persons, and eight forms are
                // taken one for each person. In both cases the pronoun is put in front, so such
                // forms must not contain it already.
                if (course.pronouns.contains(tag) && (forms.size() == 1 || forms.size() == kPersons)) {
                    // Forms written without their person: each gets its pronoun in front.
                    const QList<CourseText> persons = course.pronouns.value(tag);
                    for (int person = 0; person < kPersons; ++person) {
                        const CourseText form = parseText(forms.size() == 1 ? forms[0] : forms[person]);
                        // The label stays empty here; the infinitive is filled in when the text is
                        // stored.
                        expanded.append({joinWords(persons[person].text, form.text),
                                         joinWords(persons[person].phonetic, form.phonetic), {}});
                    }
                } else if (forms.size() == kPersons) {
                    for (const QString &form : forms)
                        expanded.append(parseText(form));
                } else {
                    fail(QStringLiteral("\"%1\" needs 8 forms per tense, or one form and a pronoun list").arg(tag));
                    // Leaves the tenses of this language, so the author gets one message and not
                    // three. The loop then goes on with the next language.
                    break;
                }
                for (int person = 0; person < kPersons; ++person) {
                    // For the verb at 1978, the past (1) of the third person in the list (2) is
                    // 1978 + 1 * 8 + 2 = 1988.
                    const int id = verb.firstId + tense * kPersons + person;
                    // The index operator creates the word if it does not exist yet; the test for
                    // id 0 recognises such a new entry, because startWord() accepts positive ids
                    // only.
                    CourseWord &word = course.words[id];
                    if (word.id == 0) {
                        word.id = id;
                        word.origin = verb.origin;
                    } else if (word.origin != verb.origin) {
                        fail(QStringLiteral("word %1 is also defined at %2").arg(id).arg(word.origin));
                        continue;
                    }
                    CourseText text = expanded[person];
                    // All 24 words of the verb carry the infinitive as their label.
                    text.label = verb.labels.value(tag);
                    word.texts.insert(tag, text);
                }
            }
        }
        // Also added when some forms were bad, so that checkWord() does not call the words of this
        // block words without a verb. Two verbs with one first id are listed once.
        if (!course.verbBlocks.contains(verb.firstId))
            course.verbBlocks.append(verb.firstId);
    }
    // Puts the blocks in order of their ids, independent of which file they came from.
    std::sort(course.verbBlocks.begin(), course.verbBlocks.end());
    return errors.size() == before;
}

// Words that a course has to define even if no lesson, vocabulary or conversation of its own
// mentions them. checkRequiredWords() reports each one that is missing, so an id added here
// becomes a demand on every course.
QList<int> CourseSource::requiredWordIds()
{
    return {
        // tutorial lesson
        484, 486, 489, 491, 4980, 4981, 10223, 10224,
        // tutorial conversation
        8103, 10044, 9177, 9361,
        // intro word bubbles
        490, 913, 1249, 1253, 1506, 1619, 1977,
        // tense names: future, past, present
        1536, 1541, 1542,
    };
}

// Tells phrases from single words by the first character: "Good morning" is a phrase, "bread" is
// not. A character without an upper case equals its own upper-case form, so "3 apples" counts as a
// phrase too.
bool CourseSource::isPhrase(const QString &englishText)
{
    if (englishText.isEmpty())
        return false;
    const QString first = englishText.left(1);
    return first.toUpper() == first;
}

// Gives the same words for the same date, without stored state. The first and last dates
// themselves are included; outside them, or without sets, the list is empty.
QList<int> CourseSource::dailyWordIds(const Course &course, const QDate &date)
{
    if (course.dailySets.isEmpty() || !course.dailyFirst.isValid() || date < course.dailyFirst || date > course.dailyLast)
        return {};
    const qint64 day = course.dailyFirst.daysTo(date);
    // The sets repeat when they run out. With three sets, the date seven days after the first
    // takes index 7 % 3 = 1, the second set.
    return course.dailySets.at(int(day % course.dailySets.size()));
}

namespace {

// The rules validate() checks, in the order their problems are reported.
struct CourseCheck
{
    // Read only: the checks run on a finished course and report, but repair nothing.
    const Course &course;
    QStringList &problems;

    void problem(const QString &where, const QString &message)
    {
        problems.append(where + QStringLiteral(": ") + message);
    }
    // `what` begins the message, so the author sees which role the missing word has, for example
    // "quiz word 12 does not exist".
    void requireWord(const QString &where, int id, const QString &what)
    {
        if (!course.words.contains(id))
            problem(where, QStringLiteral("%1 %2 does not exist").arg(what).arg(id));
    }

    void checkVersionAndLanguages();
    void checkWord(const CourseWord &word);
    void checkAlternatives(const CourseWord &word);
    void checkRequiredWords();
    void checkVerbs();
    void checkCategory(const CourseCategory &category);
    void checkLesson(const CourseLesson &lesson);
    void checkQuiz(const CourseQuiz &quiz);
    void checkEveryCategoryHasALesson();
    void checkConversation(const CourseConversation &conversation);
    void checkChatbot(const CourseChatbot &chatbot);
    void checkLevels();
    void checkDailyLists();
};

void CourseCheck::checkVersionAndLanguages()
{
    // These problems belong to the course as a whole and have no line of their own, so they are
    // added without a place.
    if (course.version < 1)
        problems.append(QStringLiteral("the course has no version"));
    if (course.contentTags.isEmpty())
        problems.append(QStringLiteral("the course names no content languages"));
    for (auto it = course.fallbacks.begin(); it != course.fallbacks.end(); ++it) {
        if (!course.contentTags.contains(it.key()) || !course.contentTags.contains(it.value()))
            problems.append(QStringLiteral("fallback %1 -> %2: both must be content languages").arg(it.key(), it.value()));
    }
}

// A text in every content language (romanised where the language needs it), and no text in a
// language the course does not carry.
void CourseCheck::checkWord(const CourseWord &word)
{
    for (auto it = word.texts.begin(); it != word.texts.end(); ++it) {
        if (!course.contentTags.contains(it.key()))
            problem(word.origin, QStringLiteral("word %1 has a text in \"%2\", which is no content language").arg(word.id).arg(it.key()));
    }
    for (const QString &tag : course.contentTags) {
        // Looks through fallbacks, so a word needs no entry of its own in a language that borrows
        // from another. The phonetic is then taken from the borrowed text as well.
        const CourseText *text = course.text(word.id, tag);
        if (!text || text->text.isEmpty())
            problem(word.origin, QStringLiteral("word %1 has no \"%2\" text").arg(word.id).arg(tag));
        else if (course.phoneticTags.contains(tag) && text->phonetic.isEmpty())
            problem(word.origin, QStringLiteral("word %1 has no \"%2\" phonetic").arg(word.id).arg(tag));
    }
    checkAlternatives(word);
    const bool inVerbRange = word.id >= ContentSchema::kFirstVerbWordId && word.id <= ContentSchema::kLastVerbWordId;
    // The first id of the block the word would lie in: 1988 - (1988 - 1978) % 24 = 1978. Outside
    // the verb range the number means nothing, which is why inVerbRange is tested before it is
    // used.
    const int block = word.id - (word.id - ContentSchema::kFirstVerbWordId) % ContentSchema::kVerbBlockSize;
    if (inVerbRange && !course.verbBlocks.contains(block))
        problem(word.origin, QStringLiteral("word %1 lies in the verb range but belongs to no verb").arg(word.id));
}

void CourseCheck::checkAlternatives(const CourseWord &word)
{
    for (const CourseAlternative &alternative : word.alternatives) {
        if (!course.contentTags.contains(alternative.tag))
            problem(word.origin, QStringLiteral("word %1: alternative in \"%2\", which is no content language").arg(word.id).arg(alternative.tag));
        // An altWordId of 0 marks an alternative given as text. That kind is tested by the next
        // condition, which demands that the text is not empty.
        if (alternative.altWordId != 0 && !course.words.contains(alternative.altWordId))
            problem(word.origin, QStringLiteral("word %1: alternative word %2 does not exist").arg(word.id).arg(alternative.altWordId));
        if (alternative.altWordId == 0 && alternative.text.isEmpty())
            problem(word.origin, QStringLiteral("word %1: empty alternative").arg(word.id));
    }
}

void CourseCheck::checkRequiredWords()
{
    for (int id : CourseSource::requiredWordIds())
        requireWord(QStringLiteral("course"), id, QStringLiteral("word"));
}

// 24 words in every content language, one infinitive per language.
void CourseCheck::checkVerbs()
{
    if (course.verbBlocks.size() < 8)
        problems.append(QStringLiteral("the course has %1 verbs; the conjugation tables need 8 or more").arg(course.verbBlocks.size()));
    for (const CourseVerbSource &verb : course.verbSources) {
        for (const QString &tag : course.contentTags) {
            // A language with a fallback may leave out its verb forms, because Course::text()
            // finds them in the other language.
            if (course.fallbacks.contains(tag))
                continue;
            // Tested here because checkWord() looks at text and phonetic only and would not notice
            // a missing label.
            if (verb.labels.value(tag).isEmpty())
                problem(verb.origin, QStringLiteral("verb %1 has no \"%2\" infinitive").arg(verb.firstId).arg(tag));
            for (int tense = 0; tense < 3; ++tense) {
                if (!verb.tenses[tense].contains(tag))
                    problem(verb.origin, QStringLiteral("verb %1 misses a tense in \"%2\"").arg(verb.firstId).arg(tag));
            }
        }
    }
}

void CourseCheck::checkCategory(const CourseCategory &category)
{
    for (const QString &tag : course.contentTags) {
        // Names are not found through Course::text(), so the fallback is looked up here. One step
        // is followed and no longer chain.
        const QString fallback = course.fallbacks.value(tag);
        if (category.names.value(tag).isEmpty() && category.names.value(fallback).isEmpty())
            problem(category.origin, QStringLiteral("category %1 has no \"%2\" name").arg(category.id).arg(tag));
    }
    if (category.vocabulary.isEmpty())
        problem(category.origin, QStringLiteral("category %1 has no vocabulary").arg(category.id));
    for (int id : category.vocabulary)
        requireWord(category.origin, id, QStringLiteral("vocabulary word"));
}

// An empty name or a lesson without exercises passes the reader, because each can only be judged
// when the whole block has been read or is reported in one place here.
void CourseCheck::checkLesson(const CourseLesson &lesson)
{
    if (lesson.quizzes.isEmpty())
        problem(lesson.origin, QStringLiteral("lesson %1 has no exercises").arg(lesson.id));
    if (lesson.name.isEmpty())
        problem(lesson.origin, QStringLiteral("lesson %1 has no name").arg(lesson.id));
    for (const CourseQuiz &quiz : lesson.quizzes)
        checkQuiz(quiz);
}

void CourseCheck::checkQuiz(const CourseQuiz &quiz)
{
    if (!isQuizType(quiz.type))
        problem(quiz.origin, QStringLiteral("quiz type %1 does not exist").arg(quiz.type));
    requireWord(quiz.origin, quiz.wordId, QStringLiteral("quiz word"));
    for (int other : quiz.otherWordIds)
        requireWord(quiz.origin, other, QStringLiteral("other word"));
    if (isPictureQuizType(quiz.type)) {
        QList<int> ids = quiz.otherWordIds;
        // The quiz word is shown as a picture too, so it is tested together with the others. The
        // list is a copy; the quiz keeps its order.
        ids.prepend(quiz.wordId);
        for (int id : ids) {
            // A word that does not exist was already reported above, so it is passed over here and
            // not reported a second time as lacking a picture.
            if (course.words.contains(id) && course.words[id].image.isEmpty())
                problem(quiz.origin, QStringLiteral("word %1 of a picture quiz has no picture").arg(id));
        }
    }
    // Not the same set as the picture types: 3 needs other words but no pictures, and 9 needs
    // pictures but no other words.
    const bool needsChoices = quiz.type == 0 || quiz.type == 3 || quiz.type == 6 || quiz.type == 7;
    if (needsChoices && quiz.otherWordIds.isEmpty())
        problem(quiz.origin, QStringLiteral("a quiz of type %1 needs other words to choose from").arg(quiz.type));
    // Three other words and the quiz word make the four cards.
    if ((quiz.type == 0 || quiz.type == 7) && quiz.otherWordIds.size() > 3)
        problem(quiz.origin, QStringLiteral("a picture quiz shows at most four cards"));
    if (quiz.otherWordIds.contains(quiz.wordId))
        problem(quiz.origin, QStringLiteral("the quiz word is also among its other words"));
}

void CourseCheck::checkEveryCategoryHasALesson()
{
    // Collected first, so that the lessons are gone through once and not once for each category.
    QSet<int> categoriesWithLessons;
    for (const CourseLesson &lesson : course.lessons)
        categoriesWithLessons.insert(lesson.categoryId);
    for (const CourseCategory &category : course.categories) {
        if (!categoriesWithLessons.contains(category.id))
            problem(category.origin, QStringLiteral("category %1 has no lesson").arg(category.id));
    }
}

void CourseCheck::checkConversation(const CourseConversation &conversation)
{
    // Since startConversation() refuses an id that is already taken, this also means at most one
    // conversation for each category.
    if (conversation.id != conversation.categoryId)
        problem(conversation.origin, QStringLiteral("conversation %1 must carry its category's id (%2)").arg(conversation.id).arg(conversation.categoryId));
    if (conversation.lineWordIds.isEmpty())
        problem(conversation.origin, QStringLiteral("conversation %1 has no lines").arg(conversation.id));
    for (int id : conversation.lineWordIds)
        requireWord(conversation.origin, id, QStringLiteral("line"));
    for (const QString &tag : course.contentTags) {
        const QString fallback = course.fallbacks.value(tag);
        if (conversation.names.value(tag).isEmpty() && conversation.names.value(fallback).isEmpty())
            problem(conversation.origin, QStringLiteral("conversation %1 has no \"%2\" name").arg(conversation.id).arg(tag));
    }
}

// A name, a fallback line and a script whose every turn but the last waits for an answer.
void CourseCheck::checkChatbot(const CourseChatbot &chatbot)
{
    // 0 means that the field was never set, as the reader accepts positive ids only. It gets its
    // own message, because "word 0 does not exist" would not help the author.
    if (chatbot.nameWordId == 0)
        problem(chatbot.origin, QStringLiteral("chatbot %1 has no name").arg(chatbot.id));
    else
        requireWord(chatbot.origin, chatbot.nameWordId, QStringLiteral("name word"));
    if (chatbot.fallbackLineId == 0)
        problem(chatbot.origin, QStringLiteral("chatbot %1 has no fallback line").arg(chatbot.id));
    else
        requireWord(chatbot.origin, chatbot.fallbackLineId, QStringLiteral("fallback line"));
    if (chatbot.turns.isEmpty())
        problem(chatbot.origin, QStringLiteral("chatbot %1 has no script").arg(chatbot.id));
    for (qsizetype i = 0; i < chatbot.turns.size(); ++i) {
        const CourseChatbotTurn &turn = chatbot.turns[i];
        for (int id : turn.botLineIds)
            requireWord(turn.origin, id, QStringLiteral("line"));
        for (int id : turn.answerLineIds)
            requireWord(turn.answersOrigin, id, QStringLiteral("line"));
        // A script with a single turn has its last turn at once and so takes no answers.
        const bool last = i + 1 == chatbot.turns.size();
        if (!last && turn.answerLineIds.isEmpty())
            problem(turn.origin, QStringLiteral("chatbot %1: a turn before the last needs the learner's answers").arg(chatbot.id));
        // Placed at the learner line, which is the line to remove; the turn's own origin would
        // point to its "bot" line.
        if (last && !turn.answerLineIds.isEmpty())
            problem(turn.answersOrigin, QStringLiteral("chatbot %1: the last turn ends the conversation and takes no answers").arg(chatbot.id));
    }
}

// Levels start at 0 points and rise with every level.
void CourseCheck::checkLevels()
{
    for (qsizetype i = 0; i < course.levels.size(); ++i) {
        const CourseLevel &level = course.levels[i];
        // Level numbers must be 1, 2, 3 and so on in the order they were read. A gap or a swapped
        // line is reported at each level that is out of place.
        if (level.id != i + 1)
            problems.append(QStringLiteral("level %1 is out of order (expected %2)").arg(level.id).arg(i + 1));
        if (i == 0 && level.score != 0)
            problems.append(QStringLiteral("level 1 starts at 0 points"));
        // Equal scores are refused as well: with 0, 100, 100 the third level is reported, since it
        // would begin where the second does. The test for i keeps the first level from looking at
        // one before it.
        if (i > 0 && level.score <= course.levels[i - 1].score)
            problems.append(QStringLiteral("level %1 needs more points than level %2").arg(level.id).arg(level.id - 1));
    }
}

void CourseCheck::checkDailyLists()
{
    for (const QList<int> &set : course.dailySets) {
        for (int id : set)
            requireWord(QStringLiteral("daily"), id, QStringLiteral("daily word"));
    }
    if (!course.dailySets.isEmpty() && !course.dailyFirst.isValid())
        problems.append(QStringLiteral("daily word lists need daily_dates"));
}

} // namespace

// Returns the problems in a fixed order, and an empty list for a course that keeps all the rules.
// It must run after finish(): before that the verb words and verb blocks do not exist, and words
// in use would be reported as missing.
QStringList CourseSource::validate(const Course &course)
{
    QStringList problems;
    CourseCheck check{course, problems};
    check.checkVersionAndLanguages();
    // Includes the words finish() made from verbs, so their joined texts and phonetics have to
    // pass the same rules as words written by hand.
    for (const CourseWord &word : course.words)
        check.checkWord(word);
    check.checkRequiredWords();
    check.checkVerbs();
    // Categories, lessons, vocabularies, conversations.
    for (const CourseCategory &category : course.categories)
        check.checkCategory(category);
    for (const CourseLesson &lesson : course.lessons)
        check.checkLesson(lesson);
    check.checkEveryCategoryHasALesson();
    for (const CourseConversation &conversation : course.conversations)
        check.checkConversation(conversation);
    for (const CourseChatbot &chatbot : course.chatbots)
        check.checkChatbot(chatbot);
    check.checkLevels();
    check.checkDailyLists();
    return problems;
}
