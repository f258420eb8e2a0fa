// The profile screen against the local server: a registered learner (an account with an e-mail
// and a password, or one that has only a social log-in) opens it over a host screen. The modes and
// the Save rules, what an update sends and what its answers do, the keyboard moves, the picture
// (chosen from the library, or taken with a stand-in camera and uploaded) and the badges;
// screenshots of the three modes on every device.

#include "server/LocalServerTest.h"
#include "support/Devices.h"
#include "support/ScreenWindow.h"
#include "support/Screenshots.h"
#include "support/StandInCamera.h"

#include "devserver/AccountBook.h"
#include "server/User.h"
#include "settings/ConnectedSocialView.h"
#include "settings/ProfileViewController.h"
#include "store/MultiLang.h"
#include "toolkit/controls/CheckButtonView.h"
#include "toolkit/controls/SuccessView.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/forms/FormInputView.h"

#include "kit/controls/Button.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/CameraViewController.h"
#include "kit/screens/ImagePicker.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/screens/ActionSheet.h"
#include "kit/text/Keyboard.h"
#include "kit/text/TextField.h"
#include "kit/views/Window.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;
using ProfileScreen = ProfileViewController;

// Plays a registered learner on the profile screen, by taps, typing and virtual time, against a
// local server. registerAccount() puts the same account on the server and on the device, open()
// presents the screen over the host, and the tests compare what the screen shows with the requests
// received, the server's own account records and the alerts in view. Keyboard, scroll and sheet
// moves take virtual time, so the helpers advance clock_ past a move before the next step, while
// network answers are awaited with waitForPendingWork(). Image picker hooks and alerts are shared
// between tests, and TearDown() clears them.
const QString kName = QStringLiteral("Ana Lopez");
const QString kEmail = QStringLiteral("ana@example.com");
// Set on the server for accounts that have an e-mail. The tests change it to "secret-2", which has
// the same eight characters' length.
const QString kPassword = QStringLiteral("secret-1");

// The account as the learner starts with it.
struct Account
{
    QString email;      // empty: only a social log-in
    // Empty for none. When given, it goes into both the server's row and the device's user.
    QString facebookId; // a connected Facebook identity
};

class ProfileScreenTest : public servertest::LocalServerTest, protected ScreenWindow
{
protected:
    void SetUp() override
    {
        kit::Bundle::main();
        servertest::LocalServerTest::SetUp();
        useAppResources();
    }
    void TearDown() override
    {
        // An alert without a cancel button reports a negative index, and its first button is used
        // instead. Dismissed without animation, so no clock advance is needed.
        for (auto &alert : kit::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0, false);
        // The picker is shared, and the handlers the tests install capture their own local
        // variables, so they must not be there for the next test.
        kit::ImagePicker::shared().setHandler(nullptr);
        kit::ImagePicker::shared().setCameraFrameSource(nullptr);
        // The focused field gives up the keyboard while its window still exists.
        if (window_ && window_->firstResponder())
            window_->firstResponder()->resignFirstResponder();
        screen_.reset();
        closeWindow();
        clock_.advance(1);
        servertest::LocalServerTest::TearDown();
    }

    // A guest of the local server turned into a registered account, on the server and on the device.
    void registerAccount(const Account &account)
    {
        registerGuest(1, 2);
        // A copy: the changes below reach the device only through saveObject() and
        // setCurrentUser().
        User user = *manager().currentUser();
        devserver::AccountBook book(server().store());
        // The guest's key is what ties the device's user to the server's account, whose id the
        // later checks of password and picture need.
        const qint64 id = devserver::AccountBook::accountOfKey(server().store(), user.authKey());
        ASSERT_GT(id, 0);
        accountId_ = id;
        // State 1 is written here and again on the device's user below. Both sides have to agree
        // before the log-in check at the end can speak for the account the server knows.
        QVariantHash columns{{QStringLiteral("state"), 1}, {QStringLiteral("name"), kName}};
        // The column is left out when there is no e-mail, and no password is set either, which
        // makes the account one with a social log-in alone.
        if (!account.email.isEmpty())
            columns.insert(QStringLiteral("email"), account.email);
        if (!account.facebookId.isEmpty())
            columns.insert(QStringLiteral("facebook_id"), account.facebookId);
        book.update(id, columns);
        if (!account.email.isEmpty())
            book.setPassword(id, kPassword);
        // One check after the writes covers both the update and the password.
        ASSERT_FALSE(book.failed());
        user.setState(1);
        user.setName(kName);
        user.setEmail(account.email);
        user.setFacebookId(account.facebookId);
        ASSERT_TRUE(user.saveObject());
        manager().setCurrentUser(user);
        ASSERT_TRUE(manager().isUserLoggedInDoviri());
        // Forgets the guest registration, so later counts of requests begin with the screen's own.
        server().clearReceivedRequests();
    }

    // The screen presented over a host on a window of the device.
    void open(Device device = Device::Phone, const Account &account = {kEmail, {}})
    {
        // The account comes before the screen, which fills its fields and badges from the current
        // user.
        registerAccount(account);
        openWindow(device);
        screen_ = std::make_shared<ProfileScreen>();
        host_->presentViewController(screen_, false);
        clock_.advance(0.5);
        ASSERT_TRUE(screen_->isVisible());
    }

