#pragma once

#include "kit/foundation/Clock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace kit {

// A queue of work: the main queue (the main thread, on the kit clock), the background queue (kit's
// own thread pool, concurrent) or a serial queue (one item at a time, in order, on that pool). The
// pool is not Qt's global one: Qt's painting spreads its work over that one and waits for it, so
// app work waiting there (on a database lock, say) must never stand in its way.
// A cheap handle: copies refer to the same queue.
class DispatchQueue
{
public:
    using Work = std::function<void()>;
    enum class Kind { Main, Background, Serial };

    // The main thread. Work posted from any thread runs there in posting order; under a virtual
    // clock it runs at the next advance(0) / runDue().
    static DispatchQueue main();
    // The shared pool of background threads.
    static DispatchQueue background();
    // A new queue that runs its work one item at a time, in order, off the main thread.
    static DispatchQueue serial(const QString &label);

    // Runs work on the queue later. An owner (main queue only) guards it as for kit::after.
    void async(Work work, const QObject *owner = nullptr) const;
    // Runs work on the queue and waits for it. Never call it for the queue you are on.
    void sync(Work work) const;

    Kind kind() const;
    QString label() const;
    // Whether the calling thread is the main thread (main queue only meaningful).
    static bool isMainThread();
    // Waits until the background and serial queues have no work left, at most `milliseconds`
    // (-1: no limit); false when some is still running (for tests and shutting down).
    static bool waitForBackgroundWork(int milliseconds = -1);

    struct State; // shared by the copies of one queue

private:
    explicit DispatchQueue(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

// Runs fn on the main queue `seconds` from now (clock time). With an owner, fn never runs once the
// owner is destroyed. Returns the clock token (Clock::cancel stops it).
Clock::Token after(double seconds, std::function<void()> fn, const QObject *owner = nullptr);

} // namespace kit
