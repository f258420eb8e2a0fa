// The learned words: what a finished unit adds to learned_phrase, learned_word and brain_map_dot,
// the dot it chooses, the periodic lessons' items, the catch-up and its one-at-a-time rule. Runs
// on migrated user databases: with a content database of our own words where a case needs texts
// the course does not have, and with the built sample course otherwise.

#include "store/StoreTestSupport.h"

#include "support/Deadline.h"

#include "progress/BrainMapDotButton.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "store/schema/SQLite.h"
#include "toolkit/text/StringIOUtilities.h"

#include "kit/foundation/Device.h"

#include <QFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

using storetest::MigratedStoreTest;
using storetest::StoreTest;

namespace {

// The user tables of the stored periodic lessons, as the periodic lessons create them.
void createPeriodicLessonTables()
{
    // Daily and weekly lessons use the same three tables under different prefixes; arg() fills
    // every %1 of the text at once. A failed ASSERT in a helper like this leaves only the helper,
    // so the calling test goes on, already marked as failed.
    for (const char *type : {"daily", "weekly"}) {
        const QString name = QString::fromLatin1(type);
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1_lesson ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, object_id TEXT NOT NULL, "
                           "database_id INTEGER NOT NULL DEFAULT 0, date TEXT NOT NULL, completed NUMERIC DEFAULT 0, valid NUMERIC DEFAULT 0 ); "
                           "CREATE TABLE IF NOT EXISTS %1_lesson_quiz ( id INTEGER NOT NULL, lesson_id INTEGER NOT NULL, quiz_id INTEGER "
                           "NOT NULL, PRIMARY KEY(id) ); "
                           "CREATE TABLE IF NOT EXISTS %1_quiz ( id INTEGER NOT NULL, word_id INTEGER NOT NULL, quiz_type INTEGER NOT NULL, "
                           "other_word_list TEXT, b NUMERIC, PRIMARY KEY(id) )")
                .arg(name)));
    }
}

// Stores a periodic lesson of the type (0 daily, 1 weekly) under the key, with quiz rows of
// (word id, other word list) as the server sends them.
void storePeriodicLesson(int type, const QString &date, const QList<std::pair<QVariant, QString>> &quizzes)
{
    // Any type other than 0 is stored as weekly.
    const QString prefix = QLatin1String(type == 0 ? "daily" : "weekly");
    // The key serves both as object id and as date. The returned row id links the quizzes to the
    // lesson.
    const qint64 lesson = ZivSQLiteHelper::executeInsert(
        {QStringLiteral("INSERT INTO %1_lesson (object_id, database_id, date) VALUES (?, 7, ?)").arg(prefix), {date, date}});
    ASSERT_GT(lesson, 0);
    // Quiz ids start at 1 on each call and are primary keys, so a test can store only one lesson
    // with quizzes of each type.
    int id = 1;
    for (const auto &[word, others] : quizzes) {
        // The word id may come as a number or as text such as "103", and the INTEGER column turns
        // numeric text into a number. The list of other words is stored exactly as given.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO %1_quiz (id, word_id, quiz_type, other_word_list, b) VALUES (?, ?, 0, ?, 0)").arg(prefix),
             {id, word, others}}));
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO %1_lesson_quiz (id, lesson_id, quiz_id) VALUES (?, ?, ?)").arg(prefix), {id, lesson, id}}));
        ++id;
    }
}

// The helpers below read stored rows through this function. Values are bound, so texts with quotes
// need no escaping.
SQLRows rowsOf(const QString &sql, const QVariantList &values = {})
{
    return ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, values});
}

// Counts the rows returned, so the statement has to select the rows themselves. A SELECT COUNT(*)
// would give 1 here whatever the count is.
int countOf(const QString &sql, const QVariantList &values = {}) { return int(rowsOf(sql, values).size()); }

// The query sets no order, so the texts are sorted here. Expected lists must be in the same plain
// QString order, in which "strasse" comes before "straße".
QStringList learnedWords(int language)
{
    QStringList words;
    for (const SQLRow &row : rowsOf(QStringLiteral("SELECT text FROM learned_word WHERE target_language_id = ?"), {language}))
        words << row.value(QStringLiteral("text"));
    words.sort();
    return words;
}

// "word:is_phrase" of the learned_phrase rows of the language, by word id.
QStringList learnedPhrases(int language)
{
    QStringList phrases;
    for (const SQLRow &row : rowsOf(QStringLiteral("SELECT word_id, is_phrase FROM learned_phrase WHERE target_language_id = ? ORDER BY word_id"),
                                  {language}))
        phrases << row.value(QStringLiteral("word_id")) + QLatin1Char(':') + row.value(QStringLiteral("is_phrase"));
    return phrases;
}

// "area/dot:word" of the brain_map_dot rows of the language, in insert order.
QStringList dotRows(int language)
{
    QStringList rows;
    for (const SQLRow &row : rowsOf(QStringLiteral("SELECT area_index, dot_index, word_id FROM brain_map_dot WHERE target_language_id = ? ORDER BY id"),
                                  {language}))
        rows << QStringLiteral("%1/%2:%3").arg(row.value("area_index"), row.value("dot_index"), row.value("word_id"));
    return rows;
}

// Leaves text_resources_computed at its default, so the finished lesson counts as one whose items
// are still to be added.
void finishPeriodic(int type, const QString &date, int language)
{
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO %1 (target_language_id, date, finished_count) VALUES (?, ?, 1)")
             .arg(Util::getPeriodicLessonsCompletedTableNameForType(type)),
         {language, date}}));
}

// Puts `words` rows into one dot (words ids from `firstWord` on).
void fillDot(int language, int area, int dot, int words, int firstWord = 90000)
{
    // Each dot gets its own block of a thousand ids: dot 12 starts at 102000. Dots of one area
    // therefore share no word, and with the default start all ids are 90000 or more, which lets a
    // test tell them from its own words.
    for (int i = 0; i < words; ++i)
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO brain_map_dot (target_language_id, area_index, dot_index, word_id) VALUES (?, ?, ?, ?)"),
             {language, area, dot, firstWord + dot * 1000 + i}}));
}

// What the seams and the shared state are put back to after each test.
class LearnedWordsState
{
protected:
    // Called in both SetUp() and TearDown(). These settings are shared by all tests of the
    // process, so one left behind would change the limits or the random choice of the next test.
    void resetShared()
    {
        Util::setLearnedWordsServices({});
        Util::setRandomSource(nullptr);
        kit::Device::setCurrent(kit::Device::Class::Phone);
    }
};

