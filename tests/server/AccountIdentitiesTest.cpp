// Facebook and Google identities handed to the local server: sign-in for a guest, connection for a
// registered account, the Facebook log-in's endings, the Google sign-in's run-once completion and
// the Facebook e-mail. Tokens come from the local identity provider.
#include "AccountServerTest.h"
#include "support/Alerts.h"

#include "progress/LessonCompleted.h"
#include "server/Deployment.h"
#include "store/AlertViewKVXUtilities.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/ProviderBrowser.h"

#include <gtest/gtest.h>

using servertest::AccountOutcome;
using servertest::AccountServerTest;

namespace {

using kit::FacebookAccount;
using kit::FacebookLoginManager;

// One identity per provider runs through minted tokens, the answers arranged on the provider's
// page and the final checks on the user. They are strings because the Google id lies past the
// range of a signed 64-bit integer, and because userIdentity() is compared with them as text.
const QString kFacebookId = QStringLiteral("100000000000042");
const QString kGoogleId = QStringLiteral("110000000000000000042");

// endpointOf() and startSwitch() both branch on this, so a new value needs a case in each. The two
// Connect values do not fix the endpoint: with a guest on the device they lead to the provider's
// sign-in, with a registered account to its connection.
enum class AccountSwitch { LogIn, SignUp, ConnectFacebook, ConnectGoogle };

// The manager, the Google client and the recorded calls of both providers are reached through
// shared accessors and not held by the fixture. What one test leaves in them would be seen by the
// next, so both SetUp and TearDown reset them around the base fixture's own work.
class AccountIdentities : public AccountServerTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes before the provider resets, and TearDown mirrors this by calling
        // the base last, so the lines in between work while the base fixture is still up.
        AccountServerTest::SetUp();
        Deployment::reload(); // the client ids of the app's deployment file
        // Tests count recorded calls exactly, for example one logInWithReadPermissions or two
        // signIn calls, so the record has to start empty for each test.
        FacebookLoginManager::record().clearRecord();
        kit::GoogleSignIn::record().clearRecord();
        // GoogleSignInEndings finishes with a completion still kept in the manager. Left there, it
        // would break the offline test, which expects no completion after its refused log-in.
        manager().setGoogleSignInCompleteBlock(nullptr);
    }
    void TearDown() override
    {
        // This runs after each test, though only the ReplaceToken row assigns tokenSwap_. An
        // observer left registered would go on replacing the Facebook token whenever a later test
        // changes the profile.
        kit::NotificationCenter::defaultCenter().removeObserver(tokenSwap_);
        // A kept completion captures local variables of the test body by reference. They are gone
        // once the body returns, so the block must be dropped before anything can run it.
        manager().setGoogleSignInCompleteBlock(nullptr);
        // The Google client holds a plain pointer to this fixture's screen after a log-in, so it
        // is cleared before the fixture goes away.
        kit::GoogleSignIn::sharedInstance().setPresentingViewController(nullptr);
        AccountServerTest::TearDown();
    }

    // Only the exact text "facebook" selects Facebook, here and in the helpers below; another
    // string counts as Google, so a misspelt provider in a row would quietly test the wrong one.
    static QString identityOf(const QString &provider) { return provider == QLatin1String("facebook") ? kFacebookId : kGoogleId; }
    static QString codeKeyOf(const QString &provider)
    {
        return provider == QLatin1String("facebook") ? QStringLiteral("facebook_auth_code") : QStringLiteral("google_auth_code");
    }
    // The flag picks the verb and the provider the ending: ("google", true) gives "user/connect-g"
    // and ("facebook", false) gives "user/signin-fb". Passing the negated flag names the endpoint
    // that must stay unused.
    static QString endpointOf(const QString &provider, bool registered)
    {
        const QString suffix = provider == QLatin1String("facebook") ? QStringLiteral("fb") : QStringLiteral("g");
        return (registered ? QStringLiteral("user/connect-") : QStringLiteral("user/signin-")) + suffix;
    }
    // The connect operation of the provider with the code: Facebook's takes the client's current
    // token.
    void connect(const QString &provider, const QString &code, AccountOutcome *outcome)
    {
        if (provider == QLatin1String("facebook")) {
            // The Facebook connect call has no parameter for the code, so the token must be made
            // current before the call. The outcome is written by the callbacks and has to live
            // until finish() returns.
            FacebookAccount::setCurrentAccessToken(FacebookAccount::AccessToken{code, {QStringLiteral("public_profile")}, kFacebookId});
            manager().connectWithFacebookInDoviri(successInto(outcome), errorInto(outcome));
        } else {
            manager().connectWithGoogleInDoviri(code, successInto(outcome), errorInto(outcome));
        }
    }
    // Where the switch to another account posts: a provider's connection for a registered account
    // on the device, its sign-in for a guest.
    static QString endpointOf(AccountSwitch operation)
    {
        // There is no default label, which lets the compiler warn about a value without a case;
        // the empty string after the switch is reached only by a value outside the enum.
        switch (operation) {
        case AccountSwitch::LogIn:
            return QStringLiteral("user/login");
        case AccountSwitch::SignUp:
            return QStringLiteral("user/signup");
        case AccountSwitch::ConnectFacebook:
            // The answer depends on who is on the device at this moment. A successful connection
            // of a guest makes isUserLoggedInDoviri() true, so callers take the endpoint before
            // they start the switch and keep it for their checks.
            return endpointOf(QStringLiteral("facebook"), manager().isUserLoggedInDoviri());
        case AccountSwitch::ConnectGoogle:
            return endpointOf(QStringLiteral("google"), manager().isUserLoggedInDoviri());
        }
        return QString();
    }
    // Starts the switch: the log-in of ada@example.net, the sign-up of bea@example.net, or the
    // provider's identity with a fresh token.
    void startSwitch(AccountSwitch operation, AccountOutcome *outcome)
    {
        switch (operation) {
        case AccountSwitch::LogIn: {
            LogInUser form;
            form.setEmail(QStringLiteral("ada@example.net"));
            form.setPassword(QStringLiteral("secret-1"));
            manager().logInWithDoviriFromViewController(screen_.get(), &form, successInto(outcome), errorInto(outcome));
            break;
        }
        // Both passwords are the same, so the form itself gives no ground for refusal and the test
        // sees the server's part of the switch.
        case AccountSwitch::SignUp: {
            SignUpUser form;
            form.setName(QStringLiteral("Bea"));
            form.setEmail(QStringLiteral("bea@example.net"));
            form.setPassword(QStringLiteral("secret-1"));
            form.setPasswordConfirmation(QStringLiteral("secret-1"));
            manager().signUpWithDoviriFromViewController(screen_.get(), &form, successInto(outcome), errorInto(outcome));
            break;
        }
        case AccountSwitch::ConnectFacebook:
        case AccountSwitch::ConnectGoogle: {
            const QString provider = operation == AccountSwitch::ConnectFacebook ? QStringLiteral("facebook") : QStringLiteral("google");
            // Without an overlay put up here, a later check that none is left would pass for the
            // providers even if the manager did nothing about it.
            Util::showIndicator(screen_->view()); // the log-in that leads here puts it up
            connect(provider, mintToken(provider, identityOf(provider)), outcome);
            break;
        }
        }
    }
    // What the Google client tells its delegate at the end of a sign-in.
    void googleAnswers(const std::optional<kit::GoogleUser> &user, const QString &error = QString())
    {
        // The answer goes straight to the delegate, so a test can give endings that the provider's
        // page would not produce on request. The delegate must already be set. The assertion
        // leaves only this helper when it fails; the calling test goes on with the failure
        // recorded.
        kit::GoogleSignIn &google = kit::GoogleSignIn::sharedInstance();
        ASSERT_NE(google.delegate(), nullptr);
        google.delegate()->signIn(google, user, error);
    }
    // The qualified call inside reaches the free function of the same name; without the leading
    // colons this method would call itself without end.
    void dismissAlerts()
    {
        ::dismissAlerts();
        clock_.advance(0.1);
    }
    // How the Facebook client's next log-in ends on the local provider's page: the identity
    // allowed, or the sign-in failing at the token endpoint. Nothing arranged: the browser
    // allows the provider's default identity; `denyNextLogIn` makes it a cancel.
    void facebookAllowsNextLogIn(const QString &email = QString())
    {
        QJsonObject next{{"provider", "facebook"}, {"answer", "allow"}, {"id", kFacebookId}, {"name", "Robin Fields"}};
        // The key is left out when there is no address, so the arranged identity carries no e-mail
        // at all instead of an empty one.
        if (!email.isEmpty())
            next.insert(QStringLiteral("email"), email);
        ASSERT_TRUE(server().control(QStringLiteral("identity-next"), next).succeeded());
    }
    // No answer is arranged for the page, so the default identity is let through there and the
    // log-in breaks only afterwards, when the token is asked for. That keeps this ending apart
    // from a cancel.
    void facebookFailsNextLogIn() { server().setFault(QStringLiteral("/oauth/facebook/token"), QStringLiteral("status-500"), 1); }
    void facebookDeniesNextLogIn()
    {
        ASSERT_TRUE(server().control(QStringLiteral("identity-next"), QJsonObject{{"provider", "facebook"}, {"answer", "deny"}}).succeeded());
    }
    // The learner's browser on the provider's pages.
    kit::testing::ProviderBrowser browser_;
    // Holds the observer from the ReplaceToken row until TearDown removes it; the other tests
    // leave it as it was constructed.
    kit::NotificationCenter::Token tokenSwap_;
    static QString userIdentity(const QString &provider)
    {
        const User *user = UserManager::sharedManager().currentUser();
        // With no current user the result is a null string, so a comparison with an expected id
        // fails as a normal check instead of crashing the test.
        if (!user)
            return QString();
        return provider == QLatin1String("facebook") ? user->facebookId() : user->googleId();
    }
};

