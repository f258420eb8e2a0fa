/*
 * Drives navigation and tab containers inside a window on a virtual clock, then compares the hooks
 * their screens log, the frames drawn in mid-slide and the pixels rendered. The Containers fixture
 * holds the log, the clock and the window that its tests share; a test builds its controllers,
 * hands the outermost to show(), acts, and advances the clock before it looks at results that take
 * time. drawnFrame() and placedFrame() read a layer's presentation state, so they see a slide in
 * progress where a view's own frame would not. The last test needs no window: it checks in which
 * order a parent, its child and their views are destroyed.
 */
#include "../KitPrinters.h"
#include "HookLog.h"
#include "kit/layers/Layer.h"
#include "kit/layers/LayerState.h"
#include "kit/screens/NavigationController.h"
#include "kit/screens/TabBar.h"
#include "kit/screens/TabBarController.h"
#include "kit/screens/TabBarDelegate.h"
#include "kit/screens/TabBarItem.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using kit::ViewController;

class Containers : public ::testing::Test
{
protected:
    // Advancing by zero runs what is due now, so the hooks of the first appearance land in the log
    // before it is cleared, and a test then sees just what it causes itself.
    void show(const kit::ViewController::Ptr &root)
    {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        clock.advance(0);
        log.clear();
    }

    // Declared first so that it is destroyed last: a controller still held by the window writes
    // its "destroyed" entry into this list as it goes.
    QStringList log;
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
};

TEST_F(Containers, PushAndPopSendTheNavigationOrderOfHooks)
{
    auto a = LoggingController::make("A", log);
    auto nav = std::make_shared<kit::NavigationController>(a);
    // The log prints a parent by its title, so the container needs one to appear as N.
    nav->setTitle("N");
    show(nav);
    log.clear();

    auto b = LoggingController::make("B", log);
    nav->pushViewController(b, true);
    // The extra 0.02 s carries the clock past the end of the slide, by which time the "did" hooks
    // have been sent.
    clock.advance(kit::NavigationController::pushDuration + 0.02);
    // The outgoing screen comes first in the "will" pair and again in the "did" pair, and the two
    // parent messages enclose the whole sequence.
    EXPECT_EQ(log, QStringList({"B.willMoveToParent(N)", "B.viewDidLoad", "A.viewWillDisappear(animated)",
                                "B.viewWillAppear(animated)", "A.viewDidDisappear(animated)", "B.viewDidAppear(animated)",
                                "B.didMoveToParent(N)"}));
    EXPECT_EQ(nav->topViewController(), b.get());
    EXPECT_EQ(b->navigationController(), nav.get());
    EXPECT_EQ(a->view()->superview(), nullptr) << "only the top screen stays in the container";

    log.clear();
    // Without animation the pop has sent its hooks by the time it returns, so the clock is not
    // advanced here, and the entries carry no "(animated)".
    EXPECT_EQ(nav->popViewController(false), b);
    EXPECT_EQ(log, QStringList({"B.willMoveToParent(null)", "B.viewWillDisappear", "A.viewWillAppear",
                                "B.viewDidDisappear", "A.viewDidAppear", "B.didMoveToParent(null)"}));
    EXPECT_EQ(nav->popViewController(false), nullptr) << "the root stays";
}

// Where a screen is drawn, in window points (what the engine shows, not where it ends).
QRectF drawnFrame(kit::View *view)
{
    // The presentation frame is in the superview's coordinates, so it is moved by the window
    // position of the superview's origin: drawn at x 100 in a superview that starts at (20, 50), a
    // view is reported at x 120.
    return view->layer()->presentation().frame().translated(view->superview()->convertPoint(QPointF(), nullptr));
}

// Where a screen is drawn in window points, through the placement the scene uses (mirrored in a
// container laid out right to left).
QRectF placedFrame(kit::View *view)
{
    const kit::LayerState &state = view->layer()->presentation();
    // The bounds go first through the layer's own placement in its superlayer; the superlayer's
    // mapping from layout to drawing and its transform to the window are applied to the result
    // below.
    const QRectF inSuperview = view->layer()->toSuperlayer(state, true).mapRect(state.bounds);
    const kit::Layer *up = view->superview()->layer();
    return (up->layoutToDrawing() * up->transformTo(nullptr)).mapRect(inSuperview);
}

