// Control events and states for finger sequences, driven through the window's touch path.
#include "kit/controls/Control.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

using Event = kit::Control::Event;

// Short names keep the expected sequences readable. Only events listed here are subscribed to, so
// one left out would go unnoticed in the log.
const std::vector<std::pair<Event, const char *>> kEventNames = {
    {kit::Control::TouchDown, "down"},           {kit::Control::TouchDownRepeat, "repeat"},
    {kit::Control::TouchDragInside, "in"},       {kit::Control::TouchDragOutside, "out"},
    {kit::Control::TouchDragEnter, "enter"},     {kit::Control::TouchDragExit, "exit"},
    {kit::Control::TouchUpInside, "up-in"},      {kit::Control::TouchUpOutside, "up-out"},
    {kit::Control::TouchCancel, "cancel"},       {kit::Control::ValueChanged, "value"},
};

// A cancel carries no position: the point of its Finger is ignored.
enum class Step { Down, Move, Up, Cancel };
struct Finger { Step step; QPointF at; };

// The control sits at (100, 200) 100x50 in window coordinates.
const QPointF kInside(150, 225);
const QPointF kWithinSlop(150, 300);   // 50 below the bottom edge
const QPointF kFarOutside(150, 400);   // 150 below the bottom edge

struct SequenceCase
{
    const char *name;
    std::vector<Finger> fingers;
    std::vector<std::string> events;
    // One character for each finger step, read after the step has been handled; its length must
    // equal the number of fingers.
    std::string highlightAfterEachStep; // 'H' highlighted, '-' not
    bool enabled = true;
};

class ControlSequence : public ::testing::TestWithParam<SequenceCase>
{
protected:
    void SetUp() override
    {
        window.setRootView(new kit::View);
        control = new kit::Control(QRectF(100, 200, 100, 50));
        window.rootView()->addSubview(control);
        // Each event gets its own handler, so the log shows the order in which they are sent. The
        // name is copied into the closure, which lives on after the loop; with no owner given, the
        // handler stays as long as the control.
        for (const auto &[event, name] : kEventNames)
            control->addTarget(nullptr, [this, n = std::string(name)](kit::Control *) { log.push_back(n); }, event);
    }

    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::Control *control = nullptr;
    std::vector<std::string> log;
};

TEST_P(ControlSequence, SendsThePlatformsEventsAndHighlightsWhileInside)
{
    const SequenceCase &row = GetParam();
    control->setEnabled(row.enabled);
    std::string highlight;
    for (const Finger &f : row.fingers) {
        switch (f.step) {
        case Step::Down: window.touchBegan(f.at); break;
        case Step::Move: window.touchMoved(f.at); break;
        case Step::Up: window.touchEnded(f.at); break;
        case Step::Cancel: window.touchCancelled(); break;
        }
        highlight += control->isHighlighted() ? 'H' : '-';
    }
    EXPECT_EQ(log, row.events);
    EXPECT_EQ(highlight, row.highlightAfterEachStep);
    // However the touch ends, by lifting, by cancelling or without ever starting on a disabled
    // control, no tracking may be left over.
    EXPECT_FALSE(control->isTracking());
}

// Crossing the border sends the crossing first and then the drag. In drag_out_and_back the first
// move outside gives "exit", "out", the second only "out", and the return "enter", "in", while the
// highlight reads H--H-.
INSTANTIATE_TEST_SUITE_P(Fingers, ControlSequence, ::testing::Values(
    SequenceCase{"tap_inside", {{Step::Down, kInside}, {Step::Up, kInside}},
                 {"down", "up-in"}, "H-"},
    SequenceCase{"lift_within_the_slop_counts_as_inside",
                 {{Step::Down, kInside}, {Step::Move, kWithinSlop}, {Step::Up, kWithinSlop}},
                 {"down", "in", "up-in"}, "HH-"},
    SequenceCase{"lift_far_outside",
                 {{Step::Down, kInside}, {Step::Move, kFarOutside}, {Step::Up, kFarOutside}},
                 {"down", "exit", "out", "up-out"}, "H--"},
    SequenceCase{"drag_out_and_back",
                 {{Step::Down, kInside}, {Step::Move, kFarOutside}, {Step::Move, kFarOutside},
                  {Step::Move, kInside}, {Step::Up, kInside}},
                 {"down", "exit", "out", "out", "enter", "in", "up-in"}, "H--H-"},
    SequenceCase{"cancelled_by_the_system",
                 {{Step::Down, kInside}, {Step::Move, kInside}, {Step::Cancel, {}}},
                 {"down", "in", "cancel"}, "HH-"},
    SequenceCase{"disabled_control_stays_silent",
                 {{Step::Down, kInside}, {Step::Up, kInside}}, {}, "--", false}),
    [](const auto &row) { return std::string(row.param.name); });

// Reuses the window, control and log of the sequence tests. These are plain tests without a row,
// so they must not call GetParam().
class ControlTargets : public ControlSequence {};

TEST_F(ControlTargets, SecondQuickTapAlsoSendsTouchDownRepeat)
{
    kit::testing::Driver(window).tap(control, 2);
    // The repeat comes in addition to the second touch-down, right after it, and does not replace
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up-in", "down", "repeat", "up-in"}));
}

TEST_F(ControlTargets, TargetsGoAwayWithTheirOwnerOrWhenRemoved)
{
    std::vector<std::string> seen;
    auto *owner = new QObject;
    QObject keeper;
    control->addTarget(owner, [&](kit::Control *) { seen.push_back("owner"); }, kit::Control::ValueChanged);
    control->addTarget(&keeper, [&](kit::Control *) { seen.push_back("keeper"); },
                       kit::Control::ValueChanged | kit::Control::TouchUpInside);
    // Both targets hear this one. After the owner is deleted only the keeper hears the second
    // send. The third names two events, but the keeper has given up one of them, so it is called
    // once: four entries in all.
    control->sendActionsForControlEvents(kit::Control::ValueChanged);
    delete owner;
    control->sendActionsForControlEvents(kit::Control::ValueChanged);
    control->removeTarget(&keeper, kit::Control::ValueChanged);
    control->sendActionsForControlEvents(kit::Control::ValueChanged | kit::Control::TouchUpInside);
    EXPECT_EQ(seen, (std::vector<std::string>{"owner", "keeper", "keeper", "keeper"}));
}

TEST_F(ControlTargets, StateBitsFollowTheFlags)
{
    EXPECT_EQ(control->state(), kit::Control::State(kit::Control::Normal));
    control->setSelected(true);
    control->setEnabled(false);
    // The bits add up: disabling does not clear the selection.
    EXPECT_EQ(control->state(), kit::Control::Selected | kit::Control::Disabled);
}

TEST_F(ControlTargets, DisablingUnderTheFingerDropsTheTouchWithoutAnUp)
{
    window.touchBegan(kInside);
    control->setEnabled(false);
    window.touchEnded(kInside);
    // The log holds no "cancel" either: disabling ends the touch in silence. A handler that starts
    // something on touch-down therefore cannot count on a closing event.
    EXPECT_EQ(log, (std::vector<std::string>{"down"}));
    EXPECT_FALSE(control->isHighlighted());
}

} // namespace
