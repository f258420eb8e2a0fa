/*
 * Fades the description out and then tells the delegate, which is read only when the fade ends, so
 * one cleared meanwhile is not called.
 */
#include "conversations/TutorialIntroDescriptionView.h"

#include "conversations/TutorialIntroDescriptionDelegate.h"

TutorialIntroDescriptionView::TutorialIntroDescriptionView(kit::View *over, kit::ScrollView *scrollView)
    : kit::View(over ? over->bounds() : QRectF())
    , scrollView_(scrollView)
{
}

void TutorialIntroDescriptionView::hide()
{
    // The scroll view may already be gone, which leaves this pointer null.
    if (scrollView_)
        scrollView_->setUserInteractionEnabled(false);
    // The completion is guarded by this view: a destroyed description tells nobody.
    kit::View::animateWithDuration(kHideDuration, [this] { setAlpha(0); }, [this](bool) {
        if (delegate_)
            delegate_->tutorialIntroDescriptionDidHide();
    });
}
