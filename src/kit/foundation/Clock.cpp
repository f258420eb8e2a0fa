#include "kit/foundation/Clock.h"

#include "kit/foundation/Check.h"
#include "kit/foundation/MainThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <limits>

namespace kit {

namespace {
QElapsedTimer &monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

Clock &Clock::shared()
{
    static Clock clock;
    return clock;
}

Clock::Clock()
{
    realStartMs_ = monotonic().elapsed();
    realStartDate_ = QDateTime::currentDateTime();
}

Clock::~Clock() = default;

double Clock::now() const
{
    std::lock_guard lock(mutex_);
    if (virtual_)
        return virtualNow_;
    return double(monotonic().elapsed() - realStartMs_) / 1000.0;
}

QDateTime Clock::currentDateTime() const
{
    std::lock_guard lock(mutex_);
    if (virtual_)
        return virtualStart_.addMSecs(qint64(std::llround(virtualNow_ * 1000.0)));
    return QDateTime::currentDateTime();
}

Clock::Token Clock::schedule(double delay, Callback fn, const QObject *owner)
{
    Token token;
    {
        std::lock_guard lock(mutex_);
        token = nextToken_++;
        const double due = now() + std::max(0.0, delay);
        entries_.emplace(Key{due, token}, Entry{token, std::move(fn), QPointer<const QObject>(owner), owner != nullptr});
        dueOfToken_[token] = due;
    }
    if (!isVirtual()) {
        if (isOnMainThread())
            armRealTimer();
        else
            wakeMainThread();
    }
    return token;
}

void Clock::wakeMainThread()
{
    // The work itself is already in the ordered list; this only gets the main thread to look at
    // it again. One wake-up in flight serves every entry added before it is taken.
    auto *app = QCoreApplication::instance();
    if (!app || wakePending_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app,
        [this] {
            wakePending_ = false; // before the list is read, so a later entry posts a new wake-up
            armRealTimer();
        },
        Qt::QueuedConnection);
}

void Clock::cancel(Token token)
{
    Callback dropped; // destroyed after the lock is released: its captures may call back in
    std::lock_guard lock(mutex_);
    auto it = dueOfToken_.find(token);
    if (it == dueOfToken_.end())
        return;
    auto entry = entries_.find(Key{it->second, token});
    dropped.swap(entry->second.fn);
    entries_.erase(entry);
    dueOfToken_.erase(it);
}

bool Clock::isScheduled(Token token) const
{
    std::lock_guard lock(mutex_);
    return dueOfToken_.count(token) > 0;
}

int Clock::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return int(entries_.size());
}

bool Clock::isVirtual() const
{
    std::lock_guard lock(mutex_);
    return virtual_;
}

void Clock::setVirtual(bool isVirtual, const QDateTime &start)
{
    KIT_CHECK_MAIN_THREAD();
    // Dropped callbacks are destroyed outside the lock: their captures (timers, queues) may call
    // back into the clock while they go.
    std::map<Key, Entry> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
    dueOfToken_.clear();
    virtual_ = isVirtual;
    virtualNow_ = 0;
    virtualStart_ = start.isValid() ? start : QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    if (timer_)
        timer_->stop();
}

bool Clock::takeNextDue(double limit, Token tokenLimit, Entry &entry, double &dueTime)
{
    std::lock_guard lock(mutex_);
    if (!entries_.empty()) {
        auto it = entries_.begin();
        // Entries added during a pass are due no earlier than the moment it began, so they sort
        // after the entries it runs: the first one met ends it.
        if (it->first.first > limit || it->first.second >= tokenLimit)
            return false;
        dueTime = it->first.first;
        entry = std::move(it->second);
        dueOfToken_.erase(entry.token);
        entries_.erase(it);
        return true;
    }
    return false;
}

bool Clock::runTaken(Entry &entry)
{
    // An entry whose owner is gone never runs; either way its captures are released here, outside
    // the lock, because their destructors may call back into the clock.
    const bool orphaned = entry.hasOwner && entry.owner.isNull();
    if (!orphaned)
        entry.fn();
    entry.fn = nullptr;
    return !orphaned;
}

void Clock::advance(double seconds)
{
    KIT_CHECK_MAIN_THREAD();
    KIT_CHECK(isVirtual(), return);
    double target;
    {
        std::lock_guard lock(mutex_);
        target = virtualNow_ + std::max(0.0, seconds);
    }
    // Work posted to the main thread from other threads joins the virtual timeline now.
    QCoreApplication::sendPostedEvents();
    Entry entry;
    double due = 0;
    while (takeNextDue(target + 1e-9, std::numeric_limits<Token>::max(), entry, due)) {
        {
            std::lock_guard lock(mutex_);
            virtualNow_ = std::max(virtualNow_, due);
        }
        if (runTaken(entry))
            QCoreApplication::sendPostedEvents();
    }
    std::lock_guard lock(mutex_);
    virtualNow_ = target;
}

void Clock::runDue()
{
    KIT_CHECK_MAIN_THREAD();
    // One pass runs what was due when it began. What that work schedules for now waits for the
    // next pass, after the event loop has painted and taken input, so work that keeps posting
    // itself cannot starve them.
    const bool isVirtualPass = isVirtual();
    if (isVirtualPass)
        QCoreApplication::sendPostedEvents(); // posted from other threads: joins the timeline now
    double limit;
    Token tokenLimit;
    {
        std::lock_guard lock(mutex_);
        limit = now() + 1e-9; // the same slack as advance(): sums of delays are not exact
        tokenLimit = nextToken_;
    }
    Entry entry;
    double due = 0;
    while (takeNextDue(limit, tokenLimit, entry, due)) {
        if (runTaken(entry) && isVirtualPass)
            QCoreApplication::sendPostedEvents();
    }
    armRealTimer();
}

void Clock::armRealTimer()
{
    if (isVirtual())
        return;
    if (!timer_) {
        timer_ = new QTimer(qApp);
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] { runDue(); });
    }
    double next;
    {
        std::lock_guard lock(mutex_);
        if (entries_.empty()) {
            timer_->stop();
            return;
        }
        next = entries_.begin()->first.first;
    }
    timer_->start(timerInterval(next - now()));
}

int Clock::timerInterval(double seconds)
{
    // A Qt timer counts milliseconds in an int (about 24.8 days); an entry further off wakes the
    // loop at that limit, finds nothing due and arms again.
    constexpr int longest = std::numeric_limits<int>::max();
    if (!(seconds > 0))
        return 0;
    const double milliseconds = std::ceil(seconds * 1000.0);
    return milliseconds >= double(longest) ? longest : int(milliseconds);
}

} // namespace kit
