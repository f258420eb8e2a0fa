#pragma once

#include <atomic>

namespace kit {

// A contract a caller broke: the condition that did not hold, where the check sits, and whether
// this is the first failure that check has reported since the handler was last set.
struct CheckFailure
{
    const char *condition;
    const char *file;
    int line;
    const char *function;
    bool firstAtThisCheck;
};

// Receives failures on the thread that made the call; it must be safe to run on any thread.
using CheckFailureHandler = void (*)(const CheckFailure &failure);

// Replaces the handler and returns the one before; nullptr restores the default, which logs each
// check's first failure as a critical message with its condition, file and line. Every check
// starts afresh under the new handler.
CheckFailureHandler setCheckFailureHandler(CheckFailureHandler handler);

// What KIT_CHECK calls on a failure. `reportedUnder` is the check's own memory of the handler it
// last reported to.
void reportCheckFailure(const char *condition, const char *file, int line, const char *function,
                        std::atomic<unsigned> &reportedUnder);

} // namespace kit

// A soft check of a contract, kept in every build (Q_ASSERT is compiled out of the builds we ship
// and test): when the condition does not hold, the failure is reported with this file and line and
// then `action` runs (`return`, `return {}`, `continue`, ...), so a broken contract is seen and the
// caller goes on safely instead of crashing or corrupting what follows.
#define KIT_CHECK(condition, action)                                                                                 \
    do {                                                                                                             \
        if (!(condition)) {                                                                                          \
            static std::atomic<unsigned> kitCheckReportedUnder_{0};                                                  \
            ::kit::reportCheckFailure(#condition, __FILE__, __LINE__, static_cast<const char *>(__func__),           \
                                      kitCheckReportedUnder_);                                                       \
            action;                                                                                                  \
        }                                                                                                            \
    } while (false)
