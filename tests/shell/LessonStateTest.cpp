// The running lesson's state on the controller manager: lives, stars and points, the quiz list,
// the phonetic choice, and the factory that picks each page's exercise screen.

#include "server/ABTestSupport.h"
#include "store/schema/SQLite.h"
#include "support/LogCapture.h"

#include "kit/foundation/UserDefaults.h"
#include "shell/ControllerManager.h"
#include "speech/SpeechTargetLanguage.h"
#include "store/Util.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// One manager serves the whole process, so what a test sets stays for the next one unless
// resetForTesting() clears it.
ControllerManager &manager() { return ControllerManager::sharedManager(); }

// What a maker received: the code and the item.
struct Made
{
    // Stays at -1 until a maker has run, since no maker is registered under that code.
    int code = -1;
    QVariantMap item;
};

// Puts an empty controller in place of the real exercise screens and notes what the factory passed
// to the maker, so the choice of screen can be tested without building one.
class ExerciseFactory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager().resetForTesting();
        // Code 8 is left out on purpose of the table below, which expects no screen for type 8.
        // The makers capture this fixture, so they must not outlive it.
        for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
            ControllerManager::registerExerciseMaker(code, [this](int made, const QVariantMap &item) {
                last_ = Made{made, item};
                return std::make_shared<kit::ViewController>();
            });
    }
    void TearDown() override
    {
        // A null maker takes the registration back; otherwise the manager would keep a lambda
        // pointing to a destroyed fixture.
        for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
            ControllerManager::registerExerciseMaker(code, nullptr);
        manager().resetForTesting();
        // The connection flag is static and one of the tests switches it on, so it is put back to
        // offline here.
        Util::setInternetConnectionActive(false);
    }
    // The screen for one scripted item at a difficulty; none when no screen was made.
    std::optional<Made> screenFor(const QVariantMap &item, int difficulty, int category = 3)
    {
        // With the tutorial flag on, the scripted item is the whole quiz list, and index 0 picks
        // it without a lesson in the database.
        manager().setIsTutorialIntro(true);
        manager().setTutorialIntroItems({item});
        // Cleared first, so that a maker that does not run cannot be mistaken for one that did on
        // an earlier call.
        last_.reset();
        const kit::ViewController::Ptr screen = manager().getLessonViewControllerForCategory(category, difficulty, 0);
        // A screen has to come back exactly when a maker ran, whichever of the two results the
        // caller expects.
        EXPECT_EQ(bool(screen), bool(last_));
        return last_;
    }
    std::optional<Made> last_;
};

// Builds an item the way the store delivers it, with texts for numbers and "<null>" for an empty
// column. "b" is passed as a variant so that a test can later check that it came back untouched.
QVariantMap quiz(const QVariant &type, const QVariant &b)
{
    return {{"id", "1"}, {"word_id", "1001"}, {"quiz_type", type}, {"other_word_list", "<null>"}, {"b", b}};
}

// The screens of each quiz type and direction at difficulties 1, 2 and 3: the type code, and "!"
// where the item's "b" is set to YES. "-" is no screen.
struct FactoryRow
{
    int type;
    // True for rows whose item carries "b" as "1".
    bool reversed;
    // Indexed by difficulty minus one.
    const char *byDifficulty[3];
};

// Read {1, false, {"1", "1!", "2!"}} as follows: an item of type 1 that is not reversed gets
// screen 1 at difficulty 1, screen 1 with "b" set at difficulty 2, and screen 2 with "b" set at
// difficulty 3. The same type already reversed gets 1, 1 and 2 with "b" left alone.
const FactoryRow kTable[] = {
    {-1, false, {"-", "-", "-"}},  {-1, true, {"-", "-", "-"}},
    {0, false, {"0", "3", "2!"}},  {0, true, {"0", "3", "2!"}},
    {1, false, {"1", "1!", "2!"}}, {1, true, {"1", "1", "2"}},
    {2, false, {"2", "2!", "2!"}}, {2, true, {"2", "2", "2"}},
    {3, false, {"3", "3!", "1!"}}, {3, true, {"3", "1", "2"}},
    {4, false, {"1", "1", "1"}},   {4, true, {"1", "1", "1"}}, // offline: word tokens, "b" as it was
    {5, false, {"5", "5", "2!"}},  {5, true, {"5", "5", "2!"}},
    {6, false, {"6", "2!", "2!"}}, {6, true, {"6", "2!", "2!"}},
    {7, false, {"7", "0", "0"}},   {7, true, {"7", "0", "0"}},
    {8, false, {"-", "-", "-"}},   {8, true, {"-", "-", "-"}},
    {9, false, {"9", "9", "9"}},   {9, true, {"9", "9", "9"}},
    {10, false, {"10", "10", "10"}}, {10, true, {"10", "10", "10"}},
    {11, false, {"11", "11", "11"}}, {11, true, {"11", "11", "11"}},
    {12, false, {"1", "1!", "2!"}},  {12, true, {"1", "1", "2"}}, // above 11 counts as 1
};

} // namespace

