// Levels by score from the content's thresholds, and the first-run names and A/B counter steps.

#include "store/StoreTestSupport.h"

#include "progress/GameScore.h"
#include "progress/LevelScore.h"

using storetest::StoreTest;

namespace {

class Levels : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        openBoth(); // the fixture's thresholds: level 1 at 0, 2 at 100, 3 at 300
    }
};

} // namespace

TEST_F(Levels, ALevelIsReachedOnlyAboveItsThreshold)
{
    const std::pair<qint64, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {100, 1}, {101, 2}, {300, 2}, {301, 3}, {1000000, 3}};
    for (const auto &[score, level] : cases)
        EXPECT_EQ(LevelScore::getLevelByScore(score), level) << "score " << score;
}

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
