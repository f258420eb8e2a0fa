// The home screen's tab-bar items: titles per style, pictures (dimmed when not selected, never
// tinted), the title's lift per device and the title following the mother language.
#include "shell/TabBarButton.h"

#include "kit/foundation/Device.h"
#include "store/MultiLang.h"

#include <gtest/gtest.h>

namespace {

// `title` is the fixed name of the style and `localized` the text shown in the mother language set
// by the fixture. They are kept apart because they come from different calls, even where the words
// are equal.
struct StyleCase
{
    const char *name;
    int style;
    const char *title;
    const char *localized;
    const char *image;
};

class TabBarButtonTest : public ::testing::TestWithParam<StyleCase>
{
protected:
    void SetUp() override { MultiLang::setMotherLanguage(1); }
    // The current device is global, so it goes back to the phone for whichever test runs next.
    void TearDown() override { kit::Device::setCurrent(kit::Device::Class::Phone); }
};

TEST_P(TabBarButtonTest, StyleGivesTitleAndPicture)
{
    const StyleCase &c = GetParam();
    EXPECT_EQ(TabBarButton::getTitleForStyle(c.style), QString::fromLatin1(c.title));
    EXPECT_EQ(TabBarButton::getImageNameForStyle(c.style), QString::fromLatin1(c.image));

    // The device is chosen before setStyle, since the size of the picture and the lift of the
    // title differ between phone and pad.
    kit::Device::setCurrent(kit::Device::Class::Phone);
    TabBarButton button;
    button.setStyle(c.style);
    EXPECT_EQ(button.buttonStyle(), c.style);
    EXPECT_EQ(button.title(), QString::fromLatin1(c.localized));
    ASSERT_FALSE(button.selectedImage().isNull());
    ASSERT_FALSE(button.image().isNull());
    EXPECT_EQ(button.imageRenderingMode(), kit::TabBarItem::ImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(button.selectedImageRenderingMode(), kit::TabBarItem::ImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(button.selectedImage().deviceIndependentSize(), QSizeF(30, 30));
    // Negative y is upwards, so the title sits four points higher on the phone.
    EXPECT_EQ(button.titlePositionAdjustment(), QPointF(0, -4));

    // The normal picture is the selected one at half opacity: compare the most opaque pixel.
    auto maxAlpha = [](const QImage &image) {
        // The icons are mostly transparent, so no fixed pixel is sure to be painted. The scan
        // finds the most opaque one instead, wherever the drawing lies.
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qAlpha(image.pixel(x, y)));
        return best;
    };
    const int selected = maxAlpha(button.selectedImage());
    // Guards the comparison below, since two fully transparent pictures would also satisfy "half
    // of the other". With 255 selected, the normal picture must reach about 127, and the margin of
    // 3 absorbs rounding.
    EXPECT_GT(selected, 200);
    EXPECT_NEAR(maxAlpha(button.image()), selected / 2, 3);
}

const StyleCase kStyleCases[] = {
    {"Categories", 0, "Categories", "Categories", "tab_bar_button_categories"},
    {"Lessons", 1, "Lessons", "Lessons", "tab_bar_button_lessons"},
    {"Statistics", 2, "Statistics", "Statistics", "tab_bar_button_statistics"},
    {"Leaderboard", 3, "Leaderboard", "Leaderboard", "tab_bar_button_leaderboard"},
};

INSTANTIATE_TEST_SUITE_P(Styles, TabBarButtonTest, ::testing::ValuesIn(kStyleCases),
                         [](const auto &row) { return std::string(row.param.name); });

// On the pad the picture is 36 points instead of 30 and the title is not lifted. This test has no
// fixture, so it puts the phone back itself at the end.
TEST(TabBarButtonDeviceTest, PadUsesItsOwnPictureAndKeepsTheTitleInPlace)
{
    MultiLang::setMotherLanguage(1);
    kit::Device::setCurrent(kit::Device::Class::Pad);
    TabBarButton button;
    button.setStyle(1);
    EXPECT_EQ(button.selectedImage().deviceIndependentSize(), QSizeF(36, 36));
    EXPECT_EQ(button.titlePositionAdjustment(), QPointF(0, 0));
    kit::Device::setCurrent(kit::Device::Class::Phone);
}

// A change of the mother language leaves an existing button alone until updateLocalization is
// called. Whoever changes the language must therefore refresh the buttons that are already on
// screen.
TEST(TabBarButtonLanguageTest, TitleFollowsTheMotherLanguageOnlyWhenAsked)
{
    MultiLang::setMotherLanguage(1);
    TabBarButton button;
    button.setStyle(1);
    MultiLang::setMotherLanguage(2);
    EXPECT_EQ(button.title(), QStringLiteral("Lessons"));
    button.updateLocalization();
    EXPECT_EQ(button.title(), QStringLiteral("Lektionen"));

    // The plain setter keeps picture and title.
    const QImage picture = button.selectedImage();
    // Only the style number changes here, so the button now says 3 while still showing the title
    // and picture of style 1. QImage compares by content, so the check also holds for an equal
    // copy.
    button.setButtonStyle(3);
    EXPECT_EQ(button.buttonStyle(), 3);
    EXPECT_EQ(button.title(), QStringLiteral("Lektionen"));
    EXPECT_EQ(button.selectedImage(), picture);
    MultiLang::setMotherLanguage(1);
}

// Styles on both sides of the valid range 0 to 3 give a null title. The picture name is then the
// bare prefix, which matches no picture, and setting such a style leaves the button empty.
TEST(TabBarButtonUnknownStyleTest, HasNoTitleAndNoPicture)
{
    EXPECT_TRUE(TabBarButton::getTitleForStyle(7).isNull());
    EXPECT_TRUE(TabBarButton::getLocalizedTitleForStyle(-1).isNull());
    EXPECT_EQ(TabBarButton::getImageNameForStyle(7), QStringLiteral("tab_bar_button_"));
    TabBarButton button;
    button.setStyle(7);
    EXPECT_TRUE(button.title().isEmpty());
    EXPECT_TRUE(button.selectedImage().isNull());
}

} // namespace
