/*
 * Presents, dismisses, nests and swaps controllers in a window on a virtual clock, and checks the
 * order of their hooks, the links between them, the view tree and what is drawn on the way. The
 * Screens fixture starts from a shown root "A" with an empty log, and presentChain() stacks
 * further screens on it. Results without animation are checked as soon as the call returns;
 * animated ones need the clock to be advanced. Built-in transitions are sampled halfway, while
 * custom ones run through SlideAnimator, which AnimatedScreen hands out as its own delegate and
 * which can cancel them.
 */
#include "../KitPrinters.h"
#include "HookLog.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/layers/Layer.h"
#include "kit/views/View.h"
#include "kit/screens/ViewControllerAnimatedTransitioning.h"
#include "kit/screens/ViewControllerContextTransitioning.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"
#include "kit/views/Window.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>
#include <optional>

using kit::ViewController;
using Style = kit::ViewController::ModalPresentationStyle;
using Transition = kit::ViewController::ModalTransitionStyle;

namespace {

// A shown window with root controller "A"; the log holds only what the test itself causes.
class Screens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = LoggingController::make("A", log);
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        // The hooks of the root's first appearance have to be sent before the log is cleared, or
        // they would turn up in the tests' comparisons.
        clock.advance(0);
        log.clear();
    }

    // Presents a chain of screens named S1.. over the root, each over the last, without animation.
    std::vector<std::shared_ptr<LoggingController>> presentChain(int count)
    {
        std::vector<std::shared_ptr<LoggingController>> chain;
        ViewController *top = root.get();
        for (int i = 1; i <= count; ++i) {
            auto next = LoggingController::make(QStringLiteral("S%1").arg(i), log);
            // Not animated, so each screen is fully up before it presents the next one. S1 ends at
            // index 0 of the result, S5 at index 4.
            top->presentViewController(next, false);
            top = next.get();
            chain.push_back(next);
        }
        // Drops the hooks of building the chain. The returned pointers keep the screens alive
        // after a dismissal, so a test can still ask them about their links.
        log.clear();
        return chain;
    }

    // The controller whose view a tap in the middle of the screen lands on.
    kit::View *hitInMiddle()
    {
        // Hit testing goes by frames, so a layout that is still due has to run first.
        window.layoutIfNeeded();
        return window.view()->hitTest(window.bounds().center());
    }

    // Stays ahead of the window and the root so that it outlives them; controllers log their own
    // destruction.
    QStringList log;
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    std::shared_ptr<LoggingController> root;
};

TEST_F(Screens, PresentingSendsTheHooksInThePlatformsOrderAndRunsTheCompletionLast)
{
    auto b = LoggingController::make("B", log);
    // Switched on for B alone, which shows the layout pass falling between its viewWillAppear and
    // its viewDidAppear.
    b->logLayout = true;
    root->presentViewController(b, false, [&] { log << "completion"; });
    // The presented screen's viewDidAppear comes before the presenter's viewDidDisappear. A
    // navigation push and a change of root do it the other way round, so these orders must not be
    // merged.
    EXPECT_EQ(log, QStringList({"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "B.viewWillLayoutSubviews",
                                "B.viewDidLayoutSubviews", "B.viewDidAppear", "A.viewDidDisappear", "completion"}));
    EXPECT_EQ(root->presentedViewController(), b.get());
    EXPECT_EQ(b->presentingViewController(), root.get());
    EXPECT_EQ(window.topViewController(), b.get());
    EXPECT_TRUE(root->view()->isHidden()) << "a full-screen presentation takes the screen below away";
    EXPECT_TRUE(hitInMiddle()->isDescendantOf(b->view()));
}