    // Taps into a field (the keyboard comes up) and waits for the moves to end.
    void focus(FormInputView *form)
    {
        driver_->tap(form->textField());
        ASSERT_TRUE(form->textField()->isFirstResponder());
        // The extra 0.05 s puts the clock past the end of the keyboard's move, so frames read
        // afterwards are final.
        clock_.advance(kit::Keyboard::kAnimationDuration + 0.05);
    }
    // Typing adds to what the field already holds: " B." in the name field gives "Ana Lopez B.".
    void type(FormInputView *form, const QString &typed)
    {
        focus(form);
        driver_->typeText(typed);
    }
    // Ends editing the way the learner does: the return key of a Done field.
    void endEditing()
    {
        // With no field focused there is nothing to resign and only the time passes.
        if (kit::View *responder = window_->firstResponder())
            responder->resignFirstResponder();
        clock_.advance(kit::Keyboard::kAnimationDuration + 0.05);
    }
    void pressKey(Qt::Key key)
    {
        // Goes to the line edit inside the focused field, for keys such as Backspace that are not
        // text to type. The assertion fails if nothing is focused or the focus isn't on a text
        // field.
        auto *field = qobject_cast<kit::TextField *>(window_->firstResponder());
        ASSERT_TRUE(field);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(field->lineEdit(), &press);
    }
    void openChangePasswordPage()
    {
        driver_->tap(screen_->buttonChangePassword());
        // The password page slides in by a scroll of the content. From then on isBackToCancel()
        // tells the tests that this page is the one in front.
        clock_.advance(screen_->scrollAnimationDuration() + 0.05);
        ASSERT_TRUE(screen_->isBackToCancel());
    }
    QList<QJsonObject> updates() { return requestsTo(QStringLiteral("settings/update-profile")); }
    void tapSaveAndSettle()
    {
        // Save takes no tap while its colours change.
        clock_.advance(ProfileScreen::kButtonFadeDuration + 0.01);
        driver_->tap(screen_->buttonSave());
        // Waits for the real reply from the server, then the short advance lets the screen show
        // what it led to. If the tap sent nothing, there is simply nothing to wait for.
        ASSERT_TRUE(waitForPendingWork(clock_));
        clock_.advance(0.05);
    }
    void shoot(const QString &name, Device device)
    {
        // Indexed by the device's enum value, so the names must stay in the order of that enum.
        static const char *devices[] = {"phone", "phone4", "pad"};
        const QString file = QStringLiteral("profile-%1-%2").arg(name, QString::fromLatin1(devices[int(device)]));
        ASSERT_TRUE(window_->renderImage().save(screenshotPath(file)));
    }

    // The server's record of the request masks every password: what it did shows on the account.
    bool accountHasPassword(const QString &password) { return devserver::AccountBook(server().store()).checkPassword(accountId_, password); }
    // Opacity as drawn at this moment of an animation. The view's own alpha takes its final value
    // as soon as the animation is set up and couldn't show a fade in progress.
    double shownAlpha(const kit::View *view) const { return view->layer()->presentation().opacity; }

    // Set by registerAccount(), which open() calls, so the checks on the server's account need
    // open() to have run.
    qint64 accountId_ = 0;
    std::shared_ptr<ProfileScreen> screen_;
};

// ---- From the current user ----

TEST_F(ProfileScreenTest, ShowsTheAccountAndItsLogInsWithSaveOff)
{
    open(Device::Phone, {kEmail, QStringLiteral("fb-100")});
    // Name and e-mail are filled in from the account, yet Save is off below, because nothing has
    // been edited so far.
    EXPECT_EQ(screen_->formInputViewName()->textField()->text(), kName);
    EXPECT_EQ(screen_->formInputViewEmail()->textField()->text(), kEmail);
    EXPECT_EQ(screen_->labelTitle()->text(), text("ACCOUNT_MY_ACCOUNT"));
    EXPECT_FALSE(screen_->buttonChangePassword()->isHidden());
    EXPECT_TRUE(screen_->connectedSocialViewEmail()->isConnected());
    EXPECT_TRUE(screen_->connectedSocialViewFacebook()->isConnected());
    EXPECT_FALSE(screen_->connectedSocialViewGoogle()->isConnected());
    EXPECT_FALSE(screen_->buttonSave()->isEnabled());
    EXPECT_EQ(screen_->labelPassword()->alpha(), 0);
    EXPECT_TRUE(screen_->formInputViewCreateNewPassword()->isHidden());
}

// ---- Sign-up mode: an e-mail log-in for an account without one ----

TEST_F(ProfileScreenTest, WithoutEmailFocusingTheEmailShowsThePasswordsAndSaveWaitsForThreeValidFields)
{
    open(Device::Phone, {QString(), QStringLiteral("fb-200")});
    EXPECT_TRUE(screen_->buttonChangePassword()->isHidden());
    // The account has a Facebook identity but no e-mail, so the e-mail badge starts unconnected
    // and the button for changing a password is hidden.
    EXPECT_FALSE(screen_->connectedSocialViewEmail()->isConnected());

    // type() taps into the field first, and it is that focus which brings sign-up mode; the
    // address typed next is the first of the three values Save waits for.
    type(screen_->formInputViewEmail(), QStringLiteral("new@example.com"));
    EXPECT_TRUE(screen_->isSignUp());
    EXPECT_FALSE(screen_->formInputViewCreateNewPassword()->isHidden());
    EXPECT_DOUBLE_EQ(screen_->formInputViewCreateNewPassword()->alpha(), 1);
    EXPECT_DOUBLE_EQ(screen_->formInputViewName()->alpha(), 0);
    EXPECT_DOUBLE_EQ(screen_->viewProfilePicture()->alpha(), 0);
    // The scroll view moves up to a place measured from the top of the picture, which has faded
    // out to make room.
    EXPECT_DOUBLE_EQ(screen_->scrollViewContent()->frame().top(), screen_->viewProfilePicture()->frame().top() - ProfileScreen::kSignUpRise);
    EXPECT_FALSE(screen_->buttonSave()->isEnabled()) << "an e-mail alone is not enough";

    type(screen_->formInputViewCreateNewPassword(), QStringLiteral("abcdef"));
    EXPECT_TRUE(screen_->isSignUp()) << "moving to another field keeps sign-up mode";
    EXPECT_FALSE(screen_->buttonSave()->isEnabled());
    // One letter short of "abcdef". The single "f" typed next lands in the same field, which still
    // has the focus, and completes the match.
    type(screen_->formInputViewConfirmNewPassword(), QStringLiteral("abcde"));
    EXPECT_FALSE(screen_->buttonSave()->isEnabled()) << "the confirmation differs";
    driver_->typeText(QStringLiteral("f"));
    EXPECT_TRUE(screen_->buttonSave()->isEnabled());
    tapSaveAndSettle();
    ASSERT_EQ(updates().size(), 1);
    const QJsonObject body = updates().last().value(QStringLiteral("body")).toObject();
    const QJsonObject native = body.value(QStringLiteral("setupNative")).toObject();
    EXPECT_EQ(native.value(QStringLiteral("email")).toString(), QStringLiteral("new@example.com"));
    // The server masks passwords in its record of requests, so here their presence is checked, and
    // the value itself through the account a few lines on.
    EXPECT_TRUE(native.contains(QStringLiteral("password")));
    EXPECT_TRUE(native.contains(QStringLiteral("passwordConfirmation")));
    EXPECT_TRUE(accountHasPassword(QStringLiteral("abcdef")));
    // Time for what follows a good answer: the screen leaves sign-up mode, the e-mail badge
    // connects and the password button appears.
    clock_.advance(1.5);
    EXPECT_FALSE(screen_->isSignUp());
    EXPECT_TRUE(screen_->connectedSocialViewEmail()->isConnected());
    EXPECT_FALSE(screen_->buttonChangePassword()->isHidden());
    EXPECT_FALSE(screen_->buttonSave()->isEnabled());
    EXPECT_TRUE(screen_->formInputViewCreateNewPassword()->isHidden());
}

