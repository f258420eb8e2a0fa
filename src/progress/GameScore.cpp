/*
 * Stores starts and completions of lessons and vocabularies in the user database and answers what
 * the learner has finished. Recording finds the unit's row by language and id, then updates or
 * inserts it; a completion is also passed to CacheManager. Questions go to CacheManager or
 * straight to the tables, and the overloads without a language use the current target language.
 * Difficulty and the periodic lesson state come from callbacks kept under a mutex; until
 * setServices provides them, difficulty is 0 and no periodic lesson counts as running. Constant
 * tables translate screen, page and step numbers into names.
 */
#include "progress/GameScore.h"

#include "conversations/records/ConversationItemRecorded.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/RecordTables.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/UserDefaults.h"

#include <QMutex>
#include <QStringList>
#include <algorithm>
#include <array>

namespace {

// Tutorial screen, its name and its A/B counter step. Screen 5 has a step but no name of its own.
struct TutorialScreen
{
    // Null marks a screen without a name, so it has to be tested before it is turned into a
    // string.
    const char *name;
    // An index into kABCounterSteps.
    int step;
};

// The position is the screen number. The steps do not rise with it: screen 6 has step 26 while
// screen 7 has step 23, so a step cannot be computed from the screen.
constexpr std::array<TutorialScreen, 10> kTutorialScreens = {{
    {"ChooseLanguage", 0},
    {"DialogueView", 15},
    {"DialogueFirstDescription", 16},
    {"DialoguePlay", 17},
    {"DialogueSecondDescription", 18},
    {nullptr, 25},
    {"LastPage", 26},
    {"LessonCompleteBrain", 23},
    {"LessonComplete", 24},
    {"Complete", 27},
}};

// Page 9 has no name of its own.
constexpr std::array<const char *, 12> kIntroPages = {
    "IntroPageWordsFirst",       "IntroPageWordsSecond",     "IntroPageCardsFirst", "IntroPageCardsSecond",
    "IntroPageCardsThird",       "IntroPageCategoriesFirst", "IntroPageCategoriesSecond", "IntroPageCategoriesThird",
    "IntroPageAlert",            nullptr,                    "IntroPageLast",       "Complete",
};

// The A/B counter steps 0 to 35 by number; 12 and 25 have no name.
constexpr std::array<const char *, 36> kABCounterSteps = {
    "startChooseLanguage",
    "login",
    "signup",
    "introWordsFirst",
    "introWordsSecond",
    "introCardsFirst",
    "introCardsSecond",
    "introCardsThird",
    "introCategoriesFirst",
    "introCategoriesSecond",
    "introCategoriesThird",
    "introAlert",
    nullptr,
    "introLast",
    "introComplete",
    "tutorialConversationView",
    "tutorialConversationFirst",
    "tutorialConversationPlay",
    "tutorialConversationSecond",
    "tutorialQuizD",
    "tutorialQuizF",
    "tutorialQuizT1",
    "tutorialQuizQ",
    "tutorialCompleteBrain",
    "tutorialComplete",
    nullptr,
    "tutorialLast",
    "mainScreen",
    "tutorialConversationView_skip_origin",
    "tutorialConversationFirst_skip_origin",
    "tutorialConversationPlay_skip_origin",
    "tutorialConversationSecond_skip_origin",
    "tutorialQuizD_skip_origin",
    "tutorialQuizF_skip_origin",
    "tutorialQuizT1_skip_origin",
    "tutorialQuizQ_skip_origin",
};

// The position is the origin number, so new origins belong at the end to keep the existing numbers
// valid.
constexpr std::array<const char *, 6> kReportOrigins = {
    "lesson", "tutorial", "dailyLesson", "weeklyLesson", "dialogue", "vocabulary",
};

// N comes from the size() of the table about to be read, so the bound follows the table when
// entries are added.
template <std::size_t N>
bool inRange(int index)
{
    return index >= 0 && std::size_t(index) < N;
}

} // namespace

QString GameScore::getNameForTutorialScreen(int screen)
{
    // The range test has to come first because the second test already reads the table. A number
    // out of range and a screen without a name both give a null string.
    if (!inRange<kTutorialScreens.size()>(screen) || !kTutorialScreens[std::size_t(screen)].name)
        return QString();
    return QString::fromLatin1(kTutorialScreens[std::size_t(screen)].name);
}

