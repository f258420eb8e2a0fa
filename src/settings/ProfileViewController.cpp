// The profile screen's behaviour: its modes, the Save rules and the update, the keyboard and
// layout moves, the picture and the badges. The views are built in ProfileViewControllerLayout.cpp.

#include "settings/ProfileViewController.h"

#include "server/UpdateProfileUser.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "speech/AudioMng.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"
#include "toolkit/forms/FormInputFeedbackLabel.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/ImageIOUtilities.h"
#include "toolkit/labels/AttributedStringKVXUtilities.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/gestures/Touch.h"
#include "kit/screens/ActionSheet.h"
#include "kit/screens/ImagePicker.h"
#include "kit/text/Keyboard.h"
#include "kit/views/Window.h"

namespace {

// Save's background while it can be tapped. The disabled look is white at 5 % alpha, set in
// viewDidLoad and again in disableButton, so those two must stay alike.
const QColor kSaveEnabled(72, 136, 216);

const kit::AnimationOptions kEaseOut(kit::AnimationOption::CurveEaseOut);

// Null entries are skipped, so a list built from the screen's guarded pointers may contain a view
// that is already gone.
void setAlpha(const QList<kit::View *> &views, double alpha)
{
    for (kit::View *view : views)
        if (view)
            view->setAlpha(alpha);
}

} // namespace

ProfileViewController::ProfileViewController()
{
    // Pads scroll between the pages more slowly than phones: the value passed in is the phone's,
    // 0.3 s.
    scrollAnimationDuration_ = IOUtilitiesGlobals::getValueByDeviceForPhone(0.3);
    audioManager_ = &AudioMng::sharedInstance();
    userManager_ = &UserManager::sharedManager();
}

ProfileViewController::~ProfileViewController()
{
    // The observers' handlers capture a bare `this`, so they have to be removed before the object
    // goes. The call does nothing if viewWillDisappear has removed them already.
    removeKeyboardObservers();
    // The views may outlive the screen by a turn: they must not call back into it.
    for (FormInputView *form : {formInputViewName_.data(), formInputViewEmail_.data(), formInputViewCreateNewPassword_.data(),
                                formInputViewConfirmNewPassword_.data(), formInputViewPassword_.data(),
                                formInputViewNewPassword_.data(), formInputViewCheckPassword_.data()})
        if (form)
            form->setDelegate(nullptr);
    for (ConnectedSocialView *badge : {connectedSocialViewEmail_.data(), connectedSocialViewFacebook_.data(), connectedSocialViewGoogle_.data()})
        if (badge)
            badge->setDelegate(nullptr);
    if (tapRecognizer_)
        tapRecognizer_->setDelegate(nullptr);
}

// ---- Loading ---------------------------------------------------------------------------------------

void ProfileViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    // Creates the views, so it comes before every line here that dereferences one.
    loadLayout();
    // These two frames are taken once, before any keyboard or sign-up move. Later animations
    // compute their targets from them instead of from the current frames, so repeated moves do not
    // add up.
    scrollViewOriginalRect_ = scrollViewContent_->frame();
    viewSignUpPasswordFieldsOriginalRect_ = viewSignUpPasswordFields_->frame();
    setUpFields();

    // The sign-up fields start both clear and hidden. animateAppearForSignUp first unhides them
    // and then fades the alpha from 0 to 1; without the zero here there would be nothing to fade
    // the first time.
    labelPassword_->setAlpha(0);
    formInputViewCreateNewPassword_->setAlpha(0);
    formInputViewConfirmNewPassword_->setAlpha(0);
    labelPassword_->setHidden(true);
    formInputViewCreateNewPassword_->setHidden(true);
    formInputViewConfirmNewPassword_->setHidden(true);

    for (ConnectedSocialView *badge : {connectedSocialViewEmail_.data(), connectedSocialViewFacebook_.data(), connectedSocialViewGoogle_.data()})
        badge->setDelegate(this);
    buttonSave_->layer()->setCornerRadius(4);
    buttonSave_->setTitleColor(IOUtilities::whiteColorWithAlpha(0.05));
    // What a disabled button's title shows (the normal colour is nearly clear).
    buttonSave_->setTitleColor(IOUtilities::whiteColorWithAlpha(0.35), kit::Control::Disabled);
    buttonSave_->setBackgroundColor(IOUtilities::whiteColorWithAlpha(0.05));
    // Must agree with the pale colours above: enableButton returns early for a button that is
    // already enabled, so a Save button left enabled here would never get its blue background.
    buttonSave_->setEnabled(false);

    // The two lists group views by typeface. Each label keeps the point size the layout gave it
    // and only the face changes, so the fonts have to be applied after loadLayout.
    labelsFontRegular_ = {labelName_, labelEmail_, labelPassword_};
    buttonsFontLight_ = {buttonChangePassword_, buttonSave_};
    labelTitle_->setFont(KVXUtilities::lightFontWithSize(labelTitle_->font().pointSizeF()));
    for (kit::Button *button : buttonsFontLight_)
        KVXUtilities::setLightFont(button);
    for (kit::Label *label : labelsFontRegular_)
        label->setFont(KVXUtilities::regularFontWithSize(label->font().pointSizeF()));
    updateViews();
}

