// View and layer helpers at virtual time: single frame attributes, fades and their end states,
// hiding with a fade, borders, the sharp shadow per device, layer constructors and fades, the
// pass-through view and the press of a minimum duration.
#include "kit/foundation/Device.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/views/View.h"
#include "kit/screens/ViewController.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "toolkit/graphics/LayerIOUtilities.h"
#include "toolkit/graphics/LayerKVXUtilities.h"
#include "toolkit/views/TouchDownUpGestureRecognizer.h"
#include "toolkit/views/TransparentTouchView.h"
#include "toolkit/views/ViewControllerIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using kit::View;

// Reads the opacity on screen at the clock's present time. view.alpha() is the model value and
// cannot show how far a running fade has come.
double shownAlpha(const View &view) { return view.layer()->presentation().opacity; }

// --- Frame attributes ---

struct AttributeRow
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char *name;
    int attribute;
    double value;
    QRectF expected; // from (10, 20, 30, 40)
};

class FrameAttribute : public ::testing::TestWithParam<AttributeRow> {};

// Each row starts from the same frame and changes one number, so a write to the wrong field shows
// in the comparison. Reading back is limited to 0 to 3, the numbers that stand for a field of the
// frame.
TEST_P(FrameAttribute, SetsOneAttributeAndKeepsTheRest)
{
    const AttributeRow &row = GetParam();
    View view(QRectF(10, 20, 30, 40));
    IOUtilities::set(&view, row.value, row.attribute);
    EXPECT_EQ(view.frame(), row.expected);
    if (row.attribute >= 0 && row.attribute <= 3) {
        EXPECT_EQ(IOUtilities::getAttribute(&view, row.attribute), row.value);
    }
}

// The rows with -7.5 and 0.5 show that values are neither rounded nor clamped. In the last two
// rows 99 occurs nowhere in the starting frame, so it would be seen wherever it landed.
INSTANTIATE_TEST_SUITE_P(Attributes, FrameAttribute, ::testing::Values(
    AttributeRow{"x", 0, 5, QRectF(5, 20, 30, 40)},
    AttributeRow{"y", 1, -7.5, QRectF(10, -7.5, 30, 40)},
    AttributeRow{"width", 2, 50, QRectF(10, 20, 50, 40)},
    AttributeRow{"height", 3, 0.5, QRectF(10, 20, 30, 0.5)},
    AttributeRow{"negative_number_changes_nothing", -1, 99, QRectF(10, 20, 30, 40)},
    AttributeRow{"number_past_three_changes_nothing", 4, 99, QRectF(10, 20, 30, 40)}),
    [](const auto &row) { return std::string(row.param.name); });

// The steps build on one another: the width becomes 50, y goes from 20 to 25, and the height from
// 40 to 25. Changing one step shifts each later expectation up to setOrigin and setSize, which
// replace the whole frame between them.
TEST(FrameAttributes, IncrementAndDecrementAfterASet)
{
    View view(QRectF(10, 20, 30, 40));
    IOUtilities::set(&view, 50, IOUtilities::FrameWidth);
    IOUtilities::incrementAttribute(&view, IOUtilities::FrameY, 5);
    EXPECT_EQ(view.frame(), QRectF(10, 25, 50, 40));
    IOUtilities::decrementAttribute(&view, IOUtilities::FrameHeight, 15);
    EXPECT_EQ(view.frame(), QRectF(10, 25, 50, 25));
    IOUtilities::setOrigin(&view, QPointF(1, 2));
    IOUtilities::setSize(&view, QSizeF(3, 4));
    EXPECT_EQ(view.frame(), QRectF(1, 2, 3, 4));
}

// --- Constructors and layout ---

class Marked : public View
{
public:
    using View::View;
};

