/*
 * Drives a number from the clock: each display link callback measures the time since start_ and
 * reports the matching value. Because progress comes from elapsed time and not from counted
 * frames, late frames skip values but do not lengthen the run. The link doubles as the running
 * flag, so cancelling drops it.
 */
#include "kit/animation/ValueTween.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DisplayLink.h"

#include <algorithm>

namespace kit {

ValueTween::ValueTween(double from, double to, double duration, double delay, const TimingFunction &timing, Step step, Done done,
                       const QObject *owner)
    : from_(from)
    , to_(to)
    , start_(Clock::shared().now() + std::max(0.0, delay))
    , duration_(std::max(0.0, duration))
    , timing_(timing)
    , step_(std::move(step))
    , done_(std::move(done))
    , link_(DisplayLink::make([this](DisplayLink &) { frame(); }, owner))
{
}

// The link's callback holds a bare `this`, so it must be invalidated before the tween goes away.
ValueTween::~ValueTween() { cancel(); }

bool ValueTween::isRunning() const { return link_ && link_->isValid(); }

void ValueTween::cancel()
{
    if (link_)
        link_->invalidate();
    link_.reset();
}

void ValueTween::frame()
{
    const double elapsed = Clock::shared().now() - start_;
    if (elapsed < 0)
        return; // still in the delay
    // A zero duration finishes on the first frame after the delay, without a division by zero.
    const double linear = duration_ > 0 ? std::min(1.0, elapsed / duration_) : 1.0;
    const bool finished = linear >= 1.0;
    if (step_)
        step_(finished ? to_ : from_ + (to_ - from_) * timing_.valueAt(linear));
    if (!finished || !link_)
        return; // still going, or the step cancelled it
    // Cancelled before `done` runs, so isRunning() is already false inside it.
    cancel();
    // Taken out first: `done` may start the next tween, replacing this one.
    Done done = std::move(done_);
    done_ = {};
    if (done)
        done();
}

} // namespace kit