void ProfileViewController::setUpFields()
{
    using ReturnKey = kit::TextInputTraits::ReturnKeyType;
    // The keys match formInputViewShouldReturn: a field marked Next hands the focus to another
    // password field, and one marked Done ends the editing. Change both together.
    const std::pair<FormInputView *, ReturnKey> returns[] = {
        {formInputViewName_, ReturnKey::Done},           {formInputViewEmail_, ReturnKey::Done},
        {formInputViewPassword_, ReturnKey::Next},       {formInputViewNewPassword_, ReturnKey::Next},
        {formInputViewCheckPassword_, ReturnKey::Done},  {formInputViewCreateNewPassword_, ReturnKey::Next},
        {formInputViewConfirmNewPassword_, ReturnKey::Done},
    };
    for (const auto &[form, key] : returns) {
        form->textField()->setReturnKeyType(key);
        form->setDelegate(this);
    }

    formInputViewPassword_->labelFeedback()->setText(MultiLang::localizedStringForKey(QStringLiteral("CHANGE_PASSWORD_POPUP_MINIMUM")));
    // The placeholder is set only when an attributed string could be made; otherwise the field
    // keeps the one it has.
    const auto placeholder = [](FormInputView *form, const char *key) {
        if (auto text = KVXUtilities::attributedStringWithText(MultiLang::localizedStringForKey(QString::fromLatin1(key))))
            form->textField()->setAttributedPlaceholder(*text);
    };
    placeholder(formInputViewNewPassword_, "SETTING_NEW_PASSWORD");
    placeholder(formInputViewCreateNewPassword_, "SETTING_NEW_PASSWORD");
    placeholder(formInputViewCheckPassword_, "CHANGE_PASSWORD_POPUP_CONFIRM");
    placeholder(formInputViewConfirmNewPassword_, "CHANGE_PASSWORD_POPUP_CONFIRM");
    formInputViewCheckPassword_->labelFeedback()->setText(MultiLang::localizedStringForKey(QStringLiteral("CHANGE_PASSWORD_POPUP_MATCH")));
    // Each confirmation field is paired with the field it repeats: the check field with the new
    // password of the change-password page, the confirm field with the one of sign-up.
    formInputViewCheckPassword_->setPasswordView(formInputViewNewPassword_);
    formInputViewConfirmNewPassword_->setPasswordView(formInputViewCreateNewPassword_);
}

void ProfileViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    // Also after the picker covered the screen, so Save follows the keyboard again.
    addKeyboardObservers();
}

void ProfileViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // Paired with viewWillAppear: while another screen covers this one, its keyboard must not move
    // the views here.
    removeKeyboardObservers();
}

// ---- From the current user -------------------------------------------------------------------------

void ProfileViewController::updateViews()
{
    // There may be no current user; name and e-mail then become empty strings. The two stored
    // values are also the baseline onButtonSaveTap compares the fields with, so they must be
    // refreshed after each successful save.
    User *user = userManager_->currentUser();
    currentName_ = user ? user->name() : QString();
    currentEmail_ = user ? user->email() : QString();
    KVXUtilities::loadProfilePictureForUser(imageViewProfilePicture_, user, 0);
    // Without a picture the placeholder itself says "add a picture".
    const bool hasPicture = user && (user->hasPicture() || !user->facebookId().isEmpty() || !user->googleId().isEmpty());
    // A picture picked but not yet saved counts too. With no picture on the account the icon is
    // hidden while saveImage_ is false and shown once it is true.
    imageViewEditPhoto_->setHidden(!hasPicture && !saveImage_);
    formInputViewName_->setText(currentName_);
    formInputViewEmail_->setText(currentEmail_);

    // Changing a password is offered only to an account with an e-mail log-in. Without one,
    // focusing the e-mail field starts sign-up mode instead, where a first password is set.
    if (!currentEmail_.isEmpty()) {
        connectedSocialViewEmail_->setConnected(true);
        buttonChangePassword_->setHidden(false);
    } else {
        buttonChangePassword_->setHidden(true);
    }
    if (user && !user->facebookId().isEmpty())
        connectedSocialViewFacebook_->setConnected(true);
    if (user && !user->googleId().isEmpty())
        connectedSocialViewGoogle_->setConnected(true);
    updateTexts();
}