TEST_F(ExerciseFactory, EveryQuizTypeDifficultyAndDirection)
{
    for (const FactoryRow &row : kTable) {
        // "b" as stored: "1", or "0" and "<null>" for NO.
        const QList<QVariant> flags = row.reversed ? QList<QVariant>{"1"} : QList<QVariant>{"0", "<null>"};
        // Both spellings of NO have to lead to the same screens, so a row that is not reversed is
        // run twice.
        for (const QVariant &flag : flags) {
            for (int difficulty : {0, 1, 2, 3}) {
                const std::string name = "type " + std::to_string(row.type) + " b " + flag.toString().toStdString() + " difficulty "
                    + std::to_string(difficulty);
                // Difficulty 0 is expected to behave like 1: both read column 0, while 2 reads
                // column 1 and 3 reads column 2.
                const QString expected = QString::fromLatin1(row.byDifficulty[difficulty == 0 ? 0 : difficulty - 1]);
                const std::optional<Made> made = screenFor(quiz(QString::number(row.type), flag), difficulty);
                if (expected == QLatin1String("-")) {
                    EXPECT_FALSE(made) << name;
                    continue;
                }
                ASSERT_TRUE(made) << name;
                // For "2!" this is true and the code compared below is 2, once the mark is
                // stripped.
                const bool forced = expected.endsWith(QLatin1Char('!'));
                // remove() changes the string it is called on, so it works on a copy of the
                // constant.
                EXPECT_EQ(made->code, QString(expected).remove(QLatin1Char('!')).toInt()) << name;
                // A forced "b" is a boolean, not the text "1" of the store. When it is not forced,
                // the very value handed in has to come back, even "<null>".
                if (forced)
                    EXPECT_EQ(made->item.value("b"), QVariant(true)) << name << ": the number YES";
                else
                    EXPECT_EQ(made->item.value("b"), flag) << name << ": unchanged";
                // What the screen will read of it.
                EXPECT_EQ(ControllerManager::isQuizReversed(made->item), forced || row.reversed) << name;
                // Switching to another screen must not lose the word being practised.
                EXPECT_EQ(made->item.value("word_id"), "1001") << name;
            }
        }
    }
}

TEST_F(ExerciseFactory, UnreadableItemsGiveNoScreen)
{
    const std::pair<const char *, QVariantMap> rows[] = {
        {"type_is_no_number", quiz("two", "0")},
        {"direction_is_no_flag", quiz("1", "maybe")},
        {"type_missing", QVariantMap{{"id", "1"}, {"b", "0"}}},
    };
    for (const auto &[name, item] : rows)
        EXPECT_FALSE(screenFor(item, 1)) << name;
    // A type whose screen is not registered yet is handled the same way.
    ControllerManager::registerExerciseMaker(9, nullptr);
    // Type 9 gives a screen at all difficulties in the table, so only the removed maker can be the
    // reason for getting none here.
    EXPECT_FALSE(screenFor(quiz("9", "0"), 1));
    // Past the quiz list.
    manager().setTutorialIntroItems({quiz("0", "0")});
    // screenFor() left the tutorial flag on, so the one-item list set above is the one indexed: 1
    // is just past its end and -1 lies before its start.
    EXPECT_FALSE(manager().getLessonViewControllerForCategory(3, 1, 1));
    EXPECT_FALSE(manager().getLessonViewControllerForCategory(3, 1, -1));
}

