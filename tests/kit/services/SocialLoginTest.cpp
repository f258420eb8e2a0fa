// The Facebook and Google clients: their log-ins run the OAuth2 flow against the local server's
// provider (the page played by the provider browser), the Facebook log-in is kept in an
// owner-only file across launches.

#include "devserver/Identity.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/services/SocialLogin.h"
#include "kit/testing/ProviderBrowser.h"
#include "kit/testing/VirtualClock.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

namespace {

using kit::FacebookAccount;
using kit::FacebookLoginManager;

// The order matters: tests compare this list directly with the permissions of the token.
const QStringList kReadPermissions{QStringLiteral("public_profile"), QStringLiteral("email"), QStringLiteral("user_friends")};

// Built on each call, so it follows the data folder in use at that moment.
QString storedLogInPath() { return kit::AppPaths::libraryDirectory() + QStringLiteral("/FacebookLogIn.json"); }

// A launch: the data folder opened again, so the clients read their state back.
void restart() { kit::AppPaths::setDataDirectory(kit::AppPaths::dataDirectory()); }

// The Facebook log-in outlives the run (it is read back from its file), and only a real change of
// the profile is announced.
TEST(SocialLogin, FacebookLogInPersistsAndAnnouncesProfileChangesOnce)
{
    // Counted over the whole test, so the totals below also show which steps announce nothing.
    int changes = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(FacebookAccount::profileDidChangeNotification,
                                                                      FacebookAccount::notificationSender(),
                                                                      [&](const kit::Notification &) { ++changes; });
    EXPECT_FALSE(FacebookAccount::currentAccessToken());
    EXPECT_FALSE(FacebookAccount::currentProfile());

    FacebookAccount::setCurrentAccessToken(FacebookAccount::AccessToken{"tok-1", {"public_profile", "email"}, "fb-7"});
    FacebookAccount::setCurrentProfile(FacebookAccount::Profile{"fb-7", "Ana"});
    // The same profile again: the count stays at 1, because a profile equal to the current one is
    // not a change.
    FacebookAccount::setCurrentProfile(FacebookAccount::Profile{"fb-7", "Ana"});
    EXPECT_EQ(changes, 1);

    restart();
    ASSERT_TRUE(FacebookAccount::currentAccessToken());
    EXPECT_EQ(FacebookAccount::currentAccessToken()->permissions, QStringList({"public_profile", "email"}));
    EXPECT_EQ(FacebookAccount::currentProfile(), (FacebookAccount::Profile{"fb-7", "Ana"}));

    // This manager did not make the log-in, yet its log-out clears it: the token and profile
    // belong to FacebookAccount, not to a manager.
    kit::FacebookLoginManager manager;
    manager.logOut();
    EXPECT_FALSE(FacebookAccount::currentAccessToken());
    EXPECT_FALSE(FacebookAccount::currentProfile());
    // One for setting the profile and one for clearing it. The restart in between read the profile
    // back from the file without announcing it.
    EXPECT_EQ(changes, 2);
    restart();
    EXPECT_FALSE(FacebookAccount::currentAccessToken()) << "the log-out is kept too";
    // The observer holds a reference to the local counter, so it is removed before the counter
    // goes out of scope.
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(SocialLogin, AnUnreadableLogInFileIsMovedAsideAndForgotten)
{
    // Storing a token first creates the file and its folder, so the open below only has to
    // overwrite it.
    FacebookAccount::setCurrentAccessToken(FacebookAccount::AccessToken{"tok-1", {"email"}, "fb-7"});
    QFile file(storedLogInPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // JSON that stops before its value, so it cannot be parsed.
    file.write("{\"token\": ");
    file.close();
    // Until the folder is reopened, the token set above is still the current one in memory, and
    // the damaged file would go unnoticed.
    restart();
    EXPECT_FALSE(FacebookAccount::currentAccessToken());
    EXPECT_TRUE(QFile::exists(storedLogInPath() + QStringLiteral(".unreadable")));
}

// The clients against the local server's provider and graph.
class SocialFlow : public ::testing::Test
{
protected:
    // The endpoints, the graph address and the Google client are shared by the whole process, so
    // they are pointed at this test's server here and put back in TearDown. The server has to be
    // up first, since the addresses are built from its base URL. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(server_.started());
        const QString base = server_.baseUrl();
        // Facebook gets no user info address, because its client asks the graph address set below
        // who logged in. Google has one and needs no graph address.
        FacebookLoginManager::setEndpoints(kit::OAuthEndpoints{QUrl(base + QStringLiteral("/oauth/facebook/authorize")),
                                                               QUrl(base + QStringLiteral("/oauth/facebook/token")), QUrl(),
                                                               QStringLiteral("fb-app")});
        FacebookLoginManager::setGraphAddress(QUrl(base));
        google().setEndpoints(kit::OAuthEndpoints{QUrl(base + QStringLiteral("/oauth/google/authorize")),
                                                  QUrl(base + QStringLiteral("/oauth/google/token")),
                                                  QUrl(base + QStringLiteral("/oauth/google/userinfo")), QStringLiteral("g-app")});
        google().setServerClientID(QStringLiteral("g-server"));
        google().setDelegate(&delegate_);
        // The shared client outlives each test, so a user left signed in by an earlier one is
        // dropped before the checks begin.
        google().signOut();
        // The observer captures the fixture, so it must be removed before the fixture is
        // destroyed.
        profileObserver_ = kit::NotificationCenter::defaultCenter().addObserver(
            FacebookAccount::profileDidChangeNotification, FacebookAccount::notificationSender(), [this](const kit::Notification &) { ++profileChanges_; });
    }
    // Detaches all that outlives the fixture. The shared Google client holds a pointer to the
    // delegate, which is a member here and would dangle after the test, and the endpoints would
    // name a server that is gone.
    void TearDown() override
    {
        kit::NotificationCenter::defaultCenter().removeObserver(profileObserver_);
        google().setDelegate(nullptr);
        google().setServerClientID(QString());
        FacebookLoginManager::setEndpoints(kit::OAuthEndpoints{});
        FacebookLoginManager::setGraphAddress(QUrl());
        google().setEndpoints(kit::OAuthEndpoints{});
    }
    static kit::GoogleSignIn &google() { return kit::GoogleSignIn::sharedInstance(); }
    // Tells the server how its provider answers the next log-in, so it has to be called before the
    // log-in starts. A failed ASSERT leaves only this helper: the test is marked as failed but
    // carries on.
    void setNextAnswer(const QJsonObject &body) { ASSERT_EQ(server_.server().control(QStringLiteral("identity-next"), body).status, 200); }

    struct Answer
    {
        FacebookLoginManager::LoginResult result;
        QString error;
    };
    // A log-in (or permission request) to its end; exactly one answer.
    template <typename Start>
    Answer answerOf(Start start)
    {
        // The optional tells "no answer yet" from an answer with empty fields, and the counter
        // catches a handler called twice, which the optional alone would hide.
        std::optional<Answer> answer;
        int answers = 0;
        start([&](const FacebookLoginManager::LoginResult &result, const QString &error) {
            answer = Answer{result, error};
            ++answers;
        });
        EXPECT_FALSE(answer) << "never inside the call";
        EXPECT_TRUE(settleOn(clock_, [&] { return answer.has_value(); }));
        // The browser may still be finishing its visit when the answer arrives. Waiting for it
        // keeps one log-in from running into the next, in tests that make several.
        EXPECT_TRUE(settleOn(clock_, [&] { return browser_.finishedVisits() >= browser_.openedPages().size(); }));
        // Runs what is still queued, so that a second answer would be counted before the check
        // below.
        clock_.advance(0);
        EXPECT_EQ(answers, 1);
        // When no answer came, the checks above have already failed; an empty Answer lets the
        // caller go on without reading an empty optional.
        return answer.value_or(Answer{});
    }
    Answer logIn()
    {
        // The handler is a generic parameter because answerOf passes in its own lambda, which does
        // the counting.
        return answerOf([&](auto handler) { manager_.logInWithReadPermissions(kReadPermissions, nullptr, handler); });
    }

    // The Google delegate: every call, in order.
    struct Delegate : kit::GoogleSignInDelegate
    {
        // Keeps every call instead of the latest, so that tests can check both how many there were
        // and their order. The user is empty when a sign-in fails, is denied or is cancelled.
        void signIn(kit::GoogleSignIn &, const std::optional<kit::GoogleUser> &user, const QString &error) override
        {
            calls.append({user, error});
        }
        QList<std::pair<std::optional<kit::GoogleUser>, QString>> calls;
    };

    // Members are created in this order and destroyed in reverse, so the clock is there before the
    // server, the browser and the manager, and outlives them.
    kit::testing::VirtualClock clock_;
    DevServerFixture server_{devserver::Options{.memory = true}};
    kit::testing::ProviderBrowser browser_;
    FacebookLoginManager manager_;
    Delegate delegate_;
    kit::NotificationCenter::Token profileObserver_;
    int profileChanges_ = 0;
};

TEST_F(SocialFlow, AFacebookLogInKeepsTheTokenAndProfileInAnOwnerOnlyFileAcrossALaunch)
{
    setNextAnswer({{"provider", "facebook"}, {"answer", "allow"}, {"id", "777"}, {"name", "Ada Test"}, {"email", "ada@example.com"}});
    // Starts capturing before the log-in, so the search for the token further down covers the
    // whole flow.
    LogCapture log;
    const Answer answer = logIn();

    ASSERT_TRUE(answer.error.isNull()) << qPrintable(answer.error);
    // An ASSERT, because the lines below read through the optional token.
    ASSERT_TRUE(answer.result.token);
    EXPECT_FALSE(answer.result.isCancelled);
    EXPECT_EQ(answer.result.token->userId, QStringLiteral("777"));
    EXPECT_EQ(answer.result.token->permissions, kReadPermissions);
    EXPECT_EQ(answer.result.grantedPermissions, kReadPermissions);
    EXPECT_TRUE(answer.result.declinedPermissions.isEmpty());
    // Looks the token up in the server's own store, which shows that it was issued there for
    // Facebook and that the client passed it on unchanged.
    EXPECT_TRUE(devserver::identityOfToken(server_.server().store(), QStringLiteral("facebook"), answer.result.token->tokenString));
    EXPECT_EQ(FacebookAccount::currentAccessToken(), answer.result.token);
    EXPECT_EQ(FacebookAccount::currentProfile(), (FacebookAccount::Profile{QStringLiteral("777"), QStringLiteral("Ada Test")}));
    EXPECT_EQ(profileChanges_, 1);
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(answer.result.token->tokenString)) << "a token reached the log: " << qPrintable(line);

    const QFile::Permissions permissions = QFile::permissions(storedLogInPath());
    EXPECT_TRUE(permissions & QFile::ReadOwner);
    // Owner access alone would also pass for a file with mode 0644, so the read and write bits of
    // group and others are tested as well. Mode 0600 has none of these four bits, and the mask
    // gives zero.
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)) << "only the owner reads a credential";

    restart();
    EXPECT_EQ(FacebookAccount::currentAccessToken(), answer.result.token);
    EXPECT_EQ(FacebookAccount::currentProfile(), (FacebookAccount::Profile{QStringLiteral("777"), QStringLiteral("Ada Test")}));
    // Had the earlier restart merely kept the token in memory, it would survive this one too. With
    // the file removed it must be gone.
    QFile::remove(storedLogInPath());
    restart();
    EXPECT_FALSE(FacebookAccount::currentAccessToken()) << "what a launch knows comes from the file";
}