void ProfileViewController::updateTexts()
{
    const auto text = [](const char *key) { return MultiLang::localizedStringForKey(QString::fromLatin1(key)); };
    labelTitle_->setText(text("ACCOUNT_MY_ACCOUNT"));
    labelName_->setText(text("CREATE_PROFILE_NAME"));
    labelEmail_->setText(text("LOGIN_POPUP_EMAIL"));
    labelPassword_->setText(text("LOGIN_POPUP_PASSWORD"));
    KVXUtilities::setNormalLocalizedText(buttonChangePassword_, QStringLiteral("CHANGE_PASSWORD_POPUP_TITLE"));
    KVXUtilities::setNormalLocalizedText(buttonSave_, QStringLiteral("SETTING_SAVE"));
}

// ---- Save rules ------------------------------------------------------------------------------------

void ProfileViewController::formInputView(FormInputView &, int, bool) { updateSaveButton(); }

// In change-password mode only the lengths are compared: two different entries of 8 characters
// enable Save, entries of 8 and 7 do not. Validity is judged on the tap, by gateAllowsSave.
// Sign-up asks for three valid fields at once, and on the plain profile page any reported edit
// enables the button.
void ProfileViewController::updateSaveButton()
{
    bool enable = true;
    if (backToCancel_) {
        const QString newPassword = formInputViewNewPassword_->textField()->text();
        const QString check = formInputViewCheckPassword_->textField()->text();
        enable = newPassword.length() == check.length() && !check.isEmpty();
    } else if (signUp_) {
        enable = formInputViewEmail_->isValid() && formInputViewCreateNewPassword_->isValid() && formInputViewConfirmNewPassword_->isValid();
    }
    if (enable)
        enableButton(buttonSave_);
    else
        disableButton(buttonSave_);
}

void ProfileViewController::enableButton(kit::Button *button)
{
    // Called after every edit, so an already enabled button is left alone; otherwise each
    // keystroke would start the fade again.
    if (!button || button->isEnabled())
        return;
    button->setEnabled(true);
    kit::View::animateWithDuration(kButtonFadeDuration, [button] {
        button->setTitleColor(Qt::white);
        button->setBackgroundColor(kSaveEnabled);
    });
}

void ProfileViewController::disableButton(kit::Button *button)
{
    if (!button || !button->isEnabled())
        return;
    // The state changes at once and only the colours fade, so a second tap during the 0.3 s finds
    // the button disabled.
    button->setEnabled(false);
    kit::View::animateWithDuration(kButtonFadeDuration, [button] {
        button->setTitleColor(IOUtilities::whiteColorWithAlpha(0.05));
        button->setBackgroundColor(IOUtilities::whiteColorWithAlpha(0.05));
    });
}

// ---- Modes -----------------------------------------------------------------------------------------

void ProfileViewController::formInputViewDidFocus(FormInputView &view)
{
    // Sign-up starts only when the account has no e-mail. For an account that has one, focusing
    // the same field is an ordinary edit.
    if (&view == formInputViewEmail_.data() && currentEmail_.isEmpty())
        enterSignUp();
}

// Sets the flag and moves nothing. keyboardWillShow reads it to choose the layout, so it has to be
// set before the keyboard comes up.
void ProfileViewController::enterSignUp() { signUp_ = true; }

