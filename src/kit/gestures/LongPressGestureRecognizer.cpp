/*
 * Times a press on the shared clock. Touching down starts the wait, and moving too far or lifting
 * ends it; if it runs out while the state is still possible, the gesture begins. From then on
 * movement reports Changed, whatever the distance, and lifting reports Ended.
 */
#include "kit/gestures/LongPressGestureRecognizer.h"

#include "kit/gestures/Touch.h"

namespace kit {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelWait(); }

void LongPressGestureRecognizer::cancelWait()
{
    if (wait_)
        Clock::shared().cancel(wait_);
    wait_ = 0;
}

void LongPressGestureRecognizer::touchesBegan(Touch &touch)
{
    start_ = touch.locationInView(nullptr);
    cancelWait();
    wait_ = Clock::shared().schedule(minimumDuration_, [this] {
        // The token is spent once this runs; clearing it first keeps a later cancelWait() from
        // cancelling it.
        wait_ = 0;
        if (state() == State::Possible)
            setState(State::Began);
    }, this);
}

void LongPressGestureRecognizer::touchesMoved(Touch &touch)
{
    if (state() == State::Possible) {
        if (QLineF(start_, touch.locationInView(nullptr)).length() > allowableMovement_) {
            cancelWait();
            setState(State::Failed);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(Touch &)
{
    cancelWait();
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void LongPressGestureRecognizer::reset() { cancelWait(); }

} // namespace kit
