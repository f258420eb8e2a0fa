// View effects at virtual time: the chained bounce and shakes step by step, the wobble and the pop
// on the layer, glows and thin shadows, the pulsing halo's settings and the shape with its sharp
// shadow (also drawn, on phone and pad).
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "kit/foundation/Device.h"
#include "kit/layers/PulsingHaloLayer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/animation/AnimationGroup.h"
#include "kit/animation/KeyframeAnimation.h"
#include "kit/testing/VirtualClock.h"
#include "toolkit/graphics/LayerKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include <gtest/gtest.h>
#include <QtMath>
#include <cmath>
#include <optional>

namespace {

using kit::View;

// Slack for values that come out of trigonometry, interpolation or summed clock steps; settings
// that are simply stored are compared exactly.
constexpr double kTolerance = 1e-6;

// The transform each step of a chained effect leaves in the model, and when it was set.
struct StepLog
{
    // Filled together with the times below, so an index names the same step in both.
    std::vector<QTransform> transforms;
    std::vector<double> times;
};

// Runs the clock in small steps, noting every new model transform of the view.
StepLog watchSteps(kit::testing::VirtualClock &clock, View &view, double seconds)
{
    // A step the effect sets during its own call is already in the starting value and so never
    // appears in the log: a four-step bounce gives three entries, and the caller checks the first
    // step itself. Two equal transforms in a row would count as one step.
    StepLog log;
    QTransform last = view.transform();
    // A change is noticed at the end of the 5 ms slice it falls in, so a logged time can be late
    // by up to 0.005 s. The time checks therefore allow 0.006. Steps closer together than a slice
    // would merge into one entry.
    for (double t = 0; t < seconds; t += 0.005) {
        clock.advance(0.005);
        if (view.transform() != last) {
            last = view.transform();
            log.transforms.push_back(last);
            log.times.push_back(clock.now());
        }
    }
    return log;
}

// The length of the transformed x unit vector, which a rotation leaves alone: at scale 1.3 and -12
// degrees, m11 is about 1.272 and m12 about -0.270, whose hypotenuse is 1.3 again. Vertical scale
// and translation are not seen.
double scaleOf(const QTransform &t) { return std::hypot(t.m11(), t.m12()); }
// An even scale cancels out in the quotient, so the angle can be read from an enlarged view too.
// Results lie between -180 and 180 degrees.
double degreesOf(const QTransform &t) { return qRadiansToDegrees(std::atan2(t.m12(), t.m11())); }

TEST(Bounce, FourTenthSecondStepsEndingAtScaleOne)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 50, 50));
    // Stays empty until the completion runs, which tells "never called" from any time it could
    // report.
    std::optional<double> doneAt;
    const double start = clock.now();
    KVXUtilities::bounceWithCompletion(&view, [&](bool finished) {
        EXPECT_TRUE(finished);
        doneAt = clock.now();
    });
    // The first step is set at once; the others when the one before ends.
    EXPECT_NEAR(scaleOf(view.transform()), 1.4, kTolerance);
    // Watches beyond the 0.4 s the chain needs, so an unwanted fifth step would be counted as
    // well.
    const StepLog log = watchSteps(clock, view, 0.5);
    ASSERT_EQ(log.transforms.size(), 3u);
    EXPECT_NEAR(scaleOf(log.transforms[0]), 0.9, kTolerance);
    EXPECT_NEAR(scaleOf(log.transforms[1]), 1.2, kTolerance);
    EXPECT_TRUE(log.transforms[2].isIdentity());
    // Entry 0 is the second step, due at 0.1 s; the entries after it are due at 0.2 and 0.3 s.
    for (size_t i = 0; i < log.times.size(); ++i)
        EXPECT_NEAR(log.times[i] - start, 0.1 * double(i + 1), 0.006);
    ASSERT_TRUE(doneAt);
    // Taken inside the callback rather than by polling, so it can be held to the tight tolerance.
    EXPECT_NEAR(*doneAt - start, 0.4, kTolerance);
    EXPECT_TRUE(view.layer()->presentation().transform.isIdentity());
}