void ProfileViewController::formInputViewShouldReturn(FormInputView &view)
{
    // Walks the password fields in page order: current, new, check on the change-password page;
    // new, confirm in sign-up. The last field of each chain, like the name and the e-mail, falls
    // to the final branch and closes the keyboard.
    if (&view == formInputViewPassword_.data())
        formInputViewNewPassword_->becomeFirstResponder();
    else if (&view == formInputViewNewPassword_.data())
        formInputViewCheckPassword_->becomeFirstResponder();
    else if (&view == formInputViewCreateNewPassword_.data())
        formInputViewConfirmNewPassword_->becomeFirstResponder();
    else
        view.resignFirstResponder();
}

void ProfileViewController::didTapAnywhere()
{
    // The sign-up animation runs in every mode. Outside sign-up it leads to the loaded layout,
    // which the views have already or are returning to, so no test of the mode is needed.
    endEditing();
    animateDissapearForSignUp(kSignUpLeaveDuration);
}

void ProfileViewController::endEditing()
{
    // Only the field that holds the focus is resigned, so the call is harmless when nothing is
    // being edited. The null test covers calls made while a view is gone.
    for (FormInputView *form : {formInputViewName_.data(), formInputViewEmail_.data(), formInputViewCreateNewPassword_.data(),
                                formInputViewConfirmNewPassword_.data(), formInputViewPassword_.data(),
                                formInputViewNewPassword_.data(), formInputViewCheckPassword_.data()})
        if (form && form->textField()->isFirstResponder())
            form->resignFirstResponder();
}

void ProfileViewController::onButtonChangePasswordTap()
{
    // The flag does more than its name says: it turns Back into a return to the first page,
    // selects the length rule for Save, and makes onButtonSaveTap send a password change.
    backToCancel_ = true;
    scrollToPage(1);
}

void ProfileViewController::onButtonBackTap()
{
    endEditing();
    // Back closes the screen only from the first page. On the change-password page it clears the
    // flag, scrolls back and empties the password fields, so a second tap is needed to leave.
    if (!backToCancel_) {
        dismissViewController(true);
        return;
    }
    backToCancel_ = false;
    scrollToPage(0);
    cancelChangePassword();
}

void ProfileViewController::scrollToPage(int page)
{
    kit::ScrollView *scroll = scrollViewContent_;
    // The content view is two pages wide, so half its width is one page. With a content width of
    // 640, page 1 gives an offset of 320 and page 0 gives 0.
    const QPointF offset(page * viewContent_->bounds().width() / 2, 0);
    kit::View::animateWithDuration(scrollAnimationDuration_, [scroll, offset] { scroll->setContentOffset(offset); });
}

void ProfileViewController::cancelChangePassword()
{
    // Drops what was typed and any error marks, so the page is blank when it is opened again.
    for (FormInputView *form : {formInputViewPassword_.data(), formInputViewNewPassword_.data(), formInputViewCheckPassword_.data()}) {
        form->setText(QString());
        form->drawCorrect();
    }
}

// ---- Keyboard --------------------------------------------------------------------------------------

void ProfileViewController::addKeyboardObservers()
{
    // The flag keeps one registration for each notification however often the screen appears; a
    // second one could make the handlers run twice for one keyboard.
    if (observingKeyboard_)
        return;
    observingKeyboard_ = true;
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::Keyboard::WillShowNotification, [this](const kit::Notification &note) { keyboardWillShow(note.userInfo); });
    center.addObserver(this, kit::Keyboard::WillHideNotification, [this](const kit::Notification &note) { keyboardWillHide(note.userInfo); });
}

void ProfileViewController::removeKeyboardObservers()
{
    if (!observingKeyboard_)
        return;
    observingKeyboard_ = false;
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    center.removeObserver(this, kit::Keyboard::WillShowNotification);
    center.removeObserver(this, kit::Keyboard::WillHideNotification);
}

