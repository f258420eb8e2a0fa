#include "toolkit/views/TouchDownUpGestureRecognizer.h"

#include "kit/foundation/Clock.h"

void TouchDownUpGestureRecognizer::touchesBegan(kit::Touch &)
{
    if (state() != State::Possible)
        return;
    touchDownStartDate_ = kit::Clock::shared().currentDateTime();
    setState(State::Began);
}

void TouchDownUpGestureRecognizer::touchesEnded(kit::Touch &)
{
    // Only a press this recogniser began (one refused by the window or a delegate has failed).
    if (state() != State::Began && state() != State::Changed)
        return;
    const double held = touchDownStartDate_.msecsTo(kit::Clock::shared().currentDateTime()) / 1000.0;
    setState(held < minimumPressDuration_ ? State::Cancelled : State::Ended);
}
