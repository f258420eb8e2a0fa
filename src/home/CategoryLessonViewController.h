#pragma once

#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"

// The category screen: a category's lessons, conversation and vocabulary as pages, or in chatbot
// mode one page per chatbot. Presented by the home screen; the units its pages start report to it
// how they ended. Main thread only.
class CategoryLessonViewController : public SuperViewController, public PresentedViewControllerDelegate
{
    Q_OBJECT
public:
    CategoryLessonViewController();
    ~CategoryLessonViewController() override;

    // One page per chatbot instead of the category's units; set before the view loads.
    bool shouldShowChatBots() const { return shouldShowChatBots_; }
    void setShouldShowChatBots(bool show) { shouldShowChatBots_ = show; }
    // Not owned: the home screen, told how the category screen closes.
    PresentedViewControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(PresentedViewControllerDelegate *delegate) { delegate_ = delegate; }

    void loadView() override;
    // A unit started from a page has ended.
    void viewWillDismissWithState(qint32 state) override;

private:
    bool shouldShowChatBots_ = false;
    PresentedViewControllerDelegate *delegate_ = nullptr;
};
