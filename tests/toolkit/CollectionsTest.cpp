/*
 * Pins down the helpers for lists, rows and random numbers, with edge cases such as empty lists,
 * rows of the wrong type and reversed ranges. Random results are checked in two ways: many runs
 * that must keep a rule and reach enough different outcomes, or a scripted source that fixes the
 * draws. That source is shared by the helpers rather than passed to them, so a test that sets one
 * must clear it before its own variables go. The repeat counts are high enough that a chance
 * failure is practically ruled out.
 */
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/NumberIOUtilities.h"

#include "Printers.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Shortens the literals below and is undefined again at the end; it accepts string literals only,
// since QStringLiteral builds its data at compile time.
#define S QStringLiteral

TEST(Arrays, ComponentsEnclosedInParensMakeInLists)
{
    EXPECT_EQ(IOUtilities::componentsEnclosedInParens(QList<int>{3, 5, 8}), S("(3, 5, 8)"));
    EXPECT_EQ(IOUtilities::componentsEnclosedInParens(QList<int>{}), S("()"));
    EXPECT_EQ(IOUtilities::componentsEnclosedInParens(QStringList{S("12"), S("7")}), S("(12, 7)"));
    // Elements go in as they read, with no quotes added round text.
    EXPECT_EQ(IOUtilities::componentsEnclosedInParens(QVariantList{4, S("x"), 1.5}), S("(4, x, 1.5)"));
}

TEST(Arrays, ColumnOfMatrixSkipsWhatIsNoRow)
{
    const QVariantList rows{QVariantMap{{S("id"), S("1")}, {S("name"), S("a")}}, S("not a row"), 42,
                            QVariantMap{{S("id"), S("2")}}, QVariantMap{{S("name"), S("no id")}}};
    // Skipped rows leave no gap, so positions in the result do not match the rows: "2" is at index
    // 1 though its row is at index 3.
    EXPECT_EQ(IOUtilities::getColumnOfMatrix(rows, S("id")), (QVariantList{S("1"), S("2")}));

    // Rows as the database helper gives them: column name to text.
    const QList<QMap<QString, QString>> typed{{{S("id"), S("7")}}, {{S("id"), S("9")}}};
    // Typed rows give a list of the value type, here QStringList, not variants.
    EXPECT_EQ(IOUtilities::getColumnOfMatrix(typed, S("id")), (QStringList{S("7"), S("9")}));
}

TEST(Arrays, DictionaryWithKeyLetsLaterRowsReplaceAndRemove)
{
    const QVariantList rows{
        QVariantMap{{S("id"), 1}, {S("v"), S("first")}},
        QVariantMap{{S("id"), 2}, {S("v"), S("two")}},
        QVariantMap{{S("id"), 1}, {S("v"), S("replaced")}},
        QVariantMap{{S("id"), 2}},                  // no value: removes key 2
        QVariantMap{{S("v"), S("no key: skipped")}},
        S("not a row"),
    };
    // Rows apply in order: 1 is first, 2 is two, 1 becomes replaced, 2 is removed. The numeric ids
    // end up as text keys, because a QVariantMap is keyed by QString.
    EXPECT_EQ(IOUtilities::getDictionaryWithKey(rows, S("id"), S("v")), (QVariantMap{{S("1"), S("replaced")}}));
}

TEST(Arrays, AddUniqueObjectsKeepsRepeatsOfTheOtherArray)
{
    QList<int> array{1, 2};
    IOUtilities::addUniqueObjectsFromArray(array, {2, 3, 3, 4});
    // Each candidate is compared with the array as it was before the call: 2 is there already and
    // is skipped, while both 3s are new to it and both go in.
    EXPECT_EQ(array, (QList<int>{1, 2, 3, 3, 4}));
    IOUtilities::addUniqueObjectsFromArray(array, {});
    EXPECT_EQ(array.size(), 5);
}

TEST(Arrays, ValueCapacityAndRemovingTheFirst)
{
    EXPECT_EQ(IOUtilities::arrayWithValue(S("x"), 3), (QStringList{S("x"), S("x"), S("x")}));
    EXPECT_TRUE(IOUtilities::arrayWithValue(0, 0).isEmpty());
    QList<int> array{1, 2};
    IOUtilities::removeFirstObject(array);
    EXPECT_EQ(array, QList<int>{2});
    IOUtilities::removeFirstObject(array);
    IOUtilities::removeFirstObject(array); // empty: nothing happens
    EXPECT_TRUE(array.isEmpty());
}

