#pragma once

#include "lesson/CelebrationLayout.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"
#include "shell/WeakDelegate.h"

#include <QPointer>
#include <optional>

class PresentedViewControllerDelegate;
namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

// Congratulates the learner on a new level after a finished unit: the win sound, the level in its
// badge, sharing on Facebook and Twitter, and Continue, which opens the category's complete screen
// the first time the category is complete, else tells the delegate how the flow ends and closes
// it. Reaching level 2 offers the notification request here. The result screens present it with
// the finished unit's category and lesson, the level, the source and their delegate. Main thread
// only.
class LevelUpViewController : public SuperViewController
{
    Q_OBJECT
public:
    // The level announced.
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    // The unit that led here: 0 lesson, 2 daily lesson, 3 weekly lesson, 5 vocabulary.
    int screenSource() const { return screenSource_; }
    void setScreenSource(int source) { screenSource_ = source; }
    // Not owned: the screen that opened the lesson flow. When it is a QObject, a delegate that is
    // gone is not told.
    PresentedViewControllerDelegate *presentedViewControllerDelegate() const { return presentedDelegate_.get(); }
    void setPresentedViewControllerDelegate(PresentedViewControllerDelegate *delegate) { presentedDelegate_.set(delegate); }

    // The three actions.
    void onContinueTap();
    void onFBClick();
    void onTwitterClick();

    // Views, for tests.
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    kit::Label *levelLabel() const { return levelLabel_; }
    kit::Label *lblLevel() const { return lblLevel_; }
    kit::Label *lblShare() const { return shareRow_.caption; }
    kit::ImageView *imgLevel() const { return imgLevel_; }
    kit::Button *btnFB() const { return shareRow_.facebook; }
    kit::Button *btnTwitter() const { return shareRow_.twitter; }
    kit::Button *buttonContinue() const { return shareRow_.continueButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    // The delegate's state for the source: 1 for lessons, daily and weekly lessons (those of
    // `periodic` only when it is true), 3 for a vocabulary, none for the others.
    std::optional<int> dismissStateForSource(bool periodic) const;
    void closeLessonFlow(bool periodic);
    void presentCategoryComplete();

    int level_ = 0;
    int screenSource_ = 0;
    WeakDelegate<PresentedViewControllerDelegate> presentedDelegate_;

    kit::ImageView *imageViewBackground_ = nullptr;
    kit::ImageView *imgLevel_ = nullptr;
    kit::Label *levelLabel_ = nullptr;
    kit::Label *lblLevel_ = nullptr;
    kit::Label *lblTitle_ = nullptr;
    // The share caption and buttons and the continue button.
    CelebrationLayout::ShareRow shareRow_{};
};
