// The ring label: the drawn progress at virtual time under its curve, duration and delay, the
// text callback on every drawn change (and only then), clamping, and what a ring looks like.
#include "kit/controls/CircularProgressLabel.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class CircularProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        label = new kit::CircularProgressLabel(QRectF(10, 10, 80, 80));
        root = new kit::View;
        root->setBackgroundColor(Qt::white);
        root->addSubview(label);
        window.setRootView(root);
        label->setTextCallback([this](kit::CircularProgressLabel &l) { seen.push_back(l.progress()); });
        seen.clear();
    }

    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::View *root = nullptr;
    kit::CircularProgressLabel *label = nullptr;
    std::vector<double> seen;
};

TEST_F(CircularProgress, AnimatesAlongItsCurveAfterTheDelay)
{
    label->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    int completions = 0;
    label->setProgressAnimated(0.8, 0.6, 0.2, [&] { ++completions; });
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(label->progress(), 0) << "nothing moves during the delay";
    EXPECT_TRUE(seen.empty());
    clock.advance(0.3); // half way through the 0.6 s
    const double halfway = 0.8 * kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut).valueAt(0.5);
    EXPECT_NEAR(label->progress(), halfway, 0.03);
    EXPECT_EQ(label->targetProgress(), 0.8);
    EXPECT_EQ(completions, 0);
    clock.advance(0.35);
    EXPECT_DOUBLE_EQ(label->progress(), 0.8);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(label->animating());

    // The callback heard every drawn change, each a new value, rising to the end.
    ASSERT_GT(seen.size(), 20u);
    EXPECT_DOUBLE_EQ(seen.back(), 0.8);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
    const size_t heard = seen.size();
    clock.advance(1);
    EXPECT_EQ(seen.size(), heard) << "no calls once the ring stands still";
}

TEST_F(CircularProgress, ClampsAndReportsOnlyChanges)
{
    label->setProgress(1.5);
    EXPECT_DOUBLE_EQ(label->progress(), 1);
    label->setProgress(1);
    EXPECT_EQ(seen.size(), 1u) << "the same progress again is no change";
    label->setProgressAnimated(-0.2);
    clock.advance(label->animationDuration() + 0.05);
    EXPECT_DOUBLE_EQ(label->progress(), 0);
}

TEST_F(CircularProgress, ANewTargetTakesOverFromTheDrawnProgress)
{
    int first = 0;
    label->setProgressAnimated(1, 0.6, 0, [&] { ++first; });
    clock.advance(0.3);
    const double midway = label->progress();
    label->setProgressAnimated(0.1, 0.6, 0);
    clock.advance(1.0 / 60);
    EXPECT_LT(label->progress(), midway) << "heads down from where it was, no jump to 0 or 1";
    EXPECT_GT(label->progress(), 0.1);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(label->progress(), 0.1);
    EXPECT_EQ(first, 0) << "the replaced animation never completes";
}

TEST_F(CircularProgress, DestroyedMidAnimationStopsTicking)
{
    label->setProgressAnimated(1, 0.6, 0);
    clock.advance(0.1);
    delete label;
    label = nullptr;
    clock.advance(1); // would crash on a dangling ring
    SUCCEED();
}

TEST_F(CircularProgress, DrawsTrackAndArcFromTheTopClockwise)
{
    label->setTrackWidth(10);
    label->setProgressWidth(8);
    label->setTrackColor(QColor(0, 0, 0));
    label->setProgressColor(QColor(255, 0, 0));
    label->setProgress(0.25);
    const QImage image = window.renderImage();
    const double s = image.width() / window.bounds().width();
    auto at = [&](double x, double y) { return image.pixelColor(int(x * s), int(y * s)); };
    // Centre (50, 50), ring radius 35: the quarter from the top to the right (clockwise) is red,
    // the rest only the track.
    EXPECT_EQ(at(50, 15), QColor(255, 0, 0));
    EXPECT_EQ(at(74.75, 25.25), QColor(255, 0, 0));
    EXPECT_EQ(at(74.75, 74.75), QColor(0, 0, 0));
    EXPECT_EQ(at(50, 85), QColor(0, 0, 0));
    EXPECT_EQ(at(15, 50), QColor(0, 0, 0));
    EXPECT_EQ(at(50, 50), QColor(255, 255, 255)) << "the middle stays free for the text";
}

} // namespace
