#pragma once

#include "server/LogInUser.h"
#include "server/screens/AccountViewControllerDelegate.h"
#include "server/screens/SocialConnectButton.h"
#include "shell/WeakDelegate.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/forms/FormInputViewDelegate.h"

#include "kit/controls/Button.h"
#include "kit/gestures/GestureRecognizerDelegate.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/screens/ViewController.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <memory>

class SignUpViewController;

// The account screen, presented modally: a log-in tab (e-mail and password, a forgotten-password
// request that turns the form into a reset request, Facebook and Google) and a sign-up tab (e-mail,
// which slides the step-wise sign-up form in, Facebook and Google). A finished log-in or sign-up
// closes the screen and then tells the delegate; back from the top closes it without a word.
// Laid out in code per device (phone, 3.5-inch phone, pad). Main thread only.
class AccountViewController : public kit::ViewController, public FormInputViewDelegate, public kit::GestureRecognizerDelegate
{
    Q_OBJECT
public:
    // The green of an enabled log-in button.
    static QColor enabledButtonColor() { return QColor(48, 190, 88); }
    // What a disabled button's title and background show.
    static QColor disabledButtonColor() { return QColor::fromRgbF(1, 1, 1, 0.05); }
    static constexpr double kButtonAnimationDuration = 0.3;
    static constexpr double kResetAnimationDuration = 0.3;
    // How far the whole screen rises on a 3.5-inch phone while the keyboard shows (log-in tab).
    static constexpr double kPhone4KeyboardShift = 88;
    // The height of the header (back button and title) above the tabs.
    static double headerHeight();

    AccountViewController();
    ~AccountViewController() override;

    // The connect step of the screens with a create-account or log-in button: a log-in with a
    // saved web credential, then the success mark (0.6 s in, 0.6 s out) over `screen` and
    // `delegate`'s didLogIn; without a credential this account screen, on its sign-up tab when
    // `signUp`, with `delegate`, presented over `screen`. Both must outlive the step (checked).
    static void connectInDoviri(kit::ViewController *screen, AccountViewControllerDelegate *delegate, bool signUp);
    // That account screen alone.
    static void presentOver(kit::ViewController *screen, AccountViewControllerDelegate *delegate, bool signUp);
    // A new account screen reporting to `delegate` (may be null), on its sign-up tab when `signUp`.
    static std::shared_ptr<AccountViewController> makeFor(AccountViewControllerDelegate *delegate, bool signUp);

    // Weak: the opener outlives the screen it presented. The embedded sign-up form gets it too.
    AccountViewControllerDelegate *delegate() const { return delegate_.get(); }
    void setDelegate(AccountViewControllerDelegate *delegate);
    bool signUp() const { return signUp_; }
    // Chooses the tab the screen opens on; set before it is shown.
    void setSignUp(bool signUp) { signUp_ = signUp; }