TEST_F(SocialFlow, ADeniedFacebookLogInIsACancelThatKeepsThePreviousLogIn)
{
    const FacebookAccount::AccessToken previous{QStringLiteral("old"), {QStringLiteral("email")}, QStringLiteral("5")};
    // Gives the log-in something to lose: a cancel must leave this token exactly as it was.
    FacebookAccount::setCurrentAccessToken(previous);
    // The refusal comes from the browser playing the page, not from an answer prepared on the
    // server.
    browser_.setDecision(kit::testing::ProviderBrowser::Decision::Deny);
    const Answer answer = logIn();
    // A cancel is not a failure: the error stays null and isCancelled is set. The test of failures
    // below expects the exact opposite.
    EXPECT_TRUE(answer.error.isNull()) << qPrintable(answer.error);
    EXPECT_TRUE(answer.result.isCancelled);
    EXPECT_FALSE(answer.result.token);
    EXPECT_EQ(FacebookAccount::currentAccessToken(), previous);
}

TEST_F(SocialFlow, AFailedFacebookLogInSaysWhyAndStoresNothing)
{
    struct Case
    {
        const char *name;
        const char *path; // where the fault acts
        const char *errorContains;
    };
    // The faults hit two stages. The first stops the exchange for a token. The second strikes when
    // the client asks who logged in, after a token was received, and even then that token must not
    // be stored.
    const Case cases[] = {
        {"token endpoint fails", "/oauth/facebook/token", "HTTP 500"},
        {"graph fails", "/me", "did not say who"},
    };
    for (const Case &c : cases) {
        // The second case can only reach "/me" if the token endpoint works again, so the fault of
        // the first case must be used up by its own log-in.
        server_.server().setFault(QLatin1String(c.path), QStringLiteral("status-500"), 1);
        const Answer answer = logIn();
        EXPECT_TRUE(answer.error.contains(QLatin1String(c.errorContains))) << c.name << ": " << qPrintable(answer.error);
        EXPECT_FALSE(answer.result.token) << c.name;
        EXPECT_FALSE(answer.result.isCancelled) << c.name;
        EXPECT_FALSE(FacebookAccount::currentAccessToken()) << c.name;
        EXPECT_FALSE(QFile::exists(storedLogInPath())) << c.name;
    }
    // Covers both cases together, since the counter is not reset between them.
    EXPECT_EQ(profileChanges_, 0);
}

