// A title wider than its label scrolls leftwards on the clock, pausing at its start each lap; one
// that fits stays put.
#include "kit/foundation/DisplayLink.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/AutoScrollLabel.h"

#include <gtest/gtest.h>

namespace {

class AutoScroll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFont font;
        font.setPixelSize(18);
        label.setFont(font);
        // These three values set the times used below: a pause of 1.7 s, then a lap of the text
        // width plus 35 points at 30 points per second.
        label.setLabelSpacing(35);
        label.setPauseInterval(1.7);
        label.setScrollSpeed(30);
    }
    kit::testing::VirtualClock clock;
    kit::AutoScrollLabel label{QRectF(0, 0, 200, 30)};
};

TEST_F(AutoScroll, AShortTitleStaysPutAndRunsNoFrames)
{
    label.setText(QStringLiteral("Cafe 2"));
    EXPECT_FALSE(label.isScrolling());
    // The count is static and covers links outside this label too, so it must be 0 before the test
    // for this to hold.
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
    clock.advance(5);
    EXPECT_EQ(label.scrollOffset(), 0);
}

TEST_F(AutoScroll, ALongTitlePausesScrollsAtItsSpeedAndStartsOverAfterOneLap)
{
    label.setText(QStringLiteral("A conversation at the cafe about the weather and the trains 12"));
    ASSERT_TRUE(label.isScrolling());
    // A text 505 points wide would give (505 + 35) / 30 = 18 s.
    const double lap = (label.textWidth() + 35) / 30;
    clock.advance(1.6);
    EXPECT_EQ(label.scrollOffset(), 0) << "still in the pause";
    clock.advance(1.1); // 1 s of scrolling
    EXPECT_NEAR(label.scrollOffset(), 30, 1);
    // Stops 0.2 s before the lap ends, which is 0.2 * 30 = 6 points short. The next 0.5 s ends 0.3
    // s into the new pause.
    clock.advance(lap - 1 - 0.2);
    EXPECT_NEAR(label.scrollOffset(), label.textWidth() + 35 - 6, 1);
    clock.advance(0.5); // the lap ended: back at the start, pausing again
    EXPECT_EQ(label.scrollOffset(), 0);
}

TEST_F(AutoScroll, ANewTitleStartsFromItsBeginningAndAFittingOneStopsTheFrames)
{
    label.setText(QStringLiteral("A conversation at the cafe about the weather and the trains 12"));
    // 1.3 s past the pause the offset is about 39, so the return to 0 can be seen.
    clock.advance(3);
    ASSERT_GT(label.scrollOffset(), 0);
    label.setText(QStringLiteral("Another very long conversation title that cannot fit either"));
    EXPECT_EQ(label.scrollOffset(), 0);
    label.setText(QStringLiteral("Short"));
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
}

} // namespace
