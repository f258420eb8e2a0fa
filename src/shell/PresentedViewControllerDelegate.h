#pragma once

#include <QtGlobal>

// The screen that opened a lesson flow (the home and category screens) hears how the flow's
// presented screens close: 0 quit, 4 a chatbot's end, others as the closing screen says.
class PresentedViewControllerDelegate
{
public:
    virtual ~PresentedViewControllerDelegate() = default;
    virtual void viewWillDismissWithState(qint32 state) = 0;
};
