#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Waits for what arrives through the event loop in real time (loopback sockets, local servers,
// replies posted from worker threads). The bound is a deadline, never a number of turns: a turn
// of processEvents returns at once when nothing is pending, so a count of turns says nothing
// about how long the other side had. Anything that runs on kit's clock is stepped with
// VirtualClock::advance instead.

namespace deadline_detail {

// Turns the event loop until `stop()` holds or the deadline passes. Each turn sleeps until
// something arrives; processEvents with a time limit never sleeps, so the timer wakes the loop
// to look at `stop()` again when nothing does.
template <typename Stop>
void turnUntil(Stop stop, QDeadlineTimer deadline)
{
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(10);
    QEventLoop loop;
    while (!stop() && !deadline.hasExpired())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace deadline_detail

// Runs the event loop until `done()` holds or `milliseconds` have passed; returns `done()`.
template <typename Done>
bool waitFor(Done done, int milliseconds = 10000)
{
    deadline_detail::turnUntil(done, QDeadlineTimer(milliseconds));
    return done();
}

// Lets the event loop run for a while (to see that nothing more arrives).
inline void spin(int milliseconds)
{
    deadline_detail::turnUntil([] { return false; }, QDeadlineTimer(milliseconds));
}

// Runs the event loop until `done()` holds, running what is due on the (virtual) app clock at each
// turn, so the blocks that replies queue on the main queue run too; returns `done()`.
template <typename VirtualClock, typename Done>
bool settleOn(VirtualClock &clock, Done done, int milliseconds = 10000)
{
    return waitFor(
        [&] {
            clock.advance(0);
            return done();
        },
        milliseconds);
}
