#pragma once

#include "kit/controls/Button.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QColor>
#include <QPointer>

class HomeScreen;

// The daily and weekly lessons popup: a child of the home screen, whose view the home screen lays
// over its own when the periodic-lesson pin is tapped. Tab 0 is the daily lesson, 1 the weekly one.
// The popup enters when its view comes on screen (telling the home screen when it has, so the
// pin's indicator stops) and leaves through its close button or a tap on the dimmed background
// (telling the home screen when it has gone). Main thread only.
class PeriodicLessonViewController : public kit::ViewController
{
    Q_OBJECT
public:
    static constexpr double kAnimationDuration = 0.3;

    PeriodicLessonViewController();
    ~PeriodicLessonViewController() override;

    // Weak: the home screen holds this screen. Told when the popup has opened and closed.
    HomeScreen *mainViewController() const { return mainViewController_; }
    void setMainViewController(HomeScreen *home) { mainViewController_ = home; }

    // The popup is on screen, from the end of its entrance until the end of its exit.
    bool isPeriodicLessonPopupOpened() const { return opened_; }
    // -1 before the first tab change, then 0 daily or 1 weekly.
    int selectedTab() const { return selectedTab_; }
    // 0 daily, 1 weekly; any other number shows the daily tab.
    void changeToTab(int tab);
    // The one-time hint, after a periodic lesson ended with a completion. Only recorded for now:
    // the hint itself comes with the weekly tab.
    void showCoachMark();
    int coachMarkRequests() const { return coachMarkRequests_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The exit: the close button and a tap on the background run it.
    void animateExit();

    kit::View *popupContainer() const { return popupContainer_; }
    kit::Button *buttonTab(int tab) const { return tab == 1 ? buttonWeeklyTab_ : buttonDailyTab_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    kit::Label *labelStartHeaderText() const { return labelStartHeaderText_; }

    static QColor defaultTabButtonColor() { return QColor(95, 84, 101); }
    static QColor selectedTabButtonColor() { return QColor(76, 67, 81); }

private:
    void animateEnter();
    void updateTexts();

    HomeScreen *mainViewController_ = nullptr;
    bool opened_ = false;
    bool entering_ = false;
    bool leaving_ = false;
    int selectedTab_ = -1;
    int coachMarkRequests_ = 0;
    QPointer<kit::View> background_;
    QPointer<kit::View> popupContainer_;
    QPointer<kit::Button> buttonDailyTab_;
    QPointer<kit::Button> buttonWeeklyTab_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::Label> labelStartHeaderText_;
};
