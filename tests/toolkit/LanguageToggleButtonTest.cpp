// The language toggle: its flags from the stored languages, the swap on every touch-up at virtual
// time, the delegate, the dimming while a finger is down, and the layouts per device class.

#include "Printers.h"

#include "toolkit/controls/LanguageToggleButton.h"
#include "toolkit/controls/LanguageToggleButtonDelegate.h"
#include "toolkit/controls/LanguageToggleFlagImageView.h"

#include "store/MultiLang.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Keeps the calls in order, so a test can check how often the delegate was told as well as what.
// True means that the mother language is now the selected one.
class RecordingDelegate : public LanguageToggleButtonDelegate
{
public:
    void didToggledToMotherLanguage(bool motherLanguage) override { told.push_back(motherLanguage); }
    std::vector<bool> told;
};

// Where the button stands in the window. It is not zero, so mixing up window and content
// coordinates makes the touches miss.
const QPointF kOrigin(100, 200);
// The phone layout's places, in the content's coordinates.
const QRectF kFrontPlace(1, 1, 28, 28);
// Both places have their middle at y = 15 and overlap from x = 23 to 29. The back one ends at 41,
// which with a margin of 1 gives the content's width of 42.
const QRectF kBackPlace(23, 6, 18, 18);

class LanguageToggleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The languages are set before any button exists, because the flags are chosen from the
        // stored ids. 2 is the mother language and 14 the target throughout, unless a test
        // replaces them.
        MultiLang::setMotherLanguage(2);
        MultiLang::setTargetLanguage(14);
        root = new kit::View;
        window.setRootView(root);
    }

    // Makes a button that is ready for touches: placed, in the window's view tree, with the
    // recording delegate, and built last. Build replaces the size, so the frame given here matters
    // for its origin.
    LanguageToggleButton *makeBuilt(int style = 0)
    {
        auto *button = LanguageToggleButton::buttonWithStyle(style);
        button->setFrame(QRectF(kOrigin, button->frame().size()));
        root->addSubview(button);
        button->setDelegate(&delegate);
        button->build();
        return button;
    }
    // Reads the opacity as shown at the current virtual time, which during an animation differs
    // from alpha(), the value being approached.
    static double shownAlpha(const kit::View *view) { return view->layer()->presentation().opacity; }
    QPointF inWindow(const QPointF &contentPoint) const { return kOrigin + contentPoint; }

    // Members are built in this order and destroyed in reverse, so the clock is there before the
    // window and outlives it.
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::View *root = nullptr;
    RecordingDelegate delegate;
};

TEST_F(LanguageToggleTest, AfterBuildTheMotherFlagIsInFront)
{
    LanguageToggleButton *button = makeBuilt();
    EXPECT_TRUE(button->isMotherLanguageSelected());
    EXPECT_EQ(button->getSelectedLanguageId(), 2);
    LanguageToggleFlagImageView *mother = button->imageViewForeground();
    LanguageToggleFlagImageView *target = button->imageViewBackground();
    EXPECT_EQ(mother->language(), 2);
    EXPECT_EQ(target->language(), 14);
    EXPECT_EQ(mother->frame(), kFrontPlace);
    EXPECT_EQ(target->frame(), kBackPlace);
    EXPECT_DOUBLE_EQ(mother->alpha(), 1);
    EXPECT_DOUBLE_EQ(target->alpha(), 0.5);
    // Half the width of each place, 28 / 2 and 18 / 2, which makes both flags round.
    EXPECT_DOUBLE_EQ(mother->layer()->cornerRadius(), 14);
    EXPECT_DOUBLE_EQ(target->layer()->cornerRadius(), 9);
    EXPECT_DOUBLE_EQ(mother->layer()->borderWidth(), 1);
    EXPECT_EQ(mother->layer()->borderColor(), QColor(Qt::white));
    // Each flag carries the place and alpha of the other as its target, and a swap moves it there.
    EXPECT_EQ(mother->targetFrame(), kBackPlace);
    EXPECT_EQ(target->targetFrame(), kFrontPlace);
    EXPECT_DOUBLE_EQ(target->targetAlpha(), 1);
    // The flags are the languages' flag pictures.
    EXPECT_EQ(mother->image(), kit::Image::named("german_flag"));
    EXPECT_FALSE(mother->image().isNull());
    EXPECT_FALSE(target->image().isNull());
    // The button takes the content's size.
    EXPECT_EQ(button->frame(), QRectF(kOrigin, QSizeF(42, 30)));
    // The last subview is drawn on top, so the front flag has to be last where the two overlap.
    EXPECT_EQ(button->viewContent()->subviews().back(), mother);
}

