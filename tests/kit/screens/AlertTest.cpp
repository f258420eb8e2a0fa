/*
 * Checks modal alerts and action sheets by showing them in a real window, tapping through a driver
 * and moving a virtual clock, so that fades and slides can be stopped halfway. The fixture puts a
 * tap-counting view behind the alert, which tells whether a touch got past the dim. A tap reports
 * its index and ends visibility at once, while the box stays on screen for its leaving animation
 * and the delegate hears of the dismissal after it. For this reason the tests advance the clock
 * between a tap and checks on what it leaves behind.
 */
#include "../KitPrinters.h"
#include "HookLog.h"
#include "kit/screens/ActionSheet.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/AlertViewDelegate.h"
#include "kit/layers/Layer.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "support/Alerts.h"

#include <QDir>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A screen that counts the taps that reach it.
class TappableView : public kit::View
{
public:
    using kit::View::View;
    int taps = 0;
    void touchesEnded(kit::Touch &) override { ++taps; }
};

// The member order matters: the log is destroyed after the controller that writes into it, the
// clock is there before the window and outlives it, and the driver is built from a finished
// window.
class Alerts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screen = LoggingController::make("A", log);
        screen->setView(background = new TappableView(window.bounds()));
        background->setBackgroundColor(QColor(40, 120, 200));
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        // No time passes here; work already due gets to run before the test body starts.
        clock.advance(0);
    }
    // Alerts are shown outside the fixture's ownership, so one left open by a test has to be
    // closed here, while the window and clock still exist.
    void TearDown() override
    {
        dismissAlerts();
        clock.advance(0);
    }

    QStringList log;
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    std::shared_ptr<LoggingController> screen;
    TappableView *background = nullptr;
    kit::testing::Driver driver{window};
};

// Each entry also notes isVisible() at the moment of the call, so the log shows whether the alert
// still counted as visible when the delegate was told.
struct Recorder : kit::AlertViewDelegate
{
    QStringList heard;
    void clickedButtonAtIndex(kit::AlertView *alert, int index) override
    {
        heard << QStringLiteral("clicked %1 visible %2").arg(index).arg(alert->isVisible());
    }
    void didDismissWithButtonIndex(kit::AlertView *alert, int index) override
    {
        heard << QStringLiteral("dismissed %1 visible %2").arg(index).arg(alert->isVisible());
    }
};

// Index 0 is the cancel button and the other titles follow from 1, so with {"Save", "Delete"} a
// tapped value of 1 means "Save".
struct TapCase
{
    const char *name;
    QStringList others;
    int tapped;
};

class AlertTaps : public Alerts, public ::testing::WithParamInterface<TapCase>
{
};

// Follows one alert from show to destruction. The expected log grows in two steps: for index 1 it
// is "clicked 1 visible 1" right after the tap, and "dismissed 1 visible 0" joins it once the fade
// has run.
TEST_P(AlertTaps, DeliverTheTappedIndexThenClose)
{
    Recorder recorder;
    int handled = -1;
    {
        auto alert = kit::AlertView::make("Title", "A message that is long enough to need a second line in the box.",
                                          "Cancel", GetParam().others);
        alert->setDelegate(&recorder);
        alert->setClickedHandler([&](int index) { handled = index; });
        alert->show();
        ASSERT_TRUE(alert->isVisible());
    } // the caller lets go: the shown alert lives on
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    // A weak pointer, because a shared one held here would keep the alert alive and the expiry
    // check below could not pass.
    std::weak_ptr<kit::AlertView> shown = kit::AlertView::visibleAlerts().front();
    // The point is worked out before the tap and kept, so that the same spot can be tapped again
    // when the button is on its way out.
    const QPointF button = driver.centerOf(shown.lock()->buttonView(GetParam().tapped));
    driver.tap(button);
    EXPECT_EQ(handled, GetParam().tapped);
    EXPECT_EQ(recorder.heard, QStringList({QStringLiteral("clicked %1 visible 1").arg(GetParam().tapped)}))
        << "the index comes with the tap; the dismissal once the alert has faded";
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
    handled = -1;
    // The handler's value was reset to -1 first, so a second delivery of even the same index would
    // show.
    driver.tap(button);
    driver.tap(QPointF(10, 10));
    EXPECT_EQ(handled, -1) << "the fading alert takes no second tap";
    EXPECT_EQ(background->taps, 0) << "nor does the screen behind while the dim is there";
    clock.advance(kit::AlertView::disappearDuration);
    EXPECT_EQ(recorder.heard, QStringList({QStringLiteral("clicked %1 visible 1").arg(GetParam().tapped),
                                           QStringLiteral("dismissed %1 visible 0").arg(GetParam().tapped)}));
    EXPECT_TRUE(shown.expired()) << "nobody holds a closed alert";
    driver.tap(window.bounds().center());
    EXPECT_EQ(background->taps, 1) << "the screen takes touches again";
}

