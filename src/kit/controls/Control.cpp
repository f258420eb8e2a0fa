/*
 * Turns the touches a view receives into control events and runs the actions registered for them.
 * Three flags steer a touch: ownsTouch_ says the control took it, tracking_ that it still reacts
 * to it, and hooksTracking_ that the subclass hooks still want it. Hooks and actions run foreign
 * code that may delete the control, so the touch handlers hold a QPointer to it and check that
 * before touching members again.
 */
#include "kit/controls/Control.h"

#include "kit/gestures/Touch.h"

#include <algorithm>

namespace kit {

Control::Control(const QRectF &frame) : View(frame) {}

Control::~Control() = default;

// Built from the separate flags on each call, so bits combine: highlighted and selected gives 1 |
// 4 = 5.
Control::State Control::state() const
{
    State state;
    if (highlighted_)
        state |= Highlighted;
    if (!enabled_)
        state |= Disabled;
    if (selected_)
        state |= Selected;
    return state;
}

void Control::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // A control switched off under the finger lets go of it: no up event will follow.
    if (!enabled && tracking_) {
        // ownsTouch_ stays set, so the later moves and the end of this touch are swallowed here
        // instead of being passed to View halfway through.
        tracking_ = false;
        if (hooksTracking_)
            cancelTracking();
        hooksTracking_ = false;
        // Written directly rather than through setHighlighted, so stateDidChange runs once for
        // both changes.
        highlighted_ = false;
    }
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    stateDidChange();
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment)
{
    horizontal_ = alignment;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment)
{
    vertical_ = alignment;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::addTarget(const QObject *owner, Action fn, Events events)
{
    if (!fn || !events)
        return;
    // The QPointer turns null when its owner dies, which would look like a target added without
    // one; hasOwner keeps the two apart. The id lets a send recognise this entry later, as ids are
    // not reused.
    targets_.push_back(Target{owner, owner != nullptr, std::move(fn), events, nextTargetId_++});
}

void Control::removeTarget(const QObject *owner, Events events)
{
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (owner == nullptr || it->owner == owner) {
            // Only the given bits go, and the entry stays while others remain: TouchDown |
            // TouchUpInside less TouchDown still fires on TouchUpInside.
            it->events &= ~events;
            if (!it->events) {
                it = targets_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

Control::Events Control::allControlEvents() const
{
    Events all;
    for (const Target &t : targets_)
        if (!t.hasOwner || t.owner)
            all |= t.events;
    return all;
}

void Control::sendActionsForControlEvents(Events events)
{
    // An action may add or remove targets, or delete the control: work on a snapshot and stop
    // when the control is gone.
    const QPointer<Control> self(this);
    // Actions added during the send are not in the snapshot and wait for the next event.
    const std::vector<Target> snapshot = targets_;
    for (const Target &target : snapshot) {
        if (!self)
            return;
        if (!(target.events & events) || (target.hasOwner && !target.owner))
            continue;
        // Skip a target removed by an earlier action.
        const bool stillThere = std::any_of(targets_.begin(), targets_.end(), [&](const Target &t) {
            return t.id == target.id && (t.events & events);
        });
        if (stillThere)
            target.fn(this);
    }
}

bool Control::isInsideForTracking(const QPointF &point) const
{
    // A control 100 points wide accepts x from -70 up to 170.
    return bounds().adjusted(-kTrackingSlop, -kTrackingSlop, kTrackingSlop, kTrackingSlop).contains(point);
}

void Control::touchesBegan(Touch &touch)
{
    if (!enabled_) {
        View::touchesBegan(touch);
        return;
    }
    ownsTouch_ = true;
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    const QPointer<Control> self(this);
    // A false result silences only the later hooks; tracking_ stays true, so highlighting and drag
    // and up events go on.
    hooksTracking_ = beginTracking(touch);
    if (!self)
        return;
    Events events = TouchDown;
    if (touch.tapCount() > 1)
        events |= TouchDownRepeat;
    // Both bits go in one send, so an action registered for TouchDown and TouchDownRepeat runs
    // once on a second tap.
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(Touch &touch)
{
    if (!ownsTouch_) {
        View::touchesMoved(touch);
        return;
    }
    if (!tracking_)
        return;
    const QPointer<Control> self(this);
    const bool inside = isInsideForTracking(touch.locationInView(this));
    // Read before the update below, since a crossing shows only as a difference between the two.
    const bool wasInside = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    if (hooksTracking_) {
        hooksTracking_ = continueTracking(touch);
        if (!self)
            return;
    }
    // The crossing comes before the drag that caused it.
    if (inside != wasInside)
        sendActionsForControlEvents(inside ? TouchDragEnter : TouchDragExit);
    if (self)
        sendActionsForControlEvents(inside ? TouchDragInside : TouchDragOutside);
}

void Control::touchesEnded(Touch &touch)
{
    if (!ownsTouch_) {
        View::touchesEnded(touch);
        return;
    }
    ownsTouch_ = false;
    if (!tracking_)
        return;
    const QPointer<Control> self(this);
    const bool inside = isInsideForTracking(touch.locationInView(this));
    touchInside_ = inside;
    // Cleared before the hook and the actions, which therefore see isTracking() false, while
    // touchInside_ keeps the final answer until the actions have run.
    tracking_ = false;
    if (hooksTracking_)
        endTracking(touch);
    hooksTracking_ = false;
    if (!self)
        return;
    // The highlight ends before the up event, so actions already find the control in its resting
    // state.
    setHighlighted(false);
    sendActionsForControlEvents(inside ? TouchUpInside : TouchUpOutside);
    if (self)
        touchInside_ = false;
}

void Control::touchesCancelled(Touch &touch)
{
    if (!ownsTouch_) {
        View::touchesCancelled(touch);
        return;
    }
    ownsTouch_ = false;
    if (!tracking_)
        return;
    const QPointer<Control> self(this);
    tracking_ = false;
    touchInside_ = false;
    if (hooksTracking_)
        cancelTracking();
    hooksTracking_ = false;
    if (!self)
        return;
    setHighlighted(false);
    sendActionsForControlEvents(TouchCancel);
}

bool Control::beginTracking(Touch &)
{
    return true;
}

bool Control::continueTracking(Touch &)
{
    return true;
}

void Control::endTracking(Touch &) {}

void Control::cancelTracking() {}

void Control::stateDidChange()
{
    setNeedsDisplay();
}

} // namespace kit