// ---- The four endpoints ------------------------------------------------------------------------------

struct EndpointRow
{
    // Becomes the suffix of the test's name, here and in the other row types. GoogleTest wants
    // these suffixes unique within a suite and made of letters, digits and underscores.
    const char *name;
    const char *provider;
    bool registered; // an e-mail account on the device, else a guest
};

class SocialEndpoints : public AccountIdentities, public ::testing::WithParamInterface<EndpointRow>
{
};

TEST_P(SocialEndpoints, SignInAGuestOrConnectARegisteredAccountWithTheirBodies)
{
    const EndpointRow &row = GetParam();
    const QString provider = QString::fromLatin1(row.provider);
    // A registered account needs two steps: it is made first, then logged in on the device. The
    // guest needs one. The flag then decides which endpoint and which body the rest of the test
    // expects.
    if (row.registered) {
        registerAccount(QStringLiteral("ada@example.net"), QStringLiteral("secret-1"));
        logInOnDevice(QStringLiteral("ada@example.net"), QStringLiteral("secret-1"));
    } else {
        registerGuest();
    }
    // The key is read before the connection so that the comparison at the end can tell whether the
    // same account is still on the device, now with the identity added.
    const QString accountKey = manager().currentUser()->authKey();
    const QString token = mintToken(provider, identityOf(provider), QStringLiteral("robin@example.net"));

    AccountOutcome outcome;
    connect(provider, token, &outcome);
    finish(outcome);

    ASSERT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
    // For google_guest the flag is false, so "user/connect-g" must have had no request here and
    // "user/signin-g" exactly one below. Checking both catches a client that posts to the wrong
    // endpoint as well as one that posts to the two of them.
    EXPECT_TRUE(requestsTo(endpointOf(provider, !row.registered)).isEmpty());
    ASSERT_EQ(requestsTo(endpointOf(provider, row.registered)).size(), 1);
    const QJsonObject body = lastBody(endpointOf(provider, row.registered));
    const QString installation = manager().currentInstallation()->installationId();
    // A connection sends just the code and the installation, so its body is compared whole and an
    // extra key fails the test. The guest's body also carries analytics, so its set of keys is
    // compared first and the values one by one.
    if (row.registered) {
        EXPECT_EQ(body, (QJsonObject{{codeKeyOf(provider), token}, {"installation_id", installation}}));
    } else {
        QStringList keys = body.keys();
        keys.sort();
        QStringList expected{codeKeyOf(provider), "difficulty", "installation_analytics", "installation_id", "mother_lang", "target_lang"};
        // List equality depends on order, so both lists are sorted; the provider's code key comes
        // first in the literal but may sort elsewhere.
        expected.sort();
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(body.value(codeKeyOf(provider)), QJsonValue(token));
        EXPECT_EQ(body.value(QStringLiteral("installation_id")), QJsonValue(installation));
        // These three are JSON numbers. A QJsonValue holding the text "1" is not equal to one
        // holding the number 1, so a client that sent strings would fail here.
        EXPECT_EQ(body.value(QStringLiteral("mother_lang")), QJsonValue(1));
        EXPECT_EQ(body.value(QStringLiteral("target_lang")), QJsonValue(2));
        EXPECT_EQ(body.value(QStringLiteral("difficulty")), QJsonValue(1));
        expectReducedAnalytics(body);
    }
    EXPECT_TRUE(manager().isUserLoggedInDoviri());
    EXPECT_EQ(userIdentity(provider), identityOf(provider));
    EXPECT_EQ(manager().currentUser()->authKey(), accountKey) << "the device's account stays the one that asked";
    // The state and the event count are the marks of a finished switch: both are 1 here, and both
    // stay 0 in SocialRefusals, where the same call ends in an error.
    EXPECT_EQ(User::getCurrentUser()->state(), 1);
    EXPECT_EQ(abGroupEvents(), 1);
}

