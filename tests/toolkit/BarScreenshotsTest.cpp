// Screenshots of the bars as their screens set them up, on every device class: the lesson header's
// bar, the lessons tab's category headers with the minutes spent, the result screens' points bar,
// the other fills the bar can draw, and the step bar in each of its states. Set
// ZENTRA_SCREENSHOT_DIR to keep the PNGs.
#include "server/ServerTestSupport.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/AppPaths.h"
#include "kit/text/Font.h"
#include "kit/images/Image.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"
#include "kit/testing/VirtualClock.h"
#include "store/MultiLang.h"
#include "toolkit/bars/ARBSegmentView.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/bars/LDProgressView.h"

#include "support/Devices.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;

class BarScreens : public servertest::ServerTest, public ::testing::WithParamInterface<Device>
{
protected:
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        useAppResources();
        kit::Device::setCurrent(GetParam());
    }
};

kit::Label *caption(kit::View *parent, const QString &text, double y)
{
    auto *label = new kit::Label(QRectF(12, y, parent->bounds().width() - 24, IOUtilitiesGlobals::getValueByDeviceForPad(22, 16)));
    label->setText(text);
    label->setTextColor(Qt::white);
    label->setFont(kit::Font::named(QStringLiteral("HelveticaNeue"), IOUtilitiesGlobals::getValueByDeviceForPad(15, 11)));
    parent->addSubview(label);
    return label;
}

// The lesson screen's header: a blurred strip with the bar along its top edge, one divider per
// page; the learner is on page 4 of 10 and the bar has just moved on from page 3.
void lessonHeader(kit::View *root, kit::testing::VirtualClock &clock, double y)
{
    const double width = root->bounds().width();
    auto *header = new kit::View(QRectF(0, y, width, IOUtilitiesGlobals::getValueByDeviceForPad(90, 64)));
    header->setBackgroundColor(QColor(255, 255, 255, 60));
    root->addSubview(header);
    auto *bar = new LDProgressView(QRectF(0, 0, width, IOUtilitiesGlobals::getValueByDeviceForPad(6, 3)));
    bar->setShowText(false);
    bar->setShowStroke(true);
    bar->setRounded(false);
    bar->setColor(KVXUtilities::getCyanColor());
    bar->setStepNumber(10 + 1);
    bar->layer()->setShadowRadius(3);
    bar->layer()->setShadowOpacity(1);
    bar->layer()->setShadowOffset(QSizeF(0, 0));
    bar->layer()->setShadowColor(bar->color());
    header->addSubview(bar);
    bar->setProgressWithoutAnimation(3.0 / 10);
    bar->setProgress(4.0 / 10);
    clock.advance(0.75);
}

