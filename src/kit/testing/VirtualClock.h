#pragma once

#include "kit/foundation/Clock.h"

namespace kit::testing {

// Puts the app's clock on virtual time for a test's scope, and back on real time after it.
class VirtualClock
{
public:
    explicit VirtualClock(const QDateTime &start = QDateTime()) { Clock::shared().setVirtual(true, start); }
    ~VirtualClock() { Clock::shared().setVirtual(false); }
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;

    // Runs everything due within the step, including what that work schedules inside it: advance(0)
    // runs until nothing is due now.
    void advance(double seconds) { Clock::shared().advance(seconds); }
    // One turn of the run loop: what was due now, such as work posted to the main queue; what that
    // work posts for now waits for the next turn.
    void runDue() { Clock::shared().runDue(); }
    double now() const { return Clock::shared().now(); }
};

} // namespace kit::testing