INSTANTIATE_TEST_SUITE_P(Buttons, AlertTaps,
                         ::testing::Values(TapCase{"one_button", {}, 0}, TapCase{"two_side_by_side_cancel", {"OK"}, 0},
                                           TapCase{"two_side_by_side_other", {"OK"}, 1},
                                           TapCase{"three_stacked_middle", {"Save", "Delete"}, 1},
                                           TapCase{"three_stacked_cancel", {"Save", "Delete"}, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// Both points lie near the window's left edge, away from the centred box, so the taps land on the
// dim and must neither reach the screen nor close the alert.
TEST_F(Alerts, TheScreenBehindTakesNoTouchesWhileAnAlertShows)
{
    auto alert = kit::AlertView::make(QString(), "Hello", "OK");
    alert->show();
    driver.tap(QPointF(20, 20));
    driver.tap(QPointF(20, 640));
    EXPECT_EQ(background->taps, 0);
    EXPECT_TRUE(alert->isVisible());
}

// The index of a button is not its place: cancel is index 0 in both alerts, yet it is drawn left
// of index 1 in the pair and below index 2 in the stack.
TEST_F(Alerts, TheCancelButtonSitsLeftOfTwoAndLastOfThree)
{
    auto two = kit::AlertView::make("T", "M", "Cancel", {"OK"});
    two->show();
    EXPECT_LT(driver.centerOf(two->buttonView(0)).x(), driver.centerOf(two->buttonView(1)).x());
    // Closed without animation, so the first box is not fading over the window when the second is
    // laid out.
    two->dismissWithClickedButtonIndex(0, false);
    auto three = kit::AlertView::make("T", "M", "Cancel", {"A", "B"});
    three->setButtonStyle(2, kit::AlertView::ButtonStyle::Destructive);
    three->show();
    EXPECT_GT(driver.centerOf(three->buttonView(0)).y(), driver.centerOf(three->buttonView(2)).y());
    EXPECT_EQ(three->cancelButtonIndex(), 0);
}

// The long title belongs to the cancel button, index 0. Equal centre x and equal widths show a
// column rather than a row, and the greater y puts cancel underneath.
TEST_F(Alerts, TwoButtonsStackWithTheCancelLastWhenATitleDoesNotFitItsHalf)
{
    auto alert = kit::AlertView::make("T", "M", "Yes, remind me every day", {"Not now"});
    alert->show();
    kit::View *cancel = alert->buttonView(0);
    kit::View *other = alert->buttonView(1);
    EXPECT_EQ(driver.centerOf(cancel).x(), driver.centerOf(other).x());
    EXPECT_GT(driver.centerOf(cancel).y(), driver.centerOf(other).y());
    EXPECT_EQ(cancel->bounds().width(), other->bounds().width());
    EXPECT_GT(cancel->bounds().width(), window.bounds().width() / 2) << "each button spans the box";
}

// Unlike an alert, a sheet numbers its cancel button last: two plain titles take 0 and 1, cancel
// takes 2. An empty destructive title adds no button, hence the count of 3.
TEST_F(Alerts, AnActionSheetPutsTheDestructiveButtonFirstAndCancelLast)
{
    auto sheet = kit::ActionSheet::make("Photo", "Cancel", QString(), {"Take photo", "Choose photo"});
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    int tapped = -1;
    sheet->setClickedHandler([&](int index) { tapped = index; });
    sheet->show();
    EXPECT_GT(driver.centerOf(sheet->buttonView(0)).y(), window.bounds().height() / 2) << "it sits at the bottom";
    driver.tap(sheet->buttonView(1));
    EXPECT_EQ(tapped, 1);

    // With a destructive title the order becomes Delete 0, Keep 1, Cancel 2.
    auto withDestructive = kit::ActionSheet::make(QString(), "Cancel", "Delete", {"Keep"});
    EXPECT_EQ(withDestructive->buttonTitleAtIndex(0), "Delete");
    EXPECT_EQ(withDestructive->buttonStyleAtIndex(0), kit::AlertView::ButtonStyle::Destructive);
    EXPECT_EQ(withDestructive->cancelButtonIndex(), 2);
}

TEST_F(Alerts, AContentViewShowsInTheAlertAndSurvivesItsClosingForTheNextShow)
{
    auto alert = kit::AlertView::make(QString(), QString(), "Cancel");
    auto *content = new kit::View(QRectF(0, 0, 280, 100));
    content->setBackgroundColor(Qt::yellow);
    alert->setContentView(content);
    // The same alert and content view go round twice, which shows that closing the first box
    // neither deletes the content nor leaves it in the old box.
    for (int round = 0; round < 2; ++round) {
        alert->show(); // the second time while the first box is still fading out
        clock.advance(kit::AlertView::appearDuration);
        EXPECT_TRUE(content->isDescendantOf(alert->alertBoxView())) << round;
        // Converting to a null view gives window coordinates, which the rendered image is measured
        // in.
        const QPointF middle = content->convertPoint(content->bounds().center(), nullptr);
        // The image has two pixels to a point, so a middle at (160, 240) would be read at pixel
        // (320, 480).
        EXPECT_EQ(window.renderImage().pixelColor((middle * 2).toPoint()), QColor(Qt::yellow)) << round;
        driver.tap(alert->buttonView(0));
        clock.advance(0);
        EXPECT_EQ(alert->contentView(), content) << round;
    }
}

// The presentation layer gives the values on screen at the clock's time, whereas the view's own
// transform already holds the final one. The halfway bounds are loose, so they do not tie the test
// to one easing curve.
TEST_F(Alerts, AnAlertFadesInWhileItsBoxShrinksToSizeAndFadesOutWhenClosed)
{
    auto alert = kit::AlertView::make("Title", "Message", "OK");
    alert->show();
    kit::View *box = alert->alertBoxView();
    kit::View *dim = alert->backdropView();
    clock.advance(kit::AlertView::appearDuration / 2);
    const kit::LayerState half = box->layer()->presentation();
    EXPECT_GT(half.opacity, 0.2);
    EXPECT_LT(half.opacity, 0.8);
    EXPECT_GT(half.transform.m11(), 1.01) << "still a little larger";
    EXPECT_LT(half.transform.m11(), kit::AlertView::appearScale);
    EXPECT_GT(dim->layer()->presentation().backgroundColor.alpha(), 10);
    EXPECT_LT(dim->layer()->presentation().backgroundColor.alpha(), 95);
    EXPECT_EQ(box->transform(), QTransform()) << "the model is where it ends";
    clock.advance(kit::AlertView::appearDuration / 2);
    EXPECT_DOUBLE_EQ(box->layer()->presentation().opacity, 1);
    EXPECT_EQ(box->layer()->presentation().transform, QTransform());
    // The dim ends at alpha 102 of 255, which is 40% black; the bounds of 10 and 95 above mark a
    // value strictly on its way there.
    EXPECT_EQ(dim->layer()->presentation().backgroundColor, QColor(0, 0, 0, 102));

    // The views are deleted after the fade, so the later checks go through a QPointer, which turns
    // null instead of dangling.
    QPointer<kit::View> leaving = dim;
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_FALSE(alert->isVisible());
    clock.advance(kit::AlertView::disappearDuration / 2);
    ASSERT_TRUE(leaving && leaving->superview()) << "still on screen while it fades";
    EXPECT_GT(box->layer()->presentation().opacity, 0.2);
    EXPECT_LT(box->layer()->presentation().opacity, 0.8);
    EXPECT_EQ(box->layer()->presentation().transform, QTransform()) << "it leaves at its size";
    clock.advance(kit::AlertView::disappearDuration / 2);
    EXPECT_TRUE(!leaving || !leaving->superview());
    // Taking the views off the window and deleting them may be separate steps; this lets the
    // pending deletion run before the null check.
    clock.advance(0);
    EXPECT_TRUE(leaving.isNull()) << "its views are deleted";
}

// The group's frame gives the resting place from the start, and the presentation frame is compared
// with it. The 20 points of margin at either end rule out a sheet that has not moved or has
// already arrived.
TEST_F(Alerts, AnActionSheetSlidesUpOverTheDimAndBackDownWhenClosed)
{
    auto sheet = kit::ActionSheet::make("Photo", "Cancel", QString(), {"Take photo"});
    int tapped = -1;
    sheet->setClickedHandler([&](int index) { tapped = index; });
    sheet->show();
    kit::View *group = sheet->alertBoxView();
    const double resting = group->frame().y();
    const double bottom = window.bounds().height();
    clock.advance(kit::ActionSheet::slideDuration / 2);
    EXPECT_GT(group->layer()->presentation().frame().y(), resting + 20) << "on its way up";
    EXPECT_LT(group->layer()->presentation().frame().y(), bottom - 20);
    EXPECT_DOUBLE_EQ(group->layer()->presentation().opacity, 1) << "it slides rather than fades";
    clock.advance(kit::ActionSheet::slideDuration / 2);
    EXPECT_DOUBLE_EQ(group->layer()->presentation().frame().y(), resting);

    driver.tap(sheet->buttonView(1));
    EXPECT_EQ(tapped, 1);
    clock.advance(kit::ActionSheet::slideDuration / 2 - 0.05); // the tap itself took 0.05 s after the lift
    EXPECT_GT(group->layer()->presentation().frame().y(), resting + 20) << "on its way down";
    // A full duration on top of the first part passes the end of the slide, whatever the tap took,
    // so the sheet's views must be gone.
    clock.advance(kit::ActionSheet::slideDuration);
    EXPECT_EQ(window.view()->subviews().size(), 1u) << "only the screen is left";
}

} // namespace
