// The streak strip and the daily-lesson bubbles: what they hold once built, the strip's scroll on
// its 1/60 s timer and its end step, the bubbles' cascade; screenshots on every device class (set
// ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "server/ServerTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/services/Analytics.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"
#include "periodic/PeriodicLessonController.h"
#include "progress/views/DailyLessonBubblesView.h"
#include "progress/views/StreakBubblesView.h"
#include "server/Profile.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Device = kit::Device::Class;
// One advance of this length is counted as one timer tick, so the tick counts expected below hold
// only while the strip's own timer runs at the same interval.
constexpr double kTick = 1.0 / 60.0;

// Shared fixture for the strip and the daily bubbles. Both read process-wide state (the device
// class, the current profile, the lessons provider), so each test starts from a phone and hands
// the device and the provider back at the end.
class BubblesTest : public servertest::ServerTest
{
protected:
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        // The device is saved before it is overwritten, so that TearDown gives back what the
        // earlier tests left rather than Phone.
        savedDevice_ = kit::Device::current();
        kit::Device::setCurrent(Device::Phone);
    }
    void TearDown() override
    {
        // The provider is static and the tests install lambdas that capture their locals by
        // reference. Those locals are gone once the test body returns, so the provider has to be
        // dropped before anything can build another view.
        DailyLessonBubblesView::setLatestCompletedLessonsProvider(nullptr);
        kit::Device::setCurrent(savedDevice_);
        servertest::ServerTest::TearDown();
    }
    static void setStreak(int streak)
    {
        // A streak of zero or less removes the current profile instead of storing one with a zero
        // count, so the zero rows exercise the path where there is no profile to read.
        if (streak <= 0) {
            UserManager::sharedManager().setCurrentProfile(std::nullopt);
            return;
        }
        Profile profile;
        profile.setStreakCount(streak);
        UserManager::sharedManager().setCurrentProfile(profile);
    }
    // Ticks of the strip's timer until it stops (-1 when it runs on past a limit).
    int ticksUntilStill(StreakBubblesView &strip)
    {
        // The strip is asked after each advance, so the tick that ends the animation is counted
        // and the smallest result is 1. The limit allows 1999 ticks, about 33 virtual seconds, and
        // turns an endless timer into a failed comparison instead of a hang.
        for (int ticks = 1; ticks < 2000; ++ticks) {
            clock_.advance(kTick);
            if (!strip.isAnimating())
                return ticks;
        }
        return -1;
    }

    // Timers and animations run when a test advances this clock. Tests that need a fixed date put
    // a second clock on top for their own duration.
    kit::testing::VirtualClock clock_;
    Device savedDevice_ = Device::Phone;
};

// Lists the label texts in strip order. The list of bubble labels also holds the grey circle,
// which is not a label and is skipped by the cast. A label sits in a container and the container
// on the strip, so two steps up tell whether the bubble is still attached. A detached container
// keeps its label, which is why the first step up can be taken without a check.
QStringList texts(const StreakBubblesView &strip, bool onStripOnly)
{
    QStringList found;
    for (kit::View *element : strip.bubbleLabels())
        if (auto *label = dynamic_cast<kit::Label *>(element); label && (!onStripOnly || label->superview()->superview() == &strip))
            found << label->text();
    return found;
}

// The further 1.2 of the end step, read against the size the bubble has for the resting offset.
QStringList enlarged(const StreakBubblesView &strip)
{
    QStringList found;
    for (kit::View *element : strip.bubbleLabels()) {
        auto *label = dynamic_cast<kit::Label *>(element);
        // The current day's label is left out because its scale belongs to its own pop animation.
        // Bubbles taken off the strip are left out too, as they are not resized for the resting
        // offset. With no streak there is no current-day label and nothing is excluded for that
        // reason.
        if (!label || label == strip.lastBubbleLabel() || label->superview()->superview() != &strip)
            continue;
        // Place is the bubble's centre as a fraction of the visible width: 0 at the left edge, 0.5
        // in the middle, 1 at the right edge.
        const double place = (label->superview()->frame().center().x() - strip.contentOffset().x()) / strip.frame().width();
        // Nearness is 1 in the middle and falls to 0.5 at either edge, where the clamp holds it.
        // For day 9 at offset 450 the centre is 575, so place is 125 / 350 = 0.357 and nearness
        // 0.857. The resting scale is then 0.514, and 0.617 after the end step.
        const double nearness = std::clamp((place <= 0.5 ? place : 1 - place) + 0.5, 0.5, 1.0);
        const double ratio = label->transform().m11() / (0.6 * nearness);
        // A label is either at its resting size or enlarged once. Another ratio, such as 1.44 from
        // enlarging twice, is reported as a failure by the other branch.
        if (std::abs(ratio - 1.2) < 1e-6)
            found << label->text();
        else
            EXPECT_NEAR(ratio, 1.0, 1e-6) << label->text().toStdString();
    }
    return found;
}

