// Scroll view physics and delegate order at virtual time, dragged through the window's touch path.
#include "kit/controls/Control.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/scrolling/ScrollViewDelegate.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Writes down what the delegate hears; runs of didScroll collapse into one "scroll".
class Recorder : public kit::ScrollViewDelegate
{
public:
    std::vector<std::string> events;
    QPointF velocity;
    // The resting offset as first proposed, noted before replaceTarget changes it.
    QPointF target;
    std::optional<QPointF> replaceTarget;
    // Starts at (0, 0) and keeps the maximum of each axis separately, so offsets below zero never
    // show here.
    QPointF furthest; // largest offset seen

    void note(const std::string &event)
    {
        // The number of scroll calls depends on how many steps a movement takes. Merging
        // neighbours lets the tests compare whole event lists.
        if (event == "scroll" && !events.empty() && events.back() == "scroll")
            return;
        events.push_back(event);
    }
    void scrollViewDidScroll(kit::ScrollView *v) override
    {
        furthest = QPointF(std::max(furthest.x(), v->contentOffset().x()), std::max(furthest.y(), v->contentOffset().y()));
        note("scroll");
    }
    void scrollViewWillBeginDragging(kit::ScrollView *) override { note("willBeginDragging"); }
    void scrollViewWillEndDragging(kit::ScrollView *, QPointF v, QPointF *t) override
    {
        velocity = v;
        target = *t;
        // The pointer works both ways: it brings the proposed offset in, and what is written to it
        // becomes the place where the scroll view comes to rest.
        if (replaceTarget)
            *t = *replaceTarget;
        note("willEndDragging");
    }
    void scrollViewDidEndDragging(kit::ScrollView *, bool decelerate) override
    {
        note(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(kit::ScrollView *) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(kit::ScrollView *) override { note("didEndScrollingAnimation"); }
};

class Scrolling : public ::testing::Test
{
protected:
    // A 300 x 200 scroll view at (0, 100) holding five pages side by side.
    void SetUp() override
    {
        window.setRootView(new kit::View);
        scroll = new kit::ScrollView(QRectF(0, 100, 300, 200));
        // The largest resting offset is 1500 - 300 = 1200, the start of the fifth page.
        scroll->setContentSize(QSizeF(1500, 200));
        // Set after the content size, so that nothing this setup causes ends up in the recorded
        // events.
        scroll->setDelegate(&recorder);
        window.rootView()->addSubview(scroll);
    }
    // A horizontal drag across the middle of the scroll view, `dx` points in `seconds`.
    void dragBy(double dx, double seconds)
    {
        // Starts near the edge opposite to the movement, so that even a drag of -280 stays inside
        // the view, ending at x = 0. The y value is the middle of 100..300.
        const QPointF from(dx < 0 ? 280 : 20, 200);
        driver.drag(from, from + QPointF(dx, 0), seconds, 10);
    }

    // Declared before the window and the driver, so virtual time is in place while they are built
    // and until they are gone.
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    kit::ScrollView *scroll = nullptr;
    Recorder recorder;
};

struct PagingCase
{
    const char *name;
    double startPage;
    double dragBy;    // points, finger movement (negative: towards later pages)
    double seconds;   // how long the drag takes
    double restingPage;
};

// Scrolling is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class Paging : public Scrolling, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(Paging, ReleaseLandsOnAPageAndTellsTheDelegateInOrder)
{
    const PagingCase &row = GetParam();
    scroll->setPagingEnabled(true);
    scroll->setContentOffset(QPointF(row.startPage * 300, 0));
    // Moving to the start page may itself report a scroll, which must not count as part of the
    // drag.
    recorder.events.clear();

    dragBy(row.dragBy, row.seconds);
    // Time has not moved since the finger lifted, so the view is still on its way. The delegate
    // nevertheless already knows the final page.
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_EQ(recorder.target, QPointF(row.restingPage * 300, 0));
    clock.advance(1.0);

    EXPECT_EQ(scroll->contentOffset(), QPointF(row.restingPage * 300, 0));
    EXPECT_FALSE(scroll->isDecelerating());
    // The first "scroll" stands for the drag and the second for the deceleration. They stay apart
    // because the end-of-drag events come between them.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"willBeginDragging", "scroll", "willEndDragging",
                                                         "didEndDragging(decelerate)", "scroll", "didEndDecelerating"}));
}