TEST(Bounce, ShowsTheScaleGrowingDuringTheFirstStep)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 50, 50));
    KVXUtilities::bounce(&view);
    clock.advance(0.05);
    // The model already holds 1.4 here, so only the presentation can show the growth. Halfway
    // through the 0.1 s step an even pace would give 1.2; the bounds leave room for easing.
    const double shown = scaleOf(view.layer()->presentation().transform);
    EXPECT_GT(shown, 1.1);
    EXPECT_LT(shown, 1.35);
}

TEST(Jiggle, SevenStepsOfEightHundredthsRotatingWhatTheStepBeforeLeft)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 50, 50));
    const double start = clock.now();
    KVXUtilities::jiggle(&view);
    // The first of the seven steps is in place before the clock moves.
    EXPECT_NEAR(degreesOf(view.transform()), -12, 1e-4);
    EXPECT_NEAR(scaleOf(view.transform()), 1.3, kTolerance);
    const StepLog log = watchSteps(clock, view, 0.7);
    ASSERT_EQ(log.transforms.size(), 6u);
    // Totals after each step, not the turns themselves: from -12 the view turns by +12, -8, +8, -4
    // and +4.
    const double angles[] = {0, -8, 0, -4, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(degreesOf(log.transforms[i]), angles[i], 1e-4) << "step " << i + 2;
        EXPECT_NEAR(scaleOf(log.transforms[i]), 1.3, kTolerance) << "the enlargement stays";
    }
    // The last step differs from the one before only in scale, 1.3 back to 1, which is enough for
    // the log to notice it.
    EXPECT_TRUE(log.transforms[5].isIdentity());
    EXPECT_NEAR(log.times.back() - start, 6 * 0.08, 0.006);
    clock.advance(0.1);
    EXPECT_FALSE(view.layer()->hasAnimations()); // the seventh step ended at 0.56 s
}

struct ShakeRow
{
    const char *name;
    // 0 moves along x; every other value, negative ones included, moves along y.
    int direction;
    // Seconds per step. Rows holding the default constant are run through the call that leaves the
    // duration out.
    double step;
};

class SidewaysShake : public ::testing::TestWithParam<ShakeRow> {};

TEST_P(SidewaysShake, FiveStepsAlongOneAxisOnly)
{
    const ShakeRow &row = GetParam();
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 50, 50));
    const double start = clock.now();
    // An exact comparison of doubles works because those rows store the constant itself, not a
    // computed value.
    if (row.step == KVXUtilities::kJiggleStepDuration)
        KVXUtilities::jiggleWithDirection(&view, row.direction);
    else
        KVXUtilities::jiggleWithDirection(&view, row.direction, row.step);
    // The first step is set by the call and missing from the log, so it is put in front before the
    // clock moves.
    std::vector<QTransform> steps{view.transform()};
    // One step longer than the five expected, to catch a sixth.
    const StepLog log = watchSteps(clock, view, 6 * row.step);
    steps.insert(steps.end(), log.transforms.begin(), log.transforms.end());
    ASSERT_EQ(steps.size(), 5u);
    // Offsets from the resting place, not from the step before: the move from -4 to 4 covers 8
    // points.
    const double distances[] = {-4, 4, -2, 2, 0};
    for (int i = 0; i < 5; ++i) {
        const QPointF moved(steps[i].dx(), steps[i].dy());
        const QPointF expected = row.direction == 0 ? QPointF(distances[i], 0) : QPointF(0, distances[i]);
        EXPECT_EQ(moved, expected) << "step " << i + 1;
    }
    // The fifth step starts once four have ended: 0.32 s at the default 0.08, 0.2 s at 0.05.
    EXPECT_NEAR(log.times.back() - start, 4 * row.step, 0.006);
}

