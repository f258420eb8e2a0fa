#pragma once

#include "kit/foundation/Clock.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>

namespace kit {

// A one-shot or repeating timer on the main run loop (the kit clock). The run loop keeps a
// scheduled timer alive until it is invalidated or has fired for the last time, so callers may
// hold it as a std::shared_ptr only to invalidate it. When an owner is given, the timer never fires
// after the owner is destroyed and reports itself invalid from then on. Main thread only.
class Timer : public std::enable_shared_from_this<Timer>
{
public:
    using Callback = std::function<void(Timer &)>;

    // Schedules a timer that first fires `interval` seconds from now (and every `interval` seconds
    // after that when `repeats`). The callback may take the timer (to invalidate it) or nothing.
    template<typename F>
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, F &&fn, const QObject *owner = nullptr)
    {
        if constexpr (std::is_invocable_v<F, Timer &>)
            return schedule(interval, repeats, Callback(std::forward<F>(fn)), owner);
        else
            return schedule(interval, repeats, Callback([f = std::forward<F>(fn)](Timer &) mutable { f(); }), owner);
    }

    // Stops the timer for good; safe to call from its own callback and more than once.
    void invalidate();
    bool isValid() const;
    // Runs the callback now. A one-shot timer is then invalidated; a repeating one keeps its schedule.
    void fire();

    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    // Clock time (Clock::now()) of the next firing; meaningless once invalid.
    double fireTime() const { return fireTime_; }

private:
    Timer(double interval, bool repeats, Callback fn, const QObject *owner);
    static std::shared_ptr<Timer> schedule(double interval, bool repeats, Callback fn, const QObject *owner);
    void arm(double due);
    void onDue();
    bool ownerGone() const { return hasOwner_ && owner_.isNull(); }

    double interval_;
    bool repeats_;
    Callback fn_;
    QPointer<const QObject> owner_;
    bool hasOwner_;
    bool valid_ = true;
    bool firing_ = false;
    double fireTime_ = 0;
    Clock::Token token_ = 0;
};

} // namespace kit
