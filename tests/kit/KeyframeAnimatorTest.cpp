// The keyframe animator driven by a time its owner sets: interpolation of each property kind, the
// values held outside the key frames, booleans keeping the earlier value, the order of animations
// of one property, and views that have gone.
#include "kit/animation/KeyframeAnimator.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kit::KeyframeAnimator;
using Property = KeyframeAnimator::Property;

struct FrameCase
{
    const char *name;
    int time;
    QRectF expected;
};

class KeyframeFrames : public ::testing::TestWithParam<FrameCase>
{
};

// Key frames at 100 and 300 given out of order: the frame moves and grows between them.
TEST_P(KeyframeFrames, FollowTheTimeBetweenAndHoldOutside)
{
    kit::View view(QRectF(0, 0, 10, 10));
    KeyframeAnimator animator;
    animator.addAnimation(&view, Property::Frame, {{300, QRectF(200, 40, 30, 30)}, {100, QRectF(0, 0, 10, 10)}});
    animator.animateToTime(GetParam().time);
    EXPECT_EQ(view.frame(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Times, KeyframeFrames,
                         ::testing::Values(FrameCase{"before_the_first", 0, QRectF(0, 0, 10, 10)},
                                           FrameCase{"at_the_first", 100, QRectF(0, 0, 10, 10)},
                                           FrameCase{"a_quarter_in", 150, QRectF(50, 10, 15, 15)},
                                           FrameCase{"half_way", 200, QRectF(100, 20, 20, 20)},
                                           FrameCase{"at_the_last", 300, QRectF(200, 40, 30, 30)},
                                           FrameCase{"after_the_last", 900, QRectF(200, 40, 30, 30)}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(KeyframeAnimator, NumbersAndColourComponentsMoveLinearly)
{
    kit::Label label(QRectF(0, 0, 100, 20));
    KeyframeAnimator animator;
    animator.addAnimation(&label, Property::Alpha, {{0, 0.0}, {10, 1.0}});
    animator.addAnimation(&label, Property::CornerRadius, {{0, 0}, {10, 20}});
    animator.addAnimation(&label, Property::BackgroundColor, {{0, QColor(0, 0, 0, 0)}, {10, QColor(200, 100, 50, 255)}});
    animator.addAnimation(&label, Property::TextColor, {{0, QColor(Qt::white)}, {10, QColor(Qt::black)}});
    animator.animateToTime(5);
    EXPECT_DOUBLE_EQ(label.alpha(), 0.5);
    EXPECT_DOUBLE_EQ(label.layer()->cornerRadius(), 10);
    const QColor background = label.backgroundColor();
    EXPECT_NEAR(background.redF(), 100 / 255.0, 0.01);
    EXPECT_NEAR(background.greenF(), 50 / 255.0, 0.01);
    EXPECT_NEAR(background.blueF(), 25 / 255.0, 0.01);
    EXPECT_NEAR(background.alphaF(), 0.5, 0.01);
    EXPECT_NEAR(label.textColor().redF(), 0.5, 0.01);
}

// The hiding of a morph's two sides: shown until one point before the end, hidden at the end.
TEST(KeyframeAnimator, ABooleanKeepsTheEarlierKeyFramesValue)
{
    kit::View view;
    KeyframeAnimator animator;
    animator.addAnimation(&view, Property::Hidden, {{0, false}, {299, false}, {300, true}});
    for (const auto &[time, hidden] : std::vector<std::pair<int, bool>>{{-5, false}, {150, false}, {299, false}, {300, true}, {400, true}}) {
        animator.animateToTime(time);
        EXPECT_EQ(view.isHidden(), hidden) << "at " << time;
    }
    // Back again: the animator sets what the time says, whatever was set before.
    animator.animateToTime(10);
    EXPECT_FALSE(view.isHidden());
}

// A later slide's morph of the same property is applied after the earlier one's: past the earlier
// slide's end its end value holds, and the later animation takes over from there.
TEST(KeyframeAnimator, ALaterAnimationOfAPropertyIsAppliedAfterAnEarlierOne)
{
    kit::View view;
    KeyframeAnimator animator;
    animator.addAnimation(&view, Property::Alpha, {{0, 0.0}, {100, 1.0}});
    animator.addAnimation(&view, Property::Alpha, {{100, 1.0}, {200, 0.2}});
    animator.animateToTime(50);
    EXPECT_DOUBLE_EQ(view.alpha(), 1.0); // the later animation holds its first value before it starts
    animator.animateToTime(150);
    EXPECT_DOUBLE_EQ(view.alpha(), 0.6);
    EXPECT_EQ(animator.animationCount(), 2);
}

TEST(KeyframeAnimator, SetsNothingImplicitlyAnimatedAndPassesOverViewsThatHaveGone)
{
    auto parent = std::make_unique<kit::View>(QRectF(0, 0, 300, 300));
    auto *child = new kit::View(QRectF(0, 0, 10, 10));
    parent->addSubview(child);
    kit::View kept;
    KeyframeAnimator animator;
    animator.addAnimation(child, Property::Alpha, {{0, 1.0}, {10, 0.0}});
    animator.addAnimation(&kept, Property::Alpha, {{0, 1.0}, {10, 0.0}});
    kit::View::animateWithDuration(1.0, [&] { animator.animateToTime(5); });
    EXPECT_TRUE(child->layer()->animationKeys().isEmpty());
    parent.reset();
    animator.animateToTime(10);
    EXPECT_DOUBLE_EQ(kept.alpha(), 0.0);
}

TEST(KeyframeAnimator, KeyFramesWithoutAValueOfTheirPropertyAreDropped)
{
    kit::View view;
    KeyframeAnimator animator;
    animator.addAnimation(&view, Property::Alpha, {{0, 0.0}, {5, QStringLiteral("half")}, {10, 1.0}});
    animator.addAnimation(&view, Property::Hidden, {{0, 1.0}});
    animator.animateToTime(5);
    EXPECT_DOUBLE_EQ(view.alpha(), 0.5);
    EXPECT_FALSE(view.isHidden());
}

} // namespace