TEST(ViewConstructors, SizesFollowTheScreen)
{
    // The device has to be chosen before the screen size is read, because the expected frames are
    // built from that size.
    kit::Device::setCurrent(kit::Device::Class::Pad);
    const QSizeF screen = kit::Device::screenSize();
    // The helpers hand back raw pointers that have no superview yet, so the test takes ownership.
    // The template argument makes the result a Marked, not just a View.
    std::unique_ptr<Marked> sized(IOUtilities::viewWithSize<Marked>(QSizeF(7, 8)));
    EXPECT_EQ(sized->frame(), QRectF(0, 0, 7, 8));
    std::unique_ptr<View> full(IOUtilities::fullscreenView());
    EXPECT_EQ(full->frame(), QRectF(QPointF(), screen));
    std::unique_ptr<View> line(IOUtilities::horizontalLineAtDistance(30));
    EXPECT_EQ(line->frame(), QRectF(0, 30, screen.width(), 1));
    std::unique_ptr<View> column(IOUtilities::verticalLineAtDistance(12, 3));
    EXPECT_EQ(column->frame(), QRectF(12, 0, 3, screen.height()));
    // The marker is 2 by 2 and centred on the point, so (10, 10) gives an origin of (9, 9).
    std::unique_ptr<View> marker(IOUtilities::viewAtPoint(QPointF(10, 10)));
    EXPECT_EQ(marker->frame(), QRectF(9, 9, 2, 2));
    EXPECT_EQ(marker->backgroundColor(), QColor(Qt::red));
}

TEST(ViewLayout, MoveToSuperviewKeepsThePlaceOnScreen)
{
    View root(QRectF(0, 0, 320, 480));
    auto *a = new View(QRectF(100, 50, 100, 100));
    auto *b = new View(QRectF(10, 300, 100, 100));
    root.addSubview(a);
    root.addSubview(b);
    auto *child = new View(QRectF(5, 6, 20, 20));
    a->addSubview(child);
    const QRectF before = IOUtilities::getAbsoluteFrameInView(child, &root);
    IOUtilities::moveToSuperview(child, b);
    EXPECT_EQ(child->superview(), b);
    // In the root the child sits at (100 + 5, 50 + 6) = (105, 56). Seen from b, whose origin is
    // (10, 300), that is (95, -244): a negative y is right here, as the child stays above its new
    // superview.
    EXPECT_EQ(child->frame(), QRectF(95, -244, 20, 20));
    EXPECT_EQ(IOUtilities::getAbsoluteFrameInView(child, &root), before);
    IOUtilities::empty(b);
    EXPECT_TRUE(b->subviews().empty());
}

// --- Fades ---

struct FadeRow
{
    const char *name;
    // Starts the fade under test and passes the completion on, so helpers with different
    // signatures fit one table.
    std::function<void(View *, IOUtilities::Completion)> fade;
    bool hiddenBefore;
    double alphaBefore;
    // Only sets the clock steps of the test; the fade's own length is fixed inside the closure, so
    // the two must agree.
    double duration;
    double alphaAfter;
    bool completes;       // an "if needed" fade that is not needed never completes
    double completesAt;   // a fade with nothing to change completes at once
};

class Fades : public ::testing::TestWithParam<FadeRow> {};

// Looks at each fade at half time and again 0.05 s after its end. The completion notes when it was
// called, which tells a fade that ran from one that finished at once and from one that was
// skipped.
TEST_P(Fades, EndStateAndTiming)
{
    const FadeRow &row = GetParam();
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    view.setHidden(row.hiddenBefore);
    view.setAlpha(row.alphaBefore);
    // Stays empty if the completion is never called, which a plain number could not tell from a
    // call at time 0.
    std::optional<double> completedAt;
    // Must be read before the fade starts, since a fade with nothing to change may complete inside
    // the call.
    const double start = clock.now();
    row.fade(&view, [&](bool finished) {
        EXPECT_TRUE(finished);
        completedAt = clock.now();
    });
    clock.advance(row.duration / 2);
    // A strict middle exists only if the alpha moves. From 0.2 to 1, the shown value at half time
    // must lie between 0.25 and 0.95; the margins catch a jump to either end without fixing the
    // curve of the fade.
    if (row.completes && row.alphaBefore != row.alphaAfter) {
        EXPECT_GT(shownAlpha(view), std::min(row.alphaBefore, row.alphaAfter) + 0.05);
        EXPECT_LT(shownAlpha(view), std::max(row.alphaBefore, row.alphaAfter) - 0.05);
    }
    clock.advance(row.duration / 2 + 0.05);
    EXPECT_EQ(view.alpha(), row.alphaAfter);
    EXPECT_EQ(shownAlpha(view), row.alphaAfter);
    if (row.completes) {
        ASSERT_TRUE(completedAt);
        // The clock has moved 0.05 s past the end by now, yet the noted time must match the end to
        // within a millionth. The completion therefore has to run at the moment the fade ends, not
        // after the whole step.
        EXPECT_NEAR(*completedAt - start, row.completesAt, 1e-6);
        EXPECT_FALSE(view.isHidden()); // both directions unhide; a fade out ends visible at alpha 0
    } else {
        EXPECT_FALSE(completedAt);
        // A skipped fade must leave the flag alone too: a hidden view at alpha 1 stays hidden.
        EXPECT_EQ(view.isHidden(), row.hiddenBefore);
    }
}

