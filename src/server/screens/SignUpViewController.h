#pragma once

#include "server/SignUpUser.h"
#include "server/screens/AccountViewControllerDelegate.h"
#include "shell/WeakDelegate.h"
#include "toolkit/bars/ARBSegmentButtonDelegate.h"
#include "toolkit/bars/ARBSegmentView.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/forms/FormInputViewDelegate.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewController.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/scrolling/ScrollViewDelegate.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

// The step-wise e-mail sign-up form inside the account screen: 1 the name (and a photo), 2 the
// e-mail, 3 the password twice, one page each in a horizontally scrolled strip, with a step bar
// and one Continue button. The name and e-mail fly into a small user card beside the picture as
// the learner moves on. The last step signs up; success closes the account screen and tells the
// delegate. Laid out in code per device. Main thread only.
class SignUpViewController : public kit::ViewController,
                             public FormInputViewDelegate,
                             public ARBSegmentButtonDelegate,
                             public kit::ScrollViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kCardAnimationDuration = 1.0;
    static constexpr double kPictureAnimationDuration = 0.3;
    // The side the chosen photo is scaled to (its smaller side), in points.
    static constexpr double kPictureMinimumSize = 200;
    // The photo sheet's tag: only its taps count.
    static constexpr int kPhotoSheetTag = 1;
    // On a 3.5-inch phone: every input rises by this, the password inputs by the second as well,
    // the step bar and Continue by theirs.
    static constexpr double kPhone4InputsRise = 45;
    static constexpr double kPhone4PasswordRise = 32;
    static constexpr double kPhone4StepperRise = 45 + 24;
    static constexpr double kPhone4ContinueRise = 45 + 24 + 14;

    SignUpViewController();
    ~SignUpViewController() override;

    // Weak; the account screen hands it its own delegate.
    AccountViewControllerDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(AccountViewControllerDelegate *delegate) { delegate_.set(delegate); }

    int stage() const { return stage_; }
    bool isStageCorrect() const { return isStageCorrect_; }
    // The chosen photo as JPEG (quality 1.0); empty without one.
    QByteArray profilePictureData() const { return profilePictureData_; }
    double scrollAnimationDuration() const { return scrollAnimationDuration_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Focuses the name input / ends editing.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isOnFirstStep() const { return stage_ == 1; }
    // One step back (nothing on the first).
    void stepBack();
    // Back to the empty first step; the chosen photo stays.
    void reset();

    void onButtonContinueTap();
    void onButtonSelectProfilePicture();

    // --- From the step bar.
    bool canContinueToNextStep() override;
    void didTapButtonAtIndex(int index) override;
    // --- From the inputs.
    void formInputView(FormInputView &view, int type, bool updated) override;
    void formInputViewShouldReturn(FormInputView &view) override;
    void formInputViewDidFocus(FormInputView &view) override;
    void formInputViewDidLostFocus(FormInputView &view) override;
    // --- From the pages' scroll view: the page's input takes focus.
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;

    // --- The views (for the tests).
    kit::ScrollView *scrollViewContent() const { return scrollViewContent_; }
    FormInputView *formInputName() const { return formInputName_; }
    FormInputView *formInputEmail() const { return formInputEmail_; }
    FormInputView *formInputPassword() const { return formInputPassword_; }
    FormInputView *formInputCheckPassword() const { return formInputCheckPassword_; }
    kit::Label *labelName() const { return labelName_; }
    kit::Label *labelEmail() const { return labelEmail_; }
    kit::Label *labelCreatePassword() const { return labelCreatePassword_; }
    ARBSegmentView *viewStepper() const { return viewStepper_; }
    kit::Button *buttonContinue() const { return buttonContinue_; }
    kit::View *viewUserWrapper() const { return viewUserWrapper_; }
    kit::ImageView *viewAccountPicture() const { return viewAccountPicture_; }
    kit::ImageView *imageViewProfilePicture() const { return imageViewProfilePicture_; }
    kit::Button *buttonSelectProfilePicture() const { return buttonSelectProfilePicture_; }
    // The card's copies of the name and e-mail; null until they flew in.
    kit::Label *labelUserName() const { return labelUserName_; }
    kit::Label *labelUserEmail() const { return labelUserEmail_; }

private:
    // SignUpViewControllerLayout.cpp.
    void buildCard(kit::View *root, double top);
    void buildPages(kit::View *root, double top);
    FormInputView *makeInput(kit::View *page, double y, int type);
    kit::Label *makeLabel(kit::View *page, double y);
    void layout();
    void updateTexts();

    void animateProgressForward();
    void signUpNow();
    void showSuccessThenClose();
    void scrollToStage(int stage);
    void setContinueEnabled(bool enabled);
    // The input the current step focuses.
    FormInputView *inputOfStage(int stage) const;
    void animateNameIntoCard();
    void animateEmailIntoCard();
    // A copy of the input's text exactly over it, in this screen's view, to fly into the card.
    kit::Label *makeFlyingLabel(FormInputView *input, double alpha);
    void movePictureAside();
    // On a 3.5-inch phone the card makes room for the password step.
    void fadeCardForStage(int stage);
    void pictureChosen(const kit::Image &image);

    WeakDelegate<AccountViewControllerDelegate> delegate_;
    int stage_ = 1;
    bool isStageCorrect_ = false;
    QByteArray profilePictureData_;
    // What the last sign-up sent; it lives as long as the form, as a restarted request may read it.
    SignUpUser signUpUser_;
    double scrollAnimationDuration_ = 0.3;
    QRectF scrollViewOriginalFrame_;
    QRectF pictureCentredFrame_;

    QPointer<kit::ScrollView> scrollViewContent_;
    QPointer<kit::View> viewContent_;
    QPointer<kit::Label> labelName_;
    QPointer<kit::Label> labelEmail_;
    QPointer<kit::Label> labelCreatePassword_;
    QPointer<FormInputView> formInputName_;
    QPointer<FormInputView> formInputEmail_;
    QPointer<FormInputView> formInputPassword_;
    QPointer<FormInputView> formInputCheckPassword_;
    QPointer<ARBSegmentView> viewStepper_;
    QPointer<kit::Button> buttonContinue_;
    QPointer<kit::View> continueButtonShadowLayer_;
    QPointer<kit::View> viewUserWrapper_;
    QPointer<kit::ImageView> viewAccountPicture_;
    QPointer<kit::ImageView> imageViewProfilePicture_;
    QPointer<kit::Button> buttonSelectProfilePicture_;
    QPointer<kit::Label> labelUserName_;
    QPointer<kit::Label> labelUserEmail_;
    QList<QPointer<FormInputView>> textFields_;
    QList<QPointer<FormInputView>> passwordTextFields_;
    QList<QPointer<kit::Label>> labelsFontRegular_;
};