int GameScore::getABCounterStepForTutorialScreen(int screen)
{
    // Needs no name test: screen 5 has no name but still gives its step 25, and -1 is left for
    // numbers outside the table.
    return inRange<kTutorialScreens.size()>(screen) ? kTutorialScreens[std::size_t(screen)].step : -1;
}

QString GameScore::getNameForIntroPage(int page)
{
    if (!inRange<kIntroPages.size()>(page) || !kIntroPages[std::size_t(page)])
        return QString();
    return QString::fromLatin1(kIntroPages[std::size_t(page)]);
}

int GameScore::getABCounterStepForIntroPage(int page)
{
    // Pages 0 to 11 map to steps 3 to 14, so page 0 gives "introWordsFirst" and page 11 gives
    // "introComplete". The offset holds only while the intro steps stay together and in page order
    // in kABCounterSteps.
    return inRange<kIntroPages.size()>(page) ? page + 3 : -1;
}

QString GameScore::getNameForABCounterStep(int step)
{
    // Steps 12 and 25 are in range but null, so they give a null string just as step 36 does.
    if (!inRange<kABCounterSteps.size()>(step) || !kABCounterSteps[std::size_t(step)])
        return QString();
    return QString::fromLatin1(kABCounterSteps[std::size_t(step)]);
}

QString GameScore::getNameForReportOrigin(int origin)
{
    return inRange<kReportOrigins.size()>(origin) ? QString::fromLatin1(kReportOrigins[std::size_t(origin)]) : QString();
}

int GameScore::getIndexInCategoryOfLesson(int lesson)
{
    // Counts the lessons of the same category with a smaller id, which makes the position
    // zero-based: with ids 4, 9 and 12 in a category, lesson 12 gives 2. An unknown lesson has no
    // category to match and gives 0.
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT COUNT(id) AS position FROM lesson WHERE category_id IN ( SELECT category_id FROM "
                                           "lesson WHERE id = ? ) AND id < ?"),
                            {lesson, lesson}});
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("position")).toInt();
}

namespace {

// The completion table of a kind of periodic lesson; null for any other kind.
QString periodicCompletedTable(int type)
{
    // Callers test the result with isNull before building a statement, since a null name would
    // leave the FROM clause empty.
    switch (type) {
    case GameScore::DailyLesson:
        return RecordTables::dailyLessonCompleted().tableName();
    case GameScore::WeeklyLesson:
        return RecordTables::weeklyLessonCompleted().tableName();
    default:
        return QString();
    }
}

} // namespace

SQLRows GameScore::getCompletedPeriodicLessonsWithType(int type)
{
    const QString table = periodicCompletedTable(type);
    if (table.isNull())
        return {};
    // Has no language condition, so it returns the completions of all target languages; the
    // overload with a language filters them.
    return ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT id, date FROM %1").arg(table));
}

SQLRows GameScore::getCompletedPeriodicLessonsWithType(int type, int language)
{
    const QString table = periodicCompletedTable(type);
    if (table.isNull())
        return {};
    return ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT id, date FROM %1 WHERE target_language_id = ?").arg(table), {language}});
}

SQLRows GameScore::getRecordedConversations() { return getRecordedConversationsByLanguage(int(MultiLang::getTargetLanguage())); }