    bool isOnSignUpTab() const { return isOnSignUpTab_; }
    bool isInSignUpScreen() const { return isInSignUpScreen_; }
    bool isResetMode() const { return reset_; }
    // 0.3 s on phones, 0.6 s on a pad.
    double scrollAnimationDuration() const { return scrollAnimationDuration_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Actions.
    void onBackButtonTap();
    void onButtonControlLogInTap();
    void onButtonControlSignUpTap();
    void onButtonForgotPasswordTap();
    void onButtonLogInTap();
    void onButtonLogInFacebookTap();
    void onButtonLogInGoogleTap();
    void onSignUpTap();
    void onSignUpFacebookTap();
    void onSignUpGoogleTap();

    // Switch the enabled state (only when it changes), the look following over 0.3 s: a white
    // title on green when enabled, title and background white at alpha 0.05 when disabled.
    static void enableButton(kit::Button *button);
    static void disableButton(kit::Button *button);
    static void setButtonEnabled(kit::Button *button, bool enabled);
    // Both inputs hold valid text.
    bool validateLogIn() const;

    // --- From the inputs.
    void formInputView(FormInputView &view, int type, bool updated) override;
    void formInputViewShouldReturn(FormInputView &view) override;
    // A tap into a text field starts editing there: the ending tap leaves it alone.
    bool shouldReceiveTouch(kit::GestureRecognizer &recognizer, kit::Touch &touch) override;

    // --- The views (for the screen's tests and the embedded form).
    kit::View *viewHeader() const { return viewHeader_; }
    kit::Button *buttonBack() const { return buttonBack_; }
    // The back button, which closes the screen from its top level.
    kit::Button *closeButton() const { return buttonBack_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::View *viewTabControl() const { return viewTabControl_; }
    kit::Button *buttonViewControlLogIn() const { return buttonViewControlLogIn_; }
    kit::Button *buttonViewControlSignUp() const { return buttonViewControlSignUp_; }
    kit::View *imageViewWhiteLine() const { return imageViewWhiteLine_; }
    kit::ScrollView *scrollViewContent() const { return scrollViewContent_; }
    kit::View *viewContent() const { return viewContent_; }
    FormInputView *formInputEmail() const { return formInputEmail_; }
    FormInputView *formInputPassword() const { return formInputPassword_; }
    kit::Button *buttonForgotPassword() const { return buttonForgotPassword_; }
    kit::Button *buttonLogIn() const { return buttonLogIn_; }
    kit::Label *labelResetPassword() const { return labelResetPassword_; }
    kit::Label *labelFirstSeparatorText() const { return labelFirstSeparatorText_; }
    SocialConnectButton *buttonFacebook() const { return buttonFacebook_; }
    SocialConnectButton *buttonGoogle() const { return buttonGoogle_; }
    kit::View *viewSignUpButtons() const { return viewSignUpButtons_; }
    SocialConnectButton *buttonSignUpWithEmail() const { return buttonSignUpWithEmail_; }
    kit::Label *labelSecondSeparatorText() const { return labelSecondSeparatorText_; }
    SocialConnectButton *buttonSignUpFacebook() const { return buttonSignUpFacebook_; }
    SocialConnectButton *buttonSignUpGoogle() const { return buttonSignUpGoogle_; }
    kit::View *viewSignUp() const { return viewSignUp_; }
    SignUpViewController *signUpViewController() const { return signUpViewController_.get(); }
    const QList<QPointer<kit::View>> &hideViews() const { return hideViews_; }
    // The ending tap while the keyboard shows; null otherwise.
    kit::TapGestureRecognizer *tapRecognizer() const { return tapRecognizer_; }

private:
    // AccountViewControllerLayout.cpp: the views of both tabs, per device.
    void buildHeader(kit::View *root);
    void buildTabs(kit::View *root);
    void buildLogInPage(kit::View *page);
    void buildSignUpPage(kit::View *page);
    kit::Label *makeSeparator(kit::View *page, double y, double margin);
    SocialConnectButton *makeSocialButton(kit::View *page, const QRectF &frame, const QString &icon, const QColor &colour,
                                          std::function<void()> action);
    void updateTexts();

    void updateLogInButton();
    void endEditing();
    void animateResetPasswordClose();
    // The line under the tapped tab (alpha 1, the other 0.4) and the content on its half.
    void selectTab(bool signUpTab, bool animated);
    // Closes the screen, then tells the delegate when told to.
    void closeScreen(bool thenDidLogIn);
    void showSuccessThenClose();
    void keyboardWillShow(const QVariantMap &userInfo);
    void keyboardWillHide(const QVariantMap &userInfo);
    void moveViewForKeyboard(double by, double duration);

    WeakDelegate<AccountViewControllerDelegate> delegate_;
    bool signUp_ = false;
    bool isOnSignUpTab_ = false;
    bool isInSignUpScreen_ = false;
    bool reset_ = false;
    bool buttonLogInOriginalEnabled_ = false;
    // The screen rose for the keyboard (3.5-inch phone, log-in tab) and comes down when it goes.
    bool shiftedForKeyboard_ = false;
    QRectF emailOriginalFrame_;
    double scrollAnimationDuration_ = 0.3;
    std::shared_ptr<SignUpViewController> signUpViewController_;
    // What the last log-in sent; it lives as long as the screen, as a restarted request may read it.
    LogInUser logInUser_;

    QPointer<kit::View> viewHeader_;
    QPointer<kit::Button> buttonBack_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::View> imageViewBackground_;
    QPointer<kit::View> viewTabControl_;
    QPointer<kit::Button> buttonViewControlLogIn_;
    QPointer<kit::Button> buttonViewControlSignUp_;
    QPointer<kit::View> imageViewWhiteLine_;
    QPointer<kit::ScrollView> scrollViewContent_;
    QPointer<kit::View> viewContent_;
    QPointer<FormInputView> formInputEmail_;
    QPointer<FormInputView> formInputPassword_;
    QPointer<kit::Button> buttonForgotPassword_;
    QPointer<kit::Button> buttonLogIn_;
    QPointer<kit::Label> labelFirstSeparatorText_;
    QPointer<SocialConnectButton> buttonFacebook_;
    QPointer<SocialConnectButton> buttonGoogle_;
    QPointer<kit::Label> labelResetPassword_;
    QPointer<kit::View> viewSignUpButtons_;
    QPointer<SocialConnectButton> buttonSignUpWithEmail_;
    QPointer<kit::Label> labelSecondSeparatorText_;
    QPointer<SocialConnectButton> buttonSignUpFacebook_;
    QPointer<SocialConnectButton> buttonSignUpGoogle_;
    QPointer<kit::View> viewSignUp_;
    QPointer<kit::TapGestureRecognizer> tapRecognizer_;
    QList<QPointer<kit::View>> hideViews_;
    QList<QPointer<kit::Label>> labelsFontRegular_;
    QList<QPointer<kit::Button>> buttonsFontRegular_;
    QList<QPointer<kit::Button>> buttonsFontLight_;
};
