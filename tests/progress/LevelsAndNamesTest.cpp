// Levels by score from the content's thresholds, and the first-run names and A/B counter steps.

#include "store/StoreTestSupport.h"

#include "progress/GameScore.h"
#include "progress/LevelScore.h"
#include "store/schema/SQLite.h"

using storetest::StoreTest;

namespace {

// Runs openBoth() after the base set-up, because the lookups in these tests read the level table
// and need it open.
class Levels : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        openBoth(); // the fixture's thresholds: level 1 at 0, 2 at 100, 3 at 250
    }
};

} // namespace

TEST_F(Levels, ALevelIsReachedOnlyAboveItsThreshold)
{
    // The comparison is strict: a score equal to a threshold still belongs to the level before it,
    // so 100 gives level 1 and 101 gives level 2. Scores of 0 and below exceed no threshold and
    // fall back to level 1, while 1000000 stays at the highest level, 3.
    const std::pair<qint64, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {100, 1}, {101, 2}, {250, 2}, {251, 3}, {1000000, 3}};
    for (const auto &[score, level] : cases)
        EXPECT_EQ(LevelScore::getLevelByScore(score), level) << "score " << score;
}

TEST_F(Levels, ThresholdsAndTheHighestLevel)
{
    // A level's threshold is that of the highest level up to it; none below level 1.
    const std::pair<int, int> thresholds[] = {{1, 0}, {2, 100}, {3, 250}, {7, 250}, {0, -1}, {-3, -1}};
    for (const auto &[level, threshold] : thresholds) {
        EXPECT_EQ(LevelScore::getScoreByLevel(level), threshold) << "level " << level;
        const std::optional<LevelScore> row = LevelScore::getLevelScoreByLevel(level);
        // The two lookups have to agree. An empty optional is mapped to the -1 that
        // getScoreByLevel returns, so levels 0 and -3 compare equal, and level 7 finds the row of
        // level 3 with its 250.
        EXPECT_EQ(row ? row->score() : -1, threshold) << "level " << level;
    }
    EXPECT_EQ(LevelScore::getMaximumLevel(), 3);
    // 101 lies above the threshold of 100, so there is a row to dereference. For 0 the row lookup
    // comes back empty although getLevelByScore(0) answers 1.
    EXPECT_EQ(LevelScore::getLevelScoreByScore(101)->level(), 2);
    EXPECT_FALSE(LevelScore::getLevelScoreByScore(0)); // no threshold below 0
}