TEST_F(Containers, RightToLeftAPushComesInFromTheLeft)
{
    kit::View::setUserInterfaceLayoutDirection(Qt::RightToLeft);
    auto a = LoggingController::make("A", log);
    auto nav = std::make_shared<kit::NavigationController>(a);
    show(nav);
    const double w = window.bounds().width();
    auto b = LoggingController::make("B", log);
    nav->pushViewController(b, true);
    clock.advance(kit::NavigationController::pushDuration / 2);
    const QRectF coming = placedFrame(b->view());
    // Halfway through, a band is accepted and not one exact position, so the easing curve is not
    // pinned: for a width of 375, x must lie between -281.25 and -93.75.
    EXPECT_LT(coming.x(), -w * 0.25) << "the new screen comes in from the left";
    EXPECT_GT(coming.x(), -w * 0.75);
    EXPECT_GT(placedFrame(a->view()).x(), 0) << "the old one drifts right";
    clock.advance(kit::NavigationController::pushDuration / 2 + 0.01);
    EXPECT_EQ(placedFrame(b->view()).x(), 0);
    // The direction is set on the class and not on this window, so leaving it would lay out the
    // views of later tests right to left. The checks above are EXPECT, not ASSERT, so a failing
    // one still reaches this line.
    kit::View::setUserInterfaceLayoutDirection(Qt::LeftToRight);
}

TEST_F(Containers, PushAndPopSlideTheScreensOnTheClock)
{
    auto a = LoggingController::make("A", log);
    auto nav = std::make_shared<kit::NavigationController>(a);
    show(nav);
    const double w = window.bounds().width();
    auto b = LoggingController::make("B", log);
    nav->pushViewController(b, true);
    clock.advance(kit::NavigationController::pushDuration / 2);
    EXPECT_GT(drawnFrame(b->view()).x(), w * 0.25) << "the new screen comes in from the right";
    EXPECT_LT(drawnFrame(b->view()).x(), w * 0.75);
    EXPECT_LT(drawnFrame(a->view()).x(), 0) << "the old one drifts left";
    EXPECT_GT(drawnFrame(a->view()).x(), -w * 0.3);
    // Being drawn is not yet being visible: the pushed screen counts as visible once the push has
    // ended.
    EXPECT_FALSE(b->isVisible());
    // A pop asked for during the push is dropped, not queued: b is still on top and in place after
    // the push has ended below.
    nav->popViewController(true);
    EXPECT_EQ(nav->topViewController(), b.get()) << "no pop while a push moves";
    clock.advance(kit::NavigationController::pushDuration / 2 + 0.01);
    EXPECT_TRUE(b->isVisible());
    // At rest the drawn frame and the view's own frame, converted to window points, must agree.
    EXPECT_EQ(drawnFrame(b->view()), nav->view()->convertRect(b->view()->frame(), nullptr));
    EXPECT_EQ(b->view()->frame().x(), 0);

    nav->popViewController(true);
    clock.advance(kit::NavigationController::pushDuration / 2);
    EXPECT_GT(drawnFrame(b->view()).x(), w * 0.25) << "the top screen leaves to the right";
    EXPECT_LT(drawnFrame(a->view()).x(), 0) << "the one below comes back from the left";
    EXPECT_GT(drawnFrame(a->view()).x(), -w * 0.3);
    clock.advance(kit::NavigationController::pushDuration / 2 + 0.01);
    // The test still holds b after the pop, so its view can be asked whether it has left the
    // container.
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(drawnFrame(a->view()).x(), 0);
    EXPECT_TRUE(a->isVisible());
}