TEST_F(SocialFlow, APublishPermissionIsGrantedOrDeclinedAsTheProviderAnswers)
{
    struct Case
    {
        const char *name;
        const char *grantedScope;
        bool granted;
    };
    const Case cases[] = {
        {"granted", "public_profile email user_friends publish_actions", true},
        {"declined", "public_profile email user_friends", false},
    };
    for (const Case &c : cases) {
        // Every case begins with a plain log-in, which replaces the token. Without it, the
        // declined case would start with the publish permission granted in the case before.
        setNextAnswer({{"provider", "facebook"}, {"answer", "allow"}, {"id", "777"}, {"name", "Ada"}});
        ASSERT_TRUE(logIn().result.token) << c.name;
        // The scope given here is what the provider grants, whatever the page asked for. Leaving
        // out "publish_actions" is how the declined case refuses it.
        setNextAnswer({{"provider", "facebook"}, {"answer", "allow"}, {"id", "777"}, {"name", "Ada"}, {"scope", c.grantedScope}});
        const Answer answer = answerOf([&](auto handler) { manager_.logInWithPublishPermissions({QStringLiteral("publish_actions")}, nullptr, handler); });
        ASSERT_TRUE(answer.error.isNull()) << c.name << ": " << qPrintable(answer.error);
        // The permission request asks for what the token holds as well.
        const QUrlQuery asked(browser_.openedPages().last());
        // The last page is the permission request, as the plain log-in opened one before it. The
        // request named only "publish_actions", so the other three scopes come from the stored
        // token. Full decoding turns the encoded separators back into spaces.
        EXPECT_EQ(asked.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
                  QStringLiteral("public_profile email user_friends publish_actions")) << c.name;
        EXPECT_EQ(answer.result.declinedPermissions.contains(QStringLiteral("publish_actions")), !c.granted) << c.name;
        ASSERT_TRUE(FacebookAccount::currentAccessToken()) << c.name;
        EXPECT_EQ(FacebookAccount::currentAccessToken()->permissions.contains(QStringLiteral("publish_actions")), c.granted) << c.name;
        // Holds in both cases: declining the new permission neither logs the user out nor takes
        // away what was granted before.
        EXPECT_TRUE(FacebookAccount::currentAccessToken()->permissions.contains(QStringLiteral("email"))) << c.name;
    }
}