// Our own words on the store's fixture content database (English, German, Spanish), mother
// language English, target German.
//   lesson 100 (category 9): quizzes of 101 with "102", and of 103 with " 104,,x,101" (spaces, an
//     empty part and text that is no id);
//   conversation 7: lines 701 (word 101) and 702 (word 103); vocabulary of category 9: 102, 104.
class OwnContent : public StoreTest, protected LearnedWordsState
{
protected:
    struct Word
    {
        int id;
        const char *en;
        const char *de;
    };
    // The English text decides whether an item is a phrase and the German text supplies its words.
    // Item 102 shows the difference: "der Apfel" has a capital, but "apple" does not, so it is no
    // phrase.
    static constexpr Word kWords[] = {
        {101, "Good morning!", "Guten Morgen!"},
        {102, "apple", "der Apfel"},
        {103, "hello twice", "Hello hello"},
        {104, "3 o'clock", "drei Uhr"},
        {105, "water's edge", "l'eau d'Anna"},
        {106, "percent", "100% sicher"},
        {107, "under_score", "mein_wort a_b"},
        {108, "greeting", "Привет Мир"},
        {109, "straße", "Straße STRASSE"},
        {110, "", "leer"},
        {111, "the apple is red", "Der Apfel ist rot"},
    };

    void SetUp() override
    {
        StoreTest::SetUp();
        // The words go into the content file before openBoth(), and the migrations have run before
        // the periodic tables are created and the languages set.
        writeOwnContent();
        openBoth();
        MigrationRunner::setAppVersion(QStringLiteral("5.6"));
        MigrationManager::sharedManager().runMigrations();
        createPeriodicLessonTables();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        resetShared();
    }
    void TearDown() override
    {
        // A test's random source can refer to local variables of the test body, which are gone by
        // now. It is removed before the rest of the teardown runs.
        resetShared();
        StoreTest::TearDown();
    }

    void writeOwnContent()
    {
        sqlite::Database db;
        // Opens the content file on a connection of its own, local to this function, with the key
        // the store uses for it.
        ASSERT_TRUE(db.open(resources_ + QStringLiteral("/appDataCrypt.sqlite"), QByteArray(ZivSQLiteHelper::kPassphrase))) << qPrintable(db.error());
        for (const Word &word : kWords) {
            for (const char *tag : {"en", "de", "es"}) {
                // Spanish gets the English text. The tests learn German, so the Spanish column
                // only has to be filled.
                const char *text = QByteArrayView(tag) == "de" ? word.de : word.en;
                ASSERT_TRUE(db.run({QStringLiteral("INSERT INTO word_sentence_%1 (id, text) VALUES (?, ?)").arg(QLatin1String(tag)),
                                    {word.id, QString::fromUtf8(text)}}))
                    << qPrintable(db.error());
            }
        }
        ASSERT_TRUE(db.exec(QStringLiteral(
            "INSERT INTO lesson VALUES (100, 9, 'Own'); "
            "INSERT INTO quiz VALUES (100, 101, 0, '102', 0), (101, 103, 0, ' 104,,x,101', 0); "
            "INSERT INTO lesson_quiz VALUES (100, 100, 100), (101, 100, 101); "
            "INSERT INTO dialogue_item VALUES (701, 7, 101), (702, 7, 103); "
            "INSERT INTO vocabulary VALUES (9, 102), (9, 104)")))
            << qPrintable(db.error());
    }
};

// The built sample course, mother language English, target German.
class CourseContent : public MigratedStoreTest, protected LearnedWordsState
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        // The base brings up the migrated database first, as the tables and languages below are
        // set on top of it.
        MigratedStoreTest::SetUp();
        createPeriodicLessonTables();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        resetShared();
    }
    void TearDown() override
    {
        resetShared();
        MigratedStoreTest::TearDown();
    }
    // A finished count of 1 makes the lesson one the catch-up takes. A row with 0 is left alone,
    // as the catch-up test shows with lesson 22.
    static void finishLesson(int lesson, int language)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO lesson_complete (lesson_id, finished_count, target_language_id) VALUES (?, 1, ?)"), {lesson, language}}));
    }
    static void finishVocabulary(int vocabulary, int language)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO vocabulary_completed (vocabulary_id, finished_count, target_language_id) VALUES (?, 1, ?)"),
             {vocabulary, language}}));
    }
    static void recordLine(int line, int language)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO conversation_item_recorded (target_language_id, conversation_id, conversation_item_id) VALUES (?, ?, ?)"),
             {language, line / 100, line}}));
    }
    // The units of the language whose items still wait: "lesson 11", "line 101", ...
    static QStringList unmarked(int language)
    {
        // Looks only at the mark, not at the finished count, so a lesson that was begun but not
        // finished is listed too. The kinds come in a fixed order, but within a kind the queries
        // set none, so an exact comparison works with at most one unit of each kind.
        QStringList units;
        for (const SQLRow &row : rowsOf(QStringLiteral("SELECT lesson_id FROM lesson_complete WHERE text_resources_computed = 0 AND target_language_id = ?"),
                                      {language}))
            units << QStringLiteral("lesson ") + row.value("lesson_id");
        for (const SQLRow &row : rowsOf(QStringLiteral("SELECT conversation_item_id FROM conversation_item_recorded WHERE text_resources_computed = 0 "
                                                     "AND target_language_id = ?"),
                                      {language}))
            units << QStringLiteral("line ") + row.value("conversation_item_id");
        for (const SQLRow &row : rowsOf(QStringLiteral("SELECT vocabulary_id FROM vocabulary_completed WHERE text_resources_computed = 0 AND "
                                                     "target_language_id = ?"),
                                      {language}))
            units << QStringLiteral("vocabulary ") + row.value("vocabulary_id");
        for (int type : {0, 1})
            for (const SQLRow &row : rowsOf(QStringLiteral("SELECT date FROM %1 WHERE text_resources_computed = 0 AND target_language_id = ?")
                                              .arg(Util::getPeriodicLessonsCompletedTableNameForType(type)),
                                          {language}))
                units << QStringLiteral("periodic %1 ").arg(type) + row.value("date");
        return units;
    }
};

// A missing result fails the test but yields an empty map, so the checks that follow report their
// own mismatches instead of reading an empty optional.
QVariantMap resultOf(const std::optional<QVariantMap> &result)
{
    EXPECT_TRUE(result.has_value());
    return result.value_or(QVariantMap());
}

// Keeps the order of the result, so callers check the order as well as the ids.
QList<int> wordIdsOf(const QVariantMap &result)
{
    QList<int> ids;
    for (const QVariant &id : result.value(QStringLiteral("wordIds")).toList())
        ids << id.toInt();
    return ids;
}

