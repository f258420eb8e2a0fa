/*
 * Runs the sign-up form in three steps, name, e-mail and password with its confirmation, which lie
 * side by side in a scroll view. The continue button, the return key and canContinueToNextStep()
 * all lead to animateProgressForward(), which checks the input of stage_, moves its text into the
 * user card, advances the stepper and scrolls on. At the third stage signUpNow() checks everything
 * again and hands the data to UserManager. Success closes the surrounding account screen and then
 * tells the delegate. stage_ counts from 1, while the stepper's taps and selection count from 0.
 */
#include "server/screens/SignUpViewController.h"

#include "server/SignUpUser.h"
#include "server/UserManager.h"
#include "server/screens/AccountViewController.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/controls/SuccessView.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ImageIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/screens/ActionSheet.h"
#include "kit/screens/ImagePicker.h"

namespace {
using ScreenResources::text;
bool isEmptyInput(const FormInputView *input) { return input->textField()->text().isEmpty(); }
} // namespace

SignUpViewController::SignUpViewController()
{
    scrollAnimationDuration_ = IOUtilitiesGlobals::getValueByDeviceForPhone(0.3);
}

// The inputs, stepper and scroll view may outlive this object, so each must forget it as delegate
// or it would call a destroyed form. Any of them may also be gone already, hence the null checks.
SignUpViewController::~SignUpViewController()
{
    for (FormInputView *input : textFields_)
        if (input)
            input->setDelegate(nullptr);
    if (viewStepper_)
        viewStepper_->setDelegate(nullptr);
    if (scrollViewContent_)
        scrollViewContent_->setDelegate(nullptr);
}

void SignUpViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    viewStepper_->initWithFrame(viewStepper_->frame(), ARBSegmentView::kStepCount, IOUtilitiesGlobals::getValueByDeviceForPad(6, 4));
    viewStepper_->setDelegate(this);
    isStageCorrect_ = false;
    layout();
    // Set after layout() and before the view appears, because viewWillAppear() scrolls only for a
    // stage above 0.
    stage_ = 1;
    scrollViewContent_->setContentSize(viewContent_->bounds().size());
    scrollViewContent_->setDelegate(this);
    updateTexts();
}

// Meant to run once, from viewDidLoad(): the shifts at the end are relative to the current frames,
// so a second run would lift the views again.
void SignUpViewController::layout()
{
    IOUtilities::setRoundedWithRadius(imageViewProfilePicture_, imageViewProfilePicture_->bounds().width() / 2);
    imageViewProfilePicture_->setClipsToBounds(true);
    IOUtilities::setRoundedWithRadius(buttonSelectProfilePicture_, buttonSelectProfilePicture_->bounds().width() / 2);
    buttonSelectProfilePicture_->setClipsToBounds(true);

    // The first three inputs show a Next key and the confirmation shows Done, though
    // formInputViewShouldReturn() sends them all through the same step forward.
    for (FormInputView *input : {formInputName_.data(), formInputEmail_.data(), formInputPassword_.data()})
        input->textField()->setReturnKeyType(kit::TextInputTraits::ReturnKeyType::Next);
    formInputCheckPassword_->textField()->setReturnKeyType(kit::TextInputTraits::ReturnKeyType::Done);
    // Links the confirmation to the password input, so that the two can be compared.
    formInputCheckPassword_->setPasswordView(formInputPassword_);
    for (FormInputView *input : textFields_)
        input->setDelegate(this);
    buttonContinue_->layer()->setCornerRadius(4);
    // The form starts empty, so the button starts disabled, and without a visible fade.
    kit::View::performWithoutAnimation([this] { AccountViewController::disableButton(buttonContinue_); });

    // Lifts the views to fit the short screen. An input that is in both lists rises by the sum of
    // the two amounts.
    if (IOUtilitiesGlobals::isPhone4()) {
        auto rise = [](kit::View *view, double by) { view->setFrame(view->frame().translated(0, -by)); };
        for (FormInputView *input : textFields_)
            rise(input, kPhone4InputsRise);
        for (FormInputView *input : passwordTextFields_)
            rise(input, kPhone4PasswordRise);
        rise(viewStepper_, kPhone4StepperRise);
        rise(buttonContinue_, kPhone4ContinueRise);
        rise(continueButtonShadowLayer_, kPhone4ContinueRise);
    }
}

