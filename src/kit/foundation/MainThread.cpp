#include "kit/foundation/MainThread.h"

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

std::atomic<MainThreadViolationHandler> &handlerSlot()
{
    static std::atomic<MainThreadViolationHandler> handler{nullptr};
    return handler;
}

// Counts handler changes from 1; a check that last reported under an older count reports as new.
std::atomic<unsigned> &handlerGeneration()
{
    static std::atomic<unsigned> generation{1};
    return generation;
}
} // namespace

bool isOnMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

MainThreadViolationHandler setMainThreadViolationHandler(MainThreadViolationHandler handler)
{
    const auto previous = handlerSlot().exchange(handler);
    ++handlerGeneration();
    return previous;
}

void reportMainThreadViolation(const char *file, int line, const char *function, std::atomic<unsigned> &reportedUnder)
{
    const unsigned generation = handlerGeneration().load();
    const MainThreadViolation violation{file, line, function, reportedUnder.exchange(generation) != generation};
    if (const auto handler = handlerSlot().load())
        handler(violation);
    else
        logFirstViolation(violation);
}

} // namespace kit
