#pragma once

#include "kit/screens/ViewController.h"

class HomeScreen;

// The daily and weekly lessons popup: a child of the home screen, whose view the home screen lays
// over its own when the periodic-lesson pin is tapped. Tab 0 is the daily lesson, 1 the weekly one.
// Main thread only.
class PeriodicLessonViewController : public kit::ViewController
{
    Q_OBJECT
public:
    PeriodicLessonViewController();
    ~PeriodicLessonViewController() override;

    // Weak: the home screen holds this screen. Told when the popup has opened and closed.
    HomeScreen *mainViewController() const { return mainViewController_; }
    void setMainViewController(HomeScreen *home) { mainViewController_ = home; }

    // The popup is on screen, from its entrance until it closes.
    bool isPeriodicLessonPopupOpened() const { return opened_; }
    int selectedTab() const { return selectedTab_; }
    // 0 daily, 1 weekly.
    void changeToTab(int tab);
    // The one-time hint, after a periodic lesson ended with a completion.
    void showCoachMark();

    void loadView() override;

private:
    HomeScreen *mainViewController_ = nullptr;
    bool opened_ = false;
    int selectedTab_ = 0;
};