TEST_F(Containers, AHiddenNavigationBarGivesTheWholeScreenToTheTopScreen)
{
    auto a = LoggingController::make("A", log);
    auto nav = std::make_shared<kit::NavigationController>(a);
    nav->setNavigationBarHidden(true);
    show(nav);
    // Frames are read after a forced layout pass, since hiding or showing the bar changes the top
    // screen's frame through layout.
    window.layoutIfNeeded();
    EXPECT_EQ(a->view()->frame(), window.bounds());
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    nav->setNavigationBarHidden(false);
    window.layoutIfNeeded();
    EXPECT_EQ(a->view()->frame().top(), kit::NavigationController::barHeight);
}

TEST_F(Containers, TappingATabSwitchesScreensWithTheirHooks)
{
    auto first = LoggingController::make("T1", log);
    auto second = LoggingController::make("T2", log);
    auto tabs = std::make_shared<kit::TabBarController>();
    tabs->setTitle("Tabs");
    tabs->setViewControllers({first, second});
    tabs->tabBarItem(second.get())->setTitle("Second");
    show(tabs);
    ViewController *picked = nullptr;
    tabs->setDidSelectHandler([&](kit::ViewController *c) { picked = c; });

    kit::testing::Driver driver(window);
    kit::TabBar *bar = tabs->tabBar();
    // itemRect() is in the bar's coordinates, while the driver taps at window points.
    driver.tap(bar->convertPoint(bar->itemRect(1).center(), nullptr));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(picked, second.get());
    EXPECT_EQ(bar->selectedItem(), tabs->tabBarItem(second.get()));
    // T2.viewDidLoad appears here and not while the tabs were set up: a tab's view is loaded when
    // the tab is first selected.
    EXPECT_EQ(log, QStringList({"T2.viewDidLoad", "T1.viewWillDisappear", "T2.viewWillAppear", "T1.viewDidDisappear",
                                "T2.viewDidAppear"}));
    EXPECT_EQ(second->tabBarController(), tabs.get());
}

// Counts the items a bar hands over.
struct Listener : kit::TabBarDelegate
{
    std::vector<kit::TabBarItem *> picked;
    // Keeps the items in the order they arrive, so one comparison shows both which item was picked
    // and that it was reported once.
    void didSelectItem(kit::TabBar *, kit::TabBarItem *item) override { picked.push_back(item); }
};

// Gives an image of 60 x 60 pixels at two pixels per point, so 30 x 30 points, with a solid square
// from point 5 to point 25 and a transparent margin around it.
QImage square(const QColor &colour)
{
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The painter is a temporary, so painting has ended before the image is changed or returned.
    // The ratio is set afterwards because a painter on an image of ratio 2 would take this
    // rectangle in points and double it.
    QPainter(&image).fillRect(QRect(10, 10, 40, 40), colour);
    image.setDevicePixelRatio(2);
    return image;
}

TEST_F(Containers, AStandaloneTabBarDrawsItsItemsLooksAndTellsItsDelegate)
{
    auto screen = LoggingController::make("A", log);
    show(screen);
    auto *bar = new kit::TabBar(QRectF(0, 667 - 49, 375, 49));
    bar->setBarTintColor(QColor(20, 20, 60));
    bar->setShadowImage(QImage());
    auto *plain = new kit::TabBarItem("Template", square(Qt::black));
    auto *original = new kit::TabBarItem("Original");
    original->setImage(square(Qt::red), kit::TabBarItem::ImageRenderingMode::AlwaysOriginal);
    original->setSelectedImage(square(Qt::green), kit::TabBarItem::ImageRenderingMode::AlwaysOriginal);
    original->setTitlePositionAdjustment(QPointF(0, -4));
    original->setTitleTextAttributes({QColor(Qt::white), std::nullopt}, kit::TabBarItem::State::Selected);
    bar->setItems({plain, original});
    // Selected before the delegate is set, so the listener can hear of nothing but the tap further
    // down.
    bar->setSelectedItem(original);
    Listener listener;
    bar->setDelegate(&listener);
    screen->view()->addSubview(bar);

    const QImage frame = window.renderImage();
    // Reads the pixel at an item's horizontal centre, y points below the bar's top; the factor 2
    // turns window points into pixels of the rendered image.
    const auto at = [&](const kit::TabBarItem *item, double y) {
        const int i = item == plain ? 0 : 1;
        return frame.pixelColor(bar->convertPoint(QPointF(bar->itemRect(i).center().x(), y), nullptr).toPoint() * 2);
    };
    EXPECT_EQ(at(original, 17), QColor(Qt::green)) << "the selected image, drawn as it is";
    EXPECT_EQ(at(plain, 17), bar->unselectedItemTintColor()) << "a template image takes the bar's colour";
    // The row is 2 * 618 + 1 = 1237, the second pixel row of the bar, and x = 4 is two points from
    // the left edge, away from the items' centres.
    EXPECT_EQ(frame.pixelColor(4, 2 * (667 - 49) + 1), QColor(20, 20, 60)) << "an empty shadow image: no line on top";
    EXPECT_EQ(original->resolvedTitleColor(kit::TabBarItem::State::Selected, bar->tintColor()), QColor(Qt::white));

    kit::testing::Driver driver(window);
    driver.tap(bar->convertPoint(bar->itemRect(0).center(), nullptr));
    EXPECT_EQ(listener.picked, std::vector<kit::TabBarItem *>{plain});
    EXPECT_EQ(bar->selectedItem(), plain);
}

