#pragma once

#include "kit/views/View.h"

#include <QPointer>
#include <functional>
#include <vector>

namespace kit {

// A view that turns touches into events (touch down, up inside, value changed...) and sends them to
// the targets registered for them; buttons, switches, sliders and text fields build on it. It keeps
// a state (highlighted while a finger is on it, selected, disabled) that subclasses draw.
class Control : public View
{
    Q_OBJECT
public:
    // The control's state bits; normal is none of them.
    enum StateFlag : unsigned {
        Normal = 0,
        Highlighted = 1u << 0,
        Disabled = 1u << 1,
        Selected = 1u << 2,
    };
    Q_DECLARE_FLAGS(State, StateFlag)

    // What happened to the control; targets register for any mix of them.
    enum Event : unsigned {
        TouchDown = 1u << 0,
        TouchDownRepeat = 1u << 1,
        TouchDragInside = 1u << 2,
        TouchDragOutside = 1u << 3,
        TouchDragEnter = 1u << 4,
        TouchDragExit = 1u << 5,
        TouchUpInside = 1u << 6,
        TouchUpOutside = 1u << 7,
        TouchCancel = 1u << 8,
        ValueChanged = 1u << 12,
        EditingDidBegin = 1u << 16,
        EditingChanged = 1u << 17,
        EditingDidEnd = 1u << 18,
        EditingDidEndOnExit = 1u << 19,
        AllTouchEvents = 0x0FFFu,
        AllEditingEvents = 0xF0000u,
        AllEvents = 0xFFFFFFFFu,
    };
    Q_DECLARE_FLAGS(Events, Event)

    // Where the content (title, image, thumb) sits in the bounds.
    enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
    enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

    using Action = std::function<void(Control *)>;

    // How far outside its bounds a finger may go and still count as inside (points).
    static constexpr double kTrackingSlop = 70;

    explicit Control(const QRectF &frame = QRectF());
    ~Control() override;

    State state() const;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    // Calls fn for each of `events`. With an owner, the action goes away when the owner is destroyed,
    // and removeTarget(owner, ...) removes it.
    void addTarget(const QObject *owner, Action fn, Events events);
    // Removes the owner's actions for `events` (nullptr: every target's).
    void removeTarget(const QObject *owner, Events events = AllEvents);
    // The events some target listens for.
    Events allControlEvents() const;
    // Runs the actions registered for any of `events`, in the order they were added.
    void sendActionsForControlEvents(Events events);

    // While a finger that began on the control is down.
    bool isTracking() const { return tracking_; }
    // Whether that finger is inside the bounds widened by the tracking slop.
    bool isTouchInside() const { return touchInside_; }

    void touchesBegan(Touch &touch) override;
    void touchesMoved(Touch &touch) override;
    void touchesEnded(Touch &touch) override;
    void touchesCancelled(Touch &touch) override;

protected:
    // Tracking hooks for controls that follow the finger (sliders, switches). Returning false from
    // begin or continue stops tracking for the rest of the touch (the up event is still sent).
    virtual bool beginTracking(Touch &touch);
    virtual bool continueTracking(Touch &touch);
    virtual void endTracking(Touch &touch);
    virtual void cancelTracking();
    // The state changed; by default the control draws again.
    virtual void stateDidChange();
    // Whether a point (own coordinates) counts as inside for tracking.
    bool isInsideForTracking(const QPointF &point) const;

private:
    struct Target
    {
        QPointer<const QObject> owner;
        bool hasOwner;
        Action fn;
        Events events;
        quint64 id;
    };

    std::vector<Target> targets_;
    quint64 nextTargetId_ = 1;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    bool hooksTracking_ = false;
    bool ownsTouch_ = false;
    ContentHorizontalAlignment horizontal_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vertical_ = ContentVerticalAlignment::Center;
};

} // namespace kit

Q_DECLARE_OPERATORS_FOR_FLAGS(kit::Control::State)
Q_DECLARE_OPERATORS_FOR_FLAGS(kit::Control::Events)