TEST_F(Screens, DismissingSendsTheHooksInThePlatformsOrder)
{
    auto b = LoggingController::make("B", log);
    root->presentViewController(b, false);
    log.clear();
    b->dismissViewController(false, [&] { log << "completion"; });
    // Here too the appearing screen finishes first: A.viewDidAppear precedes B.viewDidDisappear,
    // and the completion follows both.
    EXPECT_EQ(log, QStringList({"B.viewWillDisappear", "A.viewWillAppear", "A.viewDidAppear", "B.viewDidDisappear",
                                "completion"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_FALSE(root->view()->isHidden());
    EXPECT_EQ(b->view()->superview(), nullptr) << "the dismissed screen left the window";
    EXPECT_TRUE(hitInMiddle()->isDescendantOf(root->view()));
}

TEST_F(Screens, ScreensPresentedOverOthersLeaveThemOnScreenAndWithoutHooks)
{
    // In both styles the screen below stays visible, so A has no entry in either log.
    for (Style style : {Style::OverFullScreen, Style::OverCurrentContext}) {
        auto b = LoggingController::make("B", log);
        b->setModalPresentationStyle(style);
        root->presentViewController(b, false);
        EXPECT_EQ(log, QStringList({"B.viewDidLoad", "B.viewWillAppear", "B.viewDidAppear"}));
        EXPECT_FALSE(root->view()->isHidden());
        log.clear();
        root->dismissViewController(false);
        // Gives up the test's own reference; the "B.destroyed" entry then proves that nothing else
        // kept the screen after its dismissal.
        b.reset();
        EXPECT_EQ(log, QStringList({"B.viewWillDisappear", "B.viewDidDisappear", "B.destroyed"}));
        log.clear();
    }
}

TEST_F(Screens, OverCurrentContextCoversOnlyTheControllerThatDefinesTheContext)
{
    auto child = LoggingController::make("C", log);
    root->addChildViewController(child);
    // The child takes up part of the root, from y 300 to y 500, so covering the child can be told
    // apart from covering the window.
    child->view()->setFrame(QRectF(0, 300, 375, 200));
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root.get());
    // This decides the area and not the presenter: B gets the child's rectangle, while the root is
    // recorded as presenting it.
    child->setDefinesPresentationContext(true);

    auto b = LoggingController::make("B", log);
    b->setModalPresentationStyle(Style::OverCurrentContext);
    child->presentViewController(b, false);
    EXPECT_EQ(b->presentingViewController(), root.get()) << "the top of the child's parents presents";
    EXPECT_EQ(b->view()->convertRect(b->view()->bounds(), nullptr), QRectF(0, 300, 375, 200));
}

TEST_F(Screens, ChildControllersHearTheMovesAndTheirParentsAppearance)
{
    auto child = LoggingController::make("C", log);
    // Adding the child sends willMoveToParent by itself, whereas didMoveToParent is left to the
    // caller, once the view is in place.
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    child->didMoveToParentViewController(root.get());
    EXPECT_EQ(log, QStringList({"C.willMoveToParent(A)", "C.viewDidLoad", "C.viewWillAppear", "C.viewDidAppear",
                                "C.didMoveToParent(A)"}))
        << "a child's view put on a screen that shows appears with it";
    EXPECT_EQ(child->parentViewController(), root.get());

    log.clear();
    auto b = LoggingController::make("B", log);
    root->presentViewController(b, false);
    root->dismissViewController(false);
    // Each appearance hook of A is followed at once by the same hook of its child C, before B's
    // next one.
    EXPECT_EQ(log, QStringList({"B.viewDidLoad", "A.viewWillDisappear", "C.viewWillDisappear", "B.viewWillAppear",
                                "B.viewDidAppear", "A.viewDidDisappear", "C.viewDidDisappear", "B.viewWillDisappear",
                                "A.viewWillAppear", "C.viewWillAppear", "A.viewDidAppear", "C.viewDidAppear",
                                "B.viewDidDisappear"}));

    log.clear();
    // Removal mirrors adding: now the caller announces the move, and
    // removeFromParentViewController() sends the closing didMoveToParent(null) itself.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(log, QStringList({"C.willMoveToParent(null)", "C.viewWillDisappear", "C.viewDidDisappear",
                                "C.didMoveToParent(null)"}));
    EXPECT_TRUE(root->childViewControllers().empty());
    EXPECT_EQ(child->parentViewController(), nullptr);
}

TEST_F(Screens, SwappingTheRootSendsTheHooksAndReleasesTheOldScreens)
{
    auto b = LoggingController::make("B", log);
    // Watches the old root without keeping it alive.
    std::weak_ptr<LoggingController> oldRoot = root;
    kit::View *oldView = root->view();
    window.setRootViewController(b);
    // The test holds a reference too, so the old root can go no earlier than this; that is why
    // "A.destroyed" ends the log.
    root.reset();
    EXPECT_EQ(log, QStringList({"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear",
                                "B.viewDidAppear", "A.destroyed"}));
    EXPECT_TRUE(oldRoot.expired());
    EXPECT_EQ(window.rootViewController(), b.get());
    EXPECT_EQ(window.rootView(), b->view());
    EXPECT_EQ(window.view()->subviews(), std::vector<kit::View *>{b->view()});
    Q_UNUSED(oldView);
}