// ---- Adding a unit's items ----

struct AddingCase
{
    const char *name;
    // Held as a function because the case table is built before the fixture has a database. The
    // call has to wait for the test body.
    std::function<std::optional<QVariantMap>()> add; // runs after `before`
    std::function<void()> before;
    QList<int> wordIds;
    // The added counts cover what was new to the database, while the totals cover everything in
    // the unit's texts. For "Hello hello" one word is added and two are counted.
    int addedWords;
    int addedPhrases;
    int totalWords;
    int totalPhrases;
    QStringList phrases; // learned_phrase rows afterwards, "word:is_phrase"
    QStringList words;   // learned_word texts afterwards, sorted
};

class AddingItems : public OwnContent, public ::testing::WithParamInterface<AddingCase>
{
};

// Passes no language, so the item goes to the current target language, which SetUp() makes German.
std::optional<QVariantMap> addWord(int word) { return Util::addLearnedTextResourcesFromScreen(0, 9, word); }

} // namespace

TEST_P(AddingItems, RecordsPhrasesAndWordsAndCountsThem)
{
    const AddingCase &row = GetParam();
    // An empty function in the table means the case starts from an empty database.
    if (row.before)
        row.before();
    const QVariantMap result = resultOf(row.add());
    EXPECT_EQ(wordIdsOf(result), row.wordIds);
    EXPECT_EQ(result.value("addedLearnedWordsCount").toInt(), row.addedWords);
    EXPECT_EQ(result.value("addedLearnedPhrasesCount").toInt(), row.addedPhrases);
    EXPECT_EQ(result.value("totalLearnedWordsCount").toInt(), row.totalWords);
    EXPECT_EQ(result.value("totalLearnedPhrasesCount").toInt(), row.totalPhrases);
    // Compares all rows of the language, including those written by the case's preparation.
    EXPECT_EQ(learnedPhrases(LanguageTable::kGerman), row.phrases);
    EXPECT_EQ(learnedWords(LanguageTable::kGerman), row.words);
    // Nothing may be recorded for a language other than the one being learned.
    EXPECT_TRUE(learnedPhrases(LanguageTable::kSpanish).isEmpty());
}

// The lesson's texts hold two words each, eight in total, but "hello" is stored once, so seven are
// added. Item 111 after 102 has four words, of which "der" and "apfel" are known, so two are
// added. "Straße STRASSE" gives two words, as lowering does not turn "ß" into "ss".
INSTANTIATE_TEST_SUITE_P(
    LearnedWords, AddingItems,
    ::testing::Values(
        AddingCase{"CapitalInEnglishIsAPhrase", [] { return addWord(101); }, {}, {101}, 2, 1, 2, 1, {"101:1"}, {"guten", "morgen"}},
        AddingCase{"LowerCaseInEnglishIsNoPhrase", [] { return addWord(102); }, {}, {102}, 2, 0, 2, 0, {"102:0"}, {"apfel", "der"}},
        AddingCase{"DigitInEnglishIsAPhrase", [] { return addWord(104); }, {}, {104}, 2, 1, 2, 1, {"104:1"}, {"drei", "uhr"}},
        AddingCase{"EmptyEnglishIsNoPhrase", [] { return addWord(110); }, {}, {110}, 1, 0, 1, 0, {"110:0"}, {"leer"}},
        AddingCase{"OneNewWordButTwoWrittenInHelloHello", [] { return addWord(103); }, {}, {103}, 1, 0, 2, 0, {"103:0"}, {"hello"}},
        AddingCase{"KnownItemAddsNothingButCountsTheSame", [] { return addWord(101); }, [] { addWord(101); }, {101}, 0, 0, 2, 1,
                   {"101:1"}, {"guten", "morgen"}},
        // The lesson's ids: 101, 102, then 103, 104 (" 104" trimmed, the empty part and "x" dropped,
        // 101 already in).
        AddingCase{"LessonItemsInIdOrder", [] { return Util::addLearnedTextResourcesFromLesson(100, LanguageTable::kGerman); }, {}, {101, 102, 103, 104},
                   7, 2, 8, 2, {"101:1", "102:0", "103:0", "104:1"}, {"apfel", "der", "drei", "guten", "hello", "morgen", "uhr"}},
        AddingCase{"LessonAddedTwiceAddsNothingTheSecondTime", [] { return Util::addLearnedTextResourcesFromLesson(100, LanguageTable::kGerman); },
                   [] { Util::addLearnedTextResourcesFromLesson(100, LanguageTable::kGerman); }, {101, 102, 103, 104}, 0, 0, 8, 2,
                   {"101:1", "102:0", "103:0", "104:1"}, {"apfel", "der", "drei", "guten", "hello", "morgen", "uhr"}},
        AddingCase{"WordKnownFromAnotherItemIsNotAddedAgain", [] { return addWord(111); }, [] { addWord(102); }, {111}, 2, 0, 4, 0,
                   {"102:0", "111:0"}, {"apfel", "der", "ist", "rot"}},
        AddingCase{"SharpSIsLoweredAsWritten", [] { return addWord(109); }, {}, {109}, 2, 0, 2, 0, {"109:0"}, {"strasse", "straße"}},
        AddingCase{"VocabularyItems", [] { return Util::addLearnedTextResourcesFromVocabulary(9, LanguageTable::kGerman); }, {}, {102, 104}, 4, 1, 4, 1,
                   {"102:0", "104:1"}, {"apfel", "der", "drei", "uhr"}}),
    [](const auto &row) { return std::string(row.param.name); });

namespace {

// ---- The dot for new items ----

struct DotCase
{
    const char *name;
    kit::Device::Class device;
    // Rows put into the map before the call, for the German language only.
    QList<std::tuple<int, int, int>> filled; // (area, dot, words) already placed
    std::function<std::optional<QVariantMap>()> add;
    int pick;          // what the random source answers
    int expectedBound; // the bound it is asked for; 0 when it must not be asked
    int area;
    // -1 when no dot has room, and then no row may be written.
    int dot;           // the result's "dotIndex"
    QStringList newRows; // brain_map_dot rows of our words afterwards
};

class ChoosingDots : public OwnContent, public ::testing::WithParamInterface<DotCase>
{
};

std::optional<QVariantMap> addLessonWord(int word) { return Util::addLearnedTextResourcesFromScreen(0, 9, word); }

// Thirteen lesson dots of `words` words each.
QList<std::tuple<int, int, int>> lessonDots(int words)
{
    // Thirteen is all the dots the lesson area has, so with every one in use there is no new dot
    // to start and the choice falls on those with room left.
    QList<std::tuple<int, int, int>> dots;
    for (int dot = 0; dot < 13; ++dot)
        dots.append({0, dot, words});
    return dots;
}

} // namespace

