// The two-state toggle: its set-up, the swap by code and its animation at virtual time, the data
// source's contents and sides, and the touches that send its actions.

#include "Printers.h"

#include "toolkit/controls/ToggleButton.h"
#include "toolkit/controls/ToggleButtonDataSource.h"
#include "toolkit/controls/ToggleButtonPartView.h"

#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// Records every question and answers with a plain square view holding one filling subview.
class RecordingSource : public ToggleButtonDataSource
{
public:
    kit::View *viewForToggleButtonPart(int part, double side) override
    {
        asked.emplace_back(part, side);
        auto *content = new kit::View(QRectF(0, 0, side, side));
        content->setBackgroundColor(part == 0 ? Qt::red : Qt::blue);
        content->addSubview(new kit::View(QRectF(0, 0, side, side)));
        return content;
    }
    std::vector<std::pair<int, double>> asked;
};

constexpr double kRight = 30;
const QRectF kFrame(0, 0, 72, 48);
const QRectF kLargePlace(0, 0, 48, 48);
const QRectF kSmallPlace(42, 9, 30, 30);

class ToggleButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new kit::View;
        window.setRootView(root);
        toggle = new ToggleButton(kFrame.translated(20, 100), kRight);
        root->addSubview(toggle);
        source = std::make_shared<RecordingSource>();
    }
    ToggleButtonPartView *left() const { return toggle->viewLeft(); }
    ToggleButtonPartView *right() const { return toggle->viewRight(); }
    double shownRadius(const ToggleButtonPartView *part) const { return part->layer()->presentation().cornerRadius; }

    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::View *root = nullptr;
    ToggleButton *toggle = nullptr;
    std::shared_ptr<RecordingSource> source;
};

TEST_F(ToggleButtonTest, SetUpPutsTheLargePartInFrontAndFadesTheSmallOneToHalf)
{
    EXPECT_EQ(toggle->viewLeftSize(), 48);
    EXPECT_EQ(left()->frame(), kLargePlace);
    EXPECT_EQ(right()->frame(), kSmallPlace);
    EXPECT_EQ(toggle->subviews().back(), left());
    EXPECT_EQ(toggle->foregroundToggleButtonPartView(), left());
    EXPECT_EQ(left()->layer()->cornerRadius(), 24);
    EXPECT_EQ(right()->layer()->cornerRadius(), 15);
    EXPECT_TRUE(left()->isInForeground());
    EXPECT_FALSE(right()->isInForeground());

    // The right part fades from its first alpha over the part's own 0.5 s.
    clock.advance(0.25);
    EXPECT_NEAR(right()->layer()->presentation().opacity, 0.75, 0.05);
    clock.advance(0.3);
    EXPECT_DOUBLE_EQ(right()->layer()->presentation().opacity, 0.5);
    EXPECT_DOUBLE_EQ(left()->layer()->presentation().opacity, 1);
}

// The state after n toggles by code, once every animation has ended.
struct ToggleCountCase
{
    const char *name;
    int toggles;
    bool leftInFront;
};

class ToggleCount : public ToggleButtonTest, public ::testing::WithParamInterface<ToggleCountCase> {};

TEST_P(ToggleCount, EndsInTheRolesOfItsParity)
{
    toggle->setDataSource(source);
    toggle->layoutIfNeeded();
    clock.advance(1);
    for (int i = 0; i < GetParam().toggles; ++i) {
        toggle->toggle();
        clock.advance(0.5);
    }
    ToggleButtonPartView *front = GetParam().leftInFront ? left() : right();
    ToggleButtonPartView *back = GetParam().leftInFront ? right() : left();
    EXPECT_EQ(front->frame(), kLargePlace);
    EXPECT_EQ(back->frame(), kSmallPlace);
    EXPECT_DOUBLE_EQ(front->layer()->presentation().opacity, 1);
    EXPECT_DOUBLE_EQ(back->layer()->presentation().opacity, 0.5);
    EXPECT_DOUBLE_EQ(shownRadius(front), 24);
    EXPECT_DOUBLE_EQ(shownRadius(back), 15);
    EXPECT_EQ(toggle->subviews().back(), front);
    EXPECT_EQ(toggle->foregroundToggleButtonPartView(), front);
    EXPECT_FALSE(front->isAnimating());
    EXPECT_FALSE(back->isAnimating());
    // The content follows its part's size.
    EXPECT_EQ(front->subviews().front()->frame(), QRectF(0, 0, 48, 48));
    EXPECT_EQ(back->subviews().front()->frame(), QRectF(0, 0, 30, 30));
    EXPECT_EQ(back->subviews().front()->subviews().front()->frame(), QRectF(0, 0, 30, 30));
}

