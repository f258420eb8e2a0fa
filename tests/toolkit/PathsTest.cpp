/*
 * Checks how fractional coordinates become a closed path and how such a path ends up as a shape
 * sublayer. The table rows give fractions and a size; the resulting path is flattened into plain
 * elements, which GoogleTest can compare and print on a mismatch. The layer test then feeds a path
 * from the same function into a host layer and inspects the sublayers it gained.
 */
#include "toolkit/graphics/BezierPathIOUtilities.h"

#include "kit/layers/Layer.h"
#include "kit/layers/ShapeLayer.h"

#include <gtest/gtest.h>

namespace {

struct Element
{
    QPainterPath::ElementType type;
    QPointF point;
    bool operator==(const Element &other) const = default;
};

// QPainterPath gives its elements out by index, so they are copied into a vector that compares as
// a whole, types and order included.
std::vector<Element> elements(const QPainterPath &path)
{
    std::vector<Element> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.push_back({path.elementAt(i).type, QPointF(path.elementAt(i))});
    return out;
}

// GoogleTest finds this by its name and argument type. The expected paths hold just moves and
// lines, so two words are enough.
void PrintTo(const Element &e, std::ostream *out)
{
    *out << (e.type == QPainterPath::MoveToElement ? "move" : "line") << '(' << e.point.x() << ", " << e.point.y() << ')';
}

constexpr auto Move = QPainterPath::MoveToElement;
constexpr auto Line = QPainterPath::LineToElement;

struct PathRow
{
    const char *name;
    std::vector<std::vector<double>> coordinates;
    QSizeF size;
    std::vector<Element> expected; // closing brings a last line back to the start
};

class RelativePaths : public ::testing::TestWithParam<PathRow>
{
};

TEST_P(RelativePaths, ScaleFractionsToTheSizeAndClose)
{
    EXPECT_EQ(elements(IOUtilities::bezierPathWithRelativeCoordinates(GetParam().coordinates, GetParam().size)),
              GetParam().expected);
}

// In the first row {0.5} is skipped for not being a pair, {1, 1} scales to (100, 50) and closing
// adds the line back to (0, 0).
INSTANTIATE_TEST_SUITE_P(Paths, RelativePaths,
    ::testing::Values(
        PathRow{"malformed_entry_skipped", {{0, 0}, {1, 0}, {0.5}, {1, 1}}, QSizeF(100, 50),
                {{Move, {0, 0}}, {Line, {100, 0}}, {Line, {100, 50}}, {Line, {0, 0}}}},
        PathRow{"outside_the_unit_square", {{-0.5, 0.5}, {1.5, 0.5}, {0.5, 2}}, QSizeF(10, 10),
                {{Move, {-5, 5}}, {Line, {15, 5}}, {Line, {5, 20}}, {Line, {-5, 5}}}},
        PathRow{"three_numbers_skipped", {{0, 0}, {1, 1, 1}, {0, 1}}, QSizeF(4, 8),
                {{Move, {0, 0}}, {Line, {0, 8}}, {Line, {0, 0}}}},
        PathRow{"malformed_first_entry_the_next_starts", {{}, {0.25, 0.5}, {1, 1}}, QSizeF(8, 8),
                {{Move, {2, 4}}, {Line, {8, 8}}, {Line, {2, 4}}}},
        PathRow{"empty", {}, QSizeF(10, 10), {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(DrawInLayer, AddsAnUnfilledStrokedShapeSublayer)
{
    kit::Layer host;
    const QPainterPath path = IOUtilities::bezierPathWithRelativeCoordinates({{0, 0}, {1, 0}, {1, 1}}, QSizeF(20, 20));
    IOUtilities::drawInLayer(path, &host, Qt::blue);
    IOUtilities::drawInLayer(path, &host);
    ASSERT_EQ(host.sublayers().size(), 2u);
    auto *first = qobject_cast<kit::ShapeLayer *>(host.sublayers()[0]);
    auto *second = qobject_cast<kit::ShapeLayer *>(host.sublayers()[1]);
    // qobject_cast gives null for another kind of layer, so this check also keeps the lines below
    // from dereferencing null.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->path(), path);
    EXPECT_EQ(first->strokeColor(), QColor(Qt::blue));
    // An invalid colour stands for no fill.
    EXPECT_FALSE(first->fillColor().isValid());
    // The second call named no colour, so it shows the default.
    EXPECT_EQ(second->strokeColor(), QColor(Qt::red));
    IOUtilities::drawInLayer(path, nullptr); // nothing to draw into, nothing happens
}

} // namespace
