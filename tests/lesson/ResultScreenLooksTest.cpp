// The result screen after its sequence on each device class, rendered offscreen: two stars of
// three, the level bar grown, the counters, the chart at the bottom.

#include "ResultScreenTestSupport.h"
#include "support/Devices.h"

#include "kit/scrolling/ScrollView.h"

namespace resulttest {
namespace {

class ResultScreenLooks : public ResultScreenTest, public ::testing::WithParamInterface<Device> {};

TEST_P(ResultScreenLooks, AfterTheSequence)
{
    const Device device = GetParam();
    // Level 2 (from 40 points), its bar a third of the way before the unit.
    UserManager::sharedManager().addScore(60);
    startAttempt();
    show(kSourceLesson, 2, 10, device);
    clock_.advance(3);
    const QString name = kit::Device::name(device);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("result-word-cloud-") + name)));
    runSequence();
    ASSERT_TRUE(screen_->scrollView()->isUserInteractionEnabled());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("result-bottom-") + name)));
    screen_->scrollView()->setContentOffset(QPointF(0, 0), false);
    clock_.advance(0.1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("result-top-") + name)));
}

INSTANTIATE_TEST_SUITE_P(Devices, ResultScreenLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
} // namespace resulttest
