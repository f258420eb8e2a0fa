// The OAuth2 authorization-code sign-in with PKCE against the local server's provider: the page
// is played by the provider browser, the exchange is real HTTP on 127.0.0.1.

#include "devserver/Identity.h"
#include "kit/services/OAuthSignIn.h"
#include "kit/services/URLOpener.h"
#include "kit/testing/ProviderBrowser.h"
#include "kit/testing/VirtualClock.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"
#include "support/LogCapture.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using kit::OAuthSignIn;
using Outcome = OAuthSignIn::Result::Outcome;

// The order matters: the tests compare the granted list element by element and expect the page's
// scope parameter to be these names joined by spaces.
const QStringList kScopes{QStringLiteral("public_profile"), QStringLiteral("email"), QStringLiteral("user_friends")};

// Each test gets a new fixture and with it a new server, so token counts start from zero. Members
// are destroyed in reverse order, so the browser goes before the server, and the server before the
// clock.
class OAuthFlow : public ::testing::Test
{
protected:
    kit::OAuthEndpoints endpoints(const QString &provider = QStringLiteral("facebook")) const
    {
        // The addresses are built from the running server's base URL. The client id here must
        // match the one the page is later checked for.
        const QString base = server_.baseUrl() + QStringLiteral("/oauth/") + provider;
        return {QUrl(base + QStringLiteral("/authorize")), QUrl(base + QStringLiteral("/token")), QUrl(), QStringLiteral("zentra-app")};
    }
    void setNextAnswer(const QJsonObject &body)
    {
        // A failed ASSERT returns from this helper only, so the calling test carries on after it.
        ASSERT_EQ(server_.server().control(QStringLiteral("identity-next"), body).status, 200);
    }
    // Runs the sign-in to its end.
    OAuthSignIn::Result run(OAuthSignIn &signIn)
    {
        std::optional<OAuthSignIn::Result> result;
        int completions = 0;
        // The callback writes to locals of this function by reference, so run() has to stay until
        // the completion has come.
        signIn.start([&](const OAuthSignIn::Result &r) {
            result = r;
            ++completions;
        });
        EXPECT_FALSE(result) << "the completion never runs inside start()";
        // The reply comes over real HTTP while the clock is virtual, so the wait is for a
        // condition and not for a fixed advance. A sign-in that nothing answers would fail here,
        // which is why the cancel test does not use run().
        EXPECT_TRUE(settleOn(clock_, [&] { return result.has_value(); }));
        // Nothing else comes: the browser's last step ends and the completion ran once.
        EXPECT_TRUE(settleOn(clock_, [&] { return browser_.finishedVisits() >= browser_.openedPages().size(); }));
        // Runs anything still queued, so that a second completion would be counted before the
        // check.
        clock_.advance(0);
        EXPECT_EQ(completions, 1);
        // If no result came, the caller gets a default result and the failure is already recorded.
        // Calling value() would throw instead.
        return result.value_or(OAuthSignIn::Result{});
    }
    // Counts the tokens in the provider's own store, which tells a token that was never made from
    // one that was made but did not reach the app.
    int tokensIssued() { return server_.server().store().value(QStringLiteral("SELECT count(*) FROM identity_token")).toInt(); }

    kit::testing::VirtualClock clock_;
    DevServerFixture server_{devserver::Options{.memory = true}};
    kit::testing::ProviderBrowser browser_;
};

TEST_F(OAuthFlow, AllowedOnTheProvidersPageGivesItsTokenForTheScopesAsked)
{
    // The capture has to exist before the sign-in starts, or lines logged early would escape the
    // token search below.
    LogCapture log;
    OAuthSignIn signIn(endpoints(), kScopes);
    const OAuthSignIn::Result result = run(signIn);

    ASSERT_EQ(result.outcome, Outcome::Granted) << qPrintable(result.error);
    // Looks the token up in the server's store, so a non-empty string that the provider did not
    // issue would fail.
    const std::optional<devserver::Identity> who = devserver::identityOfToken(server_.server().store(), QStringLiteral("facebook"), result.token);
    ASSERT_TRUE(who) << "the token is the provider's";
    EXPECT_EQ(who->name, QStringLiteral("Robin Fields")) << "the page's identity";
    EXPECT_EQ(result.grantedScopes, kScopes);

    // The loopback redirect the provider accepts, and the page asked with PKCE S256 and a state.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:\\d+/$")).match(signIn.redirectURI()).hasMatch())
        << qPrintable(signIn.redirectURI());
    ASSERT_EQ(browser_.openedPages().size(), 1);
    const QUrlQuery asked(browser_.openedPages().first());
    // The address contains colons and slashes that may be percent-encoded in the query, so it is
    // fully decoded before the comparison.
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), signIn.redirectURI());
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("client_id")), QStringLiteral("zentra-app"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded), kScopes.join(QLatin1Char(' ')));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    // A SHA-256 digest has 32 bytes, or 256 bits. At 6 bits per base64url character that makes 43
    // characters once the padding is left off.
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
    EXPECT_FALSE(asked.queryItemValue(QStringLiteral("state")).isEmpty());
    EXPECT_FALSE(asked.hasQueryItem(QStringLiteral("code_verifier"))) << "the verifier never leaves with the page";

    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(result.token)) << "a token reached the log: " << qPrintable(line);

    // The handler heard its one answer and closed.
    QTcpSocket again;
    // Connects to the port named in the redirect address. The connection must fail, which shows
    // that the listener is gone once the sign-in has ended.
    again.connectToHost(QHostAddress::LocalHost, quint16(QUrl(signIn.redirectURI()).port()));
    EXPECT_FALSE(again.waitForConnected(2000));
}

