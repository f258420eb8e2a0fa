#pragma once

// The waits of every test: one family, each named for what it waits on.
//
// Something real (a loopback socket, the local server, a worker thread, a file, a process, the
// speech decoder) is waited for in real time, bounded by a deadline, never by a number of turns: a
// turn of processEvents returns at once when nothing is pending, so a count of turns says nothing
// about how long the other side had, and it shrinks as the machine gets busier. Between turns the
// loop sleeps until something arrives.
//
// What runs on kit's clock (timers, animations, the app's own delays) is stepped with the virtual
// clock. The clock never moves on while the app has real work under way (kit::PendingWork: a
// request waiting for its reply, work on a background queue, an encoder or decoder): a timer the
// app armed beside that work must not fire before the work had its chance, however slow the
// machine is today.
//
//   waitFor(done)                    real time only: sockets, processes, files, threads
//   spin(ms)                         real time only: lets the loop run, to see nothing more arrives
//   settleOn(clock, done)            real time, running what is due now on the clock (replies that
//                                    post to the main queue), the clock standing still
//   waitForPendingWork(clock)        real time, until the app has no real work under way
//   waitForPendingWork()             the same, the app's clock left alone
//   advanceUntil(clock, done, s)     virtual time up to `s` seconds, waiting out real work first
//   advance(clock, s)                virtual time by `s` seconds, waiting out real work first

#include "kit/foundation/PendingWork.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

// The deadline of a wait on something real: generous, so that a loaded machine (a busy disk, two
// cores) passes; a test that fails waits this long once.
inline constexpr int kRealWaitMilliseconds = 60000;

namespace deadline_detail {

// Turns the event loop until `stop()` holds or the deadline passes. Each turn sleeps until
// something arrives; processEvents with a time limit never sleeps, so the timer wakes the loop
// to look at `stop()` again when nothing does.
template <typename Stop>
void turnUntil(Stop stop, QDeadlineTimer deadline)
{
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(5);
    QEventLoop loop;
    while (!stop() && !deadline.hasExpired())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace deadline_detail

// Runs the event loop until `done()` holds or `milliseconds` have passed; returns `done()`.
template <typename Done>
bool waitFor(Done done, int milliseconds = kRealWaitMilliseconds)
{
    deadline_detail::turnUntil(done, QDeadlineTimer(milliseconds));
    return done();
}

// Lets the event loop run for a while (to see that nothing more arrives).
inline void spin(int milliseconds)
{
    deadline_detail::turnUntil([] { return false; }, QDeadlineTimer(milliseconds));
}

// Runs the event loop until `done()` holds, running what is due now on the (virtual) app clock at
// each turn, so the blocks that replies queue on the main queue run too; the clock does not move.
// Returns `done()`.
template <typename VirtualClock, typename Done>
bool settleOn(VirtualClock &clock, Done done, int milliseconds = kRealWaitMilliseconds)
{
    return waitFor(
        [&] {
            clock.advance(0);
            return done();
        },
        milliseconds);
}

// Waits in real time until the app has no real work under way (and what it posted on its way out
// has run); false when some is still under way at the deadline.
template <typename VirtualClock>
bool waitForPendingWork(VirtualClock &clock, int milliseconds = kRealWaitMilliseconds)
{
    return settleOn(clock, [] { return kit::PendingWork::isIdle(); }, milliseconds);
}

// The same without stepping the app's clock: for a test on the real clock (its main queue runs as
// the loop turns), or one that looks at the app before what the work posted has run.
inline bool waitForPendingWork(int milliseconds = kRealWaitMilliseconds)
{
    return waitFor([] { return kit::PendingWork::isIdle(); }, milliseconds);
}

// Steps the virtual clock by `step` until `done()` holds, at most `seconds` of virtual time; the
// event loop turns between steps, and while the app has real work under way the clock stands still
// and the loop waits for it in real time (at most kRealWaitMilliseconds in all). Returns `done()`.
template <typename VirtualClock, typename Done>
bool advanceUntil(VirtualClock &clock, Done done, double seconds, double step = 0.05)
{
    const QDeadlineTimer deadline(kRealWaitMilliseconds);
    double elapsed = 0;
    for (;;) {
        if (done())
            return true;
        QCoreApplication::processEvents();
        if (!kit::PendingWork::isIdle()) {
            if (!waitForPendingWork(clock, int(std::max<qint64>(0, deadline.remainingTime()))))
                break;
            continue;
        }
        if (elapsed > seconds)
            break;
        clock.advance(step);
        elapsed += step;
    }
    return done();
}

// Steps the virtual clock by `seconds` in steps of `step`, waiting out the app's real work before
// each step (a test failure when it never ends).
template <typename VirtualClock>
void advance(VirtualClock &clock, double seconds, double step = 0.05)
{
    const QDeadlineTimer deadline(kRealWaitMilliseconds);
    for (double elapsed = 0; elapsed < seconds;) {
        QCoreApplication::processEvents();
        if (!kit::PendingWork::isIdle() && !waitForPendingWork(clock, int(std::max<qint64>(0, deadline.remainingTime())))) {
            ADD_FAILURE() << "the app's work under way (" << kit::PendingWork::count() << " pieces) did not end in "
                          << kRealWaitMilliseconds / 1000 << " s";
            return;
        }
        const double by = std::min(step, seconds - elapsed);
        clock.advance(by);
        elapsed += by;
    }
    clock.advance(0);
}