SQLRows GameScore::getRecordedConversationsByLanguage(int language)
{
    // The conversations table is per language; its tag comes from the languages table only.
    const QString tag = MultiLang::getLanguageShortDesc(language);
    // Without a tag the second statement would name a table "dialogue_", so an unknown language
    // ends here.
    if (tag.isEmpty())
        return {};
    // The work takes two statements because the recordings are in the user database and the
    // dialogues are read from the other one: the ids are collected first, then written into the
    // second query.
    const SQLRows recorded = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT conversation_item_id FROM %1 WHERE target_language_id = ?")
                               .arg(RecordTables::conversationItemRecorded().tableName()),
                           {language}});
    // The list is written into the statement: it can be longer than SQLite takes bound values,
    // and each entry is an integer read back from our own table, never text.
    QStringList ids;
    for (const SQLRow &row : recorded) {
        // A value that is not an integer is dropped, which keeps the joined list purely numeric.
        bool ok = false;
        const qint64 id = row.value(QStringLiteral("conversation_item_id")).toLongLong(&ok);
        if (ok)
            ids << QString::number(id);
    }
    // Without ids the query would have an empty IN list and could match nothing, so it is skipped.
    if (ids.isEmpty())
        return {};
    // Gives one row per conversation, with items as the number of its lines that were recorded.
    // The inner join drops conversations that the language's table does not have.
    return ZivSQLiteHelper::readFromDBForUser(
        false, QStringLiteral("SELECT di.dialogue_id, dt.category_id, COUNT(di.dialogue_id) AS items FROM dialogue_item AS di "
                              "JOIN dialogue_%1 AS dt ON dt.id = di.dialogue_id WHERE di.id IN (%2) GROUP BY dialogue_id")
                   .arg(tag, ids.join(QLatin1Char(','))));
}

// ---- Services ----

namespace {

// Guards gServices; setServices and services() take it, and other code should reach the callbacks
// through them.
QMutex gServicesLock;
GameScore::Services gServices;

int currentLanguage() { return int(MultiLang::getTargetLanguage()); }

// Difficulties 0 and 1 are one level: the caches keep them under one key.
int cacheDifficulty(int difficulty) { return difficulty == 0 ? 1 : difficulty; }

// The column of a difficulty's best stars ("stars_beginner" ...); null outside 0-3.
QString starColumn(int difficulty)
{
    // The column name is written into SQL text, so it is derived from a level name and never from
    // caller text. Callers have to test for null before using it.
    const QString name = Util::getEnglishDifficultyLevelName(difficulty);
    return name.isNull() ? QString() : QStringLiteral("stars_") + name.toLower();
}

// The statements of one completion table: the unit's row is found by language and unit id.
struct UnitTable
{
    QString table;
    QString unitColumn;
    QString kind; // for the log lines

