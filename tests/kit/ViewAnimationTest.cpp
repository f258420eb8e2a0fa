// View animation blocks at virtual time: values shown mid-flight, completions and their finished
// flag, interruption, delays, springs, keyframes, transitions and the global switches.
#include "kit/foundation/DisplayLink.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/animation/AnimationEngine.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

using kit::AnimationOption;
using kit::View;

// For values that should be exact apart from floating-point rounding; the curve tests allow 1e-3
// instead.
constexpr double kTolerance = 1e-6;

// Reads the opacity on screen at the current virtual time. The view's own alpha already holds the
// target once a block has run.
double shownAlpha(const View &view) { return view.layer()->presentation().opacity; }

// One row per test: the name becomes the test's suffix, and the options choose the curve of the
// fade.
struct CurveCase
{
    const char *name;
    kit::AnimationOptions options;
    double at;       // seconds into a 1 s fade from 0 to 1
    double expected; // alpha shown
};

class ViewCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(ViewCurve, ShowsTheCurvesValueWhileTheModelIsAlreadyAtTheEnd)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    view.setAlpha(0);
    View::animateWithDuration(1, 0, GetParam().options, [&] { view.setAlpha(1); });
    // The model takes the end value inside the call, before any time passes; only the presentation
    // lags behind.
    EXPECT_EQ(view.alpha(), 1);
    clock.advance(GetParam().at);
    EXPECT_NEAR(shownAlpha(view), GetParam().expected, 1e-3);
}

// At a quarter of the time a linear fade shows 0.25, ease-in less (0.093) and ease-out more
// (0.378). The row at 1.5 s lies past the end and must hold 1 instead of running on.
INSTANTIATE_TEST_SUITE_P(Curves, ViewCurve, ::testing::Values(
    CurveCase{"linear_quarter", AnimationOption::CurveLinear, 0.25, 0.25},
    CurveCase{"ease_in_out_half", AnimationOption::CurveEaseInOut, 0.5, 0.5},
    CurveCase{"ease_in_out_quarter", AnimationOption::CurveEaseInOut, 0.25, 0.129162},
    CurveCase{"ease_in_quarter", AnimationOption::CurveEaseIn, 0.25, 0.093465},
    CurveCase{"ease_out_quarter", AnimationOption::CurveEaseOut, 0.25, 0.378138},
    CurveCase{"after_the_end", AnimationOption::CurveLinear, 1.5, 1.0},
    CurveCase{"delay_not_applied_to_start", AnimationOption::CurveLinear, 0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ViewAnimation, CompletesFinishedExactlyAtItsEndAndStopsTicking)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    std::optional<bool> finished;
    double completedAt = -1;
    // The completion records the virtual time at which it runs, so the test can tell the true end
    // from the moment the clock's advance returns.
    View::animateWithDuration(0.3, [&] { view.setCenter(QPointF(100, 0)); }, [&](bool f) {
        finished = f;
        completedAt = clock.now();
    });
    EXPECT_GT(kit::DisplayLink::activeCount(), 0);
    clock.advance(0.29);
    EXPECT_FALSE(finished);
    // This step goes from 0.29 to 0.31, past the end, yet the completion must see 0.3. Afterwards
    // the layer drops its presentation and no display link stays active.
    clock.advance(0.02);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(*finished);
    EXPECT_NEAR(completedAt, 0.3, kTolerance);
    EXPECT_FALSE(view.layer()->hasPresentation());
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

TEST(ViewAnimation, ReplacedAnimationCompletesNotFinishedAndTheNewOneStartsFromWhatIsShown)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    view.setAlpha(0);
    std::optional<bool> first, second;
    View::animateWithDuration(1, 0, AnimationOption::CurveLinear, [&] { view.setAlpha(1); }, [&](bool f) { first = f; });
    clock.advance(0.5);
    // The second fade replaces the first at 0.5 s and starts from the 0.5 on screen, not from the
    // model's 1. Half a second later it shows 0.25, and it reaches 0 at 1.5 s.
    View::animateWithDuration(1, 0, AnimationOption::CurveLinear, [&] { view.setAlpha(0); }, [&](bool f) { second = f; });
    EXPECT_NEAR(shownAlpha(view), 0.5, kTolerance); // no jump
    clock.advance(0.5);
    ASSERT_TRUE(first);
    // The completion still runs for a replaced animation, but with false.
    EXPECT_FALSE(*first);
    EXPECT_NEAR(shownAlpha(view), 0.25, kTolerance);
    clock.advance(0.5);
    ASSERT_TRUE(second);
    EXPECT_TRUE(*second);
}

TEST(ViewAnimation, BlocksEndingTogetherCompleteInTheOrderTheyBegan)
{
    kit::testing::VirtualClock clock;
    // Enough views that their layers' storage order differs from the order of the blocks.
    std::vector<std::unique_ptr<View>> views;
    std::vector<int> completed;
    for (int i = 0; i < 40; ++i) {
        views.push_back(std::make_unique<View>(QRectF(0, 0, 10, 10)));
        View *view = views.back().get();
        // Later blocks are shorter but start later: all of them end at 0.5 s.
        clock.advance(0.01);
        // Block 0 begins at 0.01 s and lasts 0.49 s; block 39 begins at 0.40 s and lasts 0.10 s.
        // With one common end, only the order of beginning can decide the order of the
        // completions.
        View::animateWithDuration(0.5 - 0.01 * (i + 1), [view] { view->setAlpha(0); }, [&completed, i](bool) { completed.push_back(i); });
    }
    clock.advance(1);
    std::vector<int> expected(40);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(completed, expected);
}

TEST(ViewAnimation, SettingAPropertyTwiceInOneBlockStillFinishes)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    std::optional<bool> finished;
    // The second change replaces the first one's animation on the same property. As both belong to
    // one block, that must not count as an interruption, or the flag would be false.
    View::animateWithDuration(0.2, [&] { view.setAlpha(0.5); view.setAlpha(0); }, [&](bool f) { finished = f; });
    clock.advance(0.3);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(*finished);
}