TEST_F(Screens, APresentedScreenBecomesTheRootWhereItStands)
{
    // The chain is S1, then S2 on top; S2 is made the root while it is presented.
    auto s = presentChain(2);
    std::weak_ptr<LoggingController> first = s[0];
    window.setRootViewController(s[1]);
    // The test's references to the lower screens are dropped one after the other, and each screen
    // is destroyed in that order, so nothing else holds them any more.
    root.reset();
    s[0].reset();
    EXPECT_EQ(log, QStringList({"A.destroyed", "S1.destroyed"})) << "the shown screen hears nothing; the ones below go";
    EXPECT_EQ(window.rootViewController(), s[1].get());
    EXPECT_EQ(s[1]->presentingViewController(), nullptr);
    EXPECT_TRUE(s[1]->isVisible());
    EXPECT_TRUE(hitInMiddle()->isDescendantOf(s[1]->view()));
    // One view is left in the window: those of A and S1 went when S2 took over.
    EXPECT_EQ(window.view()->subviews().size(), 1u);
}

TEST_F(Screens, DismissingALowerScreenClosesEverythingAboveIt)
{
    auto s = presentChain(5);
    // s[1] is S2. Asked to dismiss while it presents others, it closes those above it and stays
    // itself.
    s[1]->dismissViewController(false);
    // Just the screen that was showing and the one that shows next hear hooks; S3 and S4, covered
    // in between, hear none.
    EXPECT_EQ(log, QStringList({"S5.viewWillDisappear", "S2.viewWillAppear", "S2.viewDidAppear", "S5.viewDidDisappear"}));
    EXPECT_EQ(s[1]->presentedViewController(), nullptr);
    // Indices 2 to 4 are S3 to S5: each has to lose both its presenter and its place in the
    // window.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(s[size_t(i)]->presentingViewController(), nullptr) << i;
        EXPECT_EQ(s[size_t(i)]->view()->superview(), nullptr) << i;
    }
    EXPECT_EQ(window.topViewController(), s[1].get());
    EXPECT_TRUE(hitInMiddle()->isDescendantOf(s[1]->view()));
}

// The app's unwinding: every other registered screen asks its presenter to dismiss, animated,
// pass after pass, while the first dismissal is still running.
TEST_F(Screens, AChainOfFiveUnwindsWhenTheLowestScreenIsDismissedAndLaterDismissalsDoNothing)
{
    auto s = presentChain(5);
    std::vector<ViewController *> list;
    for (auto &c : s)
        list.push_back(c.get());
    int completions = 0;
    int passes = 0;
    while (!list.empty()) {
        ++passes;
        for (size_t i = 0; i < list.size(); ++i) {
            // The first call comes through S1, whose presenter is the root, so it already takes
            // the whole chain away; the calls that follow meet a dismissal in progress.
            if (ViewController *presenter = list[i]->presentingViewController())
                presenter->dismissViewController(true, [&] { ++completions; });
            // Erasing moves the next entry into this slot and the loop then steps past it, so a
            // pass takes every other screen: S1, S3 and S5 in the first, S2 in the second and S4
            // in the third.
            list.erase(list.begin() + long(i));
        }
    }
    EXPECT_EQ(passes, 3);
    // An animated dismissal keeps the link to the presented screen until it ends.
    EXPECT_EQ(root->presentedViewController(), s[0].get()) << "still running";
    clock.advance(ViewController::coverVerticalDuration + 0.05);
    // A dismissal that is ignored does not run its completion, neither at once nor when the
    // running one ends.
    EXPECT_EQ(completions, 1) << "only the first dismissal ran";
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(window.topViewController(), root.get());
    // As with a single lower screen, the hooks go to the top of the chain and to the screen
    // uncovered, here with the animated flag.
    EXPECT_EQ(log, QStringList({"S5.viewWillDisappear(animated)", "A.viewWillAppear(animated)",
                                "A.viewDidAppear(animated)", "S5.viewDidDisappear(animated)"}));
    EXPECT_EQ(window.view()->subviews(), std::vector<kit::View *>{root->view()}) << "every presentation's view is gone";
    for (auto &c : s)
        EXPECT_EQ(c->presentingViewController(), nullptr);
}