TEST_P(ChoosingDots, PlacesTheItemsInTheChosenDot)
{
    const DotCase &row = GetParam();
    // Has to come before the call, since the number of words a dot takes depends on the device.
    kit::Device::setCurrent(row.device);
    for (const auto &[area, dot, words] : row.filled)
        fillDot(LanguageTable::kGerman, area, dot, words);
    fillDot(LanguageTable::kSpanish, 0, 0, 1); // another language's dots never count
    // Zero stands for a source that was not asked, which matches the zero bounds in the table.
    std::atomic<int> askedBound{0};
    // Refers to the row and the bound by reference, so it must not be called once this body has
    // ended. TearDown() removes it.
    Util::setRandomSource([&](int bound) {
        askedBound = bound;
        return row.pick;
    });

    const QVariantMap result = resultOf(row.add());
    EXPECT_EQ(result.value("areaIndex").toInt(), row.area);
    EXPECT_EQ(result.value("dotIndex").toInt(), row.dot);
    EXPECT_EQ(askedBound.load(), row.expectedBound);
    QStringList ours; // rows of the fixture's filling left out
    // The word id follows the colon: "0/2:101" gives 101 and is kept, while filler words start at
    // 90000 and are dropped.
    for (const QString &placed : dotRows(LanguageTable::kGerman))
        if (placed.section(QLatin1Char(':'), 1).toInt() < 90000)
            ours << placed;
    EXPECT_EQ(ours, row.newRows);
}