TEST(ViewAnimation, RemovingTheViewCompletesNotFinished)
{
    kit::testing::VirtualClock clock;
    View parent(QRectF(0, 0, 100, 100));
    auto *child = new View(QRectF(0, 0, 10, 10));
    parent.addSubview(child);
    std::optional<bool> finished;
    View::animateWithDuration(1, [&] { child->setAlpha(0); }, [&](bool f) { finished = f; });
    clock.advance(0.1);
    child->removeFromSuperview();
    // Removal only posts the completion, so the clock must run its due work before the flag is
    // set. No time needs to pass.
    clock.runDue();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(*finished);
    // A removed view belongs to the caller; the parent no longer deletes it.
    delete child;
}

TEST(ViewAnimation, ZeroDurationAndEmptyBlocksCompleteOnTheNextTurnNotInsideTheCall)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    int calls = 0;
    // Adds 1 for a finished completion and 100 for an unfinished one, so a total of 2 proves that
    // both blocks completed once and both as finished.
    View::animateWithDuration(0, [&] { view.setAlpha(0.2); }, [&](bool f) { calls += f ? 1 : 100; });
    View::animateWithDuration(0.5, [] {}, [&](bool f) { calls += f ? 1 : 100; });
    EXPECT_EQ(calls, 0);
    // With no duration the new value shows at once; only the completion waits for the next turn.
    EXPECT_EQ(shownAlpha(view), 0.2);
    clock.runDue();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

// A view deleted in the same turn as its block's completion was posted (nothing animated, the
// animation stopped, or a transition without time): the completion would read a deleted view, so
// it is not called. Run under the address sanitizer, a call shows as a use after free.
struct DeletedViewCase
{
    const char *name;
    // Runs a block over `view` whose completion reads it, and leaves its completion posted.
    void (*start)(kit::testing::VirtualClock &clock, View *view, View::Completion completion);
};

class CompletionOfADeletedView : public ::testing::TestWithParam<DeletedViewCase> {};