// All four pairings of provider and account kind are listed, since the verb and the body depend on
// the account kind while the endpoint's ending and the code key depend on the provider.
INSTANTIATE_TEST_SUITE_P(Rows, SocialEndpoints,
                         ::testing::Values(EndpointRow{"facebook_guest", "facebook", false},
                                           EndpointRow{"facebook_registered", "facebook", true},
                                           EndpointRow{"google_guest", "google", false},
                                           EndpointRow{"google_registered", "google", true}),
                         [](const auto &row) { return std::string(row.param.name); });

struct RefusalRow
{
    const char *name;
    const char *provider;
    const char *fault; // a transport fault, or null for a token the provider never issued
};

class SocialRefusals : public AccountIdentities, public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(SocialRefusals, AreTheGenericErrorAndLeaveTheGuest)
{
    const RefusalRow &row = GetParam();
    const QString provider = QString::fromLatin1(row.provider);
    registerGuest();
    QString token = QStringLiteral("never-issued");
    // For a fault row the token is a properly minted one, so the fault is the only reason for the
    // refusal. Without a fault the made-up token is itself the reason.
    if (row.fault) {
        token = mintToken(provider, identityOf(provider));
        // The endpoint is the sign-in one because the device holds a guest; a fault set on the
        // connection's path would not be met by this request.
        faultNext(endpointOf(provider, false), QString::fromLatin1(row.fault));
    }
    AccountOutcome outcome;
    connect(provider, token, &outcome);
    finish(outcome);

    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.messageKey, QStringLiteral("DIALOGUE_MESSAGE_ERROR"));
    // The guest has to remain in place even when the reply is lost or cannot be parsed, since the
    // device then has no account data to switch to.
    EXPECT_FALSE(manager().isUserLoggedInDoviri());
    EXPECT_EQ(User::getCurrentUser()->state(), 0);
    EXPECT_EQ(abGroupEvents(), 0);
    EXPECT_TRUE(alertMessages().isEmpty()) << "the caller shows the message";
}

INSTANTIATE_TEST_SUITE_P(Rows, SocialRefusals,
                         ::testing::Values(RefusalRow{"facebook_unknown_token", "facebook", nullptr},
                                           RefusalRow{"facebook_status_500", "facebook", "status-500"},
                                           RefusalRow{"facebook_broken_json", "facebook", "invalid-json"},
                                           RefusalRow{"google_unknown_code", "google", nullptr},
                                           RefusalRow{"google_errors_reply", "google", "application-error"},
                                           RefusalRow{"google_reply_dropped", "google", "drop-after-commit"}),
                         [](const auto &row) { return std::string(row.param.name); });