    // The two placeholders are in the order in which keys() returns its values, language first and
    // then unit; change both together.
    QString where() const { return QStringLiteral("target_language_id = ? AND %1 = ?").arg(unitColumn); }
    QVariantList keys(int language, int unit) const { return {language, unit}; }
};

UnitTable lessonTable() { return {QStringLiteral("lesson_complete"), QStringLiteral("lesson_id"), QStringLiteral("lesson")}; }
UnitTable vocabularyTable()
{
    return {QStringLiteral("vocabulary_completed"), QStringLiteral("vocabulary_id"), QStringLiteral("vocabulary")};
}

// Meant for the log alone: the values are joined as plain text without quoting, so the result is
// not a statement to run.
QString describe(const SQLStatement &statement)
{
    QStringList values;
    for (const QVariant &value : statement.values)
        values << value.toString();
    return QStringLiteral("%1 [%2]").arg(statement.sql, values.join(QStringLiteral(", ")));
}

// Looks for the unit's row first, because the count is either raised in an existing row or begun
// in a new one. There is one row per language and unit, whatever the difficulty.
bool recordStart(const UnitTable &unitTable, int unit)
{
    const int language = currentLanguage();
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT id FROM %1 WHERE %2").arg(unitTable.table, unitTable.where()), unitTable.keys(language, unit)});
    bool stored = false;
    if (!rows.isEmpty()) {
        // Leaves finished_count and the stars alone, so starting a finished unit again does not
        // lose its completion.
        stored = ZivSQLiteHelper::executeUpdate(
                     {QStringLiteral("UPDATE %1 SET started_count = started_count + 1, last_updated = datetime('now', 'localtime') WHERE %2")
                          .arg(unitTable.table, unitTable.where()),
                      unitTable.keys(language, unit)})
                 > 0;
    } else {
        // The row starts with finished_count 0, which is how isVocabularyCompleted tells a started
        // vocabulary from a finished one.
        stored = ZivSQLiteHelper::executeInsert(
                     {QStringLiteral("INSERT INTO %1(target_language_id, %2, finished_count, started_count, last_updated) "
                                     "VALUES (?, ?, 0, 1, datetime('now', 'localtime'))")
                          .arg(unitTable.table, unitTable.unitColumn),
                      {language, unit}})
                 > 0;
    }
    if (!stored)
        qWarning("GameScore: %s: the start of %s %d (language %d) was not stored", qPrintable(unitTable.table), qPrintable(unitTable.kind),
                 unit, language);
    return stored;
}

// Finished count + 1 and the larger of the stored and the new stars in the difficulty's column.
// The stars kept, or nullopt when nothing was stored.
std::optional<int> recordCompletion(const UnitTable &unitTable, int unit, int stars, int language, int difficulty, bool logInsert)
{
    const QString column = starColumn(difficulty);
    // Stops before any read or write, so a difficulty without a star column leaves the finished
    // count unchanged too.
    if (column.isNull()) {
        qWarning("GameScore: %s: difficulty %d has no stars; the completion of %s %d was not stored", qPrintable(unitTable.table),
                 difficulty, qPrintable(unitTable.kind), unit);
        return std::nullopt;
    }
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, unitTable.table, unitTable.where()),
                           unitTable.keys(language, unit)});
    // Holds for a first completion; an existing row may raise it below.
    int kept = stars;
    bool stored = false;
    if (!rows.isEmpty()) {
        // The best result wins: 2 stored and 1 new keeps 2, 2 stored and 3 new keeps 3. An empty
        // column reads as 0. The finished count rises either way.
        kept = std::max(rows.first().value(column).toInt(), stars);
        // The stars come first in the values because their placeholder stands before the two of
        // where().
        stored = ZivSQLiteHelper::executeUpdate({QStringLiteral("UPDATE %1 SET finished_count = finished_count + 1, last_updated = "
                                                                "datetime('now', 'localtime'), %2 = ? WHERE %3")
                                                     .arg(unitTable.table, column, unitTable.where()),
                                                 {kept, language, unit}})
                 > 0;
    } else {
        // Reached when no start was recorded for the unit. Only this difficulty's star column is
        // named, so the other star columns and started_count take the table's defaults.
        const SQLStatement insert{QStringLiteral("INSERT INTO %1(target_language_id, %2, finished_count, last_updated, %3) "
                                                 "VALUES (?, ?, 1, datetime('now', 'localtime'), ?)")
                                      .arg(unitTable.table, unitTable.unitColumn, column),
                                  {language, unit, stars}};
        stored = ZivSQLiteHelper::executeInsert(insert) > 0;
        if (logInsert) {
            qInfo("querylist: %s", "()");
            qInfo("query: %s", qPrintable(describe(insert)));
        }
    }
    // Returning nullopt instead of the stars lets the caller tell a failed write from a stored
    // completion with 0 stars.
    if (!stored) {
        qWarning("GameScore: %s: the completion of %s %d (language %d) was not stored", qPrintable(unitTable.table),
                 qPrintable(unitTable.kind), unit, language);
        return std::nullopt;
    }
    return kept;
}

// No row gives 0, and so does a value that is not a number. The grouped count in
// getTotalItemsCountForConversation relies on this, as it returns no row when nothing matches.
int firstInteger(const SQLStatement &statement, bool user, const char *column)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(user, statement);
    return rows.isEmpty() ? 0 : rows.first().value(QLatin1String(column)).toInt();
}

bool hasRow(const SQLStatement &statement) { return !ZivSQLiteHelper::readFromDBForUser(true, statement).isEmpty(); }

int idOf(const SQLRow &row) { return row.value(QStringLiteral("id")).toInt(); }

} // namespace

void GameScore::setServices(Services services)
{
    QMutexLocker lock(&gServicesLock);
    // The whole set is replaced at once, so a callback left empty in the new set is cleared, not
    // kept from the old one.
    gServices = std::move(services);
}

GameScore::Services GameScore::services()
{
    QMutexLocker lock(&gServicesLock);
    // Returns a copy, so callers run the callbacks after the lock is released. A callback may
    // therefore call services() or setServices itself without blocking on the mutex.
    return gServices;
}

int GameScore::currentDifficultyLevel()
{
    const auto difficulty = services().difficultyLevel;
    // The callback is optional, and calling an empty std::function would throw; 0 stands in for
    // it.
    return difficulty ? difficulty() : 0;
}

