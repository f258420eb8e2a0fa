#pragma once

#include "kit/scrolling/ScrollView.h"
#include "kit/views/View.h"

#include <QPointer>

class TutorialIntroDescriptionDelegate;

// The description over the tutorial conversation. It covers the view it was made over and holds
// the page the tutorial conversation is on (0 before the lines play, 1 while they play, 2 after
// the continue button); the conversation screen keeps it without adding it to its views. Hiding
// it locks the conversation's scroll view and tells the delegate once the fade has ended. Main
// thread only.
class TutorialIntroDescriptionView : public kit::View
{
    Q_OBJECT
public:
    // The fade of hide(), in seconds.
    static constexpr double kHideDuration = 0.6;

    // Framed like the bounds of `over` (empty without it), on page 0; the scroll view is not owned
    // and may go away first.
    TutorialIntroDescriptionView(kit::View *over, kit::ScrollView *scrollView);

    TutorialIntroDescriptionDelegate *delegate() const { return delegate_; }
    // Not owned; must outlive the view or be cleared first.
    void setDelegate(TutorialIntroDescriptionDelegate *delegate) { delegate_ = delegate; }
    int descriptionPage() const { return descriptionPage_; }
    void setDescriptionPage(int page) { descriptionPage_ = page; }
    kit::ScrollView *scrollView() const { return scrollView_; }

    // The scroll view stops taking touches, the view fades out, then the delegate hears
    // tutorialIntroDescriptionDidHide.
    void hide();
    void onContinueTap() { hide(); }

private:
    TutorialIntroDescriptionDelegate *delegate_ = nullptr;
    int descriptionPage_ = 0;
    QPointer<kit::ScrollView> scrollView_;
};