// The state after n taps, each told to the delegate.
struct TapCase
{
    const char *name;
    int taps;
    bool motherInFront;
    // One entry for each tap, holding which language was selected after it, so it starts with
    // false and alternates.
    std::vector<bool> told;
};

class Taps : public LanguageToggleTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(Taps, EachTapSwapsTheFlagsAndTellsTheDelegate)
{
    LanguageToggleButton *button = makeBuilt();
    kit::testing::Driver driver(window);
    for (int i = 0; i < GetParam().taps; ++i) {
        driver.tap(button);
        // Longer than the dissolve of 0.15 s, so each tap meets a button at rest and the values
        // read below are final.
        clock.advance(0.2);
    }
    EXPECT_EQ(delegate.told, GetParam().told);
    EXPECT_EQ(button->isMotherLanguageSelected(), GetParam().motherInFront);
    EXPECT_EQ(button->getSelectedLanguageId(), GetParam().motherInFront ? 2 : 14);
    // The getters name a flag by its place after build and not by where it is now:
    // imageViewForeground() stays the mother's flag after a swap. The test therefore picks front
    // and back by the expected state.
    LanguageToggleFlagImageView *front = GetParam().motherInFront ? button->imageViewForeground() : button->imageViewBackground();
    LanguageToggleFlagImageView *back = GetParam().motherInFront ? button->imageViewBackground() : button->imageViewForeground();
    EXPECT_TRUE(front->isInForeground());
    EXPECT_FALSE(back->isInForeground());
    EXPECT_EQ(front->frame(), kFrontPlace);
    EXPECT_EQ(back->frame(), kBackPlace);
    EXPECT_DOUBLE_EQ(shownAlpha(front), 1);
    EXPECT_DOUBLE_EQ(shownAlpha(back), 0.5);
    // The corner radius has to change with the size, or the flag coming to the front would no
    // longer be round.
    EXPECT_DOUBLE_EQ(front->layer()->presentation().cornerRadius, 14);
    EXPECT_DOUBLE_EQ(back->layer()->presentation().cornerRadius, 9);
    EXPECT_EQ(button->viewContent()->subviews().back(), front);
}

