/*
 * Exercises the round play button through its public calls and through simulated touches.
 * Table-driven cases compare the background, icon and art of each kind; a fixture then places one
 * button in a window, records the speeds its delegate receives and moves a virtual clock between
 * taps. Two standalone tests cover a colour set before the kind and a rendering of the kinds side
 * by side. The current device is shared state, so the look cases and the sampler set it before
 * they build a window.
 */
#include "speech/SoundPlayButton.h"
#include "speech/SoundPlayButtonDelegate.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "store/Util.h"
#include "toolkit/graphics/ColorKVXUtilities.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <vector>

namespace {

// Keeps the speeds in the order of the taps, so one comparison checks both how many taps were
// reported and with which speed.
struct SpeedLog : SoundPlayButtonDelegate
{
    void didTapSoundPlayButtonWithSpeed(int speed) override { speeds.push_back(speed); }
    std::vector<int> speeds;
};

// One row of the look table. Both rectangles are in the button's own coordinates, background is
// ignored when hasBackground is false, and an empty normalImage stands for a kind without art.
struct LookCase
{
    const char *name;
    kit::Device::Class device;
    int type;
    QSizeF size;
    bool hasBackground;
    QRectF background;
    QRectF icon;
    const char *normalImage;
    bool hasSlow;
};

class SoundPlayButtonLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(SoundPlayButtonLook, BuildsTheKindsBackgroundAndCentredIcon)
{
    const LookCase &row = GetParam();
    kit::Device::setCurrent(row.device);
    kit::Window window(row.device);
    SoundPlayButton button(QRectF(QPointF(0, 0), row.size));
    button.setType(row.type);

    // A mismatch has to stop the test here, because the lines below dereference the view when the
    // row promises one.
    ASSERT_EQ(button.backgroundView() != nullptr, row.hasBackground);
    if (row.hasBackground) {
        EXPECT_EQ(button.backgroundView()->frame(), row.background);
        EXPECT_EQ(button.backgroundView()->backgroundColor(), KVXUtilities::getCyanColor());
    }
    ASSERT_NE(button.iconImageView(), nullptr);
    EXPECT_EQ(button.iconImageView()->frame(), row.icon);
    EXPECT_EQ(button.normalImageName(), QString::fromUtf8(row.normalImage));
    EXPECT_EQ(button.hasSlowPlayImage(), row.hasSlow);
    // Only a row with an image name is expected to have loaded art; the unknown kind has an icon
    // view but no picture.
    if (*row.normalImage) {
        EXPECT_FALSE(button.iconImageView()->image().isNull()) << "the built art is missing";
    }
}

// The main kind on a phone centres its icon on the button, not on the background: 12 + 36/2 = 30
// and 7 + 36/2 = 25 is the middle of 60 by 50, while the background's middle is (25, 25). The
// unknown kind follows the same rule with an empty icon, placed at (20, 20) in a 40 by 40 button.
INSTANTIATE_TEST_SUITE_P(Kinds, SoundPlayButtonLook, ::testing::Values(
    LookCase{"main_on_a_phone", kit::Device::Class::Phone, 0, {60, 50}, true, {5, 5, 40, 40}, {12, 7, 36, 36},
             "sound_play", true},
    LookCase{"main_on_a_pad", kit::Device::Class::Pad, 0, {80, 80}, true, {5, 5, 70, 70}, {18, 18, 44, 44},
             "sound_play", true},
    LookCase{"small_fills_the_height", kit::Device::Class::Phone, 1, {40, 40}, true, {0, 0, 40, 40}, {5, 5, 30, 30},
             "sound_play_small", false},
    LookCase{"small_on_a_pad_doubles", kit::Device::Class::Pad, 1, {80, 80}, true, {0, 0, 80, 80}, {10, 10, 60, 60},
             "sound_play_small", false},
    LookCase{"very_small", kit::Device::Class::Phone4, 2, {21, 21}, true, {0, 0, 21, 21}, {2, 2, 17, 17},
             "sound_play_very_small", false},
    LookCase{"replay_has_no_background", kit::Device::Class::Phone, 3, {50, 50}, false, {}, {0, 0, 50, 50},
             "vocabulary_replay", false},
    LookCase{"unknown_kind_has_no_icon", kit::Device::Class::Phone, 7, {40, 40}, true, {0, 0, 40, 40},
             {20, 20, 0, 0}, "", false}),
    [](const auto &row) { return std::string(row.param.name); });

class SoundPlayButtonTaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The button covers x 100 to 160 and y 100 to 150, so its middle is (130, 125), the point
        // the raw touches below start from.
        window.setRootView(new kit::View(QRectF(0, 0, 375, 667)));
        button = new SoundPlayButton(QRectF(100, 100, 60, 50));
        window.rootView()->addSubview(button);
        button->setType(0);
        button->setDelegate(&log);
    }

    // Looks the expected art up through the device-dependent name, so callers pass the plain name
    // whatever the device.
    bool showing(const char *name) const
    {
        return button->iconImageView()->image() == kit::Image::named(Util::getImageByDevice(QString::fromUtf8(name)));
    }

    // Declared before the window, so it exists before the window is built and is destroyed after
    // it.
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    SoundPlayButton *button = nullptr;
    SpeedLog log;
};