TEST_F(Containers, TheAppWideItemLookIsTheFallbackOfEveryItem)
{
    QFont light;
    light.setPixelSize(10);
    light.setWeight(QFont::Light);
    // The look is shared by the items of the whole program. Here the normal state gets a colour
    // and a font, the selected state a colour alone.
    kit::TabBarItem::appearance().normal = {QColor(255, 255, 255, 128), light};
    kit::TabBarItem::appearance().selected = {QColor(Qt::white), std::nullopt};
    kit::TabBarItem item("Lessons");
    // Blue is the tint offered as a last resort; getting it back would mean that the shared look
    // was not consulted.
    EXPECT_EQ(item.resolvedTitleColor(kit::TabBarItem::State::Normal, Qt::blue), QColor(255, 255, 255, 128));
    EXPECT_EQ(item.resolvedTitleColor(kit::TabBarItem::State::Selected, Qt::blue), QColor(Qt::white));
    EXPECT_EQ(item.resolvedTitleFont(kit::TabBarItem::State::Selected).weight(), QFont::Light)
        << "the selected state takes the normal font when it sets none";
    // Put back to empty, or the items of later tests would inherit these colours.
    kit::TabBarItem::appearance() = {};
}

} // namespace

namespace {

// A child screen that, as it goes, looks at a view it shows (as a card deck that unhooks its
// cards does).
class ChildLookingAtItsView : public kit::ViewController
{
public:
    explicit ChildLookingAtItsView(bool *viewStoodAtTheEnd)
        : viewStoodAtTheEnd_(viewStoodAtTheEnd)
    {
    }
    // The QPointer turns null when the label is deleted, so the flag is true just when the label
    // and the child's own view both still exist. The answer leaves through a pointer because the
    // object itself is gone when the test looks.
    ~ChildLookingAtItsView() override { *viewStoodAtTheEnd_ = label_ && viewIfLoaded(); }
    void viewDidLoad() override
    {
        label_ = new kit::View(QRectF(0, 0, 10, 10));
        view()->addSubview(label_);
    }

private:
    bool *viewStoodAtTheEnd_;
    QPointer<kit::View> label_;
};

} // namespace

// A parent that goes takes its children first, while the views they show (inside its own) still
// stand: a child's destructor never meets freed views.
TEST_F(Containers, AChildGoesBeforeTheViewsItShows)
{
    // Declared outside the block, since the child writes to it while the block's variables are
    // being destroyed; it starts false, so a child that is never destroyed fails the test too.
    bool viewStood = false;
    {
        auto parent = std::make_shared<ViewController>();
        // Local variables go in reverse order, so this pointer is dropped before the parent's, and
        // the child lives on until the parent lets it go.
        auto child = std::make_shared<ChildLookingAtItsView>(&viewStood);
        parent->addChildViewController(child);
        parent->view()->addSubview(child->view());
        child->didMoveToParentViewController(parent.get());
    }
    EXPECT_TRUE(viewStood);
}