TEST_F(OAuthFlow, TheGrantedScopesAreThoseTheTokenReplyNames)
{
    // Three scopes are asked for and the reply names two, so a result copied from the request
    // would fail the comparison below.
    setNextAnswer({{"provider", "facebook"}, {"answer", "allow"}, {"id", "777"}, {"scope", "public_profile email"}});
    OAuthSignIn signIn(endpoints(), kScopes);
    const OAuthSignIn::Result result = run(signIn);
    ASSERT_EQ(result.outcome, Outcome::Granted) << qPrintable(result.error);
    EXPECT_EQ(result.grantedScopes, (QStringList{QStringLiteral("public_profile"), QStringLiteral("email")}));
}

TEST_F(OAuthFlow, TheVerifierIsFreshAndItsChallengeIsTheStandardS256)
{
    // The worked example of the PKCE standard.
    EXPECT_EQ(OAuthSignIn::challengeOf(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const QString first = OAuthSignIn::makeCodeVerifier();
    // Forty-three is also the shortest verifier length the PKCE standard allows.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(first).hasMatch()) << qPrintable(first);
    EXPECT_NE(OAuthSignIn::makeCodeVerifier(), first);
}

// Every way a sign-in ends without a token: denied (a cancel) or refused and broken (a failure).
struct EndingCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    // Called after the sign-in is built and before it starts, to set up the one thing that goes
    // wrong.
    std::function<void(OAuthFlow &, OAuthSignIn &, kit::testing::ProviderBrowser &, devserver::Server &)> arrange;
    Outcome outcome;
    const char *errorContains; // one of "|"-separated texts
    bool tokenIssued;          // the provider made a token the app never got
};

// Adds the table's parameter to the same fixture, so that a case can be handed this object as an
// OAuthFlow.
class OAuthEnding : public OAuthFlow, public ::testing::WithParamInterface<EndingCase>
{
};

TEST_P(OAuthEnding, EndsWithoutATokenAndSaysWhy)
{
    const EndingCase &c = GetParam();
    OAuthSignIn signIn(endpoints(), kScopes);
    // The arrangement comes first because a fault or a next answer must be in place before the
    // first request goes out.
    c.arrange(*this, signIn, browser_, server_.server());
    const OAuthSignIn::Result result = run(signIn);
    EXPECT_EQ(result.outcome, c.outcome) << qPrintable(result.error);
    EXPECT_TRUE(result.token.isEmpty());
    // One matching text is enough. "token request failed|used already" gives two candidates, while
    // "denied" has no separator and gives a list of one.
    const QStringList reasons = QString::fromLatin1(c.errorContains).split(QLatin1Char('|'));
    EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(), [&](const QString &reason) { return result.error.contains(reason); }))
        << qPrintable(result.error);
    // The fixture's store is new, so the count is 1 when the provider issued a token before its
    // reply was spoiled, and 0 when it refused or failed earlier.
    EXPECT_EQ(tokensIssued(), c.tokenIssued ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, OAuthEnding,
    ::testing::Values(
        EndingCase{"denied_on_the_page",
                   [](OAuthFlow &, OAuthSignIn &, kit::testing::ProviderBrowser &browser, devserver::Server &) {
                       // The refusal is made in the browser, as by a user on the page. The next
                       // case has the server decide it instead, and both must end as a cancel.
                       browser.setDecision(kit::testing::ProviderBrowser::Decision::Deny);
                   },
                   Outcome::Cancelled, "denied", false},
        EndingCase{"denied_by_the_next_answer",
                   [](OAuthFlow &, OAuthSignIn &, kit::testing::ProviderBrowser &, devserver::Server &server) {
                       server.control(QStringLiteral("identity-next"), {{"provider", "facebook"}, {"answer", "deny"}});
                   },
                   Outcome::Cancelled, "denied", false},
        EndingCase{"wrong_verifier",
                   [](OAuthFlow &, OAuthSignIn &signIn, kit::testing::ProviderBrowser &, devserver::Server &) {
                       // The provider compares the verifier in the token request with the
                       // challenge the page carried, so a verifier that does not belong to that
                       // challenge is refused and no token is made.
                       signIn.setCodeVerifierForTesting(OAuthSignIn::makeCodeVerifier());
                   },
                   Outcome::Failed, "code_verifier does not match", false},
        EndingCase{"state_of_another_sign_in",
                   [](OAuthFlow &, OAuthSignIn &, kit::testing::ProviderBrowser &browser, devserver::Server &) { browser.setSpoilState(true); },
                   Outcome::Failed, "state", false},
        EndingCase{"token_endpoint_500",
                   [](OAuthFlow &, OAuthSignIn &, kit::testing::ProviderBrowser &, devserver::Server &server) {
                       // The last argument limits the fault to one request. No token is expected
                       // here, unlike in the two cases below, where the provider has issued one
                       // before the reply goes wrong.
                       server.setFault(QStringLiteral("/oauth/facebook/token"), QStringLiteral("status-500"), 1);
                   },
                   Outcome::Failed, "HTTP 500", false},
        EndingCase{"token_reply_not_json",
                   [](OAuthFlow &, OAuthSignIn &, kit::testing::ProviderBrowser &, devserver::Server &server) {
                       server.setFault(QStringLiteral("/oauth/facebook/token"), QStringLiteral("invalid-json"), 1);
                   },
                   Outcome::Failed, "not a JSON object", true},
        EndingCase{"token_reply_dropped",
                   [](OAuthFlow &, OAuthSignIn &, kit::testing::ProviderBrowser &, devserver::Server &server) {
                       server.setFault(QStringLiteral("/oauth/facebook/token"), QStringLiteral("drop-after-commit"), 1);
                   },
                   // The network layer sends a request again once when the connection closes
                   // before any reply; the provider then refuses the code it already used.
                   Outcome::Failed, "token request failed|used already", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(OAuthFlow, AReplayedCodeIsRefusedByTheProvider)
{
    OAuthSignIn first(endpoints(), kScopes);
    ASSERT_EQ(run(first).outcome, Outcome::Granted);

    // Set after the first sign-in has succeeded, because there must be an earlier, used code to
    // send again.
    browser_.setReplayPreviousCode(true);
    OAuthSignIn second(endpoints(), kScopes);
    const OAuthSignIn::Result result = run(second);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.error.contains(QLatin1String("used already"))) << qPrintable(result.error);
    // The one token belongs to the first sign-in; the replay added none.
    EXPECT_EQ(tokensIssued(), 1);
}

TEST_F(OAuthFlow, ASignInWithoutEndpointsOrPageFailsAtOnce)
{
    kit::OAuthEndpoints missing = endpoints();
    missing.tokenURL = QUrl();
    OAuthSignIn withoutToken(missing, kScopes);
    // Even this immediate failure has to arrive after start() returns, because run() checks for
    // that. With no page opened, its wait for the browser compares zero with zero and ends at
    // once.
    EXPECT_EQ(run(withoutToken).outcome, Outcome::Failed);
    EXPECT_TRUE(browser_.openedPages().isEmpty());

    // No browser takes the page: nothing would ever answer, so the sign-in ends.
    kit::URLOpener::shared().setHandler([](const QUrl &) { return false; });
    // This sign-in has complete endpoints, so the page that nobody opens is the one thing left to
    // fail, and the error text confirms it.
    OAuthSignIn unopened(endpoints(), kScopes);
    const OAuthSignIn::Result result = run(unopened);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.error.contains(QLatin1String("could not be opened"))) << qPrintable(result.error);
}

TEST_F(OAuthFlow, ACancelEndsASignInWaitingForThePage)
{
    // The browser records the page but does not answer it, which leaves the sign-in waiting.
    browser_.setIgnorePages(true);
    OAuthSignIn signIn(endpoints(), kScopes);
    std::optional<OAuthSignIn::Result> result;
    signIn.start([&](const OAuthSignIn::Result &r) { result = r; });
    // Waits until the page has been opened, so that the cancel meets a sign-in in progress and not
    // one that has yet to begin.
    ASSERT_TRUE(settleOn(clock_, [&] { return !browser_.openedPages().isEmpty(); }));
    EXPECT_FALSE(result);
    signIn.cancel();
    // The cancelled result is delivered through the queue, so it is read after the clock has run
    // the pending work.
    clock_.advance(0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::Cancelled);
}

} // namespace