void SignUpViewController::updateTexts()
{
    labelName_->setText(text("CREATE_PROFILE_NAME"));
    labelEmail_->setText(text("ACCOUNT_EMAIL_ADDRESS"));
    labelCreatePassword_->setText(text("ACCOUNT_CREATE_PASSWORD"));
    buttonContinue_->setTitle(text("MAINLESSON_UI_CONTINUE"));
    formInputCheckPassword_->textField()->setPlaceholder(text("CHANGE_PASSWORD_POPUP_CONFIRM_PASSWORD"));
    formInputCheckPassword_->setLabelFeedbackText(text("CHANGE_PASSWORD_POPUP_MATCH"));
}

// Puts the scroll view back on the current stage without visible movement, for instance when the
// form appears again after another screen.
void SignUpViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    if (stage_ > 0)
        kit::View::performWithoutAnimation([this] { scrollToStage(stage_); });
}

// The focus goes to the name input whatever the stage is. The result is false if that input is
// missing or declines.
bool SignUpViewController::becomeFirstResponder() { return formInputName_ && formInputName_->becomeFirstResponder(); }

// Only an input that holds the focus is asked to give it up. The result is true even when none
// did.
bool SignUpViewController::resignFirstResponder()
{
    for (FormInputView *input : textFields_)
        if (input && input->textField()->isFirstResponder())
            input->resignFirstResponder();
    return true;
}

// Any stage other than 1 or 2 yields the password input; the confirmation is never returned.
FormInputView *SignUpViewController::inputOfStage(int stage) const
{
    switch (stage) {
    case 1: return formInputName_;
    case 2: return formInputEmail_;
    default: return formInputPassword_;
    }
}

void SignUpViewController::setContinueEnabled(bool enabled) { AccountViewController::setButtonEnabled(buttonContinue_, enabled); }

// Each stage takes a third of the content: with a width of 960, stage 2 lies at 320 and stage 3 at
// 640. The scroll view's bounds are animated directly, and scrollViewDidScroll() is called at the
// end so that the stage's input gets the focus. An interrupted animation skips that call.
void SignUpViewController::scrollToStage(int stage)
{
    const QPointF offset((stage - 1) * viewContent_->bounds().width() / 3, 0);
    const QPointer<kit::ScrollView> scroll(scrollViewContent_);
    kit::View::animateWithDuration(
        scrollAnimationDuration_, [scroll, offset] { scroll->setBounds(QRectF(offset, scroll->bounds().size())); },
        [this, scroll](bool finished) {
            if (scroll && finished)
                scrollViewDidScroll(scroll);
        });
}

// ---- Steps ---------------------------------------------------------------------------------------

void SignUpViewController::onButtonContinueTap() { animateProgressForward(); }

// This is more than a question: it performs the step, with its animations and focus changes, and
// then reports whether the check passed. The flag covers stages 1 and 2; at stage 3 the call
// starts the sign-up and leaves the flag as it was.
bool SignUpViewController::canContinueToNextStep()
{
    animateProgressForward();
    return isStageCorrect_;
}

