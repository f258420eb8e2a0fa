/*
 * Tells whether the calling thread is the application object's thread, and routes violations to
 * one replaceable handler. A failed check brings its own atomic memory, from which the shared
 * channel works out the first-report flag; a custom handler receives repeats too, while the
 * default logger drops them.
 */
#include "kit/foundation/MainThread.h"

#include "kit/foundation/ReportChannel.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

namespace kit {

namespace {
Q_LOGGING_CATEGORY(mainThreadLog, "kit.mainthread")

void logFirstViolation(const MainThreadViolation &violation)
{
    if (!violation.firstAtThisCheck)
        return; // a hot path called from a worker would otherwise flood the log
    qCCritical(mainThreadLog, "%s called off the main thread (%s:%d)", violation.function, violation.file,
               violation.line);
}

ReportChannel<MainThreadViolationHandler> &channel()
{
    static ReportChannel<MainThreadViolationHandler> reports;
    return reports;
}
} // namespace

bool isOnMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler)
{
    return channel().replace(handler);
}

void reportMainThreadViolation(const char *file, int line, const char *function, std::atomic<unsigned> &reportedUnder)
{
    // The check's memory starts at 0 and the generation at 1, so its first report gives true and
    // its second false.
    const MainThreadViolation violation{file, line, function, channel().firstReport(reportedUnder)};
    if (const auto handler = channel().handler())
        handler(violation);
    else
        logFirstViolation(violation);
}

} // namespace kit