INSTANTIATE_TEST_SUITE_P(Count, Taps,
                         ::testing::Values(TapCase{"None", 0, true, {}}, TapCase{"One", 1, false, {false}},
                                           TapCase{"Two", 2, true, {false, true}},
                                           TapCase{"Three", 3, false, {false, true, false}}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LanguageToggleTest, SwapByCodeIsACrossDissolveOfAFewFrames)
{
    LanguageToggleButton *button = makeBuilt();
    // Calls the handler directly, without any touch, so no dimming comes first and the dissolve
    // can be seen alone.
    button->onButtonTouchUp(button);
    EXPECT_EQ(delegate.told, std::vector<bool>{false});
    // The new places are set at once and shown through a dissolve of 0.15 s.
    EXPECT_EQ(button->imageViewBackground()->frame(), kFrontPlace);
    EXPECT_NE(button->imageViewBackground()->layer()->animationForKey("transition"), nullptr);
    // Just past the end of the dissolve, whose animation must then be gone from the layer.
    clock.advance(0.16);
    EXPECT_EQ(button->imageViewBackground()->layer()->animationForKey("transition"), nullptr);
}

TEST_F(LanguageToggleTest, FlagsDimWhileAFingerIsDownAndSwapWhenItLifts)
{
    LanguageToggleButton *button = makeBuilt();
    // The middle of the front flag, which is (115, 215) in the window.
    window.touchBegan(inWindow(QPointF(15, 15)));
    clock.advance(0.2);
    // Both flags go to the same low alpha while pressed, and the delegate hears nothing until the
    // finger lifts.
    EXPECT_DOUBLE_EQ(shownAlpha(button->imageViewForeground()), 0.2);
    EXPECT_DOUBLE_EQ(shownAlpha(button->imageViewBackground()), 0.2);
    EXPECT_TRUE(delegate.told.empty());
    window.touchEnded(inWindow(QPointF(15, 15)));
    clock.advance(0.2);
    // The swap has happened, so the alphas end exchanged: the mother's flag gets the 0.5 of the
    // back place and the target's flag the 1 of the front.
    EXPECT_DOUBLE_EQ(shownAlpha(button->imageViewForeground()), 0.5);
    EXPECT_DOUBLE_EQ(shownAlpha(button->imageViewBackground()), 1);
}

TEST_F(LanguageToggleTest, ATouchThatEndsOutsideStillSwaps)
{
    LanguageToggleButton *button = makeBuilt();
    window.touchBegan(inWindow(QPointF(15, 15)));
    // Far outside the button, which covers 100 to 142 across and 200 to 230 down. Lifting the
    // finger there counts like lifting it inside.
    window.touchMoved(QPointF(10, 500));
    window.touchEnded(QPointF(10, 500));
    clock.advance(0.2);
    EXPECT_FALSE(button->isMotherLanguageSelected());
    EXPECT_EQ(delegate.told, std::vector<bool>{false});
}

TEST_F(LanguageToggleTest, ACancelledTouchRestoresTheAlphasWithoutSwapping)
{
    LanguageToggleButton *button = makeBuilt();
    window.touchBegan(inWindow(QPointF(15, 15)));
    clock.advance(0.2);
    // A cancelled touch is the one way here to press without swapping. The alphas must return to 1
    // and 0.5 instead of staying dimmed.
    window.touchCancelled();
    clock.advance(0.2);
    EXPECT_TRUE(button->isMotherLanguageSelected());
    EXPECT_TRUE(delegate.told.empty());
    EXPECT_DOUBLE_EQ(shownAlpha(button->imageViewForeground()), 1);
    EXPECT_DOUBLE_EQ(shownAlpha(button->imageViewBackground()), 0.5);
}

TEST_F(LanguageToggleTest, WithoutDelegateTheSwapStillHappens)
{
    LanguageToggleButton *button = makeBuilt();
    // makeBuilt has set the recording delegate, so it is removed again before the tap.
    button->setDelegate(nullptr);
    kit::testing::Driver(window).tap(button);
    EXPECT_FALSE(button->isMotherLanguageSelected());
}

TEST_F(LanguageToggleTest, BuildingTwiceStillSwapsOncePerTap)
{
    LanguageToggleButton *button = makeBuilt();
    // A second build must not register the touch handler again. With two registrations one tap
    // would swap forth and back, and the delegate would be told false and then true.
    button->build();
    kit::testing::Driver(window).tap(button);
    EXPECT_EQ(delegate.told, std::vector<bool>{false});
}

// updateFlagImages follows the stored languages without moving anything.
struct UpdateCase
{
    const char *name;
    // An odd count puts the target's flag in front before the languages change.
    int tapsBefore;
};

class UpdateFlags : public LanguageToggleTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateFlags, ShowsTheNewTargetWhereverItsFlagStands)
{
    LanguageToggleButton *button = makeBuilt();
    kit::testing::Driver driver(window);
    for (int i = 0; i < GetParam().tapsBefore; ++i)
        driver.tap(button);
    clock.advance(0.2);
    // Read after the dissolve has ended and before the language changes, so that the update can be
    // shown to leave place and selection alone.
    const QRectF place = button->imageViewBackground()->frame();
    const bool motherSelected = button->isMotherLanguageSelected();

    MultiLang::setTargetLanguage(5);
    button->updateFlagImages();
    EXPECT_EQ(button->imageViewBackground()->language(), 5);
    EXPECT_EQ(button->imageViewBackground()->image(), kit::Image::named("french_flag"));
    EXPECT_EQ(button->imageViewBackground()->frame(), place);
    EXPECT_EQ(button->isMotherLanguageSelected(), motherSelected);
    // With the target in front, the selected id follows the new language at once, 5 instead of 14,
    // without a tap.
    EXPECT_EQ(button->getSelectedLanguageId(), motherSelected ? 2 : 5);
}

