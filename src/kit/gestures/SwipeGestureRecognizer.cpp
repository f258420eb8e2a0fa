/*
 * Judges a stroke by its straight displacement from where the touch began, on each move and again
 * on lifting. A swipe can be recognised while the finger is still down, and lifting without a
 * verdict fails it.
 */
#include "kit/gestures/SwipeGestureRecognizer.h"

#include "kit/gestures/Touch.h"

#include <cmath>

namespace kit {

void SwipeGestureRecognizer::touchesBegan(Touch &touch)
{
    start_ = touch.locationInView(nullptr);
    startTime_ = touch.timestamp();
}

void SwipeGestureRecognizer::judge(Touch &touch)
{
    if (state() != State::Possible)
        return;
    const QPointF d = touch.locationInView(nullptr) - start_;
    if (touch.timestamp() - startTime_ > kMaximumDuration) {
        setState(State::Failed);
        return;
    }
    const bool horizontal = std::abs(d.x()) >= std::abs(d.y());
    const double along = horizontal ? std::abs(d.x()) : std::abs(d.y());
    // Too short to tell yet: the state stays possible and the next event judges again.
    if (along < kMinimumDistance)
        return;
    const Direction moved = horizontal ? (d.x() > 0 ? Right : Left) : (d.y() > 0 ? Down : Up);
    // A stroke mostly along its axis in an allowed direction; anything else is no swipe.
    const double across = horizontal ? std::abs(d.y()) : std::abs(d.x());
    // With Right allowed, 60 points right and 20 down passes (20 < 30), but 60 right and 30 down
    // fails.
    setState(direction_.testFlag(moved) && across < along / 2 ? State::Ended : State::Failed);
}

void SwipeGestureRecognizer::touchesMoved(Touch &touch) { judge(touch); }

void SwipeGestureRecognizer::touchesEnded(Touch &touch)
{
    judge(touch);
    if (state() == State::Possible)
        setState(State::Failed);
}

} // namespace kit