INSTANTIATE_TEST_SUITE_P(Toggles, ToggleCount,
                         ::testing::Values(ToggleCountCase{"None", 0, true}, ToggleCountCase{"Once", 1, false},
                                           ToggleCountCase{"Twice", 2, true}, ToggleCountCase{"ThreeTimes", 3, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ToggleButtonTest, ToggleAnimatesFramesAlphasAndRadiiOverItsDuration)
{
    toggle->setDataSource(source);
    toggle->layoutIfNeeded();
    clock.advance(1);
    toggle->toggle();
    EXPECT_TRUE(left()->isAnimating());
    EXPECT_TRUE(right()->isAnimating());
    // The growing part is in front at once.
    EXPECT_EQ(toggle->subviews().back(), right());

    clock.advance(0.25);
    const kit::LayerState leftShown = left()->layer()->presentation();
    const QRectF leftFrame = leftShown.frame();
    EXPECT_GT(leftFrame.width(), 30);
    EXPECT_LT(leftFrame.width(), 48);
    EXPECT_GT(leftShown.opacity, 0.5);
    EXPECT_LT(leftShown.opacity, 1);
    // The radius runs linearly: halfway at half time.
    EXPECT_NEAR(leftShown.cornerRadius, 19.5, 0.3);
    EXPECT_NEAR(shownRadius(right()), 19.5, 0.3);
    // The content grows and shrinks with its part.
    const QRectF contentShown = left()->subviews().front()->layer()->presentation().frame();
    EXPECT_NEAR(contentShown.width(), leftFrame.width(), 0.5);
    EXPECT_TRUE(left()->isAnimating());

    clock.advance(0.26);
    EXPECT_FALSE(left()->isAnimating());
    EXPECT_FALSE(right()->isAnimating());
    // The radius animation holds its end value, under its key.
    EXPECT_NE(left()->layer()->animationForKey(ToggleButtonPartView::kCornerRadiusAnimationKey), nullptr);
    EXPECT_DOUBLE_EQ(shownRadius(left()), 15);
}

TEST_F(ToggleButtonTest, ASecondToggleMidwayLeavesTheFlagSetUntilItEnds)
{
    toggle->setDataSource(source);
    toggle->layoutIfNeeded();
    toggle->toggle();
    clock.advance(0.2);
    toggle->toggle();
    clock.advance(0.1); // the first animation's stop is reported now
    EXPECT_TRUE(left()->isAnimating());
    clock.advance(0.5);
    EXPECT_FALSE(left()->isAnimating());
    EXPECT_EQ(left()->frame(), kLargePlace);
}

TEST_F(ToggleButtonTest, NewDurationAppliesToBothPartsNextToggles)
{
    toggle->setDataSource(source);
    toggle->layoutIfNeeded();
    clock.advance(1);
    toggle->setToggleDuration(0.6);
    EXPECT_DOUBLE_EQ(left()->toggleDuration(), 0.6);
    EXPECT_DOUBLE_EQ(right()->toggleDuration(), 0.6);
    toggle->toggle();
    clock.advance(0.55);
    EXPECT_TRUE(left()->isAnimating());
    EXPECT_LT(right()->layer()->presentation().opacity, 1);
    clock.advance(0.06);
    EXPECT_FALSE(left()->isAnimating());
    EXPECT_DOUBLE_EQ(right()->layer()->presentation().opacity, 1);
}

TEST_F(ToggleButtonTest, DataSourceIsAskedOnceAtTheFirstLayoutWithEachPartsSide)
{
    toggle->layoutIfNeeded(); // no data source yet: nothing to ask, still waiting for one
    EXPECT_TRUE(toggle->callDataSource());
    toggle->setDataSource(source);
    clock.advance(0.02); // the next layout pass
    ASSERT_EQ(source->asked.size(), 2u);
    EXPECT_EQ(source->asked[0], std::make_pair(0, 48.0));
    EXPECT_EQ(source->asked[1], std::make_pair(1, 30.0));
    EXPECT_FALSE(toggle->callDataSource());
    // The right part's content is made round.
    EXPECT_DOUBLE_EQ(right()->subviews().front()->layer()->cornerRadius(), 15);

    toggle->setNeedsLayout();
    toggle->layoutIfNeeded();
    EXPECT_EQ(source->asked.size(), 2u);
}

struct UpdateCase
{
    const char *name;
    int toggles;
    int part;
    std::vector<std::pair<int, double>> asked;
};

class UpdatePart : public ToggleButtonTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdatePart, AsksForTheSideThePartHasNow)
{
    toggle->setDataSource(source);
    toggle->layoutIfNeeded();
    for (int i = 0; i < GetParam().toggles; ++i)
        toggle->toggle();
    clock.advance(1);
    source->asked.clear();
    toggle->updateToggleButtonPart(GetParam().part);
    EXPECT_EQ(source->asked, GetParam().asked);
    // Each part holds exactly one content.
    EXPECT_EQ(left()->subviews().size(), 1u);
    EXPECT_EQ(right()->subviews().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, UpdatePart,
    ::testing::Values(UpdateCase{"LeftInFront", 0, 0, {{0, 48.0}}}, UpdateCase{"LeftBehind", 1, 0, {{0, 30.0}}},
                      UpdateCase{"RightInFront", 1, 1, {{1, 48.0}}}, UpdateCase{"RightBehind", 0, 1, {{1, 30.0}}},
                      UpdateCase{"NoSuchPart", 0, 2, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ToggleButtonTest, AnUpdateBeforeTheFirstLayoutLeavesOneContentPerPart)
{
    // A screen refreshes part 0 when it appears, which can come before the first layout.
    toggle->setDataSource(source);
    toggle->updateToggleButtonPart(0);
    toggle->layoutIfNeeded();
    EXPECT_EQ(left()->subviews().size(), 1u);
    toggle->toggle();
    clock.advance(1);
    EXPECT_EQ(left()->subviews().front()->frame(), QRectF(0, 0, 30, 30));
}

TEST_F(ToggleButtonTest, AToggleBeforeTheFirstLayoutStillSwapsThePlaces)
{
    toggle->toggle();
    clock.advance(1);
    EXPECT_EQ(left()->frame(), kSmallPlace);
    EXPECT_EQ(right()->frame(), kLargePlace);
}

TEST_F(ToggleButtonTest, WithoutASmallSideTheRightPartHasNoSize)
{
    auto *plain = new ToggleButton(kFrame);
    root->addSubview(plain);
    EXPECT_EQ(plain->viewRightSize(), 0);
    EXPECT_EQ(plain->viewRight()->frame(), QRectF(72, 24, 0, 0));
}

// Touches: where the finger goes and what the owner hears.
struct TouchCase
{
    const char *name;
    QPointF down;
    QPointF up;
    bool enabled;
    int upInside;
    int upOutside;
};

class Touches : public ToggleButtonTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(Touches, EachEndedTouchOfAnEnabledToggleSendsTouchUpInsideOnce)
{
    toggle->setDataSource(source);
    toggle->layoutIfNeeded();
    clock.advance(1);
    toggle->setEnabled(GetParam().enabled);
    int inside = 0;
    int outside = 0;
    toggle->addTarget(root, [&](kit::Control *) { ++inside; }, kit::Control::TouchUpInside);
    toggle->addTarget(root, [&](kit::Control *) { ++outside; }, kit::Control::TouchUpOutside);
    window.touchBegan(GetParam().down);
    clock.advance(0.05);
    window.touchMoved(GetParam().up);
    window.touchEnded(GetParam().up);
    clock.advance(0.1);
    EXPECT_EQ(inside, GetParam().upInside);
    EXPECT_EQ(outside, GetParam().upOutside);
    // The toggle never swaps by itself.
    EXPECT_EQ(toggle->foregroundToggleButtonPartView(), left());
    EXPECT_EQ(left()->frame(), kLargePlace);
}

INSTANTIATE_TEST_SUITE_P(Ends, Touches,
                         ::testing::Values(TouchCase{"OnTheLargePart", {40, 120}, {40, 120}, true, 1, 0},
                                           TouchCase{"OnTheSmallPart", {85, 124}, {85, 124}, true, 1, 0},
                                           TouchCase{"FarOutside", {40, 120}, {300, 500}, true, 1, 1},
                                           TouchCase{"Disabled", {40, 120}, {40, 120}, false, 0, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ToggleButtonTest, TheOwnerTogglesFromItsActionAsTheLeaderboardDoes)
{
    toggle->setDataSource(source);
    toggle->setToggleDuration(0.6);
    toggle->addTarget(root, [this](kit::Control *) {
        toggle->setEnabled(false);
        toggle->toggle();
    }, kit::Control::TouchUpInside);
    kit::testing::Driver driver(window);
    driver.tap(toggle);
    driver.tap(toggle); // disabled meanwhile: ignored
    clock.advance(0.7);
    EXPECT_EQ(toggle->foregroundToggleButtonPartView(), right());
    EXPECT_EQ(right()->frame(), kLargePlace);
}

} // namespace
