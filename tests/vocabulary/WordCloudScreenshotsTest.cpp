// A cloud of twelve words on each device, at rest and with one word flipped. The PNGs go to
// ZENTRA_SCREENSHOT_DIR when it is set.

#include "WordCloudTestSupport.h"

#include "support/Devices.h"
#include "support/Screenshots.h"

using namespace wordcloudtest;
using Device = kit::Device::Class;

namespace {

class WordCloudScreens : public WordCloudTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(WordCloudScreens, TwelveWords)
{
    const Device device = GetParam();
    showWindow(device);
    const QSizeF screen = kit::Device::screenSize();
    // A margin on both sides: words on the sphere's rim are centred on the cloud's edge.
    const double side = std::min(screen.width() * 0.75, screen.height() * 0.5);
    auto *cloud = new WordCloudView(QRectF((screen.width() - side) / 2, (screen.height() - side) / 2, side, side));
    cloud->setCategoryId(9);
    cloud->setArea(WordCloudView::getAreaForSource(5));
    cloud->setLearnedTextResourcesIds(firstIds(12));
    cloud->build();
    container_->addSubview(cloud);
    cloud->zoomInAnimated(true);
    clock_.advance(2);
    ASSERT_EQ(cloud->wordButtons().size(), 12);
    // Every word lies inside the cloud's square.
    for (WordButton *word : cloud->wordButtons())
        EXPECT_TRUE(cloud->bounds().adjusted(-1, -1, 1, 1).contains(word->center())) << word->motherText().toStdString();
    const QString base = QStringLiteral("wordcloud-%1").arg(kit::Device::name(device));
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(base)));

    cloud->wordButtons().at(4)->animateTranslation();
    clock_.advance(0.5);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(base + QStringLiteral("-flipped"))));
    clock_.advance(3);
}

INSTANTIATE_TEST_SUITE_P(Screens, WordCloudScreens, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
