#pragma once

#include "shell/PlaceholderViewController.h"
#include "shell/TabBarButtonView.h"

// The leaderboard tab of the home screen. For now the placeholder scene under
// "SLIDE_LEADERBOARD", with nothing to close. Main thread only.
class LeaderboardViewController : public PlaceholderViewController, public TabBarButtonView
{
    Q_OBJECT
public:
    LeaderboardViewController();

    // Weak: the home screen holds this screen.
    kit::ViewController *mainViewController() const { return mainViewController_; }
    void setMainViewController(kit::ViewController *controller) { mainViewController_ = controller; }
    bool isSelected() const override { return isSelected_; }
    void setIsSelected(bool selected) override { isSelected_ = selected; }

private:
    kit::ViewController *mainViewController_ = nullptr;
    bool isSelected_ = false;
};
