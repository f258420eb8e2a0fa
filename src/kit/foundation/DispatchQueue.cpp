/*
 * Sends each piece of work to where its queue runs: main work becomes a zero-delay clock entry,
 * background work a task on kit's pool, and serial work an item in the queue's own list, emptied
 * by a single drain task on that pool. Pool work is bracketed by PendingWork::begin() when posted
 * and PendingWork::end() once it has run. sync() is built on async() and blocks the caller until
 * the work has finished.
 */
#include "kit/foundation/DispatchQueue.h"

#include "kit/foundation/PendingWork.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace kit {

struct DispatchQueue::State
{
    Kind kind = Kind::Main;
    QString label;
    // Serial queues only: items wait here; one drain task on the pool runs them in order.
    std::mutex mutex;
    std::deque<Work> items;
    bool draining = false;
};


namespace {
QThreadPool *workPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("kit.dispatch"));
        // At least four threads even on small machines: 2 cores give 4, 8 cores give 8.
        p->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return p;
    }();
    return pool;
}

std::shared_ptr<DispatchQueue::State> makeState(DispatchQueue::Kind kind, const QString &label)
{
    auto state = std::make_shared<DispatchQueue::State>();
    state->kind = kind;
    state->label = label;
    return state;
}
} // namespace

DispatchQueue::DispatchQueue(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

DispatchQueue DispatchQueue::main()
{
    // Made once, so every handle from main() shares this state.
    static const auto state = makeState(Kind::Main, QStringLiteral("main"));
    return DispatchQueue(state);
}

DispatchQueue DispatchQueue::background()
{
    static const auto state = makeState(Kind::Background, QStringLiteral("background"));
    return DispatchQueue(state);
}

DispatchQueue DispatchQueue::serial(const QString &label)
{
    return DispatchQueue(makeState(Kind::Serial, label));
}

DispatchQueue::Kind DispatchQueue::kind() const { return state_->kind; }
QString DispatchQueue::label() const { return state_->label; }

// Serial queues are covered too, because their drain tasks run on this pool.
bool DispatchQueue::waitForBackgroundWork(int milliseconds) { return workPool()->waitForDone(milliseconds); }

bool DispatchQueue::isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void DispatchQueue::async(Work work, const QObject *owner) const
{
    switch (state_->kind) {
    case Kind::Main:
        // Entries due at the same time run in token order, which keeps work posted at one moment
        // in posting order.
        Clock::shared().schedule(0, std::move(work), owner);
        return;
    case Kind::Background:
        // Counted before the task starts, so its end() can't come before its begin().
        PendingWork::begin();
        workPool()->start([work = std::move(work)] {
            work();
            PendingWork::end();
        });
        return;
    case Kind::Serial: {
        PendingWork::begin();
        std::unique_lock lock(state_->mutex);
        state_->items.push_back(std::move(work));
        // The running drain task will reach the new item; a second one would let two items of this
        // queue run at once.
        if (state_->draining)
            return;
        state_->draining = true;
        lock.unlock();
        // The drain task holds the queue's state, so a queue dropped by its maker still finishes.
        workPool()->start([state = state_] {
            for (;;) {
                Work next;
                {
                    std::lock_guard guard(state->mutex);
                    // The empty test and the flag change share the lock async() pushes under. A
                    // new item is therefore either seen here or finds `draining` false and starts
                    // a new drain, and none is left stranded.
                    if (state->items.empty()) {
                        state->draining = false;
                        return;
                    }
                    next = std::move(state->items.front());
                    state->items.pop_front();
                }
                // Runs with the lock released, so the item may itself post to this queue.
                next();
                PendingWork::end();
            }
        });
        return;
    }
    }
}

void DispatchQueue::sync(Work work) const
{
    if (state_->kind == Kind::Main && isMainThread()) {
        work(); // the platform would deadlock here; running in place is the useful reading
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Capturing locals by reference works because sync() doesn't return before `finished` is set.
    async([&] {
        work();
        // Held through notify_all(): the waiter can't return and destroy the mutex and condition
        // until the work has finished with them.
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    // The flag also covers work that finishes before the wait begins, when the notification would
    // reach nobody.
    done.wait(lock, [&] { return finished; });
}

Clock::Token after(double seconds, std::function<void()> fn, const QObject *owner)
{
    return Clock::shared().schedule(seconds, std::move(fn), owner);
}

} // namespace kit
