// The drawn progress bar at virtual time: how new values are reached, the stripe timer, the fill's
// shapes in pixels, and the minutes label.
#include "server/ServerTestSupport.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/Timer.h"
#include "kit/testing/VirtualClock.h"
#include "store/MultiLang.h"
#include "toolkit/bars/LDProgressView.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>

namespace {

constexpr double kTick = 0.07;

struct FillCase
{
    const char *name;
    double from;
    double to;
    int ticks; // ticks until the bar shows `to` exactly
};

class FillAnimation : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillAnimation, StepsByOneHundredthEveryTickAndEndsExactlyOnTheTarget)
{
    const FillCase &c = GetParam();
    kit::testing::VirtualClock clock;
    LDProgressView bar(QRectF(0, 0, 300, 10));
    bar.setProgressWithoutAnimation(c.from);
    bar.setProgress(c.to);
    EXPECT_EQ(bar.progress(), c.from) << "nothing moves before the first tick";

    const double direction = c.to >= c.from ? 1 : -1;
    for (int tick = 1; tick < c.ticks; ++tick) {
        clock.advance(kTick);
        ASSERT_NEAR(bar.progress(), c.from + direction * 0.01 * tick, 1e-9) << "tick " << tick;
        ASSERT_TRUE(bar.animationTimer() && bar.animationTimer()->isValid());
    }
    clock.advance(kTick);
    EXPECT_EQ(bar.progress(), c.to);
    EXPECT_FALSE(bar.animationTimer());
    EXPECT_NEAR(clock.now(), c.ticks * kTick, 1e-9);
    clock.advance(1);
    EXPECT_EQ(bar.progress(), c.to);
}

