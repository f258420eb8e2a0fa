// Table view: cell reuse, data source and delegate calls, selection, row animations, swipe to delete.
#include "kit/controls/Control.h"
#include "kit/controls/Switch.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Rows named "s<section>r<row>" (or from a list), made from registered, counted cells.
class Rows : public kit::TableViewDataSource, public kit::TableViewDelegate
{
public:
    std::vector<QStringList> sections;
    int cellsMade = 0;
    int cellRequests = 0;
    bool editable = true;
    // Selection and commit calls in the order they arrive, each with its row number, so that a
    // test can compare a whole sequence at once.
    std::vector<std::string> calls;
    // Optional height per row. When it is unset, or answers -1, the table uses its standard row
    // height, 44 in these tests.
    std::function<double(const kit::IndexPath &)> height;

    int numberOfSectionsInTableView(kit::TableView *) override { return int(sections.size()); }
    int numberOfRowsInSection(kit::TableView *, int s) override { return int(sections[s].size()); }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &p) override
    {
        ++cellRequests;
        // Needs no null check, because SetUp registers a factory for "row" and the table makes a
        // cell when none is waiting for reuse.
        auto *cell = table->dequeueReusableCellWithIdentifier("row");
        cell->setText(sections[p.section][p.row]);
        return cell;
    }
    bool canEditRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return editable; }
    void commitEditingStyle(kit::TableView *table, kit::TableViewCell::EditingStyle, const kit::IndexPath &p) override
    {
        calls.push_back("commit " + std::to_string(p.row));
        // The data must shrink before the table hears of the deletion, since the table compares
        // the announced change with the data source's new count and reloads if they disagree.
        sections[p.section].removeAt(p.row);
        table->deleteRowsAtIndexPaths({p}, kit::TableView::RowAnimation::Fade);
    }
    double heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &p) override { return height ? height(p) : -1; }
    std::optional<kit::IndexPath> willSelectRowAtIndexPath(kit::TableView *, const kit::IndexPath &p) override
    {
        calls.push_back("willSelect " + std::to_string(p.row));
        // Row 3 is refused by returning no path; other rows are accepted unchanged. The call is
        // recorded first, so a refusal still leaves its willSelect in the list.
        return p.row == 3 ? std::nullopt : std::optional(p);
    }
    void didSelectRowAtIndexPath(kit::TableView *, const kit::IndexPath &p) override { calls.push_back("didSelect " + std::to_string(p.row)); }
    void didDeselectRowAtIndexPath(kit::TableView *, const kit::IndexPath &p) override { calls.push_back("didDeselect " + std::to_string(p.row)); }
};

QStringList numbered(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("row %1").arg(i);
    return rows;
}

// Shared fixture: a table of 375 by 440 points in a phone window, with time from the virtual clock
// and touches from the driver. At 44 points a row, ten rows fit exactly. Tests call show() to hand
// over the data, then change rows.sections and announce the change to the table themselves.
class Tables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setRootView(new kit::View);
        table = new kit::TableView(QRectF(0, 0, 375, 440));
        // Counting here, in the factory, tells new cells from reused ones: a cell that comes back
        // from the reuse pool doesn't pass through this function.
        table->registerClass("row", [this](const QString &id) {
            ++rows.cellsMade;
            return new kit::TableViewCell(kit::TableViewCell::Style::Default, id);
        });
        window.rootView()->addSubview(table);
    }
    void show(std::vector<QStringList> sections)
    {
        // The data is in place before the table gets its data source, and the layout is forced at
        // the end so that cells exist as soon as this returns.
        rows.sections = std::move(sections);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->layoutIfNeeded();
    }
    // Every visible cell shows its row's text at its row's place.
    void expectCellsInPlace()
    {
        for (const kit::IndexPath &p : table->indexPathsForVisibleRows()) {
            kit::TableViewCell *cell = table->cellForRowAtIndexPath(p);
            EXPECT_EQ(cell->text(), rows.sections[p.section][p.row]) << p.row;
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(p)) << p.row;
            // Catches a fade that stopped short, or a reused cell that kept the transparency of
            // its last animation.
            EXPECT_EQ(cell->alpha(), 1.0) << p.row;
            EXPECT_EQ(cell->superview(), table);
        }
    }
    // Works for section 0. The point is computed at the moment of the call, so it follows the
    // current scroll offset and goes stale once the table moves.
    QPointF windowPointOfRow(int row) const
    {
        return table->convertPoint(table->rectForRowAtIndexPath({0, row}).center(), nullptr);
    }

    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    kit::TableView *table = nullptr;
    Rows rows;
};

