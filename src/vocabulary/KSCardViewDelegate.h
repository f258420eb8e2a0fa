#pragma once

#include <QPointF>

class KSCardView;

// What a swipe card tells the screen that shows it. The exits are required; the rest do nothing
// unless a screen wants them (decorations that follow the card, a hint to stop).
class KSCardViewDelegate
{
public:
    virtual ~KSCardViewDelegate() = default;

    // Released in the top edge zone, or tapped on its upper part.
    virtual void cardDidLeaveTopEdge(KSCardView *card) = 0;
    // Released in the bottom edge zone, or tapped on its lower part.
    virtual void cardDidLeaveBottomEdge(KSCardView *card) = 0;
    // Never sent: cards move only vertically.
    virtual void cardDidLeaveLeftEdge(KSCardView *card) = 0;
    virtual void cardDidLeaveRightEdge(KSCardView *card) = 0;

    // A touch began on the card.
    virtual void cardDidStartDrag(KSCardView *) {}
    // After every accepted finger move, and when the entrance from the right ends.
    virtual void cardDidMove(KSCardView *) {}
    // As the entrance from the right begins: from a rotation at a centre to a rotation at the final
    // centre (radians, points in the container), over the seconds given.
    virtual void card(KSCardView *, double /*fromRotation*/, const QPointF & /*center*/, double /*toRotation*/,
                                  const QPointF & /*finalCenter*/, double /*duration*/)
    {
    }
    // Before each spring-back stage and before the flight off: from a centre to a centre.
    virtual void card(KSCardView *, const QPointF & /*from*/, const QPointF & /*to*/, double /*duration*/) {}
    // Never sent.
    virtual void card(KSCardView *, bool /*movedToCorrectAnswer*/) {}
};
