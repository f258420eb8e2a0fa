/*
 * Runs the account screen on three flags: the tab shown, whether the log-in form is in reset mode,
 * and whether the sign-up form has slid in. Together they decide what the back button, the Return
 * key and the log-in button do. Taps lead to requests on UserManager, whose callbacks hold the
 * screen weakly because it may be gone when they arrive. A successful log-in ends in closeScreen,
 * which dismisses first and calls didLogIn afterwards. viewDidLoad has to run before the tab,
 * reset and slide steps, as it places the form and records the frame they return to.
 */
#include "server/screens/AccountViewController.h"

#include "server/LogInUser.h"
#include "server/UserManager.h"
#include "server/screens/SignUpViewController.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/controls/SuccessView.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/gestures/Touch.h"
#include "kit/screens/AlertView.h"
#include "kit/text/Keyboard.h"
#include "kit/text/TextField.h"

namespace {
using ScreenResources::text;
} // namespace

AccountViewController::AccountViewController()
{
    scrollAnimationDuration_ = IOUtilitiesGlobals::getValueByDeviceForPhone(0.3);
}

AccountViewController::~AccountViewController()
{
    // The keyboard observers capture a bare this, so they have to go before the object does.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    // The inputs may outlive this screen by a turn (deferred deletion): they must not call back.
    for (FormInputView *input : {formInputEmail_.data(), formInputPassword_.data()})
        if (input)
            input->setDelegate(nullptr);
}

// Success and failure share one weak holder of the delegate, so whichever callback runs finds null
// if the delegate has gone. The failure callback ignores its key and error: whatever the reason,
// the learner gets the account screen and sees no alert.
void AccountViewController::connectInDoviri(kit::ViewController *screen, AccountViewControllerDelegate *delegate, bool signUp)
{
    QPointer<kit::ViewController> self(screen);
    auto listener = std::make_shared<WeakDelegate<AccountViewControllerDelegate>>();
    listener->set(delegate);
    UserManager::sharedManager().logInWithSharedWebCredentialsFromViewController(
        screen,
        [self, listener] {
            if (!self)
                return;
            // Both pointers are tested again after the success mark, since the screen or the
            // delegate may go while it plays.
            SuccessView::showIn(self->view(), [self, listener](bool) {
                if (self && listener->get())
                    listener->get()->didLogIn();
            });
        },
        [self, listener, signUp](const QString &, const std::optional<RequestError> &) {
            if (self)
                presentOver(self, listener->get(), signUp);
        });
}

void AccountViewController::presentOver(kit::ViewController *screen, AccountViewControllerDelegate *delegate, bool signUp)
{
    screen->presentViewController(makeFor(delegate, signUp), true);
}

std::shared_ptr<AccountViewController> AccountViewController::makeFor(AccountViewControllerDelegate *delegate, bool signUp)
{
    auto account = std::make_shared<AccountViewController>();
    account->setDelegate(delegate);
    account->setSignUp(signUp);
    return account;
}

void AccountViewController::setDelegate(AccountViewControllerDelegate *delegate)
{
    delegate_.set(delegate);
    // Before viewDidLoad there is no sign-up form yet; the delegate is then kept in delegate_ and
    // handed over when the form is made.
    if (signUpViewController_)
        signUpViewController_->setDelegate(delegate);
}

void AccountViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    signUpViewController_ = std::make_shared<SignUpViewController>();
    signUpViewController_->setDelegate(delegate_.get());
    addChildViewController(signUpViewController_);

    updateTexts();
    buttonLogIn_->layer()->setCornerRadius(4);
    for (kit::Button *tab : {buttonViewControlLogIn_.data(), buttonViewControlSignUp_.data()})
        tab->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.2));
    buttonViewControlSignUp_->setAlpha(0.4);
    // setButtonEnabled acts on a change of state alone, so this call gives the disabled look to a
    // button that is still enabled.
    disableButton(buttonLogIn_);

    // The form waits one screen width to the right of the sign-up choices, clipped by its frame.
    const double width = view()->bounds().width();
    // On a view 320 wide the form's frame moves from x to x + 320. onSignUpTap takes the same
    // width off again, which brings it back to where the layout put it.
    viewSignUp_->setFrame(viewSignUp_->frame().translated(width, 0));
    viewSignUp_->setClipsToBounds(true);
    kit::View *form = signUpViewController_->view();
    form->setBackgroundColor(Qt::transparent);
    viewSignUp_->addSubview(form);
    // Last of the containment steps: the child is added first, then its view, and then it is told
    // of its parent.
    signUpViewController_->didMoveToParentViewController(this);

    labelResetPassword_->setAlpha(0);
    formInputEmail_->setDelegate(this);
    formInputPassword_->setDelegate(this);
    formInputEmail_->textField()->setReturnKeyType(kit::TextInputTraits::ReturnKeyType::Next);
    formInputPassword_->textField()->setReturnKeyType(kit::TextInputTraits::ReturnKeyType::Done);
    // Taken before a reset can move the input; animateResetPasswordClose needs this top edge to
    // put it back.
    emailOriginalFrame_ = formInputEmail_->frame();
    scrollViewContent_->setContentSize(viewContent_->bounds().size());
}

