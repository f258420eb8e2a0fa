// The check-mark badge, the success mark and the loading dots, run on the virtual clock to the
// states their animations end in.
#include "kit/foundation/Device.h"
#include "kit/foundation/DisplayLink.h"
#include "kit/testing/VirtualClock.h"
#include "toolkit/controls/CheckButtonView.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/controls/LoadingDotsView.h"
#include "toolkit/controls/SuccessView.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Absolute bound for values read when nothing is moving: before the clock first advances, or once
// the animation has run out.
constexpr double kTolerance = 1e-6;
// Read just after a step ended, when the next step has begun to move (ease in: barely).
constexpr double kStepTolerance = 0.02;

// The three readers below use the layer's presentation state, so they give the value on screen in
// mid-animation, where alpha() on the view itself is used for the set value. Taking m11 as the
// scale holds only while the transform has no rotation.
double scaleOf(const kit::View *view) { return view->layer()->presentation().transform.m11(); }
double shownAlpha(const kit::View *view) { return view->layer()->presentation().opacity; }
double shownLift(const kit::View *view) { return view->layer()->presentation().transform.dy(); }

// --- Check-mark badge.

TEST(CheckButton, RingAroundACentredCheckMarkHiddenUntilShown)
{
    // Size 20 and border 1 give a ring of 20 + 1 = 21 with radius 21 / 2 = 10.5; the check mark
    // keeps its 20 and sits in by 1 / 2 = 0.5 on each side.
    CheckButtonView badge(20, 1, QColor(180, 123, 78));
    EXPECT_EQ(badge.frame(), QRectF(0, 0, 21, 21));
    EXPECT_EQ(badge.alpha(), 0);
    EXPECT_EQ(badge.border()->frame(), QRectF(0, 0, 21, 21));
    EXPECT_EQ(badge.border()->layer()->cornerRadius(), 10.5);
    EXPECT_EQ(badge.border()->backgroundColor(), QColor(180, 123, 78));
    EXPECT_EQ(badge.imageView()->frame(), QRectF(0.5, 0.5, 20, 20));
    EXPECT_FALSE(badge.imageView()->image().isNull());
}

TEST(CheckButton, PadsShowTheLargerCheckMark)
{
    // The picture is held by value because the badge is a temporary that is gone at the end of the
    // statement. It has to be taken before the device switches to the pad.
    const kit::Image phone = CheckButtonView(20, 1, Qt::black).imageView()->image();
    kit::Device::setCurrent(kit::Device::Class::Pad);
    const kit::Image pad = CheckButtonView(28, 1, Qt::black).imageView()->image();
    EXPECT_GT(pad.size().width(), phone.size().width());
}

struct AppearCase
{
    const char *name;
    bool appear;
    // Also fixes the starting alpha, which the test sets to 1 - endAlpha.
    double endAlpha;
};

class CheckButtonAppear : public ::testing::TestWithParam<AppearCase> {};