// A tap reports the speed held before it and then flips it: the first reports 0 and leaves 1, the
// second reports 1 and leaves 0, the third reports 0 again. After an odd number of taps the icon
// is therefore the slow one.
TEST_F(SoundPlayButtonTaps, TapsAlternateNormalAndSlowAndSwapTheIcon)
{
    kit::testing::Driver driver(window);
    driver.tap(button);
    clock.advance(1);
    EXPECT_EQ(log.speeds, (std::vector<int>{0}));
    EXPECT_TRUE(button->wasTapped());
    EXPECT_EQ(button->getCurrentSoundPlaySpeed(), 1);
    EXPECT_TRUE(showing("sound_play_slow"));

    driver.tap(button);
    clock.advance(1);
    driver.tap(button);
    clock.advance(1);
    EXPECT_EQ(log.speeds, (std::vector<int>{0, 1, 0}));
    EXPECT_TRUE(showing("sound_play_slow"));
    EXPECT_DOUBLE_EQ(button->alpha(), 1.0);
}

TEST_F(SoundPlayButtonTaps, ATouchEndingOutsideStillCountsAndACancelledOneDoesNot)
{
    window.touchBegan(QPointF(130, 125));
    EXPECT_DOUBLE_EQ(button->alpha(), 0.5);
    // (330, 500) lies far outside the button, yet the touch that began inside is still reported
    // when it ends.
    window.touchMoved(QPointF(330, 500));
    window.touchEnded(QPointF(330, 500));
    EXPECT_EQ(log.speeds, (std::vector<int>{0}));
    EXPECT_DOUBLE_EQ(button->alpha(), 1.0);

    window.touchBegan(QPointF(130, 125));
    // Cancelling neither adds a speed to the log nor restores the alpha, unlike the ended touch
    // above.
    window.touchCancelled();
    EXPECT_EQ(log.speeds, (std::vector<int>{0})) << "a cancelled touch is not a tap";
    EXPECT_DOUBLE_EQ(button->alpha(), 0.5) << "stays dimmed until the next touch ends";
}

TEST_F(SoundPlayButtonTaps, ResetPlaysNormallyNextButKeepsTheSlowIcon)
{
    kit::testing::Driver(window).tap(button);
    clock.advance(1);
    // The tap left the speed at 1. Reset puts it back to 0 without touching the icon, so the icon
    // and the next speed disagree until another tap, which reports 0 a second time.
    button->resetSoundPlaySpeed();
    clock.advance(1);
    EXPECT_EQ(button->getCurrentSoundPlaySpeed(), 0);
    EXPECT_TRUE(showing("sound_play_slow"));
    kit::testing::Driver(window).tap(button);
    EXPECT_EQ(log.speeds, (std::vector<int>{0, 0}));
}

TEST_F(SoundPlayButtonTaps, ScreensOwnTogglesAndLateColoursLeaveTheButtonAlone)
{
    // Two toggles take the speed from 0 to 1 and back to 0. Neither counts as a tap, so
    // wasTapped() stays false.
    button->toggleSoundPlaySpeed();
    button->toggleSoundPlaySpeed();
    EXPECT_FALSE(button->wasTapped());
    EXPECT_EQ(button->getCurrentSoundPlaySpeed(), 0);

    // The kind was set in SetUp, and a colour that arrives after it does not reach the round
    // background.
    button->setBackgroundColor(Qt::red);
    EXPECT_EQ(button->backgroundView()->backgroundColor(), KVXUtilities::getCyanColor());
}

TEST(SoundPlayButtonColour, ABackgroundColourSetBeforeTheKindColoursTheRoundBackground)
{
    kit::Window window(kit::Device::Class::Phone);
    SoundPlayButton button(QRectF(0, 0, 40, 40));
    // The order matters: the colour has to be there before setType() for the background to take it
    // up.
    button.setBackgroundColor(QColor(10, 20, 30));
    button.setType(1);
    EXPECT_EQ(button.backgroundView()->backgroundColor(), QColor(10, 20, 30));
    EXPECT_FALSE(button.backgroundColor() == QColor()) << "the control keeps the colour for itself";
}

// Renders every kind on each device class for a look at the art in place.
TEST(SoundPlayButtonSampler, RendersEveryKind)
{
    // Without the variable the pointer is null; the rendering is still checked, but no file is
    // saved.
    const char *outDir = std::getenv("ZENTRA_SCREENSHOT_DIR");
    for (auto device : {kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad}) {
        kit::Device::setCurrent(device);
        kit::Window window(device);
        auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
        root->setBackgroundColor(Qt::white);
        window.setRootView(root);
        const double side = device == kit::Device::Class::Pad ? 90 : 60;
        for (int type = 0; type < 4; ++type) {
            for (int slow = 0; slow < 2; ++slow) {
                // Kinds go down the rows and the two speeds across the columns. With a side of 60
                // the columns start at x 20 and 100 and the rows at y 20, 100, 180 and 260.
                auto *b = new SoundPlayButton(QRectF(20 + slow * (side + 20), 20 + type * (side + 20), side, side));
                root->addSubview(b);
                b->setType(type);
                if (slow)
                    b->toggleSoundPlaySpeed();
            }
        }
        kit::testing::VirtualClock clock;
        clock.advance(1);
        const QImage shot = window.renderImage();
        EXPECT_FALSE(shot.isNull());
        if (outDir)
            shot.save(QDir(outDir).filePath(QStringLiteral("sound-play-buttons-%1.png").arg(kit::Device::name(device))));
    }
}

} // namespace
