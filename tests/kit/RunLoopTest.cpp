/*
 * Checks timers, delayed blocks and display links at virtual time. Each test creates its
 * VirtualClock before it schedules anything; callbacks then run only when a test calls advance(),
 * or fire() on a timer. They write into local counters and lists that the expectations read
 * afterwards. Several tests also ask the shared clock and the display link count for zero, which
 * shows that a finished timer or link leaves nothing scheduled.
 */
#include "KitPrinters.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/DisplayLink.h"
#include "kit/foundation/Timer.h"
#include "kit/testing/VirtualClock.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Stamps an entry with the shared clock's time during the callback, so one list shows both the
// order and the moment of each firing.
QString at(const char *what) { return QStringLiteral("%1@%2").arg(what).arg(kit::Clock::shared().now()); }
} // namespace

TEST(RunLoop, TimersAndDelayedBlocksInterleaveInTimeOrder)
{
    // Declared first, so it is in place before anything is scheduled and is destroyed after the
    // timers declared below it.
    kit::testing::VirtualClock clock;
    QStringList ran;
    auto tick = kit::Timer::scheduledTimer(0.25, true, [&] { ran << at("tick"); });
    kit::after(0.5, [&] { ran << at("after"); });
    auto once = kit::Timer::scheduledTimer(0.4, false, [&] { ran << at("once"); });
    // Due at the same time as a tick: what was scheduled first runs first. The tick due at 0.5 is
    // scheduled only when the first tick fires, so the delayed block at 0.5 goes before it.
    kit::after(0.25, [&] { ran << at("after"); });

    clock.advance(1.0);
    // The advance includes its end point, so the tick due at exactly 1 runs as well.
    EXPECT_EQ(ran, QStringList({"tick@0.25", "after@0.25", "once@0.4", "after@0.5", "tick@0.5", "tick@0.75", "tick@1"}));
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(tick->isValid());
    EXPECT_DOUBLE_EQ(tick->fireTime(), 1.25);
}

TEST(RunLoop, NothingFiresAfterItsOwnerIsDestroyed)
{
    kit::testing::VirtualClock clock;
    auto owner = std::make_unique<QObject>();
    int ticks = 0, delayed = 0, frames = 0;
    auto timer = kit::Timer::scheduledTimer(0.1, true, [&] { ++ticks; }, owner.get());
    // Due at 0.35, only 0.05 after the owner goes, so it is still pending at that moment.
    kit::after(0.35, [&] { ++delayed; }, owner.get());
    auto link = kit::DisplayLink::make([&](kit::DisplayLink &) { ++frames; }, owner.get());

    clock.advance(0.3);
    EXPECT_EQ(ticks, 3);
    // 0.3 s at 60 frames a second is 18 frames.
    EXPECT_EQ(frames, 18);
    owner.reset();
    clock.advance(1.0);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(frames, 18);
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(link->isValid());
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
    EXPECT_EQ(kit::Clock::shared().pendingCount(), 0) << "nothing may stay scheduled for a dead owner";
}

TEST(RunLoop, RepeatingTimerStopsWhenInvalidatedFromItsOwnCallback)
{
    kit::testing::VirtualClock clock;
    int fired = 0;
    auto timer = kit::Timer::scheduledTimer(1.0, true, [&](kit::Timer &t) {
        // Invalidating from inside the callback must also prevent the next firing from being
        // scheduled, or the ten seconds would bring ten of them.
        if (++fired == 3)
            t.invalidate();
    });
    clock.advance(10);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(kit::Clock::shared().pendingCount(), 0);
}

TEST(RunLoop, InvalidateAndFireByHand)
{
    kit::testing::VirtualClock clock;
    int repeating = 0, oneShot = 0;
    auto every = kit::Timer::scheduledTimer(1.0, true, [&] { ++repeating; });
    auto single = kit::Timer::scheduledTimer(5.0, false, [&] { ++oneShot; });

    clock.advance(0.5);
    every->fire(); // early firing of a repeating timer keeps its schedule
    single->fire(); // a one-shot timer fired by hand is done
    EXPECT_EQ(repeating, 1);
    EXPECT_EQ(oneShot, 1);
    EXPECT_FALSE(single->isValid());
    clock.advance(0.5);
    // The regular firing at 1.0 still happens. Had fire() restarted the interval at 0.5, the next
    // one would come only at 1.5.
    EXPECT_EQ(repeating, 2);
    every->invalidate();
    // A second invalidate() is allowed and changes nothing.
    every->invalidate();
    // Runs past 5.0, where the one-shot timer was due, to show that firing it by hand took it off
    // the schedule.
    clock.advance(10);
    EXPECT_EQ(repeating, 2);
    EXPECT_EQ(oneShot, 1);
}

TEST(RunLoop, RunLoopKeepsAScheduledTimerAliveAndReleasesItAfterTheLastFiring)
{
    kit::testing::VirtualClock clock;
    auto capture = std::make_shared<int>(0);
    std::weak_ptr<int> watch = capture;
    // Only a weak pointer is kept, so the timer lives on through the run loop alone. Once capture
    // is reset, the callback holds the last reference to the int, and watch tells when that
    // callback is destroyed.
    std::weak_ptr<kit::Timer> timer = kit::Timer::scheduledTimer(0.5, false, [capture] { ++*capture; });
    capture.reset();
    EXPECT_FALSE(timer.expired());
    clock.advance(0.5);
    EXPECT_EQ(watch.expired(), true) << "the callback's captures must go once the timer is done";
    EXPECT_TRUE(timer.expired());
}

TEST(RunLoop, DisplayLinkTicksAtSixtyHertzOnlyWhileActive)
{
    kit::testing::VirtualClock clock;
    std::vector<double> first, second;
    auto a = kit::DisplayLink::make([&](kit::DisplayLink &link) { first.push_back(link.timestamp()); });
    clock.advance(0.5 / 60); // the second link joins mid-frame: both see the same frames after that
    auto b = kit::DisplayLink::make([&](kit::DisplayLink &link) { second.push_back(link.timestamp()); });
    clock.advance(1.0 - 0.5 / 60);

    ASSERT_EQ(first.size(), 60u);
    EXPECT_DOUBLE_EQ(first.front(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(first.back(), 1.0);
    // Frames fall on a common grid of 1/60 s, not at intervals counted from when a link joined.
    // The second link therefore gets its first frame after only half an interval, with identical
    // timestamps.
    EXPECT_EQ(second, first);

    a->setPaused(true);
    b->invalidate();
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
    EXPECT_EQ(kit::Clock::shared().pendingCount(), 0) << "an idle app schedules no frames";
    clock.advance(1.0);
    EXPECT_EQ(first.size(), 60u);

    a->setPaused(false);
    clock.advance(2.0 / 60);
    ASSERT_EQ(first.size(), 62u);
    // Frames missed during the pause are not made up: time stands at 2.0 when the link resumes,
    // and just two frames follow.
    EXPECT_DOUBLE_EQ(first.back(), 2.0 + 2.0 / 60);
}

TEST(RunLoop, DisplayLinkMayInvalidateItselfDuringAFrame)
{
    kit::testing::VirtualClock clock;
    int frames = 0;
    auto link = kit::DisplayLink::make([&](kit::DisplayLink &self) {
        if (++frames == 3)
            self.invalidate();
    });
    // Drops the only handle the test holds.
    link.reset(); // the frame driver keeps it while active
    clock.advance(1.0);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}
