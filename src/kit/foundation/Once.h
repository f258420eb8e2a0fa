#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace kit {

// Once-only initialisation: the first call() runs fn, every later or concurrent call waits for it
// and then does nothing. Keep one as a static next to what it initialises.
class Once
{
public:
    void call(const std::function<void()> &fn)
    {
        std::call_once(flag_, [&] {
            fn();
            done_.store(true, std::memory_order_release);
        });
    }
    bool isDone() const { return done_.load(std::memory_order_acquire); }

private:
    std::once_flag flag_;
    std::atomic<bool> done_{false};
};

} // namespace kit
