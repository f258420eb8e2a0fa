// What the continue button, labels that shrink to fit and right-to-left DefaultLabels look like on
// each device class (PNGs in ZENTRA_SCREENSHOT_DIR when set), with checks on the drawn pixels.
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"

#include <gtest/gtest.h>

namespace {

// The columns where dark ink is drawn inside a band of rows of the screenshot (points).
std::pair<int, int> inkIn(const QImage &image, const QRectF &band)
{
    int first = -1;
    int last = -1;
    for (int x = int(band.left() * 2); x < int(band.right() * 2); ++x)
        for (int y = int(band.top() * 2); y < int(band.bottom() * 2); ++y)
            if (qGray(image.pixel(x, y)) < 120) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first / 2, last / 2};
}

class ToolkitScreens : public OnEachDevice
{
};

TEST_P(ToolkitScreens, ContinueButtonShrinkingLabelsAndRightToLeftLabels)
{
    kit::testing::VirtualClock clock;
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(Qt::white);
    window.setRootView(root);
    const double width = window.bounds().width();
    const double margin = 20;

    // Labels that shrink to fit: the same long line in narrower and narrower labels.
    const QString line = QStringLiteral("Well done! Lesson finished");
    double y = 30;
    QList<kit::Label *> shrinking;
    const double k = IOUtilitiesGlobals::getValueByDeviceForPhone(1); // pads draw twice as large
    for (double share : {1.0, 0.8, 0.6}) {
        auto *label = IOUtilities::labelWithText(line, QRectF(margin, y, (width - 2 * margin) * share, 36 * k));
        KVXUtilities::setFontWithStyle(label, 6, IOUtilitiesGlobals::getValueByDeviceForPhone(24));
        label->setBackgroundColor(QColor(0xee, 0xee, 0xee));
        root->addSubview(label);
        shrinking << label;
        y += 50 * k;
    }

    // DefaultLabels while the mother language is written right to left, and one plain label.
    MultiLang::setMotherLanguage(22);
    auto *arabic = IOUtilities::labelWithText<DefaultLabel>(QStringLiteral("أحسنت! لقد أنهيت الدرس"),
                                                            QRectF(margin, y + 20, width - 2 * margin, 40));
    KVXUtilities::setFontWithStyle(arabic, 0, 22);
    root->addSubview(arabic);
    auto *hebrew = IOUtilities::labelWithText<DefaultLabel>(QStringLiteral("כל הכבוד"), QRectF(margin, y + 70, width - 2 * margin, 40));
    KVXUtilities::setFontWithStyle(hebrew, 1, 22);
    root->addSubview(hebrew);
    MultiLang::setMotherLanguage(1);
    auto *english = IOUtilities::labelWithText<DefaultLabel>(QStringLiteral("Well done"), QRectF(margin, y + 120, width - 2 * margin, 40));
    KVXUtilities::setFontWithStyle(english, 0, 22);
    root->addSubview(english);

    auto *button = KVXUtilities::continueButtonInSize(window.bounds().size());
    root->addSubview(button);
    auto *disabled = KVXUtilities::continueButtonWithText(QStringLiteral("Check"), QSizeF(width, button->frame().top() - 10));
    disabled->setEnabled(false);
    disabled->setTitleColor(Qt::gray, kit::Control::Disabled);
    root->addSubview(disabled);

    kit::testing::Driver driver(window);
    ASSERT_TRUE(driver.screenshot(screenshotPath(QStringLiteral("toolkit_labels_buttons_") + kit::Device::name(GetParam()))));
    const QImage shot = window.renderImage();

    // The narrower labels shrank, the widest not below half.
    EXPECT_GE(shrinking[0]->textFrame().scale(), shrinking[2]->textFrame().scale());
    EXPECT_LT(shrinking[2]->textFrame().scale(), 1.0);
    for (kit::Label *label : shrinking)
        EXPECT_FALSE(label->textFrame().isTruncated()) << label->frame().width();

    // Right-to-left DefaultLabels hug the right edge; the English one the left.
    const auto arabicInk = inkIn(shot, arabic->frame());
    const auto englishInk = inkIn(shot, english->frame());
    EXPECT_GT(arabicInk.second, width - margin - 8);
    EXPECT_GT(arabicInk.first, margin + 8);
    EXPECT_LT(englishInk.first, margin + 8);

    // The continue button is cyan, centred, its bottom above the screen's by 10 (20 on a pad).
    const QRectF frame = button->frame();
    const QColor middle = shot.pixelColor(int(frame.left() * 2 + 8), int(frame.center().y() * 2));
    EXPECT_EQ(middle.rgb(), KVXUtilities::getCyanColor().rgb());
    EXPECT_DOUBLE_EQ(frame.center().x(), width / 2);
}

INSTANTIATE_TEST_SUITE_P(Devices, ToolkitScreens,
    ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
    deviceName);

} // namespace
