/*
 * Renders a window to an image file partway through or at the end of an animation, reads the file
 * back and checks the colour of a few pixels. A test builds a window with a plain coloured screen,
 * starts an alert, sheet, presentation or push, and moves the virtual clock to the moment to be
 * pictured. The driver then writes the picture, whose coordinates are view points times two.
 * Window and key status come before anything is shown, and the clock moves before the screenshot,
 * because the picture records the state at that instant.
 */
#include "HookLog.h"
#include "support/Devices.h"
#include "support/Screenshots.h"
#include "kit/screens/ActionSheet.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/NavigationController.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

// A screen of one colour with a darker band across its top, so a picture shows which screen is where.
std::shared_ptr<LoggingController> colouredScreen(const QString &name, const QColor &colour, QStringList &log)
{
    auto screen = LoggingController::make(name, log);
    screen->view()->setBackgroundColor(colour);
    auto *band = new kit::View(QRectF(0, 0, screen->view()->bounds().width(), 80));
    // darker(150) divides the brightness by 1.5, so a blue of 200 becomes about 133. That lies
    // inside the range the tests accept as dimmed, so a dimming check must sample below this band.
    band->setBackgroundColor(colour.darker(150));
    screen->view()->addSubview(band);
    return screen;
}

class Screenshots : public OnEachDevice
{
protected:
    // Being a fixture member, the list outlives the window and controllers that a test body
    // creates, so a reference to it stays valid for them.
    QStringList log;
    kit::testing::VirtualClock clock;
};

TEST_P(Screenshots, APresentedAlertDimsTheScreenAndSitsInTheMiddle)
{
    kit::Window window(GetParam());
    window.setRootViewController(colouredScreen("A", QColor(40, 120, 200), log));
    window.makeKeyAndVisible();
    auto alert = kit::AlertView::make("Leave the lesson?", "Your progress in this lesson will be lost.", "Cancel",
                                      {"Leave"});
    alert->setButtonStyle(1, kit::AlertView::ButtonStyle::Destructive);
    alert->show();
    clock.advance(kit::AlertView::appearDuration);
    kit::testing::Driver driver(window);
    // The device name is part of the file name, so the runs of one test for different devices do
    // not overwrite each other's picture.
    const QString file = screenshotPath(QStringLiteral("alert-%1").arg(kit::Device::name(GetParam())));
    ASSERT_TRUE(driver.screenshot(file));
    const QImage picture(file);
    // Converts a point near the box's top left corner to window coordinates, then to pixels. A box
    // at (25, 200) would give (45, 208) and so pixel (90, 416).
    const QPointF middle = alert->alertBoxView()->convertPoint(QPointF(20, 8), nullptr) * 2;
    EXPECT_GT(picture.pixelColor(middle.toPoint()).lightness(), 230) << "the box is white";
    // The undimmed screen has a blue of 200. Under a black overlay the two limits accept an
    // opacity above 0 and below 60 percent, so an opaque cover fails as surely as a missing one.
    const QColor dimmed = picture.pixelColor(10, picture.height() - 10);
    EXPECT_LT(dimmed.blue(), 200) << "the screen behind is dimmed";
    EXPECT_GT(dimmed.blue(), 80);
    alert->dismissWithClickedButtonIndex(0, false);
    clock.advance(0);
}

TEST_P(Screenshots, AFrameInTheMiddleOfACoverVerticalPresentationShowsBothScreens)
{
    kit::Window window(GetParam());
    window.setRootViewController(colouredScreen("A", QColor(40, 120, 200), log));
    window.makeKeyAndVisible();
    auto b = colouredScreen("B", QColor(240, 160, 40), log);
    window.rootViewController()->presentViewController(b, true);
    clock.advance(kit::ViewController::coverVerticalDuration / 2);
    kit::testing::Driver driver(window);
    const QString file = screenshotPath(QStringLiteral("cover-vertical-middle-%1").arg(kit::Device::name(GetParam())));
    ASSERT_TRUE(driver.screenshot(file));
    const QImage picture(file);
    // The band is 80 points, or 160 pixels, tall, so the added 200 keeps the sample below it. In a
    // picture 1136 pixels high this is row 484, above the halfway row 568.
    EXPECT_EQ(picture.pixelColor(10, picture.height() / 4 + 200), QColor(40, 120, 200)) << "the old screen above";
    EXPECT_EQ(picture.pixelColor(10, picture.height() - 10), QColor(240, 160, 40)) << "the new one coming up";
    // A full duration more than covers the remaining half, so the presentation ends before the
    // window is destroyed.
    clock.advance(kit::ViewController::coverVerticalDuration);
}

TEST_P(Screenshots, AnActionSheetRestsAtTheBottomOverTheDim)
{
    kit::Window window(GetParam());
    window.setRootViewController(colouredScreen("A", QColor(40, 120, 200), log));
    window.makeKeyAndVisible();
    auto sheet = kit::ActionSheet::make("Change your photo", "Cancel", "Remove photo", {"Take photo", "Choose photo"});
    sheet->show();
    clock.advance(kit::ActionSheet::slideDuration);
    kit::testing::Driver driver(window);
    const QString file = screenshotPath(QStringLiteral("action-sheet-%1").arg(kit::Device::name(GetParam())));
    ASSERT_TRUE(driver.screenshot(file));
    const QImage picture(file);
    const QPointF cancel = driver.centerOf(sheet->buttonView(sheet->cancelButtonIndex())) * 2;
    // Forty pixels are 20 points, which moves the sample up from the button's centre, where its
    // title would be.
    EXPECT_GT(picture.pixelColor(QPoint(int(cancel.x()), int(cancel.y()) - 40)).lightness(), 230) << "the cancel group is white";
    EXPECT_GT(cancel.y(), picture.height() * 0.8) << "at the bottom";
    const QColor dimmed = picture.pixelColor(10, 300);
    EXPECT_LT(dimmed.blue(), 200) << "the screen behind is dimmed";
    EXPECT_GT(dimmed.blue(), 80);
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    clock.advance(0);
}

TEST_P(Screenshots, AFrameInTheMiddleOfAPushShowsBothScreensSideBySide)
{
    kit::Window window(GetParam());
    auto nav = std::make_shared<kit::NavigationController>(colouredScreen("A", QColor(40, 120, 200), log));
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    nav->pushViewController(colouredScreen("B", QColor(240, 160, 40), log), true);
    clock.advance(kit::NavigationController::pushDuration / 2);
    kit::testing::Driver driver(window);
    const QString file = screenshotPath(QStringLiteral("push-middle-%1").arg(kit::Device::name(GetParam())));
    ASSERT_TRUE(driver.screenshot(file));
    const QImage picture(file);
    // Half the height is clear of both screens' bands, so the exact colours can be compared.
    const int y = picture.height() / 2;
    EXPECT_EQ(picture.pixelColor(picture.width() / 4, y), QColor(40, 120, 200)) << "the old screen on the left";
    EXPECT_EQ(picture.pixelColor(picture.width() * 3 / 4, y), QColor(240, 160, 40)) << "the new one coming in";
    clock.advance(kit::NavigationController::pushDuration);
}

INSTANTIATE_TEST_SUITE_P(Devices, Screenshots,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad), deviceName);

} // namespace