void AccountViewController::updateTexts()
{
    labelTitle_->setText(text("ACCOUNT_MY_ACCOUNT"));
    labelResetPassword_->setText(text("RESET_POPUP_PASSWORD"));
    labelFirstSeparatorText_->setText(text("SHARE_OR"));
    labelSecondSeparatorText_->setText(text("SHARE_OR"));
    buttonLogIn_->setTitle(text("LOGIN_POPUP_LOGIN"));
    buttonForgotPassword_->setTitle(text("LOGIN_POPUP_FORGOT"));
    buttonViewControlLogIn_->setTitle(text("LOGIN_POPUP_LOGIN"));
    buttonViewControlSignUp_->setTitle(text("ACCOUNT_SIGNUP"));
    buttonSignUpWithEmail_->setTitle(text("LOGIN_POPUP_EMAIL"));
    buttonFacebook_->setTitle(text("ACCOUNT_LOGIN_FACEBOOK"));
    buttonGoogle_->setTitle(text("ACCOUNT_LOGIN_GOOGLE"));
    buttonSignUpFacebook_->setTitle(text("ACCOUNT_SIGNUP_FACEBOOK"));
    buttonSignUpGoogle_->setTitle(text("ACCOUNT_SIGNUP_GOOGLE"));
}

void AccountViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // Observed while on screen only (also after a screen presented over this one went away).
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    // Clearing first keeps a second appearance from registering the observers twice, which would
    // run each keyboard handler twice for one notice.
    center.removeObserver(this);
    center.addObserver(this, kit::Keyboard::WillShowNotification, [this](const kit::Notification &note) { keyboardWillShow(note.userInfo); });
    center.addObserver(this, kit::Keyboard::WillHideNotification, [this](const kit::Notification &note) { keyboardWillHide(note.userInfo); });
    // Runs at each appearance, so a screen made for sign-up returns to that tab even if the
    // learner had gone to log-in before something covered it. With the sign-up form slid in, the
    // tabs are left as they are.
    if (signUp_ && !isInSignUpScreen_) {
        isOnSignUpTab_ = true;
        selectTab(true, false);
    }
}

void AccountViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Buttons -------------------------------------------------------------------------------------

void AccountViewController::setButtonEnabled(kit::Button *button, bool enabled)
{
    // Also keeps the fade from starting again on each call from the inputs while the answer stays
    // the same.
    if (!button || button->isEnabled() == enabled)
        return;
    button->setEnabled(enabled);
    QPointer<kit::Button> target(button);
    kit::View::animateWithDuration(kButtonAnimationDuration, [target, enabled] {
        if (!target)
            return;
        target->setBackgroundColor(enabled ? enabledButtonColor() : disabledButtonColor());
    });
    // The title's colour goes with the state.
    button->setTitleColor(Qt::white, kit::Control::Normal);
    // Same colour as the disabled background, so title and button fade together.
    button->setTitleColor(disabledButtonColor(), kit::Control::Disabled);
}

void AccountViewController::enableButton(kit::Button *button) { setButtonEnabled(button, true); }

void AccountViewController::disableButton(kit::Button *button) { setButtonEnabled(button, false); }

bool AccountViewController::validateLogIn() const { return formInputEmail_->isValid() && formInputPassword_->isValid(); }

void AccountViewController::updateLogInButton()
{
    // A reset sends the e-mail alone, so the password has no say in that mode.
    setButtonEnabled(buttonLogIn_, reset_ ? formInputEmail_->isValid() : validateLogIn());
}

// Which input reported, and what it reported, does not matter: the button's state is worked out
// anew from the inputs.
void AccountViewController::formInputView(FormInputView &, int, bool) { updateLogInButton(); }

void AccountViewController::formInputViewShouldReturn(FormInputView &view)
{
    // Return in the e-mail leads on to the password, except in reset mode, where the e-mail is the
    // one text needed and editing ends.
    if (&view == formInputEmail_.data() && !reset_)
        formInputPassword_->becomeFirstResponder();
    else
        endEditing();
}