// Two rows start from a hidden view at alpha 1 and differ only in the helper. The ordinary fade in
// unhides it and completes at time 0, while the "if needed" one does nothing and calls no
// completion.
INSTANTIATE_TEST_SUITE_P(Views, Fades, ::testing::Values(
    FadeRow{"fade_in_standard", [](View *v, auto c) { IOUtilities::fadeInWithCompletion(v, c); }, true, 0, 0.3, 1, true, 0.3},
    FadeRow{"fade_in_given_duration", [](View *v, auto c) { IOUtilities::fadeInWithDuration(v, 1.0, c); }, false, 0.2, 1.0, 1, true, 1.0},
    FadeRow{"fade_in_hidden_at_one_only_unhides", [](View *v, auto c) { IOUtilities::fadeInWithCompletion(v, c); }, true, 1, 0.3, 1, true, 0},
    FadeRow{"fade_out_standard", [](View *v, auto c) { IOUtilities::fadeOutWithCompletion(v, c); }, false, 1, 0.3, 0, true, 0.3},
    FadeRow{"fade_out_from_hidden_unhides", [](View *v, auto c) { IOUtilities::fadeOutWithDuration(v, 0.5, c); }, true, 1, 0.5, 0, true, 0.5},
    FadeRow{"fade_in_if_needed_runs", [](View *v, auto c) { IOUtilities::fadeInIfNeededWithDuration(v, 0.3, c); }, false, 0.5, 0.3, 1, true, 0.3},
    FadeRow{"fade_in_if_needed_at_one_skips", [](View *v, auto c) { IOUtilities::fadeInIfNeededWithDuration(v, 0.3, c); }, true, 1, 0.3, 1, false, 0},
    FadeRow{"fade_out_if_needed_at_zero_skips", [](View *v, auto c) { IOUtilities::fadeOutIfNeededWithDuration(v, 0.3, c); }, false, 0, 0.3, 0, false, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Fades, PlainFadeGoesToTheGivenAlpha)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    // The duration comes before the target alpha. The view starts at 1, so a value above 0.3 after
    // half of the 0.4 s shows that it has not jumped to 0.25.
    IOUtilities::fadeWithDuration(&view, 0.4, 0.25);
    clock.advance(0.2);
    EXPECT_GT(shownAlpha(view), 0.3);
    clock.advance(0.25);
    EXPECT_EQ(shownAlpha(view), 0.25);
}

struct HideRow
{
    const char *name;
    bool hiddenBefore;
    double alphaBefore;
    // The value passed to setHidden; hiddenAfter must equal it whether or not there was anything
    // to fade.
    bool hide;
    bool hiddenAfter;
    double alphaAfter;
};

class HiddenAnimated : public ::testing::TestWithParam<HideRow> {};

// A fade out by itself ends unhidden at alpha 0, so the hidden flag found after hiding is added by
// setHidden. The 0.35 s step leaves room for the 0.3 s fade, and only the state after it is
// checked.
TEST_P(HiddenAnimated, FlagFollowsTheRequestOnceTheFadeEnds)
{
    const HideRow &row = GetParam();
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 10, 10));
    view.setHidden(row.hiddenBefore);
    view.setAlpha(row.alphaBefore);
    IOUtilities::setHidden(&view, row.hide, true);
    clock.advance(0.35);
    EXPECT_EQ(view.isHidden(), row.hiddenAfter);
    EXPECT_EQ(view.alpha(), row.alphaAfter);
}

