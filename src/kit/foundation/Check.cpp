/*
 * Passes a failed check to the installed handler or, without one, to the log.
 */
#include "kit/foundation/Check.h"

#include "kit/foundation/ReportChannel.h"

#include <QLoggingCategory>

namespace kit {

namespace {
Q_LOGGING_CATEGORY(checkLog, "kit.check")

ReportChannel<CheckFailureHandler> &channel()
{
    // Built on first use, so a check can fail during static initialisation, before main(), and
    // still find its channel.
    static ReportChannel<CheckFailureHandler> reports;
    return reports;
}

void logFirstFailure(const CheckFailure &failure)
{
    if (!failure.firstAtThisCheck)
        return; // a check failing in a loop would otherwise flood the log
    qCCritical(checkLog, "%s: check failed: %s (%s:%d)", failure.function, failure.condition, failure.file, failure.line);
}
} // namespace

CheckFailureHandler setCheckFailureHandler(CheckFailureHandler handler) { return channel().replace(handler); }

void reportCheckFailure(const char *condition, const char *file, int line, const char *function,
                        std::atomic<unsigned> &reportedUnder)
{
    // The caller's counter is consulted before a receiver is chosen. A handler gets repeated
    // failures too, and can tell them by the flag; the log takes the first alone.
    const CheckFailure failure{condition, file, line, function, channel().firstReport(reportedUnder)};
    if (const auto handler = channel().handler())
        handler(failure);
    else
        logFirstFailure(failure);
}

} // namespace kit
