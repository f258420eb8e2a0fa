// The push and zoom animators inside kit's modal presentations, at virtual time: where each view
// starts and ends, which screen is on top afterwards, the cancelled zoom, and a frame from the
// middle of each drawn to PNG on phone and pad.
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "kit/foundation/Device.h"
#include "kit/views/View.h"
#include "kit/screens/ViewController.h"
#include "kit/screens/ViewControllerContextTransitioning.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"
#include "kit/views/Window.h"
#include "kit/testing/VirtualClock.h"
#include "toolkit/views/CategoryLessonAnimator.h"
#include "toolkit/views/TransitionAnimator.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// A screen of one colour with a darker block in its upper middle, so that scaling shows.
class ColourScreen : public kit::ViewController
{
public:
    explicit ColourScreen(QColor colour) : colour_(colour) {}
    void loadView() override
    {
        kit::ViewController::loadView();
        view()->setBackgroundColor(colour_);
        auto *block = new kit::View(QRectF(0, 0, 160, 120));
        // Placed from the current device's screen size, so Device::setCurrent must run before this
        // view loads.
        block->setCenter(QPointF(kit::Device::screenSize().width() / 2, kit::Device::screenSize().height() / 3));
        block->setBackgroundColor(colour_.darker(160));
        view()->addSubview(block);
    }

private:
    QColor colour_;
};

// Hands out one animator for both directions, and lets a test reach the running context.
class Handing : public kit::ViewControllerTransitioningDelegate
{
public:
    // Wraps the animator under test and passes duration and animation straight through, while
    // noting in the owner which context is running and how it ended. It holds the owner by
    // reference, so the Handing must outlive the transition.
    class Recording : public kit::ViewControllerAnimatedTransitioning
    {
    public:
        Recording(std::shared_ptr<kit::ViewControllerAnimatedTransitioning> inner, Handing &owner)
            : inner_(std::move(inner)), owner_(owner) {}
        double transitionDuration(kit::ViewControllerContextTransitioning *c) override { return inner_->transitionDuration(c); }
        void animateTransition(kit::ViewControllerContextTransitioning &c) override
        {
            // Noted before the inner animator starts, so a test can reach the context as soon as
            // presenting returns. Were the order swapped, an animation that ended at once would
            // leave a stale pointer here.
            owner_.context = &c;
            inner_->animateTransition(c);
        }
        void animationEnded(bool completed) override
        {
            // The result and the cleared context change together: once `ended` has a value,
            // `context` is null until the next transition starts.
            owner_.ended = completed;
            owner_.context = nullptr;
        }

    private:
        std::shared_ptr<kit::ViewControllerAnimatedTransitioning> inner_;
        Handing &owner_;
    };

    // Passing *this during construction works because Recording only stores the reference;
    // `context` and `ended` are initialised after `animator`.
    explicit Handing(std::shared_ptr<kit::ViewControllerAnimatedTransitioning> inner)
        : animator(std::make_shared<Recording>(std::move(inner), *this)) {}
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
    animationControllerForPresented(kit::ViewController *, kit::ViewController *, kit::ViewController *) override
    {
        return animator;
    }
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForDismissed(kit::ViewController *) override
    {
        // The same object as for presenting, so a test that keeps its own pointer to the inner
        // animator can watch its direction change between the two.
        return animator;
    }

    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animator;
    kit::ViewControllerContextTransitioning *context = nullptr;
    // Empty until a transition ends, then true for finished and false for cancelled. Tests that
    // present and then dismiss reset it in between, so the first result cannot pass for the
    // second.
    std::optional<bool> ended;
};

// Length of the transformed horizontal unit vector, so rotation does not disturb it: m11 = 0.4 and
// m12 = 0 give 0.4, and a quarter turn at double size (0 and 2) gives 2. The sign of a mirrored
// scale is lost.
double scaleOf(const QTransform &t) { return std::hypot(t.m11(), t.m12()); }

