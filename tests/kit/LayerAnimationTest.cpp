// Layer animations at virtual time: timing (curves, begin, offset, speed, repeats, fills), kinds
// (basic, keyframe, spring, group), keys, delegates, path morphing and layer transitions.
#include "kit/foundation/DisplayLink.h"
#include "kit/layers/Layer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/animation/AnimationDelegate.h"
#include "kit/animation/AnimationGroup.h"
#include "kit/animation/BasicAnimation.h"
#include "kit/animation/KeyframeAnimation.h"
#include "kit/animation/SpringAnimation.h"
#include "kit/animation/Transition.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {

using kit::BasicAnimation;
using kit::FillMode;
using kit::KeyframeAnimation;
using kit::TimingFunction;

// With the default arguments and linear timing the opacity equals the seconds elapsed, which lets
// most expected values in the table be read straight off the time.
std::shared_ptr<BasicAnimation> fade(double from = 0, double to = 1, double duration = 1)
{
    auto a = BasicAnimation::make("opacity");
    a->setFromValue(from);
    a->setToValue(to);
    a->setDuration(duration);
    return a;
}

// The key path must be one that parses, as the result is dereferenced directly, and must name a
// single number such as "position.y": QVariant turns a value it cannot convert to a double into 0,
// which would look like a real reading.
double shown(const kit::Layer &layer, const QString &keyPath)
{
    return kit::KeyPath::parse(keyPath)->read(layer.presentation()).toDouble();
}

// Holds a function instead of a finished animation, so each animation is built inside the running
// test with the virtual clock already in place. The key path that is read may differ from the
// animated one: the "scale" row animates transform.scale and reads its y part.
struct TimingCase
{
    const char *name;
    std::function<std::shared_ptr<kit::Animation>()> make;
    QString keyPath;
    double at; // seconds after adding (on the 60 Hz frame grid)
    double expected;
};

class LayerTiming : public ::testing::TestWithParam<TimingCase> {};

// For a plain animation the rows follow (elapsed - begin) * speed + offset. A begin of 0.5 read at
// 0.75 gives 0.25, speed 2 at 0.25 gives 0.5, and an offset of 0.5 at 0.25 gives 0.75. Speed 0
// drops the elapsed time altogether, so 0.4 stays 0.4 even after 5 seconds.
TEST_P(LayerTiming, PresentationValueAtTheInstant)
{
    kit::testing::VirtualClock clock;
    kit::Layer layer;
    // The starting position feeds the relative rows: moving by 50 is at 100 + 25 = 125 halfway,
    // and the additive one at 100 - 10 = 90.
    layer.setPosition(QPointF(100, 100));
    layer.setOpacity(0.9); // the model: shown wherever the animation shows nothing
    layer.addAnimation(GetParam().make(), "case");
    clock.advance(GetParam().at);
    EXPECT_NEAR(shown(layer, GetParam().keyPath), GetParam().expected, 1e-4);
}