// One strip to build and scroll, with what it must hold before, during and after the animation.
struct StripCase
{
    // Becomes the last part of the test's name, so it is limited to letters, digits and
    // underscores.
    const char *name;
    int streak;
    // The leading empty bubbles follow from this: three with 7 visible and one with 3, just enough
    // to put day 1 in the middle at offset 0.
    int visible;
    QStringList built;      // every label's text in strip order
    int ticks;              // timer ticks until it stops
    double endOffset;       // content offset once still
    QStringList kept;       // labels left on the strip
    QStringList enlarged;   // labels enlarged by the end step
};

// Both ends are included: numbers(7, 13) gives seven texts.
QStringList numbers(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QString::number(i);
    return list;
}

const QString E; // an empty bubble

// Phone, a 350-point strip: 50-point bubbles with 7 visible, 116 with 3; 0.75 × streak a tick.
const StripCase kStrips[] = {
    {"streak0_of7", 0, 7, {E, E, E, "1", "2", "3"}, 1, 0, {E, E, E, "1", "2", "3"}, {E, E, E}},
    {"streak1_of7", 1, 7, {E, E, E, "1", "2", "3", "4"}, 1, 0, {E, E, E, "1", "2", "3", "4"}, {E, E, E, "2"}},
    // 9 bubble widths (450 points) at 7.5 a tick: 60 ticks, and the 61st ends it.
    {"streak10_of7", 10, 7, QStringList{E, E, E} + numbers(1, 13), 61, 450, numbers(7, 13), {"9", "11"}},
    {"streak0_of3", 0, 3, {E, "1"}, 1, 0, {E, "1"}, {E}},
    {"streak1_of3", 1, 3, {E, "1", "2"}, 1, 0, {E, "1", "2"}, {E, "2"}},
    // 12 × 116 − 350 = 1042 points at 7.5: 139 ticks, the last one short, then the end.
    {"streak10_of3", 10, 3, QStringList{E} + numbers(1, 11), 140, 1042, {"9", "10", "11"}, {"9", "11"}},
};

// The parameter interface is mixed in because the fixture already brings the test base class and
// also serves the tests without parameters.
class StreakStrips : public BubblesTest, public ::testing::WithParamInterface<StripCase>
{
};