class Transitions : public ::testing::TestWithParam<kit::Device::Class>
{
protected:
    void SetUp() override
    {
        // The device comes first because the window and the screens' views are laid out for it.
        kit::Device::setCurrent(GetParam());
        window = std::make_unique<kit::Window>(GetParam());
        root = std::make_shared<ColourScreen>(QColor(88, 204, 2));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        screen = std::make_shared<ColourScreen>(QColor(28, 176, 246));
    }
    // The window goes while both screens and the clock still exist; the other members follow after
    // the test.
    void TearDown() override { window.reset(); }

    // The screen is given the delegate's address, so each test keeps its Handing as a local and
    // runs the clock past the end before returning.
    void present(Handing &delegate)
    {
        screen->setTransitioningDelegate(&delegate);
        root->presentViewController(screen, true);
    }
    void save(const QString &name)
    {
        const QImage image = window->renderImage();
        // ASSERT leaves only this helper: a failed save marks the test as failed, but its later
        // checks still run.
        ASSERT_TRUE(image.save(screenshotPath(name + QLatin1Char('_') + kit::Device::name(GetParam()))));
    }

    // Declared first so that it is in place before any window or animation exists, and is
    // destroyed after them.
    kit::testing::VirtualClock clock;
    std::unique_ptr<kit::Window> window;
    std::shared_ptr<ColourScreen> root;
    std::shared_ptr<ColourScreen> screen;
};

TEST_P(Transitions, PushComesInFromTheRightAndLeavesToTheRight)
{
    Handing delegate(std::make_shared<TransitionAnimator>());
    const double width = kit::Device::screenSize().width();
    present(delegate);
    // The model is at its end at once; what is shown starts a screen's width to the right.
    EXPECT_EQ(screen->view()->frame().x(), 0);
    EXPECT_NEAR(screen->view()->layer()->presentation().frame().x(), width, 1.0);
    // A context that is still set shows the transition is running and has not jumped to its end.
    ASSERT_TRUE(delegate.context);
    EXPECT_EQ(delegate.animator->transitionDuration(delegate.context), 0.3);
    clock.advance(0.15);
    const double shownNew = screen->view()->layer()->presentation().frame().x();
    const double shownOld = root->view()->layer()->presentation().frame().x();
    EXPECT_GT(shownNew, 0);
    EXPECT_LT(shownNew, width);
    // Holds for any timing curve: with a width of 320, a new screen shown at 100 needs the old one
    // at -220, leaving neither gap nor overlap.
    EXPECT_NEAR(shownOld, shownNew - width, 1e-6); // side by side
    save(QStringLiteral("push_mid"));
    // 0.35 s in all, just past the 0.3 s duration.
    clock.advance(0.2);
    ASSERT_TRUE(delegate.ended);
    EXPECT_TRUE(*delegate.ended);
    EXPECT_EQ(window->topViewController(), screen.get());
    EXPECT_EQ(screen->view()->frame().x(), 0);
    // Low on the screen and clear of the darker block. A container or old view left on top after
    // the transition would catch this hit instead.
    const QPointF middle(width / 2, kit::Device::screenSize().height() - 10);
    EXPECT_TRUE(window->view()->hitTest(middle)->isDescendantOf(screen->view()));

    delegate.ended.reset();
    screen->dismissViewController(true);
    ASSERT_TRUE(delegate.context);
    // Dismissing, the screen underneath starts off to the left.
    EXPECT_EQ(root->view()->frame().x(), 0);
    // As when presenting, the model is already at 0 and only the presentation layer shows the
    // starting offset.
    EXPECT_NEAR(root->view()->layer()->presentation().frame().x(), -width, 1.0);
    clock.advance(0.15);
    EXPECT_GT(screen->view()->layer()->presentation().frame().x(), 0);
    clock.advance(0.2);
    ASSERT_TRUE(delegate.ended);
    EXPECT_EQ(window->topViewController(), root.get());
    EXPECT_EQ(root->view()->frame().x(), 0);
    EXPECT_TRUE(window->view()->hitTest(middle)->isDescendantOf(root->view()));
}