void AccountViewController::endEditing()
{
    // An input without the focus is skipped, so nothing is resigned twice.
    for (FormInputView *input : {formInputEmail_.data(), formInputPassword_.data()})
        if (input && input->textField()->isFirstResponder())
            input->resignFirstResponder();
    // The embedded form has inputs of its own; it is asked to let go of the keyboard only once its
    // view exists.
    if (signUpViewController_ && signUpViewController_->isViewLoaded())
        signUpViewController_->resignFirstResponder();
}

// ---- Log-in and reset ----------------------------------------------------------------------------

void AccountViewController::onButtonLogInTap()
{
    endEditing();
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    const QPointer<AccountViewController> self(this);
    // Captures nothing of the screen, so the alert can still be shown after the screen has closed.
    auto showError = [](const QString &key, const std::optional<RequestError> &) { KVXUtilities::alertViewWithLocalizedMessage(key)->show(); };
    if (reset_) {
        UserManager::sharedManager().resetPasswordInDoviriFromViewController(
            this, formInputEmail_->textField()->text(),
            [self] {
                // The form goes back to log-in if the screen is still there; the alert below is
                // shown either way, since the request has succeeded.
                if (self)
                    self->animateResetPasswordClose();
                // Titled with the app's success text.
                KVXUtilities::alertViewWithTitle(KVXUtilities::successAlertView()->message(), text("RESET_POPUP_CHECK_EMAIL"))->show();
            },
            showError);
        return;
    }
    // The button alone does not settle this: closing a reset gives it back the state it had
    // before, while the e-mail may have been edited in between. With an invalid input the tap does
    // nothing.
    if (!validateLogIn())
        return;
    logInUser_.setEmail(formInputEmail_->textField()->text());
    logInUser_.setPassword(formInputPassword_->textField()->text());
    UserManager::sharedManager().logInWithDoviriFromViewController(
        this, &logInUser_,
        [self] {
            if (self)
                self->showSuccessThenClose();
        },
        showError);
}

// The screen stays up until the success mark has finished; the dismissal and the delegate's call
// follow from its completion.
void AccountViewController::showSuccessThenClose()
{
    const QPointer<AccountViewController> self(this);
    SuccessView::showIn(view(), [self](bool) {
        if (self)
            self->closeScreen(true);
    });
}

void AccountViewController::closeScreen(bool thenDidLogIn)
{
    // A copy, because this screen may already be destroyed when the dismissal completes. It is
    // still weak, so a delegate that has gone is simply not called.
    WeakDelegate<AccountViewControllerDelegate> delegate = delegate_;
    dismissViewController(true, [delegate, thenDidLogIn] {
        if (thenDidLogIn)
            if (AccountViewControllerDelegate *target = delegate.get())
                target->didLogIn();
    });
}

void AccountViewController::onButtonForgotPasswordTap()
{
    reset_ = true;
    // Saved before the next line changes it. With a valid e-mail and an empty password the button
    // was disabled, becomes enabled for the reset, and goes back to disabled when the reset
    // closes.
    buttonLogInOriginalEnabled_ = buttonLogIn_->isEnabled();
    setButtonEnabled(buttonLogIn_, formInputEmail_->isValid());
    const QPointer<AccountViewController> self(this);
    QRectF emailFrame = formInputEmail_->frame();
    // Only the top edge moves: with the label at y 100 the input goes to y 102, over the label's
    // place, while its x and size stay.
    emailFrame.moveTop(labelResetPassword_->frame().top() + 2);
    kit::View::animateWithDuration(
        kResetAnimationDuration,
        [self, emailFrame] {
            self->buttonLogIn_->setTitle(text("RESET_POPUP_PASSWORD"));
            self->formInputEmail_->setFrame(emailFrame);
            for (kit::View *view : self->hideViews_)
                if (view)
                    view->setAlpha(0);
        },
        [self](bool) {
            if (!self)
                return;
            // The learner may have changed tabs during the animation; the focus must not go to an
            // input on the page that is now out of sight.
            if (!self->isOnSignUpTab_)
                self->formInputEmail_->becomeFirstResponder();
            // The label fades in as a second step, once the e-mail input has finished moving.
            kit::View::animateWithDuration(kResetAnimationDuration, [self] {
                if (self)
                    self->labelResetPassword_->setAlpha(1);
            });
        });
}