INSTANTIATE_TEST_SUITE_P(Directions, SidewaysShake, ::testing::Values(
    ShakeRow{"along_x", 0, KVXUtilities::kJiggleStepDuration},
    ShakeRow{"any_other_is_y", 1, KVXUtilities::kJiggleStepDuration},
    ShakeRow{"negative_is_y_too", -3, 0.05}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Wobble, RepeatsEveryFourPointFiveSixSecondsUnderItsKey)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 50, 50));
    KVXUtilities::startJiggling(&view);
    auto group = std::dynamic_pointer_cast<kit::AnimationGroup>(view.layer()->animationForKey(QStringLiteral("jiggle")));
    ASSERT_TRUE(group);
    // Seven gaps of 0.08 s between the eight keys make 0.56 s, and the rest adds 4 s.
    EXPECT_NEAR(group->duration(), 4.56, kTolerance);
    EXPECT_EQ(group->repeatCount(), kit::Animation::repeatForever);
    // The keyframes, evaluated exactly: 0, -3, 3, -2, 2, -1, 1, 0 degrees every 0.08 s, then rest.
    const double keyDegrees[] = {0, -3, 3, -2, 2, -1, 1, 0};
    // The group is applied straight to a fresh state at a chosen time, without the clock, so each
    // key is hit exactly and nothing carries over from the key before.
    for (int i = 0; i < 8; ++i) {
        kit::LayerState state;
        group->apply(state, kit::LayerState(), 0.08 * i);
        EXPECT_NEAR(degreesOf(state.transform), keyDegrees[i], 1e-6) << "key " << i;
    }
    kit::LayerState resting;
    // 2 s lies inside the rest, which runs from 0.56 to 4.56 s.
    group->apply(resting, kit::LayerState(), 2.0);
    EXPECT_TRUE(resting.transform.isIdentity());
    // On screen (sampled at the display's frames): each cycle wobbles, then rests for 4 s.
    auto extremes = [&](double seconds) {
        // Starting from zero means the range always contains 0, so a motionless view gives exactly
        // 0 and 0.
        std::pair<double, double> range{0, 0};
        for (double t = 0; t < seconds; t += 1.0 / 120) {
            clock.advance(1.0 / 120);
            const double degrees = degreesOf(view.layer()->presentation().transform);
            range = {std::min(range.first, degrees), std::max(range.second, degrees)};
        }
        return range;
    };
    const auto first = extremes(0.6);
    // A peak can fall between two frames, so the sampled extreme may stay short of 3 degrees;
    // hence the wide margin.
    EXPECT_NEAR(first.first, -3, 0.5);
    EXPECT_NEAR(first.second, 3, 0.5);
    // The three calls share one clock, so this one covers 0.6 to 4.5 s, wholly within the rest.
    // Changing one length shifts the windows after it.
    const auto rest = extremes(3.9);
    EXPECT_NEAR(rest.first, 0, 1e-6);
    EXPECT_NEAR(rest.second, 0, 1e-6);
    const auto second = extremes(0.6); // 4.5 s to 5.1 s: the next cycle
    EXPECT_NEAR(second.first, -3, 0.5);
    EXPECT_NEAR(second.second, 3, 0.5);
    // It repeats forever, so no amount of clock time would end it; it has to be removed by its
    // key.
    view.layer()->removeAnimationForKey(QStringLiteral("jiggle"));
    EXPECT_FALSE(view.layer()->hasAnimations());
}

struct PopRow
{
    const char *name;
    kit::Device::Class device;
    // Growth is in points, so the scale depends on the width: 10 points on 100 give 1.1 on a
    // phone, 20 give 1.2 on a pad.
    double peak; // for a view 100 points wide
};

class Pop : public ::testing::TestWithParam<PopRow>
{
protected:
    // The current device is global state that the pop's size depends on, so it is set before the
    // body runs.
    void SetUp() override { kit::Device::setCurrent(GetParam().device); }
};