// Some rows need working out. Key times 0, 0.25, 1 at 0.55 are 0.3 into a segment of 0.75, so the
// value has fallen 0.4 from 1 to 0.6. Paced values 0, 10, 40 cover a distance of 40, so half the
// time gives 20, where even spacing would give 10. The path is 200 long, so 0.75 lies 150 along
// it, 50 down the second leg. Three discrete values hold for a third each, so 0.4 shows the
// second. Repeating 1.5 times ends, and holds, at 0.5.
INSTANTIATE_TEST_SUITE_P(Animations, LayerTiming, ::testing::Values(
    TimingCase{"linear_half", [] { return fade(); }, "opacity", 0.5, 0.5},
    TimingCase{"bezier_quarter", [] { auto a = fade(); a->setTimingFunction({0.42, 0, 0.58, 1}); return a; }, "opacity", 0.25, 0.129162},
    TimingCase{"named_ease_out_quarter", [] { auto a = fade(); a->setTimingFunction(TimingFunction::named(TimingFunction::Name::EaseOut)); return a; }, "opacity", 0.25, 0.378138},
    TimingCase{"begin_later_shows_model_before", [] { auto a = fade(); a->setBeginTime(0.5); return a; }, "opacity", 0.25, 0.9},
    TimingCase{"begin_later_fill_backwards", [] { auto a = fade(); a->setBeginTime(0.5); a->setFillMode(FillMode::Backwards); return a; }, "opacity", 0.25, 0},
    TimingCase{"begin_later_runs_late", [] { auto a = fade(); a->setBeginTime(0.5); return a; }, "opacity", 0.75, 0.25},
    TimingCase{"removed_after_end", [] { return fade(); }, "opacity", 1.5, 0.9},
    TimingCase{"fill_forwards_held", [] { auto a = fade(0, 0.3); a->setFillMode(FillMode::Forwards); a->setRemovedOnCompletion(false); return a; }, "opacity", 1.5, 0.3},
    TimingCase{"fill_forwards_but_removed", [] { auto a = fade(0, 0.3); a->setFillMode(FillMode::Forwards); return a; }, "opacity", 1.5, 0.9},
    TimingCase{"repeat_twice_second_cycle", [] { auto a = fade(); a->setRepeatCount(2); return a; }, "opacity", 1.25, 0.25},
    TimingCase{"repeat_twice_then_done", [] { auto a = fade(); a->setRepeatCount(2); return a; }, "opacity", 2.05, 0.9},
    TimingCase{"repeat_forever", [] { auto a = fade(); a->setRepeatCount(kit::Animation::repeatForever); return a; }, "opacity", 10.5, 0.5},
    TimingCase{"repeat_half_held", [] { auto a = fade(); a->setRepeatCount(1.5); a->setFillMode(FillMode::Forwards); a->setRemovedOnCompletion(false); return a; }, "opacity", 3, 0.5},
    TimingCase{"repeat_duration", [] { auto a = fade(); a->setRepeatDuration(1.5); return a; }, "opacity", 1.25, 0.25},
    TimingCase{"autoreverse_on_the_way_back", [] { auto a = fade(); a->setAutoreverses(true); return a; }, "opacity", 1.25, 0.75},
    TimingCase{"autoreverse_ends_at_start", [] { auto a = fade(0.2, 1); a->setAutoreverses(true); a->setFillMode(FillMode::Forwards); a->setRemovedOnCompletion(false); return a; }, "opacity", 2.5, 0.2},
    TimingCase{"speed_two", [] { auto a = fade(); a->setSpeed(2); return a; }, "opacity", 0.25, 0.5},
    TimingCase{"time_offset", [] { auto a = fade(); a->setTimeOffset(0.5); return a; }, "opacity", 0.25, 0.75},
    TimingCase{"speed_zero_holds_offset", [] { auto a = fade(); a->setSpeed(0); a->setTimeOffset(0.4); return a; }, "opacity", 5, 0.4},
    TimingCase{"by_value", [] { auto a = BasicAnimation::make("position.x"); a->setByValue(50); a->setDuration(1); return a; }, "position.x", 0.5, 125},
    TimingCase{"additive", [] { auto a = BasicAnimation::make("position.y"); a->setFromValue(0); a->setToValue(-20); a->setAdditive(true); a->setDuration(1); return a; }, "position.y", 0.5, 90},
    TimingCase{"rotation_z", [] { auto a = BasicAnimation::make("transform.rotation.z"); a->setFromValue(0); a->setToValue(std::numbers::pi); a->setDuration(1); return a; }, "transform.rotation.z", 0.5, std::numbers::pi / 2},
    TimingCase{"scale", [] { auto a = BasicAnimation::make("transform.scale"); a->setFromValue(1); a->setToValue(2); a->setDuration(1); return a; }, "transform.scale.y", 0.5, 1.5},
    TimingCase{"scale_xy_both_axes", [] { auto a = KeyframeAnimation::make("transform.scale.xy"); a->setValues({1, 1, 1.2, 1}); a->setKeyTimes({0, 0.8, 0.9, 1}); a->setDuration(2); return a; }, "transform.scale.x", 1.8, 1.2},
    TimingCase{"keyframe_key_times", [] { auto a = KeyframeAnimation::make("opacity"); a->setValues({0, 1, 0}); a->setKeyTimes({0, 0.25, 1}); a->setDuration(1); return a; }, "opacity", 0.15, 0.6},
    TimingCase{"keyframe_second_segment", [] { auto a = KeyframeAnimation::make("opacity"); a->setValues({0, 1, 0}); a->setKeyTimes({0, 0.25, 1}); a->setDuration(1); return a; }, "opacity", 0.55, 0.6},
    TimingCase{"keyframe_even_spacing", [] { auto a = KeyframeAnimation::make("opacity"); a->setValues({0, 1, 0.5}); a->setDuration(1); return a; }, "opacity", 0.75, 0.75},
    TimingCase{"keyframe_segment_timing", [] { auto a = KeyframeAnimation::make("opacity"); a->setValues({0, 1}); a->setTimingFunctions({TimingFunction(0.42, 0, 0.58, 1)}); a->setDuration(1); return a; }, "opacity", 0.25, 0.129162},
    TimingCase{"keyframe_discrete", [] { auto a = KeyframeAnimation::make("opacity"); a->setValues({0, 0.5, 1}); a->setCalculationMode(kit::CalculationMode::Discrete); a->setDuration(1); return a; }, "opacity", 0.4, 0.5},
    TimingCase{"keyframe_paced", [] { auto a = KeyframeAnimation::make("position.x"); a->setValues({0, 10, 40}); a->setCalculationMode(kit::CalculationMode::Paced); a->setDuration(1); return a; }, "position.x", 0.5, 20},
    TimingCase{"keyframe_cubic_passes_values", [] { auto a = KeyframeAnimation::make("position.x"); a->setValues({0, 10, 40}); a->setCalculationMode(kit::CalculationMode::Cubic); a->setDuration(1); return a; }, "position.x", 0.5, 10},
    TimingCase{"keyframe_path", [] { auto a = KeyframeAnimation::make("position"); QPainterPath p(QPointF(0, 0)); p.lineTo(100, 0); p.lineTo(100, 100); a->setPath(p); a->setDuration(1); return a; }, "position.y", 0.75, 50},
    TimingCase{"spring_physics", [] { auto a = kit::SpringAnimation::make("position.x"); a->setFromValue(0); a->setToValue(100); a->setDuration(5); return a; }, "position.x", 0.3, 100 * (1 - std::exp(-1.5) * (std::cos(std::sqrt(75.0) * 0.3) + 5 / std::sqrt(75.0) * std::sin(std::sqrt(75.0) * 0.3)))},
    TimingCase{"group_first_child", [] {
        // The first child runs from 0 to 0.5 seconds, so at 0.25 it is halfway and shows 0.5. The
        // second has not begun and must not show its starting value of 1 yet.
        auto g = kit::AnimationGroup::make();
        auto second = fade(1, 0, 0.5);
        second->setBeginTime(0.5);
        g->setAnimations({fade(0, 1, 0.5), second});
        g->setDuration(2);
        return g; }, "opacity", 0.25, 0.5},
    TimingCase{"group_second_child_begins_late", [] {
        // A child's begin time counts from the start of the group. At 0.75 the second child is
        // 0.25 into its half second, halfway from 1 down to 0.
        auto g = kit::AnimationGroup::make();
        auto second = fade(1, 0, 0.5);
        second->setBeginTime(0.5);
        g->setAnimations({fade(0, 1, 0.5), second});
        g->setDuration(2);
        return g; }, "opacity", 0.75, 0.5},
    TimingCase{"group_outlives_children", [] {
        // The child ends at 0.5, but its forwards fill keeps 0.3 showing for as long as the group
        // runs, here until 2. Without the fill the model's 0.9 would show at 1.5.
        auto g = kit::AnimationGroup::make();
        auto child = fade(0, 0.3, 0.5);
        child->setFillMode(FillMode::Forwards);
        g->setAnimations({child});
        g->setDuration(2);
        return g; }, "opacity", 1.5, 0.3},
    TimingCase{"group_cuts_children_off", [] {
        // The child wants 4 seconds and the group allows 1, so the child only gets to 1/4 = 0.25.
        // The group's own fill then holds that value, and it must still be there at 3 seconds.
        auto g = kit::AnimationGroup::make();
        g->setAnimations({fade(0, 1, 4)});
        g->setDuration(1);
        g->setFillMode(FillMode::Forwards);
        g->setRemovedOnCompletion(false);
        return g; }, "opacity", 3, 0.25}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LayerAnimation, SpringOvershootsAndSettles)
{
    // positionAt gives progress with 1 as the target, so a peak above 1.3 means overshooting by
    // more than 30 percent of the distance.
    auto spring = kit::SpringAnimation::make("position.x");
    spring->setDamping(5);
    double peak = 0;
    // Samples at 60 steps a second over two seconds, since the peak falls somewhere in between and
    // is not asked for directly.
    for (double t = 0; t < 2; t += 1.0 / 60)
        peak = std::max(peak, spring->positionAt(t));
    EXPECT_GT(peak, 1.3);
    const double settle = spring->settlingDuration();
    EXPECT_GT(settle, 1);
    // Just after the settling time the spring must be within a thousandth of its target, so an
    // animation lasting that long ends without a visible jump.
    EXPECT_LT(std::abs(spring->positionAt(settle + 0.1) - 1), 1e-3);
}

TEST(LayerAnimation, StandaloneLayersChangeAtOnce)
{
    kit::testing::VirtualClock clock;
    kit::Layer layer;
    layer.setOpacity(0.1);
    // Setting a property on a bare layer must not start an implicit animation. The count of active
    // display links covers the whole process, so 0 also shows that nothing is asking for frames.
    EXPECT_FALSE(layer.hasPresentation());
    EXPECT_FALSE(layer.hasAnimations());
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

// Events name an animation by the "id" value stored on it and not by its address, because the
// layer runs a copy and the object handed to the delegate is not the one the test made.
struct RecordingDelegate : kit::AnimationDelegate
{
    std::vector<std::string> events;
    void animationDidStart(kit::Animation &a) override { events.push_back("start " + a.value("id").toString().toStdString()); }
    void animationDidStop(kit::Animation &a, bool finished) override
    {
        events.push_back("stop " + a.value("id").toString().toStdString() + (finished ? " yes" : " no"));
    }
};

TEST(LayerAnimation, DelegateHearsStartAndStopWithFinished)
{
    kit::testing::VirtualClock clock;
    kit::Layer layer;
    RecordingDelegate delegate;
    auto a = fade(0, 1, 0.5);
    a->setDelegate(&delegate);
    a->setValue(1, "id");
    layer.addAnimation(a, "fade");
    clock.advance(0.1);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start 1"}));
    // This brings the total to exactly the duration of 0.5. The end counts as reached at that
    // instant, so the stop arrives now and not one frame later.
    clock.advance(0.4);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start 1", "stop 1 yes"}));
    // Completion also removes the animation, and with none left to run the display link has to
    // stop as well.
    EXPECT_TRUE(layer.animationKeys().isEmpty());
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

TEST(LayerAnimation, SameKeyReplacesAndTheReplacedOneStopsUnfinished)
{
    kit::testing::VirtualClock clock;
    kit::Layer layer;
    RecordingDelegate delegate;
    auto first = fade(0, 1, 1);
    first->setDelegate(&delegate);
    first->setValue(1, "id");
    auto second = fade(1, 0, 1);
    second->setDelegate(&delegate);
    second->setValue(2, "id");
    // Has no delegate, so it adds no events. It is there to show that replacing "fade" leaves
    // animations under other keys alone.
    auto other = BasicAnimation::make("position.x");
    other->setToValue(10);
    other->setDuration(2);
    layer.addAnimation(first, "fade");
    layer.addAnimation(other, "move");
    clock.advance(0.5);
    layer.addAnimation(second, "fade");
    // A replacement goes to the end of the key order instead of taking the old one's place, which
    // is why "move" now comes first.
    EXPECT_EQ(layer.animationKeys(), (QStringList{"move", "fade"}));
    EXPECT_EQ(layer.animationForKey("fade")->value("id"), 2);
    EXPECT_NE(layer.animationForKey("fade"), second); // the layer runs a copy
    // Delivers the pending stop without moving time on. The replacement has not had its first
    // frame, so no "start 2" is expected, and the opacity is still its starting value of 1.
    clock.runDue();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"start 1", "stop 1 no"}));
    EXPECT_NEAR(layer.presentation().opacity, 1, 1e-9);
}