TEST_P(CompletionOfADeletedView, IsNotCalled)
{
    kit::testing::VirtualClock clock;
    View parent(QRectF(0, 0, 100, 100));
    auto *view = new View(QRectF(0, 0, 10, 10));
    parent.addSubview(view);
    int calls = 0;
    double alphaSeen = -1;
    // The completion reads the view on purpose, as application code would. The counter and the -1
    // show whether it ran at all.
    GetParam().start(clock, view, [view, &calls, &alphaSeen](bool) {
        ++calls;
        alphaSeen = view->alpha();
    });
    delete view;
    // Two seconds go beyond the 1 s blocks in the table, so a completion held back until an
    // animation's natural end would show up too.
    clock.advance(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(alphaSeen, -1);
}

INSTANTIATE_TEST_SUITE_P(Blocks, CompletionOfADeletedView, ::testing::Values(
    DeletedViewCase{"zero_duration",
                    [](kit::testing::VirtualClock &, View *view, View::Completion completion) {
                        View::animateWithDuration(0, [view] { view->setAlpha(0.2); }, completion);
                    }},
    DeletedViewCase{"removed_while_animating",
                    [](kit::testing::VirtualClock &clock, View *view, View::Completion completion) {
                        View::animateWithDuration(1, [view] { view->setAlpha(0); }, completion);
                        clock.advance(0.1);
                        // Only detaches the view and leaves it alive; the test body deletes it, in
                        // the same turn as the completion was posted.
                        view->removeFromSuperview();
                    }},
    DeletedViewCase{"replaced_by_a_later_block",
                    [](kit::testing::VirtualClock &clock, View *view, View::Completion completion) {
                        View::animateWithDuration(1, [view] { view->setAlpha(0); }, completion);
                        clock.advance(0.1);
                        // Animating alpha again interrupts the first block. Its completion is the
                        // one under test, and the new block has none.
                        View::animateWithDuration(1, [view] { view->setAlpha(1); });
                    }},
    DeletedViewCase{"transition_without_time",
                    [](kit::testing::VirtualClock &, View *view, View::Completion completion) {
                        View::transitionWithView(view, 0, AnimationOption::TransitionCrossDissolve,
                                                 [view] { view->setBackgroundColor(Qt::red); }, completion);
                    }},
    DeletedViewCase{"jumping_to_the_end",
                    [](kit::testing::VirtualClock &, View *view, View::Completion completion) {
                        // The switch is global, so it is put back before returning. The completion
                        // posted in between is still waiting at that point.
                        kit::AnimationEngine::setJumpToEnd(true);
                        View::animateWithDuration(5, [view] { view->setAlpha(0); }, completion);
                        kit::AnimationEngine::setJumpToEnd(false);
                    }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ViewAnimation, AChainGoesOnWhenAViewOfOneStepDies)
{
    // Each step starts in the completion of the one before; the first step moves two views and
    // one of them is deleted halfway. The step still completes (not finished) and the next starts.
    kit::testing::VirtualClock clock;
    View parent(QRectF(0, 0, 200, 200));
    auto *moving = new View(QRectF(0, 0, 10, 10));
    auto *dying = new View(QRectF(0, 0, 10, 10));
    parent.addSubview(moving);
    parent.addSubview(dying);
    QList<bool> steps;
    double lastEndedAt = -1;
    View::animateWithDuration(0.1, [&] {
        moving->setCenter(QPointF(50, 0));
        dying->setAlpha(0);
    }, [&](bool first) {
        // The second step starts from inside the first one's completion, whatever the flag says,
        // so a chain goes on even after an interruption.
        steps << first;
        View::animateWithDuration(0.1, [&] { moving->setCenter(QPointF(100, 0)); }, [&](bool second) {
            steps << second;
            lastEndedAt = clock.now();
        });
    });
    clock.advance(0.05);
    // Deleting one view at 0.05 s marks the step as not finished but does not end it early: the
    // other view still moves until 0.1 s.
    delete dying;
    clock.advance(0.2);
    EXPECT_EQ(steps, QList<bool>({false, true}));
    // Step one ends at 0.1 s and step two lasts 0.1 s. An earlier time would mean that the
    // deletion had cut the first step short.
    EXPECT_NEAR(lastEndedAt, 0.2, kTolerance);
    EXPECT_EQ(moving->layer()->presentation().position, QPointF(100, 0));
}

TEST(ViewAnimation, DelayHoldsTheOldValueThenAnimates)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    double completedAt = -1;
    // The centre starts at (5, 5) and moves 100 to the right, from 0.3 to 0.5 s on the clock.
    View::animateWithDuration(0.2, 0.3, AnimationOption::CurveLinear, [&] { view.setCenter(QPointF(105, 5)); },
                              [&](bool) { completedAt = clock.now(); });
    clock.advance(0.2);
    // At 0.2 s the delay still runs. The model already holds the target, so the layer has to
    // present the old position.
    EXPECT_EQ(view.layer()->presentation().position, QPointF(5, 5));
    clock.advance(0.2); // 0.1 into the motion
    // At 0.4 s half of the 0.2 s motion is done: 5 + 50 = 55.
    EXPECT_NEAR(view.layer()->presentation().position.x(), 55, kTolerance);
    clock.advance(0.2);
    EXPECT_NEAR(completedAt, 0.5, kTolerance);
}

TEST(ViewAnimation, ABounceChainOfTenthSecondStepsEndsExactlyOnTime)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    const QTransform scales[] = {QTransform::fromScale(1.2, 1.2), QTransform::fromScale(0.9, 0.9),
                                 QTransform::fromScale(1.05, 1.05), QTransform()};
    double endedAt = -1;
    // Calls itself by reference through the completions, so the function object and the scales
    // must stay alive until the chain ends. The index is copied, as each step needs its own.
    std::function<void(int)> step = [&](int i) {
        // After the four scales are used up the chain stops and notes the time, before the array
        // could be read past its end.
        if (i == 4) {
            endedAt = clock.now();
            return;
        }
        View::animateWithDuration(0.1, [&, i] { view.setTransform(scales[i]); }, [&, i](bool) { step(i + 1); });
    };
    step(0);
    clock.advance(0.35);
    // At 0.35 s the fourth step is halfway from 1.05 back to the identity, so the shown transform
    // must still differ from it.
    EXPECT_NE(view.layer()->presentation().transform, QTransform());
    EXPECT_LT(endedAt, 0);
    // Reaches exactly 0.4 s. Any lost time between a completion and the next step would add up and
    // leave the chain unfinished here.
    clock.advance(0.05);
    EXPECT_NEAR(endedAt, 0.4, kTolerance);
    EXPECT_EQ(view.layer()->presentation().transform, QTransform());
}

TEST(ViewAnimation, SpringOvershootsThenRestsAtTheEnd)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    // The third number is the damping: at 0.3 the spring swings past its target, at 1, as in the
    // next test, it does not.
    View::animateWithDuration(1, 0, 0.3, 0, {}, [&] { view.setCenter(QPointF(105, 5)); });
    double furthest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        clock.advance(1.0 / 60);
        // Keeps the largest position seen on any frame. The way is 100 long, from 5 to 105, so
        // passing 115 means an overshoot of more than 10.
        furthest = std::max(furthest, view.layer()->presentation().position.x());
    }
    EXPECT_GT(furthest, 115); // overshoots by more than a tenth of the way
    // Sixty steps of 1/60 s may fall just short of 1 s through rounding; the extra time makes sure
    // the spring has ended.
    clock.advance(0.1);
    EXPECT_EQ(view.layer()->presentation().position, QPointF(105, 5));
}