// With 12 and 3 words only one dot is light, so the item starts dot 2. With three dots of 9 the
// source is asked for one of 3 and answers 1. With thirteen dots of 10 none is light and none can
// be added, but all are below 30, so the bound is 13. The 49 vocabulary words are over the light
// limit of their dot, so both new items share dot 1.
INSTANTIATE_TEST_SUITE_P(
    LearnedWords, ChoosingDots,
    ::testing::Values(
        DotCase{"EmptyAreaStartsDotZero", kit::Device::Class::Phone, {}, [] { return addLessonWord(101); }, 0, 0, 0, 0, {"0/0:101"}},
        DotCase{"FewLightDotsTakeTheNextNewDot", kit::Device::Class::Phone, {{0, 0, 12}, {0, 1, 3}}, [] { return addLessonWord(101); }, 0,
                0, 0, 2, {"0/2:101"}},
        // Three dots under the light limit (30 / 3 = 10 words on a phone): one of them, at random.
        DotCase{"ThreeLightDotsTakeARandomOne", kit::Device::Class::Phone, {{0, 0, 9}, {0, 1, 9}, {0, 2, 9}},
                [] { return addLessonWord(101); }, 1, 3, 0, 1, {"0/1:101"}},
        // On a pad the light limit is 50 / 3 = 16: dots of 12 words are light there.
        DotCase{"PadLightLimitIsSixteen", kit::Device::Class::Pad, {{0, 0, 12}, {0, 1, 12}, {0, 2, 12}}, [] { return addLessonWord(101); },
                2, 3, 0, 2, {"0/2:101"}},
        DotCase{"PhoneDotsOfTwelveAreNotLight", kit::Device::Class::Phone, {{0, 0, 12}, {0, 1, 12}, {0, 2, 12}},
                [] { return addLessonWord(101); }, 0, 0, 0, 3, {"0/3:101"}},
        DotCase{"ThirteenDotsAtTheLightLimitTakeARandomOpenDot", kit::Device::Class::Phone, lessonDots(10),
                [] { return addLessonWord(101); }, 12, 13, 0, 12, {"0/12:101"}},
        DotCase{"EveryDotFullPlacesNothing", kit::Device::Class::Phone, lessonDots(30), [] { return addLessonWord(101); }, 0, 0, 0, -1, {}},
        DotCase{"Conversation7UsesDot6OfArea3", kit::Device::Class::Phone, {{3, 0, 2}},
                [] { return Util::addLearnedTextResourcesFromConversation(7, 701, LanguageTable::kGerman); }, 0, 0, 3, 6, {"3/6:101"}},
        // The vocabulary area: 50 words a dot on a phone, 6 dots.
        DotCase{"VocabularyGoesToArea2", kit::Device::Class::Phone, {{2, 0, 49}}, [] { return Util::addLearnedTextResourcesFromVocabulary(9, LanguageTable::kGerman); },
                0, 0, 2, 1, {"2/1:102", "2/1:104"}},
        // A word placed in the area before keeps its dot; the result shows where it is.
        DotCase{"WordPlacedBeforeKeepsItsDot", kit::Device::Class::Phone, {},
                [] {
                    // Puts the word into dot 5 by hand. Without that row an empty area would start
                    // at dot 0.
                    Util::addWordToBrainMap(101, 0, 5, LanguageTable::kGerman, 9, 0);
                    return addLessonWord(101);
                },
                0, 0, 0, 5, {"0/5:101"}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(OwnContent, TheFirstRunTutorialPlacesItsItemsInTheDotOfTheirUnit)
{
    // Stands in for the running tutorial: the flag says it is on, and the item list replaces the
    // quiz rows of a stored lesson. Word ids are given once as a number and once as text, and both
    // must be read.
    Util::LearnedWordsServices services;
    services.isTutorialIntro = [] { return true; };
    services.tutorialIntroItems = [] {
        return QList<QVariantMap>{{{"word_id", 101}, {"other_word_list", "102"}}, {{"word_id", "104"}, {"other_word_list", ""}}};
    };
    Util::setLearnedWordsServices(services);

    // The items go through the same combining of word and other words as a lesson's, so 102 comes
    // in through the list of 101, and the empty list adds nothing.
    const QVariantMap tutorial = resultOf(Util::addLearnedTextResourcesFromTutorialIntro());
    EXPECT_EQ(wordIdsOf(tutorial), (QList<int>{101, 102, 104}));
    // During the tutorial a conversation's lines count as a lesson's, in the dot of the conversation.
    const QVariantMap line = resultOf(Util::addLearnedTextResourcesFromConversation(7, 702, LanguageTable::kGerman));
    EXPECT_EQ(line.value("areaIndex").toInt(), 0);
    // Conversation 7 uses dot 7 in the lessons' area here, whereas in area 3, outside the
    // tutorial, it uses dot 6.
    EXPECT_EQ(dotRows(LanguageTable::kGerman), (QStringList{"0/0:101", "0/0:102", "0/0:104", "0/7:103"}));
}

TEST_F(OwnContent, WordsWithQuotesWildcardsAndOtherScriptsAreStoredAndFoundExactly)
{
    // Rows a pattern match would take for the new words: they must not stop them being added.
    for (const char *text : {"l_eau", "l%eau", "mein%wort", "a%b", "прив_т"})
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO learned_word (target_language_id, text) VALUES (?, ?)"), {LanguageTable::kGerman, QString::fromUtf8(text)}}));
    // Remembered so that the look-alike rows can be taken out again below. As a pattern "a%b"
    // would cover the new word "a_b", though the two are different texts.
    const QStringList seeded = learnedWords(LanguageTable::kGerman);

    for (int word : {105, 106, 107, 108})
        ASSERT_TRUE(addWord(word).has_value());
    QStringList added = learnedWords(LanguageTable::kGerman);
    for (const QString &text : seeded)
        added.removeOne(text);
    added.sort();
    // The expected words come from the app's own splitter, run over the four German texts joined
    // together. The single checks further down pin a few words without relying on it.
    QStringList expected = IOUtilities::getWordsWithPunctuation(QStringLiteral("l'eau d'Anna 100% sicher mein_wort a_b Привет Мир"), false);
    // Learned words are stored in lower case. The list is sorted only after lowering, because
    // capitals sort before small letters and would give another order.
    for (QString &word : expected)
        word = word.toLower();
    expected.sort();
    EXPECT_EQ(added, expected);
    EXPECT_TRUE(added.contains(QStringLiteral("l'eau")));
    EXPECT_TRUE(added.contains(QStringLiteral("mein_wort")));
    EXPECT_TRUE(added.contains(QStringLiteral("привет")));

    // Each of them is found again: a second item with the same words adds none.
    const int before = int(learnedWords(LanguageTable::kGerman).size());
    // Makes the four items new again while their words stay. A known item adds nothing anyway, so
    // without this the zero below would say nothing about finding the words.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learned_phrase")));
    for (int word : {105, 106, 107, 108})
        EXPECT_EQ(resultOf(addWord(word)).value("addedLearnedWordsCount").toInt(), 0) << word;
    EXPECT_EQ(learnedWords(LanguageTable::kGerman).size(), before);
}

TEST_F(OwnContent, AUnitWhoseWriteFailsKeepsNothingAndStaysUnmarked)
{
    // The unit has to be recorded as finished, or there would be no mark to check after the failed
    // write.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO lesson_complete (lesson_id, finished_count, target_language_id) VALUES (100, 1, ?)"), {LanguageTable::kGerman}}));
    // The learned words of one text cannot be written: the unit's other writes go with them.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral(
        "CREATE TRIGGER refuse_uhr BEFORE INSERT ON learned_word WHEN NEW.text = 'uhr' BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    // "uhr" comes only from item 104, the last of the lesson's ids, so the phrases, words and dot
    // rows of 101 to 103 are there to be lost along with it.
    const QVariantMap result = resultOf(Util::addLearnedTextResourcesFromLesson(100, LanguageTable::kGerman));
    EXPECT_EQ(result.value("addedLearnedWordsCount").toInt(), 0);
    EXPECT_EQ(result.value("dotIndex").toInt(), -1);
    // The total is counted from the texts and not from stored rows, so it is still eight although
    // nothing was kept.
    EXPECT_EQ(result.value("totalLearnedWordsCount").toInt(), 8);
    EXPECT_TRUE(learnedPhrases(LanguageTable::kGerman).isEmpty());
    EXPECT_TRUE(learnedWords(LanguageTable::kGerman).isEmpty());
    EXPECT_TRUE(dotRows(LanguageTable::kGerman).isEmpty());
    // The lesson still waits, so a later catch-up can try it again.
    EXPECT_TRUE(Util::isTextResourcesNotComputedInTargetLanguage(LanguageTable::kGerman));

    // Inside the catch-up the failing unit is rolled back alone: the others are kept and marked.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO vocabulary_completed (vocabulary_id, finished_count, target_language_id) VALUES (9, 1, ?)"), {LanguageTable::kGerman}}));
    // The refused word moves from item 104 to item 101. Vocabulary 9 holds 102 and 104 and can now
    // be written, while lesson 100 still contains 101 and fails.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TRIGGER refuse_uhr; CREATE TRIGGER refuse_morgen BEFORE INSERT ON learned_word "
                                                             "WHEN NEW.text = 'morgen' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // The run reports success although one unit failed, so true does not mean that every unit is
    // marked.
    EXPECT_TRUE(Util::addLearnedTextResourcesForTargetLanguage(LanguageTable::kGerman));
    EXPECT_EQ(learnedPhrases(LanguageTable::kGerman), (QStringList{"102:0", "104:1"}));
    EXPECT_EQ(countOf("SELECT id FROM vocabulary_completed WHERE text_resources_computed = 1"), 1);
    EXPECT_EQ(countOf("SELECT id FROM lesson_complete WHERE text_resources_computed = 0"), 1);
}

TEST_F(OwnContent, QuizWordIdsAreReadAsWholeNumbersInOrderWithoutRepeats)
{
    // The first row gives 5, 7 and 3; the empty part and the second 5 are dropped. In the second
    // row a part counts only if all of it is a number, so 8 and 9 stay and "2;DROP TABLE x" goes
    // as a whole. "<null>" gives nothing, and a negative number is kept.
    const SQLRows rows = {{{"word_id", "5"}, {"other_word_list", "7, 3,,5"}},
                          {{"word_id", "5) OR (1=1"}, {"other_word_list", "8,2;DROP TABLE x,9"}},
                          {{"word_id", "<null>"}, {"other_word_list", "<null>"}},
                          {{"word_id", "-4"}, {"other_word_list", ""}}};
    EXPECT_EQ(Util::combineWordAndOtherWordsIds(rows), (QList<qint64>{5, 7, 3, 8, 9, -4}));
    // The same rule for rows held as variant maps, where the id may be a real number. A map
    // without the keys adds nothing.
    EXPECT_EQ(Util::combineWordAndOtherWordsIds(QList<QVariantMap>{{{"word_id", 2}, {"other_word_list", "2,1"}}, QVariantMap{}}),
              (QList<qint64>{2, 1}));
    EXPECT_TRUE(Util::combineWordAndOtherWordsIds(SQLRows()).isEmpty());
}

// ---- Periodic lessons ----

TEST_F(OwnContent, PeriodicLessonsTakeTheStoredLessonElseTheShippedOneElseNothing)
{
    // Finished lessons are recorded for all three dates, so the marks checked at the end depend on
    // whether items were found and not on a missing completion row. The keys are written without
    // leading zeros.
    for (const char *date : {"2026-3-5", "2026-12-12", "2026-3-6"})
        finishPeriodic(0, QString::fromLatin1(date), LanguageTable::kGerman);
    finishPeriodic(1, QStringLiteral("2026-10"), LanguageTable::kGerman);
    // A stored daily lesson of that key: its quiz rows, ids from the server read as numbers.
    storePeriodicLesson(0, "2026-3-5", {{101, "102,1) OR (1=1"}, {QStringLiteral("103"), QString()}});
    // Of the list "102,1) OR (1=1" only 102 is a whole number. The second quiz gives its id as
    // text and has no list at all.
    const QVariantMap stored = resultOf(Util::addLearnedTextResourcesFromPeriodicLessonWithDate("2026-3-5", LanguageTable::kGerman, 0));
    EXPECT_EQ(wordIdsOf(stored), (QList<int>{101, 102, 103}));
    EXPECT_EQ(stored.value("areaIndex").toInt(), 1);
    // Periodic items are placed with category -1 and unit 0 instead of the ids of a lesson.
    EXPECT_EQ(countOf("SELECT id FROM brain_map_dot WHERE category_id = -1 AND unit_id = 0"), 3);

    // No stored lesson of the key, but the content ships that day's lesson ("1,2,3").
    const QVariantMap shipped = resultOf(Util::addLearnedTextResourcesFromPeriodicLessonWithDate("2026-12-12", LanguageTable::kGerman, 0));
    EXPECT_EQ(wordIdsOf(shipped), (QList<int>{1, 2, 3}));

    // Neither: nothing added, nothing marked.
    const QStringList phrasesBefore = learnedPhrases(LanguageTable::kGerman);
    // No result at all, as opposed to a result with zero counts, tells the caller that the lesson
    // has no known items.
    EXPECT_FALSE(Util::addLearnedTextResourcesFromPeriodicLessonWithDate("2026-3-6", LanguageTable::kGerman, 0).has_value());
    EXPECT_FALSE(Util::addLearnedTextResourcesFromPeriodicLessonWithDate("2026-10", LanguageTable::kGerman, 1).has_value());
    EXPECT_EQ(learnedPhrases(LanguageTable::kGerman), phrasesBefore);

    QStringList marked;
    for (const char *table : {"daily_lessons_completed", "weekly_lessons_completed"})
        for (const SQLRow &row : rowsOf(QStringLiteral("SELECT date FROM %1 WHERE text_resources_computed = 1").arg(QLatin1String(table))))
            marked << row.value("date");
    // Sorted as text, which puts "2026-12-12" before "2026-3-5" because '1' comes before '3'.
    marked.sort();
    EXPECT_EQ(marked, (QStringList{"2026-12-12", "2026-3-5"}));
}

TEST_F(OwnContent, ThePeriodicAdderByTypeTakesTheLessonStoredNow)
{
    EXPECT_FALSE(Util::addLearnedTextResourcesFromPeriodicLessonWithId(0, 1).has_value()) << "no weekly lesson stored";
    // Null, not merely empty, while no lesson of the type is stored.
    EXPECT_TRUE(Util::latestDateStringForLessonWithType(1).isNull());
    storePeriodicLesson(1, "2026-09", {{104, "101"}});
    EXPECT_EQ(Util::latestDateStringForLessonWithType(1), QStringLiteral("2026-09"));
    finishPeriodic(1, QStringLiteral("2026-09"), LanguageTable::kGerman);

    // The id given matches no stored lesson. The adder finds the items through the latest stored
    // lesson of the type, so the call works all the same.
    const QVariantMap weekly = resultOf(Util::addLearnedTextResourcesFromPeriodicLessonWithId(12345, 1));
    // The quiz names 104 first and 101 in its list, but the result is in id order.
    EXPECT_EQ(wordIdsOf(weekly), (QList<int>{101, 104}));
    EXPECT_EQ(weekly.value("areaIndex").toInt(), 1);
    // The completion row is found by the stored lesson's date, so that key and the finished one
    // have to be equal.
    EXPECT_EQ(countOf("SELECT id FROM weekly_lessons_completed WHERE text_resources_computed = 1"), 1);
}

namespace {

// ---- The brain map's dot queries ----

struct DotQueryCase
{
    const char *name;
    // Rows to create, with a language in each, so that a case can mix in dots that must not be
    // counted.
    QList<std::tuple<int, int, int, int>> rows; // (language, area, dot, words)
    int area;
    // A dot is open only below this number, so one that has reached it is full.
    int maximum;
    int usedDots;
    QStringList openDots; // fewer than `maximum` words, sorted
    int wordsInDot0;
};

class DotQueries : public OwnContent, public ::testing::WithParamInterface<DotQueryCase>
{
};

} // namespace

TEST_P(DotQueries, CountDotsAndWordsOfOneLanguageAndArea)
{
    const DotQueryCase &row = GetParam();
    // Runs on across all rows of the case, so no word id appears twice.
    int firstWord = 1000;
    for (const auto &[language, area, dot, words] : row.rows) {
        for (int i = 0; i < words; ++i)
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO brain_map_dot (target_language_id, area_index, dot_index, word_id) VALUES (?, ?, ?, ?)"),
                 {language, area, dot, firstWord++}}));
    }
    EXPECT_EQ(BrainMapDotButton::getDotsCountInArea(row.area, LanguageTable::kGerman), row.usedDots);
    QStringList open = BrainMapDotButton::getDotIndexIdsInArea(row.area, LanguageTable::kGerman, row.maximum);
    // The order of the open dots is not under test. They come as text, which sorts correctly here
    // as the indexes have one digit.
    open.sort();
    EXPECT_EQ(open, row.openDots);
    EXPECT_EQ(BrainMapDotButton::getTextResourcesCountInArea(row.area, 0, LanguageTable::kGerman), row.wordsInDot0);
}