TEST(LayerAnimation, RemovingStopsUnfinishedAndShowsTheModel)
{
    kit::testing::VirtualClock clock;
    kit::Layer layer;
    std::vector<bool> stops;
    auto a = fade(0, 1, 1);
    a->setDidStop([&](kit::Animation &, bool finished) { stops.push_back(finished); });
    layer.addAnimation(a, "a");
    // Adding the same object under a second key is allowed: each key gets its own run, and so its
    // own stop callback.
    layer.addAnimation(a, "b");
    clock.advance(0.5);
    layer.removeAnimationForKey("a");
    EXPECT_EQ(layer.animationKeys(), QStringList{"b"});
    layer.removeAllAnimations();
    // The layer's state is checked before runDue on purpose: removal takes effect at once, while
    // the stop callbacks are only looked at after pending work has run.
    EXPECT_FALSE(layer.hasAnimations());
    EXPECT_FALSE(layer.hasPresentation());
    clock.runDue();
    EXPECT_EQ(stops, (std::vector<bool>{false, false}));
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

TEST(LayerAnimation, HeldEndValueStaysOverModelChangesWithoutFrames)
{
    kit::testing::VirtualClock clock;
    kit::Layer layer;
    auto a = fade(0, 0.3, 0.5);
    a->setFillMode(FillMode::Forwards);
    a->setRemovedOnCompletion(false);
    layer.addAnimation(a, "hold");
    // One second is well past the end at 0.5, so the value on show is the held one and no further
    // frames are needed to keep it there.
    clock.advance(1);
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0); // held, not ticking
    layer.setOpacity(0.8);
    // A held animation covers the model. The new opacity of 0.8 is stored but stays hidden until
    // the animation is removed, and then shows without any time passing.
    EXPECT_NEAR(layer.presentation().opacity, 0.3, 1e-9);
    layer.removeAnimationForKey("hold");
    EXPECT_NEAR(layer.presentation().opacity, 0.8, 1e-9);
}

