#include "kit/foundation/Clock.h"
#include "kit/testing/VirtualClock.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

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
    EXPECT_DOUBLE_EQ(clock.now(), 5.6);
}

TEST(Clock, EntryScheduledWhileAdvancingRunsAtItsOwnTime)
{
    kit::testing::VirtualClock clock;
    double firedAt = -1;
    kit::Clock::shared().schedule(0.5, [&] {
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
    owner.reset();
    clock.advance(1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(kit::Clock::shared().pendingCount(), 0);
}

TEST(Clock, VirtualDateMovesWithVirtualTime)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(23, 59, 30));
    kit::testing::VirtualClock clock(start);
    clock.advance(45);
    EXPECT_EQ(kit::Clock::shared().currentDateTime(), start.addSecs(45));
}
