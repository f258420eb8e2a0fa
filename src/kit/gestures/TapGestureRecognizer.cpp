/*
 * Counts taps over separate touches. Each lift either completes the count or starts a timed wait,
 * which the next touch cancels; if the wait runs out, the gesture fails.
 */
#include "kit/gestures/TapGestureRecognizer.h"

#include "kit/gestures/Touch.h"

namespace kit {

TapGestureRecognizer::~TapGestureRecognizer() { cancelWait(); }

void TapGestureRecognizer::cancelWait()
{
    if (wait_)
        Clock::shared().cancel(wait_);
    wait_ = 0;
}

void TapGestureRecognizer::touchesBegan(Touch &touch)
{
    cancelWait();
    start_ = touch.locationInView(nullptr);
}

void TapGestureRecognizer::touchesMoved(Touch &touch)
{
    if (QLineF(start_, touch.locationInView(nullptr)).length() > kAllowableMovement)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(Touch &)
{
    if (state() != State::Possible)
        return;
    // With two taps required, the first lift makes the count 1 and leaves the state possible; the
    // second makes it 2 and ends the gesture.
    if (++taps_ >= tapsRequired_) {
        setState(State::Ended);
        return;
    }
    // Wait for the next tap; without one in time this is no multiple tap.
    wait_ = Clock::shared().schedule(kTapInterval, [this] {
        wait_ = 0;
        setState(State::Failed);
        taps_ = 0;
    }, this);
}

void TapGestureRecognizer::reset()
{
    cancelWait();
    taps_ = 0;
}

} // namespace kit