TEST_P(StreakStrips, ScrollToTheCurrentDayAndEndWithItsNeighboursEnlarged)
{
    const StripCase &row = GetParam();
    // The streak has to be in place before the build, which decides from it how many days to
    // create and which one is current. With streak 10 and 7 visible the labels run to day 13, so
    // three days follow the current one.
    setStreak(row.streak);
    StreakBubblesView strip(QRectF(0, 0, 350, 100));
    strip.buildWithBubblesCount(row.visible);

    EXPECT_EQ(strip.visibleBubblesCount(), row.visible);
    EXPECT_EQ(texts(strip, false), row.built);
    EXPECT_FALSE(strip.isScrollEnabled());
    EXPECT_EQ(strip.frame().width(), 350); // 7 × 50 fills it; 3 visible keep the frame
    if (row.streak == 0) {
        EXPECT_EQ(strip.lastBubbleLabel(), nullptr);
    } else {
        // The pointer is dereferenced on the next lines, so a missing label has to end the test
        // here.
        ASSERT_NE(strip.lastBubbleLabel(), nullptr);
        EXPECT_EQ(strip.lastBubbleLabel()->text(), QString::number(row.streak));
        // The current day's label starts at scale 0 and stays invisible until the end step pops it
        // in.
        EXPECT_EQ(strip.lastBubbleLabel()->transform().m11(), 0);
        // The grey circle sits just before the current day's label, in the same container.
        const qsizetype at = strip.bubbleLabels().indexOf(strip.lastBubbleLabel());
        // A label missing from the list gives -1, and one at the front has nothing before it.
        // Either would make the lookup at the previous index invalid.
        ASSERT_GT(at, 0);
        EXPECT_EQ(dynamic_cast<kit::Label *>(strip.bubbleLabels().at(at - 1)), nullptr);
        EXPECT_EQ(strip.bubbleLabels().at(at - 1)->superview(), strip.lastBubbleLabel()->superview());
    }

    strip.startAnimation();
    // The move that reaches the target and the end step are separate ticks. That is why rows that
    // have nowhere to scroll still take 1 tick.
    EXPECT_EQ(ticksUntilStill(strip), row.ticks);
    EXPECT_DOUBLE_EQ(strip.contentOffset().x(), row.endOffset);
    // Bubbles passed on the way are detached from the strip. At offset 450 with 50-point bubbles
    // the window covers 450 to 800, which is days 7 to 13.
    EXPECT_EQ(texts(strip, true), row.kept);
    EXPECT_EQ(enlarged(strip), row.enlarged);

    if (row.streak > 0) {
        // Right after the end step the transform already holds the pop's overshoot of 1.4. A
        // second later the label has settled at its natural size.
        EXPECT_NEAR(strip.lastBubbleLabel()->transform().m11(), 1.4, 1e-9); // popping in
        clock_.advance(1);
        EXPECT_TRUE(strip.lastBubbleLabel()->transform().isIdentity());
    }

    // A replay only runs the end step again: nothing moves and nothing is enlarged twice.
    strip.startAnimation();
    EXPECT_EQ(ticksUntilStill(strip), 1);
    EXPECT_DOUBLE_EQ(strip.contentOffset().x(), row.endOffset);
    // The resting sizes are multiplied by 1.2, so a repeated end step that multiplied again would
    // give 1.44 and fail inside the helper.
    EXPECT_EQ(enlarged(strip), row.enlarged);
}

INSTANTIATE_TEST_SUITE_P(Strips, StreakStrips, ::testing::ValuesIn(kStrips),
                         [](const ::testing::TestParamInfo<StripCase> &row) { return std::string(row.param.name); });

// Reads the transforms straight after the build, without starting the animation, so they are the
// sizes for offset 0.
TEST_F(BubblesTest, BubblesShrinkAndFadeTowardsTheEdges)
{
    setStreak(10);
    StreakBubblesView strip(QRectF(0, 0, 350, 100));
    strip.buildWithBubblesCount(7);
    struct Row
    {
        // Index and bubble number agree here only because the grey circle comes later: with streak
        // 10 it takes index 12, just before the label of day 10.
        int index; // in bubbleLabels: the three empty bubbles, then days 1, 2, ...
        double scale;
        // Bubbles are drawn towards the middle: positive on the left half, negative on the right,
        // up to 20 where the distance is clamped.
        double shift; // in the scaled space
        double opacity;
    };
    // Centres 25, 175, 275 and 475 of a 350-point window at offset 0.
    const Row rows[] = {
        {0, 0.6 * (25.0 / 350 + 0.5), 40 * (0.5 - 25.0 / 350), std::pow(25.0 / 350 + 0.5, 2)},
        {3, 0.6, 0, 1},
        {5, 0.6 * (1 - 275.0 / 350 + 0.5), -40 * (275.0 / 350 - 0.5), std::pow(1 - 275.0 / 350 + 0.5, 2)},
        {9, 0.3, -20, 0.25},
    };
    // The last row is a bubble outside the window. Its centre of 475 would give a nearness of
    // 0.14, which the clamp raises to 0.5, hence scale 0.3, shift -20 and opacity 0.5 squared.
    for (const Row &row : rows) {
        const kit::View *bubble = strip.bubbleLabels().at(row.index);
        EXPECT_NEAR(bubble->transform().m11(), row.scale, 1e-9) << row.index;
        EXPECT_NEAR(bubble->transform().m22(), row.scale, 1e-9) << row.index;
        // The translation is applied before the scaling, so the matrix holds the shift multiplied
        // by the scale.
        EXPECT_NEAR(bubble->transform().dx(), row.shift * row.scale, 1e-9) << row.index;
        EXPECT_NEAR(bubble->alpha(), row.opacity, 1e-9) << row.index;
    }
    // Scrolled by one bubble, the fourth bubble leaves the centre and the fifth takes it.
    strip.updateBubblesSizeAtOffset(50);
    // The fifth bubble is centred at 225, which offset 50 brings to 175, the middle of the 350
    // points. The fourth moves to 125 and shrinks to about 0.51.
    EXPECT_NEAR(strip.bubbleLabels().at(4)->transform().m11(), 0.6, 1e-9);
    EXPECT_LT(strip.bubbleLabels().at(3)->transform().m11(), 0.6);
}

