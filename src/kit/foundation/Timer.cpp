#include "kit/foundation/Timer.h"

#include "kit/foundation/MainThread.h"

#include <cmath>
#include <utility>

namespace kit {

Timer::Timer(double interval, bool repeats, Callback fn, const QObject *owner)
    // A zero interval would make a repeating timer spin the run loop forever; the platform clamps
    // it the same way.
    : interval_(std::max(interval, repeats ? 0.0001 : 0.0))
    , repeats_(repeats)
    , fn_(std::move(fn))
    , owner_(owner)
    , hasOwner_(owner != nullptr)
{
}

std::shared_ptr<Timer> Timer::schedule(double interval, bool repeats, Callback fn, const QObject *owner)
{
    KIT_CHECK_MAIN_THREAD();
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(fn), owner));
    timer->arm(Clock::shared().now() + timer->interval_);
    return timer;
}

void Timer::arm(double due)
{
    fireTime_ = due;
    auto &clock = Clock::shared();
    // The clock entry holds the timer: the run loop keeps a scheduled timer alive.
    token_ = clock.schedule(due - clock.now(), [self = shared_from_this()] { self->onDue(); });
}

void Timer::onDue()
{
    token_ = 0;
    if (!valid_ || ownerGone()) {
        invalidate();
        return;
    }
    firing_ = true;
    fn_(*this);
    firing_ = false;
    if (!valid_ || ownerGone() || !repeats_) {
        invalidate();
        return;
    }
    // Next firing keeps to the original grid; firings missed while the main thread was busy are
    // skipped rather than bunched up.
    const double now = Clock::shared().now();
    double next = fireTime_ + interval_;
    if (next <= now)
        next = fireTime_ + interval_ * (std::floor((now - fireTime_) / interval_) + 1);
    arm(next);
}

void Timer::invalidate()
{
    KIT_CHECK_MAIN_THREAD();
    valid_ = false;
    Callback dropped; // the captures go now, as the platform releases the target
    if (!firing_)
        dropped.swap(fn_);
    if (const auto token = std::exchange(token_, 0))
        Clock::shared().cancel(token); // may release the run loop's last reference to this timer
}

bool Timer::isValid() const
{
    if (!valid_ || ownerGone())
        return false;
    // A clock reset (a new virtual clock) drops every pending entry, and with it this timer's.
    return firing_ || Clock::shared().isScheduled(token_);
}

void Timer::fire()
{
    KIT_CHECK_MAIN_THREAD();
    if (!isValid() || firing_)
        return;
    firing_ = true;
    fn_(*this);
    firing_ = false;
    if (!repeats_ || !valid_)
        invalidate();
}

} // namespace kit