void ProfileViewController::keyboardWillShow(const QVariantMap &info)
{
    if (!isViewLoaded())
        return;
    attachTapRecognizer();
    const double duration = info.value(kit::Keyboard::AnimationDurationKey).toDouble();
    // The reported frame is converted into this view's coordinates, and only its height is used.
    // With a view 568 high and a keyboard of 216, Save is placed above 352.
    const QRectF keyboard = view()->convertRectFrom(info.value(kit::Keyboard::FrameEndKey).toRectF(), nullptr);
    const double saveTop = saveButtonTopAbove(view()->bounds().height() - keyboard.height());
    kit::Button *save = buttonSave_;
    kit::View *backing = viewSaveBacking_;
    kit::Button *change = buttonChangePassword_;
    // Save and its backing get the same frame, and only the top changes, so the width and height
    // from the layout stay. The duration is the keyboard's own, which keeps the button moving
    // along with it.
    kit::View::animateWithDuration(duration, [save, backing, change, saveTop] {
        QRectF frame = save->frame();
        frame.moveTop(saveTop);
        save->setFrame(frame);
        backing->setFrame(frame);
        change->setAlpha(0);
    });
    const bool emailConnected = connectedSocialViewEmail_->isConnected();
    // The sign-up layout needs both the mode and an e-mail badge that is not yet connected. In the
    // other cases the fields stay where they are, except on the 3.5-inch phone, where the scroll
    // view has to rise.
    if (emailConnected || !signUp_) {
        if (IOUtilitiesGlobals::isPhone4())
            animateDissapearForPhone4(duration);
    } else {
        animateAppearForSignUp(duration);
    }
}

void ProfileViewController::keyboardWillHide(const QVariantMap &info)
{
    if (!isViewLoaded())
        return;
    detachTapRecognizer();
    const double duration = info.value(kit::Keyboard::AnimationDurationKey).toDouble();
    // Without a keyboard the view's own bottom is the limit, which takes Save back to its resting
    // place.
    const double saveTop = saveButtonTopAbove(view()->bounds().height());
    kit::Button *save = buttonSave_;
    kit::View *backing = viewSaveBacking_;
    kit::Button *change = buttonChangePassword_;
    kit::View::animateWithDuration(duration, [save, backing, change, saveTop] {
        QRectF frame = save->frame();
        frame.moveTop(saveTop);
        save->setFrame(frame);
        backing->setFrame(frame);
        change->setAlpha(1);
    });
    // Sign-up mode is deliberately not undone here. After Done in the confirm field the keyboard
    // goes but the password fields stay, so Save can still be tapped; only didTapAnywhere and
    // didSave lead out of the mode.
    if (!signUp_ && IOUtilitiesGlobals::isPhone4())
        animateAppearForPhone4(duration);
}

void ProfileViewController::attachTapRecognizer()
{
    // The keyboard notification can come again when the focus moves between fields, so a
    // recognizer already attached is kept.
    if (tapRecognizer_)
        return;
    auto *tap = new kit::TapGestureRecognizer([this](kit::GestureRecognizer &) { didTapAnywhere(); });
    tap->setDelegate(this);
    view()->addGestureRecognizer(tap);
    tapRecognizer_ = tap;
}

void ProfileViewController::detachTapRecognizer()
{
    if (tapRecognizer_ && isViewLoaded())
        view()->removeGestureRecognizer(tapRecognizer_);
    // Cleared even when there is no view to remove it from, so the next keyboard attaches a fresh
    // recognizer.
    tapRecognizer_ = nullptr;
}

// Climbs from the touched view to the root, because the touch may land on a view inside a field or
// button. Refusing a touch on Save matters most: otherwise didTapAnywhere would also run and leave
// sign-up mode while the save is being prepared.
bool ProfileViewController::shouldReceiveTouch(kit::GestureRecognizer &, kit::Touch &touch)
{
    // A tap into another field moves the editing there, and a button keeps its tap.
    for (const kit::View *hit = touch.view(); hit; hit = hit->superview())
        if (qobject_cast<const FormInputView *>(hit) || qobject_cast<const kit::Control *>(hit))
            return false;
    return true;
}

// ---- Layout animations -----------------------------------------------------------------------------

void ProfileViewController::animateDissapearForPhone4(double duration)
{
    // The frame to return to is the one of the loaded layout: the keyboard shows again for each
    // field the learner moves to, when the scroll view is already up.
    QRectF target = scrollViewOriginalRect_;
    // The top is taken from the picture, which is fading out: with the picture's top at 64 the
    // scroll view moves to 34, over the space the picture leaves.
    target.moveTop(viewProfilePicture_->frame().top() - 30);
    animatePhone4(duration, 0, target);
}

void ProfileViewController::animateAppearForPhone4(double duration) { animatePhone4(duration, 1, scrollViewOriginalRect_); }

