#pragma once

#include "shell/PlaceholderViewController.h"
#include "shell/TabBarButtonView.h"

// The lessons tab of the home screen: every learning unit of the course in sections. For now the
// placeholder scene under "TAB_BAR_LESSONS", with nothing to close. Main thread only.
class LessonsProgressViewController : public PlaceholderViewController, public TabBarButtonView
{
    Q_OBJECT
public:
    // `fromViewController`: the home screen, weak (it holds this screen).
    explicit LessonsProgressViewController(kit::ViewController *fromViewController);

    kit::ViewController *fromViewController() const { return fromViewController_; }
    bool isSelected() const override { return isSelected_; }
    void setIsSelected(bool selected) override { isSelected_ = selected; }

private:
    kit::ViewController *fromViewController_ = nullptr;
    bool isSelected_ = false;
};