TEST_P(Pop, GrowsByTheDevicesPointsAndBack)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 100, 40));
    KVXUtilities::popOnce(&view);
    auto pop = std::dynamic_pointer_cast<kit::KeyframeAnimation>(view.layer()->animationForKey(QStringLiteral("pop")));
    ASSERT_TRUE(pop);
    EXPECT_NEAR(pop->duration(), 0.6, kTolerance);
    // Half of the 0.6 s, where the pop is at its largest.
    clock.advance(0.3);
    EXPECT_NEAR(scaleOf(view.layer()->presentation().transform), GetParam().peak, 1e-3);
    // Brings the total to 0.61 s, just past the end, when the animation must have left the layer.
    clock.advance(0.31);
    EXPECT_FALSE(view.layer()->hasAnimations());
}

INSTANTIATE_TEST_SUITE_P(Devices, Pop, ::testing::Values(
    PopRow{"phone", kit::Device::Class::Phone, 1.1},
    PopRow{"pad", kit::Device::Class::Pad, 1.2}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(PopOnce, DoesNothingWhileAnyLayerAnimationRunsOrWithoutWidth)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 100, 40));
    KVXUtilities::startJiggling(&view);
    KVXUtilities::popOnce(&view);
    EXPECT_FALSE(view.layer()->animationForKey(QStringLiteral("pop")));
    // Clears the wobble so that the next refusal can only come from the fade.
    view.layer()->removeAllAnimations();
    IOUtilities::fadeOut(&view);
    KVXUtilities::popOnce(&view);
    EXPECT_FALSE(view.layer()->animationForKey(QStringLiteral("pop")));
    clock.advance(0.4);
    // A growth in points has no scale on a width of zero, so no animation may be added.
    View flat(QRectF(0, 0, 0, 40));
    KVXUtilities::popOnce(&flat);
    EXPECT_FALSE(flat.layer()->hasAnimations());
}

TEST(Glow, AnimatedGlowHoldsItsEndWhileTheLayerKeepsItsValue)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 40, 40));
    KVXUtilities::setShadowWithColor(&view, QColor(Qt::green), 0.3);
    EXPECT_EQ(view.layer()->shadowRadius(), 6);
    EXPECT_EQ(view.layer()->shadowOffset(), QSizeF(0, 0));
    // Radius and offset go into the layer at once, but the opacity lives only in the animation.
    EXPECT_EQ(view.layer()->shadowOpacity(), 0); // the model is left as it was
    clock.advance(1);
    // The glow took 0.3 s, so at 1 s this value is being held after the end.
    EXPECT_NEAR(view.layer()->presentation().shadowOpacity, 0.5, kTolerance);
    // Taken away without animation, the glow is gone at once, held animation and all.
    KVXUtilities::setShadowWithColor(&view, std::nullopt, 0);
    EXPECT_EQ(view.layer()->shadowRadius(), 0);
    EXPECT_EQ(view.layer()->presentation().shadowOpacity, 0);
    EXPECT_FALSE(view.layer()->hasAnimations());
}

TEST(Glow, ThinShadowAfterAnAnimatedGlowShowsAtOnce)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(0, 0, 40, 40));
    // No colour with a duration takes the glow away by animation, which has run out when the thin
    // shadow is set.
    KVXUtilities::setShadowWithColor(&view, std::nullopt, 0.2);
    clock.advance(0.5);
    KVXUtilities::setThinShadowVisible(&view, true, 0);
    // Read without moving the clock, and from the presentation: a leftover opacity animation would
    // cover the new value there while the model looked right.
    EXPECT_EQ(view.layer()->presentation().shadowOpacity, 0.25);
    EXPECT_EQ(view.layer()->shadowOffset(), QSizeF(0, 1.5));
    EXPECT_EQ(view.layer()->shadowRadius(), 2.5);
    KVXUtilities::setThinShadowVisible(&view, false, 0.4);
    EXPECT_EQ(view.layer()->shadowOpacity(), 0); // stored at once, shown over the duration
    clock.advance(0.2);
    // Halfway through the 0.4 s fade from 0.25, so some shadow must still show.
    EXPECT_GT(view.layer()->presentation().shadowOpacity, 0.05);
    clock.advance(0.21);
    EXPECT_EQ(view.layer()->presentation().shadowOpacity, 0);
}

