// The account screen: the tab it opens on, the log-in button's rules and looks, the reset mode and
// what leaving it restores, what the sign-up tab empties, the scroll time per device, log-in and
// reset against the local server with their alerts, the back button's rules, the sign-up form
// sliding in and out, and the keyboard (the 3.5-inch phone's shift, the ending tap).
#include "AccountScreensTestSupport.h"
#include "support/Alerts.h"
#include "support/Devices.h"

#include "store/AlertViewKVXUtilities.h"
#include "toolkit/controls/SuccessView.h"

#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/services/SocialLogin.h"

namespace accountscreenstest {
namespace {

// Drives the account screen with simulated taps and typing, then checks what it shows, enables,
// sends to the local server and reports to its opener. Tests call open(), act through driver_,
// typeInto or tapSettled, and move clock_ forward or wait for pending work before reading a
// result, because the animations run on that clock. Tests that need a known address call
// makeAccount() before open(). Checks made before the clock moves cover state that flips at once,
// and those made after it cover the animated looks. This helper reads the presentation layer, so
// it gives the scroll offset as displayed in mid-animation, not just the target.
double offsetOf(const Account &account) { return account.scrollViewContent()->layer()->presentation().bounds.left(); }

// ---- Opening ---------------------------------------------------------------------------------------

class OpeningTab : public AccountScreensTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(OpeningTab, ShowsItsHalfWithTheLineUnderItsTabAtOnce)
{
    const bool signUp = GetParam();
    open(Device::Phone, signUp);
    EXPECT_EQ(account_->isOnSignUpTab(), signUp);
    const double width = window_->bounds().width();
    // The two halves lie side by side in the scroll view, so the sign-up half shows at an offset
    // of one window width. The test advances no clock between open() and this check.
    EXPECT_DOUBLE_EQ(offsetOf(*account_), signUp ? width : 0.0);
    kit::Button *selected = signUp ? account_->buttonViewControlSignUp() : account_->buttonViewControlLogIn();
    kit::Button *other = signUp ? account_->buttonViewControlLogIn() : account_->buttonViewControlSignUp();
    EXPECT_DOUBLE_EQ(account_->imageViewWhiteLine()->center().x(), selected->center().x());
    // The selected tab is fully opaque and the other is dimmed to 0.4. Both are read without
    // waiting for a fade.
    EXPECT_DOUBLE_EQ(shown(selected), 1.0);
    EXPECT_DOUBLE_EQ(shown(other), 0.4);
    EXPECT_EQ(account_->labelTitle()->text(), text("ACCOUNT_MY_ACCOUNT"));
    // Holds for both parameters, since the inputs start empty whichever tab is opened.
    EXPECT_FALSE(account_->buttonLogIn()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Tabs, OpeningTab, ::testing::Values(false, true),
                         [](const auto &row) { return std::string(row.param ? "sign_up" : "log_in"); });

// ---- The log-in button -------------------------------------------------------------------------------

struct InputRow
{
    const char *name;
    const char *email;
    const char *password;
    bool enabled;
};

// Each row sets the two inputs and the one enabled state that must follow from them. The same flag
// then picks the expected colours and the expected request count.
class LogInButton : public AccountScreensTest, public ::testing::WithParamInterface<InputRow>
{
};

TEST_P(LogInButton, NeedsAValidAddressAndSixCharactersAndShowsItsStateInColour)
{
    const InputRow &row = GetParam();
    open();
    typeInto(account_->formInputEmail(), QString::fromUtf8(row.email));
    typeInto(account_->formInputPassword(), QString::fromUtf8(row.password));
    // The enabled flag is read right after typing, while the colours are read only after the
    // button animation has run its full duration.
    EXPECT_EQ(account_->buttonLogIn()->isEnabled(), row.enabled);
    clock_.advance(Account::kButtonAnimationDuration);
    const QColor background = account_->buttonLogIn()->layer()->presentation().backgroundColor;
    // Disabled, the background and the title share the same white at 5 percent opacity. Enabled,
    // the background is green under a white title.
    EXPECT_EQ(background, row.enabled ? QColor(48, 190, 88) : QColor::fromRgbF(1, 1, 1, 0.05));
    EXPECT_EQ(account_->buttonLogIn()->currentTitleColor(), row.enabled ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.05));