// Dots of 25 and 15 words are two used dots, both below 30. At 30 a dot is closed and at 29 it is
// still open. A dot without any word has no row, so it is neither used nor open, and the code that
// chooses dots has to start new ones itself.
INSTANTIATE_TEST_SUITE_P(
    LearnedWords, DotQueries,
    ::testing::Values(DotQueryCase{"FortyWordsInTwoDotsAreTwoDots", {{LanguageTable::kGerman, 0, 0, 25}, {LanguageTable::kGerman, 0, 1, 15}}, 0, 30, 2, {"0", "1"}, 25},
                      DotQueryCase{"FullDotIsNotOpen", {{LanguageTable::kGerman, 0, 0, 30}, {LanguageTable::kGerman, 0, 4, 29}}, 0, 30, 2, {"4"}, 30},
                      DotQueryCase{"OtherLanguagesNeverCount", {{LanguageTable::kSpanish, 0, 0, 3}, {LanguageTable::kSpanish, 0, 2, 1}, {LanguageTable::kGerman, 0, 1, 1}}, 0, 30, 1, {"1"}, 0},
                      DotQueryCase{"OtherAreasNeverCount", {{LanguageTable::kGerman, 1, 0, 3}, {LanguageTable::kGerman, 3, 1, 1}}, 0, 30, 0, {}, 0},
                      DotQueryCase{"EmptyDotsAreNeverOpen", {}, 2, 50, 0, {}, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BrainMapAreas, EachScreenSourceHasItsArea)
{
    // Pairs of screen source and area. The numbers do not run in parallel: source 4 belongs to
    // area 3 and source 5 to area 2.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 2}};
    for (const auto &[source, area] : cases)
        EXPECT_EQ(BrainMapDotButton::getAreaForScreenSource(source), area) << "source " << source;
}

TEST_F(OwnContent, WordIsFoundInItsAreaAndLanguageOnly)
{
    // Puts the word in area 2 only, so each of the three failing lookups below differs from this
    // row in one point: area, language or word.
    ASSERT_TRUE(Util::addWordToBrainMap(101, 2, 4, LanguageTable::kGerman, 9, 1).has_value());
    EXPECT_TRUE(BrainMapDotButton::isWord(101, 2, LanguageTable::kGerman));
    EXPECT_FALSE(BrainMapDotButton::isWord(101, 0, LanguageTable::kGerman));
    EXPECT_FALSE(BrainMapDotButton::isWord(101, 2, LanguageTable::kSpanish));
    EXPECT_FALSE(BrainMapDotButton::isWord(102, 2, LanguageTable::kGerman));
    // Learned again in another area, the word gets a second row there; asked again in an area
    // holding it, there is no single row to answer with.
    ASSERT_TRUE(Util::addWordToBrainMap(101, 0, 1, LanguageTable::kGerman, 9, 1).has_value());
    // The second request names dot 3, but the word already has a row in area 0. It stays in dot 1,
    // and the empty answer means that nothing was inserted.
    EXPECT_FALSE(Util::addWordToBrainMap(101, 0, 3, LanguageTable::kGerman, 9, 1).has_value());
    EXPECT_EQ(dotRows(LanguageTable::kGerman), (QStringList{"2/4:101", "0/1:101"}));
}

// ---- The catch-up on the sample course ----

TEST_F(CourseContent, TheCatchUpAddsAndMarksEveryUnfinishedUnitOfTheLanguageOnly)
{
    for (int lesson : {11, 12, 13})
        finishLesson(lesson, LanguageTable::kGerman);
    // A finished unit of another language, which the German run has to leave waiting.
    finishLesson(21, LanguageTable::kSpanish);
    // Finished zero times: the lesson has a row, but it does not count as learned.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        {QStringLiteral("INSERT INTO lesson_complete (lesson_id, finished_count, target_language_id) VALUES (22, 0, ?)"), {LanguageTable::kGerman}}));
    for (int line : {101, 102, 103})
        recordLine(line, LanguageTable::kGerman);
    finishVocabulary(1, LanguageTable::kGerman);
    finishPeriodic(0, QStringLiteral("2026-12-12"), LanguageTable::kGerman); // shipped with the course
    finishPeriodic(1, QStringLiteral("2026-50"), LanguageTable::kGerman);    // neither stored nor shipped

    EXPECT_TRUE(Util::isTextResourcesNotComputedInTargetLanguage(LanguageTable::kGerman));
    // Runs over finished lessons, recorded lines, vocabulary and periodic lessons in one call.
    EXPECT_TRUE(Util::addLearnedTextResourcesForTargetLanguage(LanguageTable::kGerman));

    EXPECT_EQ(unmarked(LanguageTable::kGerman), (QStringList{"lesson 22", "periodic 1 2026-50"})) << "unfinished, or without items";
    // False although two German rows are still unmarked, so this answer is not the same as an
    // empty unmarked() list. The next catch-up would find nothing to add for either row.
    EXPECT_FALSE(Util::isTextResourcesNotComputedInTargetLanguage(LanguageTable::kGerman));
    EXPECT_EQ(unmarked(LanguageTable::kSpanish), QStringList{"lesson 21"});
    EXPECT_TRUE(learnedPhrases(LanguageTable::kSpanish).isEmpty());
    // Each area got the units it teaches.
    QSet<QString> areas;
    // Takes the part before the slash, so "3/0:101" counts for area 3.
    for (const QString &placed : dotRows(LanguageTable::kGerman))
        areas << placed.section(QLatin1Char('/'), 0, 0);
    // One area for each kind of unit: 0 for lessons, 1 for the periodic ones, 2 for vocabulary and
    // 3 for conversations.
    EXPECT_EQ(areas, (QSet<QString>{"0", "1", "2", "3"}));
    // The three recorded lines all belong to conversation 1, which uses dot 0, one less than its
    // number.
    EXPECT_EQ(countOf("SELECT id FROM brain_map_dot WHERE area_index = 3 AND dot_index = 0 AND unit_id = 1"), 3) << "conversation 1's dot";

    // Nothing is left, so a second run adds no row.
    const int phrases = countOf("SELECT id FROM learned_phrase");
    // Together with the phrases this shows that a repeated run places no item a second time.
    const int dots = countOf("SELECT id FROM brain_map_dot");
    EXPECT_TRUE(Util::addLearnedTextResourcesForTargetLanguage(LanguageTable::kGerman));
    EXPECT_EQ(countOf("SELECT id FROM learned_phrase"), phrases);
    EXPECT_EQ(countOf("SELECT id FROM brain_map_dot"), dots);
}

TEST_F(CourseContent, OtherScriptsAndApostrophesOfTheCourseAreLearnedAsWritten)
{
    // Word 910: French "l'homme", Korean "남자".
    MultiLang::setTargetLanguage(5);
    ASSERT_TRUE(Util::addLearnedTextResourcesFromScreen(0, 1, 910).has_value());
    // The whole list is compared, so the word must not have been split at the apostrophe.
    EXPECT_EQ(learnedWords(5), QStringList{"l'homme"});
    MultiLang::setTargetLanguage(14);
    // The same item has just been learned in the other language. That must not make it known in
    // this one.
    ASSERT_TRUE(Util::addLearnedTextResourcesFromScreen(0, 1, 910).has_value());
    EXPECT_EQ(learnedWords(14), QStringList{QString::fromUtf8("남자")});
}

TEST_F(CourseContent, ASecondCatchUpWhileOneRunsDoesNoWork)
{
    // Several kinds of unit are left to do, so the duplicate checks at the end cover phrases,
    // words and dots alike.
    for (int lesson : {11, 12, 13, 21, 22, 23})
        finishLesson(lesson, LanguageTable::kGerman);
    for (int line : {101, 102, 201})
        recordLine(line, LanguageTable::kGerman);
    finishVocabulary(2, LanguageTable::kGerman);

    QFuture<bool> first;
    QFuture<bool> second;
    {
        // While this thread holds the user connection, both start: one takes the catch-up and waits
        // for the connection, the other finds it taken and returns at once.
        ZivSQLiteHelper::Transaction holding;
        // The test depends on this thread owning the connection before the two calls start.
        // Otherwise one could finish its work before the other begins, and both would do a run.
        ASSERT_TRUE(holding.isActive());
        first = QtConcurrent::run([] { return Util::addLearnedTextResourcesForTargetLanguage(LanguageTable::kGerman); });
        second = QtConcurrent::run([] { return Util::addLearnedTextResourcesForTargetLanguage(LanguageTable::kGerman); });
        // Waits for whichever call is turned away. Which of the two that is depends on the
        // scheduling.
        ASSERT_TRUE(waitFor([&] { return first.isFinished() || second.isFinished(); }));
        // The call that took the catch-up cannot be done yet, as it needs the connection held
        // here.
        EXPECT_FALSE(first.isFinished() && second.isFinished());
        // Only the finished future may be asked. result() on the other would block this thread
        // while it holds the connection the other is waiting for, and neither would go on.
        EXPECT_FALSE((first.isFinished() ? first : second).result()) << "the second call did the work too";
        // Ends the hold, so that the waiting catch-up can do its work.
        ASSERT_TRUE(holding.commit());
    }
    ASSERT_TRUE(waitFor([&] { return first.isFinished() && second.isFinished(); }));
    // Exactly one call did the work and returned true.
    EXPECT_NE(first.result(), second.result());

    EXPECT_TRUE(unmarked(LanguageTable::kGerman).isEmpty());
    // Groups with more than one row are duplicates, and each comes back as one row for countOf(),
    // so zero means there are none.
    EXPECT_EQ(countOf("SELECT word_id FROM learned_phrase GROUP BY target_language_id, word_id HAVING COUNT(*) > 1"), 0);
    EXPECT_EQ(countOf("SELECT text FROM learned_word GROUP BY target_language_id, text HAVING COUNT(*) > 1"), 0);
    // The area is part of the group because a word may have one row in each area.
    EXPECT_EQ(countOf("SELECT word_id FROM brain_map_dot GROUP BY target_language_id, area_index, word_id HAVING COUNT(*) > 1"), 0);
}

TEST_F(CourseContent, CatchUpsOnTwoThreadsAndAnAdderOnThisOneNeverDoubleARow)
{
    // Lesson 12 is among these, so the adder called on this thread competes with the catch-ups for
    // the same unit.
    for (int lesson : {11, 12, 13, 21, 22, 23, 31, 41, 51, 52, 53})
        finishLesson(lesson, LanguageTable::kGerman);
    for (int line : {101, 102, 103, 104, 201, 202})
        recordLine(line, LanguageTable::kGerman);

    // Nothing holds the two calls back here, so they overlap in whatever way the scheduler allows.
    QFuture<bool> one = QtConcurrent::run([] { return Util::addLearnedTextResourcesForTargetLanguage(LanguageTable::kGerman); });
    QFuture<bool> two = QtConcurrent::run([] { return Util::addLearnedTextResourcesForTargetLanguage(LanguageTable::kGerman); });
    // The result screen's adder on the main thread, at the same time.
    ASSERT_TRUE(Util::addLearnedTextResourcesFromLesson(12, LanguageTable::kGerman).has_value());
    ASSERT_TRUE(waitFor([&] { return one.isFinished() && two.isFinished(); }));
    // Either or both may be true: if one catch-up ends before the other starts, the second is not
    // turned away. Only the rows have to come out the same in each case.
    EXPECT_TRUE(one.result() || two.result());

    EXPECT_TRUE(unmarked(LanguageTable::kGerman).isEmpty());
    EXPECT_EQ(countOf("SELECT word_id FROM learned_phrase GROUP BY target_language_id, word_id HAVING COUNT(*) > 1"), 0);
    EXPECT_EQ(countOf("SELECT text FROM learned_word GROUP BY target_language_id, text HAVING COUNT(*) > 1"), 0);
    EXPECT_EQ(countOf("SELECT word_id FROM brain_map_dot GROUP BY target_language_id, area_index, word_id HAVING COUNT(*) > 1"), 0);
}

TEST_F(CourseContent, TheAppWiresTheMigrationsAndTheTutorialFlagToTheLearnedWords)
{
    finishLesson(11, LanguageTable::kGerman);
    recordLine(101, LanguageTable::kGerman);
    // A database from before the brain map: the migrations add what was learned before.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TABLE brain_map_dot")));
    // Clears the recorded version, so that runMigrations() goes through the migrations again and
    // recreates the dropped table.
    MigrationRunner::resetMigratedVersion();
    // Has to come before the run, as it connects the migrations with the code that adds the
    // learned items.
    AppServices::install();
    MigrationManager::sharedManager().runMigrations();

    EXPECT_EQ(unmarked(LanguageTable::kGerman), QStringList{"line 101"}) << "the conversation's line is the catch-up's (no dialogue_complete row)";
    // Lesson 11 was finished before the table existed again, so its rows can only come from the
    // migration run.
    EXPECT_GT(countOf("SELECT id FROM brain_map_dot WHERE area_index = 0 AND unit_id = 11"), 0);

    // While the first-run tutorial runs, a conversation's line goes to the lessons' area.
    ControllerManager::sharedManager().setIsTutorialIntro(true);
    const QVariantMap line = resultOf(Util::addLearnedTextResourcesFromConversation(1, 101, LanguageTable::kGerman));
    // Set back right after the call, before any check, because the manager is shared and would
    // keep the flag for later tests.
    ControllerManager::sharedManager().setIsTutorialIntro(false);
    EXPECT_EQ(line.value("areaIndex").toInt(), 0);
    // Conversation 1 uses dot 1 in the lessons' area, while in area 3 it uses dot 0.
    EXPECT_EQ(countOf("SELECT id FROM brain_map_dot WHERE area_index = 0 AND dot_index = 1 AND unit_id = 1"), 1);
    // Takes the installed services out of the shared migration manager again. Those of the learned
    // words are cleared by resetShared() in TearDown().
    MigrationManager::sharedManager().setServices({});
}