void AccountViewController::animateResetPasswordClose()
{
    // Cleared before the animations, so Return and the button check already follow the log-in
    // rules while the form is still moving back. The label fades out first, then the input, the
    // title and the other views return, which takes two steps of 0.3 s.
    reset_ = false;
    const QPointer<AccountViewController> self(this);
    kit::View::animateWithDuration(
        kResetAnimationDuration, [self] { self->labelResetPassword_->setAlpha(0); },
        [self](bool) {
            if (!self)
                return;
            QRectF emailFrame = self->formInputEmail_->frame();
            // Takes just the top from the saved frame; x and size are those the input has now.
            emailFrame.moveTop(self->emailOriginalFrame_.top());
            kit::View::animateWithDuration(
                kResetAnimationDuration,
                [self, emailFrame] {
                    self->buttonLogIn_->setTitle(text("LOGIN_POPUP_LOGIN"));
                    // Read when this second step runs, not when the reset was closed, so a value
                    // that onButtonControlSignUpTap stores in the meantime counts.
                    setButtonEnabled(self->buttonLogIn_, self->buttonLogInOriginalEnabled_);
                    self->formInputEmail_->setFrame(emailFrame);
                    for (kit::View *view : self->hideViews_)
                        if (view)
                            view->setAlpha(1);
                },
                [self](bool) {
                    if (self && !self->isOnSignUpTab_)
                        self->formInputPassword_->becomeFirstResponder();
                });
        });
}

// ---- Tabs and the sign-up form -------------------------------------------------------------------

void AccountViewController::selectTab(bool signUpTab, bool animated)
{
    kit::Button *selected = signUpTab ? buttonViewControlSignUp_ : buttonViewControlLogIn_;
    kit::Button *other = signUpTab ? buttonViewControlLogIn_ : buttonViewControlSignUp_;
    // The content holds two pages side by side, each half its width: with content 640 wide the
    // sign-up page starts at x 320 and the log-in page at 0.
    const QPointF offset(signUpTab ? viewContent_->bounds().width() / 2 : 0, 0);
    const QPointer<AccountViewController> self(this);
    const QPointer<kit::Button> on(selected), off(other);
    auto changes = [self, on, off, offset] {
        if (!self || !on || !off)
            return;
        QPointF lineCentre = self->imageViewWhiteLine_->center();
        lineCentre.setX(on->center().x());
        self->imageViewWhiteLine_->setCenter(lineCentre);
        on->setAlpha(1);
        off->setAlpha(0.4);
        // Moving the origin of the bounds scrolls the content; the size stays the same. The tab
        // flag is not touched here, so callers set it themselves.
        self->scrollViewContent_->setBounds(QRectF(offset, self->scrollViewContent_->bounds().size()));
    };
    if (animated)
        kit::View::animateWithDuration(scrollAnimationDuration_, changes);
    else
        kit::View::performWithoutAnimation(changes);
}

void AccountViewController::onButtonControlLogInTap()
{
    isOnSignUpTab_ = false;
    selectTab(false, true);
}

void AccountViewController::onButtonControlSignUpTap()
{
    // Set before the reset is closed: the end of that animation reads it and then leaves the
    // password without the focus, so no keyboard rises over the sign-up tab.
    isOnSignUpTab_ = true;
    for (FormInputView *input : {formInputEmail_.data(), formInputPassword_.data()}) {
        input->setText(QString());
        input->drawCorrect();
    }
    // The state to come back to belongs to the texts just emptied.
    buttonLogInOriginalEnabled_ = false;
    // In reset mode the closing animation disables the button from the state stored just above;
    // otherwise the emptied inputs are checked at once.
    if (reset_)
        animateResetPasswordClose();
    else
        updateLogInButton();
    selectTab(true, true);
    endEditing();
}

void AccountViewController::onSignUpTap()
{
    // Set at the start of the slide, so a back tap during it already counts as leaving the form.
    isInSignUpScreen_ = true;
    const double width = view()->bounds().width();
    const QPointer<AccountViewController> self(this);
    kit::View::animateWithDuration(
        scrollAnimationDuration_,
        [self, width] {
            // Tabs, sign-up buttons and form move left by one screen width together. The shift is
            // relative, so each slide in has to be matched by one slide out in onBackButtonTap.
            for (kit::View *view : {self->viewTabControl_.data(), self->viewSignUp_.data(), self->viewSignUpButtons_.data()})
                view->setFrame(view->frame().translated(-width, 0));
        },
        [self](bool) {
            // Tested again, as the learner may have gone back before the slide ended; the keyboard
            // would then open for a form that is out of sight.
            if (self && self->isInSignUpScreen_)
                self->signUpViewController_->becomeFirstResponder();
        });
}