TEST_F(SocialFlow, AGoogleSignInGivesTheUserIdAndAServerCodeTheProviderKnows)
{
    setNextAnswer({{"provider", "google"}, {"answer", "allow"}, {"id", "1100042"}, {"name", "Kim"}, {"email", "kim@example.com"}});
    google().signIn();
    EXPECT_TRUE(delegate_.calls.isEmpty()) << "never inside the call";
    ASSERT_TRUE(settleOn(clock_, [&] { return !delegate_.calls.isEmpty(); }));
    ASSERT_EQ(delegate_.calls.size(), 1);
    // These names refer into the delegate's list, so they are valid only as long as no further
    // call is appended to it.
    const auto &[user, error] = delegate_.calls.first();
    ASSERT_TRUE(user) << qPrintable(error);
    EXPECT_EQ(user->userId, QStringLiteral("1100042"));
    // The server resolves the code to the same id that the client reported, 1100042, so the code
    // and the user belong to one sign-in.
    const std::optional<devserver::Identity> who = devserver::identityOfToken(server_.server().store(), QStringLiteral("google"), user->serverAuthCode);
    ASSERT_TRUE(who) << "the app's server can exchange the code";
    EXPECT_EQ(who->id, QStringLiteral("1100042"));
    EXPECT_TRUE(google().hasSignedInUser());

    const QUrlQuery asked(browser_.openedPages().first());
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded), QStringLiteral("openid email profile"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("client_id")), QStringLiteral("g-app"));
    // Two ids travel with the request: client_id names the app itself, and audience names the
    // server client set in SetUp, for which the code is meant.
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("audience")), QStringLiteral("g-server"));

    google().signOut();
    EXPECT_FALSE(google().hasSignedInUser());
}

