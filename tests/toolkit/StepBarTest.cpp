// The three-step bar at virtual time: set-up, growing the fill step by step, the selection ring,
// taps with the delegate, reset, and the wide touch area of a step.
#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "toolkit/bars/ARBSegmentButton.h"
#include "toolkit/bars/ARBSegmentButtonDelegate.h"
#include "toolkit/bars/ARBSegmentView.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// steps() compares with this exactly, so it has to equal the bar's own colour for a completed
// step.
const QColor kGreen(48, 190, 88);
// The expected numbers below follow from this size: 20-point steps in a width of 200 have their
// centres at 10, 100 and 190.
const QRectF kPhoneFrame(60, 100, 200, 20);

// The bar as the sign-up screen has it: made in its frame, then set up with three segments.
ARBSegmentView *makeBar(kit::View *parent, int segments = 3, const QRectF &frame = kPhoneFrame)
{
    auto *bar = new ARBSegmentView(frame);
    parent->addSubview(bar);
    // The last argument is the thickness of the pipe: 4 in a height of 20 puts the fill at y = (20
    // - 4) / 2 = 8.
    bar->initWithFrame(frame, segments, 4);
    return bar;
}

// What a step shows once every animation has ended.
struct StepState
{
    bool green;
    bool enabled;
    // The ring is the view behind the button, counted as shown only at full alpha; one caught
    // halfway through a fade reads as not ringed.
    bool ringed;
    bool operator==(const StepState &) const = default;
};

// Reads the model values of each button and of the view at the same index behind it, so the two
// lists must be equally long.
std::vector<StepState> steps(const ARBSegmentView &bar)
{
    std::vector<StepState> out;
    for (size_t i = 0; i < bar.stepButtons().size(); ++i)
        out.push_back({bar.stepButtons()[i]->backgroundColor() == kGreen, bar.stepButtons()[i]->isEnabled(),
                       bar.stepButtonsBehind()[i]->alpha() == 1});
    return out;
}

// GoogleTest finds this by its argument's namespace and uses it in failure messages, so a selected
// step prints as "green/enabled/ring".
void PrintTo(const StepState &s, std::ostream *out)
{
    *out << (s.green ? "green" : "clear") << (s.enabled ? "/enabled" : "/disabled") << (s.ringed ? "/ring" : "");
}

// The width on screen at this moment, whereas viewPipeFill()->frame() gives the model's width.
double shownFillWidth(const ARBSegmentView &bar) { return bar.viewPipeFill()->layer()->presentation().bounds.width(); }

constexpr StepState kDone{true, true, false};
constexpr StepState kSelected{true, true, true};
constexpr StepState kEmpty{false, false, false};

// Stands in for the sign-up form: `allow` is the answer it gives, `asked` counts the questions and
// `taps` keeps the reported indices in order.
class Recorder : public ARBSegmentButtonDelegate
{
public:
    void didTapButtonAtIndex(int index) override { taps.push_back(index); }
    bool canContinueToNextStep() override
    {
        ++asked;
        return allow;
    }
    std::vector<int> taps;
    int asked = 0;
    bool allow = true;
};

TEST(StepBar, SetUpShowsTheFirstStepCompleteAndSelected)
{
    kit::testing::VirtualClock clock;
    kit::View root(QRectF(0, 0, 320, 568));
    ARBSegmentView *bar = makeBar(&root);
    clock.advance(0.3);
    EXPECT_EQ(steps(*bar), (std::vector<StepState>{kSelected, kEmpty, kEmpty}));
    EXPECT_EQ(bar->viewPipeFill()->frame(), QRectF(10, 8, 0, 4));
    EXPECT_EQ(bar->stepButtonSize(), 20);
    EXPECT_EQ(bar->viewSegment()->frame(), QRectF(0, 0, 200, 20));
    // Centre 100 less half of 18 gives 91: the button sits one point inside its 20-point ring on
    // every side.
    EXPECT_EQ(bar->stepButtons()[1]->frame(), QRectF(91, 1, 18, 18));
    EXPECT_EQ(bar->stepButtonsBehind()[2]->frame(), QRectF(180, 0, 20, 20));
    EXPECT_EQ(bar->currentStepIndex(), 0);
    EXPECT_EQ(bar->currentSelectedStepIndex(), 0);
}