    // A tap while disabled sends nothing.
    tapSettled(account_->buttonLogIn());
    // Without this wait, a request still on its way would not be counted, and the zero expected
    // for the disabled rows would prove nothing.
    ASSERT_TRUE(waitForPendingWork(clock_));
    // The enabled row expects exactly one request, which shows that the tap and the counter work
    // and gives the zeros in the other rows their meaning. No account is made here, so only the
    // sending is checked and not the outcome.
    EXPECT_EQ(requestCount("user/login"), row.enabled ? 1 : 0);
}

// Each failing row breaks one rule only. "secret" has six characters and passes while "secre" has
// five and fails. "secret-42" is long enough, so that row fails purely on the address, which has
// no dot after the @.
INSTANTIATE_TEST_SUITE_P(Rows, LogInButton,
                         ::testing::Values(InputRow{"both_valid", "ana@example.org", "secret", true},
                                           InputRow{"five_characters", "ana@example.org", "secre", false},
                                           InputRow{"no_domain", "ana@example", "secret-42", false},
                                           InputRow{"no_password", "ana@example.org", "", false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(AccountScreensTest, OfflineTapShowsTheConnectionAlertAndSendsNothing)
{
    open();
    typeInto(account_->formInputEmail(), QString::fromLatin1(kEmail));
    typeInto(account_->formInputPassword(), QString::fromLatin1(kPassword));
    // Switched off only after both inputs are valid, so the button is enabled and the missing
    // connection is the one thing that can stop the request.
    Util::setInternetConnectionActive(false);
    tapSettled(account_->buttonLogIn());
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(alertMessage(), text("MESSAGE_NO_INTERNET_CONNECTION"));
    EXPECT_EQ(requestCount("user/login"), 0);
    EXPECT_TRUE(screenShown());
}

// ---- Reset mode --------------------------------------------------------------------------------------

class ResetMode : public AccountScreensTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ResetMode, AValidAddressAloneEnablesAndLeavingRestoresTheEarlierState)
{
    // True fills in the password as well, so log-in is enabled before reset mode. False leaves the
    // password empty, so the button starts disabled and must be disabled again afterwards.
    const bool enabledBefore = GetParam();
    open();
    typeInto(account_->formInputEmail(), QString::fromLatin1(kEmail));
    if (enabledBefore)
        typeInto(account_->formInputPassword(), QString::fromLatin1(kPassword));
    ASSERT_EQ(account_->buttonLogIn()->isEnabled(), enabledBefore);
    // Kept to prove that entering reset mode moves the field only vertically and that leaving it
    // puts the field back exactly.
    const QRectF emailBefore = account_->formInputEmail()->frame();

    driver_->tap(account_->buttonForgotPassword());
    EXPECT_TRUE(account_->isResetMode());
    // In the row without a password this is a real change from disabled to enabled, and it happens
    // before the clock moves.
    EXPECT_TRUE(account_->buttonLogIn()->isEnabled()) << "a valid e-mail alone";
    // Two reset durations plus a 0.01 s margin, so the title, the field's position and the fades
    // are all read at their end values.
    clock_.advance(Account::kResetAnimationDuration + Account::kResetAnimationDuration + 0.01);
    EXPECT_EQ(account_->buttonLogIn()->currentTitle(), text("RESET_POPUP_PASSWORD"));
    // The address field moves up to sit 2 points below the top of the reset label, keeping its
    // left edge and its size.
    EXPECT_DOUBLE_EQ(account_->formInputEmail()->frame().top(), account_->labelResetPassword()->frame().top() + 2);
    EXPECT_DOUBLE_EQ(account_->formInputEmail()->frame().left(), emailBefore.left());
    EXPECT_EQ(account_->formInputEmail()->frame().size(), emailBefore.size());
    for (kit::View *view : account_->hideViews())
        EXPECT_DOUBLE_EQ(shown(view), 0.0);
    EXPECT_DOUBLE_EQ(shown(account_->labelResetPassword()), 1.0);
    // The keyboard focus belongs to the address, the one input reset mode uses.
    EXPECT_TRUE(account_->formInputEmail()->textField()->isFirstResponder());

    // Erasing the address disables the reset request.
    retype(account_->formInputEmail(), QStringLiteral("ana@"));
    EXPECT_FALSE(account_->buttonLogIn()->isEnabled());
    retype(account_->formInputEmail(), QString::fromLatin1(kEmail));
    EXPECT_TRUE(account_->buttonLogIn()->isEnabled());

    // The same back button closes the screen when pressed outside reset mode. Here it is used up
    // by leaving the mode, so screenShown() must stay true.
    driver_->tap(account_->buttonBack());
    clock_.advance(Account::kResetAnimationDuration * 2 + 0.01);
    EXPECT_TRUE(screenShown()) << "back leaves reset mode, not the screen";
    EXPECT_FALSE(account_->isResetMode());
    // The address is valid again by now, so the result depends on the password: enabled if one was
    // typed before, disabled if it was left empty.
    EXPECT_EQ(account_->buttonLogIn()->isEnabled(), enabledBefore);
    EXPECT_EQ(account_->buttonLogIn()->currentTitle(), text("LOGIN_POPUP_LOGIN"));
    EXPECT_EQ(account_->formInputEmail()->frame(), emailBefore);
    for (kit::View *view : account_->hideViews())
        EXPECT_DOUBLE_EQ(shown(view), 1.0);
    EXPECT_DOUBLE_EQ(shown(account_->labelResetPassword()), 0.0);
    // Focus lands on the password after leaving, whether or not it was already filled in.
    EXPECT_TRUE(account_->formInputPassword()->textField()->isFirstResponder());
}

INSTANTIATE_TEST_SUITE_P(EarlierState, ResetMode, ::testing::Values(true, false),
                         [](const auto &row) { return std::string(row.param ? "was_enabled" : "was_disabled"); });

TEST_F(AccountScreensTest, ResetRequestForAnUnknownAddressShowsTheServersKeyAndStaysInResetMode)
{
    // No makeAccount() comes first, so the server has no account for the address typed below.
    open();
    typeInto(account_->formInputEmail(), QStringLiteral("nobody@example.org"));
    driver_->tap(account_->buttonForgotPassword());
    clock_.advance(0.7);
    // In reset mode the log-in button sends the reset request, which is why the count below is for
    // user/reset-password.
    tapSettled(account_->buttonLogIn());
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(requestCount("user/reset-password"), 1);
    EXPECT_EQ(alertMessage(), text("RESET_POPUP_EMAIL_NOT_FOUND"));
    // Staying in the mode with the address kept lets the user correct a typing mistake and send
    // again.
    EXPECT_TRUE(account_->isResetMode());
    EXPECT_EQ(account_->formInputEmail()->textField()->text(), QStringLiteral("nobody@example.org"));
}

TEST_F(AccountScreensTest, ResetRequestForAKnownAddressLeavesResetModeUnderTheSuccessTitle)
{
    makeAccount();
    open();
    typeInto(account_->formInputEmail(), QString::fromLatin1(kEmail));
    driver_->tap(account_->buttonForgotPassword());
    clock_.advance(0.7);
    tapSettled(account_->buttonLogIn());
    ASSERT_TRUE(waitForPendingWork(clock_));
    // The expected title is taken from the shared success alert itself, not from a text key, so
    // the two must agree.
    EXPECT_EQ(alertTitle(), KVXUtilities::successAlertView()->message());
    EXPECT_EQ(alertMessage(), text("RESET_POPUP_CHECK_EMAIL"));
    // The mode is already off once the request has settled. The button's title is checked only
    // after a further 0.7 s, when the way back has been animated.
    EXPECT_FALSE(account_->isResetMode());
    clock_.advance(0.7);
    EXPECT_EQ(account_->buttonLogIn()->currentTitle(), text("LOGIN_POPUP_LOGIN"));
    EXPECT_TRUE(screenShown());
}

// ---- Tabs --------------------------------------------------------------------------------------------

TEST_F(AccountScreensTest, SignUpTabEmptiesTheInputsAndLeavesResetMode)
{
    open();
    typeInto(account_->formInputPassword(), QString::fromLatin1(kPassword));
    // An unfinished address, so that giving up focus on the next line brings up the feedback mark.
    // The test needs a visible mark to show later that the tab change clears it.
    typeInto(account_->formInputEmail(), QStringLiteral("ana@"));
    account_->formInputEmail()->resignFirstResponder();
    clock_.advance(0.4);
    ASSERT_DOUBLE_EQ(shown(account_->formInputEmail()->labelFeedback()), 1.0) << "the broken address is marked";
    driver_->tap(account_->buttonForgotPassword());
    clock_.advance(0.7);
    ASSERT_TRUE(account_->isResetMode());

    // Tapped while reset mode is on, so this one tap must both leave the mode and empty the
    // inputs. The mode flag and the texts are checked before the clock moves.
    driver_->tap(account_->buttonViewControlSignUp());
    EXPECT_TRUE(account_->isOnSignUpTab());
    EXPECT_FALSE(account_->isResetMode());
    EXPECT_TRUE(account_->formInputEmail()->textField()->text().isEmpty());
    EXPECT_TRUE(account_->formInputPassword()->textField()->text().isEmpty());
    clock_.advance(0.7);
    // Leaving reset mode with the back button gives focus to the password. Leaving it through this
    // tab must not, or the keyboard would cover the sign-up half.
    EXPECT_FALSE(account_->formInputEmail()->textField()->isFirstResponder());
    EXPECT_FALSE(account_->formInputPassword()->textField()->isFirstResponder());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_FALSE(account_->buttonLogIn()->isEnabled()) << "nothing typed is left to log in with";
    EXPECT_DOUBLE_EQ(shown(account_->formInputEmail()->labelFeedback()), 0.0) << "the mark is cleared";
    EXPECT_DOUBLE_EQ(offsetOf(*account_), window_->bounds().width());

    // Going back to the log-in tab must undo the scroll and swap the two opacities again.
    driver_->tap(account_->buttonViewControlLogIn());
    clock_.advance(0.4);
    EXPECT_FALSE(account_->isOnSignUpTab());
    EXPECT_DOUBLE_EQ(offsetOf(*account_), 0.0);
    EXPECT_DOUBLE_EQ(shown(account_->buttonViewControlLogIn()), 1.0);
    EXPECT_DOUBLE_EQ(shown(account_->buttonViewControlSignUp()), 0.4);
}

class TabScroll : public AccountScreensTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(TabScroll, TakesThreeTenthsOnPhonesAndSixOnAPad)
{
    open(GetParam());
    // The scroll takes 0.6 s on the pad and 0.3 s on both phone sizes.
    const double duration = GetParam() == Device::Pad ? 0.6 : 0.3;
    EXPECT_DOUBLE_EQ(account_->scrollAnimationDuration(), duration);
    driver_->tap(account_->buttonViewControlSignUp());
    const double width = window_->bounds().width();
    // The tap itself lasts 0.05 s past the lift.
    clock_.advance(duration - 0.1);
    // Still short of the end. On a phone, 0.05 s from the tap plus 0.2 s makes 0.25 s of 0.3 s. On
    // the pad, 0.05 s plus 0.5 s makes 0.55 s of 0.6 s.
    EXPECT_LT(offsetOf(*account_), width);
    // The white line travels together with the scroll, so it too must still be left of its target
    // at this moment.
    EXPECT_LT(account_->imageViewWhiteLine()->layer()->presentation().position.x(), account_->buttonViewControlSignUp()->center().x());
    // Takes the total just past the end, to 0.31 s on phones and 0.61 s on the pad. A scroll even
    // slightly too slow would fail the exact comparison below.
    clock_.advance(0.06);
    EXPECT_DOUBLE_EQ(offsetOf(*account_), width);
    EXPECT_DOUBLE_EQ(account_->imageViewWhiteLine()->layer()->presentation().position.x(), account_->buttonViewControlSignUp()->center().x());
}

INSTANTIATE_TEST_SUITE_P(Devices, TabScroll, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

// ---- Log-in against the server ------------------------------------------------------------------------

TEST_F(AccountScreensTest, LogInShowsTheCheckMarkThenClosesAndThenTellsTheOpener)
{
    makeAccount();
    open();
    typeInto(account_->formInputEmail(), QString::fromLatin1(kEmail));
    typeInto(account_->formInputPassword(), QString::fromLatin1(kPassword));
    tapSettled(account_->buttonLogIn());
    // Stops at whichever comes first, the check mark or an alert. A refused log-in therefore ends
    // the wait too, and the next line reports the alert's text as the reason.
    ASSERT_TRUE(settleOn(clock_, [&] { return !account_->view()->findChildren<SuccessView *>().isEmpty() || !alertMessage().isNull(); }));
    ASSERT_TRUE(alertMessage().isNull()) << alertMessage().toStdString();
    const QList<SuccessView *> successes = account_->view()->findChildren<SuccessView *>();
    ASSERT_EQ(successes.size(), 1);
    EXPECT_EQ(successes.first()->bounds().size(), QSizeF(100, 100));
    EXPECT_EQ(successes.first()->center(), account_->view()->bounds().center());
    // The opener must hear nothing while the check mark is still showing.
    EXPECT_TRUE(host_->heard.isEmpty());

    // 1.1 s falls just short of the 1.2 s the check mark takes in all, so the screen must still be
    // there.
    clock_.advance(1.1);
    EXPECT_TRUE(screenShown()) << "the check mark takes 0.6 s in and 0.6 s out";
    // Brings the total to 1.3 s, past the check mark's end, and adds the time of the closing
    // slide.
    clock_.advance(0.2 + kit::ViewController::coverVerticalDuration);
    EXPECT_FALSE(screenShown());
    // Compares the whole list, so a second or a different call to the opener would fail as well.
    EXPECT_EQ(host_->heard, QStringList{QStringLiteral("didLogIn")});
    EXPECT_EQ(manager().currentUser()->email(), QString::fromLatin1(kEmail));
}

TEST_F(AccountScreensTest, WrongPasswordShowsTheIncorrectAlertAndKeepsTheInputs)
{
    makeAccount();
    open();
    typeInto(account_->formInputEmail(), QString::fromLatin1(kEmail));
    typeInto(account_->formInputPassword(), QStringLiteral("wrong-one"));
    tapSettled(account_->buttonLogIn());
    ASSERT_TRUE(waitForPendingWork(clock_));
    // Longer than the 1.2 s check mark, so a screen that wrongly took the answer for a success
    // would have had time to begin closing before the checks below.
    clock_.advance(2);
    EXPECT_EQ(alertMessage(), text("LOGIN_POPUP_INCORRECT"));
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->numberOfButtons(), 1);
    EXPECT_EQ(alerts.back()->buttonTitleAtIndex(0), text("MESSAGE_OK"));
    EXPECT_TRUE(screenShown());
    EXPECT_TRUE(host_->heard.isEmpty());
    // Both inputs survive the refusal and the button stays enabled, so the user can correct the
    // password and try again at once.
    EXPECT_EQ(account_->formInputEmail()->textField()->text(), QString::fromLatin1(kEmail));
    EXPECT_EQ(account_->formInputPassword()->textField()->text(), QStringLiteral("wrong-one"));
    EXPECT_TRUE(account_->buttonLogIn()->isEnabled());
}

// ---- Back and the sign-up form --------------------------------------------------------------------------

TEST_F(AccountScreensTest, BackFromTheTopClosesWithoutAWordToTheOpener)
{
    open();
    driver_->tap(account_->buttonBack());
    clock_.advance(kit::ViewController::coverVerticalDuration + 0.1);
    EXPECT_FALSE(screenShown());
    // Closing with the back button is not reported. In the log-in test the opener hears didLogIn.
    EXPECT_TRUE(host_->heard.isEmpty());
}

TEST_F(AccountScreensTest, SignUpWithEmailSlidesTheFormInAndBackStepsThenSlidesItOut)
{
    open(Device::Phone, true);
    const double width = window_->bounds().width();
    // The three resting frames are recorded first. The slide in is checked as a shift of exactly
    // one width from them, and the slide out as a return to them.
    const QRectF tabs = account_->viewTabControl()->frame();
    const QRectF container = account_->viewSignUp()->frame();
    const QRectF choices = account_->viewSignUpButtons()->frame();
    // The sign-up half begins at one width, so the form waits out of sight at two. With a width of
    // 320 it rests at 640 and slides to 320, while the tab bar and the choice buttons move one
    // width left to make room.
    EXPECT_DOUBLE_EQ(container.left(), 2 * width) << "waiting one width right of the sign-up half";

    driver_->tap(account_->buttonSignUpWithEmail());
    EXPECT_TRUE(account_->isInSignUpScreen());
    clock_.advance(account_->scrollAnimationDuration() + 0.01);
    EXPECT_EQ(account_->viewTabControl()->frame(), tabs.translated(-width, 0));
    EXPECT_EQ(account_->viewSignUp()->frame(), container.translated(-width, 0));
    EXPECT_EQ(account_->viewSignUpButtons()->frame(), choices.translated(-width, 0));
    // The name input has focus once the slide is over, which the typing below relies on, since
    // typeText() names no field.
    EXPECT_TRUE(form()->formInputName()->textField()->isFirstResponder());

    driver_->typeText(QStringLiteral("Ana"));
    tapSettled(form()->buttonContinue());
    clock_.advance(1.1);
    // An assertion that ends the test, because the back steps below mean nothing unless the form
    // has reached its second stage.
    ASSERT_EQ(form()->stage(), 2);

    driver_->tap(account_->buttonBack());
    EXPECT_EQ(form()->stage(), 1) << "back steps inside the form";
    EXPECT_TRUE(account_->isInSignUpScreen());
    clock_.advance(0.4);

    // From the first stage there is no earlier step, so this second press leaves the form and
    // slides it out, still without closing the screen.
    driver_->tap(account_->buttonBack());
    EXPECT_FALSE(account_->isInSignUpScreen());
    clock_.advance(account_->scrollAnimationDuration() + 0.01);
    EXPECT_EQ(account_->viewTabControl()->frame(), tabs);
    EXPECT_EQ(account_->viewSignUp()->frame(), container);
    EXPECT_EQ(account_->viewSignUpButtons()->frame(), choices);
    // The name typed earlier must be gone, so opening the form again starts from an empty input.
    EXPECT_TRUE(form()->formInputName()->textField()->text().isEmpty()) << "the form was reset";
    EXPECT_TRUE(screenShown());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
}

// ---- Facebook and Google -------------------------------------------------------------------------------

struct SocialRow
{
    const char *name;
    bool signUpTab;
    bool google;
};

class SocialButtons : public AccountScreensTest, public ::testing::WithParamInterface<SocialRow>
{
};

TEST_P(SocialButtons, AskTheirProviderAndAnUnfinishedLogInLeavesTheScreenOpen)
{
    const SocialRow &row = GetParam();
    open(Device::Phone, row.signUpTab);
    // Held by reference, so the call made by the tap below shows up in the same record.
    kit::ServiceRecord &record = row.google ? kit::GoogleSignIn::record() : kit::FacebookLoginManager::record();
    const QString call = row.google ? QStringLiteral("signIn") : QStringLiteral("logInWithReadPermissions");
    // Counted before the tap and compared as a difference, so calls already in the record do not
    // affect the result.
    const qsizetype before = record.callsNamed(call).size();
    // Each tab has its own pair of buttons, so the four rows cover four different buttons but only
    // two providers.
    kit::Button *button = row.signUpTab ? (row.google ? account_->buttonSignUpGoogle() : account_->buttonSignUpFacebook())
                                        : (row.google ? account_->buttonGoogle() : account_->buttonFacebook());
    driver_->tap(button);
    EXPECT_TRUE(waitForPendingWork(clock_));
    // One more second, so that a screen wrongly starting to close would be noticed by the check
    // below.
    clock_.advance(1);
    EXPECT_EQ(record.callsNamed(call).size(), before + 1);
    EXPECT_TRUE(screenShown()) << "no identity was given";
    EXPECT_TRUE(host_->heard.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SocialButtons,
                         ::testing::Values(SocialRow{"log_in_facebook", false, false}, SocialRow{"log_in_google", false, true},
                                           SocialRow{"sign_up_facebook", true, false}, SocialRow{"sign_up_google", true, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Keyboard -----------------------------------------------------------------------------------------

struct ShiftRow
{
    const char *name;
    Device device;
    bool signUpTab;
    // How many points the view's top moves up while the keyboard shows; 0 means it stays put.
    double shift;
};

class KeyboardShift : public AccountScreensTest, public ::testing::WithParamInterface<ShiftRow>
{
};

TEST_P(KeyboardShift, OnlyTheSmallPhonesLogInTabRises)
{
    const ShiftRow &row = GetParam();
    open(row.device, row.signUpTab);
    // Taken before any input has focus, so it is the resting position that both the rise and the
    // return are measured from.
    const double top = account_->view()->frame().top();
    FormInputView *input = account_->formInputEmail();
    // The sign-up tab is tested through the name input of the e-mail form, which takes focus by
    // itself after sliding in. On the log-in tab a tap on the address does it.
    if (row.signUpTab) {
        driver_->tap(account_->buttonSignUpWithEmail());
        clock_.advance(account_->scrollAnimationDuration() + 0.01);
        input = form()->formInputName();
    } else {
        driver_->tap(input->textField());
    }
    ASSERT_TRUE(input->textField()->isFirstResponder());
    clock_.advance(kit::Keyboard::kAnimationDuration + 0.01);
    EXPECT_DOUBLE_EQ(account_->view()->frame().top(), top - row.shift);
    // The recognizer exists only while it is needed. It must be there now and be gone again once
    // the keyboard is hidden.
    EXPECT_NE(account_->tapRecognizer(), nullptr) << "the ending tap while the keyboard shows";

    // Moving on to the next input announces the keyboard again: no second rise.
    if (!row.signUpTab) {
        pressReturn(input);
        ASSERT_TRUE(account_->formInputPassword()->textField()->isFirstResponder());
        clock_.advance(kit::Keyboard::kAnimationDuration + 0.01);
        // The rise must be measured from the resting position. If it were added again, the view
        // would stand 176 points up on the small phone and not 88.
        EXPECT_DOUBLE_EQ(account_->view()->frame().top(), top - row.shift);
    }

    // A tap on the background (at the edge, just above the keys) ends editing.
    driver_->tap(QPointF(2, kit::Keyboard::shared().frame().top() - 2));
    clock_.advance(kit::Keyboard::kAnimationDuration + 0.01);
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    // Hiding the keyboard must bring the view back to exactly where it started, including in the
    // rows where it never moved.
    EXPECT_DOUBLE_EQ(account_->view()->frame().top(), top);
    EXPECT_EQ(account_->tapRecognizer(), nullptr);
}

// The 88 point rise needs both the small phone and the log-in tab. The second row changes only the
// tab, and the last two change only the device, and each of them expects no movement.
INSTANTIATE_TEST_SUITE_P(Rows, KeyboardShift,
                         ::testing::Values(ShiftRow{"phone4_log_in", Device::Phone4, false, 88},
                                           ShiftRow{"phone4_sign_up", Device::Phone4, true, 0},
                                           ShiftRow{"phone_log_in", Device::Phone, false, 0},
                                           ShiftRow{"pad_log_in", Device::Pad, false, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Screenshots --------------------------------------------------------------------------------------

class AccountScreenshots : public AccountScreensTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(AccountScreenshots, LogInResetAndSignUpTabs)
{
    // Part of each file name, so the devices do not overwrite each other's pictures.
    const QString device = kit::Device::name(GetParam());
    open(GetParam());
    typeInto(account_->formInputEmail(), QString::fromLatin1(kEmail));
    // Ends editing before the picture is taken, so the keyboard and the field's focus are not in
    // it.
    account_->formInputEmail()->resignFirstResponder();
    clock_.advance(0.5);
    // Only the saving is asserted. The picture itself is not compared with anything.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("account-log-in-") + device)));

    driver_->tap(account_->buttonForgotPassword());
    clock_.advance(0.7);
    // Needed a second time, because entering reset mode gives the address focus again.
    account_->formInputEmail()->resignFirstResponder();
    clock_.advance(0.5);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("account-reset-") + device)));

    // Tapped straight from reset mode, since changing the tab also leaves that mode. The 1.5 s
    // wait is well beyond the longest scroll, 0.6 s on the pad.
    driver_->tap(account_->buttonViewControlSignUp());
    clock_.advance(1.5);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("account-sign-up-") + device)));
}

INSTANTIATE_TEST_SUITE_P(Devices, AccountScreenshots, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
} // namespace accountscreenstest