TEST(Arrays, FilterClassKeepsDerivedObjectsInOrder)
{
    QObject plain;
    QTimer timer;
    QObject other;
    const QList<QObject *> objects{&plain, &timer, &other};
    // Matching is by type including subclasses, so a QTimer also passes the QObject filter below.
    // The result holds the same pointers, not copies.
    EXPECT_EQ(IOUtilities::filterClass<QTimer>(objects), QList<QTimer *>{&timer});
    EXPECT_EQ(IOUtilities::filterClass<QObject>(objects).size(), 3);
    QStringList seen;
    IOUtilities::forEach(QStringList{S("a"), S("b")}, [&](const QString &s) { seen.append(s); });
    EXPECT_EQ(seen, (QStringList{S("a"), S("b")}));
}

TEST(Shuffle, ReachesEveryPermutationAndKeepsTheElements)
{
    QSet<QString> orders;
    for (int run = 0; run < 600; ++run) {
        QList<int> array{1, 2, 3};
        IOUtilities::shuffle(array);
        QList<int> sorted = array;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (QList<int>{1, 2, 3}));
        orders.insert(IOUtilities::componentsEnclosedInParens(array));
    }
    // Three elements have 3! = 6 orders. The chance that one given order is missing after 600 runs
    // is (5/6)^600, practically nil.
    EXPECT_EQ(orders.size(), 6);
    QList<int> one{7};
    IOUtilities::shuffle(one);
    EXPECT_EQ(one, QList<int>{7});
    const QList<int> original{1, 2, 3, 4};
    const QList<int> copy = IOUtilities::getShuffledCopy(original);
    EXPECT_EQ(original, (QList<int>{1, 2, 3, 4}));
    // Compared as sets because the copy may come in any order.
    EXPECT_EQ(QSet<int>(copy.begin(), copy.end()), QSet<int>(original.begin(), original.end()));
}

TEST(Shuffle, ChildsArePermutedAlikeUpToTheShortest)
{
    QSet<QString> orders;
    for (int run = 0; run < 400; ++run) {
        // The lists pair up by letter, so a different permutation in each would break the
        // upper-case match. Only the first four places, the length of the shorter list, may move;
        // E and F stay.
        QList<QStringList> arrays{{S("a"), S("b"), S("c"), S("d")}, {S("A"), S("B"), S("C"), S("D"), S("E"), S("F")}};
        IOUtilities::shuffleChilds(arrays);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(arrays[0][i].toUpper(), arrays[1][i]);
        ASSERT_EQ(arrays[1][4], S("E"));
        ASSERT_EQ(arrays[1][5], S("F"));
        orders.insert(arrays[0].join(QString()));
    }
    EXPECT_GT(orders.size(), 12); // of 24 permutations
}

TEST(Shuffle, ScriptedSourceFixesEveryDraw)
{
    // Forward Fisher-Yates: step i swaps i with i + draw. The script answers draws in order; a value
    // out of range counts as 0; clearing the source brings the shared generator back.
    QList<qsizetype> script{2, 0, 5, 0};
    QList<qsizetype> bounds;
    // The lambda holds references to script and bounds, so the source must be cleared before this
    // test returns. The checks in between are EXPECTs, which carry on after a failure, so the
    // clearing is still reached.
    IOUtilities::setRandomSource([&](qsizetype bound) {
        bounds << bound;
        return script.isEmpty() ? 0 : script.takeFirst();
    });
    QStringList words{S("a"), S("b"), S("c"), S("d")};
    IOUtilities::shuffle(words);
    // Draw 2 swaps a with c, draw 0 leaves b, and 5 is outside the bound of 2, counts as 0 and
    // leaves a.
    EXPECT_EQ(words, (QStringList{S("c"), S("b"), S("a"), S("d")}));
    // The last step has one choice and asks nothing.
    EXPECT_EQ(bounds, (QList<qsizetype>{4, 3, 2}));
    EXPECT_EQ(IOUtilities::getRandomNumberBelow(1), 0);
    IOUtilities::setRandomSource({});
    QSet<qsizetype> seen;
    for (int i = 0; i < 200; ++i)
        seen << IOUtilities::getRandomNumberBelow(4);
    EXPECT_EQ(seen, (QSet<qsizetype>{0, 1, 2, 3}));
}