INSTANTIATE_TEST_SUITE_P(Views, HiddenAnimated, ::testing::Values(
    HideRow{"hide_visible", false, 1, true, true, 0},
    HideRow{"show_hidden_faded", true, 0, false, false, 1},
    // Nothing to fade: the flag is still set (a hidden view at alpha 1 must show when asked).
    HideRow{"show_hidden_at_full_alpha", true, 1, false, false, 1},
    HideRow{"hide_at_zero_alpha", false, 0, true, true, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// The border's width and colour hold their final values as soon as the call returns; only the
// picture dissolves, through an animation stored under the key "transition". It must be gone after
// 0.31 s.
TEST(Borders, AnimatedBorderIsSetAtOnceAndCrossDissolves)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 40, 20));
    IOUtilities::setBorderWithColor(&view, Qt::blue, true);
    EXPECT_EQ(view.layer()->borderWidth(), 1);
    EXPECT_EQ(view.layer()->borderColor(), QColor(Qt::blue));
    EXPECT_TRUE(view.layer()->animationForKey(QStringLiteral("transition")));
    clock.advance(0.31);
    EXPECT_FALSE(view.layer()->hasAnimations());
    IOUtilities::clearBorder(&view);
    EXPECT_EQ(view.layer()->borderWidth(), 0);
    EXPECT_EQ(view.layer()->borderColor().alpha(), 0);
    IOUtilities::setRounded(&view);
    // For this 40 by 20 view the radius equals half the width, not half the height. Rounding does
    // not switch clipping on.
    EXPECT_EQ(view.layer()->cornerRadius(), 20);
    EXPECT_FALSE(view.clipsToBounds());
}

// --- Layers ---

TEST(Layers, LayerAtPositionCoversItsRectInTheSuperlayer)
{
    kit::Layer parent;
    parent.setBounds(QRectF(0, 0, 100, 100));
    // With the anchor at (0, 0) the position is the top left corner. With a centred anchor the
    // same position and size would give a frame starting at (0, 0) instead of (10, 10).
    kit::Layer *layer = IOUtilities::layerAtPosition(QPointF(10, 10), QSizeF(20, 20));
    parent.addSublayer(layer);
    EXPECT_EQ(layer->frame(), QRectF(10, 10, 20, 20));
    EXPECT_EQ(layer->anchorPoint(), QPointF(0, 0));
    std::unique_ptr<kit::Layer> sized(IOUtilities::layerWithSize(QSizeF(5, 6)));
    EXPECT_EQ(sized->frame(), QRectF(0, 0, 5, 6));
}

// The layer's own opacity jumps to the end value while an animation under the key "opacity" shows
// the way there. Code that reads opacity() during a fade therefore sees the target, and only the
// presentation gives what is visible.
TEST(Layers, FadeSetsTheEndAtOnceAndShowsTheRamp)
{
    kit::testing::VirtualClock clock;
    kit::Layer layer;
    IOUtilities::fadeOut(&layer);
    EXPECT_EQ(layer.opacity(), 0);
    EXPECT_TRUE(layer.animationForKey(QStringLiteral("opacity")));
    clock.advance(0.15);
    EXPECT_GT(layer.presentation().opacity, 0.1);
    EXPECT_LT(layer.presentation().opacity, 0.9);
    clock.advance(0.16);
    EXPECT_EQ(layer.presentation().opacity, 0);
    IOUtilities::fadeIn(&layer);
    clock.advance(0.01);
    EXPECT_LT(layer.presentation().opacity, 0.2); // starts from 0 whatever was shown
    clock.advance(0.3);
    EXPECT_EQ(layer.presentation().opacity, 1);
}

struct SharpShadowRow
{
    const char *name;
    kit::Device::Class device;
    double distance;
};

class SharpShadow : public ::testing::TestWithParam<SharpShadowRow>
{
protected:
    // Runs before the test body, so the device is in place when the shadow distance is first asked
    // for.
    void SetUp() override { kit::Device::setCurrent(GetParam().device); }
};