TEST_P(BarScreens, ProgressBarsAsTheScreensSetThemUp)
{
    kit::testing::VirtualClock &clock = clock_;
    // 25 minutes in category 2.
    TimeSpentManager &manager = TimeSpentManager::sharedTimeSpentManager();
    manager.setCategoryId(2);
    manager.setScreenSource(TimeSpentManager::Lesson);
    manager.start();
    clock.advance(25 * 60);
    manager.stop();
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(44, 62, 80));
    window.setRootView(root);
    const double width = window.bounds().width();
    const double gap = IOUtilitiesGlobals::getValueByDeviceForPad(30, 20);
    double y = 0;

    lessonHeader(root, clock, y);
    y += IOUtilitiesGlobals::getValueByDeviceForPad(100, 70);

    // Lessons tab: category headers over the category's picture, the minutes spent written in the fill.
    caption(root, QStringLiteral("Category headers: 0%, 2%, 30%, 100%"), y);
    y += gap;
    const double barHeight = IOUtilitiesGlobals::getValueByDeviceForPad(24, 14);
    const double progress[] = {0, 0.02, 0.3, 1};
    for (double p : progress) {
        auto *picture = new kit::View(QRectF(0, y, width, barHeight + gap));
        picture->setBackgroundColor(QColor(120, 90, 160));
        root->addSubview(picture);
        auto *bar = new LDProgressView(QRectF(gap, gap / 2, width - 2 * gap, barHeight));
        bar->setCategoryId(2);
        bar->setShowText(true);
        bar->setType(LDProgressView::NoOverlay);
        bar->setColor(QColor::fromRgbF(0, 0.684, 1.0, 1));
        bar->setProgressWithoutAnimation(p);
        picture->addSubview(bar);
        y += barHeight + gap + 4;
    }

    // Result screens: the points within the level, animated from the old share to the new one.
    y += gap / 2;
    caption(root, QStringLiteral("Points bar: 40% -> 65%"), y);
    y += gap;
    auto *result = new kit::View(QRectF(0, y, width, IOUtilitiesGlobals::getValueByDeviceForPad(60, 40)));
    result->setBackgroundColor(QColor(52, 161, 233));
    root->addSubview(result);
    auto *points = new LDProgressView(QRectF(gap, result->bounds().height() / 2 - barHeight / 2, width - 2 * gap, barHeight));
    points->setFlat(true);
    points->setShowText(false);
    points->setShowStroke(true);
    points->setType(LDProgressView::NoOverlay);
    points->setColor(QColor(Qt::white));
    points->setProgressWithoutAnimation(0.4);
    result->addSubview(points);
    points->setProgress(0.65);
    clock.advance(2);
    y += result->bounds().height() + gap / 2;

    // What else the bar draws: gradient fill with tiles, an inner shadow, segments, an outline.
    caption(root, QStringLiteral("Gradient + tiles | inner shadow | segments | outline"), y);
    y += gap;
    auto addVariant = [&](auto configure) {
        auto *bar = new LDProgressView(QRectF(gap, y, width - 2 * gap, barHeight));
        bar->setShowText(false);
        bar->setColor(QColor(76, 218, 100));
        bar->setStepNumber(8);
        bar->setProgressWithoutAnimation(0.6);
        configure(bar);
        root->addSubview(bar);
        y += barHeight + gap / 2;
    };
    addVariant([](LDProgressView *bar) {
        bar->setFlat(false);
        bar->setType(LDProgressView::GradientTiles);
    });
    addVariant([](LDProgressView *bar) {
        bar->setFlat(std::nullopt);
        bar->setType(LDProgressView::Dividers);
    });
    addVariant([](LDProgressView *bar) {
        bar->setSegmented(true);
        bar->setAlternateColor(QColor(57, 194, 80));
    });
    addVariant([](LDProgressView *bar) {
        bar->setOuterStrokeWidth(2);
        bar->setProgressInset(3);
        bar->setType(LDProgressView::NoOverlay);
    });

    const QImage image = window.renderImage();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("progress_bars_") + kit::Device::name(GetParam()))));
    // The lesson bar reached page 4 of 10: cyan up to 40% of the width, the track after it.
    const int top = int(IOUtilitiesGlobals::getValueByDeviceForPad(6, 3)); // mid-height in pixels
    EXPECT_EQ(image.pixelColor(int(width * 0.38 * 2), top), KVXUtilities::getCyanColor());
    EXPECT_NE(image.pixelColor(int(width * 0.42 * 2), top), KVXUtilities::getCyanColor());
}

// The sign-up screen's step bar: fresh, growing to step 2, at step 2, back on step 1, all done.
TEST_P(BarScreens, StepBarStates)
{
    kit::testing::VirtualClock &clock = clock_;
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(38, 112, 207));
    window.setRootView(root);
    const double width = window.bounds().width();
    const QSizeF size = QSizeF(IOUtilitiesGlobals::getValueByDeviceForPad(300, 200), IOUtilitiesGlobals::getValueByDeviceForPad(30, 20));
    const double gap = IOUtilitiesGlobals::getValueByDeviceForPad(40, 26);
    const double lineHeight = IOUtilitiesGlobals::getValueByDeviceForPad(6, 4);
    double y = gap / 2;

    struct State
    {
        const char *caption;
        std::vector<int> completed;
        int selectBack;
    };
    const State states[] = {
        {"Set up", {}, -1},
        {"Growing to step 2", {}, -1},
        {"Step 2 complete", {1}, -1},
        {"Back on step 1", {1}, 0},
        {"All complete", {1, 2}, -1},
    };
    ARBSegmentView *growing = nullptr;
    for (const State &state : states) {
        caption(root, QString::fromUtf8(state.caption), y);
        y += gap * 0.6;
        const QRectF frame(width / 2 - size.width() / 2, y, size.width(), size.height());
        auto *bar = new ARBSegmentView(frame);
        root->addSubview(bar);
        bar->initWithFrame(frame, 3, lineHeight);
        for (int index : state.completed) {
            bar->completeStepAtIndex(index);
            clock.advance(1.3);
        }
        if (state.selectBack >= 0)
            bar->updateSelectedStepIndex(state.selectBack);
        if (!growing && std::string(state.caption) == "Growing to step 2")
            growing = bar;
        y += size.height() + gap;
    }
    clock.advance(0.3);
    growing->completeStepAtIndex(1);
    clock.advance(0.5);

    const QImage image = window.renderImage();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("step_bar_") + kit::Device::name(GetParam()))));
    // The last bar: the middle of the pipe between steps 2 and 3 is filled green.
    const double lastBarMid = y - gap - size.height() / 2;
    const QColor between = image.pixelColor(int((width / 2 + size.width() / 4) * 2), int(lastBarMid * 2));
    EXPECT_EQ(between, QColor(48, 190, 88));
}

INSTANTIATE_TEST_SUITE_P(Devices, BarScreens, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
