#include "../KitPrinters.h"
#include "HookLog.h"
#include "kit/ActionSheet.h"
#include "kit/AlertView.h"
#include "kit/AlertViewDelegate.h"
#include "kit/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <QDir>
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
        clock.advance(0);
    }
    void TearDown() override
    {
        for (auto &alert : kit::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        clock.advance(0);
    }

    QStringList log;
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    std::shared_ptr<LoggingController> screen;
    TappableView *background = nullptr;
    kit::testing::Driver driver{window};
};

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

struct TapCase
{
    const char *name;
    QStringList others;
    int tapped;
};

class AlertTaps : public Alerts, public ::testing::WithParamInterface<TapCase>
{
};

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
    std::weak_ptr<kit::AlertView> shown = kit::AlertView::visibleAlerts().front();
    driver.tap(shown.lock()->buttonView(GetParam().tapped));
    EXPECT_EQ(handled, GetParam().tapped);
    EXPECT_EQ(recorder.heard, QStringList({QStringLiteral("clicked %1 visible 1").arg(GetParam().tapped),
                                           QStringLiteral("dismissed %1 visible 0").arg(GetParam().tapped)}));
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
    EXPECT_TRUE(shown.expired()) << "nobody holds a closed alert";
    EXPECT_EQ(background->taps, 0);
    driver.tap(window.bounds().center());
    EXPECT_EQ(background->taps, 1) << "the screen takes touches again";
}

INSTANTIATE_TEST_SUITE_P(Buttons, AlertTaps,
                         ::testing::Values(TapCase{"one_button", {}, 0}, TapCase{"two_side_by_side_cancel", {"OK"}, 0},
                                           TapCase{"two_side_by_side_other", {"OK"}, 1},
                                           TapCase{"three_stacked_middle", {"Save", "Delete"}, 1},
                                           TapCase{"three_stacked_cancel", {"Save", "Delete"}, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(Alerts, TheScreenBehindTakesNoTouchesWhileAnAlertShows)
{
    auto alert = kit::AlertView::make(QString(), "Hello", "OK");
    alert->show();
    driver.tap(QPointF(20, 20));
    driver.tap(QPointF(20, 640));
    EXPECT_EQ(background->taps, 0);
    EXPECT_TRUE(alert->isVisible());
}

TEST_F(Alerts, TheCancelButtonSitsLeftOfTwoAndLastOfThree)
{
    auto two = kit::AlertView::make("T", "M", "Cancel", {"OK"});
    two->show();
    EXPECT_LT(driver.centerOf(two->buttonView(0)).x(), driver.centerOf(two->buttonView(1)).x());
    two->dismissWithClickedButtonIndex(0, false);
    auto three = kit::AlertView::make("T", "M", "Cancel", {"A", "B"});
    three->setButtonStyle(2, kit::AlertView::ButtonStyle::Destructive);
    three->show();
    EXPECT_GT(driver.centerOf(three->buttonView(0)).y(), driver.centerOf(three->buttonView(2)).y());
    EXPECT_EQ(three->cancelButtonIndex(), 0);
}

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
    for (int round = 0; round < 2; ++round) {
        alert->show();
        EXPECT_TRUE(content->isDescendantOf(alert->alertBoxView())) << round;
        const QPointF middle = content->convertPoint(content->bounds().center(), nullptr);
        EXPECT_EQ(window.renderImage().pixelColor((middle * 2).toPoint()), QColor(Qt::yellow)) << round;
        driver.tap(alert->buttonView(0));
        clock.advance(0);
        EXPECT_EQ(alert->contentView(), content) << round;
    }
}

} // namespace