void AccountViewController::onBackButtonTap()
{
    // Back undoes the innermost level first: a step of the sign-up form, then the form itself,
    // then reset mode, and at last the screen. From the third step of the form, two taps lead to
    // its first step and one more slides it out.
    if (isInSignUpScreen_) {
        if (!signUpViewController_->isOnFirstStep()) {
            signUpViewController_->stepBack();
            return;
        }
        // The focus is given up before the form slides away, so the keyboard does not stay behind
        // for a hidden input.
        signUpViewController_->resignFirstResponder();
        const double width = view()->bounds().width();
        const QPointer<AccountViewController> self(this);
        kit::View::animateWithDuration(scrollAnimationDuration_, [self, width] {
            for (kit::View *view : {self->viewTabControl_.data(), self->viewSignUp_.data(), self->viewSignUpButtons_.data()})
                view->setFrame(view->frame().translated(width, 0));
        });
        // Follows the start of the slide without waiting for its end; the form is back at its
        // beginning for the next onSignUpTap.
        signUpViewController_->reset();
        isInSignUpScreen_ = false;
        return;
    }
    if (reset_) {
        animateResetPasswordClose();
        return;
    }
    endEditing();
    // False leaves the delegate uncalled: the learner went back without logging in.
    closeScreen(false);
}

// ---- Facebook and Google -------------------------------------------------------------------------

void AccountViewController::onButtonLogInFacebookTap()
{
    // Unlike the e-mail log-in, success closes the screen directly, without the success mark, and
    // then tells the delegate.
    const QPointer<AccountViewController> self(this);
    UserManager::sharedManager().logInWithFacebookFromViewController(this, [self] {
        if (self)
            self->closeScreen(true);
    });
}

void AccountViewController::onButtonLogInGoogleTap()
{
    const QPointer<AccountViewController> self(this);
    UserManager::sharedManager().logInWithGoogleFromViewController(this, [self] {
        if (self)
            self->closeScreen(true);
    });
}

// Sign-up with Facebook or Google makes the same request as log-in, from the other tab.
void AccountViewController::onSignUpFacebookTap() { onButtonLogInFacebookTap(); }

void AccountViewController::onSignUpGoogleTap() { onButtonLogInGoogleTap(); }

// ---- Keyboard ------------------------------------------------------------------------------------

void AccountViewController::keyboardWillShow(const QVariantMap &userInfo)
{
    // The notice can come several times while the keyboard is up; one recognizer is enough until
    // keyboardWillHide removes it.
    if (!tapRecognizer_) {
        auto *tap = new kit::TapGestureRecognizer([this](kit::GestureRecognizer &) { endEditing(); });
        // Touches still reach the views below, so a tap on a button both ends editing and presses
        // the button.
        tap->setCancelsTouchesInView(false);
        tap->setDelegate(this);
        view()->addGestureRecognizer(tap);
        tapRecognizer_ = tap;
    }
    // The keyboard is announced again each time focus moves between inputs: rise only once.
    if (IOUtilitiesGlobals::isPhone4() && !isOnSignUpTab_ && !shiftedForKeyboard_) {
        shiftedForKeyboard_ = true;
        // Up by 88 here and down by 88 in keyboardWillHide, over the keyboard's own duration.
        // Without that entry in the notice the duration is 0.
        moveViewForKeyboard(-kPhone4KeyboardShift, userInfo.value(kit::Keyboard::AnimationDurationKey).toDouble());
    }
}

void AccountViewController::keyboardWillHide(const QVariantMap &userInfo)
{
    if (tapRecognizer_) {
        view()->removeGestureRecognizer(tapRecognizer_);
        tapRecognizer_ = nullptr;
    }
    // Also when the learner changed tabs meanwhile: the screen never stays up.
    if (shiftedForKeyboard_) {
        shiftedForKeyboard_ = false;
        moveViewForKeyboard(kPhone4KeyboardShift, userInfo.value(kit::Keyboard::AnimationDurationKey).toDouble());
    }
}

// Moves the view relative to where it is, so two calls the same way would add up;
// shiftedForKeyboard_ keeps up and down in pairs.
void AccountViewController::moveViewForKeyboard(double by, double duration)
{
    const QPointer<kit::View> root = view();
    kit::View::animateWithDuration(duration, [root, by] {
        if (root)
            root->setFrame(root->frame().translated(0, by));
    });
}

bool AccountViewController::shouldReceiveTouch(kit::GestureRecognizer &, kit::Touch &touch)
{
    // The touch may land on a view inside a text field, so the parents are searched up to the
    // root. Refusing the touch there keeps endEditing from closing the keyboard as the learner
    // moves to that field.
    for (const kit::View *view = touch.view(); view; view = view->superview())
        if (qobject_cast<const kit::TextField *>(view))
            return false;
    return true;
}
