// Util: recording what a finished unit taught as learned phrases and words, placing each item in a
// dot of the brain map, and the catch-up for units finished before any of that was recorded.

#include "store/Util.h"

#include "progress/BrainMapDotButton.h"
#include "progress/LearnedWordsServices.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/text/StringIOUtilities.h"

#include <QMutex>
#include <QSet>
#include <atomic>

namespace {

// Guards gServices. Readers take a copy under the lock and call the functions in it after the lock
// is released, so a callback may itself ask for the services.
QMutex gServicesLock;
Util::LearnedWordsServices gServices;

// Set while a catch-up runs: a second one would add the same units again.
std::atomic<bool> gCatchUpRunning{false};

// These numbers travel as the plain int screenSource and decide the area through
// BrainMapDotButton::getAreaForScreenSource, so a value must not be changed here alone.
enum ScreenSource { LessonSource = 0, TutorialSource = 1, DailySource = 2, WeeklySource = 3, ConversationSource = 4, VocabularySource = 5 };

// How many words the writers put in one dot of an area, and how many dots the area has.
struct AreaLimits
{
    // Looked at once per unit, before its items are placed. All new items of the unit then go to
    // the same dot, which may end up above this number.
    int capacity;
    // New dots are numbered from 0, so with 14 dots the last index chooseDot opens is 13.
    int maximumDots;
};

AreaLimits limitsOfArea(int area)
{
    switch (area) {
    case 1: return {int(IOUtilitiesGlobals::getValueByDeviceForPad(50, 30)), 10};
    case 2: return {int(IOUtilitiesGlobals::getValueByDeviceForPad(70, 50)), 6};
    case 3: return {25, 14};
    default: return {int(IOUtilitiesGlobals::getValueByDeviceForPad(50, 30)), 13};
    }
}

// Without an installed callback the answer is false, and items are placed as outside the tutorial.
bool isTutorialIntro()
{
    const Util::LearnedWordsServices services = learnedWordsServices();
    return services.isTutorialIntro && services.isTutorialIntro();
}

// Reads from the user database, which holds the learned items, the brain map and the completion
// marks.
SQLRows userRows(const QString &sql, const QVariantList &values)
{
    return ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, values});
}

// Gives none for a text that is not a whole number, so the catch-up can pass over such a row
// instead of working on unit 0.
std::optional<int> integerOf(const SQLRow &row, const QString &column)
{
    bool ok = false;
    const int value = row.value(column).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// An item counts as a phrase when its English text starts with a character that upper-casing
// leaves as it is: a capital letter, a digit or a sign.
bool isPhrase(const QString &englishText)
{
    if (englishText.isEmpty())
        return false;
    // A character outside the 16-bit range takes two QChars, and half of one cannot be
    // upper-cased. "Good morning" counts as a phrase, "apple" does not.
    const QString first = englishText.left(englishText.at(0).isHighSurrogate() ? 2 : 1);
    return first.toUpper() == first;
}

// The dot for new words of the area: a new one after the used ones while the area has room and
// few dots with room for many words; else one of those, or one with any room; -1 when all are full.
int chooseDot(int area, int targetLanguage)
{
    const AreaLimits limits = limitsOfArea(area);
    const int used = BrainMapDotButton::getDotsCountInArea(area, targetLanguage);
    // Light dots are those looked up with a third of the capacity, in whole numbers: 25 gives 8.
    const QStringList light = BrainMapDotButton::getDotIndexIdsInArea(area, targetLanguage, limits.capacity / 3);
    // The count of used dots doubles as the index of the new one. In area 3 with 5 dots in use, 2
    // of them light, the result is 5; with 3 light ones the words go to one of those instead.
    if (used < limits.maximumDots && light.size() <= 2)
        return used;
    if (!light.isEmpty())
        return light.at(Util::getRandomNumberBelow(int(light.size()))).toInt();
    // Reached only when the area has its full number of dots and none is light, so the search
    // widens to the whole capacity.
    const QStringList open = BrainMapDotButton::getDotIndexIdsInArea(area, targetLanguage, limits.capacity);
    if (!open.isEmpty())
        return open.at(Util::getRandomNumberBelow(int(open.size()))).toInt();
    return -1;
}

// The items of one unit added, and the unit marked, as one step: when a write fails, nothing of
// the unit is kept, its mark included, so a later catch-up takes it up again; the result then
// shows nothing added and no dot. Inside the catch-up's transaction the step is a savepoint.
std::optional<QVariantMap> addAsOneStep(const SQLRows &items, int screenSource, int targetLanguage, int sourceId,
                                        const SQLStatement &mark = {})
{
    ZivSQLiteHelper::Savepoint step;
    // No result at all tells the caller that nothing was tried. A step that fails later still
    // returns a map, with its counts set to 0.
    if (!step.isActive()) {
        qWarning("Learned words: the user database takes no writes; the items of source %d, unit %d are not added", screenSource, sourceId);
        return std::nullopt;
    }
    QVariantMap result = Util::addLearnedTextResources(items, screenSource, targetLanguage, sourceId);
    // The mark belongs to the same savepoint as the items, so a unit is never marked without them.
    // It runs for an empty item list too, which keeps the catch-up from returning to a unit
    // without texts. The tutorial and single words pass no mark.
    if (!mark.isNull())
        (void)ZivSQLiteHelper::executeQuery(mark); // a failure is the step's: commit() sees it
    // The counts and the dot were gathered while writing and no longer hold once the step is
    // undone. The word ids, the area and the totals stay, since they describe the unit's texts and
    // not what was stored.
    if (!step.commit()) {
        result.insert(QStringLiteral("addedLearnedWordsCount"), 0);
        result.insert(QStringLiteral("addedLearnedPhrasesCount"), 0);
        result.insert(QStringLiteral("dotIndex"), -1);
    }
    return result;
}

} // namespace