TEST_F(ProfileScreenTest, ATapOutsideTheFieldsLeavesSignUpMode)
{
    open(Device::Phone, {QString(), QStringLiteral("fb-300")});
    // Focusing is enough to enter the mode; nothing has to be typed.
    focus(screen_->formInputViewEmail());
    ASSERT_TRUE(screen_->isSignUp());
    EXPECT_TRUE(screen_->isTapRecognizerAttached());
    // Between the header and the fields, on nothing that takes a tap of its own.
    driver_->tap(QPointF(5, screen_->viewNavigation()->frame().bottom() + 4));
    // Covers the leaving animation with some time to spare, because the frames below are compared
    // exactly.
    clock_.advance(ProfileScreen::kSignUpLeaveDuration + 0.3);
    EXPECT_FALSE(screen_->isSignUp());
    EXPECT_FALSE(screen_->isTapRecognizerAttached());
    EXPECT_EQ(screen_->scrollViewContent()->frame(), screen_->scrollViewOriginalRect());
    EXPECT_DOUBLE_EQ(screen_->viewProfilePicture()->alpha(), 1);
    EXPECT_TRUE(screen_->formInputViewConfirmNewPassword()->isHidden());
}

TEST_F(ProfileScreenTest, TheEmailBadgeOfAnAccountWithoutOneStartsSignUp)
{
    open(Device::Phone, {QString(), QStringLiteral("fb-400")});
    // The badge takes the same way in as a tap on the field: it puts the focus into the e-mail
    // field, and sign-up mode comes with it.
    driver_->tap(screen_->connectedSocialViewEmail()->buttonMain());
    clock_.advance(0.5);
    EXPECT_TRUE(screen_->isSignUp());
    EXPECT_TRUE(screen_->formInputViewEmail()->textField()->isFirstResponder());
}

// ---- Save rules ----

struct ChangePasswordRow
{
    const char *name;
    const char *newPassword;
    // An empty string means that the field isn't even tapped.
    const char *check;
    bool enabled;
};

class ChangePasswordSave : public ProfileScreenTest, public ::testing::WithParamInterface<ChangePasswordRow>
{
};

// The current password is left empty in these cases, so the button's state rests on the two new
// entries.
TEST_P(ChangePasswordSave, FollowsTheLengthsOfNewAndCheck)
{
    const ChangePasswordRow &row = GetParam();
    open();
    openChangePasswordPage();
    type(screen_->formInputViewNewPassword(), QString::fromLatin1(row.newPassword));
    // Looks at the first character, which is the terminator when the string is empty.
    if (*row.check)
        type(screen_->formInputViewCheckPassword(), QString::fromLatin1(row.check));
    EXPECT_EQ(screen_->buttonSave()->isEnabled(), row.enabled);
}

// "secret-2" and "secret-3" are both eight characters long, so Save is on although they differ;
// "secret" has six and leaves it off. The button goes by length here, and the next test shows
// where the contents are compared.
INSTANTIATE_TEST_SUITE_P(Rows, ChangePasswordSave,
                         ::testing::Values(ChangePasswordRow{"equal", "secret-2", "secret-2", true},
                                           ChangePasswordRow{"same_length_differing", "secret-2", "secret-3", true},
                                           ChangePasswordRow{"shorter_check", "secret-2", "secret", false},
                                           ChangePasswordRow{"no_check", "secret-2", "", false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProfileScreenTest, TheGateRefusesACheckOfTheSameLengthThatDiffers)
{
    open();
    openChangePasswordPage();
    type(screen_->formInputViewPassword(), kPassword);
    type(screen_->formInputViewNewPassword(), QStringLiteral("secret-2"));
    type(screen_->formInputViewCheckPassword(), QStringLiteral("secret-3"));
    ASSERT_TRUE(screen_->buttonSave()->isEnabled());
    // Save is on because the lengths match, and the tap is where the difference is caught: no
    // request goes out, no alert appears and the screen stays on the password page.
    tapSaveAndSettle();
    EXPECT_TRUE(updates().isEmpty());
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
    EXPECT_TRUE(screen_->isBackToCancel());
}

TEST_F(ProfileScreenTest, AnEditThatChangesNothingStillSendsScenarioZeroWithoutNameOrEmail)
{
    open();
    type(screen_->formInputViewName(), QStringLiteral("x"));
    ASSERT_TRUE(screen_->buttonSave()->isEnabled());
    // Takes the "x" away again, so the name equals the stored one when Save is tapped.
    pressKey(Qt::Key_Backspace);
    ASSERT_EQ(screen_->formInputViewName()->textField()->text(), kName);
    tapSaveAndSettle();
    // The request goes out although no value differs, with nulls for what did not change.
    ASSERT_EQ(updates().size(), 1);
    const QJsonObject body = updates().last().value(QStringLiteral("body")).toObject();
    // For a key that is absent, QJsonObject gives an undefined value, not a null one, so this also
    // demands that the name is present in the body.
    EXPECT_TRUE(body.value(QStringLiteral("name")).isNull());
    EXPECT_TRUE(body.contains(QStringLiteral("email")));
    EXPECT_TRUE(body.value(QStringLiteral("email")).isNull());
    EXPECT_FALSE(body.contains(QStringLiteral("setupNative")));
    EXPECT_FALSE(body.contains(QStringLiteral("updatePassword")));
}

TEST_F(ProfileScreenTest, ANewNameIsSentAndShownAfterwards)
{
    open();
    type(screen_->formInputViewName(), QStringLiteral(" B."));
    tapSaveAndSettle();
    ASSERT_EQ(updates().size(), 1);
    const QJsonObject body = updates().last().value(QStringLiteral("body")).toObject();
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), kName + QStringLiteral(" B."));
    EXPECT_TRUE(body.value(QStringLiteral("email")).isNull()) << "the e-mail did not change";
    // The screen's own idea of the name has moved on with the answer, so the next edit is compared
    // with the new one and Save goes off.
    EXPECT_EQ(screen_->currentName(), kName + QStringLiteral(" B."));
    EXPECT_FALSE(screen_->buttonSave()->isEnabled());
}