// A failed check returns early and leaves stage_ unchanged, with the focus back in the input at
// fault. A passed check of stage 1 or 2 reaches the shared end, which moves the stepper and the
// page. Stage 3 returns before it, so stage_ can't grow past 3 here.
void SignUpViewController::animateProgressForward()
{
    resignFirstResponder();
    if (stage_ == 1) {
        if (!formInputName_->isValid()) {
            isStageCorrect_ = false;
            formInputName_->becomeFirstResponder();
            setContinueEnabled(false);
            return;
        }
        movePictureAside();
        animateNameIntoCard();
        isStageCorrect_ = true;
        // Taking the focus can enable the button through formInputViewDidFocus(), so the check for
        // an empty e-mail comes after it. An e-mail typed on an earlier visit leaves the button as
        // it is.
        formInputEmail_->becomeFirstResponder();
        if (isEmptyInput(formInputEmail_))
            setContinueEnabled(false);
    } else if (stage_ == 2) {
        if (!formInputEmail_->isValid()) {
            isStageCorrect_ = false;
            formInputEmail_->becomeFirstResponder();
            return;
        }
        isStageCorrect_ = true;
        animateEmailIntoCard();
        formInputPassword_->becomeFirstResponder();
        // The password stage needs two valid inputs, so after a step back and forth the button is
        // enabled at once only if both still hold.
        setContinueEnabled(formInputPassword_->isValid() && formInputCheckPassword_->isValid());
    } else {
        signUpNow();
        return;
    }
    // The stepper gets the number of the stage just finished, so this must come before the
    // increment: 1 after the name, 2 after the e-mail.
    viewStepper_->completeStepAtIndex(stage_);
    ++stage_;
    scrollToStage(stage_);
}

void SignUpViewController::signUpNow()
{
    // All four inputs are checked again, because a tap on the stepper can change the stage without
    // checking the one being left.
    const bool allValid = formInputPassword_->isValid() && formInputCheckPassword_->isValid() && formInputName_->isValid() &&
                          formInputEmail_->isValid();
    if (!allValid) {
        setContinueEnabled(false);
        if (formInputEmail_->isValid())
            formInputCheckPassword_->becomeFirstResponder();
        return;
    }
    // The data goes into a member, not a local, since its address is handed to a request whose
    // answer comes through callbacks after this method may have returned.
    SignUpUser &user = signUpUser_;
    user.setName(formInputName_->textField()->text());
    user.setEmail(formInputEmail_->textField()->text());
    // Without a chosen photo these bytes are empty, and the sign-up goes ahead all the same.
    user.setProfilePicture(profilePictureData_);
    user.setPassword(formInputPassword_->textField()->text());
    user.setPasswordConfirmation(formInputCheckPassword_->textField()->text());
    // Keeps a second tap on the button from starting another request while this one runs. The
    // failure handler enables it again.
    kit::View::performWithoutAnimation([this] { setContinueEnabled(false); });
    const QPointer<SignUpViewController> self(this);
    UserManager::sharedManager().signUpWithDoviriFromViewController(
        this, &user,
        [self] {
            if (self)
                self->showSuccessThenClose();
        },
        [self](const QString &key, const std::optional<RequestError> &) {
            // The alert is shown even if the form has gone in the meantime; only the button needs
            // the form to be alive.
            KVXUtilities::alertViewWithLocalizedMessage(key)->show();
            if (self)
                self->setContinueEnabled(true);
        });
}

// Waits for the success view to finish before closing, and does nothing more if the form was
// destroyed while it was showing.
void SignUpViewController::showSuccessThenClose()
{
    const QPointer<SignUpViewController> self(this);
    SuccessView::showIn(view(), [self](bool) {
        if (!self)
            return;
        // The account screen closes; this form goes with it.
        kit::ViewController *account = self->parentViewController() ? self->parentViewController() : self.data();
        // Copied before the dismissal, which may destroy this form. The delegate is told only
        // after the screen has closed, and only if it still exists.
        WeakDelegate<AccountViewControllerDelegate> delegate = self->delegate_;
        account->dismissViewController(true, [delegate] {
            if (AccountViewControllerDelegate *target = delegate.get())
                target->didSignUp();
        });
    });
}