// The item of each page goes to the log as the other item lines print theirs, its values as written
// rather than as the program's own dump of them.
TEST_F(ExerciseFactory, ThePagesItemIsLoggedAsItsKeysAndValues)
{
    // The capture has to exist before the screen is asked for, as the line is written during that
    // call.
    LogCapture log;
    // Type 7 at difficulty 1 keeps its screen and its "b", so the logged values are the ones given
    // here. The map sorts by key, which fixes their order in the line, and the boolean is printed
    // as 1.
    ASSERT_TRUE(screenFor(QVariantMap{{"b", true}, {"other_word_list", "489,491"}, {"quiz_type", 7}, {"word_id", 486}}, 1));
    EXPECT_TRUE(log.contains(QStringLiteral("TUTORIAL quiz item: { b = 1; other_word_list = 489,491; quiz_type = 7; word_id = 486; }")))
        << qPrintable(log.text());
    // Qt's own debug output wraps values in this word, so its absence shows that they were
    // formatted one by one.
    EXPECT_FALSE(log.contains(QStringLiteral("QVariant"))) << qPrintable(log.text());
}

TEST(SpeakingExercise, AlternativesInTheTargetTextAreTyped)
{
    // A slash, a backslash or a closed pair of brackets counts only with text beside it: "(only
    // brackets)" and "/" alone give false, and so does the bracket left open in "a (b". "ÉTÉ
    // (Été)" counts although the two words differ only in case.
    const std::pair<const char *, bool> rows[] = {
        {"Hello", false},       {"Good (morning)", true}, {"yes/no", true}, {"this\\that", true}, {"(only brackets)", false},
        {"", false},            {"/", false},              {"a (b", false},  {"ÉTÉ (Été)", true},
    };
    for (const auto &[text, alternatives] : rows)
        EXPECT_EQ(ControllerManager::hasSpokenAlternatives(QString::fromUtf8(text)), alternatives) << text;
}

TEST(SpeakingExercise, CategoriesUpToTwoUseTestTenAllOthersEleven)
{
    // The -1 row matters: a periodic lesson's category lies below 2 and still uses test 11, so a
    // bare comparison with 2 would not do.
    const std::pair<int, int> rows[] = {{0, 10}, {1, 10}, {2, 10}, {3, 11}, {-1, 11}, {40, 11}};
    for (const auto &[category, test] : rows)
        EXPECT_EQ(ControllerManager::speakingABTestForCategory(category), test) << category;
}

TEST_F(ExerciseFactory, SpeakingNeedsTheConnectionItsTestAndTheMicrophone)
{
    // Declared ahead of the loop so that it stays open for all the rows, which store their test
    // flags one after the other.
    abtests::Database database;
    ASSERT_TRUE(database.opened());
    struct Row
    {
        const char *name;
        bool online;
        bool test10, test11;
        int category;
        bool noMic;
        int code;
    };
    // Code 4 is the spoken exercise and 1 the word tokens that replace it. The test has to fit the
    // category: with category 3 test 11 opens the spoken screen, while test 10 alone does not.
    const Row rows[] = {
        {"online_test_on_category_2", true, true, false, 2, false, 4},
        {"online_other_test_on_category_2", true, false, true, 2, false, 1},
        {"online_test_on_category_3", true, false, true, 3, false, 4},
        {"online_wrong_test_category_3", true, true, false, 3, false, 1},
        {"periodic_category_uses_eleven", true, false, true, -1, false, 4},
        {"offline", false, true, true, 2, false, 1},
        {"microphone_given_up", true, true, true, 2, true, 1},
    };
    for (const Row &row : rows) {
        // The connection, both tests and the microphone are set anew for each row, so no row
        // depends on the one before.
        Util::setInternetConnectionActive(row.online);
        abtests::storeTest(10, row.test10);
        abtests::storeTest(11, row.test11);
        if (row.noMic)
            manager().disableMic();
        else
            manager().enableMic();
        // Difficulty 3 shows that this fallback is fixed: an ordinary type 1 item would turn into
        // screen 2 with "b" set, but a speaking item that cannot be spoken stays at screen 1 with
        // "b" as it was.
        const std::optional<Made> made = screenFor(quiz("4", "0"), 3, row.category);
        ASSERT_TRUE(made) << row.name;
        EXPECT_EQ(made->code, row.code) << row.name;
        EXPECT_EQ(made->item.value("b"), "0") << row.name << ": b unchanged";
    }
}