TEST_F(BubblesTest, SevenVisibleBubblesCentreTheNarrowedStrip)
{
    setStreak(3);
    StreakBubblesView seven(QRectF(0, 40, 320, 100));
    seven.buildWithBubblesCount(7); // 45-point bubbles, 315 wide
    // 320 / 7 is rounded down to 45. The 5 points left over are split on both sides, which moves
    // the strip by 2.5 and leaves its vertical position alone.
    EXPECT_EQ(seven.frame(), QRectF(2.5, 40, 315, 100));
    StreakBubblesView three(QRectF(0, 40, 320, 100));
    three.buildWithBubblesCount(3);
    EXPECT_EQ(three.frame(), QRectF(0, 40, 320, 100));
    // 320 / 3 is rounded down to 106, and streak 3 builds five bubbles: one empty, then days 1 to
    // 4.
    EXPECT_EQ(three.contentSize(), QSizeF(106 * 5, 100));
    // Fonts: 24 points with 7 visible on a phone, 10 fewer with 3.
    EXPECT_EQ(kit::Font::size(static_cast<kit::Label *>(seven.bubbleLabels().at(0))->font()), 24);
    // The unchecked cast relies on index 0 being a leading empty bubble, which is a label and not
    // the grey circle.
    EXPECT_EQ(kit::Font::size(static_cast<kit::Label *>(three.bubbleLabels().at(0))->font()), 14);
}

TEST_F(BubblesTest, PadStripsMoveTwiceAsFast)
{
    // The device has to be switched before the strip is built and animated, since its speed
    // depends on it. Bubble width and speed both double here, so the tick count equals the
    // phone's.
    kit::Device::setCurrent(Device::Pad);
    setStreak(10);
    StreakBubblesView strip(QRectF(0, 0, 700, 200));
    strip.buildWithBubblesCount(7); // 100-point bubbles: 900 points at 15 a tick
    strip.startAnimation();
    EXPECT_EQ(ticksUntilStill(strip), 61);
    EXPECT_DOUBLE_EQ(strip.contentOffset().x(), 900);
}

TEST_F(BubblesTest, AStreakLostMidScrollStillEnds)
{
    setStreak(10);
    StreakBubblesView strip(QRectF(0, 0, 350, 100));
    strip.buildWithBubblesCount(7);
    strip.startAnimation();
    // Ten ticks at 7.5 points bring the strip to 75, well short of its target of 450.
    clock_.advance(10 * kTick);
    // The speed is 0.75 × streak and is read on each tick, so without a profile the strip would
    // stand still for good. It must instead be at its target and finished within two more ticks.
    setStreak(0);
    EXPECT_EQ(ticksUntilStill(strip), 2);
    EXPECT_DOUBLE_EQ(strip.contentOffset().x(), 450);
}

// ---- the daily-lesson bubbles

QMap<QDateTime, bool> days(const QDate &today, const QList<bool> &flags)
{
    // The last flag belongs to today and the earlier ones to the days before it: three flags with
    // today on the 13th cover the 11th to the 13th. The map sorts by key, so iteration runs from
    // the oldest day on, and the keys are set at noon.
    QMap<QDateTime, bool> map;
    for (int i = 0; i < flags.size(); ++i)
        map.insert(QDateTime(today.addDays(i - int(flags.size()) + 1), QTime(12, 0)), flags.at(i));
    return map;
}

// Collects the day index from each recorded report of a missing day, in the order logged. Other
// events are ignored. The first argument is the event's name and the second its parameter map.
QList<qint64> bugIndexes()
{
    QList<qint64> indexes;
    for (const auto &call : kit::Analytics::shared().callsNamed(QStringLiteral("logEvent")))
        if (call.arguments.value(0).toString() == QStringLiteral("Bug: DailyLessonBubblesView: loadView"))
            indexes << call.arguments.value(1).toMap().value(QStringLiteral("index")).toLongLong();
    return indexes;
}