// Offline progress goes up before the switch: the guest account first, then the same code again.
TEST_F(AccountIdentities, AGuestWithOfflineProgressSignsInWithGoogleOnceItsGuestAccountWentUp)
{
    // No guest is registered in this test: the saved lesson is what makes the manager create an
    // account before it sends the code.
    LessonCompleted lesson;
    lesson.setTargetLanguage(2);
    lesson.setUnitId(3);
    lesson.setFinishedCount(1);
    ASSERT_TRUE(lesson.saveObject());
    const QString token = mintToken(QStringLiteral("google"), kGoogleId);

    AccountOutcome outcome;
    connect(QStringLiteral("google"), token, &outcome);
    finish(outcome);

    ASSERT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
    QStringList order;
    for (const QJsonValue &request : server().receivedRequests())
        order << request.toObject().value(QStringLiteral("path")).toString();
    // The whole list of paths is compared, so a missing account request, the reverse order, a
    // repeat or an unrelated request in between would each fail.
    EXPECT_EQ(order, (QStringList{QStringLiteral("/v1/ios/user/new"), QStringLiteral("/v1/ios/user/signin-g")}));
    EXPECT_EQ(lastBody(QStringLiteral("user/signin-g")).value(QStringLiteral("google_auth_code")), QJsonValue(token));
    EXPECT_EQ(userIdentity(QStringLiteral("google")), kGoogleId);
}

// ---- The Facebook log-in -------------------------------------------------------------------------------

