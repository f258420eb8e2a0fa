#pragma once

#include "kit/controls/Button.h"
#include "kit/gestures/GestureRecognizerDelegate.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>

namespace kit {
class Button;
class Label;
} // namespace kit

// Invites a guest to make an account: a card over a dimmed screen with why (progress kept on every
// device, friends), a create-account button that opens the account screen on its sign-up tab and a
// later button. Shown by adding its view over a screen; it takes itself away again (any tap, the
// later button, or the screen disappearing). Main thread only.
class ProfilePopupViewController : public kit::ViewController, public kit::GestureRecognizerDelegate
{
    Q_OBJECT
public:
    static constexpr double kAnimationDuration = 0.25;
    static constexpr double kHiddenScale = 1.3;

    ProfilePopupViewController();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void updateTexts();
    // Presents a new account screen on its sign-up tab; the popup hears nothing of the outcome.
    void onButtonCreateProfileTap();
    // The later button and a tap anywhere: the remove animation.
    void closePopup();
    // The buttons keep their own taps.
    bool shouldReceiveTouch(kit::GestureRecognizer &recognizer, kit::Touch &touch) override;

    kit::View *popupView() const { return popupView_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Label *labelProgressTitle() const { return labelProgressTitle_; }
    kit::Label *labelProgressSubtitle() const { return labelProgressSubtitle_; }
    kit::Label *labelFriendsTitle() const { return labelFriendsTitle_; }
    kit::Label *labelFriendsSubtitle() const { return labelFriendsSubtitle_; }
    kit::Button *buttonCreateProfile() const { return buttonCreateProfile_; }
    kit::Button *buttonLater() const { return buttonLater_; }

private:
    void animateShow();
    // Grows and fades the view away, then takes it out of its superview.
    void animateRemove();
    kit::Label *makeLabel(const QRectF &frame, double fontSize, int lines);

    QPointer<kit::View> popupView_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::Label> labelProgressTitle_;
    QPointer<kit::Label> labelProgressSubtitle_;
    QPointer<kit::Label> labelFriendsTitle_;
    QPointer<kit::Label> labelFriendsSubtitle_;
    QPointer<kit::Button> buttonCreateProfile_;
    QPointer<kit::Button> buttonLater_;
    QList<QPointer<kit::Label>> labelsFontRegular_;
    bool removing_ = false;
};
