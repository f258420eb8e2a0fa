// Buttons in the app's manner: the continue button's place per device class, its look and press
// feedback through real touches, shaped buttons sinking onto their shadow, and the enabled look.
#include "kit/foundation/Device.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/controls/DefaultButton.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/LayerKVXUtilities.h"
#include "support/Devices.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// One device's expectations. The container is the size handed to the factory and need not be the
// device's screen, which is why the x in frame and centredX can differ: in the phone row the
// container is 320 wide, giving (320 - 200) / 2 = 60, while 87.5 belongs to a screen 375 wide.
struct ContinueRow
{
    const char *name;
    kit::Device::Class device;
    QSizeF container;
    QRectF frame;
    double fontSize;
    double centredX; // setContinueButtonSize on the device's screen
};

class ContinueButton : public ::testing::TestWithParam<ContinueRow>
{
protected:
    // The device has to be current before the button is made, since its size, font and margin
    // differ per device.
    void SetUp() override { kit::Device::setCurrent(GetParam().device); }
};

TEST_P(ContinueButton, SitsAboveTheBottomCentredWithTheDeviceLook)
{
    const ContinueRow &row = GetParam();
    MultiLang::setMotherLanguage(1);
    // The button joins no view here, so the test owns it and deletes it.
    std::unique_ptr<kit::Button> button(KVXUtilities::continueButtonInSize(row.container));
    EXPECT_EQ(button->frame(), row.frame);
    EXPECT_EQ(button->titleForState(kit::Control::Normal), QStringLiteral("Continue"));
    EXPECT_EQ(button->titleLabel()->font(), KVXUtilities::fontWithStyle(6, row.fontSize));
    EXPECT_TRUE(button->titleLabel()->adjustsFontSizeToFitWidth());
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), 10);
    EXPECT_DOUBLE_EQ(button->layer()->shadowOpacity(), 0.2);
    EXPECT_EQ(button->layer()->shadowOffset(), QSizeF(0, 2));
    // The shadow path was taken before the corners were rounded: a plain rect.
    ASSERT_TRUE(button->layer()->shadowPath());
    EXPECT_EQ(button->layer()->shadowPath()->boundingRect(), QRectF(QPointF(), row.frame.size()));

    const kit::Image normal = button->backgroundImageForState(kit::Control::Normal);
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(normal.size(), row.frame.size());
    // rgb() leaves alpha out, so this compares the colour alone; the disabled image below is
    // judged by its alpha alone.
    EXPECT_EQ(normal.pixels().pixelColor(3, 3).rgb(), KVXUtilities::getCyanColor().rgb());
    // The disabled state has an image of its own, present but see-through, so the cyan one does
    // not show in its place.
    const kit::Image disabled = button->backgroundImageForState(kit::Control::Disabled);
    ASSERT_FALSE(disabled.isNull());
    EXPECT_EQ(disabled.pixels().pixelColor(3, 3).alpha(), 0);

    // A frame wrong in x and width, with a y and height of its own: the call must correct the
    // first two and leave 44 and 30 as they are.
    button->setFrame(QRectF(3, 44, 10, 30));
    KVXUtilities::setContinueButtonSize(button.get());
    EXPECT_EQ(button->frame(), QRectF(row.centredX, 44, row.frame.width(), 30));
}

// The frames follow from the container: x centres the width, and y leaves a margin of 10 on the
// phones and 20 on the pad. Phone: 568 - 52 - 10 = 506; phone4: 480 - 52 - 10 = 418; pad: 1024 -
// 72 - 20 = 932 and (768 - 400) / 2 = 184.
INSTANTIATE_TEST_SUITE_P(Devices, ContinueButton,
    ::testing::Values(ContinueRow{"phone", kit::Device::Class::Phone, QSizeF(320, 568), QRectF(60, 506, 200, 52), 22, 87.5},
                      ContinueRow{"phone4", kit::Device::Class::Phone4, QSizeF(320, 480), QRectF(60, 418, 200, 52), 22, 60},
                      ContinueRow{"pad", kit::Device::Class::Pad, QSizeF(768, 1024), QRectF(184, 932, 400, 72), 30, 184}),
    [](const auto &row) { return std::string(row.param.name); });

// A plain TEST can share the name of the parameterized suite, because GoogleTest registers that
// one with its prefix, as Devices/ContinueButton. The template argument decides which class is
// created, and the pointer comes back as that class without a cast.
TEST(ContinueButton, MadeOfTheClassAskedFor)
{
    std::unique_ptr<DefaultButton> button(KVXUtilities::continueButtonWithText<DefaultButton>(QStringLiteral("Go"), QSizeF(375, 667)));
    EXPECT_EQ(button->titleForState(kit::Control::Normal), QStringLiteral("Go"));
}

// Sends touches through a window, so hit testing and the button's own event handling take part.
// Members are destroyed in reverse order: the window goes before the clock it was made under.
class PressedContinueButton : public ::testing::Test
{
protected:
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::Button *button = nullptr;