TEST(LessonLives, WrongAnswersLivesStarsAndPoints)
{
    struct Row
    {
        const char *name;
        int wrong;
        bool weekly;
        int lives, shown, score;
    };
    // Lives start at 5 and keep falling below zero, while the shown stars start at 3 and stop at
    // 1. With two mistakes that makes 5 - 2 = 3 lives, 3 - 2 = 1 star and 11 points; from the
    // third mistake on the points stay at 10. In the weekly lesson six mistakes lower the points
    // from 43 to 37.
    const Row rows[] = {
        {"no_mistake", 0, false, 5, 3, 13}, {"one", 1, false, 4, 2, 12},   {"two", 2, false, 3, 1, 11},
        {"three", 3, false, 2, 1, 10},      {"four", 4, false, 1, 1, 10},  {"five_fails", 5, false, 0, 1, 10},
        {"six_never_below_one_star", 6, false, -1, 1, 10},                 {"weekly_no_mistake", 0, true, 5, 3, 43},
        {"weekly_six", 6, true, -1, 1, 37},
    };
    for (const Row &row : rows) {
        // These tests have no fixture, so each row clears the shared manager itself before setting
        // the kind of lesson.
        manager().resetForTesting();
        manager().setIsPeriodicLesson(row.weekly);
        manager().setPeriodicLessonType(row.weekly ? 1 : 0);
        // Any page other than 0 would do; it lets the check below see that resetLives() also goes
        // back to the first page.
        manager().setCurrentPage(4);
        manager().resetLives();
        EXPECT_EQ(manager().getCurrentPage(), 0) << row.name;
        for (int i = 0; i < row.wrong; ++i)
            manager().decrementLives();
        EXPECT_EQ(manager().currentLivesCount(), row.lives) << row.name;
        EXPECT_EQ(manager().currentShownLivesCount(), row.shown) << row.name;
        EXPECT_EQ(manager().getCurrentLessonScore(), row.score) << row.name;
    }
    // Leaves nothing of the last weekly row for tests that run later in the same process.
    manager().resetForTesting();
}

TEST(LessonLives, TheTutorialsItemsStandInForTheQuizList)
{
    manager().resetForTesting();
    manager().setQuizList({{{"id", "1"}, {"lesson_id", "11"}, {"quiz_id", "111"}}, {{"id", "2"}, {"lesson_id", "11"}, {"quiz_id", "112"}}});
    EXPECT_EQ(manager().getQuizList().size(), 2);
    EXPECT_EQ(manager().getQuizList().at(1).value("quiz_id"), "112");
    manager().setTutorialIntroItems({quiz("1", "0")});
    // From here getQuizList() returns the single scripted item instead of the two links stored
    // above.
    manager().setIsTutorialIntro(true);
    ASSERT_EQ(manager().getQuizList().size(), 1);
    EXPECT_EQ(manager().getQuizList().first().value("quiz_type"), "1");
    manager().resetForTesting();
}

TEST(Phonetic, OnlyForLanguagesInOtherScriptsOnUntilTheLearnerTurnsItOff)
{
    abtests::Database database; // a data folder of the test's own for the user defaults
    // Pairs a language's id with whether it is expected to have a phonetic form; the ones without
    // come last, after passes that have already written the setting.
    const std::pair<qint64, bool> languages[] = {{10, true}, {14, true}, {33, true}, {2, false}, {1, false}, {19, false}};
    for (const auto &[language, has] : languages) {
        MultiLang::setTargetLanguage(language);
        // The loop writes this key on each pass, so it has to go first or the "never written" case
        // would read the previous language's value.
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("phonetic"));
        EXPECT_EQ(ControllerManager::targetHasPhonetic(), has) << language;
        EXPECT_EQ(ControllerManager::isPhonetic(), has) << language << ": never written";
        ControllerManager::setPhonetic(true);
        // A stored yes does not give a phonetic form to a language that has none, hence "has" and
        // not true.
        EXPECT_EQ(ControllerManager::isPhonetic(), has) << language;
        ControllerManager::setPhonetic(false);
        EXPECT_FALSE(ControllerManager::isPhonetic()) << language;
        // Overwrites the no stored just above with the default of the current language: true again
        // for 10, false for 2.
        ControllerManager::updatePhonetic();
        EXPECT_EQ(kit::UserDefaults::standard().boolForKey(QStringLiteral("phonetic")), has) << language;
    }
}

namespace {

// Runs the same factory on quizzes read from a migrated store instead of scripted items, and keeps
// only the codes of the screens made.
class LessonFromTheCourse : public storetest::MigratedStoreTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        // The store is set up before the manager and the makers, and TearDown() goes the other way
        // round, so the manager is reset while the store is still there.
        storetest::MigratedStoreTest::SetUp();
        manager().resetForTesting();
        for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
            ControllerManager::registerExerciseMaker(code, [this](int made, const QVariantMap &) {
                codes_ << made;
                return std::make_shared<kit::ViewController>();
            });
    }
    void TearDown() override
    {
        for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
            ControllerManager::registerExerciseMaker(code, nullptr);
        manager().resetForTesting();
        storetest::MigratedStoreTest::TearDown();
    }
    // Grows by one for each screen made, in the order of the pages.
    QList<int> codes_;
};

} // namespace