// Turns the stepper's index into a stage, so index 2 becomes stage 3. Nothing is validated on the
// way, which is why signUpNow() checks every input.
void SignUpViewController::didTapButtonAtIndex(int index)
{
    stage_ = index + 1;
    fadeCardForStage(stage_);
    if (stage_ == 3)
        setContinueEnabled(formInputPassword_->isValid() && formInputCheckPassword_->isValid());
    scrollToStage(stage_);
}

// Does nothing at the first stage. From stage 3 it goes to stage 2 and gives the stepper index 1;
// the typed texts stay in place.
void SignUpViewController::stepBack()
{
    if (stage_ <= 1)
        return;
    --stage_;
    fadeCardForStage(stage_);
    scrollToStage(stage_);
    viewStepper_->updateSelectedStepIndex(stage_ - 1);
}

// Only the short phone hides the card, at the password stage, where its inputs are raised. The
// exact comparison of alphas works because the form sets only 0 and 1, and it avoids animating to
// a value already reached.
void SignUpViewController::fadeCardForStage(int stage)
{
    if (!IOUtilitiesGlobals::isPhone4())
        return;
    const QPointer<kit::View> card(viewUserWrapper_);
    const double alpha = stage == 3 ? 0 : 1;
    if (card->alpha() == alpha)
        return;
    kit::View::animateWithDuration(kPictureAnimationDuration, [card, alpha] {
        if (card)
            card->setAlpha(alpha);
    });
}

// Returns the form to its first stage for another use. Each input is drawn as correct after being
// emptied, so that no error is left showing on a blank form.
void SignUpViewController::reset()
{
    for (FormInputView *input : textFields_) {
        input->setText(QString());
        input->drawCorrect();
    }
    scrollToStage(1);
    const QPointer<SignUpViewController> self(this);
    kit::View::animateWithDuration(kPictureAnimationDuration, [self] {
        if (self)
            self->viewAccountPicture_->setFrame(self->pictureCentredFrame_);
    });
    stage_ = 1;
    isStageCorrect_ = false;
    // The labels are emptied, not deleted. The same name typed again then differs from the label
    // and flies into the card anew, and the empty e-mail tells animateNameIntoCard() to centre the
    // name.
    for (kit::Label *label : {labelUserName_.data(), labelUserEmail_.data()})
        if (label)
            label->setText(QString());
    viewStepper_->reset();
    // Brings back the card that fadeCardForStage() may have hidden at the password stage.
    viewUserWrapper_->setAlpha(1);
    kit::View::performWithoutAnimation([this] { setContinueEnabled(false); });
}

// ---- The card ------------------------------------------------------------------------------------

void SignUpViewController::movePictureAside()
{
    kit::ImageView *picture = viewAccountPicture_;
    kit::View::transitionWithView(picture, kPictureAnimationDuration, kit::AnimationOption::TransitionCrossDissolve, [picture] {
        picture->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("added-picture"))));
    });
    // Only the left edge changes, and to a fixed value, so leaving stage 1 a second time doesn't
    // push the picture further. reset() moves it back to the centre.
    QRectF frame = picture->frame();
    frame.moveLeft(IOUtilitiesGlobals::getValueByDeviceForPad(20, 7));
    const QPointer<kit::ImageView> target(picture);
    kit::View::animateWithDuration(kPictureAnimationDuration, [target, frame] {
        if (target)
            target->setFrame(frame);
    });
}

// Makes a copy of the input's text lying exactly over it, in the coordinates of the whole view, so
// it stays put while the pages scroll. It must be made before scrollToStage(), while the input is
// still at its visible place.
kit::Label *SignUpViewController::makeFlyingLabel(FormInputView *input, double alpha)
{
    kit::TextField *field = input->textField();
    auto *label = new kit::Label(field->convertRect(field->bounds(), view()));
    label->setText(field->text());
    label->setFont(field->font());
    label->setTextColor(field->textColor());
    label->setAlpha(alpha);
    view()->addSubview(label);
    return label;
}