// ---- Answers ----

TEST_F(ProfileScreenTest, APasswordChangeShowsTheSuccessViewThenReturnsToTheProfilePage)
{
    open();
    openChangePasswordPage();
    type(screen_->formInputViewPassword(), kPassword);
    type(screen_->formInputViewNewPassword(), QStringLiteral("secret-2"));
    type(screen_->formInputViewCheckPassword(), QStringLiteral("secret-2"));
    // The steps of tapSaveAndSettle() are written out, because its closing 0.05 s would shift the
    // moments measured below.
    clock_.advance(ProfileScreen::kButtonFadeDuration + 0.01);
    driver_->tap(screen_->buttonSave());
    // The reply's blocks run as it arrives; no virtual time passes meanwhile.
    ASSERT_TRUE(waitForPendingWork(clock_));
    ASSERT_EQ(updates().size(), 1);
    EXPECT_TRUE(updates().last().value(QStringLiteral("body")).toObject().contains(QStringLiteral("updatePassword")));
    // The server holds the new password at this point, before the success view has had any time to
    // fade in.
    EXPECT_TRUE(accountHasPassword(QStringLiteral("secret-2")));

    // Counted from the reply: 0.55 s is just short of the 0.6 s fade, hence "above 0.9" and not
    // fully opaque.
    clock_.advance(0.55);
    EXPECT_GT(shownAlpha(screen_->successView()), 0.9) << "in over 0.6 s";
    // Brings the total to 1.15 s, when the success view is still in sight and the password page
    // still in front.
    clock_.advance(0.6);
    EXPECT_TRUE(screen_->isBackToCancel()) << "still on the page at 1.15 s";
    EXPECT_GT(shownAlpha(screen_->successView()), 0);
    // The 0.1 s takes the clock to 1.25 s, past the moment the return starts, and the scroll's own
    // duration takes it to the end of the slide.
    clock_.advance(0.1 + screen_->scrollAnimationDuration());
    EXPECT_LT(shownAlpha(screen_->successView()), 0.01);
    EXPECT_FALSE(screen_->isBackToCancel());
    EXPECT_EQ(screen_->scrollViewContent()->contentOffset(), QPointF(0, 0));
    EXPECT_TRUE(screen_->formInputViewPassword()->textField()->text().isEmpty());
    EXPECT_TRUE(screen_->formInputViewCheckPassword()->textField()->text().isEmpty());
    EXPECT_FALSE(screen_->buttonSave()->isEnabled());
    EXPECT_TRUE(screen_->isVisible());
}

TEST_F(ProfileScreenTest, ARefusedUpdateKeepsTheInputsAndShowsItsAlert)
{
    open();
    openChangePasswordPage();
    // The new password and its check agree, so Save lets the request through and the refusal comes
    // from the server.
    type(screen_->formInputViewPassword(), QStringLiteral("not-the-password"));
    type(screen_->formInputViewNewPassword(), QStringLiteral("secret-2"));
    type(screen_->formInputViewCheckPassword(), QStringLiteral("secret-2"));
    tapSaveAndSettle();
    ASSERT_EQ(updates().size(), 1);
    EXPECT_TRUE(accountHasPassword(kPassword)) << "refused";
    const auto alerts = kit::AlertView::visibleAlerts();
    // Asserted, since the next line reads the first alert.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), text("DIALOGUE_MESSAGE_ERROR"));
    // Save is off after a refusal, although the entries stay in their fields and the page in
    // front.
    EXPECT_FALSE(screen_->buttonSave()->isEnabled());
    EXPECT_TRUE(screen_->isBackToCancel());
    EXPECT_EQ(screen_->formInputViewPassword()->textField()->text(), QStringLiteral("not-the-password"));
    EXPECT_EQ(screen_->formInputViewCheckPassword()->textField()->text(), QStringLiteral("secret-2"));
}

TEST_F(ProfileScreenTest, OfflineNothingIsSentAndSaveStaysOn)
{
    open();
    type(screen_->formInputViewName(), QStringLiteral("!"));
    // Switched off after the screen is open and the name edited, so Save is the step that meets
    // the missing connection.
    Util::setInternetConnectionActive(false);
    tapSaveAndSettle();
    EXPECT_TRUE(updates().isEmpty());
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), text("MESSAGE_NO_INTERNET_CONNECTION"));
    // Unlike after a refusal by the server, the button stays on and the same edit can be sent
    // later.
    EXPECT_TRUE(screen_->buttonSave()->isEnabled());
}

