// The home screen's canvas driven by real drags and taps: the pins' swing (start damping, the
// trend limit, upright at rest), the page dot, the arrows and scrolling to a pin.
#include "HomeScreenTestSupport.h"

#include "kit/controls/Button.h"
#include "kit/controls/PageControl.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"

#include <cmath>

namespace {

using namespace hometest;

class HomePaging : public HomeScreenTest
{
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        open();
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
    }
    void TearDown() override
    {
        driver_.reset();
        HomeScreenTest::TearDown();
    }

    double width() const { return kit::Device::screenSize().width(); }
    double offset() const { return screen_->scrollLayout()->contentOffset().x(); }
    // The angle a view leans by, in degrees, against the canvas's movement (positive: the canvas
    // moved back towards the first page).
    static double lean(const kit::View *view)
    {
        const QTransform t = view->transform();
        return -std::atan2(t.m12(), t.m11()) * 180 / M_PI;
    }
    kit::View *pinContainer() const { return containerOf(screen_->view()->viewWithTag(100)); }
    // A point of the canvas between the two columns of pins.
    QPointF freePoint(double dx = 0) const { return QPointF(width() / 2 + dx, 380); }

    // A real swipe to the next page, then the canvas comes to rest.
    void swipeToNextPage()
    {
        driver_->drag(freePoint(120), freePoint(-120), 0.2);
        clock_.advance(2);
    }

    std::unique_ptr<kit::testing::Driver> driver_;
};

TEST_F(HomePaging, TheSwingStartsUprightHoldsEverySecondStepAndStandsUpAtRest)
{
    swipeToNextPage();
    ASSERT_EQ(offset(), width());
    ASSERT_EQ(screen_->lastOffset(), 0.0f) << "at rest";
    ASSERT_EQ(screen_->lastAngles(), (QList<double>{0, 0}));

    // Towards the first page: the canvas moves back, so the raw angles are positive.
    double x = freePoint().x();
    driver_->touchDown(QPointF(x, 380));
    x += 12; // the pan begins
    driver_->touchMove(QPointF(x, 380));
    x += 2; // the first scroll event: measured against offset 0, capped, damped
    driver_->touchMove(QPointF(x, 380));
    ASSERT_EQ(offset(), width() - 2);
    clock_.advance(0.2);
    EXPECT_DOUBLE_EQ(lean(pinContainer()), 0);

    const double raw[] = {5, 10, 15, 20};
    const double leans[] = {5, 5, 15, 15};
    for (int step = 0; step < 4; ++step) {
        x += raw[step];
        driver_->touchMove(QPointF(x, 380));
        clock_.advance(0.2);
        EXPECT_NEAR(lean(pinContainer()), leans[step], 1e-9) << "raw " << raw[step];
        EXPECT_NEAR(lean(screen_->viewChatBotPin()), leans[step], 1e-9);
        EXPECT_NEAR(lean(screen_->scrollLayout()->viewWithTag(300)), 0, 1e-9) << "labels stand";
    }

    // Back to where the pan began and let go without momentum: no deceleration, upright at once.
    x = freePoint().x() + 12;
    driver_->touchMove(QPointF(x, 380));
    ASSERT_EQ(offset(), width());
    driver_->touchUp(QPointF(x, 380));
    EXPECT_EQ(pinContainer()->transform(), QTransform());
    EXPECT_EQ(pinContainer()->layer()->presentation().transform, QTransform()) << "no swing still running";
    EXPECT_EQ(screen_->lastOffset(), 0.0f);
    EXPECT_EQ(screen_->lastAngles(), (QList<double>{0, 0}));
}