TEST_F(LessonFromTheCourse, EachPageOfLessonElevenGetsItsScreen)
{
    // Ordering by id fixes the order of the pages, and the list of codes compared below depends on
    // it.
    const SQLRows links = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT id, lesson_id, quiz_id FROM lesson_quiz WHERE lesson_id = ? ORDER BY id"), {11}});
    ASSERT_EQ(links.size(), 10);
    manager().setQuizList(links);
    manager().resetLives();
    for (int page = 0; page < links.size(); ++page) {
        // The call below passes no index, so the page to show is the one set here.
        manager().setCurrentPage(page);
        EXPECT_TRUE(manager().getLessonViewControllerForCategory(1, 1)) << "page " << page;
    }
    // Offline the speaking page becomes word tokens.
    EXPECT_EQ(codes_, QList<int>({0, 3, 7, 1, 2, 6, 5, 1, 9, 11}));

    // A link to a quiz the content does not have gives no screen.
    manager().setQuizList({{{"id", "1"}, {"lesson_id", "11"}, {"quiz_id", "999999"}}, {{"id", "2"}, {"lesson_id", "11"}, {"quiz_id", "x"}}});
    // The first link has a well-formed id that matches no quiz, the second an id that is not a
    // number; both have to end without a screen rather than with a half-filled one.
    EXPECT_FALSE(manager().getLessonViewControllerForCategory(1, 1, 0));
    EXPECT_FALSE(manager().getLessonViewControllerForCategory(1, 1, 1));
}

// The content rows a lesson reads for itself go from the content cache when it ends; what was read
// before it stays, also where the lesson read it again.
TEST_F(LessonFromTheCourse, TheRowsALessonReadForItselfLeaveTheCacheWhenItEnds)
{
    const SQLStatement lessons{QStringLiteral("SELECT id FROM lesson WHERE category_id = ? ORDER BY id"), {1}};
    // Read before the lesson begins, so these rows must survive its end. The links read next count
    // as earlier rows too.
    ZivSQLiteHelper::readFromDBForUser(false, lessons);
    const SQLRows links = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT id, lesson_id, quiz_id FROM lesson_quiz WHERE lesson_id = ? ORDER BY id"), {11}});
    ASSERT_EQ(links.size(), 10);
    // The baseline is taken after the earlier reads and before the first page, so the growth
    // beyond it belongs to the lesson.
    const qint64 beforeTheLesson = ZivSQLiteHelper::contentCacheBytes();
    manager().setQuizList(links);
    for (int page = 0; page < links.size(); ++page) {
        manager().setCurrentPage(page);
        ASSERT_TRUE(manager().getLessonViewControllerForCategory(1, 1)) << "page " << page;
    }
    // Reading a statement again during the lesson must not turn its rows into the lesson's own, or
    // they would be dropped with them.
    ZivSQLiteHelper::readFromDBForUser(false, lessons);
    // Guards the next check: if the pages had added nothing to the cache, an equal size afterwards
    // would prove nothing.
    ASSERT_GT(ZivSQLiteHelper::contentCacheBytes(), beforeTheLesson);

    manager().resetControllers();
    EXPECT_EQ(ZivSQLiteHelper::contentCacheBytes(), beforeTheLesson);
    // Counts the queries that reach the content database, so an unchanged number means the rows
    // came from the cache.
    const int queries = ZivSQLiteHelper::contentQueryCount();
    ZivSQLiteHelper::readFromDBForUser(false, lessons);
    EXPECT_EQ(ZivSQLiteHelper::contentQueryCount(), queries) << "read before the lesson, it stays";
    // Page 0 was already read in the lesson that ended, so a higher count now shows that its rows
    // had really left.
    manager().setCurrentPage(0);
    ASSERT_TRUE(manager().getLessonViewControllerForCategory(1, 1));
    EXPECT_GT(ZivSQLiteHelper::contentQueryCount(), queries) << "the lesson's own rows are read again";

    // Quitting ends the next lesson alike.
    const qint64 beforeTheRepeat = ZivSQLiteHelper::contentCacheBytes();
    manager().setQuizList(links);
    // Starts at page 1 because the rows of page 0 were just read and are part of the new baseline;
    // only the other pages add to it.
    for (int page = 1; page < links.size(); ++page) {
        manager().setCurrentPage(page);
        ASSERT_TRUE(manager().getLessonViewControllerForCategory(1, 1)) << "page " << page;
    }
    ASSERT_GT(ZivSQLiteHelper::contentCacheBytes(), beforeTheRepeat);
    // Leaves by the other way out of a lesson, which has to clear the cache just as
    // resetControllers() did.
    manager().removeControllers();
    EXPECT_EQ(ZivSQLiteHelper::contentCacheBytes(), beforeTheRepeat);
}