TEST_F(SocialFlow, ADeniedGoogleSignInReachesTheDelegateWithoutAUser)
{
    setNextAnswer({{"provider", "google"}, {"answer", "deny"}});
    google().signIn();
    ASSERT_TRUE(settleOn(clock_, [&] { return !delegate_.calls.isEmpty(); }));
    // The condition never holds, so this waits out its limit of 200 and gives an unwanted second
    // call time to arrive before the calls are counted.
    settleOn(clock_, [] { return false; }, 200);
    ASSERT_EQ(delegate_.calls.size(), 1);
    EXPECT_FALSE(delegate_.calls.first().first);
    // Unlike the Facebook log-in, where a denial leaves the error null, a denied Google sign-in
    // reaches the delegate with an error text.
    EXPECT_FALSE(delegate_.calls.first().second.isEmpty());
    EXPECT_FALSE(google().hasSignedInUser());
}

TEST_F(SocialFlow, TwoGoogleSignInsInARowReachTheDelegateOnceEach)
{
    // The second sign-in starts while the first still waits for its page. Each must end with its
    // own call: the first without a user, the second with one.
    google().signIn();
    google().signOut();
    google().signIn();
    ASSERT_TRUE(settleOn(clock_, [&] { return delegate_.calls.size() == 2; }));
    // Both pages have to finish, including that of the cancelled sign-in. Its late return must not
    // reach the delegate as a third call or replace the result of the second.
    EXPECT_TRUE(settleOn(clock_, [&] { return browser_.finishedVisits() >= browser_.openedPages().size(); }));
    settleOn(clock_, [] { return false; }, 200);
    ASSERT_EQ(delegate_.calls.size(), 2) << "each sign-in ends once";
    EXPECT_FALSE(delegate_.calls.at(0).first) << "the first, left waiting, is cancelled";
    ASSERT_TRUE(delegate_.calls.at(1).first) << qPrintable(delegate_.calls.at(1).second);
    // The code delivered last is one the server knows, so the second sign-in ran to its end and
    // was not disturbed by the first.
    EXPECT_TRUE(devserver::identityOfToken(server_.server().store(), QStringLiteral("google"), delegate_.calls.at(1).first->serverAuthCode));
    EXPECT_TRUE(google().hasSignedInUser());
}

} // namespace