TEST_F(Tables, TenThousandRowsMakeOnlyTheVisibleCellsAndReuseThem)
{
    show({numbered(10000)});
    EXPECT_EQ(table->contentSize().height(), 10000 * 44.0);
    EXPECT_EQ(rows.cellsMade, 10); // 440 / 44
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 10);

    // The table now shows points 22 to 462, which touches rows 0 to 10: eleven rows, one cell more
    // than before.
    table->setContentOffset(QPointF(0, 22));
    EXPECT_EQ(rows.cellsMade, 11); // half rows at both ends
    table->scrollToRowAtIndexPath({0, 5000}, kit::TableView::ScrollPosition::Top, false);
    driver.drag(QPointF(200, 300), QPointF(200, 100), 0.1, 10);
    // Gives the fling time to run out before the next jump.
    clock.advance(3.0);
    table->scrollToRowAtIndexPath({0, 9999}, kit::TableView::ScrollPosition::Bottom, false);
    // After two long jumps and a fling, at most one cell more than the eleven may have been made;
    // the thousands of rows in between must come from reuse.
    EXPECT_LE(rows.cellsMade, 12);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (kit::IndexPath{0, 9999}));
    expectCellsInPlace();
}

TEST_F(Tables, PerRowHeightsAndSectionsPlaceRows)
{
    rows.height = [](const kit::IndexPath &p) { return p.row == 1 ? 100.0 : -1.0; };
    table->setSectionHeaderHeight(30);
    show({numbered(3), numbered(3)});
    // The header takes 30 and row 0 takes 44, so row 1 starts at 74.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), QRectF(0, 30 + 44, 375, 100));
    // Section 0 ends at 30 + 44 + 100 + 44 = 218, and the second header of 30 puts the next row at
    // 248.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), QRectF(0, 30 + 188 + 30, 375, 44));
    // Row 1 covers 74 to 174, so a point at 150 falls inside it. With equal heights of 44 it would
    // have been row 2.
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(10, 150)), (kit::IndexPath{0, 1}));
    expectCellsInPlace();
}

struct ScrollCase { const char *name; kit::TableView::ScrollPosition position; double offset; };
class ScrollToRow : public Tables, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollToRow, PutsTheRowWhereAsked)
{
    show({numbered(100)});
    table->scrollToRowAtIndexPath({0, 50}, GetParam().position, false);
    EXPECT_EQ(table->contentOffset().y(), GetParam().offset);
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 50}));
}

// Row 50 covers 2200 to 2244. Top gives 2200; middle puts its centre, 2222, at half the height,
// 220, so 2002; bottom gives 2244 - 440 = 1804. None starts from offset 0 and scrolls down just
// until the whole row shows, which is the same 1804.
INSTANTIATE_TEST_SUITE_P(Positions, ScrollToRow, ::testing::Values(
    ScrollCase{"top", kit::TableView::ScrollPosition::Top, 50 * 44.0},
    ScrollCase{"middle", kit::TableView::ScrollPosition::Middle, 50 * 44.0 + 22 - 220},
    ScrollCase{"bottom", kit::TableView::ScrollPosition::Bottom, 51 * 44.0 - 440},
    ScrollCase{"none_moves_the_least", kit::TableView::ScrollPosition::None, 51 * 44.0 - 440}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Tables, AnimatedDeletionEndsWithTheRightCellsInTheRightPlaces)
{
    show({numbered(30)});
    // Both cells are kept from before the update, so the test can follow the same objects through
    // the animation after their indexes have changed.
    kit::TableViewCell *row6 = table->cellForRowAtIndexPath({0, 6});
    kit::TableViewCell *row2 = table->cellForRowAtIndexPath({0, 2});
    // The higher index goes first, so that removing it doesn't shift row 2. The paths given to the
    // table below are both counted in the old numbering.
    rows.sections[0].removeAt(5);
    rows.sections[0].removeAt(2);
    table->deleteRowsAtIndexPaths({{0, 2}, {0, 5}}, kit::TableView::RowAnimation::Fade);

    // Halfway: the old row 6 slides up towards row 4, the deleted row fades where it was.
    clock.advance(0.15);
    // Two deleted rows lay above the old row 6, so it answers to index 4 at once. What is drawn
    // lags behind: the presentation layer is still on its way from 264 up to 176.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), row6);
    const kit::LayerState &shown6 = row6->layer()->presentation();
    EXPECT_GT(shown6.frame().top(), 4 * 44.0);
    EXPECT_LT(shown6.frame().top(), 6 * 44.0);
    EXPECT_GT(row2->layer()->presentation().opacity, 0.0);
    EXPECT_LT(row2->layer()->presentation().opacity, 1.0);
    EXPECT_EQ(row2->layer()->presentation().frame().top(), 2 * 44.0);

    // Brings the total to 0.45 s, by which time the slide and the fade must be over.
    clock.advance(0.3);
    EXPECT_EQ(table->numberOfRowsInSection(0), 28);
    EXPECT_EQ(row6->layer()->presentation().frame(), table->rectForRowAtIndexPath({0, 4}));
    EXPECT_EQ(row2->superview(), nullptr); // waiting for reuse
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 10);
    expectCellsInPlace();
}