TEST(LayerAnimation, PathsWithTheSameStructureMorphElementByElement)
{
    kit::testing::VirtualClock clock;
    kit::ShapeLayer layer;
    // Both paths are a move followed by one line, so their elements pair up. Halfway, (0, 0) and
    // (100, 0) give (50, 0), while (0, 100) and (100, 50) give (50, 75).
    QPainterPath from(QPointF(0, 0)), to(QPointF(100, 0));
    from.lineTo(0, 100);
    to.lineTo(100, 50);
    auto a = BasicAnimation::make("path");
    a->setFromValue(QVariant::fromValue(from));
    a->setToValue(QVariant::fromValue(to));
    a->setDuration(1);
    layer.addAnimation(a, "morph");
    clock.advance(0.5);
    const QPainterPath mid = layer.presentation().path;
    // Stops the test when the count is wrong, since reading an element past the end of the path is
    // not valid.
    ASSERT_EQ(mid.elementCount(), 2);
    EXPECT_EQ(QPointF(mid.elementAt(0)), QPointF(50, 0));
    EXPECT_EQ(QPointF(mid.elementAt(1)), QPointF(50, 75));
}

TEST(LayerAnimation, PathsOfDifferentStructureSwitchAtTheMidpoint)
{
    kit::testing::VirtualClock clock;
    kit::ShapeLayer layer;
    QPainterPath line(QPointF(0, 0)), box;
    // The line has two elements and the rectangle five, so there is nothing to pair up. The path
    // then changes in one step: the old one still shows at 0.45 and the new one at 0.55.
    line.lineTo(10, 10);
    box.addRect(0, 0, 50, 50);
    auto a = BasicAnimation::make("path");
    a->setFromValue(QVariant::fromValue(line));
    a->setToValue(QVariant::fromValue(box));
    a->setDuration(1);
    layer.addAnimation(a, "morph");
    clock.advance(0.45);
    EXPECT_EQ(layer.presentation().path, line);
    clock.advance(0.1);
    EXPECT_EQ(layer.presentation().path, box);
}

