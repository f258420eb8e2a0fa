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

    void advance(double seconds) { Clock::shared().advance(seconds); }
    // Runs what is due now, such as work posted to the main queue (the same as advance(0)).
    void runDue() { Clock::shared().runDue(); }
    double now() const { return Clock::shared().now(); }
};

} // namespace kit::testing
