#pragma once

#include <QPointF>

namespace kit {

class ScrollView;

// What a scroll view tells its owner as it moves: every change of offset, the drag's start and
// end (with the release velocity and the resting offset, which the delegate may change), and when
// deceleration or an animated scroll comes to rest. Every method is optional.
class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView *) {}
    virtual void scrollViewWillBeginDragging(ScrollView *) {}
    // `velocity` is in points per millisecond, positive when the offset grows; `targetContentOffset`
    // is where the content will come to rest, and may be changed.
    virtual void scrollViewWillEndDragging(ScrollView *, QPointF /*velocity*/, QPointF * /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView *, bool /*decelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView *) {}
    // After setContentOffset(..., true) or scrollRectToVisible(..., true) comes to rest.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *) {}
};

} // namespace kit
