// How the card pages of the intro look on each device, in a left-to-right and a right-to-left
// mother language: pages 2 and 3 mid-cycle, page 4 after its first flash.
#include "IntroPagesTestSupport.h"

#include "kit/views/View.h"
#include "support/Screenshots.h"

using namespace introtest;

namespace {

class IntroPagesLooks : public IntroTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void shoot(const QString &page)
    {
        ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("intro-") + page + QLatin1Char('-') + GetParam().name())));
    }
    // The frame of a view in the window.
    QRectF onScreen(const kit::View *view) const { return view->superview()->convertRect(view->frame(), nullptr); }
};

} // namespace

TEST_P(IntroPagesLooks, TheCardPages)
{
    const ScreenCase &row = GetParam();
    MultiLang::setMotherLanguage(row.mother);
    open(row.device);
    const QRectF screen = intro_->view()->bounds();

    // Drag to page 1, then the next button, as a learner goes.
    const QPointF middle = screen.center();
    driver_->drag(middle + QPointF(screen.width() * 0.3, 0), middle - QPointF(screen.width() * 0.3, 0));
    clock_.advance(2);
    intro_->moveToNextPage();
    clock_.advance(1);
    ASSERT_EQ(shownPage(), 2);
    clock_.advance(0.35);
    EXPECT_TRUE(screen.contains(onScreen(intro_->viewDeviceWrapper())));
    shoot(QStringLiteral("page2"));

    intro_->moveToNextPage();
    clock_.advance(1);
    ASSERT_EQ(shownPage(), 3);
    clock_.advance(1.05); // halfway through a step
    EXPECT_TRUE(screen.contains(onScreen(intro_->viewDeviceWrapper())));
    shoot(QStringLiteral("page3"));

    intro_->moveToNextPage();
    clock_.advance(1);
    ASSERT_EQ(shownPage(), 4);
    clock_.advance(2.6);
    const QRectF device = onScreen(intro_->viewDeviceWrapper());
    const QRectF score = onScreen(intro_->viewScoreWrapper());
    EXPECT_TRUE(screen.contains(device));
    EXPECT_GT(score.left(), device.right()) << "the score stands right of the device";
    EXPECT_LE(score.right(), screen.right());
    EXPECT_NEAR(intro_->viewScoreWrapper()->alpha(), 1, 0.01);
    shoot(QStringLiteral("page4"));
}

INSTANTIATE_TEST_SUITE_P(Devices, IntroPagesLooks, ::testing::ValuesIn(screenCases()), screenCaseName);
