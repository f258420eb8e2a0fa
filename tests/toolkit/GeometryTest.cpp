/*
 * Compares the results of small helpers on points, sizes and rectangles with values worked out by
 * hand. Each of the three groups has its own row type, a fixture and one test that compares actual
 * with expected; the helpers are called while the row lists are built, so the test bodies do
 * nothing but compare. A new case needs just another row with a name not yet used in its list.
 */
#include "toolkit/foundation/CGGeometryIOUtilities.h"

#include <gtest/gtest.h>

namespace {

// actual already holds the helper's result, so a failing row points at the call written in its own
// entry of the list.
struct RectRow
{
    const char *name;
    QRectF actual;
    QRectF expected;
};

class CentringAndRects : public ::testing::TestWithParam<RectRow>
{
};

TEST_P(CentringAndRects, GiveTheRect) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

// The centring rows follow (outer - inner) / 2: (320 - 200) / 2 = 60 and (480 - 52) / 2 = 214. An
// inner size larger than the outer gives a negative origin, (100 - 140) / 2 = -20, and an odd
// difference keeps its half, (320 - 75) / 2 = 122.5. When one axis is centred, the last argument
// is the coordinate on the other.
INSTANTIATE_TEST_SUITE_P(Geometry, CentringAndRects,
    ::testing::Values(
        RectRow{"centre_button_on_phone4", CGRectCenterInSize(QSizeF(320, 480), QSizeF(200, 52)), QRectF(60, 214, 200, 52)},
        RectRow{"inner_larger_than_outer_is_unclamped", CGRectCenterInSize(QSizeF(100, 100), QSizeF(140, 120)),
                QRectF(-20, -10, 140, 120)},
        RectRow{"odd_in_even_keeps_the_half_point", CGRectCenterXInSize(QSizeF(320, 0), QSizeF(75, 30), 8),
                QRectF(122.5, 8, 75, 30)},
        RectRow{"centre_y_keeps_x", CGRectCenterYInSize(QSizeF(0, 100), QSizeF(10, 33), 4), QRectF(4, 33.5, 10, 33)},
        RectRow{"uniform", CGRectMakeUniform(5, 20), QRectF(5, 5, 20, 20)},
        RectRow{"origin_and_size", CGRectMakeWithOriginAndSize(QPointF(1, 2), QSizeF(3, 4)), QRectF(1, 2, 3, 4)},
        RectRow{"size_only", CGRectMakeWithSize(QSizeF(3, 4)), QRectF(0, 0, 3, 4)}),
    [](const auto &row) { return std::string(row.param.name); });

struct PointRow
{
    const char *name;
    QPointF actual;
    QPointF expected;
};

class Points : public ::testing::TestWithParam<PointRow>
{
};

TEST_P(Points, GiveThePoint) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

// Rounding down takes -1.2 to -2, where cutting off the decimals would give -1. The centring
// origin is (375 - 100) / 2 = 137.5, and fractions scale by the size on their own axis: 0.5 * 320
// = 160 and 0.25 * 480 = 120.
INSTANTIATE_TEST_SUITE_P(Geometry, Points,
    ::testing::Values(
        PointRow{"floor_rounds_down_negatives_too", CGPointFloor(QPointF(1.7, -1.2)), QPointF(1, -2)},
        PointRow{"from_size", CGPointFromSize(QSizeF(3, 4)), QPointF(3, 4)},
        PointRow{"uniform", CGPointMakeUniform(2.5), QPointF(2.5, 2.5)},
        PointRow{"x_only", CGPointMakeX(3), QPointF(3, 0)},
        PointRow{"y_only", CGPointMakeY(3), QPointF(0, 3)},
        PointRow{"mid_x_of_size", CGPointMidXOfSize(QSizeF(75, 10), 4), QPointF(37.5, 4)},
        PointRow{"origin_centring_x", CGPointOriginCenteringXInSize(QSizeF(375, 0), QSizeF(100, 0), 9), QPointF(137.5, 9)},
        PointRow{"mid_of_size", CGPointMidOfSize(QSizeF(3, 5)), QPointF(1.5, 2.5)},
        PointRow{"fractions_made_absolute", CGPointScaleBySize(QPointF(0.5, 0.25), QSizeF(320, 480)), QPointF(160, 120)},
        PointRow{"add_scalar", CGPointAddScalar(QPointF(1, 2), 3), QPointF(4, 5)},
        PointRow{"add", CGPointAdd(QPointF(1, 2), QPointF(3, 4)), QPointF(4, 6)},
        PointRow{"subtract_scalar", CGPointSubtractScalar(QPointF(1, 2), 3), QPointF(-2, -1)},
        PointRow{"subtract", CGPointSubtract(QPointF(1, 2), QPointF(3, 5)), QPointF(-2, -3)},
        PointRow{"multiply", CGPointMultiply(QPointF(1, 2), 1.5), QPointF(1.5, 3)},
        PointRow{"multiply_by_point", CGPointMultiplyByPoint(QPointF(2, 3), QPointF(4, 5)), QPointF(8, 15)},
        PointRow{"divide_keeps_fractions", CGPointDivide(QPointF(3, 5), 2), QPointF(1.5, 2.5)}),
    [](const auto &row) { return std::string(row.param.name); });

struct SizeRow
{
    const char *name;
    QSizeF actual;
    QSizeF expected;
};

class Sizes : public ::testing::TestWithParam<SizeRow>
{
};

TEST_P(Sizes, GiveTheSize) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

// An inset is taken from both sides: 100 - 2 * 10 = 80 and 50 - 2 * 5 = 40. Rounding up leaves
// whole numbers alone, so 1.1 becomes 2 and 2.0 stays 2.
INSTANTIATE_TEST_SUITE_P(Geometry, Sizes,
    ::testing::Values(
        SizeRow{"ceil_rounds_up", CGSizeCeil(QSizeF(1.1, 2.0)), QSizeF(2, 2)},
        SizeRow{"from_point", CGSizeFromPoint(QPointF(3, 4)), QSizeF(3, 4)},
        SizeRow{"uniform", CGSizeMakeUniform(7), QSizeF(7, 7)},
        SizeRow{"subtract_point", CGSizeSubtractPoint(QSizeF(10, 10), QPointF(3, 4)), QSizeF(7, 6)},
        SizeRow{"inset_takes_both_sides", CGSizeInset(QSizeF(100, 50), 10, 5), QSizeF(80, 40)},
        SizeRow{"width_only", CGSizeMakeWidth(9), QSizeF(9, 0)},
        SizeRow{"height_only", CGSizeMakeHeight(9), QSizeF(0, 9)},
        SizeRow{"add_scalar", CGSizeAddScalar(QSizeF(1, 2), 3), QSizeF(4, 5)},
        SizeRow{"add", CGSizeAdd(QSizeF(1, 2), QSizeF(3, 4)), QSizeF(4, 6)},
        SizeRow{"subtract_scalar", CGSizeSubtractScalar(QSizeF(5, 6), 1), QSizeF(4, 5)},
        SizeRow{"subtract", CGSizeSubtract(QSizeF(5, 6), QSizeF(1, 2)), QSizeF(4, 4)},
        SizeRow{"multiply", CGSizeMultiply(QSizeF(2, 3), 0.5), QSizeF(1, 1.5)},
        SizeRow{"divide_keeps_fractions", CGSizeDivide(QSizeF(3, 5), 2), QSizeF(1.5, 2.5)}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