TEST_F(Levels, ALevelUpIsAnnouncedOnceWhenTheScorePassesTheThreshold)
{
    struct Row
    {
        const char *name;
        qint64 scoreBefore;
        int levelBefore;
        qint64 points;
        // Empty when the points lead to no new level; otherwise the level reached, not the number
        // of levels gained.
        std::optional<int> announced;
    };
    // 90 + 10 lands exactly on 100, which is still level 1, so nothing is announced until 100 + 3
    // passes it. 90 + 200 = 290 is above 250 and announces 3 directly, without a separate 2. From
    // level 3 no number of points leads further.
    const Row rows[] = {
        {"landing_on_the_threshold", 90, 1, 10, std::nullopt},
        {"passing_it_after_landing", 100, 1, 3, 2},
        {"the_next_unit_after_that", 103, 2, 3, std::nullopt},
        {"two_levels_at_once", 90, 1, 200, 3},
        {"at_the_highest_level", 300, 3, 1000, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(LevelUp::reachedLevel(row.scoreBefore, row.levelBefore, row.points), row.announced) << row.name;
}

// A content database whose level table the test rewrites before it is opened.
class BrokenLevels : public StoreTest
{
protected:
    // Changes the content file over a connection of its own and closes that before openBoth(), so
    // the code under test opens a database that already holds the new rows.
    void rewriteLevels(const QString &statements)
    {
        sqlite::Database content;
        ASSERT_TRUE(content.open(resources_ + QLatin1Char('/') + ZivSQLiteHelper::contentDatabaseFileName(),
                                 QByteArray(ZivSQLiteHelper::kPassphrase)))
            << qPrintable(content.error());
        ASSERT_TRUE(content.exec(statements));
        content.close();
        openBoth();
    }
};

TEST_F(BrokenLevels, AnEmptyTableGivesLevelOneAndNoThresholds)
{
    // Only the rows go, the table itself stays. A score then still gives level 1, while a
    // threshold reads -1 and the highest level 0.
    rewriteLevels(QStringLiteral("DELETE FROM level"));
    EXPECT_EQ(LevelScore::getLevelByScore(500), 1);
    EXPECT_EQ(LevelScore::getScoreByLevel(1), -1);
    EXPECT_EQ(LevelScore::getMaximumLevel(), 0);
    EXPECT_FALSE(LevelUp::reachedLevel(0, 1, 500));
}

TEST_F(BrokenLevels, TextWhereANumberBelongsReadsZeroAndIsLogged)
{
    // SQLite accepts text in a column meant for numbers, so the bad value gets as far as the
    // reader.
    rewriteLevels(QStringLiteral("DELETE FROM level; INSERT INTO level VALUES (1, 0), (2, 'many')"));
    // The capture must exist before the lookup, since the message is written while the row is
    // read.
    LogCapture log;
    EXPECT_EQ(LevelScore::getScoreByLevel(2), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("\"score\" of table level is not a number: many")));
}

// One index is tried on two separate lists, the tutorial screens and the intro pages. Name and
// step are independent: index 5 has no tutorial name but step 25, and index 9 has no intro name
// but step 12. A step of -1 means the index is outside that list.
struct FirstRunCase
{
    const char *name;
    int index;
    const char *tutorialName; // null: no name
    int tutorialStep;
    const char *introName;
    int introStep;
};

class FirstRunNames : public ::testing::TestWithParam<FirstRunCase> {};

TEST_P(FirstRunNames, NameAndStepOfEachScreenAndPage)
{
    const FirstRunCase &row = GetParam();
    const QString tutorial = GameScore::getNameForTutorialScreen(row.index);
    const QString intro = GameScore::getNameForIntroPage(row.index);
    // Qt treats a null string as equal to an empty one, so a missing name is checked with isNull()
    // instead of by comparison.
    if (row.tutorialName)
        EXPECT_EQ(tutorial, QString::fromLatin1(row.tutorialName));
    else
        EXPECT_TRUE(tutorial.isNull()) << qPrintable(tutorial);
    if (row.introName)
        EXPECT_EQ(intro, QString::fromLatin1(row.introName));
    else
        EXPECT_TRUE(intro.isNull()) << qPrintable(intro);
    EXPECT_EQ(GameScore::getABCounterStepForTutorialScreen(row.index), row.tutorialStep);
    EXPECT_EQ(GameScore::getABCounterStepForIntroPage(row.index), row.introStep);
}

// Intro steps are the index plus 3, but tutorial steps do not rise with the index: screens 7 and 8
// have 23 and 24, after 25 and 26 for screens 5 and 6. The tutorial ends at index 9 and the intro
// at 11.
INSTANTIATE_TEST_SUITE_P(Screens, FirstRunNames, ::testing::Values(
    FirstRunCase{"below", -1, nullptr, -1, nullptr, -1},
    FirstRunCase{"s0", 0, "ChooseLanguage", 0, "IntroPageWordsFirst", 3},
    FirstRunCase{"s1", 1, "DialogueView", 15, "IntroPageWordsSecond", 4},
    FirstRunCase{"s2", 2, "DialogueFirstDescription", 16, "IntroPageCardsFirst", 5},
    FirstRunCase{"s3", 3, "DialoguePlay", 17, "IntroPageCardsSecond", 6},
    FirstRunCase{"s4", 4, "DialogueSecondDescription", 18, "IntroPageCardsThird", 7},
    FirstRunCase{"s5", 5, nullptr, 25, "IntroPageCategoriesFirst", 8},
    FirstRunCase{"s6", 6, "LastPage", 26, "IntroPageCategoriesSecond", 9},
    FirstRunCase{"s7", 7, "LessonCompleteBrain", 23, "IntroPageCategoriesThird", 10},
    FirstRunCase{"s8", 8, "LessonComplete", 24, "IntroPageAlert", 11},
    FirstRunCase{"s9", 9, "Complete", 27, nullptr, 12},
    FirstRunCase{"s10", 10, nullptr, -1, "IntroPageLast", 13},
    FirstRunCase{"s11", 11, nullptr, -1, "Complete", 14},
    FirstRunCase{"above", 12, nullptr, -1, nullptr, -1}),
    [](const auto &row) { return std::string(row.param.name); });

// The counter's names: the unnamed gaps, both ends, a skip twin and steps outside the list.
TEST(ABCounterStepNames, NamedStepsGapsAndOutsideTheList)
{
    const struct
    {
        int step;
        // The unnamed steps 12 and 25 are those the cases above give for intro page 9 and tutorial
        // screen 5.
        const char *name; // nullptr: no name
    } rows[] = {{0, "startChooseLanguage"}, {1, "login"}, {11, "introAlert"}, {12, nullptr},      {13, "introLast"},
                {24, "tutorialComplete"},   {25, nullptr}, {26, "tutorialLast"}, {27, "mainScreen"},
                {30, "tutorialConversationPlay_skip_origin"}, {35, "tutorialQuizQ_skip_origin"}, {36, nullptr}, {-1, nullptr}};
    for (const auto &row : rows) {
        const QString name = GameScore::getNameForABCounterStep(row.step);
        if (row.name)
            EXPECT_EQ(name, QString::fromLatin1(row.name)) << row.step;
        else
            EXPECT_TRUE(name.isNull()) << row.step;
    }
}