// ---- Back ----

TEST_F(ProfileScreenTest, BackLeavesTheChangePasswordPageEmptiedThenClosesTheScreen)
{
    open();
    openChangePasswordPage();
    // The two pages lie side by side in one content view, so the second begins at half its width:
    // with content 640 wide, at 320.
    EXPECT_EQ(screen_->scrollViewContent()->contentOffset(), QPointF(screen_->viewContent()->bounds().width() / 2, 0));
    type(screen_->formInputViewNewPassword(), QStringLiteral("secret-2"));
    driver_->tap(screen_->buttonBack());
    clock_.advance(screen_->scrollAnimationDuration() + 0.05);
    EXPECT_FALSE(screen_->isBackToCancel());
    EXPECT_EQ(screen_->scrollViewContent()->contentOffset(), QPointF(0, 0));
    // Text typed on the password page is dropped on the way back, so it isn't there when the page
    // is opened again.
    EXPECT_TRUE(screen_->formInputViewNewPassword()->textField()->text().isEmpty());
    EXPECT_TRUE(screen_->isVisible());

    // The same button a second time: on the password page it went back one page, on the profile
    // page it closes the screen.
    driver_->tap(screen_->buttonBack());
    clock_.advance(1);
    EXPECT_FALSE(screen_->isVisible());
    EXPECT_FALSE(screen_->isObservingKeyboard()) << "the observers go when the screen disappears";
}

// ---- Keyboard ----