TEST_F(Tables, InsertAndReloadShowTheNewRows)
{
    show({numbered(5)});
    rows.sections[0].insert(1, "new");
    // The path is the row's index in the new data. The rows behind it move on by one, so the old
    // row 1 becomes row 2.
    table->insertRowsAtIndexPaths({{0, 1}}, kit::TableView::RowAnimation::Left);
    clock.advance(0.5);
    expectCellsInPlace();
    // The number of rows stays the same here, so reloading the one row is enough to fetch its new
    // text.
    rows.sections[0][3] = "changed";
    table->reloadRowsAtIndexPaths({{0, 3}}, kit::TableView::RowAnimation::Fade);
    clock.advance(0.5);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->text(), "changed");
    // The count drops from 6 to 2 without a word about single rows; reloading the section takes
    // the new count as it is. With no animation the result is checked without advancing the clock.
    rows.sections[0] = numbered(2);
    table->reloadSections({0}, kit::TableView::RowAnimation::None);
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 2);
    expectCellsInPlace();
}

TEST_F(Tables, UpdateThatDisagreesWithTheDataSourceReloadsInsteadOfCorrupting)
{
    show({numbered(5)});
    rows.sections[0] = numbered(7); // two rows more, but only one is announced
    table->insertRowsAtIndexPaths({{0, 0}}, kit::TableView::RowAnimation::Fade);
    clock.advance(0.5);
    // Five known rows and one announced would make 6, but the data source says 7, and its answer
    // wins.
    EXPECT_EQ(table->numberOfRowsInSection(0), 7);
    expectCellsInPlace();
}

