// The result screen after its sequence on each device class, left to right and right to left,
// rendered offscreen: two stars of three, the level bar grown, the counters, the chart at the bottom.

#include "ResultScreenTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "toolkit/bars/LDProgressView.h"

#include "kit/text/Label.h"

#include "kit/scrolling/ScrollView.h"

namespace resulttest {
namespace {

class ResultScreenLooks : public ResultScreenTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ResultScreenLooks, AfterTheSequence)
{
    const Device device = GetParam().device;
    MultiLang::setMotherLanguage(GetParam().mother);
    // Level 2 (from 40 points), its bar a third of the way before the unit.
    UserManager::sharedManager().addScore(60);
    startAttempt();
    show(kSourceLesson, 2, 10, device);
    clock_.advance(3);
    const QString name = GetParam().name();
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("result-word-cloud-") + name)));
    runSequence();
    ASSERT_TRUE(screen_->scrollView()->isUserInteractionEnabled());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("result-bottom-") + name)));
    screen_->scrollView()->setContentOffset(QPointF(0, 0), false);
    clock_.advance(0.1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("result-top-") + name)));

    // The level bar fills from the leading edge and every number is in the interface's digits.
    const QRectF bar = screen_->progressViewXP()->convertRect(screen_->progressViewXP()->bounds(), nullptr);
    const QImage shown = window_->renderImage();
    const double scale = shown.width() / window_->bounds().width();
    const auto filled = [&](double x) {
        // The fill is white on a dark track.
        return qGray(shown.pixel(int(x * scale), int(bar.center().y() * scale))) > 180;
    };
    const bool rightToLeft = MultiLang::isMotherRTL();
    EXPECT_TRUE(filled(rightToLeft ? bar.right() - 4 : bar.left() + 4)) << "the level bar's leading end";
    EXPECT_FALSE(filled(rightToLeft ? bar.left() + 4 : bar.right() - 4)) << "the level bar's trailing end";
    const std::function<void(const kit::View *)> digits = [&](const kit::View *view) {
        if (const auto *label = qobject_cast<const kit::Label *>(view)) {
            EXPECT_EQ(label->text(), MultiLang::localizedDigits(label->text())) << label->text().toStdString();
        }
        for (const kit::View *child : view->subviews())
            digits(child);
    };
    digits(screen_->view());
}

INSTANTIATE_TEST_SUITE_P(Devices, ResultScreenLooks, ::testing::ValuesIn(screenCases()), screenCaseName);

} // namespace
} // namespace resulttest
