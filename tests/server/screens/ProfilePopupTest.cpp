// The invitation popup over a host screen: its look, the grow-and-fade entrance and exit (removed
// from its superview), closing by any tap or the later button, and create-account opening the
// account screen on its sign-up tab with no delegate; screenshots on every device class.
#include "AccountScreensTestSupport.h"
#include "support/Devices.h"

#include "server/screens/ProfilePopupViewController.h"

namespace accountscreenstest {
namespace {

// Drives the invitation popup as a child screen of the host and checks what the learner sees at
// chosen moments of the virtual clock. show() builds the host and adds the popup; the tests then
// step the clock past the entrance before they tap, since a view takes no taps while it animates.
// Opacity and scale are read from the presentation layer, the drawn state, so a half-done
// animation can be measured.
class ProfilePopupTest : public AccountScreensTest
{
protected:
    void TearDown() override
    {
        // The test's own reference goes before the base teardown takes down the host and the
        // window, so it does not keep the popup alive past them.
        popup_.reset();
        AccountScreensTest::TearDown();
    }
    // The host on screen with the popup's view added over it (as a child screen).
    void show(Device device = Device::Phone)
    {
        showHost(device);
        popup_ = std::make_shared<ProfilePopupViewController>();
        host_->addChildViewController(popup_);
        host_->view()->addSubview(popup_->view());
        popup_->didMoveToParentViewController(host_.get());
    }
    // The horizontal scale as drawn at this moment, not the value the animation is heading for;
    // m11 equals the scale as long as the view is not rotated.
    static double scaleOf(const kit::View *view) { return view->layer()->presentation().transform.m11(); }

    std::shared_ptr<ProfilePopupViewController> popup_;
};

TEST_F(ProfilePopupTest, GrowsInFromLargeAndClearThenTheTapAnywhereTakesItAway)
{
    show();
    kit::View *root = popup_->view();
    EXPECT_DOUBLE_EQ(shown(root), 0.0);
    EXPECT_DOUBLE_EQ(scaleOf(root), 1.3);
    EXPECT_EQ(root->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.7));
    EXPECT_DOUBLE_EQ(popup_->popupView()->layer()->cornerRadius(), 5);
    EXPECT_DOUBLE_EQ(popup_->popupView()->layer()->shadowOpacity(), 0.4);
    EXPECT_EQ(popup_->popupView()->layer()->shadowOffset(), QSizeF(0, 0));
    EXPECT_DOUBLE_EQ(popup_->buttonLater()->layer()->cornerRadius(), popup_->buttonLater()->bounds().height() / 2);
    EXPECT_DOUBLE_EQ(popup_->buttonCreateProfile()->layer()->cornerRadius(), 4);
    EXPECT_EQ(popup_->labelTitle()->text(), text("LOGIN_POPUP_CREATE_ACCOUNT"));
    EXPECT_TRUE(popup_->labelProgressTitle()->text().isEmpty());
    EXPECT_TRUE(popup_->buttonLater()->currentTitle().isEmpty());
    // 0.125 s lands part way, so the opacity must lie strictly between its ends; 0.13 s more makes
    // 0.255 s, by when the entrance must be over.
    clock_.advance(0.125);
    EXPECT_GT(shown(root), 0.0);
    EXPECT_LT(shown(root), 1.0);
    clock_.advance(0.13);
    EXPECT_DOUBLE_EQ(shown(root), 1.0);
    EXPECT_DOUBLE_EQ(scaleOf(root), 1.0);

    driver_->tap(QPointF(10, 10));
    // The exit is sampled like the entrance: at 0.125 s the view is still in the host and larger
    // than its normal size, and by 0.255 s it has left its superview.
    clock_.advance(0.125);
    EXPECT_EQ(root->superview(), host_->view()) << "still fading";
    EXPECT_GT(scaleOf(root), 1.0);
    clock_.advance(0.13);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_EQ(host_->presentedViewController(), nullptr);
}

TEST_F(ProfilePopupTest, TheLaterButtonClosesIt)
{
    show();
    clock_.advance(0.3);
    driver_->tap(popup_->buttonLater());
    clock_.advance(0.3);
    EXPECT_EQ(popup_->view()->superview(), nullptr);
}

TEST_F(ProfilePopupTest, CreateOpensTheAccountScreenOnItsSignUpTabWithoutADelegate)
{
    show();
    clock_.advance(0.3);
    driver_->tap(popup_->buttonCreateProfile());
    clock_.advance(kit::ViewController::coverVerticalDuration + 0.1);
    auto *account = dynamic_cast<Account *>(host_->presentedViewController());
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->signUp());
    EXPECT_TRUE(account->isOnSignUpTab());
    // The host could hear the delegate calls, yet the popup does not hook it up; that is why its
    // list is still empty after the account screen closes below.
    EXPECT_EQ(account->delegate(), nullptr);

    // Closing the account screen tells no one.
    driver_->tap(account->buttonBack());
    clock_.advance(kit::ViewController::coverVerticalDuration + 0.1);
    EXPECT_EQ(host_->presentedViewController(), nullptr);
    EXPECT_TRUE(host_->heard.isEmpty());
}

class PopupScreenshots : public ProfilePopupTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(PopupScreenshots, OverTheHost)
{
    show(GetParam());
    clock_.advance(0.3);
    const kit::View *card = popup_->popupView();
    EXPECT_GE(card->frame().top(), 0);
    EXPECT_LE(card->frame().bottom(), window_->bounds().height());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("account-popup-") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, PopupScreenshots, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
} // namespace accountscreenstest