TEST_F(AccountIdentities, AFacebookLogInSignsTheGuestInThenLoadsTheEmailAndRunsTheCompletion)
{
    registerGuest();
    facebookAllowsNextLogIn(QStringLiteral("robin@example.net"));
    int completions = 0;
    manager().logInWithFacebookFromViewController(screen_.get(), [&] { ++completions; });
    // Checked before the clock moves, so the overlay has to be up by the time the call returns and
    // not only once the client begins to answer.
    EXPECT_TRUE(hasOverlay());
    ASSERT_TRUE(settleOn(clock_, [&] { return completions > 0; }));
    // The e-mail is loaded by a request of its own and may arrive after the completion has run, so
    // it gets its own wait. A null string means that none has been loaded yet.
    ASSERT_TRUE(settleOn(clock_, [&] { return !manager().facebookUserEmail().isNull(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    clock_.advance(0.1);

    // Counted again after the pending work has drained, so a completion run twice would show here;
    // the earlier wait only proves that it ran at least once.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(hasOverlay());
    EXPECT_TRUE(alertMessages().isEmpty());
    const QList<kit::ServiceRecord::Call> logIns = FacebookLoginManager::record().callsNamed(QStringLiteral("logInWithReadPermissions"));
    ASSERT_EQ(logIns.size(), 1);
    // The permissions are compared as an ordered list. The e-mail permission is among them, which
    // the address checked at the end of this test depends on.
    EXPECT_EQ(logIns.first().arguments.value(0).toStringList(),
              (QStringList{QStringLiteral("public_profile"), QStringLiteral("email"), QStringLiteral("user_friends")}));
    EXPECT_EQ(requestsTo(QStringLiteral("user/signin-fb")).size(), 1);
    EXPECT_EQ(userIdentity(QStringLiteral("facebook")), kFacebookId);
    EXPECT_TRUE(manager().isLoggedInFacebook());
    EXPECT_EQ(manager().getFacebookUserEmail(), QStringLiteral("robin@example.net"));
}

// What happens while the log-in is under way. Each value leads to an ending that the page's answer
// alone cannot bring about.
enum class MeanwhileDo { Nothing, ReplaceToken, GoOffline };

struct FacebookEndingRow
{
    const char *name;
    const char *logIn;      // "allow", "fail", or null: cancelled
    const char *fault;      // a fault of "user/signin-fb", or null
    MeanwhileDo meanwhile;  // before the log-in answers
    const char *alertKey;   // null: the Facebook log-in alert
    // Zero when the log-in ends before the server step, one when the server was asked and refused
    // or failed. It tells apart rows that show the same kind of alert.
    int signInRequests;
};

class FacebookLogInEndings : public AccountIdentities, public ::testing::WithParamInterface<FacebookEndingRow>
{
};

TEST_P(FacebookLogInEndings, ShowTheirAlertRunNoCompletionAndTakeTheOverlayDown)
{
    const FacebookEndingRow &row = GetParam();
    registerGuest();
    // A null pointer becomes a string that matches neither word, so the row falls through to the
    // denied log-in.
    const QString logIn = QString::fromLatin1(row.logIn ? row.logIn : "");
    if (logIn == QLatin1String("allow"))
        facebookAllowsNextLogIn();
    else if (logIn == QLatin1String("fail"))
        facebookFailsNextLogIn();
    else
        facebookDeniesNextLogIn();
    // Another token arrives between the client's log-in and the answer it gives: the client
    // stores its profile right after its token, and answers later.
    if (row.meanwhile == MeanwhileDo::ReplaceToken)
        tokenSwap_ = kit::NotificationCenter::defaultCenter().addObserver(
            FacebookAccount::profileDidChangeNotification, FacebookAccount::notificationSender(), [](const kit::Notification &) {
                // The new token differs in text and in user id from the one the client is about to
                // report. The answer therefore no longer matches the current token, and the row
                // expects the log-in alert with no request to the server.
                FacebookAccount::setCurrentAccessToken(FacebookAccount::AccessToken{QStringLiteral("another"), {}, QStringLiteral("9")});
            });
    if (row.fault) {
        faultNext(QStringLiteral("user/signin-fb"), QString::fromLatin1(row.fault));
    }

    int completions = 0;
    manager().logInWithFacebookFromViewController(screen_.get(), [&] { ++completions; });
    // This has to hold before the endings are judged; otherwise the later check that the overlay
    // is gone would prove nothing.
    ASSERT_TRUE(hasOverlay());
    // The connection is cut only after the log-in has started. Cut earlier, the log-in would be
    // turned away at once, which is the case of the offline test further down.
    if (row.meanwhile == MeanwhileDo::GoOffline)
        Util::setInternetConnectionActive(false);
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));

    // Rows without a key compare with the message of the alert built by the app's own helper, so a
    // change to that wording needs no change here.
    const QString expected = row.alertKey ? text(row.alertKey) : KVXUtilities::facebookLogInErrorAlertView()->message();
    // The list must hold exactly one message, so a second alert for the same ending fails too. The
    // waiting above lets late ones appear before the count.
    EXPECT_EQ(alertMessages(), QStringList{expected});
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(hasOverlay()) << "no ending leaves the overlay up";
    EXPECT_TRUE(screen_->view()->isUserInteractionEnabled());
    EXPECT_EQ(requestsTo(QStringLiteral("user/signin-fb")).size(), row.signInRequests);
    EXPECT_FALSE(manager().isUserLoggedInDoviri());
}

// The first three rows end without a server request and show the log-in alert; the two server rows
// show the generic error after one request; the last is stopped by the lost connection with no
// request sent.
INSTANTIATE_TEST_SUITE_P(
    Rows, FacebookLogInEndings,
    ::testing::Values(FacebookEndingRow{"cancelled", nullptr, nullptr, MeanwhileDo::Nothing, nullptr, 0},
                      FacebookEndingRow{"failed", "fail", nullptr, MeanwhileDo::Nothing, nullptr, 0},
                      FacebookEndingRow{"token_not_the_current_one", "allow", nullptr, MeanwhileDo::ReplaceToken, nullptr, 0},
                      FacebookEndingRow{"server_refuses", "allow", "application-error", MeanwhileDo::Nothing, "DIALOGUE_MESSAGE_ERROR", 1},
                      FacebookEndingRow{"server_fails", "allow", "status-500", MeanwhileDo::Nothing, "DIALOGUE_MESSAGE_ERROR", 1},
                      FacebookEndingRow{"connection_lost_before_the_server_step", "allow", nullptr, MeanwhileDo::GoOffline,
                                        "MESSAGE_NO_INTERNET_CONNECTION", 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AccountIdentities, OfflineNeitherLogInStartsAndOnlyTheNoConnectionAlertShows)
{
    Util::setInternetConnectionActive(false);
    int completions = 0;
    manager().logInWithFacebookFromViewController(screen_.get(), [&] { ++completions; });
    manager().logInWithGoogleFromViewController(screen_.get(), [&] { ++completions; });
    EXPECT_TRUE(waitForPendingWork(clock_));
    // Two identical messages, one for each refused log-in: the second call shows its own alert
    // even though the first is still up.
    EXPECT_EQ(alertMessages(), (QStringList{text("MESSAGE_NO_INTERNET_CONNECTION"), text("MESSAGE_NO_INTERNET_CONNECTION")}));
    // For Facebook the record must be wholly empty, while for Google only signIn is ruled out, so
    // other calls to the Google client do not fail this test.
    EXPECT_TRUE(FacebookLoginManager::record().calls().isEmpty());
    EXPECT_TRUE(kit::GoogleSignIn::record().callsNamed(QStringLiteral("signIn")).isEmpty());
    EXPECT_FALSE(manager().googleSignInCompleteBlock()) << "an offline log-in keeps no completion";
    EXPECT_FALSE(hasOverlay());
    EXPECT_EQ(completions, 0);
}

// ---- The Google sign-in ----------------------------------------------------------------------------------

TEST_F(AccountIdentities, TwoGoogleLogInsInARowRunOnlyTheSecondCompletionAndOnlyOnce)
{
    registerGuest();
    // The names are collected instead of a count, so the list shows which completion ran and how
    // often: a run of the first or a repeat of the second would both change it.
    QStringList ran;
    manager().logInWithGoogleFromViewController(screen_.get(), [&] { ran << QStringLiteral("first"); });
    manager().logInWithGoogleFromViewController(screen_.get(), [&] { ran << QStringLiteral("second"); });
    EXPECT_EQ(kit::GoogleSignIn::sharedInstance().presentingViewController(), screen_.get());
    EXPECT_EQ(kit::GoogleSignIn::record().callsNamed(QStringLiteral("signIn")).size(), 2);
    EXPECT_TRUE(hasOverlay());
    // The second sign-in ends the first one as cancelled (its alert), then reaches the server.
    ASSERT_TRUE(settleOn(clock_, [&] { return !ran.isEmpty(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(ran, QStringList{QStringLiteral("second")});
    // The completion is gone once it has run, which is why the late answer below finds nothing to
    // run.
    EXPECT_FALSE(manager().googleSignInCompleteBlock());
    EXPECT_FALSE(hasOverlay());
    EXPECT_FALSE(userIdentity(QStringLiteral("google")).isEmpty());
    // The cancelled first sign-in left its alert on screen. It is cleared here so that the check
    // at the end of the test speaks only of the late answer.
    dismissAlerts();

    // A late second answer of the client reaches the server again but runs nothing more.
    Util::showIndicator(screen_->view());
    googleAnswers(kit::GoogleUser{kGoogleId, mintToken(QStringLiteral("google"), kGoogleId)});
    ASSERT_TRUE(settleOn(clock_, [&] { return requestsTo(QStringLiteral("user/connect-g")).size() + requestsTo(QStringLiteral("user/signin-g")).size() == 1; }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(ran, QStringList{QStringLiteral("second")});
    EXPECT_FALSE(hasOverlay());
    EXPECT_TRUE(alertMessages().isEmpty());
}

struct GoogleEndingRow
{
    const char *name;
    bool withUser;
    // Three cases, traced below: null gives a null code, "issued" a minted one the server can
    // accept, and other text such as "unknown" the literal "never-issued", which the server has to
    // refuse.
    const char *code;    // "issued", "unknown", or null: none
    bool offline;        // the connection is lost when the client answers
    const char *alertKey;
};

class GoogleSignInEndings : public AccountIdentities, public ::testing::WithParamInterface<GoogleEndingRow>
{
};

TEST_P(GoogleSignInEndings, ShowTheirAlertKeepTheCompletionForTheNextLogInAndTakeTheOverlayDown)
{
    const GoogleEndingRow &row = GetParam();
    registerGuest();
    const QString code = !row.code ? QString()
        : QLatin1String(row.code) == QLatin1String("issued") ? mintToken(QStringLiteral("google"), kGoogleId)
                                                             : QStringLiteral("never-issued");
    // The learner denies on the provider's page: the client's own cancelled ending.
    ASSERT_TRUE(server().control(QStringLiteral("identity-next"), QJsonObject{{"provider", "google"}, {"answer", "deny"}}).succeeded());
    // The denial arranged just above applies to this log-in, so each row starts from the same
    // cancelled ending with its completion still kept by the manager.
    int completions = 0;
    manager().logInWithGoogleFromViewController(screen_.get(), [&] { ++completions; });
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    // The cancelled row has neither user nor code and is judged on the denial itself. The others
    // replace that ending: its alert is cleared first, or the next wait would be satisfied by the
    // old alert and the final list would hold two.
    if (row.withUser || row.code) {
        // The other endings are answers the client could give: told to the delegate directly.
        dismissAlerts();
        // The cancelled ending has already taken the overlay down, so it is put back to give the
        // direct answer something to remove.
        Util::showIndicator(screen_->view());
        if (row.offline)
            Util::setInternetConnectionActive(false);
        googleAnswers(kit::GoogleUser{kGoogleId, code});
    }
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));

    EXPECT_EQ(alertMessages(), QStringList{text(row.alertKey)});
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(manager().googleSignInCompleteBlock()) << "kept until the next Google log-in replaces it";
    EXPECT_FALSE(hasOverlay());
    EXPECT_FALSE(manager().isUserLoggedInDoviri());
}

// The offline row uses an issued code, so only the lost connection can be the cause of its alert;
// the refusal row stays online with a code the provider did not issue.
INSTANTIATE_TEST_SUITE_P(Rows, GoogleSignInEndings,
                         ::testing::Values(GoogleEndingRow{"cancelled", false, nullptr, false, "DIALOGUE_MESSAGE_ERROR"},
                                           GoogleEndingRow{"without_server_code", true, nullptr, false, "DIALOGUE_MESSAGE_ERROR"},
                                           GoogleEndingRow{"server_refuses_the_code", true, "unknown", false, "DIALOGUE_MESSAGE_ERROR"},
                                           GoogleEndingRow{"connection_lost_before_the_server_step", true, "issued", true,
                                                           "MESSAGE_NO_INTERNET_CONNECTION"}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- The Facebook e-mail -----------------------------------------------------------------------------------

TEST_F(AccountIdentities, AProfileChangeLoadsTheFacebookEmailOrForgetsIt)
{
    // A profile without a token is no log-in: the e-mail is forgotten.
    manager().setFacebookUserEmail(QStringLiteral("old@example.net"));
    // An old address is stored beforehand so that the null check below has something to prove. No
    // clock step lies between, so the address must be dropped during this call.
    FacebookAccount::setCurrentProfile(FacebookAccount::Profile{kFacebookId, QStringLiteral("Robin Fields")});
    EXPECT_FALSE(manager().isLoggedInFacebook());
    EXPECT_TRUE(manager().getFacebookUserEmail().isNull());

    // With the token too, the graph's "me" gives it.
    const QString token = mintToken(QStringLiteral("facebook"), kFacebookId, QStringLiteral("robin@example.net"));
    FacebookAccount::setCurrentAccessToken(FacebookAccount::AccessToken{token, {QStringLiteral("email")}, kFacebookId});
    // The token is set first, so the client already counts as logged in when the profile change
    // arrives. The name also differs from that of the earlier profile, which makes this a real
    // change.
    FacebookAccount::setCurrentProfile(FacebookAccount::Profile{kFacebookId, QStringLiteral("Robin F.")});
    EXPECT_TRUE(manager().isLoggedInFacebook());
    ASSERT_TRUE(settleOn(clock_, [&] { return !manager().getFacebookUserEmail().isNull(); }));
    EXPECT_EQ(manager().getFacebookUserEmail(), QStringLiteral("robin@example.net"));
    // Only the last request is examined, since more than one event in this test may ask for the
    // profile; what matters is that the e-mail field is named in the query.
    const QList<QJsonObject> asked = requestsTo(QStringLiteral("/me"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().value(QStringLiteral("query")).toString().contains(QStringLiteral("fields=email")));

    // A log-out forgets it, and an answer still on its way does not bring it back.
    manager().loadFacebookEmail();
    // The log-out follows the request with no clock step between them. The address is checked at
    // once and again after the pending work is done, because a late answer could store it again
    // only in that interval.
    manager().logOutFromFacebook();
    EXPECT_FALSE(manager().isLoggedInFacebook());
    EXPECT_TRUE(manager().getFacebookUserEmail().isNull());
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(manager().getFacebookUserEmail().isNull());
}

// ---- A guest account the server will not make ----------------------------------------------------

struct RefusedGuestRow
{
    const char *name;
    AccountSwitch operation;
    const char *reply;   // "refused": {"errors": ...}; else a reply that makes no account
    // Refused rows hold the literal text the server sends, the others a key that is looked up
    // through text(). The test chooses between the two by the reply, so a key in a refused row
    // would be compared unresolved.
    const char *message; // the alert's text: the server's own, or the generic error's key
};

class RefusedGuestAccount : public AccountIdentities, public ::testing::WithParamInterface<RefusedGuestRow>
{
};

// A device with offline progress and no account switches accounts while the server will not make
// its guest account: one ask (a retry at most), the reason on screen, and no switch.
TEST_P(RefusedGuestAccount, StopsTheSwitchAndShowsWhy)
{
    const RefusedGuestRow &row = GetParam();
    // The saved lesson makes the guest account necessary before a switch. The test does not
    // register a guest, so the manager has to ask the server for one and meets the fault.
    LessonCompleted lesson;
    lesson.setTargetLanguage(2);
    lesson.setUnitId(3);
    lesson.setFinishedCount(1);
    ASSERT_TRUE(lesson.saveObject());
    const bool refused = QByteArray(row.reply) == "refused";
    // The substitute body reports success but contains no user, so a client that looked only at
    // the success flag would carry on with the switch. The fault is set for more requests than the
    // two allowed below, so a retry meets it as well.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/new"), refused ? QStringLiteral("application-error") : QStringLiteral("reply"), 6,
                                  {{QStringLiteral("body"), QJsonObject{{QStringLiteral("success"), true}}}}));

    // Only the log-in needs an existing account. The sign-up uses another address, and the
    // providers bring an identity of their own.
    if (row.operation == AccountSwitch::LogIn)
        registerAccount(QStringLiteral("ada@example.net"), QStringLiteral("secret-1"));
    // No account is on the device yet, so the provider rows resolve to the sign-in endpoints. It
    // is fixed before the switch starts and must have received nothing at the end.
    const QString switchEndpoint = endpointOf(row.operation);
    AccountOutcome outcome;
    startSwitch(row.operation, &outcome);
    finish(outcome);

    EXPECT_LE(requestsTo(QStringLiteral("user/new")).size(), 2);
    EXPECT_TRUE(requestsTo(switchEndpoint).isEmpty());
    EXPECT_EQ(alertMessages(), QStringList{refused ? QString::fromLatin1(row.message) : text(row.message)});
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_FALSE(hasOverlay());
    EXPECT_FALSE(manager().isUserUploaded());
    // The one row is the lesson saved at the start. Losing it would cost the learner progress that
    // the server has not received.
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("lesson_complete"), true), 1) << "the offline progress stays";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedGuestAccount,
    ::testing::Values(RefusedGuestRow{"log_in_refused", AccountSwitch::LogIn, "refused", "a fault set for this path"},
                      RefusedGuestRow{"log_in_no_account", AccountSwitch::LogIn, "no account", "DIALOGUE_MESSAGE_ERROR"},
                      RefusedGuestRow{"sign_up_refused", AccountSwitch::SignUp, "refused", "a fault set for this path"},
                      RefusedGuestRow{"sign_up_no_account", AccountSwitch::SignUp, "no account", "DIALOGUE_MESSAGE_ERROR"},
                      RefusedGuestRow{"facebook_refused", AccountSwitch::ConnectFacebook, "refused", "a fault set for this path"},
                      RefusedGuestRow{"facebook_no_account", AccountSwitch::ConnectFacebook, "no account", "DIALOGUE_MESSAGE_ERROR"},
                      RefusedGuestRow{"google_refused", AccountSwitch::ConnectGoogle, "refused", "a fault set for this path"},
                      RefusedGuestRow{"google_no_account", AccountSwitch::ConnectGoogle, "no account", "DIALOGUE_MESSAGE_ERROR"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Replies that give the account no key ---------------------------------------------------------

struct KeylessReplyRow
{
    const char *name;
    AccountSwitch operation;
    bool registered; // an e-mail account on the device (an identity is connected to it), else a guest
    // The text is parsed as JSON, so null here and "null" are different cases: the first leaves
    // the field out, the second sends it with a JSON null. An escaped pair of quotes gives an
    // empty string and "5" a number.
    const char *key; // the reply's "auth_key" as JSON, or null for none
};

class KeylessAccountReply : public AccountIdentities, public ::testing::WithParamInterface<KeylessReplyRow>
{
protected:
    // What the device keeps of its learner, a line per row.
    static std::string learnerRows()
    {
        QString text;
        for (const QString &table : {QStringLiteral("user"), Profile::getTableName()}) {
            // Ordering by id and sorting the column names makes the text depend only on what is
            // stored, so two snapshots are equal exactly when the rows and their values read the
            // same.
            for (const SQLRow &row : user(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table))) {
                QStringList columns = row.keys();
                columns.sort();
                text += table + QLatin1Char(':');
                for (const QString &column : std::as_const(columns))
                    text += QStringLiteral(" %1=%2").arg(column, row.value(column));
                text += QLatin1Char('\n');
            }
        }
        return text.toStdString();
    }
};

// The server answers the switch with another account whole but for a key the device could send:
// the only key the device holds is its old account's, so merging the reply would put the new
// account on the old one's key. It is the generic error, and nothing of it is stored.
TEST_P(KeylessAccountReply, IsTheGenericErrorAndStoresNothing)
{
    const KeylessReplyRow &row = GetParam();
    registerAccount(QStringLiteral("ada@example.net"), QStringLiteral("secret-1"));
    registerAccount(QStringLiteral("bea@example.net"), QStringLiteral("secret-2"), QStringLiteral("Bea"));
    // The server's own answer to Bea's log-in, its key changed as the row says.
    const devserver::Reply login = call("POST", QStringLiteral("/v1/ios/user/login"),
                                        QJsonDocument(QJsonObject{{"email", "bea@example.net"}, {"password", "secret-2"}}).toJson());
    ASSERT_EQ(login.status, 200);
    QJsonObject reply = QJsonDocument::fromJson(login.body).object();
    QJsonObject account = reply.value(QStringLiteral("user")).toObject();
    // Makes sure the field really was there under this name; if it were not, removing it below
    // would change nothing and the rows would test an ordinary reply.
    ASSERT_FALSE(account.value(QStringLiteral("auth_key")).toString().isEmpty()) << login.body.constData();
    account.remove(QStringLiteral("auth_key"));
    // QJsonDocument reads a bare value such as 5 only inside a container, so the text is wrapped
    // into an array, "[5]", and the first element is taken.
    if (row.key)
        account.insert(QStringLiteral("auth_key"), QJsonDocument::fromJson(QByteArray("[") + row.key + "]").array().first());
    // toObject() returned a copy, so the changed account has to be put back; otherwise the reply
    // would still carry the valid key.
    reply.insert(QStringLiteral("user"), account);
    if (row.registered)
        logInOnDevice(QStringLiteral("ada@example.net"), QStringLiteral("secret-1"));
    else
        registerGuest();
    const QString key = manager().currentUser()->authKey();
    const QString email = manager().currentUser()->email();
    // Taken after the device has its account and before the switch, so it describes the old
    // learner. The check that it is not empty keeps the later comparison from passing on two empty
    // texts.
    const std::string before = learnerRows();
    ASSERT_FALSE(before.empty());
    const QString endpoint = endpointOf(row.operation);
    // The path is resolved while the old account is on the device: facebook_connect_without_key
    // gives "user/connect-fb", facebook_sign_in_empty_key "user/signin-fb". The answer is Bea's
    // account in each row, even where the form names Ada, so stored data would show as a change.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/") + endpoint, QStringLiteral("reply"), 1, {{QStringLiteral("body"), reply}}));

    AccountOutcome outcome;
    startSwitch(row.operation, &outcome);
    finish(outcome);

    // Exactly one request must have reached the endpoint. This shows that the error comes from the
    // reply and not from a switch that was not sent, and that the client did not ask again.
    ASSERT_EQ(requestsTo(endpoint).size(), 1);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.messageKey, QStringLiteral("DIALOGUE_MESSAGE_ERROR"));
    EXPECT_EQ(learnerRows(), before) << "nothing of the reply is stored";
    EXPECT_EQ(manager().currentUser()->authKey(), key);
    EXPECT_EQ(manager().currentUser()->email(), email);
    // The log-in state must be what it was before: still registered in the connection rows, still
    // a guest in the others.
    EXPECT_EQ(manager().isUserLoggedInDoviri(), row.registered);
    EXPECT_EQ(abGroupEvents(), 0);
    // The log-in and sign-up rows carry a password, so this also makes sure that a switch which
    // failed offers no credentials for keeping.
    EXPECT_TRUE(kit::SharedWebCredentials::shared().callsNamed(QStringLiteral("store")).isEmpty());
}

// The two connection rows start from a registered account and the rest from a guest, so the
// missing or unusable key is met on the log-in, the sign-up and both endpoints of each provider.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeylessAccountReply,
    ::testing::Values(KeylessReplyRow{"log_in_without_key", AccountSwitch::LogIn, false, nullptr},
                      KeylessReplyRow{"log_in_null_key", AccountSwitch::LogIn, false, "null"},
                      KeylessReplyRow{"log_in_empty_key", AccountSwitch::LogIn, false, "\"\""},
                      KeylessReplyRow{"log_in_number_key", AccountSwitch::LogIn, false, "5"},
                      KeylessReplyRow{"sign_up_without_key", AccountSwitch::SignUp, false, nullptr},
                      KeylessReplyRow{"sign_up_number_key", AccountSwitch::SignUp, false, "5"},
                      KeylessReplyRow{"facebook_sign_in_empty_key", AccountSwitch::ConnectFacebook, false, "\"\""},
                      KeylessReplyRow{"facebook_connect_without_key", AccountSwitch::ConnectFacebook, true, nullptr},
                      KeylessReplyRow{"google_sign_in_null_key", AccountSwitch::ConnectGoogle, false, "null"},
                      KeylessReplyRow{"google_connect_number_key", AccountSwitch::ConnectGoogle, true, "5"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
