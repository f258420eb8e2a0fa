/*
 * Schedules closures on the shared clock, moves time by hand and checks which of them ran, in what
 * order and at what reading. While a VirtualClock lives, Clock::shared() follows it, so the tests
 * schedule through the one and advance through the other. Work posted to the main dispatch queue
 * lands on the same clock, due at once. runDue() makes a single pass, while advance() goes on
 * until nothing is due. The clock is shared by the whole process, so a test must leave no entry
 * behind that refers to its locals.
 */
#include "KitPrinters.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/testing/VirtualClock.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>

TEST(Clock, RunsDueEntriesInTimeThenSchedulingOrder)
{
    kit::testing::VirtualClock clock;
    QStringList ran;
    auto &c = kit::Clock::shared();
    c.schedule(0.6, [&] { ran << "page"; });
    c.schedule(0.3, [&] { ran << "fade"; });
    c.schedule(0.3, [&] { ran << "fade2"; });
    c.schedule(1.0, [&] { ran << "continue"; });

    clock.advance(0.59);
    EXPECT_EQ(ran, QStringList({"fade", "fade2"}));
    clock.advance(0.01);
    EXPECT_EQ(ran, QStringList({"fade", "fade2", "page"}));
    clock.advance(5);
    EXPECT_EQ(ran.last(), "continue");
    // Time ends where the advances add up to, 0.59 + 0.01 + 5, not at the last entry, which was
    // due at 1.0.
    EXPECT_DOUBLE_EQ(clock.now(), 5.6);
}

TEST(Clock, EntryScheduledWhileAdvancingRunsAtItsOwnTime)
{
    kit::testing::VirtualClock clock;
    double firedAt = -1;
    kit::Clock::shared().schedule(0.5, [&] {
        // One advance of 1 s stops at each entry on its way: the outer one runs at 0.5 and its
        // child at 0.5 + 0.25. If time jumped straight to the end, the child would not read 0.75.
        kit::Clock::shared().schedule(0.25, [&] { firedAt = kit::Clock::shared().now(); });
    });
    clock.advance(1);
    EXPECT_DOUBLE_EQ(firedAt, 0.75);
}

TEST(Clock, CancelledAndOrphanedEntriesNeverRun)
{
    kit::testing::VirtualClock clock;
    int runs = 0;
    auto owner = std::make_unique<QObject>();
    auto token = kit::Clock::shared().schedule(0.1, [&] { ++runs; });
    kit::Clock::shared().schedule(0.1, [&] { ++runs; }, owner.get());
    kit::Clock::shared().cancel(token);
    // An entry tied to an owner goes with it, without an explicit cancel. Neither entry may stay
    // in the count of pending ones.
    owner.reset();
    clock.advance(1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(kit::Clock::shared().pendingCount(), 0);
}

// The 45 seconds cross midnight, so the day has to change as well: 23:59:30 becomes 00:00:15 on 2
// March.
TEST(Clock, VirtualDateMovesWithVirtualTime)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(23, 59, 30));
    kit::testing::VirtualClock clock(start);
    clock.advance(45);
    EXPECT_EQ(kit::Clock::shared().currentDateTime(), start.addSecs(45));
}

namespace {

// The clock as the app runs it (real time) or as tests step it (virtual time).
enum class ClockKind { Real, Virtual };

class OnePass : public ::testing::TestWithParam<ClockKind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == ClockKind::Virtual)
            virtualClock_.emplace();
    }
    void TearDown() override
    {
        // The virtual clock goes first, then the real one is emptied. The test ends with its
        // closure posted once more, and that closure refers to locals that no longer exist.
        virtualClock_.reset();
        kit::Clock::shared().setVirtual(false); // drops what the real clock still holds
    }

private:
    std::optional<kit::testing::VirtualClock> virtualClock_;
};

} // namespace

TEST_P(OnePass, RunsOnlyWhatWasDueWhenItBegan)
{
    // Work that keeps posting itself must leave room for what the loop does between passes
    // (painting, input); the cap only keeps a broken clock from spinning for ever.
    int runs = 0;
    bool otherRan = false;
    std::function<void()> again = [&] {
        if (++runs < 1000)
            kit::DispatchQueue::main().async(again);
    };
    kit::DispatchQueue::main().async(again);
    kit::DispatchQueue::main().async([&] { otherRan = true; });

    // The closure posts itself again during the pass, and that copy is due immediately, yet it
    // waits for the next runDue().
    kit::Clock::shared().runDue();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(otherRan) << "work due when the pass began runs in it";
    kit::Clock::shared().runDue();
    EXPECT_EQ(runs, 2);
}

INSTANTIATE_TEST_SUITE_P(Clock, OnePass, ::testing::Values(ClockKind::Real, ClockKind::Virtual),
                         [](const auto &row) { return std::string(row.param == ClockKind::Real ? "real" : "virtual"); });

TEST(Clock, AdvanceRunsWhatDueWorkPostsUntilNothingIsDue)
{
    kit::testing::VirtualClock clock;
    int posts = 0;
    std::function<void()> again = [&] {
        if (++posts < 50)
            kit::DispatchQueue::main().async(again);
    };
    kit::DispatchQueue::main().async(again);
    // Even an advance by nothing drains the queue: all 50 links of the chain run, and the last
    // posts no successor.
    clock.advance(0);
    EXPECT_EQ(posts, 50);
    EXPECT_EQ(kit::Clock::shared().pendingCount(), 0);
}

namespace {
struct WaitCase
{
    const char *name;
    double seconds;
    int milliseconds;
};
class TimerInterval : public ::testing::TestWithParam<WaitCase> {};
} // namespace

TEST_P(TimerInterval, IsWholeMillisecondsWithinWhatAQtTimerHolds)
{
    EXPECT_EQ(kit::Clock::timerInterval(GetParam().seconds), GetParam().milliseconds);
}

// Parts of a millisecond round up, so 1.0004 s gives 1001 and the timer does not fire early.
// Thirty days are 2,592,000,000 ms, more than an int holds, and are cut to its maximum; overdue
// and undefined waits become 0.
INSTANTIATE_TEST_SUITE_P(
    Clock, TimerInterval,
    ::testing::Values(WaitCase{"due_now", 0, 0}, WaitCase{"overdue", -3, 0},
                      WaitCase{"not_a_number", std::numeric_limits<double>::quiet_NaN(), 0},
                      WaitCase{"part_of_a_millisecond_rounds_up", 0.0001, 1},
                      WaitCase{"a_second_and_a_bit", 1.0004, 1001},
                      WaitCase{"just_within_the_longest_wait", 2147483.0, 2147483000},
                      WaitCase{"thirty_days", 30 * 86400.0, std::numeric_limits<int>::max()},
                      WaitCase{"sixty_days", 60 * 86400.0, std::numeric_limits<int>::max()},
                      WaitCase{"never", std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Clock, AnEntryMonthsAheadOnTheRealClockWaitsQuietly)
{
    auto &clock = kit::Clock::shared();
    ASSERT_FALSE(clock.isVirtual());
    bool ran = false;
    LogCapture log;
    const auto token = clock.schedule(30 * 86400.0, [&] { ran = true; }); // a reminder a month ahead
    QCoreApplication::processEvents(); // one turn of the loop: whatever the timer was armed with

    EXPECT_EQ(log.lines(), QStringList()) << "the timer must take the wait as it is given";
    EXPECT_FALSE(ran);
    EXPECT_TRUE(clock.isScheduled(token));
    // The entry refers to the local flag, so it must be gone before the test returns.
    clock.cancel(token);
}