namespace {

// A content database whose German word 1 offers alternatives, and word 2 none.
class SpokenAlternatives : public storetest::StoreTest
{
protected:
    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        sqlite::Database content;
        // The texts are changed through a connection of its own, which is closed again before
        // openBoth() opens the store on the changed content.
        ASSERT_TRUE(content.open(resources_ + QStringLiteral("/appDataCrypt.sqlite"), QByteArray(ZivSQLiteHelper::kPassphrase)));
        ASSERT_TRUE(content.exec(QStringLiteral("UPDATE word_sentence_de SET text = 'Guten Tag (formal)' WHERE id = 1; "
                                                "UPDATE word_sentence_de SET text = 'Hallo' WHERE id = 2")));
        content.close();
        openBoth();
        // Language 2 is German, so the words are read from the table changed above.
        MultiLang::setTargetLanguage(2);
        manager().resetForTesting();
        // Three makers are enough: 4 for the spoken screen, 1 and 2 for the word tokens it can
        // turn into.
        for (int code : {1, 2, 4})
            ControllerManager::registerExerciseMaker(code, [this](int made, const QVariantMap &item) {
                made_ = {made, item};
                return std::make_shared<kit::ViewController>();
            });
        // Being online rules out the connection as the reason for not speaking.
        Util::setInternetConnectionActive(true);
        // The recognisers hear the current target language, as the app tells them.
        SpeechTargetLanguage::setProvider(&SpeechTargetLanguage::ofCurrentTarget);
    }
    void TearDown() override
    {
        for (int code : {1, 2, 4})
            ControllerManager::registerExerciseMaker(code, nullptr);
        // The provider is global like the connection flag, so both are put back for the tests that
        // follow.
        SpeechTargetLanguage::setProvider(nullptr);
        Util::setInternetConnectionActive(false);
        manager().resetForTesting();
        storetest::StoreTest::TearDown();
    }
    // Asks for a speaking quiz on the given word. Category 2 makes test 10 the one that decides,
    // and clearing made_ first leaves the code at -1 if no maker runs.
    Made screenFor(int word, int difficulty)
    {
        manager().setIsTutorialIntro(true);
        manager().setTutorialIntroItems({{{"id", "1"}, {"word_id", QString::number(word)}, {"quiz_type", "4"}, {"b", "0"}}});
        made_ = {};
        EXPECT_TRUE(manager().getLessonViewControllerForCategory(2, difficulty, 0));
        return made_;
    }
    Made made_;
};

} // namespace

TEST_F(SpokenAlternatives, ASpeakingQuizWithAlternativesIsTypedAsWordTokensAtEachDifficulty)
{
    // The table has to exist before the state of test 10 can be stored in it.
    ASSERT_TRUE(ABTest::createTable());
    abtests::storeTest(10, true);
    // With alternatives the item is treated like type 1 in the factory's table: screen 1, then 1
    // with "b" set, then 2 with "b" set. This differs from the offline fallback, which stays at
    // screen 1.
    const std::tuple<int, int, QVariant> rows[] = {{1, 1, "0"}, {2, 1, true}, {3, 2, true}};
    for (const auto &[difficulty, code, b] : rows) {
        const Made made = screenFor(1, difficulty);
        EXPECT_EQ(made.code, code) << "difficulty " << difficulty;
        EXPECT_EQ(made.item.value("b"), b) << "difficulty " << difficulty;
    }
    // Without alternatives, online, with its test on and a recogniser for German (the cloud
    // service's), it is spoken.
    QFile services(resources_ + QStringLiteral("/speech-services.json"));
    ASSERT_TRUE(services.open(QIODevice::WriteOnly));
    services.write(R"({"entries": {"shared-b": {"address": "http://127.0.0.1:9/recognize", "key": "k"}}})");
    // Closing writes the buffered text out, so the file is complete before the next call looks for
    // a recogniser.
    services.close();
    // Word 2 has plain text, and the spoken screen is kept even at difficulty 3.
    EXPECT_EQ(screenFor(2, 3).code, 4);
}
