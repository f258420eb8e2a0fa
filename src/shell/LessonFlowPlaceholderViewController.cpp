/*
 * Stops time counting and tells the opener, if there is one, before the base class dismisses the
 * screen.
 */
#include "shell/LessonFlowPlaceholderViewController.h"

#include "shell/PresentedViewControllerDelegate.h"

#include "server/TimeSpentManager.h"

void LessonFlowPlaceholderViewController::closeTapped()
{
    TimeSpentManager::sharedTimeSpentManager().stop();
    if (delegate_)
        delegate_->viewWillDismissWithState(0);
    PlaceholderViewController::closeTapped();
}