bool GameScore::isPeriodicLessonRunning()
{
    const auto periodic = services().isPeriodicLesson;
    return periodic && periodic();
}

// ---- Recording ----

bool GameScore::setLessonStarted(int lesson) { return recordStart(lessonTable(), lesson); }

bool GameScore::setVocabularyStarted(int vocabulary) { return recordStart(vocabularyTable(), vocabulary); }

// Writes the row first and then informs the cache, so that the cache can depend on what was really
// kept.
bool GameScore::setLessonComplete(int lesson, int stars)
{
    // Language and difficulty are read once, so the row and the cache entries are written for the
    // same pair even if a setting changes meanwhile.
    const int language = currentLanguage();
    const int difficulty = currentDifficultyLevel();
    // The database gets the difficulty as it is, since level 0 may have its own star column; only
    // the cache keys below fold 0 into 1.
    const std::optional<int> kept = recordCompletion(lessonTable(), lesson, stars, language, difficulty, false);
    CacheManager &cache = CacheManager::sharedManager();
    // The cache says completed only for what the database counts as completed.
    if (kept && *kept > 0)
        cache.setLessonCompleted(lesson, language, cacheDifficulty(difficulty));
    // Not tied to the result above: the category is passed on even when nothing was stored or the
    // lesson earned no stars.
    cache.setCategoryCompletion(getCategoryForLesson(lesson), language, cacheDifficulty(difficulty));
    return kept.has_value();
}

bool GameScore::setVocabularyComplete(int vocabulary, int stars)
{
    const int language = currentLanguage();
    const int difficulty = currentDifficultyLevel();
    // Unlike a lesson, a vocabulary is not marked as completed in the cache, because
    // isVocabularyCompleted reads the table directly.
    const std::optional<int> kept = recordCompletion(vocabularyTable(), vocabulary, stars, language, difficulty, true);
    // A vocabulary's id is its category's.
    CacheManager::sharedManager().setCategoryCompletion(vocabulary, language, cacheDifficulty(difficulty));
    return kept.has_value();
}

void GameScore::setShownCategoryCompleted(int category)
{
    kit::UserDefaults &defaults = kit::UserDefaults::standard();
    // The key is the bare category number, such as "12". isShownCategoryCompleted reads the same
    // key and compares with the same "YES", so key and value must change in both places.
    defaults.setString(QStringLiteral("YES"), QString::number(category));
    defaults.synchronize();
}

// ---- Questions ----

bool GameScore::isLessonCompleted(int lesson, int difficulty) { return isLessonCompleted(lesson, currentLanguage(), difficulty); }

bool GameScore::isLessonCompleted(int lesson, int language, int difficulty)
{
    // Difficulties 0 and 1 give the same answer here, matching the key under which
    // setLessonComplete stored the lesson.
    return CacheManager::sharedManager().isLessonCompleted(lesson, language, cacheDifficulty(difficulty));
}

bool GameScore::isDatabaseLessonCompleted(int lesson, int language, int difficulty)
{
    // Asks the static database check with the difficulty unchanged, so 0 and 1 are not folded
    // together as in isLessonCompleted.
    return CacheManager::databaseLessonCompleted(lesson, language, difficulty);
}

bool GameScore::isVocabularyCompleted(int vocabulary) { return isVocabularyCompleted(vocabulary, currentLanguage()); }

bool GameScore::isVocabularyCompleted(int vocabulary, int language)
{
    // The row alone is not enough: recordStart also creates one, with a finished count of 0.
    return hasRow({QStringLiteral("SELECT id FROM vocabulary_completed WHERE target_language_id = ? AND vocabulary_id = ? AND finished_count > 0"),
                   {language, vocabulary}});
}

bool GameScore::isDailyLessonCompleted(const QString &date) { return isDailyLessonCompleted(date, currentLanguage()); }

bool GameScore::isDailyLessonCompleted(const QString &date, int language)
{
    // The date is compared for equality, so it has to be written just as it is in the table.
    return hasRow({QStringLiteral("SELECT id FROM %1 WHERE target_language_id = ? AND date = ?").arg(periodicCompletedTable(DailyLesson)),
                   {language, date}});
}

