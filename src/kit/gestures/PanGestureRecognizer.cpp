/*
 * Follows a drag in window coordinates and converts to a view's coordinates only when asked. Each
 * move updates velocity and position before the state, so actions run by setState() read current
 * values.
 */
#include "kit/gestures/PanGestureRecognizer.h"

#include "kit/gestures/Touch.h"
#include "kit/views/View.h"

namespace kit {

QPointF PanGestureRecognizer::toView(const QPointF &windowVector, const View *view) const
{
    if (!view)
        return windowVector;
    // Subtracting the converted origin removes the view's offset: for an unscaled view at (100,
    // 50), the vector (30, 0) gives (-70, -50) - (-100, -50) = (30, 0).
    return view->convertPointFrom(windowVector, nullptr) - view->convertPointFrom(QPointF(), nullptr);
}

QPointF PanGestureRecognizer::translationInView(const View *view) const { return toView(current_ - start_, view); }

void PanGestureRecognizer::setTranslation(const QPointF &translation, const View *view)
{
    // Convert back from the view's coordinates to the window's.
    const QPointF inWindow = view ? view->convertPoint(translation, nullptr) - view->convertPoint(QPointF(), nullptr) : translation;
    // Moves the start, not the finger: resetting to zero at x = 80 makes a later x = 85 read as 5.
    start_ = current_ - inWindow;
}

QPointF PanGestureRecognizer::velocityInView(const View *view) const { return toView(velocity_, view); }

void PanGestureRecognizer::touchesBegan(Touch &touch)
{
    start_ = current_ = touch.locationInView(nullptr);
    velocity_ = {};
    lastTime_ = touch.timestamp();
}

void PanGestureRecognizer::touchesMoved(Touch &touch)
{
    const QPointF location = touch.locationInView(nullptr);
    const double dt = touch.timestamp() - lastTime_;
    // Two events with the same timestamp keep the earlier velocity instead of dividing by zero.
    if (dt > 0)
        velocity_ = (location - current_) / dt;
    lastTime_ = touch.timestamp();
    current_ = location;
    if (state() == State::Possible) {
        if (QLineF(start_, current_).length() >= kHysteresis)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(Touch &touch)
{
    // Velocity is left alone, so an action run on Ended reads the speed of the last movement.
    current_ = touch.locationInView(nullptr);
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void PanGestureRecognizer::reset()
{
    start_ = current_ = velocity_ = {};
}

} // namespace kit