void ProfileViewController::animatePhone4(double duration, double pictureAlpha, const QRectF &scrollFrame)
{
    kit::View *picture = viewProfilePicture_;
    kit::ScrollView *scroll = scrollViewContent_;
    const bool secondPage = backToCancel_;
    const double half = viewContent_->bounds().width() / 2;
    kit::View::animateWithDuration(duration, 0, kEaseOut, [picture, scroll, pictureAlpha, scrollFrame, secondPage, half] {
        picture->setAlpha(pictureAlpha);
        scroll->setFrame(scrollFrame);
        // On the change-password page the offset is set again together with the frame, so that
        // page stays in view while the scroll view moves.
        if (secondPage)
            scroll->setContentOffset(QPointF(half, 0));
    });
}

void ProfileViewController::animateAppearForSignUp(double duration)
{
    // Unhidden before the animation starts, since a hidden view would not show the fade. On the
    // 3.5-inch phone the password label is unhidden as well but keeps an alpha of 0.
    labelPassword_->setHidden(false);
    formInputViewCreateNewPassword_->setHidden(false);
    formInputViewConfirmNewPassword_->setHidden(false);
    const bool phone4 = IOUtilitiesGlobals::isPhone4();
    QRectF scrollTarget = scrollViewOriginalRect_;
    // With the picture's top at 100, the scroll view goes to 0, or to -35 on the 3.5-inch phone.
    // The name field and the social buttons fade out to make room.
    scrollTarget.moveTop(viewProfilePicture_->frame().top() - (phone4 ? kSignUpRisePhone4 : kSignUpRise));
    // From the loaded layout's frame, so that moving between the fields does not move them again.
    const QRectF fieldsTarget = viewSignUpPasswordFieldsOriginalRect_.translated(0, phone4 ? -30 : 0);
    const QList<kit::View *> fadeOut = {labelName_, formInputViewName_, viewSocialButtons_, viewProfilePicture_};
    const QList<kit::View *> fadeIn = {formInputViewCreateNewPassword_, formInputViewConfirmNewPassword_};
    kit::View *labelPassword = labelPassword_;
    kit::View *labelEmail = labelEmail_;
    kit::View *fields = viewSignUpPasswordFields_;
    kit::ScrollView *scroll = scrollViewContent_;
    kit::View::animateWithDuration(duration, 0, kEaseOut, [=] {
        setAlpha(fadeOut, 0);
        setAlpha(fadeIn, 1);
        // The 3.5-inch phone has no room for the labels, so both are faded out and the password
        // fields move up by 30 from their loaded position.
        if (phone4) {
            labelPassword->setAlpha(0);
            labelEmail->setAlpha(0);
            fields->setFrame(fieldsTarget);
        } else {
            labelPassword->setAlpha(1);
        }
        scroll->setFrame(scrollTarget);
    });
}

void ProfileViewController::animateDissapearForSignUp(double duration)
{
    // Switched off for the length of the animation; the completion below switches it on again, so
    // the two calls must stay paired.
    formInputViewEmail_->setShouldDraw(false);
    formInputViewCreateNewPassword_->drawCorrect();
    formInputViewConfirmNewPassword_->drawCorrect();
    const bool phone4 = IOUtilitiesGlobals::isPhone4();
    const QList<kit::View *> fadeIn = {labelName_, formInputViewName_, viewSocialButtons_, viewProfilePicture_};
    const QList<kit::View *> fadeOut = {labelPassword_, formInputViewCreateNewPassword_, formInputViewConfirmNewPassword_};
    kit::View *labelEmail = labelEmail_;
    kit::View *fields = viewSignUpPasswordFields_;
    kit::ScrollView *scroll = scrollViewContent_;
    const QRectF fieldsOriginal = viewSignUpPasswordFieldsOriginalRect_;
    const QRectF scrollOriginal = scrollViewOriginalRect_;
    const QPointer<ProfileViewController> self(this);
    // Frames and alphas go back to the loaded layout first. The completion then ends the mode and
    // hides the fields, because hiding them earlier would cut the fade short. Until it runs,
    // signUp_ is still true. It acts the same whatever its bool says, and the guarded pointer
    // covers a screen that has closed meanwhile.
    kit::View::animateWithDuration(
        duration, 0, kEaseOut,
        [=] {
            setAlpha(fadeIn, 1);
            setAlpha(fadeOut, 0);
            if (phone4) {
                fields->setFrame(fieldsOriginal);
                labelEmail->setAlpha(1);
            }
            scroll->setFrame(scrollOriginal);
        },
        [self](bool) {
            if (!self)
                return;
            self->signUp_ = false;
            self->formInputViewEmail_->setShouldDraw(true);
            self->labelPassword_->setHidden(true);
            self->formInputViewCreateNewPassword_->setHidden(true);
            self->formInputViewConfirmNewPassword_->setHidden(true);
        });
}

