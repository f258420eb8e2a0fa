#pragma once

#include "kit/images/ImageView.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QPointer>

class BaseViewController;

// The quick language switcher the home screen's flag button opens over the home view: a panel with
// the current target language's flag and name over a dimmed background; a tap on the background
// closes it. Shown and hidden by fades, its view left in place at alpha 0 while hidden (when it
// takes no touches). Main thread only.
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
    // Reads the target language again and fades in.
    void show();
    void hide();

    kit::View *panel() const { return panel_; }
    kit::ImageView *imageViewTargetFlag() const { return imageViewTargetFlag_; }
    kit::Label *labelTargetLanguage() const { return labelTargetLanguage_; }

private:
    void updateTargetLanguage();

    BaseViewController *parentBaseViewController_ = nullptr;
    QPointer<kit::View> panel_;
    QPointer<kit::ImageView> imageViewTargetFlag_;
    QPointer<kit::Label> labelTargetLanguage_;
};