// An unchanged name keeps its label. A changed one replaces the old label, whose frame is
// remembered first as a possible target for the new one.
void SignUpViewController::animateNameIntoCard()
{
    const QString name = formInputName_->textField()->text();
    if (labelUserName_ && labelUserName_->text() == name)
        return;
    QRectF target;
    if (labelUserName_) {
        target = labelUserName_->frame();
        labelUserName_->removeFromSuperview();
        delete labelUserName_.data();
    }
    kit::Label *label = makeFlyingLabel(formInputName_, 1);
    labelUserName_ = label;
    const QRectF card = viewUserWrapper_->frame();
    // The text starts to the right of the picture. With the card at 10, a picture 50 wide and a
    // gap of 24, it starts at 84 and ends 8 before the card's right edge.
    const double x = card.left() + viewAccountPicture_->bounds().width() + IOUtilitiesGlobals::getValueByDeviceForPad(44, 24);
    const double height = label->frame().height();
    // With an e-mail in the card the name returns to the place it had above it.
    const bool beside = labelUserEmail_ && !labelUserEmail_->text().isEmpty();
    // Without an e-mail in the card, or without an earlier name label, the name is centred
    // vertically: a card centred at 100 and a label 20 high give a top of 90.
    if (!beside || target.isNull())
        target = QRectF(x, card.center().y() - height / 2, card.right() - x - 8, height);
    const QPointer<kit::Label> flying(label);
    kit::View::animateWithDuration(kCardAnimationDuration, [flying, target] {
        if (flying)
            flying->setFrame(target);
    });
}

// Works like the name's flight, but the label is half transparent, and the name moves up in the
// same animation to make room.
void SignUpViewController::animateEmailIntoCard()
{
    const QString email = formInputEmail_->textField()->text();
    if (labelUserEmail_ && labelUserEmail_->text() == email)
        return;
    if (labelUserEmail_) {
        labelUserEmail_->removeFromSuperview();
        delete labelUserEmail_.data();
    }
    kit::Label *label = makeFlyingLabel(formInputEmail_, 0.5);
    labelUserEmail_ = label;
    const QRectF card = viewUserWrapper_->frame();
    const double centreLine = card.center().y();
    const QPointer<kit::Label> name(labelUserName_), mail(label);
    kit::View::animateWithDuration(kCardAnimationDuration, [name, mail, centreLine, card] {
        if (!name || !mail)
            return;
        // The name is centred 5 above the card's middle and the e-mail 10 below it, both with the
        // same left edge. For a middle at 100 the centres are 95 and 110, so an e-mail label 20
        // high starts at 100.
        QRectF nameFrame = name->frame();
        nameFrame.moveCenter(QPointF(nameFrame.center().x(), centreLine - 5));
        name->setFrame(nameFrame);
        const double height = mail->frame().height();
        mail->setFrame(QRectF(nameFrame.left(), centreLine + 10 - height / 2, card.right() - nameFrame.left() - 8, height));
    });
    // The stage about to be entered is passed by number, because stage_ is still 2 at this point.
    if (IOUtilitiesGlobals::isPhone4())
        fadeCardForStage(3);
}

// ---- Inputs ---------------------------------------------------------------------------------------

void SignUpViewController::formInputView(FormInputView &view, int, bool)
{
    // An emptied input disables the button at any stage, before the rules for the single stages
    // are looked at.
    if (isEmptyInput(&view)) {
        setContinueEnabled(false);
        return;
    }
    // While typing, the two passwords are compared only by length: "abcd1" and "abcd2" both have 5
    // characters and enable the button. signUpNow() then asks both inputs whether they are valid.
    // At the other stages any text is enough, and animateProgressForward() does the checking.
    if (stage_ == 3)
        setContinueEnabled(formInputPassword_->textField()->text().size() == formInputCheckPassword_->textField()->text().size());
    else
        setContinueEnabled(true);
}

