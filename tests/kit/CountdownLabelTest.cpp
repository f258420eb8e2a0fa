// The countdown label on the virtual clock: its time format, the text of each tick, pausing and
// resuming, and the end of the count.
#include "kit/controls/CountdownLabel.h"
#include "kit/controls/CountdownLabelDelegate.h"
#include "kit/testing/VirtualClock.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The remaining time is in seconds and may have a fraction or be negative; the text is what the
// format must make of it.
struct FormatCase
{
    const char *name;
    QString format;
    double remaining;
    QString text;
};

class CountdownFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CountdownFormat, ShowsTheTimeLeftInTheFormat)
{
    // The formatter is called on the class itself, so these cases need neither a label nor a
    // clock.
    EXPECT_EQ(kit::CountdownLabel::formattedTime(GetParam().format, GetParam().remaining), GetParam().text);
}

// 27669 s is 7 * 3600 + 41 * 60 + 9. Fractions are cut off, but a value within a hair of the next
// second counts as that second, or rounding in the clock could show 59 for a full minute. Hours go
// on past 24, and a doubled letter pads to two digits. In "HHh" the small h is plain text, because
// the hours take the capital.
INSTANTIATE_TEST_SUITE_P(
    Formats, CountdownFormat,
    ::testing::Values(FormatCase{"spaced_blocks", "HH  mm   ss", 27669, "07  41   09"},
                      FormatCase{"zero", "HH:mm:ss", 0, "00:00:00"},
                      FormatCase{"fraction_truncated", "HH:mm:ss", 59.999, "00:00:59"},
                      FormatCase{"hair_below_whole_second", "HH:mm:ss", 60 - 1e-9, "00:01:00"},
                      FormatCase{"hours_past_a_day", "HH:mm:ss", 90061, "25:01:01"},
                      FormatCase{"unpadded", "H:m:s", 3661, "1:1:1"},
                      FormatCase{"minutes_and_seconds_only", "mm:ss", 754, "12:34"},
                      FormatCase{"negative_as_zero", "HH:mm:ss", -5, "00:00:00"},
                      FormatCase{"literal_text_kept", "in HHh", 7200, "in 02h"}),
    [](const auto &row) { return std::string(row.param.name); });

// Records each tick and the end; gives its own text when asked to.
struct CountdownProbe : kit::CountdownLabelDelegate
{
    // Returning a null string leaves the label to its own format, as the first test shows; with
    // ownText set, the returned text replaces it.
    QString countdownLabelTextForRemainingTime(kit::CountdownLabel &, double remaining) override
    {
        ticks << remaining;
        return ownText ? QStringLiteral("%1 left").arg(remaining) : QString();
    }
    void countdownLabelDidFinish(kit::CountdownLabel &label) override
    {
        ++finished;
        // Read inside the callback, to show that the label already displays its last text when the
        // end is told.
        textAtFinish = label.text();
    }
    bool ownText = false;
    QList<double> ticks;
    int finished = 0;
    QString textAtFinish;
};

TEST(CountdownLabel, CountsDownOnTheClockAndStopsAtZero)
{
    kit::testing::VirtualClock clock;
    kit::CountdownLabel label;
    CountdownProbe probe;
    // The delegate is set before the time, because setting the time already asks for a text; that
    // call is the first 3 in the list of ticks.
    label.setDelegate(&probe);
    label.setCountDownTime(3);
    label.start();
    EXPECT_EQ(label.text(), "00:00:03");

    clock.advance(0.999);
    EXPECT_EQ(label.text(), "00:00:03");
    clock.advance(0.001);
    EXPECT_EQ(label.text(), "00:00:02");
    // This brings the count to 2.5 s. The half second left shows as 1, since the text was last
    // made at the whole second and changes with a tick, not in between.
    clock.advance(1.5);
    EXPECT_EQ(label.text(), "00:00:01");
    EXPECT_EQ(probe.finished, 0);
    clock.advance(0.5);
    EXPECT_EQ(label.text(), "00:00:00");
    EXPECT_EQ(probe.finished, 1);
    EXPECT_EQ(probe.textAtFinish, "00:00:00");
    EXPECT_FALSE(label.isCounting());
    EXPECT_EQ(probe.ticks, QList<double>({3, 3, 2, 1, 0})); // set, start, then one per second

    // Ten more seconds check that the end is told once and not again on later turns of the clock.
    clock.advance(10);
    EXPECT_EQ(probe.finished, 1);
}

