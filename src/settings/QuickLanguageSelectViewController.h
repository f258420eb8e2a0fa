#pragma once

#include "kit/screens/ViewController.h"

class BaseViewController;

// The quick language switcher the home screen's flag button opens over the home view: shown and
// hidden by fades, its view left in place at alpha 0 while hidden. Main thread only.
class QuickLanguageSelectViewController : public kit::ViewController
{
    Q_OBJECT
public:
    static constexpr double kFadeDuration = 0.3;

    QuickLanguageSelectViewController();
    ~QuickLanguageSelectViewController() override;

    // Weak: the screen that opened the switcher and is told of a change.
    BaseViewController *parentBaseViewController() const { return parentBaseViewController_; }
    void setParentBaseViewController(BaseViewController *controller) { parentBaseViewController_ = controller; }

    void loadView() override;
    void show();
    void hide();

private:
    BaseViewController *parentBaseViewController_ = nullptr;
};
