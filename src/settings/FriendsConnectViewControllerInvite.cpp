// The friends popup's invite face (an invitation by e-mail) and the invitation link shared
// through Facebook from the main face.

#include "settings/FriendsConnectViewController.h"

#include "server/User.h"
#include "server/UserManager.h"
#include "store/AlertViewKVXUtilities.h"
#include "toolkit/forms/FormInputFeedbackLabel.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/controls/Button.h"
#include "kit/services/SocialPost.h"
#include "kit/text/Label.h"

// Everything here is placed from the search field's frame, so textFieldSearch_ and viewInvite_
// must exist first. The title starts at the height of the search field, and the form and button
// stack below it with the same side margins.
void FriendsConnectViewController::loadInvite()
{
    kit::View *invite = viewInvite_;
    const QRectF row = textFieldSearch_->frame();
    const double margin = row.left();
    const double width = invite->bounds().width() - 2 * margin;

    auto *title = new kit::Label(QRectF(margin, row.top(), width, IOUtilitiesGlobals::getValueByDeviceForPad(40, 28)));
    title->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(26, 18)));
    title->setTextColor(Qt::white);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setAdjustsFontSizeToFitWidth(true);
    invite->addSubview(title);
    labelInviteTitle_ = title;

    // The form needs room for its feedback tab as well as for the text field, so its height is the
    // sum of the two.
    const double formHeight = FormInputFeedbackLabel::tabHeight() + FormInputView::defaultTextFieldHeight();
    auto *form = new FormInputView(QRectF(margin, title->frame().bottom() + 4, width, formHeight));
    form->setTextFieldType(FormInputTypeEmail);
    // The form is built in code and not loaded from a nib, so awakeFromNib is called by hand, once
    // the field type is set.
    form->awakeFromNib();
    form->setDelegate(this);
    form->textField()->setReturnKeyType(kit::TextInputTraits::ReturnKeyType::Send);
    invite->addSubview(form);
    formInputViewEmail_ = form;

    auto *button = new kit::Button(QRectF(margin, form->frame().bottom() + margin, width, IOUtilitiesGlobals::getValueByDeviceForPad(60, 44)));
    button->layer()->setCornerRadius(4);
    button->layer()->setShadowRadius(1);
    button->layer()->setShadowOpacity(0.3);
    button->layer()->setShadowOffset(QSizeF(0, 1));
    button->layer()->setShadowColor(Qt::black);
    button->setBackgroundColor(KVXUtilities::getVeryDarkGreenColor());
    button->setTitle(QStringLiteral("Invite"));
    button->setTitleColor(Qt::white);
    button->titleLabel()->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 18)));
    button->addTarget(this, [this](kit::Control *) { onInviteTap(); }, kit::Control::TouchUpInside);
    invite->addSubview(button);
    buttonInvite_ = button;
    // The form starts empty, so the button starts disabled; formInputView() enables it once the
    // address passes.
    setButtonEnabled(button, false);

    // The list already holds the labels added by loadSearchResultsTable(), so this appends to it
    // and must not assign.
    labelsFontRegular_ << labelInviteTitle_ << QPointer<kit::Label>(defaultLabelInviteSubtitle_.data());
}

void FriendsConnectViewController::onInviteFromEmailTap() { setCurrentPopupScreen(InviteScreen); }

// ---- Invitation by e-mail --------------------------------------------------------------------------

bool FriendsConnectViewController::isInviteEmailValid(const QString &email) const
{
    // Only emptiness and ownership are judged here. The form of the address is checked by the
    // form's own isValid(), which callers ask separately.
    if (email.isEmpty())
        return false;
    // With no current user, or a user without an address, there is nothing to compare with and
    // every non-empty address passes.
    const User *user = userManager()->currentUser();
    const QString own = user ? user->email() : QString();
    // A learner cannot invite their own address.
    return own.isEmpty() || own.compare(email, Qt::CaseInsensitive) != 0;
}

void FriendsConnectViewController::formInputView(FormInputView &view, int, bool)
{
    // These are the same three conditions that sendInvite() tests, so a change to one place
    // belongs in the other too.
    setButtonEnabled(buttonInvite_, view.isValid() && !view.isEmpty() && isInviteEmailValid(view.textField()->text()));
}

void FriendsConnectViewController::formInputViewShouldReturn(FormInputView &)
{
    // The Return key follows the button's state, so the keyboard cannot send an address that the
    // button refuses.
    if (buttonInvite_->isEnabled())
        sendInvite();
}

void FriendsConnectViewController::onInviteTap() { sendInvite(); }

void FriendsConnectViewController::sendInvite()
{
    // The keyboard goes away even when the address is then refused.
    endEditing();
    FormInputView *form = formInputViewEmail_;
    const QString email = form->textField()->text();
    // The conditions are tested again because this method is public and can be called without
    // passing through the button.
    if (!form->isValid() || form->isEmpty() || !isInviteEmailValid(email))
        return;
    // The button stays off while the request runs, so a second tap does not send the same
    // invitation twice. Failure turns it on again for another try; success empties the form
    // instead.
    setButtonEnabled(buttonInvite_, false);
    // The reply may come after the popup is destroyed. The alerts show in either case, and only
    // the work on the form and the button depends on the weak pointer.
    const QPointer<FriendsConnectViewController> self(this);
    userManager()->inviteFriendWithEmail(
        email,
        [self] {
            KVXUtilities::successAlertView()->show();
            if (self)
                self->formInputViewEmail_->setText(QString());
        },
        [self](const QString &key, const std::optional<RequestError> &) {
            KVXUtilities::alertViewWithLocalizedMessage(key)->show();
            if (self)
                setButtonEnabled(self->buttonInvite_, true);
        });
}

// ---- The invitation link through Facebook ----------------------------------------------------------

void FriendsConnectViewController::onInviteFromFacebookTap() { showFacebookMessageDialog(); }

void FriendsConnectViewController::showFacebookMessageDialog()
{
    // The message dialog needs the Facebook messenger, which this platform does not have: it fails
    // at once, and as after any failure of it the share dialog offers the link instead.
    showFacebookShareDialog();
}

void FriendsConnectViewController::showFacebookShareDialog()
{
    // Completion, cancellation and failure of the share dialog all leave the popup as it is.
    kit::SocialPost::compose(kit::SocialPost::Service::Facebook, QString(), facebookShareLinkContent_);
}