// ---- Photo -----------------------------------------------------------------------------------------

void ProfileViewController::onButtonProfilePictureTap()
{
    endEditing();
    const auto text = [](const char *key) { return MultiLang::localizedStringForKey(QString::fromLatin1(key)); };
    // Taking a photo is offered only where there is a camera; the indexes follow what is listed.
    const bool camera = kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceType::Camera);
    QStringList choices;
    if (camera)
        choices << text("ACCOUNT_TAKE_PHOTO");
    choices << text("ACCOUNT_CHOOSE_PHOTO");
    auto sheet = kit::ActionSheet::make(text("ACCOUNT_ADD_PHOTO"), text("MESSAGE_CANCEL"), QString(), choices);
    sheet->setTag(kPhotoSheetTag);
    // With a camera, index 0 takes a photo and 1 opens the library; without one, the library is
    // index 0. Any other index matches neither branch and changes nothing.
    const int choosePhoto = camera ? 1 : 0;
    const QPointer<ProfileViewController> self(this);
    sheet->setClickedHandler([self, camera, choosePhoto](int index) {
        if (!self)
            return;
        if (camera && index == 0)
            self->takePicture();
        else if (index == choosePhoto)
            self->selectPicture();
    });
    sheet->show();
}

void ProfileViewController::takePicture()
{
    const QPointer<ProfileViewController> self(this);
    // The image is handed on even after an error has been logged, because didPickImage ignores a
    // null image. The guarded pointer is needed since the picker is shared and may answer after
    // this screen has gone.
    kit::ImagePicker::shared().present(kit::ImagePicker::SourceType::Camera, this, [self](const kit::Image &image, const QString &error) {
        if (!error.isEmpty())
            qInfo("PROFILE: no photo taken: %s", qPrintable(error));
        if (self)
            self->didPickImage(image);
    });
}

void ProfileViewController::selectPicture()
{
    const QPointer<ProfileViewController> self(this);
    kit::ImagePicker::shared().present(kit::ImagePicker::SourceType::PhotoLibrary, this,
                                       [self](const kit::Image &image, const QString &error) {
                                           if (!error.isEmpty())
                                               qInfo("PROFILE: no picture picked: %s", qPrintable(error));
                                           if (self)
                                               self->didPickImage(image);
                                       });
}

void ProfileViewController::didPickImage(const kit::Image &image)
{
    // A cancel or an unreadable file changes nothing.
    if (image.isNull())
        return;
    const kit::Image scaled = IOUtilities::getImageScaledToMinimumSize(image, kPictureMinimumSide);
    // Encoded before any state is touched, so a picture that cannot be scaled or encoded leaves
    // the screen and the pending save as they were.
    const QByteArray jpeg = scaled.jpegData(1.0);
    if (scaled.isNull() || jpeg.isEmpty())
        return;
    saveImage_ = true;
    // Choosing a picture is not a field edit, so formInputView is not called for it and Save has
    // to be enabled here.
    enableButton(buttonSave_);
    imageViewProfilePicture_->setImage(scaled);
    imageViewEditPhoto_->setHidden(false);
    profilePictureData_ = jpeg;
}

// ---- Badges ----------------------------------------------------------------------------------------

void ProfileViewController::didTapConnectedSocialView(ConnectedSocialView &badge)
{
    if (badge.isConnected())
        return;
    const QPointer<ProfileViewController> self(this);
    const QPointer<ConnectedSocialView> tapped(&badge);
    // Shared by both social log-ins. updateViews reads the user again, then the tapped badge is
    // marked connected in any case, even if the user does not yet show the new id.
    const auto connected = [self, tapped] {
        if (!self)
            return;
        self->updateViews();
        if (tapped)
            tapped->setConnected(true);
        self->animateSuccessView();
    };
    switch (badge.connectedSocialViewType()) {
    case ConnectedSocialView::Google:
        userManager_->logInWithGoogleFromViewController(this, connected);
        break;
    case ConnectedSocialView::Facebook:
        userManager_->logInWithFacebookFromViewController(this, connected);
        break;
    default:
        // The e-mail badge has no outside log-in: it starts sign-up and focuses the e-mail field.
        // The mode is set before the focus so that keyboardWillShow already finds it.
        enterSignUp();
        formInputViewEmail_->becomeFirstResponder();
        break;
    }
}