class SaveAboveKeyboard : public ProfileScreenTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(SaveAboveKeyboard, RidesAboveTheKeyboardAndComesBack)
{
    const Device device = GetParam();
    open(device);
    const double height = window_->bounds().height();
    // The gap below Save, wider on the pad. In a window 480 high, a button 40 high with a gap of
    // 10 starts at 430.
    const double margin = device == Device::Pad ? 20 : 10;
    const double save = screen_->buttonSave()->frame().height();
    EXPECT_DOUBLE_EQ(screen_->buttonSave()->frame().top(), height - save - margin);
    focus(screen_->formInputViewName());
    // The same sum with the keyboard's height taken off as well: for a keyboard of 216, the 430
    // above becomes 214.
    EXPECT_DOUBLE_EQ(screen_->buttonSave()->frame().top(), height - kit::Keyboard::height(window_.get()) - save - margin);
    EXPECT_DOUBLE_EQ(screen_->buttonChangePassword()->alpha(), 0);
    endEditing();
    // Back at exactly the first position, so showing and hiding the keyboard leaves no offset
    // behind.
    EXPECT_DOUBLE_EQ(screen_->buttonSave()->frame().top(), height - save - margin);
    EXPECT_DOUBLE_EQ(screen_->buttonChangePassword()->alpha(), 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, SaveAboveKeyboard, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

TEST_F(ProfileScreenTest, OnTheSmallPhoneThePictureMakesRoomForTheKeyboard)
{
    open(Device::Phone4);
    // Both measures are taken before the keyboard appears, as later positions are compared with
    // them.
    const QRectF original = screen_->scrollViewContent()->frame();
    const double pictureTop = screen_->viewProfilePicture()->frame().top();
    focus(screen_->formInputViewName());
    EXPECT_DOUBLE_EQ(screen_->viewProfilePicture()->alpha(), 0);
    EXPECT_DOUBLE_EQ(screen_->scrollViewContent()->frame().top(), pictureTop - 30);
    // Every field of the page stays above Save.
    const double saveTop = screen_->buttonSave()->frame().top();
    // Converting to nullptr gives window coordinates, so fields inside the scrolled content can be
    // compared with the top of Save.
    for (FormInputView *form : {screen_->formInputViewName(), screen_->formInputViewEmail()})
        EXPECT_LE(form->textField()->convertRect(form->textField()->bounds(), nullptr).bottom(), saveTop);
    shoot(QStringLiteral("keyboard"), Device::Phone4);
    // The keyboard shows again for the next field: nothing moves further.
    focus(screen_->formInputViewEmail());
    // Still 30 points above the picture's top, not 60: the lift is applied once, however often the
    // keyboard announces itself.
    EXPECT_DOUBLE_EQ(screen_->scrollViewContent()->frame().top(), pictureTop - 30);
    endEditing();
    EXPECT_DOUBLE_EQ(screen_->viewProfilePicture()->alpha(), 1);
    EXPECT_EQ(screen_->scrollViewContent()->frame(), original);
}

TEST_F(ProfileScreenTest, OnTheSmallPhoneSignUpLiftsThePasswordFieldsOnceAndPutsThemBack)
{
    open(Device::Phone4, {QString(), QStringLiteral("fb-700")});
    // Taken before sign-up mode begins, since the lift and the return are both measured against
    // it.
    const QRectF fields = screen_->viewSignUpPasswordFields()->frame();
    focus(screen_->formInputViewEmail());
    ASSERT_TRUE(screen_->isSignUp());
    EXPECT_DOUBLE_EQ(screen_->scrollViewContent()->frame().top(), screen_->viewProfilePicture()->frame().top() - ProfileScreen::kSignUpRisePhone4);
    // The password fields move up 30 points on top of the scroll view's own rise, and the e-mail
    // label fades out to make room.
    EXPECT_EQ(screen_->viewSignUpPasswordFields()->frame(), fields.translated(0, -30));
    EXPECT_DOUBLE_EQ(screen_->labelEmail()->alpha(), 0);
    focus(screen_->formInputViewCreateNewPassword());
    focus(screen_->formInputViewConfirmNewPassword());
    // Two more fields have been focused since, and the lift is still 30 points. Added anew at each
    // focus it would have come to 90.
    EXPECT_EQ(screen_->viewSignUpPasswordFields()->frame(), fields.translated(0, -30));
    driver_->tap(QPointF(5, screen_->viewNavigation()->frame().bottom() + 4));
    clock_.advance(ProfileScreen::kSignUpLeaveDuration + 0.3);
    EXPECT_FALSE(screen_->isSignUp());
    // The fields return to the frame measured at the start, which shows that the lift was undone
    // in full.
    EXPECT_EQ(screen_->viewSignUpPasswordFields()->frame(), fields);
    EXPECT_EQ(screen_->scrollViewContent()->frame(), screen_->scrollViewOriginalRect());
    EXPECT_DOUBLE_EQ(screen_->labelEmail()->alpha(), 1);
}

// ---- Badges ----

TEST_F(ProfileScreenTest, ConnectedBadgesIgnoreTaps)
{
    open(Device::Phone, {kEmail, QStringLiteral("fb-500")});
    // The screen's own loads (the Facebook picture) end first: the taps alone must send nothing.
    ASSERT_TRUE(waitForPendingWork(clock_));
    // Empties the record, so the later check that no request was received speaks for the two taps.
    server().clearReceivedRequests();
    driver_->tap(screen_->connectedSocialViewEmail()->buttonMain());
    driver_->tap(screen_->connectedSocialViewFacebook()->buttonMain());
    clock_.advance(0.5);
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(screen_->isSignUp());
    EXPECT_FALSE(screen_->formInputViewEmail()->textField()->isFirstResponder());
    EXPECT_TRUE(server().receivedRequests().isEmpty());
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
    // No field took the focus either, which a tap on the unconnected e-mail badge would have
    // caused.
    EXPECT_FALSE(window_->firstResponder());
}

TEST_F(ProfileScreenTest, ABadgeConnectsOnlyWhenItsLogInSucceeds)
{
    open(Device::Phone, {kEmail, {}});
    // No provider answers here: the Google sign-in ends without a user.
    driver_->tap(screen_->connectedSocialViewGoogle()->buttonMain());
    ASSERT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1.5);
    // The tap alone must not mark the badge: it stays unconnected, and neither its check mark nor
    // the success view is in sight.
    EXPECT_FALSE(screen_->connectedSocialViewGoogle()->isConnected());
    EXPECT_TRUE(screen_->connectedSocialViewGoogle()->checkButtonView()->isHidden());
    EXPECT_LT(screen_->successView()->alpha(), 0.01);
    EXPECT_FALSE(screen_->isSignUp());
}

TEST(ConnectedSocialViewTest, ConnectingShowsTheCheckMarkOnceAndOnlyFromNotConnected)
{
    // This test has no fixture, so it makes its own clock, before the badge whose animation is to
    // run on it.
    kit::testing::VirtualClock clock;
    ConnectedSocialView badge(QRectF(0, 0, 100, ConnectedSocialView::preferredHeight()), ConnectedSocialView::Google);
    // Called by hand, since the badge is built in code and no nib is loaded that would call it.
    badge.awakeFromNib();
    EXPECT_EQ(badge.colorMainButton(), QColor(223, 74, 50));
    EXPECT_EQ(badge.statusLabelText(), QStringLiteral("Google"));
    EXPECT_TRUE(badge.checkButtonView()->isHidden());
    // Setting false on a badge that isn't connected changes nothing and leaves the way to
    // connecting open.
    badge.setConnected(false);
    EXPECT_FALSE(badge.isConnected());
    badge.setConnected(true);
    clock.advance(ConnectedSocialView::kConnectDuration + 0.01);
    EXPECT_TRUE(badge.isConnected());
    EXPECT_FALSE(badge.checkButtonView()->isHidden());
    EXPECT_DOUBLE_EQ(badge.checkButtonView()->alpha(), 1);
    // The button and its label are dimmed to half once connected, with the check mark at full
    // strength.
    EXPECT_DOUBLE_EQ(badge.buttonMain()->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(badge.labelStatus()->alpha(), 0.5);
    // The mark's centre sits on the right edge of the background, 10 points above its bottom: for
    // a background ending at (90, 80), at (90, 70).
    EXPECT_EQ(badge.checkButtonView()->center(), QPointF(badge.viewBackground()->frame().right(), badge.viewBackground()->frame().bottom() - 10));
    // Connecting goes one way: a later false is ignored.
    badge.setConnected(false);
    EXPECT_TRUE(badge.isConnected()) << "a connected badge stays connected";
}

// ---- Picture ----

class ProfilePicture : public ProfileScreenTest
{
protected:
    // Taps the edit button and the sheet's button of that title.
    void choose(const char *key)
    {
        driver_->tap(screen_->buttonEditPhoto());
        clock_.advance(kit::ActionSheet::slideDuration + 0.05);
        const auto alerts = kit::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        const auto &sheet = alerts.front();
        EXPECT_EQ(sheet->title(), text("ACCOUNT_ADD_PHOTO"));
        EXPECT_EQ(sheet->tag(), ProfileScreen::kPhotoSheetTag);
        // The button is found by its title, since its place in the sheet depends on whether there
        // is a camera. If no title matches, the index stays -1 and the assertion below stops the
        // helper.
        int index = -1;
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == text(key))
                index = i;
        ASSERT_GE(index, 0);
        driver_->tap(sheet->buttonView(index));
        clock_.advance(kit::ActionSheet::slideDuration + 0.05);
        // The sheet may need more than its slide to go away, so this waits until no alert is left
        // before the caller looks at the result.
        ASSERT_TRUE(settleOn(clock_, [] { return kit::AlertView::visibleAlerts().empty(); }));
        clock_.advance(0.1);
    }
    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    // The file is closed as the QFile goes out of scope, so the bytes are written out by the time
    // the path is used.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = kit::AppPaths::temporaryDirectory() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(ProfilePicture, APickedPictureIsScaledToA200PointSideAndSavedAsJpeg)
{
    open();
    // Wider than high, so the shorter side is the height: 600 goes down to 200 and the width from
    // 900 to 300.
    QImage photo(900, 600, QImage::Format_RGB32);
    photo.fill(QColor(30, 160, 60));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(photo.save(&buffer, "PNG"));
    const QString path = writeFile(QStringLiteral("photo.png"), png);
    // Answers the picker with this path, so no file dialog opens.
    kit::ImagePicker::shared().setHandler([path](kit::ImagePicker::SourceType) { return path; });

    choose("ACCOUNT_CHOOSE_PHOTO");
    ASSERT_TRUE(screen_->saveImage());
    EXPECT_TRUE(screen_->buttonSave()->isEnabled());
    const QByteArray jpeg = screen_->profilePictureData();
    // FF D8 is how a JPEG begins, although the file picked was a PNG.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    QByteArray copy = jpeg;
    QBuffer read(&copy);
    // Reads the size from the encoded data, to be held against the pixels on screen: what would be
    // uploaded and what is shown must have the same dimensions.
    QImageReader reader(&read, "JPG");
    const QSize size = reader.size();
    const kit::Image shown = screen_->imageViewProfilePicture()->image();
    EXPECT_DOUBLE_EQ(std::min(shown.size().width(), shown.size().height()), ProfileScreen::kPictureMinimumSide);
    EXPECT_EQ(size, shown.pixels().size());

    tapSaveAndSettle();
    ASSERT_EQ(updates().size(), 1);
}

TEST_F(ProfilePicture, AnUnreadableFileChangesNothing)
{
    open();
    const QString path = writeFile(QStringLiteral("broken.png"), QByteArray("not a picture"));
    kit::ImagePicker::shared().setHandler([path](kit::ImagePicker::SourceType) { return path; });
    // Kept for the comparison at the end, which shows that the old picture is still in place.
    const kit::Image before = screen_->imageViewProfilePicture()->image();
    choose("ACCOUNT_CHOOSE_PHOTO");
    // The file was picked, but since it can't be read there is no picture to save, no data to
    // upload and no reason for Save to go on.
    EXPECT_FALSE(screen_->saveImage());
    EXPECT_TRUE(screen_->profilePictureData().isEmpty());
    EXPECT_FALSE(screen_->buttonSave()->isEnabled());
    EXPECT_EQ(screen_->imageViewProfilePicture()->image(), before);
}

// The sheet with and without a camera (a stand-in one): taking a photo is listed only with one,
// and the choose button, wherever it sits, still chooses from the library.
struct ProfilePhotoSheetRow
{
    const char *name;
    bool camera;
};

class ProfilePhotoSheet : public ProfilePicture, public ::testing::WithParamInterface<ProfilePhotoSheetRow>
{
};

TEST_P(ProfilePhotoSheet, ListsTakingAPhotoOnlyWithACameraAndChoosingStillChooses)
{
    const ProfilePhotoSheetRow &row = GetParam();
    // A frame source makes a camera available on any machine. The opposite case can't be staged
    // where a real camera exists, so it is skipped there.
    if (row.camera)
        kit::ImagePicker::shared().setCameraFrameSource([] { return solidCameraFrame(QColor(90, 90, 90)); });
    else if (kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceType::Camera))
        GTEST_SKIP() << "this machine has a camera";
    open();
    QImage photo(300, 300, QImage::Format_RGB32);
    photo.fill(QColor(30, 160, 60));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(photo.save(&buffer, "PNG"));
    const QString path = writeFile(QStringLiteral("photo.png"), png);
    // Records which source the screen asks for, as the handler would hand back the same file for
    // the camera too.
    QList<kit::ImagePicker::SourceType> asked;
    kit::ImagePicker::shared().setHandler([path, &asked](kit::ImagePicker::SourceType source) {
        asked << source;
        return path;
    });
    // The shared picker keeps a record of its calls, and the count of "present" below must start
    // from nothing.
    kit::ImagePicker::shared().clearRecord();

    driver_->tap(screen_->buttonEditPhoto());
    clock_.advance(kit::ActionSheet::slideDuration + 0.05);
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    const auto &sheet = alerts.front();
    const QStringList expected = photoSheetTitles(row.camera);
    EXPECT_EQ(sheetButtonTitles(*sheet), expected);
    EXPECT_EQ(sheet->cancelButtonIndex(), expected.size() - 1);
    // With a camera the library button is at index 1, because taking a photo comes before it;
    // without one it is at 0. A fixed index in the screen would pick the wrong action in one of
    // the two cases.
    driver_->tap(sheet->buttonView(row.camera ? 1 : 0));
    // Waits for the picture itself to be taken in, not for a set time, as the handler's answer is
    // dealt with after the tap.
    ASSERT_TRUE(settleOn(clock_, [&] { return screen_->saveImage(); }));
    clock_.advance(kit::ActionSheet::slideDuration + 0.05);
    EXPECT_EQ(asked, QList<kit::ImagePicker::SourceType>{kit::ImagePicker::SourceType::PhotoLibrary});
    const auto presented = kit::ImagePicker::shared().callsNamed(QStringLiteral("present"));
    ASSERT_EQ(presented.size(), 1);
    EXPECT_EQ(presented.first().arguments, QVariantList{QStringLiteral("library")});
    EXPECT_EQ(screen_->presentedViewController(), nullptr) << "no camera came up";
    // The 300 by 300 photo becomes 200 by 200, so this is its centre. These are the pixels shown,
    // not the JPEG, so the colour can be compared exactly.
    EXPECT_EQ(screen_->imageViewProfilePicture()->image().pixels().pixelColor(100, 100), QColor(30, 160, 60));
}

INSTANTIATE_TEST_SUITE_P(Cameras, ProfilePhotoSheet,
                         ::testing::Values(ProfilePhotoSheetRow{"no_camera", false}, ProfilePhotoSheetRow{"stand_in_camera", true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProfilePicture, APhotoTakenWithTheCameraBecomesThePictureAndIsUploadedWithTheUpdate)
{
    const QColor seen(20, 90, 210);
    // Supplies frames of a single colour, by which the photo can be recognised on the screen and
    // again on the server.
    kit::ImagePicker::shared().setCameraFrameSource([seen] { return solidCameraFrame(seen); });
    open();
    choose("ACCOUNT_TAKE_PHOTO");
    // The camera covers the profile screen with a transition of its own, which has to end before
    // the shutter can be tapped.
    clock_.advance(kit::ViewController::coverVerticalDuration);
    auto *camera = dynamic_cast<kit::CameraViewController *>(screen_->presentedViewController());
    ASSERT_TRUE(camera) << "the camera comes over the profile screen";
    EXPECT_FALSE(screen_->isVisible());
    driver_->tap(camera->shutterButton());
    clock_.advance(0.1);
    // The shutter alone doesn't hand over a photo: the camera first shows it for review, and it is
    // taken by the button tapped next.
    ASSERT_TRUE(camera->isReviewing());
    driver_->tap(camera->usePhotoButton());
    // Time for the camera to slide away and for the picture to arrive at the screen below.
    clock_.advance(kit::ViewController::coverVerticalDuration + 0.1);
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
    EXPECT_TRUE(screen_->isVisible());

    ASSERT_TRUE(screen_->saveImage());
    EXPECT_TRUE(screen_->buttonSave()->isEnabled());
    const kit::Image shown = screen_->imageViewProfilePicture()->image();
    // The height goes to 200 and the width to 200 * 4 / 3 = 266.67, rounded to 267.
    EXPECT_EQ(shown.pixels().size(), QSize(267, 200)) << "a 4:3 frame scaled to a 200 side";
    EXPECT_EQ(shown.pixels().pixelColor(shown.pixels().width() / 2, 100), seen);
    const QByteArray jpeg = screen_->profilePictureData();
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));

    tapSaveAndSettle();
    ASSERT_EQ(updates().size(), 1);
    EXPECT_TRUE(updates().last().value(QStringLiteral("headers")).toObject().value(QStringLiteral("content-type")).toString().startsWith(
        QStringLiteral("multipart/form-data")))
        << "the picture travels as the request's multipart picture";
    // Looks into the server's own table, where the picture is kept as base64 text, hence the
    // decoding before the comparison.
    const SQLRows stored = server().store().query(QStringLiteral("SELECT data FROM account_picture WHERE account_id = ?"), {accountId_});
    ASSERT_EQ(stored.size(), 1);
    const QByteArray received = QByteArray::fromBase64(stored.first().value(QStringLiteral("data")).toLatin1());
    // Byte for byte the data the screen held, so the picture wasn't encoded a second time on its
    // way.
    EXPECT_EQ(received, jpeg);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(received, "JPG"));
    const QColor middle = decoded.pixelColor(decoded.width() / 2, decoded.height() / 2);
    // JPEG compression loses some precision, so each colour channel may be off by up to 6 here,
    // while the picture on screen had to match exactly.
    EXPECT_NEAR(middle.red(), seen.red(), 6);
    EXPECT_NEAR(middle.green(), seen.green(), 6);
    EXPECT_NEAR(middle.blue(), seen.blue(), 6);
    EXPECT_TRUE(manager().currentUser()->hasPicture());
}