TEST_P(CheckButtonAppear, GrowsFromATenthToFullSizeEitherWay)
{
    kit::testing::VirtualClock clock;
    CheckButtonView badge(20, 1, Qt::black);
    // Start at the opposite alpha (0 for appear, 1 for disappear), so that the final alpha can
    // only come from the animation.
    badge.setAlpha(1 - GetParam().endAlpha);
    badge.animateAppear(GetParam().appear, 0.2);
    EXPECT_NEAR(scaleOf(&badge), 0.1, kTolerance);
    clock.advance(0.1);
    // An even pace would stand at 0.1 + 0.9 / 2 = 0.55 after half of the 0.2 s.
    EXPECT_GT(scaleOf(&badge), 0.55); // ease out: more than half the growth in the first half
    EXPECT_LT(scaleOf(&badge), 1);
    // 0.1 + 0.11 = 0.21 s, just past the end of the 0.2 s run.
    clock.advance(0.11);
    EXPECT_NEAR(scaleOf(&badge), 1, kTolerance);
    EXPECT_NEAR(shownAlpha(&badge), GetParam().endAlpha, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(FeedbackViews, CheckButtonAppear, ::testing::Values(
    AppearCase{"appear", true, 1}, AppearCase{"disappear", false, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Success mark.

TEST(Success, CentredInTheViewAndHidden)
{
    kit::View screen(QRectF(0, 0, 320, 568));
    SuccessView success(100, &screen);
    // Centred in the screen: (320 - 100) / 2 = 110 and (568 - 100) / 2 = 234.
    EXPECT_EQ(success.frame(), QRectF(110, 234, 100, 100));
    EXPECT_EQ(success.alpha(), 0);
    // The constructor takes the view only to centre in it; adding the mark as a subview is left to
    // the caller.
    EXPECT_EQ(success.superview(), nullptr);
    EXPECT_EQ(success.imageView()->frame(), QRectF(0, 0, 100, 100));
    EXPECT_FALSE(success.imageView()->image().isNull());
}

TEST(Success, PopsInThenFadesOutAndTheScreenGoesOnAtTheEnd)
{
    kit::testing::VirtualClock clock;
    kit::View screen(QRectF(0, 0, 375, 667));
    auto *success = new SuccessView(100, &screen);
    screen.addSubview(success);
    int goneOn = 0;
    // The fade out starts inside the completion of the pop in, so the two run back to back: 0 to
    // 0.6 s, then 0.6 to 1.2 s.
    success->animateAppear(true, 0.6, [&](bool) {
        // A finished call adds 1 and an interrupted one 100, so a total of exactly 1 means one
        // call that ran to its end; a repeated call would give 2.
        success->animateAppear(false, 0.6, [&](bool finished) { goneOn += finished ? 1 : 100; });
    });
    EXPECT_NEAR(scaleOf(success), 0.8, kTolerance);
    // The fade out is already about 0.01 s old here, hence the wider tolerance on the next two
    // checks.
    clock.advance(0.61);
    EXPECT_NEAR(scaleOf(success), 1, kStepTolerance);
    EXPECT_NEAR(shownAlpha(success), 1, kStepTolerance);
    clock.advance(0.3);
    EXPECT_GT(shownAlpha(success), 0);
    EXPECT_LT(shownAlpha(success), 1);
    EXPECT_EQ(goneOn, 0);
    // 0.61 + 0.3 + 0.31 = 1.22 s, past the end of both runs.
    clock.advance(0.31);
    EXPECT_NEAR(scaleOf(success), 0.8, kTolerance);
    EXPECT_NEAR(shownAlpha(success), 0, kTolerance);
    EXPECT_EQ(goneOn, 1);
}

TEST(Success, TheScreensSequenceInOneCall)
{
    kit::testing::VirtualClock clock;
    kit::View screen(QRectF(0, 0, 375, 667));
    auto *success = new SuccessView(100, &screen);
    screen.addSubview(success);
    bool done = false;
    success->animateSuccessWithCompletion([&](bool) { done = true; });
    // Brackets the end of the sequence: not done at 1.1 s, done by 1.21 s.
    clock.advance(1.1);
    EXPECT_FALSE(done);
    clock.advance(0.11);
    EXPECT_TRUE(done);
    EXPECT_EQ(success->alpha(), 0);
}

// --- Loading dots.

std::unique_ptr<LoadingDotsView> makeDots(const QRectF &frame, int count, double minAlpha = 0.4, double maxAlpha = 1)
{
    auto dots = std::make_unique<LoadingDotsView>(frame);
    dots->setNumberOfDots(count);
    dots->setMinAlpha(minAlpha);
    dots->setMaxAlpha(maxAlpha);
    // Length of one step. The clock advances in the dot tests are counted in it, so changing it
    // shifts what they see.
    dots->setAnimationDuration(0.6);
    // Lays out the dots from the values set above, so it comes after them. The row stays hidden
    // until a test calls show().
    dots->build();
    return dots;
}

// The index of the one dot shown dimmed, -1 when none or several are.
int dimmedDot(const LoadingDotsView &view)
{
    int found = -1;
    // A dot counts as dimmed when it is more than 0.05 below the resting alpha, which leaves room
    // for the slight movement just after a step begins.
    for (int i = 0; i < view.dotViews().size(); ++i)
        if (shownAlpha(view.dotViews()[i]) < view.maxAlpha() - 0.05) {
            // A second dimmed dot makes the answer -1, so two cycles running at once fail the test
            // instead of passing on the first match.
            if (found >= 0)
                return -1;
            found = i;
        }
    return found;
}

struct LayoutCase
{
    const char *name;
    QRectF frame;
    int count;
    // Expected left edges of the dots, in row order.
    QList<double> xs;
};

class DotLayout : public ::testing::TestWithParam<LayoutCase> {};

// Dots are as wide as the row is high, and the rest of the width is split between them. Four in
// 100 by 16: (100 - 4 * 16) / 3 = 12, so they start every 28. A single dot has no gap to share and
// is centred: (50 - 10) / 2 = 20.
TEST_P(DotLayout, EdgeToEdgeWithEqualGaps)
{
    auto dots = makeDots(GetParam().frame, GetParam().count);
    // The row as a whole is transparent before show(), while its dots already have their resting
    // alpha.
    EXPECT_EQ(dots->alpha(), 0);
    QList<double> xs;
    for (const kit::View *dot : dots->dotViews()) {
        xs << dot->frame().x();
        EXPECT_EQ(dot->frame().size(), QSizeF(GetParam().frame.height(), GetParam().frame.height()));
        EXPECT_EQ(dot->alpha(), 1);
        EXPECT_EQ(dot->backgroundColor(), KVXUtilities::getVeryDarkRedColor());
        EXPECT_EQ(dot->layer()->cornerRadius(), GetParam().frame.height() / 2);
    }
    // Comparing whole lists checks the number of dots too, including the empty row.
    EXPECT_EQ(xs, GetParam().xs);
}

INSTANTIATE_TEST_SUITE_P(FeedbackViews, DotLayout, ::testing::Values(
    LayoutCase{"three_in_fifty", QRectF(0, 0, 50, 10), 3, {0, 20, 40}},
    LayoutCase{"two_at_the_edges", QRectF(0, 0, 50, 10), 2, {0, 40}},
    LayoutCase{"four_in_a_hundred", QRectF(0, 0, 100, 16), 4, {0, 28, 56, 84}},
    LayoutCase{"single_dot_in_the_middle", QRectF(0, 0, 50, 10), 1, {20}},
    LayoutCase{"none", QRectF(0, 0, 50, 10), 0, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LoadingDots, PulseDimsOneDotAtATimeAlongTheRow)
{
    kit::testing::VirtualClock clock;
    auto dots = makeDots(QRectF(0, 0, 50, 10), 3);
    dots->show();
    // What shows: the first step has only just begun.
    EXPECT_NEAR(shownAlpha(dots->dotViews()[0]), 0.4, kTolerance);
    EXPECT_NEAR(shownAlpha(dots->dotViews()[1]), 1, kTolerance);
    EXPECT_NEAR(shownAlpha(dots->dotViews()[2]), 1, kTolerance);
    clock.advance(0.3);
    // By 0.3 s the row's own fade in is over, halfway through the first step.
    EXPECT_NEAR(shownAlpha(dots.get()), 1, kTolerance);
    clock.advance(0.31); // the first step has run
    EXPECT_NEAR(shownAlpha(dots->dotViews()[0]), 1, kStepTolerance);
    EXPECT_NEAR(shownAlpha(dots->dotViews()[1]), 0.4, kStepTolerance);
    EXPECT_EQ(dimmedDot(*dots), 1);
    // Then along the row and round again.
    for (int expected : {2, 0, 1, 2}) {
        // Time now stands at 0.61 s, so each further 0.6 s lands 0.01 s into a step, when one dot
        // is dimmed and the one before it is back at rest.
        clock.advance(0.6);
        EXPECT_EQ(dimmedDot(*dots), expected);
    }
}

TEST(LoadingDots, HopLiftsOneDotAtATime)
{
    kit::testing::VirtualClock clock;
    auto dots = makeDots(QRectF(0, 0, 50, 10), 3);
    dots->setLoadingType(LoadingDotsView::LoadingTypeHop);
    // Lets the colour change set off by the new type run out before the dots are shown.
    clock.advance(0.3);
    dots->show();
    // Offsets the readings, so that each 0.6 s below ends just after a step and not right on its
    // edge.
    clock.advance(0.01);
    for (int lifted : {1, 2, 0, 1}) {
        clock.advance(0.6);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(shownLift(dots->dotViews()[i]), i == lifted ? -5 : 0, kStepTolerance) << "dot " << i;
        EXPECT_NEAR(shownAlpha(dots->dotViews()[lifted]), 1, kStepTolerance);
    }
}

TEST(LoadingDots, HideStopsTheCycleAndPutsEveryDotAtRest)
{
    kit::testing::VirtualClock clock;
    auto dots = makeDots(QRectF(0, 0, 50, 10), 3, 0.1, 0.5);
    dots->setLoadingType(LoadingDotsView::LoadingTypeHop);
    dots->show();
    // 0.6 + 0.3 s: a dot is off its resting place when hide() comes.
    clock.advance(0.9); // in the middle of the second step
    dots->hide();
    // Time for five more steps, so a cycle that had not stopped would show in the checks below.
    clock.advance(3);
    for (const kit::View *dot : dots->dotViews()) {
        // Rest is the maximum alpha given to makeDots, here 0.5, not full opacity.
        EXPECT_NEAR(shownAlpha(dot), 0.5, kTolerance);
        EXPECT_TRUE(dot->layer()->presentation().transform.isIdentity());
        EXPECT_FALSE(dot->layer()->hasAnimations());
    }
    EXPECT_NEAR(shownAlpha(dots.get()), 0, kTolerance);
}

TEST(LoadingDots, NewTypeRecoloursOverAStandardFadeAndTheNextStepHops)
{
    kit::testing::VirtualClock clock;
    auto dots = makeDots(QRectF(0, 0, 50, 10), 3);
    dots->show();
    clock.advance(0.3);
    dots->setLoadingType(LoadingDotsView::LoadingTypeHop);
    // 0.15 s into the colour fade, the shown colour must be neither the old nor the new one.
    clock.advance(0.15);
    const QColor midway = dots->dotViews()[2]->layer()->presentation().backgroundColor;
    EXPECT_NE(midway, KVXUtilities::getVeryDarkRedColor());
    EXPECT_NE(midway, KVXUtilities::getLightBlueColor());
    clock.advance(0.16); // the pulse step ends; the next one is a hop
    for (const kit::View *dot : dots->dotViews())
        EXPECT_EQ(dot->layer()->presentation().backgroundColor, KVXUtilities::getLightBlueColor());
    // At 1.21 s the hop has reached the third dot: the change of type carries the cycle on from
    // where it was and does not restart it at the first dot.
    clock.advance(0.6);
    EXPECT_NEAR(shownLift(dots->dotViews()[2]), -5, kStepTolerance);
}

TEST(LoadingDots, ShowingAgainRestartsOneCycleAtTheFirstDot)
{
    kit::testing::VirtualClock clock;
    auto dots = makeDots(QRectF(0, 0, 90, 10), 5);
    dots->show();
    // In the middle of the third step (1.2 to 1.8 s), so a leftover first cycle would be out of
    // phase with the new one.
    clock.advance(1.5);
    dots->show();
    EXPECT_NEAR(shownAlpha(dots->dotViews()[0]), 0.4, kTolerance);
    // Five steps take the dimming through the row and back to the first dot.
    for (int expected : {1, 2, 3, 4, 0}) {
        clock.advance(0.6);
        EXPECT_EQ(dimmedDot(*dots), expected);
    }
}

TEST(LoadingDots, ACycleThatChangesNothingStillWaitsBetweenSteps)
{
    kit::testing::VirtualClock clock;
    // A single dot, and dots whose dimmed alpha is their resting one: the steps change nothing.
    auto single = makeDots(QRectF(0, 0, 50, 10), 1);
    // Minimum and maximum alpha are both 1, so dimming has no visible effect.
    auto flat = makeDots(QRectF(0, 0, 50, 10), 3, 1, 1);
    single->show();
    flat->show();
    clock.advance(5); // would never return if the steps followed each other without time passing
    single->hide();
    flat->hide();
    SUCCEED();
}

TEST(LoadingDots, DeletedWhileAStepThatChangesNothingIsPendingIsNotUsedAgain)
{
    // Under the address sanitizer a late step shows as a use after free.
    kit::testing::VirtualClock clock;
    auto flat = makeDots(QRectF(0, 0, 50, 10), 3, 1, 1);
    flat->show();
    // Destroys the view while its first step is still waiting on the clock; the clock is declared
    // earlier and outlives it.
    flat.reset();
    clock.advance(1);
    // No display link may stay active once the view that was stepping is gone.
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

} // namespace