    void SetUp() override
    {
        auto *root = new kit::View;
        window.setRootView(root);
        button = KVXUtilities::continueButtonWithText(QStringLiteral("Check"), window.bounds().size());
        root->addSubview(button);
    }
    // The frame is in the root view's coordinates, and the touches use it as a window position;
    // this holds while the button sits directly in the root view.
    QPointF middle() const { return button->frame().center(); }
};

TEST_F(PressedContinueButton, DimsWhilePressedAndRecoversInsideOrOutside)
{
    window.touchBegan(middle());
    // Checked without advancing the clock: the dimming must take effect at once, not fade in.
    EXPECT_DOUBLE_EQ(button->alpha(), 0.1);
    window.touchEnded(middle());
    EXPECT_DOUBLE_EQ(button->alpha(), 1);

    window.touchBegan(middle());
    // 300 points up is well clear of the button. Leaving it does not end the dimming; only the
    // release does.
    window.touchMoved(middle() + QPointF(0, -300));
    EXPECT_DOUBLE_EQ(button->alpha(), 0.1);
    window.touchEnded(middle() + QPointF(0, -300)); // released outside: still back to full
    EXPECT_DOUBLE_EQ(button->alpha(), 1);
}

// Calls the handlers directly, because the button is disabled between press and release. The
// release must look at the enabled state: restoring alpha to 1 regardless would make a button
// disabled by its own press look usable.
TEST_F(PressedContinueButton, ReleaseDoesNotBrightenADisabledButton)
{
    KVXUtilities::onContinueButtonTouchDown(button);
    button->setEnabled(false);
    KVXUtilities::onContinueButtonTouchUp(button);
    EXPECT_DOUBLE_EQ(button->alpha(), 0.1);
    // A disabled button takes no touches at all.
    button->setAlpha(1);
    // Alpha was put back to 1 first, so a press that got through would show as 0.1.
    window.touchBegan(middle());
    EXPECT_DOUBLE_EQ(button->alpha(), 1);
    window.touchEnded(middle());
}

// --- The enabled look.
struct EnabledRow
{
    const char *name;
    bool enabled;
    // Picks how the disabled state looks: true lowers the alpha of the whole button, false keeps
    // it at 1 and halves the background's alpha instead.
    bool translucent;
    QColor background; // before
    double alpha;
    QColor expectedBackground;
};

class EnabledLook : public ::testing::TestWithParam<EnabledRow>
{
};

TEST_P(EnabledLook, FadesToTheLookOfTheState)
{
    const EnabledRow &row = GetParam();
    kit::testing::VirtualClock clock;
    kit::View root(QRectF(0, 0, 300, 300));
    auto *button = IOUtilities::buttonWithText(QStringLiteral("Next"), QRectF(10, 10, 100, 40));
    root.addSubview(button);
    button->setBackgroundColor(row.background);
    // Starting from 0.6 gives the rows that end at alpha 1 something to animate even where the
    // background stays the same, as the animation check below needs.
    button->setAlpha(0.6);
    KVXUtilities::setEnabled(button, row.enabled, true, row.translucent);
    EXPECT_EQ(button->isEnabled(), row.enabled); // at once
    EXPECT_TRUE(button->layer()->hasAnimations()); // the look is on its way
    // The look is read only after the animation's time, so the test leaves open whether the
    // button's values change at its start or its end.
    clock.advance(0.31);
    EXPECT_DOUBLE_EQ(button->alpha(), row.alpha);
    EXPECT_EQ(button->backgroundColor(), row.expectedBackground);
}

// Takes the colour by value, so the caller's stays as it was.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Enabling brings a half-transparent background back to opaque, but a fully transparent one counts
// as no background and must not turn into a solid colour.
INSTANTIATE_TEST_SUITE_P(States, EnabledLook,
    ::testing::Values(
        EnabledRow{"enabled_gets_opaque_background", true, true, withAlpha(Qt::blue, 0.5), 1, QColor(Qt::blue)},
        EnabledRow{"disabled_translucent_keeps_background", false, true, QColor(Qt::blue), KVXUtilities::kDisabledAlpha, QColor(Qt::blue)},
        EnabledRow{"disabled_opaque_halves_background", false, false, QColor(Qt::blue), 1, withAlpha(Qt::blue, 0.5)},
        EnabledRow{"no_background_stays_none", true, true, QColor(Qt::transparent), 1, QColor(Qt::transparent)}),
    [](const auto &row) { return std::string(row.param.name); });

// No virtual clock: with animation off the result must not depend on time passing. The translucent
// argument is left out, and its default gives the lowered alpha.
TEST(EnabledLook, WithoutAnimationAtOnce)
{
    std::unique_ptr<kit::Button> button(IOUtilities::buttonWithText(QStringLiteral("Next")));
    KVXUtilities::setEnabled(button.get(), false, false);
    EXPECT_DOUBLE_EQ(button->alpha(), KVXUtilities::kDisabledAlpha);
}