TEST(CountdownLabel, DelegateGivesTheTextOfEachTick)
{
    kit::testing::VirtualClock clock;
    kit::CountdownLabel label;
    CountdownProbe probe;
    probe.ownText = true;
    label.setDelegate(&probe);
    label.setCountDownTime(2);
    label.start();
    EXPECT_EQ(label.text(), "2 left");
    clock.advance(1);
    EXPECT_EQ(label.text(), "1 left");
    clock.advance(1);
    EXPECT_EQ(label.text(), "0 left");
    EXPECT_EQ(probe.finished, 1);
}

// Pausing keeps the exact time left, 10 - 3.5 = 6.5 s, while the text stays at the last tick,
// which was at 7. After the restart the end comes 6.5 s later, tested closely from both sides with
// 6.49 and another 0.01.
TEST(CountdownLabel, PauseHoldsTheTimeLeftAndStartResumesIt)
{
    kit::testing::VirtualClock clock;
    kit::CountdownLabel label;
    CountdownProbe probe;
    label.setDelegate(&probe);
    label.setCountDownTime(10);
    label.start();
    clock.advance(3.5);
    label.pause();
    EXPECT_DOUBLE_EQ(label.remainingTime(), 6.5);
    const QString shown = label.text();
    EXPECT_EQ(shown, "00:00:07");

    clock.advance(100);
    EXPECT_EQ(label.text(), shown);
    EXPECT_DOUBLE_EQ(label.remainingTime(), 6.5);
    EXPECT_EQ(probe.finished, 0);

    label.start();
    clock.advance(6.49);
    EXPECT_EQ(probe.finished, 0);
    clock.advance(0.01);
    EXPECT_EQ(probe.finished, 1);
    EXPECT_EQ(label.text(), "00:00:00");
}

// A new time replaces the old count without stopping it. The first count had 3 s left, so no
// finish 5 s later shows that its end was dropped; the new one ends 5 + 55 = 60 s after it was
// set.
TEST(CountdownLabel, NewTimeWhileCountingGoesOnFromIt)
{
    kit::testing::VirtualClock clock;
    kit::CountdownLabel label;
    CountdownProbe probe;
    label.setDelegate(&probe);
    label.setCountDownTime(5);
    label.start();
    clock.advance(2);
    label.setCountDownTime(60);
    EXPECT_EQ(label.text(), "00:01:00");
    EXPECT_TRUE(label.isCounting());
    clock.advance(5);
    EXPECT_EQ(label.text(), "00:00:55");
    EXPECT_EQ(probe.finished, 0);
    clock.advance(55);
    EXPECT_EQ(probe.finished, 1);
}

// No time is set, so the label starts with nothing left. The end is not told from inside start()
// but on the clock's next turn, for which a step of 0 is enough, so a caller can finish its own
// set-up after start() first.
TEST(CountdownLabel, StartAtZeroFinishesOnTheNextTurn)
{
    kit::testing::VirtualClock clock;
    kit::CountdownLabel label;
    CountdownProbe probe;
    label.setDelegate(&probe);
    label.start();
    EXPECT_EQ(probe.finished, 0);
    clock.advance(0);
    EXPECT_EQ(probe.finished, 1);
    EXPECT_FALSE(label.isCounting());
}

TEST(CountdownLabel, GoneLabelNeverTicksAgain)
{
    kit::testing::VirtualClock clock;
    CountdownProbe probe;
    // Held by pointer so that the test can destroy the label in the middle of a count. The probe
    // is declared earlier and outlives it, and would still record a tick that came late.
    auto label = std::make_unique<kit::CountdownLabel>();
    label->setDelegate(&probe);
    label->setCountDownTime(2);
    label->start();
    // Taken after start(), so the calls made by setting and starting are counted already.
    const auto ticks = probe.ticks.size();
    label.reset();
    clock.advance(5);
    EXPECT_EQ(probe.ticks.size(), ticks);
    EXPECT_EQ(probe.finished, 0);
}

} // namespace
