// The drop-down on a host screen at virtual time, driven by taps: the list's window cut to the
// space below its button and scrollable only then, the chosen row in the middle, a chosen item that
// is not listed, chosen and disabled rows, the delegate's order of notices, the outside tap, and the
// arrow's half turn.

#include "DropdownTestSupport.h"
#include "support/LogCapture.h"

#include "toolkit/controls/DropdownCell.h"

#include "kit/foundation/Device.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>
#include <QtMath>
#include <cmath>

namespace {

// The turn about z that the arrow shows now.
double shownTurn(const kit::View *view)
{
    const QTransform t = view->layer()->presentation().transform;
    return std::atan2(t.m12(), t.m11());
}

class DropdownTest : public ::testing::Test
{
protected:
    void SetUp() override { kit::Device::setCurrent(kit::Device::Class::Phone); }
    void TearDown() override
    {
        window.reset();
        container.reset();
        host.reset();
        kit::Device::setCurrent(kit::Device::Class::Phone);
    }

    // The host with its button at `buttonY` and `count` items, on a window of the device; with a
    // host height, the host is a child screen of that height at the top of the window.
    void show(double buttonY, int count, const QList<qint64> &ids = {}, double hostHeight = 0,
              kit::Device::Class device = kit::Device::Class::Phone)
    {
        kit::Device::setCurrent(device);
        host = std::make_shared<DropdownHostScreen>(buttonY);
        host->items = makeDropdownTestItems(count, ids);
        window = std::make_unique<kit::Window>(device);
        if (hostHeight > 0) {
            container = std::make_shared<kit::ViewController>();
            window->setRootViewController(container);
            container->addChildViewController(host);
            host->view()->setFrame(QRectF(0, 0, window->bounds().width(), hostHeight));
            container->view()->addSubview(host->view());
            host->didMoveToParentViewController(container.get());
        } else {
            window->setRootViewController(host);
        }
        window->makeKeyAndVisible();
        driver = std::make_unique<kit::testing::Driver>(*window);
    }
    void open()
    {
        driver->tap(host->button);
        clock.advance(AKDropdownViewController::kOpenDuration);
    }
    kit::TableView *table() const { return host->list->tableView(); }
    DropdownCell *cellAt(int row) const
    {
        return static_cast<DropdownCell *>(table()->cellForRowAtIndexPath(kit::IndexPath{0, row}));
    }
    bool panelShown() const { return host->list->isViewLoaded() && host->list->view()->superview() == host->view(); }