TEST_F(Screens, PresentingFromABusyPresenterIsRefused)
{
    auto b = LoggingController::make("B", log);
    auto c = LoggingController::make("C", log);
    root->presentViewController(b, false);
    bool ran = false;
    // The refusal is silent: the completion is not run, c gets no presenter, and b stays where it
    // is.
    root->presentViewController(c, false, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    EXPECT_EQ(root->presentedViewController(), b.get());
}

// A row for each built-in style, with the duration its transition must take; the name becomes part
// of the test's name.
struct BuiltInCase
{
    const char *name;
    Transition style;
    double duration;
};

class BuiltInTransition : public Screens, public ::testing::WithParamInterface<BuiltInCase>
{
};

TEST_P(BuiltInTransition, MovesTheScreenOverItsDurationAndEndsWithTheRightScreenOnTop)
{
    const BuiltInCase &row = GetParam();
    auto b = LoggingController::make("B", log);
    b->setModalTransitionStyle(row.style);
    bool presented = false;
    root->presentViewController(b, true, [&] { presented = true; });
    // Half the duration, where both a moving frame and a fading opacity are well away from their
    // start and end values.
    clock.advance(row.duration / 2);
    EXPECT_FALSE(presented);
    EXPECT_TRUE(b->isBeingPresented());
    EXPECT_FALSE(root->view()->isHidden()) << "the screen below shows until the end";
    // What is drawn is on its way: the model already holds where the screen ends.
    const kit::LayerState shown = b->view()->layer()->presentation();
    const double height = window.bounds().height();
    // The two styles change different things: covering moves the frame at full opacity, dissolving
    // changes the opacity on a frame that already fills the window. For a height of 667 the moving
    // top edge must lie between 166.75 and 500.25.
    if (row.style == Transition::CoverVertical) {
        EXPECT_GT(shown.frame().y(), height * 0.25);
        EXPECT_LT(shown.frame().y(), height * 0.75);
        EXPECT_DOUBLE_EQ(shown.opacity, 1);
    } else {
        EXPECT_GT(shown.opacity, 0.25);
        EXPECT_LT(shown.opacity, 0.75);
        EXPECT_EQ(shown.frame(), window.bounds());
    }
    EXPECT_EQ(b->view()->frame(), window.bounds());
    // Brings the clock to 0.01 s before the end; the next step of 0.03 s passes the end by 0.02 s.
    // Together they hold the completion to the stated duration.
    clock.advance(row.duration / 2 - 0.01);
    EXPECT_FALSE(presented) << "not before its duration";
    clock.advance(0.03);
    EXPECT_TRUE(presented);
    // What is drawn has caught up with the view's own values, so no leftover of the animation may
    // remain.
    EXPECT_EQ(b->view()->layer()->presentation().frame(), window.bounds());
    EXPECT_DOUBLE_EQ(b->view()->layer()->presentation().opacity, 1);
    EXPECT_EQ(b->view()->frame(), window.bounds());
    EXPECT_DOUBLE_EQ(b->view()->alpha(), 1);
    EXPECT_EQ(window.topViewController(), b.get());
    EXPECT_TRUE(hitInMiddle()->isDescendantOf(b->view()));

    bool dismissed = false;
    b->dismissViewController(true, [&] { dismissed = true; });
    // The same checks on the way back: halfway, the leaving screen is still drawn and the one
    // below is already unhidden.
    clock.advance(row.duration / 2);
    EXPECT_FALSE(dismissed);
    EXPECT_FALSE(root->view()->isHidden()) << "the screen below shows through the dismissal";
    const kit::LayerState leaving = b->view()->layer()->presentation();
    if (row.style == Transition::CoverVertical)
        EXPECT_GT(leaving.frame().y(), height * 0.25) << "on its way down";
    else
        EXPECT_LT(leaving.opacity, 0.75) << "fading";
    clock.advance(row.duration / 2 + 0.02);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(window.topViewController(), root.get());
    EXPECT_TRUE(hitInMiddle()->isDescendantOf(root->view()));
}

// The durations come from the controller's own constants, so changing those moves the expectations
// along with them.
INSTANTIATE_TEST_SUITE_P(Styles, BuiltInTransition,
                         ::testing::Values(BuiltInCase{"cover_vertical", Transition::CoverVertical,
                                                       ViewController::coverVerticalDuration},
                                           BuiltInCase{"cross_dissolve", Transition::CrossDissolve,
                                                       ViewController::crossDissolveDuration}),
                         [](const auto &row) { return std::string(row.param.name); });

// Slides the new screen in from the right, over its duration, on the clock.
class SlideAnimator : public kit::ViewControllerAnimatedTransitioning
{
public:
    explicit SlideAnimator(double duration) : duration_(duration) {}
    double transitionDuration(kit::ViewControllerContextTransitioning *) override { return duration_; }
    // Notes the parties at the moment of the call, places the new screen and sets a timer for the
    // end. There are no steps in between: the view waits at its offset and is put in its final
    // place when the timer fires.
    void animateTransition(kit::ViewControllerContextTransitioning &context) override
    {
        started = kit::Clock::shared().now();
        seen = context.containerView();
        fromController = context.fromViewController();
        toController = context.toViewController();
        kit::View *to = context.toView();
        // When presenting, the incoming screen names the outgoing one as its presenter. In a
        // dismissal the relation is reversed, so this is false and the view is neither added nor
        // shifted.
        const bool presenting = context.toViewController()->presentingViewController() == context.fromViewController();
        if (presenting) {
            context.containerView()->addSubview(to);
            // Starts 375 points to the right of the final place: a final x of 0 gives a start at
            // 375.
            to->setFrame(context.finalFrameForViewController(context.toViewController()).translated(375, 0));
        }
        kit::ViewControllerContextTransitioning *ctx = &context;
        // The timer keeps plain pointers to this animator, the context and the view, so they have
        // to stay alive until it fires.
        kit::after(transitionDuration(ctx), [this, ctx, to] {
            to->setFrame(QRectF(QPointF(), to->frame().size()));
            ended = kit::Clock::shared().now();
            // The transition is over when this is called, not when the time has passed; a
            // cancelled one is reported as false, which makes the controllers roll back.
            ctx->completeTransition(!ctx->transitionWasCancelled());
        });
        // Cancelling marks the context right away, but the timer still runs and reports the end
        // after the full duration.
        if (cancel)
            context.cancelInteractiveTransition();
    }
    void animationEnded(bool completed) override { endedCompleted = completed; }

    // -1 means "not yet", since 0 can be a real time on the clock.
    double started = -1;
    double ended = -1;
    bool cancel = false;
    // Empty until animationEnded() is called, so a missing call can be told from one that reports
    // false.
    std::optional<bool> endedCompleted;
    kit::View *seen = nullptr;
    ViewController *fromController = nullptr;
    ViewController *toController = nullptr;

private:
    double duration_;
};

// A screen that acts as its own transitioning delegate and gives the same animator for both
// directions, so the animator's fields describe the latest transition. It logs as "B".
class AnimatedScreen : public LoggingController, public kit::ViewControllerTransitioningDelegate
{
public:
    // The animator is created in the initializer list, before the screen registers itself as the
    // delegate.
    AnimatedScreen(QStringList &log) : LoggingController("B", log), animator(std::make_shared<SlideAnimator>(0.7))
    {
        setTransitioningDelegate(this);
    }
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForPresented(ViewController *, ViewController *, ViewController *) override
    {
        return animator;
    }
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForDismissed(ViewController *) override
    {
        return animator;
    }
    std::shared_ptr<SlideAnimator> animator;
};

TEST_F(Screens, ACustomAnimatorRunsTheTransitionOverItsDurationAtVirtualTime)
{
    auto b = std::make_shared<AnimatedScreen>(log);
    const double start = clock.now();
    bool presented = false;
    root->presentViewController(b, true, [&] { presented = true; });
    // The animator is started inside the call to present, with no advance of the clock in between.
    EXPECT_DOUBLE_EQ(b->animator->started, start);
    EXPECT_EQ(b->animator->fromController, root.get());
    EXPECT_EQ(b->animator->toController, b.get());
    EXPECT_TRUE(b->view()->isDescendantOf(b->animator->seen));
    // 0.69 s is just short of the animator's 0.7 s, so the view still waits at its offset; the
    // following 0.01 s reaches the end exactly, with no margin.
    clock.advance(0.69);
    EXPECT_FALSE(presented);
    EXPECT_GT(b->view()->frame().x(), 0) << "the animator placed it";
    clock.advance(0.01);
    EXPECT_TRUE(presented);
    EXPECT_DOUBLE_EQ(b->animator->ended - start, 0.7);
    EXPECT_EQ(b->animator->endedCompleted, std::optional<bool>(true));
    EXPECT_EQ(window.topViewController(), b.get());

    b->animator->started = -1;
    bool dismissed = false;
    b->dismissViewController(true, [&] { dismissed = true; });
    // For the dismissal the roles are swapped: B is the one that leaves and the root the one that
    // arrives.
    EXPECT_EQ(b->animator->fromController, b.get());
    EXPECT_EQ(b->animator->toController, root.get());
    clock.advance(0.7);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(window.topViewController(), root.get());
    EXPECT_EQ(root->view()->superview(), window.view()) << "the screen below is back in its place";
}

TEST_F(Screens, ACancelledCustomTransitionLeavesEverythingAsItWas)
{
    auto b = std::make_shared<AnimatedScreen>(log);
    // The cancellation takes place within the presentation below, once the animator has set its
    // timer.
    b->animator->cancel = true;
    bool presented = false;
    root->presentViewController(b, true, [&] { presented = true; });
    clock.advance(0.7);
    EXPECT_FALSE(presented);
    // The animator has to be told that the transition did not complete, and the presentation's
    // completion must not run.
    EXPECT_EQ(b->animator->endedCompleted, std::optional<bool>(false));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(window.topViewController(), root.get());
    EXPECT_FALSE(root->view()->isHidden());
    // The first pair of "will" hooks is taken back by the opposite pair, and the "did" hooks then
    // match where the screens ended up, so B never hears viewDidAppear.
    EXPECT_EQ(log, QStringList({"B.viewDidLoad", "A.viewWillDisappear(animated)", "B.viewWillAppear(animated)",
                                "B.viewWillDisappear(animated)", "A.viewWillAppear(animated)",
                                "B.viewDidDisappear(animated)", "A.viewDidAppear(animated)"}));
}

TEST_F(Screens, ACancelledCustomDismissalLeavesTheScreenPresented)
{
    auto b = std::make_shared<AnimatedScreen>(log);
    root->presentViewController(b, true);
    // The presentation has to succeed first; cancelling is switched on afterwards and so affects
    // the dismissal alone.
    clock.advance(0.7);
    ASSERT_EQ(window.topViewController(), b.get());
    b->animator->cancel = true;
    log.clear();
    bool dismissed = false;
    b->dismissViewController(true, [&] { dismissed = true; });
    clock.advance(0.7);
    EXPECT_FALSE(dismissed);
    EXPECT_EQ(b->animator->endedCompleted, std::optional<bool>(false));
    EXPECT_EQ(root->presentedViewController(), b.get());
    EXPECT_EQ(b->presentingViewController(), root.get());
    // Were this flag left set, the screen would look as if it were still leaving.
    EXPECT_FALSE(b->isBeingDismissed());
    EXPECT_EQ(window.topViewController(), b.get());
    EXPECT_TRUE(root->view()->isHidden()) << "the screen below is covered again";
    EXPECT_TRUE(hitInMiddle()->isDescendantOf(b->view()));
    // The rollback reads like a new appearance of B: A's "will" hook comes first, then B's, and
    // the "did" hooks follow in that same order.
    EXPECT_EQ(log, QStringList({"B.viewWillDisappear(animated)", "A.viewWillAppear(animated)",
                                "A.viewWillDisappear(animated)", "B.viewWillAppear(animated)",
                                "A.viewDidDisappear(animated)", "B.viewDidAppear(animated)"}));

    b->animator->cancel = false;
    // The flag is still false from the cancelled attempt, so this completion alone can set it.
    // Without animation it has run by the time the call returns.
    b->dismissViewController(false, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed) << "the rolled-back dismissal no longer counts as running";
    EXPECT_EQ(window.topViewController(), root.get());
}

TEST_F(Screens, LayoutHooksRunAroundTheViewsLayoutPass)
{
    // Switched on after SetUp, so the layout of the first appearance is not in the log.
    root->logLayout = true;
    // This merely marks the view; the pass itself runs when the clock is advanced by zero, and the
    // two hooks must come once each.
    root->view()->setNeedsLayout();
    clock.advance(0);
    EXPECT_EQ(log, QStringList({"A.viewWillLayoutSubviews", "A.viewDidLayoutSubviews"}));
}

} // namespace