// The offset is (-d, d), so a pad with distance 6 gets (-6, 6): left and down. The radius of 0
// gives the hard edge. The first flag means hidden, so false turns the shadow on.
TEST_P(SharpShadow, HardShadowDownLeftAtTheDevicesDistance)
{
    kit::testing::VirtualClock clock;
    const double d = GetParam().distance;
    EXPECT_EQ(KVXUtilities::getSharpShadowDistance(), d);
    kit::Layer layer;
    KVXUtilities::setSharpShadowHidden(&layer, false, false);
    EXPECT_EQ(layer.shadowOpacity(), 0.2);
    EXPECT_EQ(layer.shadowRadius(), 0);
    EXPECT_EQ(layer.shadowOffset(), QSizeF(-d, d));
    EXPECT_EQ(layer.shadowColor(), QColor(Qt::black));
    EXPECT_FALSE(layer.hasAnimations());
    KVXUtilities::setSharpShadowHidden(&layer, true, false);
    EXPECT_EQ(layer.shadowOpacity(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, SharpShadow, ::testing::Values(
    SharpShadowRow{"phone", kit::Device::Class::Phone, 3},
    SharpShadowRow{"phone4", kit::Device::Class::Phone4, 3},
    SharpShadowRow{"pad", kit::Device::Class::Pad, 6}),
    [](const auto &row) { return std::string(row.param.name); });

// The opacity goes from 0 to 0.2 in 0.6 s, looked at after 0.3 s and after 0.61 s. If the second
// call had restarted the animation at 0.3 s, it would run until 0.9 s and still be there at the
// later check.
TEST(SharpShadowAnimation, AnimatesOverSixTenthsOnlyWhenTheOpacityChanges)
{
    kit::testing::VirtualClock clock;
    kit::Layer layer;
    KVXUtilities::setSharpShadowHidden(&layer, false, true);
    EXPECT_EQ(layer.shadowOpacity(), 0.2);
    ASSERT_TRUE(layer.animationForKey(QStringLiteral("shadowOpacity")));
    clock.advance(0.3);
    EXPECT_GT(layer.presentation().shadowOpacity, 0.02);
    EXPECT_LT(layer.presentation().shadowOpacity, 0.18);
    // The second call finds the target already set: it does not restart the animation.
    KVXUtilities::setSharpShadowHidden(&layer, false, true);
    clock.advance(0.31);
    EXPECT_FALSE(layer.hasAnimations());
    EXPECT_EQ(layer.presentation().shadowOpacity, 0.2);
    // Once the animation is over, asking for the same state must not add a new one either.
    KVXUtilities::setSharpShadowHidden(&layer, false, true);
    EXPECT_FALSE(layer.hasAnimations());
}

// --- Touches ---

class Touches : public ::testing::Test
{
protected:
    // The tests add their views to the root view, so the window needs one first.
    void SetUp() override { window.setRootView(new View); }

    // Members are constructed in the order of declaration: virtual time is in force before the
    // window exists, and the window exists before the driver that is given it. Destruction runs
    // the other way round.
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
};

TEST_F(Touches, TransparentViewAndItsSubviewsLetTouchesThrough)
{
    int below = 0;
    int onTop = 0;
    View *under = new View(QRectF(0, 0, 200, 200));
    window.rootView()->addSubview(under);
    IOUtilities::setTapAction(under, [&](kit::GestureRecognizer &) { ++below; });
    auto *overlay = new TransparentTouchView(QRectF(0, 0, 200, 200));
    auto *button = new View(QRectF(50, 50, 100, 100));
    overlay->addSubview(button);
    IOUtilities::setTapAction(button, [&](kit::GestureRecognizer &) { ++onTop; });
    // Added last, the overlay lies above the lower view, and the point (100, 100) is inside the
    // overlay, its button and the view below. Only letting the whole overlay subtree through can
    // bring the tap to the bottom.
    window.rootView()->addSubview(overlay);

    driver.tap(QPointF(100, 100));
    EXPECT_EQ(below, 1);
    EXPECT_EQ(onTop, 0);
    EXPECT_EQ(window.view()->hitTest(QPointF(100, 100)), under);
    EXPECT_FALSE(overlay->isHidden()); // still shown
}

TEST_F(Touches, TapActionSwitchesInteractionOn)
{
    int taps = 0;
    auto *label = new View(QRectF(0, 0, 100, 40));
    // Interaction is switched off first, so the tap can only arrive if setTapAction switches it on
    // again.
    label->setUserInteractionEnabled(false);
    window.rootView()->addSubview(label);
    auto *tap = IOUtilities::setTapAction(label, [&](kit::GestureRecognizer &) { ++taps; });
    EXPECT_EQ(tap->view(), label);
    EXPECT_TRUE(label->isUserInteractionEnabled());
    driver.tap(label);
    EXPECT_EQ(taps, 1);
}

struct PressRow
{
    const char *name;
    double minimum; // negative: left at its default
    double held;
    kit::GestureRecognizer::State last;
};

// Touches is already a gtest Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in Test as a base a second time.
class PressDuration : public Touches, public ::testing::WithParamInterface<PressRow> {};

// Began is reported at touch down whatever the minimum is. The length counts only at touch up,
// where the press ends as Ended or Cancelled, so a handler that acts on Began must be ready for a
// later cancel.
TEST_P(PressDuration, BeginsOnTouchDownAndJudgesTheLengthOnTouchUp)
{
    const PressRow &row = GetParam();
    auto *target = new View(QRectF(0, 0, 100, 100));
    window.rootView()->addSubview(target);
    std::vector<kit::GestureRecognizer::State> states;
    auto *press = new TouchDownUpGestureRecognizer([&](kit::GestureRecognizer &g) { states.push_back(g.state()); });
    if (row.minimum >= 0)
        press->setMinimumPressDuration(row.minimum);
    target->addGestureRecognizer(press);
    // Time passes between attaching the recogniser and touching. Measured from its creation, the
    // press of 0.5 s would count as 2.5 s and pass the minimum of 1.
    clock.advance(2);

    window.touchBegan(QPointF(50, 50));
    // An assertion that stops the test, because the next line reads the first element.
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], kit::GestureRecognizer::State::Began);
    EXPECT_EQ(press->touchDownStartDate(), kit::Clock::shared().currentDateTime());
    clock.advance(row.held);
    window.touchEnded(QPointF(50, 50));
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[1], row.last);
}

