#pragma once

#include "shell/SuperViewController.h"

class PresentedViewControllerDelegate;

// Celebrates a category the learner has just completed, offers sharing, and on Continue closes the
// lesson flow. Presented once per category. Main thread only.
class CategoryCompleteViewController : public SuperViewController
{
    Q_OBJECT
public:
    // Not owned: the screen that opened the lesson flow.
    PresentedViewControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(PresentedViewControllerDelegate *delegate) { delegate_ = delegate; }

private:
    PresentedViewControllerDelegate *delegate_ = nullptr;
};