TEST_F(Tables, TappingSelectsWithTheDelegatesSayAndSingleSelectionMovesOn)
{
    show({numbered(10)});
    driver.tap(windowPointOfRow(1));
    driver.tap(windowPointOfRow(3)); // refused by the delegate
    driver.tap(windowPointOfRow(4));
    // The new row is asked about first, then the old one is deselected, and didSelect comes last.
    // No didDeselect follows willSelect 3, so a refused tap leaves row 1 selected.
    EXPECT_EQ(rows.calls, (std::vector<std::string>{"willSelect 1", "didSelect 1", "willSelect 3", "willSelect 4",
                                                    "didDeselect 1", "didSelect 4"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (kit::IndexPath{0, 4}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 4})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
}

TEST_F(Tables, MultipleSelectionTogglesAndNoSelectionIgnoresTaps)
{
    table->setAllowsMultipleSelection(true);
    show({numbered(10)});
    driver.tap(windowPointOfRow(1));
    driver.tap(windowPointOfRow(2));
    // A second tap on a selected row takes it out again, which leaves row 2 alone.
    driver.tap(windowPointOfRow(1));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (QList<kit::IndexPath>{{0, 2}}));

    table->setAllowsMultipleSelection(false);
    table->setAllowsSelection(false);
    // Drops what the first three taps recorded. An empty list afterwards shows that the delegate
    // isn't even asked when selection is off.
    rows.calls.clear();
    driver.tap(windowPointOfRow(5));
    EXPECT_TRUE(rows.calls.empty());
}

TEST_F(Tables, DraggingDoesNotSelect)
{
    show({numbered(50)});
    // The finger travels four rows, 176 points, so the touch becomes a scroll and the row it began
    // on must not be selected.
    driver.drag(windowPointOfRow(5), windowPointOfRow(1), 0.3, 10);
    EXPECT_TRUE(rows.calls.empty());
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(Tables, ATapOnMovingRowsStopsThemWithoutSelecting)
{
    show({numbered(500)});
    // 300 points in 0.1 s is quick enough to leave the table still coasting 0.3 s after the finger
    // lifts, which the next assertion makes sure of.
    driver.drag(QPointF(200, 400), QPointF(200, 100), 0.1, 10);
    clock.advance(0.3);
    ASSERT_TRUE(table->isDecelerating());
    driver.tap(QPointF(200, 200));
    // Taken right after the tap. Had the tap only slowed the table, the offset would differ a
    // second later.
    const QPointF stopped = table->contentOffset();
    clock.advance(1.0);
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_EQ(table->contentOffset(), stopped);
    EXPECT_TRUE(rows.calls.empty());
    driver.tap(QPointF(200, 200)); // the next tap selects
    // These are willSelect and didSelect. The table has scrolled well past row 3, the one the
    // delegate refuses, so both calls come.
    EXPECT_EQ(rows.calls.size(), 2u);
}

TEST_F(Tables, SwipeRevealsDeleteAndTheButtonDeletesTheRow)
{
    show({numbered(10)});
    driver.drag(windowPointOfRow(2), windowPointOfRow(2) - QPointF(120, 0), 0.1, 5);
    clock.advance(0.5);
    ASSERT_EQ(table->indexPathShowingDeleteButton(), (kit::IndexPath{0, 2}));
    ASSERT_TRUE(table->deleteButton());
    // The swipe shifts the origin of the cell's bounds, which slides its content to the left. It
    // comes to rest at 82 although the finger went 120.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->bounds().left(), 82);
    // The tap leads to commitEditingStyle, which removes the data and then announces the deletion.
    // The list below holds the commit alone, so the tap doesn't count as one on the row.
    driver.tap(table->deleteButton());
    clock.advance(0.5);
    EXPECT_EQ(rows.calls, (std::vector<std::string>{"commit 2"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 9);
    EXPECT_FALSE(table->indexPathShowingDeleteButton());
    expectCellsInPlace();
    // Cells are reused, so a shift left over from the swipe could turn up later under another
    // row's text.
    for (kit::TableViewCell *cell : table->visibleCells())
        EXPECT_EQ(cell->bounds().topLeft(), QPointF());
}

TEST_F(Tables, TapElsewhereHidesTheDeleteButtonWithoutSelecting)
{
    show({numbered(10)});
    driver.drag(windowPointOfRow(2), windowPointOfRow(2) - QPointF(120, 0), 0.1, 5);
    clock.advance(0.5);
    // This tap is used up by closing the button, so row 6 gets no willSelect.
    driver.tap(windowPointOfRow(6));
    clock.advance(0.5);
    EXPECT_FALSE(table->indexPathShowingDeleteButton());
    EXPECT_TRUE(rows.calls.empty());
    // canEditRowAtIndexPath answers with this flag, so the same swipe now reveals nothing.
    rows.editable = false;
    driver.drag(windowPointOfRow(2), windowPointOfRow(2) - QPointF(120, 0), 0.1, 5);
    EXPECT_FALSE(table->indexPathShowingDeleteButton());
}

TEST_F(Tables, AccessoriesShrinkTheContentView)
{
    show({numbered(3)});
    kit::TableViewCell *cell = table->cellForRowAtIndexPath({0, 0});
    cell->setAccessoryType(kit::TableViewCell::AccessoryType::Checkmark);
    EXPECT_LT(cell->contentView()->frame().width(), 375);
    auto *custom = new kit::View(QRectF(0, 0, 51, 31));
    cell->setAccessoryView(custom);
    // The view keeps its own size, ends 15 points before the right edge, and is centred in the
    // row: x is 309 and y is 6.5.
    EXPECT_EQ(custom->frame(), QRectF(375 - 15 - 51, (44 - 31) / 2.0, 51, 31));
    // The content stops exactly where the custom view begins, at 309, so no room is kept for the
    // checkmark set before.
    EXPECT_EQ(cell->contentView()->frame().width(), 375 - 15 - 51);
}

} // namespace

namespace {

// The sampler's rows: styles, accessories, a custom accessory view and section titles.
class SamplerRows : public kit::TableViewDataSource, public kit::TableViewDelegate
{
public:
    explicit SamplerRows(bool grouped) : grouped_(grouped) {}
    int numberOfSectionsInTableView(kit::TableView *) override { return 2; }
    int numberOfRowsInSection(kit::TableView *, int s) override { return s == 0 ? 4 : 3; }
    QString titleForHeaderInSection(kit::TableView *, int s) override { return s == 0 ? "Lessons" : "Settings"; }
    QString titleForFooterInSection(kit::TableView *, int s) override
    {
        // Only the grouped table has a footer, and only under its second section.
        return grouped_ && s == 1 ? "Reminders arrive at the time you choose." : QString();
    }
    // Lessons can be swiped and settings cannot, which the reveal in the test below depends on.
    bool canEditRowAtIndexPath(kit::TableView *, const kit::IndexPath &p) override { return p.section == 0; }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &p) override
    {
        // The style is fixed when a cell is made, so each style has its own identifier. With a
        // shared one, a setting could be given a reused Subtitle cell.
        const char *id = p.section == 0 ? "lesson" : "setting";
        auto *cell = table->dequeueReusableCellWithIdentifier(id);
        // The sampler registers no class for its identifiers, so it makes a cell itself when none
        // is waiting for reuse.
        if (!cell)
            cell = new kit::TableViewCell(p.section == 0 ? kit::TableViewCell::Style::Subtitle : kit::TableViewCell::Style::Value1, id);
        if (p.section == 0) {
            const QStringList titles{"Greetings", "At the café", "Numbers", "Travel"};
            cell->setText(titles[p.row]);
            cell->setDetailText(QString("%1 words").arg(12 + p.row * 5));
            cell->setAccessoryType(p.row == 1 ? kit::TableViewCell::AccessoryType::Checkmark
                                              : kit::TableViewCell::AccessoryType::DisclosureIndicator);
        } else {
            const QStringList titles{"Sound", "Reminder", "Language"};
            cell->setText(titles[p.row]);
            cell->setDetailText(p.row == 1 ? "19:30" : (p.row == 2 ? "Español" : QString()));
            if (p.row == 0) {
                auto *sw = new kit::Switch;
                sw->setOn(true);
                cell->setAccessoryView(sw);
            } else {
                cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
            }
        }
        return cell;
    }

private:
    bool grouped_;
};

class TableSampler : public ::testing::TestWithParam<kit::Device::Class> {};

TEST_P(TableSampler, PlainAndGroupedTablesRender)
{
    kit::testing::VirtualClock clock;
    kit::Window window{GetParam()};
    auto *root = new kit::View;
    window.setRootView(root);
    const QSizeF size = window.bounds().size();
    SamplerRows plainRows(false);
    SamplerRows groupedRows(true);
    // The plain table begins 20 points down and ends at half the window's height, where the
    // grouped one starts.
    auto *plain = new kit::TableView(QRectF(0, 20, size.width(), size.height() / 2 - 20));
    plain->setDataSource(&plainRows);
    plain->setDelegate(&plainRows);
    auto *grouped = new kit::TableView(QRectF(0, size.height() / 2, size.width(), size.height() / 2), kit::TableView::Style::Grouped);
    grouped->setDataSource(&groupedRows);
    grouped->setDelegate(&groupedRows);
    root->addSubview(plain);
    root->addSubview(grouped);
    // Lays both tables out before any row is selected or its position is asked for.
    root->layoutIfNeeded();
    plain->selectRowAtIndexPath({0, 1}, false, kit::TableView::ScrollPosition::None);
    grouped->selectRowAtIndexPath({1, 2}, false, kit::TableView::ScrollPosition::None);
    // Reveal the delete button on the last lesson.
    kit::testing::Driver driver(window);
    const QPointF row = plain->convertPoint(plain->rectForRowAtIndexPath({0, 3}).center(), nullptr);
    driver.drag(row, row - QPointF(120, 0), 0.1, 5);
    // Lets the reveal finish, so the saved picture shows the button at rest.
    clock.advance(0.5);
    ASSERT_TRUE(plain->indexPathShowingDeleteButton());
    const QImage image = window.renderImage();
    EXPECT_TRUE(image.save(screenshotPath(QString("tables-%1").arg(kit::Device::name(GetParam())))));
    // Grouped tables sit on their grey background.
    const QRectF groupedFrame = grouped->frame();
    // Positions are in points and the picture has two pixels to the point, so 4 points from the
    // left edge is pixel 8. So close to the corner, the background shows and no row covers it.
    EXPECT_EQ(image.pixelColor(int(groupedFrame.left() + 4) * 2, int(groupedFrame.top() + 4) * 2), QColor(239, 239, 244));
}

INSTANTIATE_TEST_SUITE_P(Devices, TableSampler,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
