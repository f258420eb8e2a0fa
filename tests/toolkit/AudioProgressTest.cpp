// The audio bar at virtual time: a run grows it to the screen's width, fades it and resets it;
// a new run or a stop interrupts what runs.
#include "kit/foundation/Device.h"
#include "kit/testing/VirtualClock.h"
#include "toolkit/bars/AudioProgressView.h"

#include <gtest/gtest.h>

namespace {

// The presentation layer holds what is on screen at the clock's present moment, partway through an
// animation; frame() and alpha() hold the values set on the view. The tests compare the two on
// purpose.
double shownWidth(const kit::View &view) { return view.layer()->presentation().bounds.width(); }
double shownAlpha(const kit::View &view) { return view.layer()->presentation().opacity; }

struct AudioBar : ::testing::Test
{
    kit::testing::VirtualClock clock;
    kit::View screen{QRectF(QPointF(), kit::Device::screenSize())};
    AudioProgressView *bar = nullptr;
    double full = kit::Device::screenSize().width();

    void SetUp() override
    {
        // Starts with no width, so a full bar can only come from a run.
        bar = new AudioProgressView(QRectF(0, 100, 0, 1));
        screen.addSubview(bar);
    }
};

TEST_F(AudioBar, GrowsOverTheSoundThenFadesAndResets)
{
    EXPECT_EQ(bar->frame().width(), 0);
    EXPECT_EQ(bar->backgroundColor(), QColor(Qt::white));
    bar->animateProgressWithDuration(2);
    clock.advance(1);
    EXPECT_NEAR(shownWidth(*bar), full / 2, 1);
    // 2.01 s in all: the 2 s run has ended, but the fade has barely begun, so the bar is full and
    // still above 0.9.
    clock.advance(1.01);
    EXPECT_EQ(shownWidth(*bar), full);
    EXPECT_GT(shownAlpha(*bar), 0.9);
    clock.advance(0.15);
    EXPECT_LT(shownAlpha(*bar), 0.9) << "fading";
    clock.advance(0.2);
    EXPECT_EQ(bar->frame().width(), 0);
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_FALSE(bar->layer()->hasAnimations());
}

TEST_F(AudioBar, ANewRunRestartsFromNothingAndTheOldEndNeverFades)
{
    bar->animateProgressWithDuration(2);
    clock.advance(1.5);
    bar->animateProgressWithDuration(2);
    EXPECT_EQ(shownWidth(*bar), 0);
    EXPECT_EQ(bar->alpha(), 1);
    // 2.3 s after the first start, when that run would have been fading, but only 0.8 s into the
    // second.
    clock.advance(0.8); // past the first run's end and its fade
    EXPECT_EQ(shownAlpha(*bar), 1);
    EXPECT_GT(shownWidth(*bar), 0);
    EXPECT_LT(shownWidth(*bar), full);
}

TEST_F(AudioBar, ANewRunDuringTheFadeShowsTheBarAgain)
{
    bar->animateProgressWithDuration(1);
    // 0.15 s past the end of a 1 s run lands inside the fade.
    clock.advance(1.15);
    ASSERT_LT(shownAlpha(*bar), 1);
    bar->animateProgressWithDuration(1);
    EXPECT_EQ(shownAlpha(*bar), 1);
    clock.advance(0.5);
    EXPECT_EQ(shownAlpha(*bar), 1);
    EXPECT_NEAR(shownWidth(*bar), full / 2, 1);
}

TEST_F(AudioBar, StopLeavesNoAnimationAndNoLaterFade)
{
    bar->animateProgressWithDuration(2);
    clock.advance(0.5);
    bar->stopAnimation();
    EXPECT_FALSE(bar->layer()->hasAnimations());
    EXPECT_EQ(shownWidth(*bar), full) << "the set width shows once the run is gone";
    bar->resetProgress();
    // Passes the moment when the stopped run would have ended, 1.5 s after the stop.
    clock.advance(3);
    EXPECT_EQ(bar->frame().width(), 0);
    EXPECT_EQ(bar->alpha(), 1);
}

} // namespace