// --- Titles, images, sizes.
TEST(Buttons, TitlesAndImagesPerStateAndTheirSize)
{
    std::unique_ptr<kit::Button> button(IOUtilities::buttonWithText(QStringLiteral("Play"), QSizeF(120, 40)));
    EXPECT_EQ(button->frame(), QRectF(0, 0, 120, 40));
    EXPECT_TRUE(button->titleLabel()->adjustsFontSizeToFitWidth());
    IOUtilities::setSelectedText(button.get(), QStringLiteral("Pause"));
    IOUtilities::setDisabledText(button.get(), QStringLiteral("—"));
    // The title shown follows the state, so selecting the button is enough to switch it from Play
    // to Pause.
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), QStringLiteral("Pause"));
    QImage dot(4, 4, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    IOUtilities::setDisabledImage(button.get(), kit::Image(dot));
    EXPECT_FALSE(button->imageForState(kit::Control::Disabled).isNull());
    // An image set for the disabled state must not leak into the normal one.
    EXPECT_TRUE(button->imageForState(kit::Control::Normal).isNull());

    KVXUtilities::setFontWithStyle(button.get(), 1, 20);
    EXPECT_GT(IOUtilities::getCurrentSize(button.get()).width(), 0);
    std::unique_ptr<kit::Button> empty(IOUtilities::button());
    // QSizeF() is Qt's invalid size, -1 by -1, not 0 by 0. Code that adds up sizes has to expect
    // this from a button without content.
    EXPECT_EQ(IOUtilities::getCurrentSize(empty.get()), QSizeF());
}

TEST(Buttons, LocalizedTitles)
{
    kit::testing::VirtualClock clock;
    MultiLang::setMotherLanguage(1);
    std::unique_ptr<kit::Button> button(IOUtilities::button());
    // The key is resolved in the mother language set above, so the language has to come first.
    KVXUtilities::setNormalLocalizedText(button.get(), QStringLiteral("MAINLESSON_UI_CONTINUE"));
    EXPECT_EQ(button->titleForState(kit::Control::Normal), QStringLiteral("Continue"));
    IOUtilities::transitionWithText(button.get(), QStringLiteral("Done"));
    // The new title can be read as soon as the call returns, with no clock advance, whatever the
    // transition still shows.
    EXPECT_EQ(button->titleForState(kit::Control::Normal), QStringLiteral("Done"));
}

// --- Shaped buttons sink onto their sharp shadow.
class ShapeButton : public OnEachDevice
{
};

TEST_P(ShapeButton, SinksByTheShadowDistanceWhilePressed)
{
    kit::testing::VirtualClock clock;
    kit::Window window(GetParam());
    auto *root = new kit::View;
    window.setRootView(root);
    auto *button = IOUtilities::buttonWithFrame(QRectF(50, 50, 100, 100));
    root->addSubview(button);
    // The path is in the button's own coordinates, starting at 0, 0; the touches below are in the
    // window's, where the centre of the same circle is 100, 100.
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 100, 100));
    // The last argument asks for the shadow. With it the layer is returned and the button stops
    // adjusting its image when highlighted, since sinking is the feedback; without it, as at the
    // end of this test, the result is null and that setting stays on.
    kit::ShapeLayer *shadow = KVXUtilities::setShapeButtonStyleWithPath(button, circle, true);
    ASSERT_NE(shadow, nullptr);
    EXPECT_FALSE(button->adjustsImageWhenHighlighted());

    const double d = KVXUtilities::getSharpShadowDistance();
    EXPECT_DOUBLE_EQ(d, GetParam() == kit::Device::Class::Pad ? 6 : 3);
    window.touchBegan(QPointF(100, 100));
    clock.advance(0.16);
    // y grows downwards, so the button moves left and down, by (-3, 3) on the phone. After the
    // release the transform must be exactly the identity, or repeated presses would add up.
    EXPECT_EQ(button->transform(), QTransform::fromTranslate(-d, d));
    window.touchEnded(QPointF(100, 100));
    clock.advance(0.16);
    EXPECT_EQ(button->transform(), QTransform());

    auto *plain = IOUtilities::buttonWithFrame(QRectF(0, 200, 50, 50));
    root->addSubview(plain);
    EXPECT_EQ(KVXUtilities::setShapeButtonStyleWithPath(plain, circle, false), nullptr);
    EXPECT_TRUE(plain->adjustsImageWhenHighlighted());
}

// The distance is 6 on the pad and 3 otherwise, so one phone and the pad cover both values.
INSTANTIATE_TEST_SUITE_P(Devices, ShapeButton,
    ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Pad),
    deviceName);

// --- DefaultButton follows the mother language.
TEST(DefaultButton, ContentFollowsTheMotherLanguage)
{
    // Set before the button is made, because the constructor takes its alignment from the language
    // of that moment.
    MultiLang::setMotherLanguage(22);
    DefaultButton button(QRectF(0, 0, 200, 40));
    EXPECT_EQ(button.contentHorizontalAlignment(), kit::Control::ContentHorizontalAlignment::Right);
    MultiLang::setMotherLanguage(1);
    // Changing the language does not reach a button that already exists: it stays right-aligned
    // until updateRTL() reads the language again.
    EXPECT_EQ(button.contentHorizontalAlignment(), kit::Control::ContentHorizontalAlignment::Right);
    button.updateRTL();
    EXPECT_EQ(button.contentHorizontalAlignment(), kit::Control::ContentHorizontalAlignment::Left);
}

} // namespace