TEST(StepBar, CompletingTheNextStepGrowsTheFillOverOneSecondThenColoursIt)
{
    kit::testing::VirtualClock clock;
    kit::View root(QRectF(0, 0, 320, 568));
    ARBSegmentView *bar = makeBar(&root);
    clock.advance(0.3);

    bar->completeStepAtIndex(1);
    // The index moves on at the call itself; the colour and the ring follow only when the fill
    // arrives.
    EXPECT_EQ(bar->currentStepIndex(), 1);
    clock.advance(0.5);
    EXPECT_GT(shownFillWidth(*bar), 10);
    EXPECT_LT(shownFillWidth(*bar), 80);
    EXPECT_EQ(steps(*bar)[1], kEmpty) << "the step waits for the fill";
    // The remaining half second of growth, then a quarter second for the colour and ring to
    // settle.
    clock.advance(0.5 + 0.25);
    EXPECT_EQ(bar->viewPipeFill()->frame().width(), 90); // centre 10 to centre 100
    EXPECT_EQ(shownFillWidth(*bar), 90);
    EXPECT_EQ(steps(*bar), (std::vector<StepState>{kDone, kSelected, kEmpty}));
    EXPECT_EQ(bar->currentSelectedStepIndex(), 1);

    bar->completeStepAtIndex(2);
    clock.advance(1.25);
    EXPECT_EQ(bar->viewPipeFill()->frame().width(), 180);
    EXPECT_EQ(steps(*bar), (std::vector<StepState>{kDone, kDone, kSelected}));
    EXPECT_EQ(bar->currentStepIndex(), 2);
}

struct CompleteCase
{
    const char *name;
    int segments;
    std::vector<int> calls; // completeStepAtIndex, in order, on a fresh bar
    // Final model width of the fill: 90 for each gap between neighbouring steps, so 0, 90 or 180.
    double fill;
    std::vector<StepState> end;
    int currentStep;
    int selected;
};

class CompleteStep : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(CompleteStep, EndsInTheExpectedState)
{
    const CompleteCase &c = GetParam();
    kit::testing::VirtualClock clock;
    kit::View root(QRectF(0, 0, 320, 568));
    ARBSegmentView *bar = makeBar(&root, c.segments);
    for (int index : c.calls) {
        bar->completeStepAtIndex(index);
        // Longer than growth and colouring together, so each call starts from a settled bar.
        clock.advance(1.5);
    }
    EXPECT_EQ(bar->viewPipeFill()->frame().width(), c.fill);
    EXPECT_EQ(steps(*bar), c.end);
    EXPECT_EQ(bar->currentStepIndex(), c.currentStep);
    EXPECT_EQ(bar->currentSelectedStepIndex(), c.selected);
}