// The return key acts like the continue button. On the password input with an invalid
// confirmation, signUpNow() refuses and, if the e-mail is valid, puts the focus on the
// confirmation, so the key leads on to the next input.
void SignUpViewController::formInputViewShouldReturn(FormInputView &view)
{
    if (&view == formInputCheckPassword_.data())
        resignFirstResponder();
    animateProgressForward();
}

// Enables the button when the user returns to a name or e-mail that is already valid. It never
// disables it, and the password inputs are left to the other handlers.
void SignUpViewController::formInputViewDidFocus(FormInputView &view)
{
    if ((&view == formInputName_.data() || &view == formInputEmail_.data()) && view.isValid())
        setContinueEnabled(true);
}

void SignUpViewController::formInputViewDidLostFocus(FormInputView &) {}

void SignUpViewController::scrollViewDidScroll(kit::ScrollView *)
{
    // Only while the form is in view: a reset scrolls it back while it slides away.
    const auto *account = qobject_cast<const AccountViewController *>(parentViewController());
    if ((account && !account->isInSignUpScreen()) || !view()->window())
        return;
    // An input that already has the focus is left alone, so repeated scroll reports don't ask for
    // it again.
    if (FormInputView *input = inputOfStage(stage_); input && !input->textField()->isFirstResponder())
        input->becomeFirstResponder();
}

// ---- The photo ------------------------------------------------------------------------------------

void SignUpViewController::onButtonSelectProfilePicture()
{
    // Takes the focus from the inputs, and with it the keyboard, before the sheet comes up.
    resignFirstResponder();
    // Taking a photo is offered only where there is a camera; the indexes follow what is listed.
    const bool camera = kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceType::Camera);
    QStringList choices;
    if (camera)
        choices << text("ACCOUNT_TAKE_PHOTO");
    choices << text("ACCOUNT_CHOOSE_PHOTO");
    auto sheet = kit::ActionSheet::make(text("LESSON_P_TITLE"), text("MESSAGE_CANCEL"), QString(), choices);
    sheet->setTag(kPhotoSheetTag);
    // With a camera, index 0 takes a photo and 1 chooses one; without a camera, choosing is index
    // 0. Any other index, such as that of cancel, ends the handler without opening the picker.
    const int choosePhoto = camera ? 1 : 0;
    const QPointer<SignUpViewController> self(this);
    // The sheet holds its own handler, so a strong pointer in there would make the sheet keep
    // itself alive.
    const std::weak_ptr<kit::AlertView> weakSheet = sheet;
    sheet->setClickedHandler([self, weakSheet, camera, choosePhoto](int index) {
        const std::shared_ptr<kit::AlertView> clicked = weakSheet.lock();
        if (!self || !clicked || clicked->tag() != kPhotoSheetTag)
            return;
        kit::ImagePicker::SourceType source;
        if (camera && index == 0)
            source = kit::ImagePicker::SourceType::Camera;
        else if (index == choosePhoto)
            source = kit::ImagePicker::SourceType::PhotoLibrary;
        else
            return;
        kit::ImagePicker::shared().present(source, self, [self](const kit::Image &image, const QString &) {
            // The form may have been destroyed while the picker was open, and a null image leaves
            // the present picture as it is.
            if (self && !image.isNull())
                self->pictureChosen(image);
        });
    });
    sheet->show();
}

void SignUpViewController::pictureChosen(const kit::Image &image)
{
    // The picture shown and the bytes sent come from the same scaled image. Both are set only
    // after the encoding has succeeded, so they can't drift apart.
    const kit::Image scaled = IOUtilities::getImageScaledToMinimumSize(image, kPictureMinimumSize);
    const QByteArray jpeg = scaled.jpegData(1.0);
    // A picture that cannot be written as JPEG changes nothing.
    if (jpeg.isEmpty())
        return;
    imageViewProfilePicture_->setImage(scaled);
    profilePictureData_ = jpeg;
}