TEST(Halo, WhiteHaloSizedAndCentredOnTheView)
{
    kit::testing::VirtualClock clock;
    View view(QRectF(40, 60, 80, 30));
    // The caller owns the returned layer. It is not added to the view's layer here, so the pointer
    // frees it.
    std::unique_ptr<kit::PulsingHaloLayer> halo(KVXUtilities::createWhitePulsingHaloLayer(&view));
    EXPECT_EQ(halo->radius(), 60);
    EXPECT_EQ(halo->fromValueForAlpha(), 1);
    EXPECT_EQ(halo->keyTimeForHalfOpacity(), 0.75);
    EXPECT_EQ(halo->animationDuration(), 1.2);
    EXPECT_EQ(halo->haloColor(), QColor(Qt::white));
    // The centre in the coordinates of the view's frame: 40 + 80 / 2 and 60 + 30 / 2.
    EXPECT_EQ(halo->position(), QPointF(80, 75));
    // It pulses: early in a cycle small and bright, late in it large and faint.
    clock.advance(0.12);
    // Copied by value at a tenth of the 1.2 s cycle, so advancing the clock does not change it.
    // The later sample is at 0.9 s, which is 0.75 of the cycle.
    const kit::LayerState early = halo->halo()->presentation();
    clock.advance(0.78);
    const kit::LayerState late = halo->halo()->presentation();
    EXPECT_LT(scaleOf(early.transform), scaleOf(late.transform));
    EXPECT_GT(early.opacity, late.opacity);
    EXPECT_NEAR(late.opacity, 0.5, 0.05); // half its start alpha at 0.75 of the cycle
}

TEST(Shape, NoPathChangesNothing)
{
    View superview(QRectF(0, 0, 200, 200));
    auto *view = new View(QRectF(10, 10, 50, 50));
    superview.addSubview(view);
    EXPECT_EQ(KVXUtilities::setShapeWithPath(view, std::nullopt), nullptr);
    EXPECT_EQ(view->layer()->mask(), nullptr);
    // The one sublayer is the view's own, so no shadow layer was slipped in.
    EXPECT_EQ(superview.layer()->sublayers().size(), 1u);
}

TEST(Shape, MaskAndShadowLayerBelowTheView)
{
    View superview(QRectF(0, 0, 200, 200));
    auto *view = new View(QRectF(10, 10, 50, 50));
    superview.addSubview(view);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 50, 50));
    // With false only the mask is set and no layer comes back; the later call leaves the argument
    // out and gets the shadow too.
    EXPECT_EQ(KVXUtilities::setShapeWithPath(view, circle, false), nullptr);
    ASSERT_NE(view->layer()->mask(), nullptr);
    kit::ShapeLayer *shadow = KVXUtilities::setShapeWithPath(view, circle);
    ASSERT_NE(shadow, nullptr);
    const auto &sublayers = superview.layer()->sublayers();
    ASSERT_EQ(sublayers.size(), 2u);
    // Earlier sublayers are drawn first, so index 0 puts the shadow behind the view.
    EXPECT_EQ(sublayers[0], shadow);
    EXPECT_EQ(sublayers[1], view->layer());
    EXPECT_EQ(shadow->frame(), view->frame());
    EXPECT_EQ(shadow->shadowOpacity(), 0.2);
    EXPECT_EQ(shadow->shadowOffset(), QSizeF(-3, 3));
    ASSERT_NE(shadow->mask(), nullptr);
    // In the shadow layer's own coordinates: moved left by the 3 points of the offset but not
    // down, so it spans x from -3 to 47 and y from 0 to 50.
    EXPECT_EQ(shadow->mask()->frame(), QRectF(-3, 0, 50, 50));
}

// A card with a border, rounding and a sharp shadow, and a shape with its sharp shadow, drawn on
// each device class: the hard shadow lies down and to the left by the device's distance.
class EffectsPicture : public OnEachDevice
{
};