// ---- Saving ----------------------------------------------------------------------------------------

bool ProfileViewController::gateAllowsSave() const
{
    // The order of the tests matters. The change-password page is judged by its own three fields
    // alone, so a faulty name or e-mail on the other page cannot block it.
    if (backToCancel_)
        return formInputViewPassword_->isValid() && formInputViewNewPassword_->isValid() && formInputViewCheckPassword_->isValid();
    // Applies only to an account that has an e-mail already; one with a social log-in alone may
    // leave the field empty and still save its name or picture.
    if (!currentEmail_.isEmpty() && !formInputViewEmail_->isValid())
        return false;
    if (signUp_)
        return formInputViewCreateNewPassword_->isValid() && formInputViewConfirmNewPassword_->isValid();
    return formInputViewName_->isValid();
}

void ProfileViewController::onButtonSaveTap()
{
    endEditing();
    UpdateProfileUser form;
    const QString name = formInputViewName_->textField()->text();
    // A value is sent only if it is valid, not empty and different from the stored one. If the
    // name is still "Ann", no name is put in the form.
    if (formInputViewName_->isValid() && !name.isEmpty() && name != currentName_)
        form.setName(name);
    const QString email = formInputViewEmail_->textField()->text();
    if (formInputViewEmail_->isValid() && !email.isEmpty() && email != currentEmail_)
        form.setEmail(email);
    if (saveImage_)
        form.setProfilePicture(profilePictureData_);

    // The scenario follows the mode, and only when that mode's fields are valid.
    if (signUp_ && formInputViewCreateNewPassword_->isValid() && formInputViewConfirmNewPassword_->isValid()) {
        form.setUpdateProfileScenario(UpdateProfileUser::SetupNative);
        form.setPassword(formInputViewCreateNewPassword_->textField()->text());
        form.setPasswordConfirmation(formInputViewConfirmNewPassword_->textField()->text());
    } else if (backToCancel_ && formInputViewPassword_->isValid() && formInputViewNewPassword_->isValid() &&
               formInputViewCheckPassword_->isValid()) {
        form.setUpdateProfileScenario(UpdateProfileUser::UpdatePassword);
        form.setOldPassword(formInputViewPassword_->textField()->text());
        form.setPassword(formInputViewNewPassword_->textField()->text());
        form.setPasswordConfirmation(formInputViewCheckPassword_->textField()->text());
    } else {
        // Also the scenario for saving just a name or a picture. A special mode with invalid
        // fields lands here too, but the gate below then stops the save.
        form.setUpdateProfileScenario(UpdateProfileUser::ChangeEmail);
    }

    // Nothing has been sent at this point. Save stays enabled, so the learner can correct the
    // field and tap again.
    if (!gateAllowsSave()) {
        qInfo("PROFILE: not saved: a field is not valid");
        return;
    }
    const QPointer<ProfileViewController> self(this);
    userManager_->updateProfileInDoviriFromViewController(
        this, &form,
        [self] {
            if (self)
                self->didSave();
        },
        [self](const QString &key, const std::optional<RequestError> &) {
            if (self)
                self->didFailToSave(key);
        });
}

void ProfileViewController::didSave()
{
    endEditing();
    animateDissapearForSignUp(kSignUpLeaveDuration);
    updateViews();
    // Comes after updateViews, so that an edit reported while the fields are refilled, if there is
    // one, cannot leave Save enabled with nothing to save.
    disableButton(buttonSave_);
    animateSuccessView();
}

void ProfileViewController::didFailToSave(const QString &messageKey)
{
    // The fields keep what was typed. The next edit runs updateSaveButton, which can enable Save
    // again for another try.
    disableButton(buttonSave_);
    KVXUtilities::alertViewWithLocalizedMessage(messageKey)->show();
}

void ProfileViewController::animateSuccessView()
{
    const QPointer<ProfileViewController> self(this);
    successView_->animateSuccessWithCompletion([self](bool) {
        // After a password change the screen returns to the first page by itself. The flag is read
        // when the animation ends, not when it starts: if the learner has already gone back, it is
        // false, and onButtonBackTap is not called, which would otherwise close the whole screen.
        if (self && self->backToCancel_)
            self->onButtonBackTap();
    });
}
