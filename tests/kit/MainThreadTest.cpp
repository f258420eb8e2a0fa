/*
 * Tests two kinds of checks in kit: the one that a call runs on the main thread, and the soft
 * check that reports a broken condition and then takes a given action. Each fixture swaps in a
 * handler that records into storage outliving the test, clears that storage first and puts the
 * earlier handler back afterwards. Tests then trip a check and read file, line, function and the
 * first-at-this-check flag from the records. With the handler set to null, they read the captured
 * log instead. The parameterised rows run kit entry points from a worker thread and expect a
 * report.
 */
#include "KitPrinters.h"
#include "kit/foundation/Check.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DisplayLink.h"
#include "kit/layers/Layer.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/Timer.h"
#include "kit/animation/BasicAnimation.h"
#include "kit/testing/VirtualClock.h"
#include "support/LogCapture.h"

#include <QMutex>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Collects what the check reports, from whichever thread reports it.
struct Reports
{
    QMutex mutex;
    std::vector<kit::MainThreadViolation> violations;
};
Reports &reports()
{
    // One instance serves the main thread and the workers; the language makes its initialisation
    // on first use thread-safe.
    static Reports r;
    return r;
}
void recordViolation(const kit::MainThreadViolation &violation)
{
    QMutexLocker lock(&reports().mutex);
    reports().violations.push_back(violation);
}

// Puts a recording handler in place of the test main's (which fails the test) for one test.
class MainThreadCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records outlast a test, so those of the one before must go. No lock is needed: onWorker
        // joins its thread before returning, so no worker is still writing here, nor when a test
        // reads the records.
        reports().violations.clear();
        previous_ = kit::setMainThreadViolationHandler(recordViolation);
    }
    void TearDown() override { kit::setMainThreadViolationHandler(previous_); }

    // Runs fn on a thread of its own and waits for it; the main thread does nothing meanwhile.
    static void onWorker(const std::function<void()> &fn) { std::thread(fn).join(); }

    // Holds what the setter returned in SetUp, so TearDown restores it even after a test has set a
    // null handler itself.
    kit::MainThreadViolationHandler previous_ = nullptr;
};

// Keep this function on one line with the constant directly below it: the constant takes the line
// above its own as the check's place, and even a comment between the two would shift it.
void checkedCall() { KIT_CHECK_MAIN_THREAD(); }
const int checkedCallLine = __LINE__ - 1;

} // namespace

TEST_F(MainThreadCheck, ReportsEveryCallFromAnotherThreadWithItsPlace)
{
    checkedCall();
    EXPECT_TRUE(reports().violations.empty()) << "the main thread is where the call belongs";

    onWorker([] {
        checkedCall();
        checkedCall();
    });
    // Stops the test here on a wrong count, since front() and back() need entries. Both calls pass
    // the same check, so only the first record carries the flag.
    ASSERT_EQ(reports().violations.size(), 2u);
    const auto &first = reports().violations.front();
    EXPECT_STREQ(first.file, __FILE__);
    EXPECT_EQ(first.line, checkedCallLine);
    EXPECT_STREQ(first.function, "checkedCall");
    EXPECT_TRUE(first.firstAtThisCheck);
    EXPECT_FALSE(reports().violations.back().firstAtThisCheck);
}

TEST_F(MainThreadCheck, WithoutAHandlerLogsTheFirstCallAtEachCheck)
{
    kit::setMainThreadViolationHandler(nullptr);
    LogCapture log;
    onWorker([] {
        auto another = [] { KIT_CHECK_MAIN_THREAD(); };
        // Six calls reach two checks, three times each, and two log lines are expected: the
        // lambda's first, then checkedCall's.
        for (int i = 0; i < 3; ++i) {
            another();
            checkedCall();
        }
    });

    const QStringList messages = log.lines();
    ASSERT_EQ(messages.size(), 2) << qPrintable(log.text());
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("MainThreadTest.cpp:")));
    EXPECT_TRUE(messages.at(1).contains(QStringLiteral("MainThreadTest.cpp:%1").arg(checkedCallLine)));
}

namespace {
struct EntryCase
{
    const char *name;
    // Made on the main thread; returns the call to make from a worker.
    std::function<std::function<void()>()> prepare;
};

class MainThreadEntry : public MainThreadCheck, public ::testing::WithParamInterface<EntryCase>
{
protected:
    // As a fixture member it is built before SetUp and destroyed after TearDown, so it spans
    // prepare, the worker's call and the expectation.
    kit::testing::VirtualClock clock_;
};

// Held here so that the worker's lambdas capture nothing and the test drops this reference on the
// main thread, after the worker has ended.
std::shared_ptr<kit::Layer> keptLayer;
} // namespace