    kit::testing::VirtualClock clock;
    std::shared_ptr<kit::ViewController> container;
    std::shared_ptr<DropdownHostScreen> host;
    std::unique_ptr<kit::Window> window;
    std::unique_ptr<kit::testing::Driver> driver;
};

// --- The list's window: as high as its items (53 points each), cut to the room below the button
// less the bottom margin, and scrollable only when cut. ---

struct HeightCase
{
    const char *name;
    double buttonY;
    int items;
    double height; // of the clipping window
    bool scrolls;
    double hostHeight = 0; // 0: the host fills the phone's screen
    kit::Device::Class device = kit::Device::Class::Phone;
};

class DropdownHeight : public DropdownTest, public ::testing::WithParamInterface<HeightCase>
{
};

TEST_P(DropdownHeight, IsCutToTheRoomBelowAndScrollsOnlyWhenCut)
{
    const HeightCase &c = GetParam();
    show(c.buttonY, c.items, {}, c.hostHeight, c.device);
    open();

    const QRectF list = host->list->maskingView()->frame();
    const QRectF button = host->button->frame();
    EXPECT_DOUBLE_EQ(list.height(), c.height);
    EXPECT_DOUBLE_EQ(list.y(), button.bottom());
    EXPECT_DOUBLE_EQ(list.x(), button.x());
    EXPECT_DOUBLE_EQ(list.width(), button.width());
    EXPECT_EQ(table()->isScrollEnabled(), c.scrolls);

    // A drag up moves the rows only in a list that scrolls.
    const QPointF middle = driver->centerOf(table());
    driver->drag(middle, middle - QPointF(0, 60));
    clock.advance(3);
    EXPECT_EQ(table()->contentOffset().y() > 0, c.scrolls);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DropdownHeight,
    ::testing::Values(
        // 4 x 53 = 212 fits below a button at 100.
        HeightCase{"short_list_fits", 100, 4, 212, false},
        // 31 x 53 does not: 667 - 144 - 10 = 513.
        HeightCase{"long_list_is_cut", 100, 31, 513, true},
        // Even four items do not fit below a button near the bottom: 667 - 564 - 10 = 93.
        HeightCase{"short_list_near_the_bottom_is_cut", 520, 4, 93, true},
        // A host shorter than the screen cuts the list though the screen has room: 300 - 144 - 10.
        HeightCase{"host_shorter_than_the_screen_cuts", 100, 4, 146, true, 300},
        // The pad's rows are 88 points high: four of them overflow the 212 points reckoned for them.
        HeightCase{"pad_rows_taller_than_reckoned_scroll", 100, 4, 212, true, 0, kit::Device::Class::Pad},
        HeightCase{"pad_long_list_is_cut", 100, 31, 1024 - 144 - 10, true, 0, kit::Device::Class::Pad}),
    [](const auto &row) { return std::string(row.param.name); });

// --- The chosen row: scrolled to the middle, as far as the list goes; not listed: the top. ---

struct ChosenCase
{
    const char *name;
    qint64 chosenId; // the items have ids 1..31
    int row;         // its row, -1 when not listed
};

class DropdownChosenRow : public DropdownTest, public ::testing::WithParamInterface<ChosenCase>
{
};

TEST_P(DropdownChosenRow, IsInTheMiddleOrTheListStaysAtItsTop)
{
    const ChosenCase &c = GetParam();
    show(100, 31);
    // An earlier opening left the list scrolled to its end.
    host->selected = host->itemWithId(31);
    open();
    driver->tap(host->button);
    clock.advance(1);
    ASSERT_FALSE(panelShown());

    host->selected = c.chosenId > 0 ? std::make_shared<AKLookupsBasicItem>(c.chosenId, QStringLiteral("Again"), kit::Image())
                                    : nullptr;
    open();
    const double height = table()->bounds().height();
    const double offset = table()->contentOffset().y();
    if (c.row < 0) {
        EXPECT_EQ(offset, 0);
        return;
    }
    // Chosen by id: the row's item is another object with the same id.
    const QRectF row = table()->rectForRowAtIndexPath(kit::IndexPath{0, c.row});
    const double middle = std::clamp(row.center().y() - height / 2, 0.0, table()->contentSize().height() - height);
    EXPECT_DOUBLE_EQ(offset, middle);
    ASSERT_NE(cellAt(c.row), nullptr);
    EXPECT_TRUE(cellAt(c.row)->isSelected());
    EXPECT_EQ(cellAt(c.row)->accessoryType(), kit::TableViewCell::AccessoryType::Checkmark);
}

INSTANTIATE_TEST_SUITE_P(Rows, DropdownChosenRow,
                         ::testing::Values(ChosenCase{"in_the_middle_of_the_list", 16, 15},
                                           ChosenCase{"near_the_end_shows_the_end", 30, 29},
                                           ChosenCase{"near_the_start_shows_the_start", 2, 1},
                                           ChosenCase{"not_listed", 77, -1},
                                           ChosenCase{"none", 0, -1}),
                         [](const auto &row) { return std::string(row.param.name); });

// --- Rows by state: chosen (check mark, shade), disabled (30 %, untouchable; 1 and 19 are one
// language), both (chosen). ---

struct RowCase
{
    const char *name;
    qint64 chosenId;
    qint64 disabledId;
    qint64 rowId; // the items have ids 1, 2, 19, 5
    bool chosen;
    bool disabled;
};

class DropdownRowState : public DropdownTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(DropdownRowState, ShowsChosenOverDisabled)
{
    const RowCase &c = GetParam();
    const QList<qint64> ids{1, 2, 19, 5};
    show(100, 0, ids);
    host->selected = host->itemWithId(c.chosenId);
    host->list->setDisabledItem(host->itemWithId(c.disabledId));
    open();

