#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QTimer;

namespace kit {

// The one clock of the app: timers, delayed blocks, animations and countdowns all run on it.
// Real time in the app; virtual in tests, where advance() runs everything that falls due, in order.
// Its entries are the main run loop: kit::Timer, kit::after, the main DispatchQueue and the
// DisplayLink are built on schedule(), which is why they interleave exactly at virtual time.
class Clock
{
public:
    using Callback = std::function<void()>;
    using Token = quint64;

    static Clock &shared();

    // Seconds since the clock started (monotonic; virtual time in virtual mode).
    double now() const;
    // The calendar date and time the app sees; in virtual mode a fixed start plus virtual time.
    QDateTime currentDateTime() const;

    // Runs fn on the main thread once `delay` seconds have passed. When an owner is given and is
    // destroyed before then, fn never runs. Safe to call from any thread. Returns a token for cancel().
    Token schedule(double delay, Callback fn, const QObject *owner = nullptr);
    void cancel(Token token);
    bool isScheduled(Token token) const;
    // Number of entries still waiting (cancelled and fired ones excluded).
    int pendingCount() const;

    bool isVirtual() const;
    // Switches to virtual time starting at `start` (or back to real time). Pending entries are dropped.
    void setVirtual(bool isVirtual, const QDateTime &start = QDateTime());
    // Virtual mode only: moves time forward, running each entry at its due time in (time, order).
    // Entries scheduled while advancing run too when they fall due inside the step, so
    // advance(0) runs until nothing is due now.
    void advance(double seconds);
    // One turn of the main run loop: runs the entries that were due when it began (zero-delay
    // work among them); what they schedule for now waits for the next turn. Main thread only.
    void runDue();

    // The real-time timer's wait for an entry `seconds` ahead, in the milliseconds a Qt timer
    // takes: never negative, and capped at the longest wait it can hold.
    static int timerInterval(double seconds);

private:
    Clock();
    ~Clock();
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;

    struct Entry
    {
        Token token;
        Callback fn;
        QPointer<const QObject> owner;
        bool hasOwner;
    };
    using Key = std::pair<double, Token>;

    // The earliest entry when it is due by `limit` and was scheduled before `tokenLimit`.
    bool takeNextDue(double limit, Token tokenLimit, Entry &entry, double &dueTime);
    static bool runTaken(Entry &entry);
    void armRealTimer();
    void wakeMainThread();

    mutable std::recursive_mutex mutex_;
    std::map<Key, Entry> entries_;
    std::map<Token, double> dueOfToken_;
    Token nextToken_ = 1;
    bool virtual_ = false;
    double virtualNow_ = 0;
    QDateTime virtualStart_;
    qint64 realStartMs_ = 0;
    QDateTime realStartDate_;
    QTimer *timer_ = nullptr;
    std::atomic<bool> wakePending_{false};
};

} // namespace kit
