#pragma once

#include "shell/PlaceholderViewController.h"

class PresentedViewControllerDelegate;

// A unit's screen whose own content is not built yet (a vocabulary, a conversation, a chatbot): the
// placeholder under the unit's title; its close button ends the attempt as a learner who leaves
// does: time counting stops, the opener hears state 0, the screen is dismissed. Main thread only.
class LessonFlowPlaceholderViewController : public PlaceholderViewController
{
    Q_OBJECT
public:
    using PlaceholderViewController::PlaceholderViewController;

    // Not owned: the screen that opened the unit.
    PresentedViewControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(PresentedViewControllerDelegate *delegate) { delegate_ = delegate; }

protected:
    void closeTapped() override;

private:
    PresentedViewControllerDelegate *delegate_ = nullptr;
};