TEST_P(EffectsPicture, BorderRoundingAndSharpShadows)
{
    kit::Window window(GetParam());
    auto *root = IOUtilities::fullscreenView();
    root->setBackgroundColor(QColor(250, 246, 235));
    window.setRootView(root);
    // Asked for rather than written as a number, so the sampled points below follow the device's
    // distance.
    const double d = KVXUtilities::getSharpShadowDistance();
    const double unit = window.isPad() ? 2 : 1;

    auto *card = IOUtilities::viewWithFrame(QRectF(40 * unit, 60 * unit, 200 * unit, 100 * unit));
    card->setBackgroundColor(QColor(88, 204, 2));
    IOUtilities::setRoundedWithRadius(card, 16 * unit);
    IOUtilities::setBorderWithWidth(card, 3 * unit, QColor(60, 140, 0));
    KVXUtilities::setSharpShadowHidden(card->layer(), false, false);
    root->addSubview(card);

    auto *badge = IOUtilities::viewWithFrame(QRectF(60 * unit, 220 * unit, 120 * unit, 120 * unit));
    badge->setBackgroundColor(QColor(28, 176, 246));
    // Must come before the shape is set, because the shape's shadow layer goes into the
    // superview's layer.
    root->addSubview(badge);
    QPainterPath star;
    // The path is in the badge's own coordinates, so this is the middle of its 120 unit square,
    // not a point of the window.
    const QPointF centre(60 * unit, 60 * unit);
    // Outer points at 58 and inner ones at 25 alternate every 36 degrees, giving five tips. It
    // starts at -90 degrees, which is up since y grows downwards: point 0 is (60, 2) in units.
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 ? 25 : 58) * unit;
        const double a = qDegreesToRadians(-90.0 + 36 * i);
        const QPointF p = centre + QPointF(r * std::cos(a), r * std::sin(a));
        i == 0 ? star.moveTo(p) : star.lineTo(p);
    }
    star.closeSubpath();
    ASSERT_NE(KVXUtilities::setShapeWithPath(badge, star), nullptr);

    const QImage image = window.renderImage();
    const QString name = QStringLiteral("effects_") + kit::Device::name(GetParam());
    ASSERT_TRUE(image.save(screenshotPath(name)));

    // Layout is in points and the image in pixels, so each sampled point is multiplied by this.
    const double s = window.scale();
    // Shadow below-left of the card's bottom-left corner region, card colour inside, background far off.
    const QColor background = image.pixelColor(QPoint(5, 5));
    // Halfway into the strip of shadow below the card's bottom edge at 160 units, and far enough
    // along to clear the rounded corner, whose radius is at most 32 points.
    const QColor belowCard = image.pixelColor(QPointF((40 * unit + 40) * s, (160 * unit + d / 2) * s).toPoint());
    EXPECT_LT(belowCard.lightness(), background.lightness() - 20) << "sharp shadow under the card";
    const QColor rightOfCard = image.pixelColor(QPointF((240 * unit + d / 2) * s, (110 * unit) * s).toPoint());
    EXPECT_EQ(rightOfCard, background) << "nothing to the right: the offset is (-d, d)";
    // The badge shows only inside the star: its corner is background (or shadow), its middle blue.
    const QColor middle = image.pixelColor(QPointF((120 * unit) * s, (280 * unit) * s).toPoint());
    EXPECT_GT(middle.blue(), 200);
    // Five units inside the badge's top right corner, about 78 units from its centre and so beyond
    // the star's tips at 58. Red tells the two apart best: the badge colour has 28, the background
    // 250.
    const QColor corner = image.pixelColor(QPointF((175 * unit) * s, (225 * unit) * s).toPoint());
    EXPECT_LT(corner.blue(), 240);
    EXPECT_GT(corner.red(), 200);
}

INSTANTIATE_TEST_SUITE_P(Devices, EffectsPicture,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