// Given as fractions because QColor compares 16 bits a channel: 0.298 becomes 19529, while the
// nearest 8-bit value, 76, becomes 19532 and would not be equal.
const QColor kGreen = QColor::fromRgbF(0.298f, 0.855f, 0.392f, 1.0f);
const QColor kRed = QColor::fromRgbF(0.757f, 0.318f, 0.157f, 1.0f);

TEST_F(BubblesTest, DailyBubblesShowTheSevenDaysOldestFirst)
{
    const QDate today(2026, 12, 13); // a Sunday
    const QList<bool> flags{true, false, true, true, false, false, true};
    // The view takes its days from the provider while it is being built, so the provider has to be
    // installed first.
    DailyLessonBubblesView::setLatestCompletedLessonsProvider([&] { return days(today, flags); });
    kit::Analytics::shared().clearRecord();
    DailyLessonBubblesView view(QRectF(0, 0, 375, 80));

    ASSERT_EQ(view.bubbles().size(), 7);
    // step = 36 + (375 − 20 − 252) / 6 = 36 + 17
    const char *weekdays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    for (int k = 0; k < 7; ++k) {
        const kit::View *circle = view.bubbles().at(k);
        // The spacing is rounded down from 17.17 to 17. The last column therefore ends at 364, one
        // point short of the 10-point margin on the right.
        EXPECT_EQ(circle->superview()->frame(), QRectF(10 + k * 53, 0, 36, 80)) << k;
        EXPECT_EQ(circle->frame(), QRectF(0, 0, 36, 36));
        EXPECT_EQ(circle->backgroundColor(), flags.at(k) ? kGreen : kRed) << k;
        EXPECT_EQ(circle->layer()->cornerRadius(), 18);
        // The mark is read through front() on the next line, which is undefined on an empty list,
        // so the test has to stop here if there is none.
        ASSERT_EQ(circle->subviews().size(), 1u);
        EXPECT_EQ(circle->subviews().front()->frame(), QRectF(8, 8, 20, 20));
        // The weekday is expected to be the last view added to the column, after the circle.
        auto *weekday = dynamic_cast<kit::Label *>(circle->superview()->subviews().back());
        ASSERT_NE(weekday, nullptr);
        EXPECT_EQ(weekday->text(), weekdays[k]);
        EXPECT_EQ(weekday->frame(), QRectF(0, 46, 36, 20));
    }
    // A full week must not report a missing day.
    EXPECT_TRUE(bugIndexes().isEmpty());
}

// A learner who started on Thursday missed nothing on the days before: those bubbles show no cross.
// The first day itself, missed, does.
TEST_F(BubblesTest, DaysBeforeTheLearnersFirstDayShowNoCross)
{
    const int target = int(MultiLang::getTargetLanguage());
    // Existing profile and score rows could date the learner's start earlier, so both tables are
    // emptied before the new profile is saved.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery({QStringLiteral("DELETE FROM profile WHERE target_language_id = ?"), {target}}));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery({QStringLiteral("DELETE FROM my_score")}));
    // The profile is saved at 18:00 on Thursday the 10th, while that day's key is at noon.
    // Thursday must still count as the first day, so the start has to be compared by date and not
    // by time. This clock stays in force until the end of the test.
    kit::testing::VirtualClock started(QDateTime(QDate(2026, 12, 10), QTime(18, 0)));
    ASSERT_TRUE(Profile::profileWithLanguage(target).saveObject());
    const QDate today(2026, 12, 13); // a Sunday
    DailyLessonBubblesView::setLatestCompletedLessonsProvider([&] { return days(today, {false, true, false, false, false, true, false}); });
    DailyLessonBubblesView view(QRectF(0, 0, 375, 80));

    ASSERT_EQ(view.bubbles().size(), 7);
    // White at an opacity of 51 / 255 = 0.2.
    const QColor beforeTheStart(255, 255, 255, 51);
    // Monday to Sunday: not started, done before the start, not started, missed (the first day),
    // missed, done, missed (today).
    const QList<QColor> colours{beforeTheStart, kGreen, beforeTheStart, kRed, kRed, kGreen, kRed};
    for (int k = 0; k < 7; ++k) {
        const kit::View *circle = view.bubbles().at(k);
        EXPECT_EQ(circle->backgroundColor(), colours.at(k)) << k;
        // A day before the start has an empty circle. The others carry exactly one mark, a tick or
        // a cross.
        EXPECT_EQ(circle->subviews().size(), colours.at(k) == beforeTheStart ? 0u : 1u) << k;
    }
}