TEST_P(Transitions, ZoomGrowsTheNewScreenAndSwellsTheOldOne)
{
    auto zoom = std::make_shared<CategoryLessonAnimator>();
    Handing delegate(zoom);
    present(delegate);
    EXPECT_TRUE(zoom->isForward());
    // The start transform belongs to the screen coming in, which grows from 0.4 to full size; the
    // end transform belongs to the one going out, which swells from full size towards 1.6.
    EXPECT_NEAR(scaleOf(zoom->startTransform()), 0.4, 1e-9);
    EXPECT_NEAR(scaleOf(zoom->endTransform()), 1.6, 1e-9);
    ASSERT_TRUE(delegate.context);
    EXPECT_EQ(delegate.animator->transitionDuration(delegate.context), 0.4);
    clock.advance(0.2);
    const kit::LayerState incoming = screen->view()->layer()->presentation();
    const kit::LayerState outgoing = root->view()->layer()->presentation();
    // Halfway in time the bounds are loose on purpose of the curve: they only require the scale to
    // have left 0.4 and not yet reached 1.
    EXPECT_GT(scaleOf(incoming.transform), 0.45);
    EXPECT_LT(scaleOf(incoming.transform), 0.95);
    EXPECT_GT(incoming.opacity, 0.1);
    EXPECT_LT(incoming.opacity, 0.9);
    EXPECT_GT(scaleOf(outgoing.transform), 1.05);
    // The old screen stays opaque while the new one fades in.
    EXPECT_EQ(outgoing.opacity, 1);
    save(QStringLiteral("zoom_mid"));
    clock.advance(0.25);
    ASSERT_TRUE(delegate.ended);
    EXPECT_TRUE(*delegate.ended);
    EXPECT_EQ(window->topViewController(), screen.get());
    // Both views must come back to identity and full alpha, or a leftover 1.6 scale would still be
    // there when the old screen is next shown.
    for (kit::ViewController *c : {static_cast<kit::ViewController *>(root.get()), static_cast<kit::ViewController *>(screen.get())}) {
        EXPECT_TRUE(c->view()->transform().isIdentity());
        EXPECT_EQ(c->view()->alpha(), 1);
    }

    delegate.ended.reset();
    screen->dismissViewController(true);
    // Dismissing turns the direction round, and the two scales change places.
    EXPECT_FALSE(zoom->isForward());
    EXPECT_NEAR(scaleOf(zoom->startTransform()), 1.6, 1e-9);
    EXPECT_NEAR(scaleOf(zoom->endTransform()), 0.4, 1e-9);
    clock.advance(0.45);
    ASSERT_TRUE(delegate.ended);
    EXPECT_EQ(window->topViewController(), root.get());
    EXPECT_TRUE(root->view()->transform().isIdentity());
    EXPECT_EQ(root->view()->alpha(), 1);
}

TEST_P(Transitions, CancelledZoomReportsNotFinishedAndLeavesBothViewsNormal)
{
    auto zoom = std::make_shared<CategoryLessonAnimator>();
    Handing delegate(zoom);
    present(delegate);
    ASSERT_TRUE(delegate.context);
    clock.advance(0.1);
    // Cancelled a quarter of the way in, with both views partly transformed. The end is checked at
    // 0.45 s, after the full 0.4 s duration has gone by.
    delegate.context->cancelInteractiveTransition();
    clock.advance(0.35);
    ASSERT_TRUE(delegate.ended);
    EXPECT_FALSE(*delegate.ended);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(window->topViewController(), root.get());
    // The fixture still holds the dismissed screen, so its view can be examined after it has left
    // the window.
    for (kit::View *view : {root->view(), screen->view()}) {
        EXPECT_TRUE(view->transform().isIdentity());
        EXPECT_EQ(view->alpha(), 1);
    }
}

TEST_P(Transitions, CancelledPushReportsNotFinished)
{
    Handing delegate(std::make_shared<TransitionAnimator>());
    present(delegate);
    ASSERT_TRUE(delegate.context);
    // Cancelled before any time passes, so even a push that has not visibly moved must report
    // false and leave the root on top.
    delegate.context->cancelInteractiveTransition();
    clock.advance(0.35);
    ASSERT_TRUE(delegate.ended);
    EXPECT_FALSE(*delegate.ended);
    EXPECT_EQ(window->topViewController(), root.get());
}

INSTANTIATE_TEST_SUITE_P(Devices, Transitions,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Pad),
                         deviceName);

} // namespace