bool GameScore::isConversationCompleteRecorded(int conversation)
{
    const int language = currentLanguage();
    const int total = getTotalItemsCountForConversation(conversation, language);
    // Without the test for a positive total, a conversation with no lines would count as complete,
    // since 0 >= 0. Using >= also accepts more recorded lines than the total, for example 11 of
    // 10.
    return total > 0 && getRecordedItemsCountForConversation(conversation, language) >= total;
}

int GameScore::getRecordedItemsCountForConversation(int conversation)
{
    return getRecordedItemsCountForConversation(conversation, currentLanguage());
}

int GameScore::getRecordedItemsCountForConversation(int conversation, int language)
{
    // The arguments change places: the called method takes the language first.
    return ConversationItemRecorded::getConversationItemRecordedCountByLanguage(language, conversation);
}

int GameScore::getTotalItemsCountForConversation(int conversation) { return getTotalItemsCountForConversation(conversation, currentLanguage()); }

int GameScore::getTotalItemsCountForConversation(int conversation, int language)
{
    // The conversations table is per language; its tag comes from the languages table only.
    const QString tag = MultiLang::getLanguageShortDesc(language);
    // An unknown language has no conversations table to join, so its total is 0.
    if (tag.isEmpty())
        return 0;
    // The conversation must be in the language's own table as well; otherwise the join finds
    // nothing and firstInteger gives 0.
    return firstInteger({QStringLiteral("SELECT COUNT(di.dialogue_id) AS items FROM dialogue_item AS di JOIN dialogue_%1 AS dt ON dt.id = "
                                        "di.dialogue_id WHERE di.dialogue_id = ? GROUP BY dialogue_id")
                             .arg(tag),
                         {conversation}},
                        false, "items");
}

int GameScore::getStarsForLesson(int lesson) { return getStarsForLesson(lesson, currentDifficultyLevel()); }

int GameScore::getStarsForLesson(int lesson, int difficulty)
{
    const QString column = starColumn(difficulty);
    if (column.isNull())
        return 0;
    // The lesson is bound before the language here, the reverse of UnitTable::keys. The text made
    // by qPrintable lives until the call has returned, which is long enough for reading the
    // column.
    return firstInteger({QStringLiteral("SELECT %1 FROM lesson_complete WHERE lesson_id = ? AND target_language_id = ?").arg(column),
                         {lesson, currentLanguage()}},
                        true, qPrintable(column));
}

int GameScore::getStarsForVocabulary(int vocabulary)
{
    // With several arguments, SQLite's MAX compares the columns within one row instead of across
    // rows: stars of 1, 3 and 0 give 3. The answer therefore does not depend on the current
    // difficulty.
    return firstInteger({QStringLiteral("SELECT MAX(stars_beginner, stars_intermediate, stars_advanced) AS stars FROM vocabulary_completed "
                                        "WHERE target_language_id = ? AND vocabulary_id = ?"),
                         {currentLanguage(), vocabulary}},
                        true, "stars");
}

SQLRows GameScore::getCompletedLessonsOfCategory(int category)
{
    // Read once before the loop, so the whole list is judged at one difficulty.
    const int difficulty = currentDifficultyLevel();
    SQLRows completed;
    for (const SQLRow &lesson : MultiLang::getLessonsOfCategory(category))
        if (isLessonCompleted(idOf(lesson), difficulty))
            completed << lesson;
    return completed;
}

SQLRows GameScore::getCompleteRecordedConversationsOfCategory(int category)
{
    SQLRows completed;
    // Each conversation is checked with its own counting queries, so the cost grows with the size
    // of the category.
    for (const SQLRow &conversation : MultiLang::getConversationsOfCategory(category))
        if (isConversationCompleteRecorded(idOf(conversation)))
            completed << conversation;
    return completed;
}

SQLRows GameScore::getCompletedVocabulariesOfCategory(int category)
{
    SQLRows completed;
    for (const SQLRow &vocabulary : MultiLang::getVocabulariesOfCategory(category))
        if (isVocabularyCompleted(idOf(vocabulary)))
            completed << vocabulary;
    return completed;
}