// Returns a copy, so a later setLearnedWordsServices does not change what the caller holds.
Util::LearnedWordsServices learnedWordsServices()
{
    QMutexLocker lock(&gServicesLock);
    return gServices;
}

// Replaces the whole set of services; a function left empty in the new set is gone, not kept from
// the old one.
void Util::setLearnedWordsServices(LearnedWordsServices services)
{
    QMutexLocker lock(&gServicesLock);
    gServices = std::move(services);
}

// Records each item in learned_phrase, its words in learned_word and its place in brain_map_dot,
// then returns what was new and what the unit holds in total. It opens no transaction of its own:
// addAsOneStep wraps it so that the writes stand or fall together. A caller that uses it directly
// has to do the same.
QVariantMap Util::addLearnedTextResources(const SQLRows &items, int screenSource, int targetLanguage, int sourceId)
{
    const int area = BrainMapDotButton::getAreaForScreenSource(screenSource);
    // Chosen once for the whole unit, before any write changes the fill of the dots. Conversations
    // and the tutorial do not use it: conversation 3 goes to dot 2, and a tutorial unit to the dot
    // with its own number.
    const int chosen = chooseDot(area, targetLanguage);
    // A conversation keeps a dot of its own; the tutorial's items go to the dot of their unit.
    const int dot = screenSource == ConversationSource ? sourceId - 1 : (isTutorialIntro() ? sourceId : chosen);

    QVariantList wordIds;
    // Keeps the words as written, so "The" and "the" count as two in the total, while learned_word
    // stores both as the one row "the".
    QSet<QString> wordsAsWritten;
    int addedWords = 0;
    int addedPhrases = 0;
    int phrases = 0;
    int firstDot = -1;
    bool placedAny = false;
    for (const SQLRow &item : items) {
        const int wordId = item.value(QStringLiteral("word_id")).toInt();
        const bool phrase = isPhrase(sqlText(item, QStringLiteral("english_text")));
        const QStringList words = IOUtilities::getWordsWithPunctuation(sqlText(item, QStringLiteral("target_text")), false);
        // An item already in learned_phrase skips its words as well, since they were handled when
        // the item was first added. It is still placed on the map and counted in the totals.
        if (userRows(QStringLiteral("SELECT id FROM learned_phrase WHERE target_language_id = ? AND word_id = ?"), {targetLanguage, wordId})
                .isEmpty()) {
            const bool inserted = ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO learned_phrase (target_language_id, word_id, is_phrase) VALUES (?, ?, ?)"),
                 {targetLanguage, wordId, phrase ? 1 : 0}});
            for (const QString &word : words) {
                const QString lowered = word.toLower();
                // The lookup sees rows inserted earlier in this loop, so a word that occurs twice
                // in a sentence is inserted and counted once.
                if (userRows(QStringLiteral("SELECT id FROM learned_word WHERE target_language_id = ? AND text = ?"), {targetLanguage, lowered})
                        .isEmpty()
                    && ZivSQLiteHelper::executeQuery(
                        {QStringLiteral("INSERT INTO learned_word (target_language_id, text) VALUES (?, ?)"), {targetLanguage, lowered}}))
                    ++addedWords;
            }
            // Single words get a learned_phrase row too, with is_phrase 0, but do not raise the
            // phrase count.
            if (inserted && phrase)
                ++addedPhrases;
        }
        for (const QString &word : words)
            wordsAsWritten.insert(word);
        if (phrase)
            ++phrases;
        // With -1 the area is full: the items are still recorded as learned, but get no place, and
        // the result reports dot -1.
        if (dot != -1) {
            const std::optional<QVariantMap> placement = addWordToBrainMap(
                wordId, area, dot, targetLanguage, item.value(QStringLiteral("category_id")).toInt(), sourceId);
            // The result names the dot of the first item, which can differ from the chosen one:
            // with dot 4 chosen and the first word already in dot 2, it reports 2. Later items do
            // not change it.
            if (!placedAny) {
                placedAny = true;
                firstDot = placement ? placement->value(QStringLiteral("dotIndex")).toInt() : 0;
            }
        }
        wordIds << wordId;
    }
    return {{QStringLiteral("wordIds"), wordIds},
            {QStringLiteral("areaIndex"), area},
            {QStringLiteral("dotIndex"), firstDot},
            {QStringLiteral("addedLearnedWordsCount"), addedWords},
            {QStringLiteral("addedLearnedPhrasesCount"), addedPhrases},
            {QStringLiteral("totalLearnedWordsCount"), int(wordsAsWritten.size())},
            {QStringLiteral("totalLearnedPhrasesCount"), phrases}};
}