TEST(ViewAnimation, CriticallyDampedSpringNeverOvershoots)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    View::animateWithDuration(0.5, 0, 1, 0, {}, [&] { view.setCenter(QPointF(105, 5)); });
    double previous = 5;
    // Thirty frames cover the 0.5 s of the spring. Each must be at or beyond the one before and no
    // further than the target, within rounding.
    for (int frame = 0; frame < 30; ++frame) {
        clock.advance(1.0 / 60);
        const double x = view.layer()->presentation().position.x();
        EXPECT_GE(x, previous - kTolerance);
        EXPECT_LE(x, 105 + kTolerance);
        previous = x;
    }
}

TEST(ViewAnimation, RepeatAndAutoreverseSwingBackAndForth)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    std::optional<bool> finished;
    // Each direction takes 1 s, so one full swing from 1 to 0 and back takes 2 s.
    View::animateWithDuration(1, 0, AnimationOption::CurveLinear | AnimationOption::Repeat | AnimationOption::Autoreverse,
                              [&] { view.setAlpha(0); }, [&](bool f) { finished = f; });
    clock.advance(0.25);
    EXPECT_NEAR(shownAlpha(view), 0.75, kTolerance);
    clock.advance(1.0); // 1.25: on the way back
    // A quarter of the way back from 0 to 1 gives 0.25.
    EXPECT_NEAR(shownAlpha(view), 0.25, kTolerance);
    clock.advance(10.0);
    EXPECT_FALSE(finished);
    // A repeat without a count has no end of its own, so the completion comes only through
    // removal, and as not finished.
    view.layer()->removeAllAnimations();
    clock.runDue();
    EXPECT_EQ(finished, std::optional<bool>(false));
}