TEST(Shuffle, ChildsInVariants)
{
    QVariantList arrays{QStringList{S("x"), S("y"), S("z")}, QVariantList{1, 2, 3}};
    bool moved = false;
    // Ends at the first run that changes the order. A shuffle of three may return the same order,
    // with chance 1/6, so a single run would prove nothing.
    for (int run = 0; run < 50 && !moved; ++run) {
        IOUtilities::shuffleChilds(arrays);
        const QStringList words = arrays[0].toStringList();
        const QVariantList numbers = arrays[1].toList();
        // A string list inside a variant must come back as one, not as a list of variants.
        ASSERT_EQ(arrays[0].typeId(), QMetaType::QStringList);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(words[i], QString(QChar(u'x' + numbers[i].toInt() - 1)));
        moved = words != QStringList{S("x"), S("y"), S("z")};
    }
    EXPECT_TRUE(moved);

    // One element that is no list: nothing changes, however often it is tried.
    QVariantList mixed{QVariantList{1, 2, 3, 4, 5, 6}, S("not a list")};
    // Six elements keep their order by chance once in 720 shuffles, so twenty unchanged runs show
    // that none took place.
    for (int run = 0; run < 20; ++run)
        IOUtilities::shuffleChilds(mixed);
    EXPECT_EQ(mixed[0].toList(), (QVariantList{1, 2, 3, 4, 5, 6}));
    QVariantList empty;
    IOUtilities::shuffleChilds(empty);
    EXPECT_TRUE(empty.isEmpty());
}

struct RandomRow
{
    const char *name;
    float low;
    float high;
};

class RandomFloat : public ::testing::TestWithParam<RandomRow>
{
};

// The low end can come up, the high end cannot. The difference is taken in double, so it adds no
// rounding of its own, and a value between two steps would show as a fraction.
TEST_P(RandomFloat, StaysInStepsOfOneOver1024)
{
    const RandomRow &row = GetParam();
    for (int run = 0; run < 500; ++run) {
        const float value = IOUtilities::getRandomFloatBetween(row.low, row.high);
        ASSERT_GE(value, row.low);
        ASSERT_LT(value, row.high);
        const double steps = (double(value) - row.low) * 1024;
        ASSERT_EQ(steps, std::floor(steps));
    }
}

// The two_steps row leaves just two possible values, 0 and 1/1024, so an off-by-one at the high
// end would soon show.
INSTANTIATE_TEST_SUITE_P(Numbers, RandomFloat,
    ::testing::Values(RandomRow{"unit", 0, 1}, RandomRow{"offset", 2, 5}, RandomRow{"negative", -3, -1},
                      RandomRow{"two_steps", 0, 2.0f / 1024}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Numbers, ARangeBelowOneStepGivesLow)
{
    EXPECT_EQ(IOUtilities::getRandomFloatBetween(2, 2), 2);
    // 0.0005 is less than one step, 1/1024 or about 0.00098, so no draw is possible.
    EXPECT_EQ(IOUtilities::getRandomFloatBetween(1, 1.0005f), 1);
    // Reversed: low, not a wrapped huge number.
    EXPECT_EQ(IOUtilities::getRandomFloatBetween(5, 3), 5);
    // NaN as the high end has no usable number of steps and gives low as well.
    EXPECT_EQ(IOUtilities::getRandomFloatBetween(0, std::nanf("")), 0);
    const float lower = IOUtilities::getRandomFloatLowerThan(4);
    EXPECT_GE(lower, 0);
    EXPECT_LT(lower, 4);
}

// For the reversed range at the end, 3 is first cut to the high end 2 and then raised to the low
// end 5.
TEST(Numbers, Constrain)
{
    EXPECT_EQ(IOUtilities::constrainPercent(1.5f), 1);
    EXPECT_EQ(IOUtilities::constrainPercent(-0.2f), 0);
    EXPECT_EQ(IOUtilities::constrainPercent(0.25f), 0.25f);
    EXPECT_EQ(IOUtilities::constrainBetween(7, 2, 5), 5);
    EXPECT_EQ(IOUtilities::constrainBetween(1, 2, 5), 2);
    // A reversed range: high is applied first, then low wins.
    EXPECT_EQ(IOUtilities::constrainBetween(3, 5, 2), 5);
}

#undef S

} // namespace
