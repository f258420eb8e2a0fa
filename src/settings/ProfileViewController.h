#pragma once

#include "settings/ConnectedSocialView.h"
#include "toolkit/controls/SuccessView.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/forms/FormInputViewDelegate.h"

#include "kit/controls/Button.h"
#include "kit/gestures/GestureRecognizerDelegate.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewController.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class AudioMng;
class UserManager;

// The registered learner's own profile, presented modally: change the display name, the e-mail,
// the password and the picture, add an e-mail log-in to an account that has only a social one,
// and connect Facebook or Google. Three badges show the log-ins the account has.
//
// Three modes: the profile page (default); sign-up, while an e-mail log-in is being added (two
// extra password fields show); and the change-password page, the second page of a horizontal
// scroll view. Laid out in code per device (phone, 3.5-inch phone, pad). Main thread only.
class ProfileViewController : public kit::ViewController,
                              public FormInputViewDelegate,
                              public ConnectedSocialViewDelegate,
                              public kit::GestureRecognizerDelegate
{
    Q_OBJECT
public:
    // The layout moves of sign-up and of the 3.5-inch phone's keyboard, and the page scroll.
    static constexpr double kSignUpLeaveDuration = 0.25;
    static constexpr double kButtonFadeDuration = 0.3;
    // The scroll view's top rises to the picture's top less this in sign-up mode.
    static constexpr double kSignUpRise = 100;
    static constexpr double kSignUpRisePhone4 = 135;
    // The shortest side of a picked picture, in points.
    static constexpr double kPictureMinimumSide = 200;
    // The photo sheet's tag.
    static constexpr int kPhotoSheetTag = 1;

    ProfileViewController();
    ~ProfileViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Everything again from the current user; `updateTexts` sets the texts.
    void updateViews();
    void updateTexts();

    // --- State.
    QString currentName() const { return currentName_; }
    QString currentEmail() const { return currentEmail_; }
    bool isSignUp() const { return signUp_; }
    bool isBackToCancel() const { return backToCancel_; }
    bool saveImage() const { return saveImage_; }
    QByteArray profilePictureData() const { return profilePictureData_; }
    // 0.3 s on phones, 0.6 on pads.
    double scrollAnimationDuration() const { return scrollAnimationDuration_; }
    bool isObservingKeyboard() const { return observingKeyboard_; }
    bool isTapRecognizerAttached() const { return !tapRecognizer_.isNull(); }

    // --- Actions.
    void onButtonBackTap();
    void onButtonChangePasswordTap();
    void onButtonProfilePictureTap();
    void onButtonSaveTap();
    // Ends editing and leaves sign-up mode.
    void didTapAnywhere();

    // --- Photo: the sheet's buttons.
    void takePicture();
    void selectPicture();
    // A picture the learner picked: scaled, shown and kept for the next save.
    void didPickImage(const kit::Image &image);

    // --- The form fields.
    void formInputView(FormInputView &view, int type, bool updated) override;
    void formInputViewDidFocus(FormInputView &view) override;
    void formInputViewShouldReturn(FormInputView &view) override;
    // --- The badges.
    void didTapConnectedSocialView(ConnectedSocialView &view) override;
    // --- The tap that ends editing leaves taps on fields and buttons alone.
    bool shouldReceiveTouch(kit::GestureRecognizer &recognizer, kit::Touch &touch) override;

    // --- Views (tests and screenshots).
    kit::View *viewNavigation() const { return viewNavigation_; }
    kit::Button *buttonBack() const { return buttonBack_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::View *viewProfilePicture() const { return viewProfilePicture_; }
    kit::ImageView *imageViewProfilePicture() const { return imageViewProfilePicture_; }
    kit::Button *buttonEditPhoto() const { return buttonEditPhoto_; }
    kit::Label *labelName() const { return labelName_; }
    kit::Label *labelEmail() const { return labelEmail_; }
    kit::Label *labelPassword() const { return labelPassword_; }
    FormInputView *formInputViewName() const { return formInputViewName_; }
    FormInputView *formInputViewEmail() const { return formInputViewEmail_; }
    kit::View *viewSignUpPasswordFields() const { return viewSignUpPasswordFields_; }
    FormInputView *formInputViewCreateNewPassword() const { return formInputViewCreateNewPassword_; }
    FormInputView *formInputViewConfirmNewPassword() const { return formInputViewConfirmNewPassword_; }
    kit::ScrollView *scrollViewContent() const { return scrollViewContent_; }
    kit::View *viewContent() const { return viewContent_; }
    kit::Button *buttonChangePassword() const { return buttonChangePassword_; }
    kit::View *viewSocialButtons() const { return viewSocialButtons_; }
    ConnectedSocialView *connectedSocialViewEmail() const { return connectedSocialViewEmail_; }
    ConnectedSocialView *connectedSocialViewFacebook() const { return connectedSocialViewFacebook_; }
    ConnectedSocialView *connectedSocialViewGoogle() const { return connectedSocialViewGoogle_; }
    kit::View *viewChangePassword() const { return viewChangePassword_; }
    FormInputView *formInputViewPassword() const { return formInputViewPassword_; }
    FormInputView *formInputViewNewPassword() const { return formInputViewNewPassword_; }
    FormInputView *formInputViewCheckPassword() const { return formInputViewCheckPassword_; }
    kit::Button *buttonSave() const { return buttonSave_; }
    SuccessView *successView() const { return successView_; }
    QRectF scrollViewOriginalRect() const { return scrollViewOriginalRect_; }

private:
    // Building (ProfileViewControllerLayout.cpp).
    void loadLayout();
    void loadNavigation();
    void loadPicture();
    void loadProfilePage();
    void loadChangePasswordPage();
    void loadSaveButton();
    FormInputView *makeFormInputView(kit::View *parent, const QRectF &frame, int type);
    void setUpFields();

    // Keyboard.
    void addKeyboardObservers();
    void removeKeyboardObservers();
    void keyboardWillShow(const QVariantMap &info);
    void keyboardWillHide(const QVariantMap &info);
    void attachTapRecognizer();
    void detachTapRecognizer();
    // Resigns whichever field is being edited.
    void endEditing();
    // The Save button's top `margin` above `bottom` (the keyboard's top or the view's bottom).
    double saveButtonTopAbove(double bottom) const;

    // Layout animations (ease out).
    void animateDissapearForPhone4(double duration);
    void animateAppearForPhone4(double duration);
    // The picture's alpha and the scroll view's frame of the 3.5-inch phone's keyboard layout.
    void animatePhone4(double duration, double pictureAlpha, const QRectF &scrollFrame);
    void animateAppearForSignUp(double duration);
    void animateDissapearForSignUp(double duration);
    // Sign-up mode: the layout follows when the keyboard shows.
    void enterSignUp();

    // Save button.
    // Save's state after any edit, by the mode.
    void updateSaveButton();
    void enableButton(kit::Button *button);
    void disableButton(kit::Button *button);
    // Whether what the fields hold may be sent, by the mode.
    bool gateAllowsSave() const;
    void didSave();
    void didFailToSave(const QString &messageKey);
    void animateSuccessView();

    // Change-password page.
    void scrollToPage(int page);
    void cancelChangePassword();

    UserManager *userManager_ = nullptr;
    AudioMng *audioManager_ = nullptr;
    QString currentName_;
    QString currentEmail_;
    bool signUp_ = false;
    bool backToCancel_ = false;
    bool saveImage_ = false;
    QByteArray profilePictureData_;
    double scrollAnimationDuration_ = 0.3;
    QRectF scrollViewOriginalRect_;
    QRectF viewSignUpPasswordFieldsOriginalRect_;
    bool observingKeyboard_ = false;
    bool keyboardShown_ = false;
    QPointer<kit::TapGestureRecognizer> tapRecognizer_;

    QPointer<kit::View> viewNavigation_;
    QPointer<kit::Button> buttonBack_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::View> imageViewSeparator_;
    QPointer<kit::View> viewProfilePicture_;
    QPointer<kit::ImageView> imageViewProfilePicture_;
    QPointer<kit::Button> buttonEditPhoto_;
    QPointer<kit::ImageView> imageViewEditPhoto_;
    QPointer<kit::Label> labelName_;
    QPointer<kit::Label> labelEmail_;
    QPointer<kit::Label> labelPassword_;
    QPointer<FormInputView> formInputViewName_;
    QPointer<FormInputView> formInputViewEmail_;
    QPointer<kit::View> viewSignUpPasswordFields_;
    QPointer<FormInputView> formInputViewCreateNewPassword_;
    QPointer<FormInputView> formInputViewConfirmNewPassword_;
    QPointer<kit::ScrollView> scrollViewContent_;
    QPointer<kit::View> viewContent_;
    QPointer<kit::Button> buttonChangePassword_;
    QPointer<kit::View> viewSocialButtons_;
    QPointer<ConnectedSocialView> connectedSocialViewEmail_;
    QPointer<ConnectedSocialView> connectedSocialViewFacebook_;
    QPointer<ConnectedSocialView> connectedSocialViewGoogle_;
    QPointer<kit::View> viewChangePassword_;
    QPointer<FormInputView> formInputViewPassword_;
    QPointer<FormInputView> formInputViewNewPassword_;
    QPointer<FormInputView> formInputViewCheckPassword_;
    QPointer<kit::Button> buttonSave_;
    QPointer<kit::View> viewSaveBacking_;
    QPointer<SuccessView> successView_;
    QList<QPointer<kit::Label>> labelsFontRegular_;
    QList<QPointer<kit::Button>> buttonsFontLight_;
};
