// Every state of the two toggles rendered on each device class, saved as PNG for a look and checked
// at a few pixels: settled, mid-swap and swapped; for the language toggle also a finger down.

#include "toolkit/controls/LanguageToggleButton.h"
#include "toolkit/controls/LanguageToggleFlagImageView.h"
#include "toolkit/controls/ToggleButton.h"
#include "toolkit/controls/ToggleButtonDataSource.h"
#include "toolkit/controls/ToggleButtonPartView.h"

#include "store/MultiLang.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include "support/Devices.h"
#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// As the leaderboard fills its toggle: a picture filling part 0, the globe filling part 1.
class PictureSource : public ToggleButtonDataSource
{
public:
    kit::View *viewForToggleButtonPart(int part, double side) override
    {
        auto *square = new kit::View(QRectF(0, 0, side, side));
        auto *picture = new kit::ImageView(QRectF(0, 0, side, side));
        picture->setImage(kit::Image::named(part == 0 ? "avatar_large" : "globe-icon-big"));
        picture->setContentMode(kit::View::ContentMode::ScaleAspectFill);
        square->addSubview(picture);
        if (part == 1)
            square->setBackgroundColor(QColor(52, 161, 233));
        return square;
    }
};

class Screenshots : public ::testing::TestWithParam<kit::Device::Class>
{
protected:
    void SetUp() override
    {
        kit::Device::setCurrent(GetParam());
        MultiLang::setMotherLanguage(2);
        MultiLang::setTargetLanguage(14);
    }

    void caption(kit::View *root, double y, const QString &text)
    {
        auto *label = new kit::Label(QRectF(16, y, 400, 18));
        label->setText(text);
        label->setTextColor(QColor(60, 60, 60));
        root->addSubview(label);
    }
};

TEST_P(Screenshots, EveryStateOfBothToggles)
{
    kit::testing::VirtualClock clock;
    kit::Window window{GetParam()};
    kit::testing::Driver driver(window);
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(38, 112, 207));
    window.setRootView(root);
    const double column = window.bounds().width() / 3;

    // Two-state toggles: settled, mid-swap, swapped.
    caption(root, 40, "Toggle: settled | mid | swapped");
    std::vector<ToggleButton *> toggles;
    for (int i = 0; i < 3; ++i) {
        ToggleButton *toggle = ToggleButton::fromInterface();
        toggle->setFrame(QRectF(QPointF(16 + i * column, 64), toggle->frame().size()));
        toggle->setDataSource(std::make_shared<PictureSource>());
        toggle->setToggleDuration(0.6);
        root->addSubview(toggle);
        toggles.push_back(toggle);
    }

    // Language toggles in both styles: settled, mid-swap (style 0) or finger down (style 1), swapped.
    std::vector<LanguageToggleButton *> flags;
    for (int style = 0; style < 2; ++style) {
        const double y = 160 + style * 90;
        caption(root, y, style == 0 ? QString("Flags, style 0: settled | mid | swapped")
                                    : QString("Flags, style 1: settled | pressed | swapped"));
        for (int i = 0; i < 3; ++i) {
            LanguageToggleButton *button = LanguageToggleButton::buttonWithStyle(style);
            button->setFrame(QRectF(QPointF(16 + i * column, y + 26), button->frame().size()));
            root->addSubview(button);
            button->build();
            flags.push_back(button);
        }
    }

    clock.advance(1);
    toggles[2]->toggle();
    clock.advance(1);
    driver.tap(flags[2]);
    driver.tap(flags[5]);
    toggles[1]->toggle();
    window.touchBegan(driver.centerOf(flags[4]));
    clock.advance(0.225);
    flags[1]->onButtonTouchUp(flags[1]); // by code, halfway through its dissolve at the picture
    clock.advance(0.075);

    const QImage image = window.renderImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(screenshotPath(QString("toggles-%1").arg(kit::Device::name(GetParam())))));

    // The language toggle's mask keeps the blue background at the content's corner.
    const QPointF corner = flags[0]->convertPoint(QPointF(0.3, 0.3), nullptr);
    EXPECT_EQ(image.pixelColor((corner * 2).toPoint()), QColor(38, 112, 207));
    // The swapped toggle shows the globe part large and in front.
    EXPECT_EQ(toggles[2]->foregroundToggleButtonPartView(), toggles[2]->viewRight());
    // The finger-down flags are dimmed.
    EXPECT_DOUBLE_EQ(flags[4]->imageViewForeground()->layer()->presentation().opacity, 0.2);
    window.touchEnded(driver.centerOf(flags[4]));
    clock.advance(0.5);
}

INSTANTIATE_TEST_SUITE_P(Devices, Screenshots,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