TEST(ViewAnimation, NestedBlockInheritsDurationUnlessOverridden)
{
    kit::testing::VirtualClock clock;
    View a(QRectF(0, 0, 10, 10)), b(QRectF(0, 0, 10, 10));
    View::animateWithDuration(1, 0, AnimationOption::CurveLinear, [&] {
        // The inner 0.1 s is ignored: if it counted, the first view would already be at 0 halfway
        // through the outer second.
        View::animateWithDuration(0.1, [&] { a.setAlpha(0); });
        View::animateWithDuration(0.5, 0, AnimationOption::OverrideInheritedDuration, [&] { b.setAlpha(0); });
    });
    clock.advance(0.5);
    EXPECT_NEAR(shownAlpha(a), 0.5, kTolerance); // outer duration and curve
    // With its own 0.5 s the second view has just arrived.
    EXPECT_EQ(shownAlpha(b), 0);
}

TEST(ViewAnimation, PerformWithoutAnimationAndChangesOutsideBlocksJump)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    view.setAlpha(0.5);
    // A change outside a block starts nothing, so the layer keeps no separate presentation.
    EXPECT_FALSE(view.layer()->hasPresentation());
    View::animateWithDuration(1, [&] {
        // Suppresses animation even inside a block of 1 s. Nothing is left to animate, so no
        // display link may be active.
        View::performWithoutAnimation([&] { view.setAlpha(0.2); });
    });
    EXPECT_EQ(shownAlpha(view), 0.2);
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

TEST(ViewAnimation, StandaloneLayersDoNotAnimateInsideBlocks)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    auto *layer = new kit::Layer;
    view.layer()->addSublayer(layer);
    // This layer does not back a view. Changes to it jump to their new value even inside a block,
    // and it gets no animation.
    View::animateWithDuration(1, [&] { layer->setOpacity(0); });
    EXPECT_EQ(layer->presentation().opacity, 0);
    EXPECT_FALSE(layer->hasAnimations());
}

TEST(ViewAnimation, KeyframesRunEachChangeInItsShare)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    std::optional<bool> finished;
    // Starts and lengths of keyframes are shares of the whole duration. With 1 s in total they
    // equal seconds.
    View::animateKeyframes(1, 0, AnimationOption::CurveLinear, [&] {
        View::addKeyframe(0, 0.5, [&] { view.setCenter(QPointF(105, 5)); });
        View::addKeyframe(0.75, 0.25, [&] { view.setCenter(QPointF(105, 105)); });
    }, [&](bool f) { finished = f; });
    // At 0.7 the first move is over and the second has not begun, so the position holds. At 0.9
    // the second is (0.9 - 0.75) / 0.25 = 0.6 done: 5 + 60 = 65.
    const struct { double at; QPointF expected; } samples[] = {
        {0.25, {55, 5}}, {0.5, {105, 5}}, {0.7, {105, 5}}, {0.9, {105, 65}},
    };
    double t = 0;
    for (const auto &sample : samples) {
        // The clock moves by differences while the samples give absolute times, so they must be
        // listed in rising order.
        clock.advance(sample.at - t);
        t = sample.at;
        const QPointF shown = view.layer()->presentation().position;
        EXPECT_NEAR(shown.x(), sample.expected.x(), 1e-6) << "at " << sample.at;
        EXPECT_NEAR(shown.y(), sample.expected.y(), 1e-6) << "at " << sample.at;
    }
    clock.advance(0.2);
    EXPECT_EQ(finished, std::optional<bool>(true));
}

TEST(ViewAnimation, AnimatingViewsIgnoreTouchesUnlessAllowed)
{
    kit::testing::VirtualClock clock;
    kit::Window window(kit::Device::Class::Phone);
    auto *root = new View(QRectF(0, 0, 375, 667));
    window.setRootView(root);
    auto *button = new View(QRectF(0, 0, 100, 100));
    root->addSubview(button);
    EXPECT_EQ(root->hitTest(QPointF(50, 50)), button);
    View::animateWithDuration(1, [&] { button->setAlpha(0.5); });
    // The touch falls through to the root behind the animating button. It is not lost, and it
    // reaches the button again once the animation is over.
    EXPECT_EQ(root->hitTest(QPointF(50, 50)), root);
    clock.advance(1.1);
    EXPECT_EQ(root->hitTest(QPointF(50, 50)), button);
    // The option is given for this one block, so the button stays touchable while it animates.
    View::animateWithDuration(1, 0, AnimationOption::AllowUserInteraction, [&] { button->setAlpha(1); });
    EXPECT_EQ(root->hitTest(QPointF(50, 50)), button);
}