// ---- Looks ----

class ProfileLooks : public ProfileScreenTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(ProfileLooks, SignUpModeKeepsItsFieldsBetweenTheHeaderAndSave)
{
    const Device device = GetParam();
    open(device, {QString(), QStringLiteral("fb-600")});
    // Taken before the first focus, so it shows the page of an account without an e-mail at rest.
    shoot(QStringLiteral("page-social-only"), device);
    focus(screen_->formInputViewEmail());
    driver_->typeText(QStringLiteral("new@example.com"));
    clock_.advance(0.5);
    // Read with the keyboard up, so it is Save's raised position that the fields are measured
    // against.
    const double saveTop = screen_->buttonSave()->frame().top();
    for (FormInputView *form : {screen_->formInputViewEmail(), screen_->formInputViewCreateNewPassword(),
                                screen_->formInputViewConfirmNewPassword()}) {
        // In window coordinates, since the fields lie inside a scroll view that has been moved up.
        const QRectF field = form->textField()->convertRect(form->textField()->bounds(), nullptr);
        EXPECT_GE(field.top(), screen_->viewNavigation()->frame().bottom());
        EXPECT_LE(field.bottom(), saveTop);
    }
    shoot(QStringLiteral("signup"), device);
}

TEST_P(ProfileLooks, ProfileAndChangePasswordPages)
{
    const Device device = GetParam();
    open(device);
    // The badges and their names are not cut by the scroll view's bottom.
    const QRectF badges = screen_->viewSocialButtons()->convertRect(screen_->viewSocialButtons()->bounds(), nullptr);
    // Compares the badges in window coordinates with the scroll view's lower edge, where they
    // would be cut off.
    EXPECT_LE(badges.bottom(), screen_->scrollViewContent()->frame().bottom());
    shoot(QStringLiteral("page"), device);
    openChangePasswordPage();
    // Typing leaves the keyboard up, so both the position of Save and the screenshot below belong
    // to the page while it is being filled in.
    type(screen_->formInputViewPassword(), kPassword);
    type(screen_->formInputViewNewPassword(), QStringLiteral("secret-2"));
    const double saveTop = screen_->buttonSave()->frame().top();
    // The check field is included although nothing was typed in it, as it too has to be in reach
    // above Save while the keyboard is up.
    for (FormInputView *form : {screen_->formInputViewPassword(), screen_->formInputViewNewPassword(), screen_->formInputViewCheckPassword()})
        EXPECT_LE(form->textField()->convertRect(form->textField()->bounds(), nullptr).bottom(), saveTop);
    shoot(QStringLiteral("change-password"), device);
}

INSTANTIATE_TEST_SUITE_P(Devices, ProfileLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