TEST_F(BubblesTest, AMissingDayRepeatsThePreviousOneAndIsReported)
{
    const QDate today(2026, 12, 13);
    DailyLessonBubblesView::setLatestCompletedLessonsProvider([&] { return days(today, {false, true, true}); });
    kit::Analytics::shared().clearRecord();
    DailyLessonBubblesView three(QRectF(0, 0, 375, 80));
    ASSERT_EQ(three.bubbles().size(), 7);
    // The three known days fill the first three places. The four left over repeat the newest one,
    // the 13th, which was completed.
    for (int k = 3; k < 7; ++k) {
        EXPECT_EQ(three.days().at(k), three.days().at(2)) << k;
        EXPECT_EQ(three.bubbles().at(k)->backgroundColor(), kGreen) << k;
    }
    // One report for each place that had no day of its own. The extra parentheses keep the commas
    // in the braces from splitting the macro's arguments.
    EXPECT_EQ(bugIndexes(), (QList<qint64>{3, 4, 5, 6}));

    // Nothing at all: today, not completed, seven times.
    DailyLessonBubblesView::setLatestCompletedLessonsProvider([] { return QMap<QDateTime, bool>(); });
    // Without this the reports 3 to 6 of the first view would stand in front of those of the
    // second.
    kit::Analytics::shared().clearRecord();
    DailyLessonBubblesView none(QRectF(0, 0, 375, 80));
    for (int k = 0; k < 7; ++k) {
        // With no previous day to repeat, the date comes from the kit's clock.
        EXPECT_EQ(none.days().at(k).date(), kit::Clock::shared().currentDateTime().date()) << k;
        EXPECT_EQ(none.bubbles().at(k)->backgroundColor(), kRed) << k;
    }
    EXPECT_EQ(bugIndexes(), (QList<qint64>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(BubblesTest, DailyBubblesBounceOneAfterTheOther)
{
    DailyLessonBubblesView::setLatestCompletedLessonsProvider([] { return days(QDate(2026, 12, 13), {true, true, true, true, true, true, true}); });
    DailyLessonBubblesView view(QRectF(0, 0, 375, 80));
    view.startAnimation();
    // A circle counts as bouncing while its transform differs from the identity, so circles that
    // wait and circles that have finished both count as still.
    auto bouncing = [&] {
        int count = 0;
        for (const kit::View *circle : view.bubbles())
            count += circle->transform().isIdentity() ? 0 : 1;
        return count;
    };
    // The first circle starts within the call itself, without waiting for the clock.
    EXPECT_EQ(bouncing(), 1);
    // Each further 0.05 s starts the next circle while the earlier ones are still moving, so the
    // count at 0.15 s is four.
    for (int k = 2; k <= 4; ++k) {
        clock_.advance(0.05);
        EXPECT_EQ(bouncing(), k);
    }
    // At that pace the seventh circle starts 0.3 s after the first, and this second covers its
    // start and its whole bounce.
    clock_.advance(1);
    EXPECT_EQ(bouncing(), 0);
}

TEST_F(BubblesTest, TheLastSevenDaysComeFromTheCompletedDailyLessons)
{
    // The time of day differs from noon on purpose of the check below: the keys must come out at
    // 12:00 whatever the current time.
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
    // Done today and three days ago in the current language; two days ago only in another one;
    // eight days ago is out of the window.
    for (const auto &[language, key] : std::initializer_list<std::pair<int, const char *>>{
             {2, "2026-12-13"}, {2, "2026-12-10"}, {3, "2026-12-11"}, {2, "2026-12-5"}})
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO daily_lessons_completed(target_language_id, date, finished_count) VALUES (?, ?, 0)"),
             {language, QString::fromLatin1(key)}}));
    const QMap<QDateTime, bool> latest = PeriodicLessonController::getLatestCompletedLessons();
    ASSERT_EQ(latest.size(), 7);
    // The window is today and the six days before it, so on the 13th it opens on the 7th.
    EXPECT_EQ(latest.firstKey(), QDateTime(QDate(2026, 12, 7), QTime(12, 0)));
    EXPECT_EQ(latest.lastKey(), QDateTime(QDate(2026, 12, 13), QTime(12, 0)));
    // Index 3 is the 10th and index 6 is today. Index 4, the 11th, stays false because its row
    // belongs to another language.
    EXPECT_EQ(latest.values(), (QList<bool>{false, false, false, true, false, false, true}));
}

