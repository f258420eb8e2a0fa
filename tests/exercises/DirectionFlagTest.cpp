// The quiz item's direction flag "b" as the exercise screens read it: every form the course, the
// periodic lessons' tables and the factory hand on reads as the factory read it when it chose the
// screen.

#include "ExercisePage.h"

#include "exercises/LessonPViewController.h"
#include "exercises/LessonT2ViewController.h"

using namespace exercisetest;

namespace {

struct FlagCase
{
    const char *name;
    QVariant flag;
    bool reversed;
};

class DirectionFlag : public ExercisePage, public ::testing::WithParamInterface<FlagCase>
{
};

QVariantMap itemWithFlag(int word, int quizType, const QVariant &flag)
{
    QVariantMap item = quizItem(word, false, quizType);
    item.insert(QStringLiteral("other_word_list"), QStringLiteral("486,490,491"));
    item.insert(QStringLiteral("b"), flag);
    return item;
}

TEST_P(DirectionFlag, TheFactoryAndPictureChoiceReadItAlike)
{
    const FlagCase &c = GetParam();
    EXPECT_EQ(ControllerManager::quizDirection(c.flag), std::optional<bool>(c.reversed));
    auto *screen = show<LessonPViewController>(0, itemWithFlag(484, 0, c.flag));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->quizReversed(), c.reversed);
}

TEST_P(DirectionFlag, TheWordExercisesReadItAlike)
{
    const FlagCase &c = GetParam();
    auto *screen = show<LessonT2ViewController>(2, itemWithFlag(484, 2, c.flag));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->quizReversed(), c.reversed);
}

INSTANTIATE_TEST_SUITE_P(
    StoredForms, DirectionFlag,
    ::testing::Values(FlagCase{"one", QStringLiteral("1"), true}, FlagCase{"zero", QStringLiteral("0"), false},
                      FlagCase{"null_row", QStringLiteral("<null>"), false}, FlagCase{"empty", QString(), false},
                      FlagCase{"missing", QVariant(), false}, FlagCase{"set_by_the_factory", true, true},
                      FlagCase{"false", false, false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