INSTANTIATE_TEST_SUITE_P(Cases, FillAnimation, ::testing::Values(
    FillCase{"whole_bar_in_about_seven_seconds", 0, 1, 100},
    FillCase{"one_page_of_a_ten_page_lesson_in_about_0_7_s", 0.1, 0.2, 10},
    FillCase{"downwards", 0.8, 0.5, 30},
    FillCase{"already_within_a_hundredth", 0.5, 0.505, 1},
    FillCase{"the_value_already_drawn", 0.3, 0.3, 1},
    FillCase{"level_points_share", 0.25, 0.62, 37}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(FillAnimation, ANewTargetContinuesFromTheValueShownWithOneTimer)
{
    kit::testing::VirtualClock clock;
    LDProgressView bar(QRectF(0, 0, 300, 10));
    bar.setProgress(1);
    clock.advance(5 * kTick + 0.01);
    ASSERT_NEAR(bar.progress(), 0.05, 1e-9);
    const auto first = bar.animationTimer();
    bar.setProgress(0);
    EXPECT_FALSE(first->isValid());
    // One step per tick: a second timer still running would move it twice (or not at all).
    for (int tick = 1; tick <= 4; ++tick) {
        clock.advance(kTick);
        EXPECT_NEAR(bar.progress(), 0.05 - 0.01 * tick, 1e-9) << "tick " << tick;
    }
    clock.advance(kTick);
    EXPECT_EQ(bar.progress(), 0);
    EXPECT_FALSE(bar.animationTimer());
}

TEST(FillAnimation, ABarDestroyedMidWayStopsItsTimer)
{
    kit::testing::VirtualClock clock;
    auto *bar = new LDProgressView(QRectF(0, 0, 300, 10));
    bar->setProgress(1);
    const auto timer = bar->animationTimer();
    delete bar;
    EXPECT_FALSE(timer->isValid());
    clock.advance(1); // nothing left to touch the freed bar
}

TEST(StripeTimer, StartingTwiceLeavesOneTimerThatStops)
{
    kit::testing::VirtualClock clock;
    LDProgressView bar(QRectF(0, 0, 300, 10));
    EXPECT_TRUE(bar.animate()) << "reads true while never set";
    bar.setAnimate(true);
    const auto first = bar.timer();
    bar.setAnimate(true);
    EXPECT_FALSE(first->isValid());
    ASSERT_TRUE(bar.timer()->isValid());

    // One move per 0.02 s: from 0 to minus the stripe width, then 5 points on, and back.
    const double expected[] = {-1, 4, -1, 4, -1};
    for (double offset : expected) {
        clock.advance(0.02);
        EXPECT_EQ(bar.offset(), offset);
    }
    bar.setAnimate(false);
    EXPECT_FALSE(bar.animate());
    EXPECT_FALSE(bar.timer());
    const double stopped = bar.offset();
    clock.advance(1);
    EXPECT_EQ(bar.offset(), stopped);
}

TEST(StripeTimer, UnsetStopsItToo)
{
    kit::testing::VirtualClock clock;
    LDProgressView bar(QRectF(0, 0, 300, 10));
    bar.setAnimate(true);
    bar.setAnimate(std::nullopt);
    EXPECT_FALSE(bar.timer());
    clock.advance(0.1);
    EXPECT_EQ(bar.offset(), 0);
}

// ---- Pixels (scale 1, own coordinates) ----

QColor pixel(const QImage &image, double x, double y) { return image.pixelColor(int(x), int(y)); }

bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A bar with no label, over a transparent background, so that colours read plainly.
void plain(LDProgressView &bar, const QColor &colour = Qt::red)
{
    bar.setShowText(false);
    bar.setType(LDProgressView::NoOverlay);
    bar.setColor(colour);
}

// `top` painted over `bottom`, as the bar paints its fill over its track.
QColor over(const QColor &top, const QColor &bottom)
{
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::transparent);
    QPainter painter(&one);
    painter.fillRect(0, 0, 1, 1, bottom);
    painter.fillRect(0, 0, 1, 1, top);
    painter.end();
    return one.pixelColor(0, 0);
}

// What a bar shows when its owner sets nothing but the value, once the value is reached.
TEST(ProgressBarLook, WithNothingSetARoundTrackAndAFlatWhiteFillWithTheMinutes)
{
    kit::testing::VirtualClock clock;
    LDProgressView bar(QRectF(0, 0, 300, 20));
    bar.setProgress(0.5);
    clock.advance(50 * kTick);
    ASSERT_EQ(bar.progress(), 0.5);
    const QImage image = bar.renderImage(2);
    auto at = [&](double x, double y) { return image.pixelColor(int(x * 2), int(y * 2)); };

    // The track: black at 0.2, its ends rounded by half the height, nothing drawn round them.
    const QColor track = QColor::fromRgbF(0, 0, 0, 0.2);
    EXPECT_TRUE(near(at(250, 10), track)) << qPrintable(at(250, 10).name(QColor::HexArgb));
    EXPECT_TRUE(near(at(290, 1.5), track)) << "inside the round end";
    EXPECT_EQ(at(298.5, 2.5).alpha(), 0) << "outside a round end of radius 10";

    // The fill: white at 0.75 over the track, the same from top to bottom (flat, no gradient),
    // and whole up to the value (not cut into segments).
    const QColor fill = over(QColor::fromRgbF(1, 1, 1, 0.75), track);
    for (double x : {10.0, 40.0, 90.0})
        for (double y : {4.0, 10.0, 16.0})
            EXPECT_TRUE(near(at(x, y), fill)) << x << ", " << y << ": " << qPrintable(at(x, y).name(QColor::HexArgb));
    EXPECT_TRUE(near(at(160, 10), track)) << "beyond the value";

    // The minutes, in opaque white at the fill's right end.
    int ink = 0;
    for (int x = 100 * 2; x < 148 * 2; ++x)
        for (int y = 2 * 2; y < 18 * 2; ++y)
            ink += image.pixelColor(x, y).alpha() > fill.alpha() + 25;
    EXPECT_GT(ink, 20);
}

// Drawing the track it was given no colour for also rounds the bar's layer (4 points on phones);
// a track colour of the owner's leaves the layer as the owner made it.
TEST(ProgressBarLook, DrawingTheDefaultTrackRoundsTheLayer)
{
    LDProgressView bar(QRectF(0, 0, 200, 12));
    EXPECT_EQ(bar.layer()->cornerRadius(), 0);
    bar.renderImage(1);
    EXPECT_EQ(bar.layer()->cornerRadius(), 4);

    LDProgressView coloured(QRectF(0, 0, 200, 12));
    coloured.setBackground(QColor(Qt::gray));
    coloured.renderImage(1);
    EXPECT_EQ(coloured.layer()->cornerRadius(), 0);
}

TEST(ProgressBarPixels, ZeroDrawsTheTrackOnly)
{
    LDProgressView bar(QRectF(0, 0, 300, 20));
    plain(bar);
    const QImage image = bar.renderImage(1);
    for (int x = 12; x < 288; x += 4)
        ASSERT_TRUE(near(pixel(image, x, 10), QColor(0, 0, 0, 51))) << x;
}

struct MinimumCase
{
    const char *name;
    kit::Device::Class device;
    double width; // points of fill expected
};

class TinyProgress : public ::testing::TestWithParam<MinimumCase> {};

TEST_P(TinyProgress, StillShowsTheMinimumFill)
{
    kit::Device::setCurrent(GetParam().device);
    LDProgressView bar(QRectF(0, 0, 300, 20));
    plain(bar);
    bar.setShowBackground(false);
    bar.setProgressWithoutAnimation(0.01);
    const QImage image = bar.renderImage(1);
    // Rounded: the fill starts 1 point in.
    EXPECT_TRUE(near(pixel(image, GetParam().width - 3, 10), Qt::red));
    EXPECT_EQ(pixel(image, GetParam().width + 3, 10).alpha(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, TinyProgress, ::testing::Values(
    MinimumCase{"phone", kit::Device::Class::Phone, 16},
    MinimumCase{"phone4", kit::Device::Class::Phone4, 16},
    MinimumCase{"pad", kit::Device::Class::Pad, 32}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ProgressBarPixels, SegmentsAreWholeAndAlternate)
{
    LDProgressView bar(QRectF(0, 0, 300, 20));
    plain(bar);
    bar.setShowBackground(false);
    bar.setSegmented(true);
    bar.setAlternateColor(QColor(Qt::blue));
    bar.setStepNumber(10);
    bar.setProgressWithoutAnimation(0.5);
    const QImage image = bar.renderImage(1);
    // Stride 31: four whole segments (150 / 31), the fifth not started.
    EXPECT_TRUE(near(pixel(image, 20, 10), Qt::red));
    EXPECT_TRUE(near(pixel(image, 45, 10), Qt::blue));
    EXPECT_TRUE(near(pixel(image, 75, 10), Qt::red));
    EXPECT_TRUE(near(pixel(image, 120, 10), Qt::blue));
    EXPECT_EQ(pixel(image, 128, 10).alpha(), 0);
    EXPECT_EQ(pixel(image, 150, 10).alpha(), 0);
}

// The lesson bar's white dividers show while the bar is not full and go at exactly 1.
TEST(ProgressBarPixels, DividersGoWhenTheBarIsFull)
{
    const QColor cyan(1, 169, 176);
    auto whiteColumns = [&](double progress) {
        LDProgressView bar(QRectF(0, 0, 300, 6));
        plain(bar, cyan);
        bar.setRounded(false);
        bar.setShowBackground(false);
        bar.setType(LDProgressView::Dividers);
        bar.setStepNumber(5);
        bar.setProgressWithoutAnimation(progress);
        const QImage image = bar.renderImage(2);
        int count = 0;
        for (int x = 0; x < 560; ++x)
            count += pixel(image, x, 6).green() > 200 && pixel(image, x, 6).red() > 100;
        return count;
    };
    EXPECT_GE(whiteColumns(0.99), 4); // dividers at 61, 122, 183, 244
    EXPECT_EQ(whiteColumns(1), 0);
}

TEST(ProgressBarPixels, DividersStayOnePointWideWhateverWidthIsAsked)
{
    LDProgressView bar(QRectF(0, 0, 300, 6));
    plain(bar, QColor(1, 169, 176));
    bar.setRounded(false);
    bar.setShowBackground(false);
    bar.setType(LDProgressView::Dividers);
    bar.setStepNumber(5);
    bar.setStripeWidth(7);
    bar.setProgressWithoutAnimation(0.9);
    const QImage image = bar.renderImage(2);
    // Runs of white columns across the middle row: one per divider, each about half a point
    // wide (a slanted one-point stripe), never the three and a half a seven-point stripe makes.
    QList<int> runs;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, 6);
        if (c.green() > 200 && c.red() > 100) {
            ++run;
        } else if (run > 0) {
            runs << run;
            run = 0;
        }
    }
    ASSERT_GE(runs.size(), 4); // dividers at 61, 122, 183, 244
    for (int width : runs)
        EXPECT_LE(width, 2) << "pixels at scale 2";
}

struct LabelCase
{
    const char *name;
    double seconds;
    double width;
    const char *text;
};

class MinutesLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MinutesLabel, RoundsUpAndShowsTheUnitWhenThereIsRoom)
{
    MultiLang::setMotherLanguage(1); // English
    MultiLang::reloadTexts();
    EXPECT_EQ(LDProgressView::minutesText(GetParam().seconds, GetParam().width), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, MinutesLabel, ::testing::Values(
    LabelCase{"nothing_spent", 0, 100, "0 min"},
    LabelCase{"ninety_seconds_are_two_minutes", 90, 100, "2 min"},
    LabelCase{"a_whole_minute", 60, 100, "1 min"},
    LabelCase{"narrow_fill_number_only", 90, 34.9, "2"},
    LabelCase{"exactly_wide_enough", 90, 35, "2 min"},
    LabelCase{"long_time", 7201, 120, "121 min"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

namespace {

void spend(int category, TimeSpentManager::ScreenSource source, double seconds, kit::testing::VirtualClock &clock)
{
    TimeSpentManager &manager = TimeSpentManager::sharedTimeSpentManager();
    manager.setCategoryId(category);
    manager.setScreenSource(source);
    manager.start();
    clock.advance(seconds);
    manager.stop();
}

// A user database, and the app's interface texts beside the fixture content.
class ProgressBarTime : public servertest::ServerTest
{
protected:
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        kit::AppPaths::setResourceDirectories(QStringList{resources_} + savedResources_);
        MultiLang::reloadTexts();
    }
    void TearDown() override
    {
        servertest::ServerTest::TearDown();
        MultiLang::reloadTexts();
    }
};

// The label reads the category's stored time: its lessons at the current difficulty, its
// conversations and vocabularies at every difficulty.
TEST_F(ProgressBarTime, TheLabelShowsTheMinutesSpentInItsCategory)
{
    UserManager::sharedManager().createProfileWithTargetLanguage(2, 1);
    spend(3, TimeSpentManager::Lesson, 600, clock_); // another difficulty: not counted below
    UserManager::sharedManager().createProfileWithTargetLanguage(2, 2);
    spend(3, TimeSpentManager::Lesson, 50, clock_);
    spend(3, TimeSpentManager::Conversation, 40, clock_);
    spend(4, TimeSpentManager::Lesson, 900, clock_); // another category

    ASSERT_FLOAT_EQ(TimeSpentManager::getTimeSpentForCategory(3), 90);
    LDProgressView bar(QRectF(0, 0, 200, 14));
    bar.setCategoryId(3);
    EXPECT_EQ(bar.timeLabelText(100), QStringLiteral("2 min"));
    EXPECT_EQ(bar.timeLabelText(30), QStringLiteral("2"));
    bar.setCategoryId(5);
    EXPECT_EQ(bar.timeLabelText(100), QStringLiteral("0 min"));
}

} // namespace
