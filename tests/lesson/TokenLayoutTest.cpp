// Token views laid out in flowing lines (word tokens) and in grids of equal cells (letters): where
// each lands inside its wrapper, the row and column it records, and what an update pass leaves.

#include "TokenTestPrinters.h"

#include "lesson/TokenPlaceholderView.h"
#include "lesson/TokensViewController.h"

#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

struct Place
{
    QPointF origin; // in the wrapper's coordinates
    int row;
    int column;
    friend bool operator==(const Place &, const Place &) = default;
    friend std::ostream &operator<<(std::ostream &out, const Place &p)
    {
        return out << "(" << p.origin.x() << ", " << p.origin.y() << ") row " << p.row << " column " << p.column;
    }
};

// The wrapper sits inside the parent away from its origin, so a view that kept its place on screen
// when it moved into the parent is told apart from one that did not.
class TokenLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = new kit::View(QRectF(0, 0, 375, 667));
        window.setRootView(parent);
    }
    void makeWrapper(double width)
    {
        wrapper = new kit::View(QRectF(kWrapperOrigin, QSizeF(width, 200)));
        parent->addSubview(wrapper);
    }
    QList<TokenPlaceholderView *> makeViews(const QList<QSizeF> &sizes)
    {
        QList<TokenPlaceholderView *> views;
        for (int i = 0; i < sizes.size(); ++i) {
            auto *view = new TokenPlaceholderView(QRectF(QPointF(), sizes[i]));
            view->setTokenPosition(TokenPosition::make(i, 1));
            views.append(view);
            owned.emplace_back(view);
        }
        return views;
    }
    TokenPositioningConfig config(int style, int alignment, double padding, const QSizeF &margin) const
    {
        TokenPositioningConfig c;
        c.setWrapperView(wrapper);
        c.setParentView(parent);
        c.setStyle(style);
        c.setAlignment(alignment);
        c.setPadding(padding);
        c.setMargin(margin);
        return c;
    }
    static std::vector<Place> places(const QList<TokenPlaceholderView *> &views)
    {
        std::vector<Place> result;
        for (const TokenPlaceholderView *view : views)
            result.push_back({view->frame().topLeft() - kWrapperOrigin, view->tokenPosition().row,
                              view->tokenPosition().column});
        return result;
    }

    static constexpr QPointF kWrapperOrigin{20, 100};
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::View *parent = nullptr;
    kit::View *wrapper = nullptr;
    // Views that never reached the parent are deleted with the test.
    std::vector<QPointer<kit::View>> owned;
    void TearDown() override
    {
        for (const QPointer<kit::View> &view : owned)
            if (view && !view->superview())
                delete view;
    }
};

// ---- Flowing lines ----

struct FlowCase
{
    const char *name;
    double width;
    int alignment;
    double padding;
    QSizeF margin;
    QList<QSizeF> sizes;
    std::vector<Place> expected;
};

class FlowingLines : public TokenLayout, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FlowingLines, PlaceEachTokenAndRecordItsRowAndColumn)
{
    const FlowCase &row = GetParam();
    makeWrapper(row.width);
    const QList<TokenPlaceholderView *> views = makeViews(row.sizes);
    TokensViewController::positionTokenViews(views, config(1, row.alignment, row.padding, row.margin));
    EXPECT_EQ(places(views), row.expected);
    for (int i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i]->superview(), parent) << i;
        EXPECT_EQ(views[i]->frame().size(), QSizeF(std::ceil(row.sizes[i].width()), std::ceil(row.sizes[i].height()))) << i;
    }
}

const QSizeF k100x30(100, 30);

