// The sign-in choices' button: where its title and icon sit for icons of any width on phones and
// pads, its two title lines and its corners.
#include "AccountScreensTestSupport.h"

#include "server/screens/SocialConnectButton.h"

#include "kit/images/ImageView.h"

namespace accountscreenstest {
namespace {

// Checks where a sign-in button puts its title and icon. Each row sets the device and an icon
// width, and the test builds a 300 by 54 button with a blank icon of that width and compares its
// insets with the row. The last test instead opens the real account screen and measures the
// laid-out buttons. The device is shared by the whole process, so the fixture puts it back after
// each row.
struct InsetRow
{
    const char *name;
    Device device;
    double iconWidth;
    // Icon width plus this inset is constant per device: 18 + 20 and 24 + 14 give 38 on phones, 18
    // + 40 and 36 + 22 give 58 on the pad.
    double titleLeft;
};

class SocialButtonInsets : public ::testing::TestWithParam<InsetRow>
{
protected:
    void TearDown() override { kit::Device::setCurrent(saved_); }
    Device saved_ = kit::Device::current();
};

TEST_P(SocialButtonInsets, TheTitleStartsPastTheIconWhateverItsWidth)
{
    const InsetRow &row = GetParam();
    kit::Device::setCurrent(row.device);
    // The image has scale 2, so an 18 point icon needs 36 pixels across.
    QImage pixels(int(row.iconWidth * 2), 36, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    SocialConnectButton button(QRectF(0, 0, 300, 54), kit::Image(pixels, 2));
    EXPECT_DOUBLE_EQ(button.titleEdgeInsets().left(), row.titleLeft);
    EXPECT_EQ(button.titleEdgeInsets(), QMarginsF(row.titleLeft, 0, 18, 0));
    // The right inset takes up what the icon leaves: 264 for an 18 point icon, 246 for a 36 point
    // one.
    EXPECT_EQ(button.imageEdgeInsets(), QMarginsF(9, 9, 300 - 18 - row.iconWidth, 9));
    EXPECT_EQ(button.titleLabel()->numberOfLines(), 2);
    EXPECT_DOUBLE_EQ(button.layer()->cornerRadius(), 4);
}

INSTANTIATE_TEST_SUITE_P(Rows, SocialButtonInsets,
                         ::testing::Values(InsetRow{"phone_18_point_icon", Device::Phone, 18, 20},
                                           InsetRow{"pad_18_point_icon", Device::Pad, 18, 40},
                                           InsetRow{"phone4_18_point_icon", Device::Phone4, 18, 20},
                                           InsetRow{"phone_24_point_icon", Device::Phone, 24, 14},
                                           InsetRow{"pad_36_point_icon", Device::Pad, 36, 22}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(AccountScreensTest, TheAccountScreensSocialButtonsTitleFitsBesideTheIcon)
{
    open();
    for (SocialConnectButton *button : {account_->buttonFacebook(), account_->buttonGoogle(), account_->buttonSignUpWithEmail()}) {
        // Frames are read only after layout has run.
        button->layoutIfNeeded();
        const QRectF icon = button->imageView()->frame();
        const QRectF title = button->titleLabel()->frame();
        EXPECT_GE(title.left(), icon.right()) << button->currentTitle().toStdString();
        EXPECT_LE(title.right(), button->bounds().right()) << button->currentTitle().toStdString();
        EXPECT_FALSE(button->currentTitle().isEmpty());
    }
}

} // namespace
} // namespace accountscreenstest
