/*
 * Counts the work in flight in a state shared by all copies of a group, with one mutex guarding
 * the count and the waiting blocks. The leave() that brings the count to zero wakes the waiters
 * and posts the stored blocks to their queues.
 */
#include "kit/foundation/DispatchGroup.h"

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kit {

struct DispatchGroup::State
{
    mutable std::mutex mutex;
    std::condition_variable emptied;
    int count = 0;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> notifications;
};

DispatchGroup::DispatchGroup()
    : state_(std::make_shared<State>())
{
}

void DispatchGroup::enter()
{
    std::lock_guard lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave()
{
    std::vector<std::pair<DispatchQueue, std::function<void()>>> due;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count == 0) {
            qWarning("kit::DispatchGroup: leave() without a matching enter(), ignored");
            return;
        }
        if (--state_->count > 0)
            return;
        // Taking the list empties it, so each block is posted once; posting waits until the lock
        // is released.
        due.swap(state_->notifications);
        state_->emptied.notify_all();
    }
    for (auto &[queue, fn] : due)
        queue.async(std::move(fn));
}

void DispatchGroup::async(const DispatchQueue &queue, std::function<void()> work)
{
    // Entered before posting, so a wait() or notify() right after this call already counts the
    // work.
    enter();
    queue.async([group = *this, work = std::move(work)]() mutable {
        work();
        group.leave();
    });
}

void DispatchGroup::notify(const DispatchQueue &queue, std::function<void()> fn)
{
    {
        // Checking and storing under one lock means the last leave() can't slip between them and
        // miss the block.
        std::lock_guard lock(state_->mutex);
        if (state_->count > 0) {
            state_->notifications.emplace_back(queue, std::move(fn));
            return;
        }
    }
    queue.async(std::move(fn));
}

bool DispatchGroup::wait(double timeoutSeconds)
{
    std::unique_lock lock(state_->mutex);
    // Tested again at each wake-up, so a group entered again before the waiter runs keeps it
    // waiting.
    const auto empty = [this] { return state_->count == 0; };
    if (timeoutSeconds < 0) {
        state_->emptied.wait(lock, empty);
        return true;
    }
    return state_->emptied.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), empty);
}

int DispatchGroup::pendingCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

} // namespace kit