TEST(ViewAnimation, TransitionCrossDissolvesTheContentChange)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 20, 20));
    view.setBackgroundColor(Qt::red);
    std::optional<bool> finished;
    View::transitionWithView(&view, 1, AnimationOption::TransitionCrossDissolve | AnimationOption::CurveLinear,
                             [&] { view.setBackgroundColor(Qt::blue); }, [&](bool f) { finished = f; });
    // The new colour is in place at once; the fade comes from a picture of the old content laid
    // over it.
    EXPECT_EQ(view.layer()->presentation().backgroundColor, QColor(Qt::blue)); // the change itself is not animated
    clock.advance(0.5);
    const QColor middle = view.renderImage(1).pixelColor(10, 10);
    // Halfway, red and blue mix in equal parts, about 128 each. The tolerance of 4 leaves room for
    // rounding while drawing.
    EXPECT_NEAR(middle.red(), 128, 4);
    EXPECT_NEAR(middle.blue(), 128, 4);
    clock.advance(0.6);
    EXPECT_EQ(finished, std::optional<bool>(true));
    EXPECT_EQ(view.renderImage(1).pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_TRUE(view.layer()->sublayers().empty()); // the old picture is gone
}

TEST(ViewAnimation, TransitionFromViewReplacesItInPlace)
{
    kit::testing::VirtualClock clock;
    View container(QRectF(0, 0, 100, 100));
    auto *from = new View(QRectF(0, 0, 50, 50));
    auto *other = new View(QRectF(0, 0, 50, 50));
    container.addSubview(from);
    container.addSubview(other);
    auto *to = new View(QRectF(0, 0, 50, 50));
    std::optional<bool> finished;
    View::transitionFromView(from, to, 0.3, AnimationOption::TransitionCrossDissolve, [&](bool f) { finished = f; });
    // The swap in the tree happens inside the call, not at the end of the transition, and the new
    // view takes index 0, in front of nothing but its own place.
    EXPECT_EQ(from->superview(), nullptr);
    ASSERT_EQ(container.subviews().size(), 2u);
    EXPECT_EQ(container.subviews()[0], to);
    clock.advance(0.31);
    EXPECT_EQ(finished, std::optional<bool>(true));
    // The old view has no superview any more, so the test must delete it; the new one belongs to
    // the container.
    delete from;
}

TEST(ViewAnimation, JumpToEndFinishesEverythingOnTheNextTurn)
{
    kit::testing::VirtualClock clock;
    kit::AnimationEngine::setJumpToEnd(true);
    View view(QRectF(0, 0, 10, 10));
    std::optional<bool> finished;
    View::animateWithDuration(5, [&] { view.setAlpha(0); }, [&](bool f) { finished = f; });
    EXPECT_EQ(shownAlpha(view), 0);
    clock.runDue();
    // The switch is global and would make the blocks of later tests jump too.
    kit::AnimationEngine::setJumpToEnd(false);
    EXPECT_EQ(finished, std::optional<bool>(true));
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

TEST(ViewAnimation, SlowDownFactorStretchesTime)
{
    kit::testing::VirtualClock clock;
    kit::AnimationEngine::setSlowDownFactor(4);
    View view(QRectF(0, 0, 10, 10));
    double completedAt = -1;
    // A factor of 4 turns 0.25 s into 1 s, so at 0.5 s the fade is half done.
    View::animateWithDuration(0.25, 0, AnimationOption::CurveLinear, [&] { view.setAlpha(0); },
                              [&](bool) { completedAt = clock.now(); });
    clock.advance(0.5);
    EXPECT_NEAR(shownAlpha(view), 0.5, kTolerance);
    clock.advance(0.6);
    // Put back to 1 for later tests. The completion has already run by now, at 1.0 s on the clock.
    kit::AnimationEngine::setSlowDownFactor(1);
    EXPECT_NEAR(completedAt, 1.0, kTolerance);
}

} // namespace