// ---- screenshots

class BubbleScreens : public BubblesTest, public ::testing::WithParamInterface<Device>
{
protected:
    void SetUp() override
    {
        BubblesTest::SetUp();
        // The fixture's resource directory goes in front of the saved ones, so its images win when
        // a name exists in both.
        kit::AppPaths::setResourceDirectories(QStringList{resources_} + savedResources_);
        // Images already looked up by name would otherwise be reused from the cache, whatever the
        // new directories hold.
        kit::Image::clearCache();
        // This has to follow the base SetUp, which selects a phone.
        kit::Device::setCurrent(GetParam());
    }
};

TEST_P(BubbleScreens, StreakStripsAndDailyBubbles)
{
    useAppResources();
    kit::Window window(GetParam());
    auto *root = new kit::View(window.bounds());
    root->setBackgroundColor(QColor(30, 90, 160));
    window.setRootView(root);
    const double width = window.bounds().width();
    const bool pad = GetParam() == Device::Pad;
    const double height = pad ? 160 : 90;

    // Each strip takes the streak that is current when it is built: 10 for the first two, then 1
    // for the third.
    setStreak(10);
    auto *seven = new StreakBubblesView(QRectF(0, 40, width, height));
    root->addSubview(seven);
    seven->buildWithBubblesCount(7);
    // Half the window's width and centred, to show three bubbles in a narrow frame.
    auto *three = new StreakBubblesView(QRectF(width / 4, 60 + height, width / 2, height));
    root->addSubview(three);
    three->buildWithBubblesCount(3);
    setStreak(1);
    auto *one = new StreakBubblesView(QRectF(0, 80 + 2 * height, width, height));
    root->addSubview(one);
    one->buildWithBubblesCount(7);

    const QDate today = kit::Clock::shared().currentDateTime().date();
    DailyLessonBubblesView::setLatestCompletedLessonsProvider([&] { return days(today, {true, false, true, true, false, true, true}); });
    auto *daily = new DailyLessonBubblesView(QRectF(0, 120 + 3 * height, width, pad ? 140 : 70));
    root->addSubview(daily);
    // Below it, the same week of a learner who started three days ago: no crosses before that.
    const int target = int(MultiLang::getTargetLanguage());
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery({QStringLiteral("DELETE FROM profile WHERE target_language_id = ?"), {target}}));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery({QStringLiteral("DELETE FROM my_score")}));
    ASSERT_TRUE(Profile::profileWithLanguage(target).saveObject());
    // Moves the start back to three days ago. In this week the missed day at index 1 then falls
    // before the start and shows no cross, while the one at index 4 still does.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery({QStringLiteral("UPDATE profile SET created_at = ? WHERE target_language_id = ?"),
                                               {kit::Clock::shared().currentDateTime().addDays(-3).toSecsSinceEpoch(), target}}));
    // Built after the profile was changed, while the view above was built before it. The two show
    // the same days with different starts.
    auto *newcomer = new DailyLessonBubblesView(QRectF(0, 140 + 3 * height + (pad ? 140 : 70), width, pad ? 140 : 70));
    root->addSubview(newcomer);

    const QString device = kit::Device::name(GetParam());
    ASSERT_TRUE(window.renderImage().save(screenshotPath(QStringLiteral("streak-bubbles-%1-built").arg(device))));
    // The streak was last set to 1 for the third strip. Left there, the long strips would move at
    // a tenth of their speed and not finish within the 400 ticks below.
    setStreak(10); // each tick reads the streak again
    for (StreakBubblesView *strip : {seven, three, one})
        strip->startAnimation();
    daily->startAnimation();
    // The limit stops the loop if a strip fails to end, and the check after it then reports that.
    for (int i = 0; i < 400 && (seven->isAnimating() || three->isAnimating() || one->isAnimating()); ++i)
        clock_.advance(kTick);
    // The end step has only just begun when the timers stop, so the pop gets a second to settle
    // before the picture is taken.
    clock_.advance(1);
    EXPECT_FALSE(seven->isAnimating());
    EXPECT_TRUE(seven->lastBubbleLabel()->transform().isIdentity());
    ASSERT_TRUE(window.renderImage().save(screenshotPath(QStringLiteral("streak-bubbles-%1-end").arg(device))));
}

INSTANTIATE_TEST_SUITE_P(Screens, BubbleScreens, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