// Returns where the word is after the call. A word already on the map stays in its old dot, and
// the requested dot is ignored.
std::optional<QVariantMap> Util::addWordToBrainMap(int wordId, int area, int dotIndex, int targetLanguage, int categoryId, int unitId)
{
    if (BrainMapDotButton::isWord(wordId, area, targetLanguage)) {
        const SQLRows rows = userRows(QStringLiteral("SELECT area_index, dot_index FROM brain_map_dot WHERE target_language_id = ? AND word_id = ?"),
                                      {targetLanguage, wordId});
        // The lookup goes by language and word without the area, so the place is clear only when
        // exactly one row matches.
        if (rows.size() != 1)
            return std::nullopt;
        return QVariantMap{{QStringLiteral("areaIndex"), rows.first().value(QStringLiteral("area_index")).toInt()},
                           {QStringLiteral("dotIndex"), rows.first().value(QStringLiteral("dot_index")).toInt()}};
    }
    if (!ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO brain_map_dot (target_language_id, area_index, dot_index, word_id, "
                                                       "category_id, unit_id)\t\t\tVALUES (?, ?, ?, ?, ?, ?)"),
                                        {targetLanguage, area, dotIndex, wordId, categoryId, unitId}}))
        return std::nullopt;
    return QVariantMap{{QStringLiteral("areaIndex"), area}, {QStringLiteral("dotIndex"), dotIndex}};
}

// There is no completion row to mark. The unit number 0 makes dot 0 the target while the tutorial
// intro runs.
std::optional<QVariantMap> Util::addLearnedTextResourcesFromTutorialIntro()
{
    return addAsOneStep(getTextResourcesFromTutorialIntro(), TutorialSource, int(MultiLang::getTargetLanguage()), 0);
}

// Lessons, conversation lines and vocabularies follow this pattern: read the texts, add them and
// set text_resources_computed in one step. That column is what the catch-up selects by.
std::optional<QVariantMap> Util::addLearnedTextResourcesFromLesson(int lesson, int targetLanguage)
{
    return addAsOneStep(
        getTextResourcesFromLesson(lesson, targetLanguage), LessonSource, targetLanguage, lesson,
        {QStringLiteral("UPDATE lesson_complete SET text_resources_computed = 1 WHERE target_language_id = ? AND lesson_id = ?"),
         {targetLanguage, lesson}});
}