TEST_P(MainThreadEntry, ReportsACallFromAnotherThread)
{
    const auto call = GetParam().prepare();
    onWorker(call);
    // Asks for at least one report, not an exact number: the animation row, for one, makes several
    // kit calls in a single run.
    EXPECT_FALSE(reports().violations.empty());
    keptLayer.reset();
}

INSTANTIATE_TEST_SUITE_P(
    MainThread, MainThreadEntry,
    ::testing::Values(
        EntryCase{"scheduling_a_timer",
                  [] { return [] { kit::Timer::scheduledTimer(1, false, [] {}); }; }},
        EntryCase{"invalidating_a_timer",
                  [] {
                      auto timer = kit::Timer::scheduledTimer(1, false, [] {});
                      return [timer] { timer->invalidate(); };
                  }},
        EntryCase{"making_a_display_link",
                  [] { return [] { kit::DisplayLink::make([](kit::DisplayLink &) {}); }; }},
        EntryCase{"a_clock_pass", [] { return [] { kit::Clock::shared().runDue(); }; }},
        EntryCase{"advancing_the_clock", [] { return [] { kit::Clock::shared().advance(1); }; }},
        EntryCase{"a_layer_setter",
                  [] {
                      keptLayer = std::make_shared<kit::Layer>();
                      return [] { keptLayer->setOpacity(0.5); };
                  }},
        EntryCase{"adding_an_animation",
                  [] {
                      keptLayer = std::make_shared<kit::Layer>();
                      return [] {
                          auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
                          fade->setDuration(1);
                          fade->setToValue(0.0);
                          keptLayer->addAnimation(fade, QStringLiteral("fade"));
                      };
                  }}),
    [](const auto &row) { return std::string(row.param.name); });

namespace {

std::vector<kit::CheckFailure> &checkFailures()
{
    static std::vector<kit::CheckFailure> failures;
    return failures;
}

// Puts a recording handler in place of the test main's (which fails the test) for one test.
class SoftCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        checkFailures().clear();
        // Appends without a lock, unlike recordViolation, because the soft check tests start no
        // threads.
        previous_ = kit::setCheckFailureHandler([](const kit::CheckFailure &failure) { checkFailures().push_back(failure); });
    }
    void TearDown() override { kit::setCheckFailureHandler(previous_); }

    kit::CheckFailureHandler previous_ = nullptr;
};

// The half of a value, for even values only: an odd one breaks the contract and gives -1.
int halfOfEven(int value)
{
    // Must stay exactly three lines above the constant that records its line, so add nothing
    // between them. The condition's spelling counts too, as the tests compare its text. For 7 the
    // remainder is 1 and the function returns -1; for 8 it goes on and returns 4.
    KIT_CHECK(value % 2 == 0, return -1);
    return value / 2;
}
const int halfOfEvenCheckLine = __LINE__ - 3;

} // namespace

TEST_F(SoftCheck, AFailedCheckIsReportedWithItsPlaceAndTakesItsAction)
{
    EXPECT_EQ(halfOfEven(8), 4);
    EXPECT_TRUE(checkFailures().empty()) << "a condition that holds is not reported";

    EXPECT_EQ(halfOfEven(7), -1) << "the action runs in place of the rest of the function";
    EXPECT_EQ(halfOfEven(9), -1);
    ASSERT_EQ(checkFailures().size(), 2u);
    const kit::CheckFailure &first = checkFailures().front();
    EXPECT_STREQ(first.condition, "value % 2 == 0");
    EXPECT_STREQ(first.file, __FILE__);
    EXPECT_EQ(first.line, halfOfEvenCheckLine);
    EXPECT_STREQ(first.function, "halfOfEven");
    EXPECT_TRUE(first.firstAtThisCheck);
    EXPECT_FALSE(checkFailures().back().firstAtThisCheck);
}

TEST_F(SoftCheck, WithoutAHandlerLogsTheFirstFailureAtEachCheck)
{
    kit::setCheckFailureHandler(nullptr);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        halfOfEven(1);
        // Wrapped in a lambda called at once, so that the check's return leaves only the lambda
        // and the loop goes on to its next round.
        [] { KIT_CHECK(false, return); }();
    }

    const QStringList messages = log.lines();
    ASSERT_EQ(messages.size(), 2) << qPrintable(log.text());
    // The remainder sign in the expected text survives arg() because a space follows it; only a
    // percent sign directly before a digit is a place marker.
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("check failed: value % 2 == 0 (%1:%2)").arg(QStringLiteral(__FILE__)).arg(halfOfEvenCheckLine)))
        << qPrintable(messages.at(0));
    EXPECT_TRUE(messages.at(1).contains(QStringLiteral("check failed: false")));
}