INSTANTIATE_TEST_SUITE_P(States, UpdateFlags,
                         ::testing::Values(UpdateCase{"MotherInFront", 0}, UpdateCase{"TargetInFront", 1}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LanguageToggleTest, LanguagesComeFromTheStoredPreferencesOfTheLastRun)
{
    // Neither id is the one from SetUp, so finding 22 and 19 after the resets shows that they were
    // read back from the stored preferences.
    MultiLang::setMotherLanguage(22);
    MultiLang::setTargetLanguage(19);
    // A new run reads what the last one stored.
    kit::UserDefaults::resetStandard();
    MultiLang::resetForNewRun();
    LanguageToggleButton *button = makeBuilt();
    EXPECT_EQ(button->imageViewForeground()->language(), 22);
    EXPECT_EQ(button->imageViewBackground()->language(), 19);
    EXPECT_EQ(button->imageViewBackground()->image(), kit::Image::named("american_flag"));
}

TEST_F(LanguageToggleTest, WithoutAStoredTargetTheDefaultTargetIsShown)
{
    // SetUp has stored a target, so its key is removed before the button is made. 14 is also the
    // default target, and it must come with a flag picture.
    kit::UserDefaults::standard().removeObjectForKey("TargetLang_Key");
    LanguageToggleButton *button = makeBuilt();
    EXPECT_EQ(button->imageViewBackground()->language(), 14);
    EXPECT_FALSE(button->imageViewBackground()->image().isNull());
}

// The layout by style and device class: style 1 follows the device, style 0 is the phone's.
struct LayoutCase
{
    const char *name;
    kit::Device::Class device;
    // True makes the button with button(), which takes no style, so the style in such a row has no
    // effect.
    bool viaButton;
    int style;
    QSizeF size;
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, TheFrontPlaceIsWiderAndTheContentIsCutAroundBothPlaces)
{
    // Set before the button is made, since the layout depends on the device class.
    kit::Device::setCurrent(GetParam().device);
    LanguageToggleButton *button = GetParam().viaButton ? LanguageToggleButton::button()
                                                        : LanguageToggleButton::buttonWithStyle(GetParam().style);
    // This button is not put into any view, so the test has to delete it itself.
    std::unique_ptr<LanguageToggleButton> owner(button);
    button->build();
    EXPECT_EQ(button->frame().size(), GetParam().size);
    const QRectF front = button->imageViewForeground()->frame();
    const QRectF back = button->imageViewBackground()->frame();
    EXPECT_GT(front.width(), back.width());
    EXPECT_TRUE(front.intersects(back));

    // The cast gives null when the mask is missing or is not a shape layer, and the assertion then
    // stops the test before the path is read.
    auto *mask = dynamic_cast<kit::ShapeLayer *>(button->viewContent()->layer()->mask());
    ASSERT_NE(mask, nullptr);
    const QPainterPath path = mask->path();
    EXPECT_TRUE(path.contains(front.center()));
    EXPECT_TRUE(path.contains(back.center()));
    // Just below the top edge of the front place, so the mask must reach the flag's rim and not
    // only its middle. The two corners tested next lie outside both circles and must be cut away.
    EXPECT_TRUE(path.contains(QPointF(front.center().x(), front.top() + 0.5)));
    EXPECT_FALSE(path.contains(QPointF(0.2, 0.2)));
    EXPECT_FALSE(path.contains(QPointF(GetParam().size.width() - 0.2, 0.2)));
}

// The pad layout is 1.5 times the phone's: 42 * 1.5 = 63 and 30 * 1.5 = 45. Style 0 keeps the
// phone's size even on a pad.
INSTANTIATE_TEST_SUITE_P(
    Devices, Layouts,
    ::testing::Values(LayoutCase{"PhoneButton", kit::Device::Class::Phone, true, 0, {42, 30}},
                      LayoutCase{"Phone4Button", kit::Device::Class::Phone4, true, 0, {42, 30}},
                      LayoutCase{"PadButton", kit::Device::Class::Pad, true, 0, {63, 45}},
                      LayoutCase{"PadStyle0", kit::Device::Class::Pad, false, 0, {42, 30}},
                      LayoutCase{"PhoneStyle1", kit::Device::Class::Phone, false, 1, {42, 30}}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