TEST(LayerAnimation, PushTransitionSlidesTheOldPictureOutAndTheNewIn)
{
    kit::testing::VirtualClock clock;
    kit::Layer layer;
    layer.setFrame(QRectF(0, 0, 40, 20));
    layer.setBackgroundColor(Qt::red);
    auto push = kit::Transition::make();
    push->setType(kit::Transition::Type::Push);
    push->setSubtype(kit::Transition::Subtype::FromRight);
    push->setDuration(1);
    layer.addAnimation(push, "push");
    // Must come after the transition is added: the red picture on show at that moment is the one
    // that slides out, and the change to blue is what slides in.
    layer.setBackgroundColor(Qt::blue);
    // Halfway through, a 40 wide layer has moved by 20. Columns 0 to 19 show the right half of the
    // old picture and 20 to 39 the left half of the new, so 5 and 35 lie well inside each.
    clock.advance(0.5);
    const QImage mid = layer.renderImage(1);
    EXPECT_EQ(mid.pixelColor(5, 10), QColor(Qt::red)); // the old half still on the left
    EXPECT_EQ(mid.pixelColor(35, 10), QColor(Qt::blue)); // the new one coming in from the right
    // The total is now 1.1 seconds, past the end. The transition must leave no sublayers behind,
    // and the left side has to show the new colour.
    clock.advance(0.6);
    EXPECT_TRUE(layer.sublayers().empty());
    EXPECT_EQ(layer.renderImage(1).pixelColor(5, 10), QColor(Qt::blue));
}

TEST(LayerAnimation, ANewVirtualClockForgetsAnimationsOfTheOldOne)
{
    // Declared outside the inner block so that it outlives the first clock, which is destroyed
    // while the endless animation is still running on the layer.
    kit::Layer layer;
    {
        kit::testing::VirtualClock clock;
        auto a = fade();
        a->setRepeatCount(kit::Animation::repeatForever);
        layer.addAnimation(a, "forever");
        clock.advance(0.5);
    }
    kit::testing::VirtualClock clock;
    layer.addAnimation(fade(0, 1, 0.5), "short");
    // The endless animation of the old clock must be gone from the keys as soon as one is added
    // under the new clock.
    EXPECT_EQ(layer.animationKeys(), QStringList{"short"});
    // 0.6 is past the short animation's end at 0.5. A leftover endless one would still keep a
    // display link active here.
    clock.advance(0.6);
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

} // namespace