// Three step states are expected whether the bar has 2, 3 or 5 segments. The current step counts
// advances, not positions: on a fresh bar index 2 fills 180 and takes the ring, yet the count goes
// only from 0 to 1. A following index 1 matches that count, so it becomes 2, while step 1 stays
// empty and the ring stays on 2.
INSTANTIATE_TEST_SUITE_P(Cases, CompleteStep, ::testing::Values(
    CompleteCase{"a_green_step_only_takes_the_ring", 3, {1, 0}, 90, {kSelected, kDone, kEmpty}, 1, 0},
    CompleteCase{"index_at_the_segment_count_changes_nothing", 3, {3}, 0, {kSelected, kEmpty, kEmpty}, 0, 0},
    CompleteCase{"index_above_the_count_changes_nothing", 2, {2}, 0, {kSelected, kEmpty, kEmpty}, 0, 0},
    CompleteCase{"skipping_a_step_grows_to_it_but_counts_one", 3, {2}, 180, {kDone, kEmpty, kSelected}, 1, 2},
    CompleteCase{"the_current_step_not_green_only_advances", 3, {2, 1}, 180, {kDone, kEmpty, kSelected}, 2, 2},
    CompleteCase{"more_segments_than_steps_ignores_missing_steps", 5, {1, 2, 3, 4}, 180, {kDone, kDone, kSelected}, 2, 2},
    CompleteCase{"negative_index_changes_nothing", 3, {-1}, 0, {kSelected, kEmpty, kEmpty}, 0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(StepBar, ResetReturnsToTheSetUpStateEvenMidGrowth)
{
    kit::testing::VirtualClock clock;
    kit::View root(QRectF(0, 0, 320, 568));
    ARBSegmentView *bar = makeBar(&root);
    bar->completeStepAtIndex(1);
    clock.advance(1.5);
    bar->completeStepAtIndex(2);
    clock.advance(0.4); // the fill is still growing towards step 3
    bar->reset();
    // Long enough for the interrupted growth to have ended. If its completion still ran after the
    // reset, the third step would turn green here.
    clock.advance(1.5);
    EXPECT_EQ(bar->viewPipeFill()->frame().width(), 0);
    EXPECT_EQ(shownFillWidth(*bar), 0);
    EXPECT_EQ(steps(*bar), (std::vector<StepState>{kSelected, kEmpty, kEmpty}));
    EXPECT_EQ(bar->currentStepIndex(), 0);
    EXPECT_EQ(bar->currentSelectedStepIndex(), 0);

    bar->completeStepAtIndex(1); // the form starts over
    clock.advance(1.5);
    EXPECT_EQ(bar->viewPipeFill()->frame().width(), 90);
    EXPECT_EQ(steps(*bar), (std::vector<StepState>{kDone, kSelected, kEmpty}));
}

TEST(StepBar, StepsReachFortyFourPointsBeyondTheirEdges)
{
    ARBSegmentButton button(QRectF(0, 0, 18, 18));
    button.makeTouchArea(30);
    // These points bracket the reach: 40 and 43.5 points out are inside, 45 is not. The second
    // lies off a corner, about 61 points away diagonally, so the area is a rectangle and not a
    // circle.
    EXPECT_TRUE(button.pointInside(QPointF(-40, 9)));
    EXPECT_TRUE(button.pointInside(QPointF(18 + 43.5, 18 + 43.5)));
    EXPECT_FALSE(button.pointInside(QPointF(-45, 9)));
    EXPECT_FALSE(button.pointInside(QPointF(9, 18 + 45)));
}

struct TapCase
{
    const char *name;
    std::vector<int> completed; // steps completed first
    int selectBack;             // updateSelectedStepIndex before the tap, or -1
    int tapped;
    bool allow;
    int asked;
    std::vector<int> taps;
    int selected;
};

class StepTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(StepTap, AsksOnlyForwardAndObeysTheAnswer)
{
    const TapCase &c = GetParam();
    kit::testing::VirtualClock clock;
    // A real window is needed because the driver delivers its taps through it.
    kit::Window window(kit::Device::Class::Phone);
    auto *root = new kit::View;
    window.setRootView(root);
    ARBSegmentView *bar = makeBar(root);
    Recorder delegate;
    delegate.allow = c.allow;
    bar->setDelegate(&delegate);
    for (int index : c.completed) {
        bar->completeStepAtIndex(index);
        clock.advance(1.5);
    }
    if (c.selectBack >= 0)
        bar->updateSelectedStepIndex(c.selectBack);
    clock.advance(0.3);

    kit::testing::Driver driver(window);
    driver.tap(bar->stepButtons()[c.tapped]);
    clock.advance(0.3);
    EXPECT_EQ(delegate.asked, c.asked);
    EXPECT_EQ(delegate.taps, c.taps);
    EXPECT_EQ(bar->currentSelectedStepIndex(), c.selected);
    EXPECT_EQ(bar->stepButtonsBehind()[c.selected]->alpha(), 1);
    // The recorder is declared after the window and so is destroyed before it; detaching keeps the
    // bar from holding a dead pointer.
    bar->setDelegate(nullptr);
}

// Completing 1 and 2 leaves step 2 selected, so a tap on 0 goes back and is reported unasked, even
// with `allow` false. With the selection moved back to 0, a tap on 2 asks once, and a refusal
// leaves `taps` empty. A tap on the selected step is reported again without a question, and an
// empty step is disabled, so nothing reaches the delegate.
INSTANTIATE_TEST_SUITE_P(Cases, StepTap, ::testing::Values(
    TapCase{"back_never_asks", {1, 2}, -1, 0, false, 0, {0}, 0},
    TapCase{"forward_refused_keeps_the_selection", {1, 2}, 0, 2, false, 1, {}, 0},
    TapCase{"forward_allowed_selects", {1, 2}, 0, 2, true, 1, {2}, 2},
    TapCase{"the_selected_step_never_asks", {1}, -1, 1, false, 0, {1}, 1},
    TapCase{"an_empty_step_cannot_be_tapped", {}, -1, 1, true, 0, {}, 0}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