using State = kit::GestureRecognizer::State;
// The minimum itself is long enough: 0.5 s held against 0.5 s ends as Ended, so the comparison has
// to include equality.
INSTANTIATE_TEST_SUITE_P(Presses, PressDuration, ::testing::Values(
    PressRow{"default_recognises_a_tap", -1, 0.05, State::Ended},
    PressRow{"short_is_cancelled", 1.0, 0.5, State::Cancelled},
    PressRow{"exactly_the_minimum_is_recognised", 0.5, 0.5, State::Ended},
    PressRow{"longer_is_recognised", 0.5, 2.0, State::Ended}),
    [](const auto &row) { return std::string(row.param.name); });

// The first press of 1.5 s passes the minimum of 1 s and the second of 0.5 s does not. A start
// time kept from the first press would make the second 1.5 + 3 + 0.5 = 5 s long and let it
// through.
TEST_F(Touches, SecondPressIsJudgedFromItsOwnTouchDown)
{
    auto *target = new View(QRectF(0, 0, 100, 100));
    window.rootView()->addSubview(target);
    std::vector<State> states;
    auto *press = new TouchDownUpGestureRecognizer([&](kit::GestureRecognizer &g) { states.push_back(g.state()); });
    press->setMinimumPressDuration(1);
    target->addGestureRecognizer(press);
    driver.longPress(QPointF(50, 50), 1.5);
    clock.advance(3);
    driver.longPress(QPointF(50, 50), 0.5);
    EXPECT_EQ(states, (std::vector<State>{State::Began, State::Ended, State::Began, State::Cancelled}));
}

// --- Controllers ---

TEST(ControllerHelpers, EmptyTakesEveryChildAndItsViewAway)
{
    auto parent = std::make_shared<kit::ViewController>();
    // Weak pointers watch the children without keeping them alive, so expiry proves that no owner
    // is left.
    std::vector<std::weak_ptr<kit::ViewController>> kids;
    // Three children rather than one, since removing entries from a list while walking over it can
    // skip some.
    for (int i = 0; i < 3; ++i) {
        auto child = std::make_shared<kit::ViewController>();
        parent->addChildViewController(child);
        parent->view()->addSubview(child->view());
        // Completes the attachment after the child has been added and its view is in place. The
        // local shared pointer ends with each pass, so the child then lives on through its parent.
        child->didMoveToParentViewController(parent.get());
        kids.push_back(child);
    }
    IOUtilities::empty(parent.get());
    EXPECT_TRUE(parent->childViewControllers().empty());
    EXPECT_TRUE(parent->view()->subviews().empty());
    for (const auto &kid : kids)
        EXPECT_TRUE(kid.expired());
}

} // namespace
