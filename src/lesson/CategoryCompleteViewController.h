#pragma once

#include "lesson/CelebrationLayout.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"
#include "shell/WeakDelegate.h"

#include <QPointer>

class PresentedViewControllerDelegate;
namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

// Celebrates a category the learner has just completed: "CATEGORY_COMPLETED", the category's name
// and round picture over the lesson background, the win sound, sharing on Facebook and Twitter,
// and Continue, which tells the delegate (state 2) and closes the whole lesson flow. The result
// and level-up screens present it once per category, after setting the category and the delegate.
// Main thread only.
class CategoryCompleteViewController : public SuperViewController
{
    Q_OBJECT
public:
    // Not owned: the screen that opened the lesson flow. When it is a QObject, a delegate that is
    // gone is not told.
    PresentedViewControllerDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(PresentedViewControllerDelegate *delegate) { delegate_.set(delegate); }

    // The three actions.
    void onFBClick();
    void onTwitterClick();
    void onContinueTap();

    // Views, for tests.
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    kit::Label *lblTitle() const { return lblTitle_; }
    kit::Label *lblCategoryName() const { return lblCategoryName_; }
    kit::ImageView *imgCategory() const { return imgCategory_; }
    kit::Label *lblShare() const { return shareRow_.caption; }
    kit::Button *btnFB() const { return shareRow_.facebook; }
    kit::Button *btnTwitter() const { return shareRow_.twitter; }
    kit::Button *buttonContinue() const { return shareRow_.continueButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    WeakDelegate<PresentedViewControllerDelegate> delegate_;

    kit::ImageView *imageViewBackground_ = nullptr;
    kit::Label *lblTitle_ = nullptr;
    kit::Label *lblCategoryName_ = nullptr;
    kit::ImageView *imgCategory_ = nullptr;
    // The share caption and buttons and the continue button.
    CelebrationLayout::ShareRow shareRow_{};
};
