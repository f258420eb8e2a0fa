#pragma once

#include "kit/foundation/DispatchQueue.h"

#include <functional>
#include <memory>

namespace kit {

// Tracks a set of pieces of work: enter() before each starts, leave() when it ends; notify() runs a
// block on a queue once all have left, wait() blocks until then. A cheap handle: copies share the
// group, so a copy can be captured by the work. Thread-safe.
class DispatchGroup
{
public:
    DispatchGroup();

    void enter();
    // One leave() per enter(); an unbalanced leave() is ignored (and logged) instead of crashing.
    void leave();
    // Runs work on the queue inside the group (enter, run, leave).
    void async(const DispatchQueue &queue, std::function<void()> work);
    // Runs fn on the queue when the group is empty: at once (posted) when it already is.
    void notify(const DispatchQueue &queue, std::function<void()> fn);
    // Blocks until the group is empty or `timeoutSeconds` (real time) passed; a negative timeout
    // waits forever. Returns whether the group emptied. Work that needs the blocked thread deadlocks.
    bool wait(double timeoutSeconds = -1);
    int pendingCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kit