// Speed and distance both count. From page 1, 60 points at 60 points/s fall back, while 80 points
// at 1000 points/s turn the page. 200 points at 100 points/s reach about page 1.67 and go on to 2.
// Even 5600 points/s turns no more than one page, and page 4 is the last.
INSTANTIATE_TEST_SUITE_P(Pages, Paging, ::testing::Values(
    PagingCase{"short_slow_drag_falls_back", 1, -60, 1.0, 1},
    PagingCase{"flick_turns_one_page", 1, -80, 0.08, 2},
    PagingCase{"flick_back_turns_one_page", 2, 80, 0.08, 1},
    PagingCase{"slow_drag_past_half_turns", 1, -200, 2.0, 2},
    PagingCase{"hard_flick_still_turns_only_one_page", 0, -280, 0.05, 1},
    PagingCase{"flick_past_the_last_page_springs_back", 4, -80, 0.08, 4}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Scrolling, ReleaseVelocityIsInPointsPerMillisecondAlongTheOffset)
{
    dragBy(-100, 0.1); // the finger goes left at 1000 points/s: the offset grows at 1 point/ms
    // The finger moves by -100 in 100 ms. Content follows the finger, so the offset grows and the
    // sign is positive.
    EXPECT_NEAR(recorder.velocity.x(), 1.0, 1e-6);
    EXPECT_EQ(recorder.velocity.y(), 0);
}

TEST_F(Scrolling, FlingPastTheEndBouncesBeyondItAndSettlesOnIt)
{
    // 100 points before the last resting offset, so the drag itself roughly reaches the edge and
    // the remaining speed carries the content beyond it.
    scroll->setContentOffset(QPointF(1100, 0));
    dragBy(-100, 0.05);
    EXPECT_EQ(recorder.target, QPointF(1200, 0)); // the delegate hears the resting offset
    clock.advance(2.0);
    // The overshoot is gone again by the time the clock stops, so it can only be seen in the
    // largest offset recorded on the way.
    EXPECT_GT(recorder.furthest.x(), 1200 + 5);
    EXPECT_EQ(scroll->contentOffset(), QPointF(1200, 0));
    EXPECT_EQ(recorder.events.back(), "didEndDecelerating");
}

TEST_F(Scrolling, WithoutBouncingTheContentStopsAtTheEdge)
{
    scroll->setBounces(false);
    scroll->setContentOffset(QPointF(1100, 0));
    dragBy(-100, 0.05);
    clock.advance(2.0);
    // An exact comparison: without bouncing not even one step may go past the edge.
    EXPECT_EQ(recorder.furthest.x(), 1200);
    EXPECT_EQ(scroll->contentOffset(), QPointF(1200, 0));
}

TEST_F(Scrolling, DragPastTheStartRubberBandsAndSpringsBack)
{
    window.touchBegan(QPointF(20, 200));
    // Moves are sent by hand instead of through the driver, so that the offset can be checked
    // while the finger is still down.
    for (int x = 30; x <= 220; x += 10) {
        clock.advance(0.02);
        window.touchMoved(QPointF(x, 200));
    }
    // 190 points of finger past the edge show as less than that.
    EXPECT_LT(scroll->contentOffset().x(), -20);
    EXPECT_GT(scroll->contentOffset().x(), -180);
    clock.advance(0.5); // rest before lifting: no fling
    window.touchEnded(QPointF(220, 200));
    clock.advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(recorder.events.back(), "didEndDecelerating");
}

TEST_F(Scrolling, DelegateMayMoveTheRestingOffset)
{
    // 640 is no multiple of the page width, so the content can only stop there because the
    // delegate asked for it.
    recorder.replaceTarget = QPointF(640, 0);
    dragBy(-100, 0.1);
    clock.advance(5.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF(640, 0));
}

TEST_F(Scrolling, FastDecelerationStopsSooner)
{
    dragBy(-100, 0.1);
    clock.advance(3.0);
    const double normal = scroll->contentOffset().x();
    // Back to the start, so both flings begin alike and differ only in the deceleration rate.
    scroll->setContentOffset(QPointF());
    scroll->setDecelerationRate(kit::ScrollView::kDecelerationRateFast);
    dragBy(-100, 0.1);
    clock.advance(3.0);
    EXPECT_LT(scroll->contentOffset().x(), normal - 200);
}

TEST_F(Scrolling, AnimatedOffsetEndsWithTheScrollingAnimationEvent)
{
    scroll->setContentOffset(QPointF(600, 0), true);
    clock.advance(0.15);
    EXPECT_GT(scroll->contentOffset().x(), 0);
    EXPECT_LT(scroll->contentOffset().x(), 600);
    // 0.35 s in all, by which time the animation has to be over.
    clock.advance(0.2);
    EXPECT_EQ(scroll->contentOffset(), QPointF(600, 0));
    // An animated move has an end event of its own and reports neither dragging nor decelerating.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));
}

TEST_F(Scrolling, ScrollRectToVisibleMovesTheLeastNeeded)
{
    scroll->scrollRectToVisible(QRectF(700, 0, 50, 50), false);
    // The view is 300 wide, so the rectangle's right edge at 750 needs an offset of 750 - 300 =
    // 450.
    EXPECT_EQ(scroll->contentOffset(), QPointF(450, 0));
    scroll->scrollRectToVisible(QRectF(500, 0, 50, 50), false);
    // With 450..750 showing, 500..550 is already visible and nothing moves.
    EXPECT_EQ(scroll->contentOffset(), QPointF(450, 0));
    scroll->scrollRectToVisible(QRectF(100, 0, 50, 50), false);
    // Coming from the right, the rectangle's left edge is aligned instead, which gives 100.
    EXPECT_EQ(scroll->contentOffset(), QPointF(100, 0));
}

TEST_F(Scrolling, DisabledScrollingIgnoresDrags)
{
    scroll->setScrollEnabled(false);
    dragBy(-100, 0.1);
    clock.advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF());
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(Scrolling, DirectionalLockKeepsADiagonalDragOnItsFirstAxis)
{
    // The content must be taller than the view, or y would stay 0 without any lock.
    scroll->setContentSize(QSizeF(1500, 1000));
    scroll->setDirectionalLockEnabled(true);
    // 150 points across and 50 up, so the horizontal axis wins and the vertical part has to be
    // dropped for the whole drag.
    driver.drag(QPointF(250, 250), QPointF(100, 200), 0.5, 10);
    clock.advance(3.0);
    EXPECT_GT(scroll->contentOffset().x(), 100);
    EXPECT_EQ(scroll->contentOffset().y(), 0);
}

TEST_F(Scrolling, IndicatorsShowWhileMovingAndFadeAfter)
{
    EXPECT_FALSE(scroll->isShowingScrollIndicators());
    dragBy(-100, 0.1);
    EXPECT_TRUE(scroll->isShowingScrollIndicators());
    clock.advance(5.0);
    EXPECT_FALSE(scroll->isShowingScrollIndicators());
    // Shows the indicators without any movement; they go away by themselves within the next 1.5 s.
    scroll->flashScrollIndicators();
    EXPECT_TRUE(scroll->isShowingScrollIndicators());
    clock.advance(1.5);
    EXPECT_FALSE(scroll->isShowingScrollIndicators());
}

TEST_F(Scrolling, WhiteIndicatorsShowOnDarkContent)
{
    window.rootView()->setBackgroundColor(Qt::black);
    scroll->setIndicatorStyle(kit::ScrollView::IndicatorStyle::White);
    scroll->flashScrollIndicators();
    // Gives the indicator time to appear, but stays well short of the 1.5 s after which it is
    // expected to be gone.
    clock.advance(0.3);
    // The horizontal indicator runs along the bottom edge of the scroll view.
    const QImage image = window.renderImage();
    // Pixels per point, taken from the picture itself so that the probe does not depend on the
    // device's scale.
    const double scale = double(image.width()) / window.rootView()->bounds().width();
    int lightest = 0;
    // Scans a strip 4 points above the bottom edge, at y = 296, and keeps the lightest pixel. At
    // offset 0 the indicator stands at the left end, so its exact start and length need not be
    // known.
    for (int x = 10; x < 60; ++x)
        lightest = std::max(lightest, qGray(image.pixel(int(x * scale), int((100 + 200 - 4) * scale))));
    EXPECT_GT(lightest, 80);
}

TEST_F(Scrolling, DraggingCancelsTheTouchOfAControlInside)
{
    auto *control = new kit::Control(QRectF(50, 50, 100, 100));
    scroll->addSubview(control);
    std::vector<std::string> log;
    control->addTarget(nullptr, [&](kit::Control *) { log.push_back("down"); }, kit::Control::TouchDown);
    control->addTarget(nullptr, [&](kit::Control *) { log.push_back("cancel"); }, kit::Control::TouchCancel);
    control->addTarget(nullptr, [&](kit::Control *) { log.push_back("up"); }, kit::Control::TouchUpInside);
    // Begins at the control's centre and moves 60 points left, far enough for the scroll view to
    // take the touch over. The control then hears a cancel instead of an up.
    driver.drag(QPointF(100, 200), QPointF(40, 200), 0.3, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(Scrolling, AVerticalDragOnAHorizontalScrollerGoesToTheScrollerAround)
{
    auto *outer = new kit::ScrollView(QRectF(0, 0, 375, 600));
    outer->setContentSize(QSizeF(375, 2000));
    window.rootView()->addSubview(outer);
    // The view keeps its frame when it changes parents, and outer starts at the window's origin,
    // so it stays in the same place on screen.
    scroll->removeFromSuperview();
    outer->addSubview(scroll);
    // Starts inside the inner view, whose content is exactly as high as the view itself, so it has
    // nothing to scroll vertically.
    driver.drag(QPointF(150, 250), QPointF(150, 150), 0.3, 10);
    EXPECT_EQ(scroll->contentOffset(), QPointF());
    // Less than the finger's 100 points is accepted, since part of the movement may go into
    // recognising the drag.
    EXPECT_GT(outer->contentOffset().y(), 80);
}

} // namespace