INSTANTIATE_TEST_SUITE_P(Layouts, FlowingLines, ::testing::Values(
    // The third token would end at 210 + 100 = 310 > 300 and starts the next line.
    FlowCase{"five_tokens_in_lines_of_two", 300, 0, 0, {5, 2}, {k100x30, k100x30, k100x30, k100x30, k100x30},
             {{{0, 0}, 0, 0}, {{105, 0}, 0, 1}, {{0, 32}, 1, 0}, {{105, 32}, 1, 1}, {{0, 64}, 2, 0}}},
    FlowCase{"centred_flows_like_left", 300, 1, 0, {5, 2}, {k100x30, k100x30, k100x30},
             {{{0, 0}, 0, 0}, {{105, 0}, 0, 1}, {{0, 32}, 1, 0}}},
    // The right padding counts: 115 + 100 + 10 = 225 fits, 220 + 100 + 10 does not.
    FlowCase{"padding_on_every_side", 300, 0, 10, {5, 2}, {k100x30, k100x30, k100x30},
             {{{10, 10}, 0, 0}, {{115, 10}, 0, 1}, {{10, 42}, 1, 0}}},
    // The first token of each line ends at W - p, the next one ends the margin left of it; the
    // line breaks when a token would start left of p.
    FlowCase{"right_to_left", 300, 2, 10, {5, 2}, {k100x30, k100x30, k100x30},
             {{{190, 10}, 0, 0}, {{85, 10}, 0, 1}, {{190, 42}, 1, 0}}},
    FlowCase{"token_wider_than_the_line_gets_a_line_of_its_own", 300, 0, 0, {5, 2}, {{350, 30}, {50, 30}, {50, 30}},
             {{{0, 0}, 0, 0}, {{0, 32}, 1, 0}, {{55, 32}, 1, 1}}},
    // Sizes are rounded up (100 x 30), origins down: 2.5 -> 2, 2.5 + 104.5 = 107.
    FlowCase{"fractions_round_sizes_up_and_origins_down", 300, 0, 2.5, {4.5, 1.5}, {{99.2, 29.5}, {99.2, 29.5}},
             {{{2, 2}, 0, 0}, {{107, 2}, 0, 1}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TokenLayout, UpdatePassOnlyMovesPlacedViewsAndAddsNewOnes)
{
    makeWrapper(300);
    QList<TokenPlaceholderView *> views = makeViews({k100x30, k100x30, k100x30});
    TokensViewController::positionTokenViews(views, config(1, 0, 0, {5, 2}));
    // Since then: a token arrived on the second slot and widened it, a view was put above the
    // slots, the wrapper moved, and a fourth slot came.
    views[1]->setFrame(QRectF(views[1]->frame().topLeft(), QSizeF(180.4, 30)));
    auto *marker = new kit::View(QRectF(0, 0, 1, 1));
    parent->addSubview(marker);
    wrapper->setFrame(QRectF(QPointF(40, 150), wrapper->frame().size()));
    views.append(makeViews({k100x30}).first());

    TokenPositioningConfig update = config(1, 0, 0, {5, 2});
    update.setIsUpdate(true);
    TokensViewController::positionTokenViews(views, update);

    // Placed views stay where they were in the parent's list (not re-added above the marker) and
    // keep their size; the new one is added like in a first pass. Lines break by the wrapper's
    // width wherever the wrapper sits: 105 + 181 fits in 300.
    const std::vector<kit::View *> expectedOrder = {wrapper, views[0], views[1], views[2], marker, views[3]};
    EXPECT_EQ(parent->subviews(), expectedOrder);
    EXPECT_EQ(views[1]->frame().size(), QSizeF(180.4, 30));
    const QPointF origin(40, 150);
    EXPECT_EQ(views[0]->frame().topLeft(), origin + QPointF(0, 0));
    EXPECT_EQ(views[1]->frame().topLeft(), origin + QPointF(105, 0));
    EXPECT_EQ(views[2]->frame().topLeft(), origin + QPointF(0, 32)); // 291 + 100 > 300
    EXPECT_EQ(views[3]->frame().topLeft(), origin + QPointF(105, 32));
    EXPECT_EQ(views[3]->frame().size(), k100x30);
    EXPECT_EQ(views[3]->tokenPosition().row, 1);
}

TEST_F(TokenLayout, UpdatePassOfUnchangedViewsKeepsTheFirstPassLines)
{
    // The wrapper sits 20 points into the parent: the update pass must not break a line 20 points
    // early (left to right: 130 + 165 + 5 just fits) nor let a token start 20 points past the
    // padding (right to left: 175 - 175 = 0 starts left of 5 and breaks).
    makeWrapper(300);
    struct Row { int alignment; QList<QSizeF> sizes; std::vector<int> rows; };
    for (const Row &row : {Row{0, {{120, 30}, {165, 30}, {100, 30}}, {0, 0, 1}},
                           Row{2, {{120, 30}, {170, 30}, {100, 30}}, {0, 1, 1}}}) {
        const QList<TokenPlaceholderView *> views = makeViews(row.sizes);
        TokensViewController::positionTokenViews(views, config(1, row.alignment, 5, {5, 2}));
        const std::vector<Place> first = places(views);
        TokenPositioningConfig update = config(1, row.alignment, 5, {5, 2});
        update.setIsUpdate(true);
        TokensViewController::positionTokenViews(views, update);
        EXPECT_EQ(places(views), first) << row.alignment;
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(first[i].row, row.rows[i]) << row.alignment << " view " << i;
    }
}

// ---- Grid ----

struct GridCase
{
    const char *name;
    double width;
    int count;
    int alignment;
    int direction;
    int sticky;
    QSizeF cell;
    std::vector<Place> expected;
};

class GridCells : public TokenLayout, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridCells, PlaceEachViewInItsCell)
{
    const GridCase &row = GetParam();
    makeWrapper(row.width);
    QList<QSizeF> sizes{row.cell};
    for (int i = 1; i < row.count; ++i)
        sizes.append(QSizeF(10 + i, 7)); // every view takes the first one's size
    const QList<TokenPlaceholderView *> views = makeViews(sizes);
    TokenPositioningConfig c = config(0, row.alignment, 10, {4, 9});
    c.setAnimationDirection(row.direction);
    c.setStickyMargin(row.sticky);
    TokensViewController::positionTokenViews(views, c);
    EXPECT_EQ(places(views), row.expected);
    for (const TokenPlaceholderView *view : views)
        EXPECT_EQ(view->frame().size(), QSizeF(std::ceil(row.cell.width()), std::ceil(row.cell.height())));
}

// W 320, p 10, margin 4, cells of 40: n = floor((320 - 20 + 4) / 44) = 6, C = 260, L = 30.
const QSizeF k40(40, 40);
std::vector<Place> gridRow(int row, double y, std::vector<double> xs, bool reversed = false)
{
    std::vector<Place> places;
    for (int c = 0; c < int(xs.size()); ++c)
        places.push_back({{xs[reversed ? xs.size() - 1 - c : c], y}, row, reversed ? int(xs.size()) - 1 - c : c});
    return places;
}
std::vector<Place> join(std::vector<Place> a, const std::vector<Place> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<double> kFullRow = {30, 74, 118, 162, 206, 250};

INSTANTIATE_TEST_SUITE_P(Layouts, GridCells, ::testing::Values(
    GridCase{"left_rows_of_six_and_two", 320, 8, 0, 0, 0, k40,
             join(gridRow(0, 0, kFullRow), gridRow(1, 44, {30, 74}))},
    // The short row is offset by (260 - 84) / 2 = 88.
    GridCase{"centred_second_row", 320, 8, 1, 0, 0, k40,
             join(gridRow(0, 0, kFullRow), gridRow(1, 44, {118, 162}))},
    // Right to left: offset 176, and each row filled in reverse order.
    GridCase{"right_to_left_rows_reversed", 320, 8, 2, 0, 0, k40,
             join(gridRow(0, 0, kFullRow, true), gridRow(1, 44, {206, 250}, true))},
    // Two rows rise by one pitch: the last row sits on the top line.
    GridCase{"sticky_rows_grow_upwards", 320, 8, 0, 0, 1, k40,
             join(gridRow(0, -44, kFullRow), gridRow(1, 0, {30, 74}))},
    GridCase{"sticky_single_row_stays", 320, 3, 0, 0, 1, k40, gridRow(0, 0, {30, 74, 118})},
    // In a row of three the first view lands in the third column.
    GridCase{"reverse_direction", 320, 3, 0, 1, 0, k40, gridRow(0, 0, {30, 74, 118}, true)},
    // A cell wider than the row: one cell a row, centred (L = (100 - 120) / 2), rows a pitch apart.
    GridCase{"cell_wider_than_the_row_gets_a_row_of_its_own", 100, 3, 0, 0, 0, {120, 40},
             {{{-10, 0}, 0, 0}, {{-10, 124}, 1, 0}, {{-10, 248}, 2, 0}}},
    // Sizes up, origins down: pitch 44.5, n = floor(304 / 44.5) = 6, C = 263, L = 28.5.
    GridCase{"fractions", 320, 2, 0, 0, 0, {40.5, 39.2}, gridRow(0, 0, {28, 73})}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TokenLayout, GridTakesTheFirstViewsSizeForEveryCell)
{
    makeWrapper(320);
    const QList<TokenPlaceholderView *> views = makeViews({k40, {90, 20}, {5, 5}});
    TokensViewController::positionTokenViews(views, config(0, 0, 10, {4, 0}));
    for (const TokenPlaceholderView *view : views)
        EXPECT_EQ(view->frame().size(), k40);
}

// ---- Nothing to lay out ----

struct IdleCase
{
    const char *name;
    bool wrapper;
    bool parent;
    int style;
    QList<QSizeF> sizes;
    QSizeF margin;
};

class NothingToLayOut : public TokenLayout, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(NothingToLayOut, LeavesTheViewsAlone)
{
    const IdleCase &row = GetParam();
    makeWrapper(300);
    const QList<TokenPlaceholderView *> views = makeViews(row.sizes);
    TokenPositioningConfig c = config(row.style, 0, 0, row.margin);
    if (!row.wrapper)
        c.setWrapperView(nullptr);
    if (!row.parent)
        c.setParentView(nullptr);
    TokensViewController::positionTokenViews(views, c);
    for (const TokenPlaceholderView *view : views) {
        EXPECT_EQ(view->superview(), nullptr);
        EXPECT_EQ(view->frame().topLeft(), QPointF(0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingToLayOut, ::testing::Values(
    IdleCase{"no_wrapper", false, true, 1, {k100x30}, {5, 2}},
    IdleCase{"no_parent", true, false, 0, {k40}, {4, 4}},
    IdleCase{"unknown_style", true, true, 2, {k100x30, k100x30}, {5, 2}},
    IdleCase{"empty_flowing_list", true, true, 1, {}, {5, 2}},
    IdleCase{"empty_grid_list", true, true, 0, {}, {4, 4}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TokenLayout, ZeroSizedViewsAreLaidOutWithoutDividingByZero)
{
    makeWrapper(300);
    for (int style : {0, 1}) {
        const QList<TokenPlaceholderView *> views = makeViews({QSizeF(0, 0), QSizeF(0, 0), QSizeF(0, 0)});
        TokensViewController::positionTokenViews(views, config(style, 0, 0, {0, 0}));
        for (const TokenPlaceholderView *view : views) {
            EXPECT_EQ(view->superview(), parent) << style;
            EXPECT_TRUE(view->frame().size().isEmpty()) << style;
            EXPECT_TRUE(std::isfinite(view->frame().x()) && std::isfinite(view->frame().y())) << style;
        }
    }
}

} // namespace