std::optional<QVariantMap> Util::addLearnedTextResourcesFromPeriodicLessonWithId(int, int type)
{
    // The lesson is found by its type alone, as the one with the latest date; without such a date
    // there is nothing to add.
    const QString date = latestDateStringForLessonWithType(type);
    if (date.isNull())
        return std::nullopt;
    return addLearnedTextResourcesFromPeriodicLessonWithDate(date, int(MultiLang::getTargetLanguage()), type);
}

std::optional<QVariantMap> Util::addLearnedTextResourcesFromPeriodicLessonWithDate(const QString &date, int targetLanguage, int type)
{
    SQLRows items = getTextResourcesFromPeriodicLessonWithDate(date, targetLanguage, type);
    // The quizzes in the user database come first, and the shipped word list for the date stands
    // in when they give no items. If that has no row either, the function returns before the mark
    // is set, so a later catch-up tries the date again.
    if (items.isEmpty()) {
        std::optional<SQLRows> shipped = getStaticTextResourcesFromDailyLesson(date, targetLanguage);
        if (!shipped)
            return std::nullopt;
        items = std::move(*shipped);
    }
    return addAsOneStep(items, type != 0 ? WeeklySource : DailySource, targetLanguage, 0,
                        {QStringLiteral("UPDATE %1 SET text_resources_computed = 1 WHERE target_language_id = ? AND date = ?")
                             .arg(getPeriodicLessonsCompletedTableNameForType(type)),
                         {targetLanguage, date}});
}

// Works on one line of the conversation, and the mark covers that line only. During the tutorial
// the line is added as a lesson's, which takes it to the tutorial's dot: conversation 3 then uses
// dot 3 instead of 2.
std::optional<QVariantMap> Util::addLearnedTextResourcesFromConversation(int conversation, int conversationItem, int targetLanguage)
{
    return addAsOneStep(getTextResourcesFromConversationItemId(conversationItem, targetLanguage),
                        isTutorialIntro() ? LessonSource : ConversationSource, targetLanguage, conversation,
                        {QStringLiteral("UPDATE conversation_item_recorded SET text_resources_computed = 1 WHERE target_language_id = ? AND "
                                        "conversation_id = ? AND conversation_item_id = ?"),
                         {targetLanguage, conversation, conversationItem}});
}

std::optional<QVariantMap> Util::addLearnedTextResourcesFromVocabulary(int vocabulary, int targetLanguage)
{
    return addAsOneStep(
        getTextResourcesFromVocabulary(vocabulary, targetLanguage), VocabularySource, targetLanguage, vocabulary,
        {QStringLiteral("UPDATE vocabulary_completed SET text_resources_computed = 1 WHERE target_language_id = ? AND vocabulary_id = ?"),
         {targetLanguage, vocabulary}});
}

// Adds a single word met on a screen. No mark is passed, because no completed unit stands behind
// it, and the unit number is stored as 0.
std::optional<QVariantMap> Util::addLearnedTextResourcesFromScreen(int screenSource, int categoryId, int wordId)
{
    return addAsOneStep(getTextResourcesFromWordId(wordId, categoryId), screenSource, int(MultiLang::getTargetLanguage()), 0);
}

bool Util::isTextResourcesNotComputedInTargetLanguage(int targetLanguage)
{
    // One view of the three tables: no writer comes between the counts.
    ZivSQLiteHelper::Transaction transaction;
    const auto count = [targetLanguage](const QString &sql) {
        const SQLRows rows = userRows(sql, {targetLanguage});
        // A read that returns no row counts as 0, that is, as nothing left to compute.
        return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("count")).toInt();
    };
    // The counts stop at the first one that finds something, so the later tables are read only
    // while the earlier ones have no open unit.
    return count(QStringLiteral("SELECT COUNT(lesson_id) AS count FROM lesson_complete WHERE finished_count > 0 AND "
                                "text_resources_computed = 0 AND target_language_id = ?"))
               > 0
           || count(QStringLiteral("SELECT COUNT(conversation_id) AS count FROM conversation_item_recorded WHERE text_resources_computed = 0 "
                                   "AND target_language_id = ?"))
                  != 0
           || count(QStringLiteral("SELECT COUNT(vocabulary_id) AS count FROM vocabulary_completed WHERE finished_count > 0 AND "
                                   "text_resources_computed = 0 AND target_language_id = ?"))
                  > 0;
}