TEST_F(HomePaging, ASwingAnimatesBrieflyTowardsItsAngle)
{
    swipeToNextPage();
    double x = freePoint().x();
    driver_->touchDown(QPointF(x, 380));
    driver_->touchMove(QPointF(x += 12, 380));
    driver_->touchMove(QPointF(x += 2, 380));
    driver_->touchMove(QPointF(x += 10, 380));
    EXPECT_NEAR(lean(pinContainer()), 10, 1e-9) << "the model takes the angle at once";
    clock_.advance(MainViewController::kSwingDuration / 2);
    const QTransform shown = pinContainer()->layer()->presentation().transform;
    const double shownLean = -std::atan2(shown.m12(), shown.m11()) * 180 / M_PI;
    EXPECT_GT(shownLean, 0);
    EXPECT_LT(shownLean, 10);
    clock_.advance(MainViewController::kSwingDuration);
    EXPECT_EQ(pinContainer()->layer()->presentation().transform, pinContainer()->transform());
    driver_->touchUp(QPointF(x, 380));
    clock_.advance(2);
}

TEST_F(HomePaging, AFlungCanvasStandsThePinsUpWhenItComesToRest)
{
    driver_->drag(freePoint(150), freePoint(-150), 0.1);
    EXPECT_TRUE(screen_->scrollLayout()->isDecelerating());
    clock_.advance(2);
    EXPECT_EQ(offset(), width());
    EXPECT_EQ(pinContainer()->transform(), QTransform());
    EXPECT_EQ(screen_->pageController()->currentPage(), 1);
    EXPECT_FALSE(screen_->imageLeftArrow()->isHidden());
}

TEST_F(HomePaging, TheArrowsShowWhereThereIsAPageToGoTo)
{
    EXPECT_TRUE(screen_->imageLeftArrow()->isHidden());
    EXPECT_FALSE(screen_->imageRightArrow()->isHidden());

    // The right arrow on page 0 scrolls, animated, to page 1.
    driver_->tap(screen_->imageRightArrow());
    EXPECT_LT(offset(), width()) << "animated";
    clock_.advance(1);
    EXPECT_EQ(offset(), width());
    EXPECT_EQ(screen_->pageController()->currentPage(), 1);
    EXPECT_FALSE(screen_->imageLeftArrow()->isHidden());
    EXPECT_FALSE(screen_->imageRightArrow()->isHidden());
    EXPECT_EQ(pinContainer()->transform(), QTransform()) << "upright once the scroll ends";

    screen_->scrollToPinButton(screen_->buttonChatBotPin());
    EXPECT_EQ(screen_->pageController()->currentPage(), 5);
    EXPECT_FALSE(screen_->imageLeftArrow()->isHidden());
    EXPECT_TRUE(screen_->imageRightArrow()->isHidden());

    driver_->tap(screen_->imageLeftArrow());
    clock_.advance(1);
    EXPECT_EQ(offset(), 4 * width());
    EXPECT_EQ(screen_->imageRightArrow()->transform(), QTransform().rotate(180));
}

TEST_F(HomePaging, TheDotMovesOnAsSoonAsTheCanvasLeavesAPage)
{
    screen_->scrollLayout()->setContentOffset(QPointF(1, 0));
    EXPECT_EQ(screen_->pageController()->currentPage(), 1);
    screen_->scrollLayout()->setContentOffset(QPointF(width(), 0));
    EXPECT_EQ(screen_->pageController()->currentPage(), 1);
}

TEST_F(HomePaging, ScrollingToAPinShowsThePageOfItsContainersLeftEdge)
{
    kit::View *container = containerOf(screen_->view()->viewWithTag(104));
    QRectF frame = container->frame();
    frame.moveLeft(2.4 * width());
    container->setFrame(frame);
    auto *pin = screen_->scrollToCategoryWithId(5);
    EXPECT_EQ(pin, screen_->view()->viewWithTag(104));
    EXPECT_EQ(screen_->pageController()->currentPage(), 2);
    EXPECT_EQ(offset(), 2 * width());
    EXPECT_FALSE(screen_->imageLeftArrow()->isHidden());

    EXPECT_EQ(screen_->scrollToCategoryWithId(40), nullptr) << "no such category";
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(screen_->pageController()->currentPage(), 0);
}

} // namespace