    DropdownCell *cell = cellAt(int(ids.indexOf(c.rowId)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->isSelected(), c.chosen);
    EXPECT_EQ(cell->accessoryType() == kit::TableViewCell::AccessoryType::Checkmark, c.chosen);
    EXPECT_NEAR(cell->backgroundColor().alphaF(), c.chosen ? 0.1 : 0.0, 0.005);
    const bool greyed = c.disabled && !c.chosen;
    EXPECT_DOUBLE_EQ(cell->flagImageView()->alpha(), greyed ? 0.3 : 1.0);
    EXPECT_NEAR(cell->nameLabel()->textColor().alphaF(), greyed ? 0.3 : 1.0, 0.01);
    EXPECT_EQ(cell->isUserInteractionEnabled(), !greyed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DropdownRowState,
    ::testing::Values(RowCase{"plain", 2, 5, 1, false, false}, RowCase{"chosen", 2, 5, 2, true, false},
                      RowCase{"disabled", 2, 5, 5, false, true},
                      RowCase{"chosen_and_disabled_shows_chosen", 5, 5, 5, true, true},
                      RowCase{"english_disables_american_english", 2, 1, 19, false, true},
                      RowCase{"american_english_disables_english", 2, 19, 1, false, true},
                      RowCase{"english_disables_no_other_language", 5, 1, 2, false, false},
                      RowCase{"choosing_english_does_not_check_american_english", 1, 5, 19, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Taps on rows and beside the list, and the order of what the delegate hears. ---

TEST_F(DropdownTest, AChoiceGoesToTheDelegateWhichClosesTheList)
{
    show(100, 6);
    open();
    EXPECT_EQ(host->heard, QStringList({"willOpen", "didOpen"}));
    EXPECT_TRUE(host->button->isLookupOpened());

    driver->tap(cellAt(3)); // chosen at the lift, 0.05 s ago
    EXPECT_EQ(host->heard, QStringList({"willOpen", "didOpen", "chose 4", "willClose"}));
    EXPECT_EQ(host->button->currentTitle(), QStringLiteral("Language 4"));
    // Closing fades the panel out over 0.15 s, then takes it out of the host.
    clock.advance(0.05);
    EXPECT_TRUE(panelShown());
    EXPECT_GT(host->list->view()->layer()->presentation().opacity, 0);
    EXPECT_LT(host->list->view()->layer()->presentation().opacity, 1);
    clock.advance(0.05);
    EXPECT_EQ(host->heard, QStringList({"willOpen", "didOpen", "chose 4", "willClose", "didClose"}));
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(host->childViewControllers().empty());
    EXPECT_FALSE(host->button->isLookupOpened());

    // Opened again, the list shows the new choice.
    open();
    EXPECT_TRUE(cellAt(3)->isSelected());
}

TEST_F(DropdownTest, ItemsAreReadAgainAtEveryOpening)
{
    show(100, 4);
    open();
    driver->tap(host->button);
    clock.advance(1);
    host->items = makeDropdownTestItems(31);
    open();
    EXPECT_EQ(table()->numberOfRowsInSection(0), 31);
    EXPECT_DOUBLE_EQ(host->list->maskingView()->frame().height(), 513);
    EXPECT_TRUE(table()->isScrollEnabled());
}

TEST_F(DropdownTest, ADisabledRowIgnoresTaps)
{
    show(100, 6);
    host->list->setDisabledItem(host->itemWithId(3));
    open();
    driver->tap(cellAt(2));
    clock.advance(1);
    EXPECT_EQ(host->heard, QStringList({"willOpen", "didOpen"}));
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(host->list->isShown());
}

TEST_F(DropdownTest, ATapBesideTheListCancelsAndTurnsTheArrowBack)
{
    show(100, 4);
    open();
    EXPECT_NEAR(shownTurn(host->button->arrowIndicator()), M_PI, 1e-9);

    // Below the list's window, on the host's empty area.
    const QRectF list = host->list->maskingView()->convertRect(host->list->maskingView()->bounds(), nullptr);
    driver->tap(QPointF(list.center().x(), list.bottom() + 40));
    EXPECT_EQ(host->heard, QStringList({"willOpen", "didOpen", "willClose", "didCancel"}));
    EXPECT_FALSE(host->button->isLookupOpened());
    clock.advance(AKLookups::kArrowDuration);
    EXPECT_NEAR(shownTurn(host->button->arrowIndicator()), 0, 1e-9);
    EXPECT_EQ(host->heard.last(), QStringLiteral("didClose"));
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(host->selected, nullptr);

    // The next opening takes taps beside it again.
    open();
    driver->tap(QPointF(list.center().x(), list.bottom() + 40));
    clock.advance(1);
    EXPECT_EQ(host->heard.count(QStringLiteral("didCancel")), 2);
    EXPECT_FALSE(panelShown());
}

TEST_F(DropdownTest, TheButtonClosesItsOpenListWithoutAChoice)
{
    show(100, 4);
    open();
    driver->tap(host->button);
    clock.advance(1);
    EXPECT_EQ(host->heard, QStringList({"willOpen", "didOpen", "willClose", "didClose"}));
    EXPECT_FALSE(host->button->isLookupOpened());
    EXPECT_NEAR(shownTurn(host->button->arrowIndicator()), 0, 1e-9);
    EXPECT_FALSE(panelShown());
}

TEST_F(DropdownTest, OpenedAgainDuringItsFadeTheListStays)
{
    show(100, 4);
    open();
    driver->tap(host->button); // closed at the lift, 0.05 s into the 0.15-s fade
    driver->touchDown(driver->centerOf(host->button));
    driver->touchUp(driver->centerOf(host->button));
    clock.advance(1);
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(host->list->isShown());
    EXPECT_DOUBLE_EQ(host->list->view()->layer()->presentation().opacity, 1);
    EXPECT_TRUE(host->button->isLookupOpened());
    EXPECT_EQ(host->heard, QStringList({"willOpen", "didOpen", "willClose", "willOpen", "didOpen"}));
}

// --- Motion: the panel's spring, the arrow's half turn. ---

TEST_F(DropdownTest, ThePanelSlidesDownOverItsSpringAndTellsWhenOpen)
{
    show(100, 4);
    host->button->openLookup();
    kit::View *content = host->list->contentView();
    EXPECT_DOUBLE_EQ(content->layer()->presentation().frame().y(), -212);
    EXPECT_EQ(host->heard, QStringList({"willOpen"}));
    clock.advance(0.2);
    const double halfway = content->layer()->presentation().frame().y();
    EXPECT_GT(halfway, -212);
    EXPECT_LT(halfway, 0);
    // Critically damped: it never goes past its place on the way.
    for (int step = 0; step < 9; ++step) {
        clock.advance(0.02);
        EXPECT_LE(content->layer()->presentation().frame().y(), 1e-9);
    }
    clock.advance(0.01);
    EXPECT_EQ(host->heard, QStringList({"willOpen"}));
    clock.advance(0.01);
    EXPECT_EQ(host->heard, QStringList({"willOpen", "didOpen"}));
    EXPECT_DOUBLE_EQ(content->layer()->presentation().frame().y(), 0);
}

TEST_F(DropdownTest, TheArrowTurnsHalfATurnAndBackAndHoldsItsEnds)
{
    show(100, 4);
    kit::View *arrow = host->button->arrowIndicator();
    host->button->openAnimation();
    EXPECT_TRUE(host->button->isLookupOpened());
    EXPECT_NE(arrow->layer()->animationForKey(AKLookups::kOpenRotationAnimationKey), nullptr);
    clock.advance(AKLookups::kArrowDuration / 2);
    // Drawn frames fall on the display's grid: about half way, not yet there.
    EXPECT_GT(shownTurn(arrow), M_PI / 4);
    EXPECT_LT(shownTurn(arrow), 3 * M_PI / 4);
    clock.advance(AKLookups::kArrowDuration / 2);
    EXPECT_NEAR(shownTurn(arrow), M_PI, 1e-9);
    clock.advance(5);
    EXPECT_NEAR(shownTurn(arrow), M_PI, 1e-9);

    host->button->closeAnimation();
    EXPECT_FALSE(host->button->isLookupOpened());
    EXPECT_NE(arrow->layer()->animationForKey(AKLookups::kCloseRotationAnimationKey), nullptr);
    clock.advance(AKLookups::kArrowDuration);
    EXPECT_NEAR(shownTurn(arrow), 0, 1e-9);
    clock.advance(5);
    EXPECT_NEAR(shownTurn(arrow), 0, 1e-9);

    // A second opening turns it again from upright.
    host->button->openAnimation();
    clock.advance(AKLookups::kArrowDuration);
    EXPECT_NEAR(shownTurn(arrow), M_PI, 1e-9);
}

// --- The arrow's place and the button's content. ---

struct ArrowCase
{
    const char *name;
    int position;
    bool logged;
};

class DropdownArrowPlace : public DropdownTest, public ::testing::WithParamInterface<ArrowCase>
{
};

TEST_P(DropdownArrowPlace, FollowsThePosition)
{
    const ArrowCase &c = GetParam();
    show(100, 4);
    host->button->selectItem(host->items[1]);
    LogCapture log;
    host->button->setArrowPosition(c.position);
    host->button->layoutIfNeeded();
    const QRectF arrow = host->button->arrowIndicator()->frame();
    const QRectF button = host->button->bounds();
    double x = 0;
    if (c.position == AKLookups::ArrowLeft)
        x = 25;
    else if (c.position == AKLookups::ArrowRight)
        x = button.width() - 25 - 15;
    else if (c.position == AKLookups::ArrowBesideTitle)
        x = host->button->titleLabel()->frame().right() + 10;
    EXPECT_DOUBLE_EQ(arrow.x(), x);
    EXPECT_DOUBLE_EQ(arrow.width(), 15);
    EXPECT_DOUBLE_EQ(arrow.height(), 17);
    EXPECT_DOUBLE_EQ(arrow.center().y(), button.center().y());
    EXPECT_EQ(log.lines().contains(QStringLiteral("unsupported arrow position used")), c.logged);
}

INSTANTIATE_TEST_SUITE_P(Positions, DropdownArrowPlace,
                         ::testing::Values(ArrowCase{"left", 0, false}, ArrowCase{"right", 1, false},
                                           ArrowCase{"beside_the_title", 2, false}, ArrowCase{"unknown", 7, true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(DropdownTest, TheButtonShowsTheChosenItemsTitleAndRoundPicture)
{
    show(100, 4);
    host->button->selectItem(host->items[2]);
    EXPECT_EQ(host->button->currentTitle(), QStringLiteral("Language 3"));
    EXPECT_EQ(host->button->imageViewLookup()->image(), host->items[2]->lookupImage());
    EXPECT_EQ(host->button->imageViewLookup()->frame(), QRectF(10, 10, 24, 24));
    EXPECT_DOUBLE_EQ(host->button->imageViewLookup()->layer()->cornerRadius(), 12);
    host->button->selectItem(nullptr);
    EXPECT_TRUE(host->button->currentTitle().isEmpty());
    EXPECT_TRUE(host->button->imageViewLookup()->image().isNull());
}

} // namespace