// Goes through the unmarked units in the order lessons, daily lessons, weekly lessons,
// conversation lines, vocabularies. Each adder works in its own savepoint and its result is not
// looked at: a unit that fails stays unmarked and the run goes on. So true does not mean that
// every unit was added.
bool Util::addLearnedTextResourcesForTargetLanguage(int targetLanguage)
{
    bool idle = false;
    // Tests and sets the flag in one atomic operation, so of two threads arriving together just
    // one goes on and the other gets false.
    if (!gCatchUpRunning.compare_exchange_strong(idle, true))
        return false;
    // Clears the flag on each way out of the function. It is declared before the transaction and
    // so destroyed after it: the next catch-up cannot start until this transaction has ended.
    struct Running
    {
        ~Running() { gCatchUpRunning = false; }
    } running;

    // The transaction holds the user connection for the whole catch-up: other threads' statements
    // wait instead of landing in it, and no adder elsewhere writes between a read and its write.
    ZivSQLiteHelper::Transaction transaction;
    // When the caller already has a transaction open, the work joins it and the commit is left to
    // its owner. With neither, the units would not be held together, so the run stops.
    const bool insideAnother = !transaction.isActive() && ZivSQLiteHelper::isInTransaction();
    if (!transaction.isActive() && !insideAnother)
        return false;

    // The rows are fetched in full before the loop starts, so the marks set inside it do not
    // disturb the selection.
    for (const SQLRow &row : userRows(QStringLiteral("SELECT lesson_id FROM lesson_complete WHERE finished_count > 0 AND "
                                                     "text_resources_computed = 0 AND target_language_id = ?"),
                                      {targetLanguage}))
        if (const std::optional<int> lesson = integerOf(row, QStringLiteral("lesson_id")))
            addLearnedTextResourcesFromLesson(*lesson, targetLanguage);
    // Type 0 is the daily lesson and 1 the weekly one, as in
    // addLearnedTextResourcesFromPeriodicLessonWithDate.
    for (int type : {0, 1})
        for (const SQLRow &row : userRows(QStringLiteral("SELECT date FROM %1 WHERE finished_count > 0 AND text_resources_computed = 0 AND "
                                                         "target_language_id = ?")
                                              .arg(getPeriodicLessonsCompletedTableNameForType(type)),
                                          {targetLanguage}))
            if (const QString date = sqlText(row, QStringLiteral("date")); !date.isNull())
                addLearnedTextResourcesFromPeriodicLessonWithDate(date, targetLanguage, type);
    // There is no finished_count to check here: a recorded line counts as done by having a row.
    for (const SQLRow &row : userRows(QStringLiteral("SELECT conversation_id, conversation_item_id FROM conversation_item_recorded WHERE "
                                                     "text_resources_computed = 0 AND target_language_id = ?"),
                                      {targetLanguage})) {
        const std::optional<int> conversation = integerOf(row, QStringLiteral("conversation_id"));
        const std::optional<int> item = integerOf(row, QStringLiteral("conversation_item_id"));
        // The mark needs both ids to find its row, so a row lacking either is passed over.
        if (conversation && item)
            addLearnedTextResourcesFromConversation(*conversation, *item, targetLanguage);
    }
    for (const SQLRow &row : userRows(QStringLiteral("SELECT vocabulary_id FROM vocabulary_completed WHERE finished_count > 0 AND "
                                                     "text_resources_computed = 0 AND target_language_id = ?"),
                                      {targetLanguage}))
        if (const std::optional<int> vocabulary = integerOf(row, QStringLiteral("vocabulary_id")))
            addLearnedTextResourcesFromVocabulary(*vocabulary, targetLanguage);

    // Inside another transaction, true says only that the run reached its end; the rows last if
    // the owner commits.
    return insideAnother || transaction.commit();
}
