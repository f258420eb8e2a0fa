#pragma once

#include <atomic>

namespace kit {

// A call that reached main-thread-only code from another thread: where the check sits, and
// whether this is the first one that check has caught since the handler was last set.
struct MainThreadViolation
{
    const char *file;
    int line;
    const char *function;
    bool firstAtThisCheck;
};

// Receives violations on the thread that made the call; it must be safe to run on any thread.
using MainThreadViolationHandler = void (*)(const MainThreadViolation &violation);

// Whether the calling thread is the application's main thread. Without an application there is no
// main thread to keep to, and every thread counts as it.
bool isOnMainThread();

// Replaces the handler and returns the one before; nullptr restores the default, which logs each
// check's first violation as a critical message with its file and line, and lets the call go on.
// Every check starts afresh under the new handler.
MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler);

// What KIT_CHECK_MAIN_THREAD calls on a violation.
// `reportedUnder` is the check's own memory of the handler it last reported to.
void reportMainThreadViolation(const char *file, int line, const char *function, std::atomic<unsigned> &reportedUnder);

} // namespace kit

// A soft check of the main-thread contract, kept in every build (Q_ASSERT is compiled out of the
// builds we ship and test): a call from another thread is reported with this file and line, and
// then goes on, so a broken contract is seen rather than hidden or turned into a crash.
#define KIT_CHECK_MAIN_THREAD()                                                                                      \
    do {                                                                                                             \
        if (!::kit::isOnMainThread()) {                                                                              \
            static std::atomic<unsigned> kitMainThreadReportedUnder_{0};                                             \
            ::kit::reportMainThreadViolation(__FILE__, __LINE__, static_cast<const char *>(__func__),                \
                                             kitMainThreadReportedUnder_);                                           \
        }                                                                                                            \
    } while (false)