QString GameScore::getDatabaseCompletionOfCategory(int category)
{
    // Both sums must cover the same three kinds of unit. With 2 of 5 lessons, 1 of 3 conversations
    // and 0 of 1 vocabulary finished, the text is 3/9, with each number localized separately.
    const qsizetype done = getCompletedLessonsOfCategory(category).size() + getCompleteRecordedConversationsOfCategory(category).size()
                           + getCompletedVocabulariesOfCategory(category).size();
    const qsizetype all = MultiLang::getLessonsOfCategory(category).size() + MultiLang::getConversationsOfCategory(category).size()
                          + MultiLang::getVocabulariesOfCategory(category).size();
    return MultiLang::localizedNumber(done) + QLatin1Char('/') + MultiLang::localizedNumber(all);
}

QString GameScore::completionOfCategory(int category)
{
    // Asks the cache under the same key that setLessonComplete and setVocabularyComplete use,
    // unlike getDatabaseCompletionOfCategory, which counts the units anew.
    return CacheManager::sharedManager().getCompletionOfCategory(category, currentLanguage(), cacheDifficulty(currentDifficultyLevel()));
}

bool GameScore::isCategoryCompleted(int category)
{
    // While a periodic lesson runs, no category is reported as completed, whatever its lessons
    // say.
    if (isPeriodicLessonRunning())
        return false;
    const SQLRows lessons = ZivSQLiteHelper::readFromDBForUser(false, {QStringLiteral("SELECT id FROM lesson WHERE category_id = ?"), {category}});
    // std::all_of is true for an empty range, so without this test a category without lessons
    // would count as completed.
    if (lessons.isEmpty())
        return false;
    const int difficulty = currentDifficultyLevel();
    // Only lessons decide; conversations and vocabularies of the category are not looked at. The
    // check stops at the first lesson that is not completed.
    return std::all_of(lessons.cbegin(), lessons.cend(), [difficulty](const SQLRow &lesson) { return isLessonCompleted(idOf(lesson), difficulty); });
}

bool GameScore::isShownCategoryCompleted(int category)
{
    // Any stored text other than "YES" counts as not shown.
    return kit::UserDefaults::standard().stringForKey(QString::number(category)) == QLatin1String("YES");
}

int GameScore::getCategoryForLesson(int lesson)
{
    // Gives 0 for an unknown lesson, which setLessonComplete then passes on as the category.
    return firstInteger({QStringLiteral("SELECT category_id FROM lesson WHERE id = ?"), {lesson}}, false, "category_id");
}

int GameScore::getCompletedLearningUnitsCount()
{
    // Adds up the rows of the four tables without a language condition, so units in all target
    // languages count together.
    return firstInteger({QStringLiteral("SELECT (SELECT COUNT(id) FROM lesson_complete) + (SELECT COUNT(id) FROM vocabulary_completed) + "
                                        "(SELECT COUNT(id) FROM %1) + (SELECT COUNT(id) FROM %2) AS learning_units_count")
                             .arg(periodicCompletedTable(DailyLesson), periodicCompletedTable(WeeklyLesson)),
                         {}},
                        true, "learning_units_count");
}

// ---- Name tables ----

QString GameScore::getNotificationsAlertStateValue(int state)
{
    static constexpr std::array<const char *, 3> kStates = {"notShown", "accepted", "declined"};
    return inRange<kStates.size()>(state) ? QString::fromLatin1(kStates[std::size_t(state)]) : QString();
}

QString GameScore::getNameForChatBotWithId(int bot)
{
    static constexpr std::array<int, 3> kBotWords = {1311, 123, 1054};
    // Bot ids start at 1 while the array starts at 0: bot 3 reads entry 2, and bots 0 and 4 give
    // an empty string that is not null.
    if (bot < 1 || std::size_t(bot) > kBotWords.size())
        return QStringLiteral("");
    // The name is looked up as a word in the mother language, so it follows that language instead
    // of being fixed here.
    return Util::uppercaseFirstLetter(MultiLang::getMotherTextForWordId(kBotWords[std::size_t(bot - 1)]));
}

// Steps 15 to 22 have a counterpart 13 places later in kABCounterSteps: 15 gives 28 and 22 gives
// 35. Any other step gives -1, and moving either block in that table would break the offset.
int GameScore::getABCounterStepSkipForABCounterStep(int step) { return step >= 15 && step <= 22 ? step + 13 : -1; }
