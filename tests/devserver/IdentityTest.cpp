/*
 * Checks the server's imitation of Facebook and Google sign-in, from the authorization page to the
 * token, and the services that accept such a token or show a person's picture. Requests are built
 * in memory and handed to Server::handle, so no socket is involved. The fixture offers the steps
 * of a sign-in in order: authorize gives a page or a redirect, decide answers the page, exchange
 * trades the code for a token, and codeOf and signIn chain them. Tests change one field of a Flow,
 * or use the identity-next control action to choose who signs in next, then compare replies with
 * the store's tables.
 */
#include "devserver/Identity.h"
#include "devserver/Server.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace devserver;

namespace {

using Fields = QList<QPair<QString, QString>>;

// The worked example of the PKCE standard: a challenge computed elsewhere, not by the code under test.
const QString exampleVerifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
// Under S256 the challenge is the SHA-256 digest of the verifier in unpadded base64url. The two
// constants belong together, so changing one alone breaks every successful exchange here.
const QString exampleChallenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
// Made of a character a verifier may contain, but it does not hash to exampleChallenge.
const QString otherVerifier = QStringLiteral("qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq");

// A form body as a browser writes it: spaces as "+", everything else percent-encoded.
QByteArray formBody(const Fields &fields)
{
    // The space is left out of the percent-encoding and turned into "+" afterwards. A real plus
    // sign is already %2B by then, so the two cannot be confused: "s+1 &" becomes "s%2B1+%26".
    QByteArrayList pairs;
    for (const auto &[name, value] : fields)
        pairs << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value, " ").replace(' ', '+');
    return pairs.join('&');
}

// The target is a path with an optional query; the host in front only makes it a complete URL to
// parse. Header names are stored as given, so the callers write them in lower case.
Request request(const QByteArray &method, const QString &target, QHash<QByteArray, QByteArray> headers = {}, QByteArray body = {})
{
    // As the HTTP side reads it.
    const QUrl url(QStringLiteral("http://127.0.0.1") + target);
    Request made;
    made.method = method;
    made.path = url.path(QUrl::FullyDecoded);
    made.query = QUrlQuery(url);
    made.headers = std::move(headers);
    made.body = std::move(body);
    return made;
}

// A reply that is not a JSON object gives an empty object, so the look-ups on it return empty
// values and the expectations fail without a crash.
QJsonObject json(const Reply &reply) { return QJsonDocument::fromJson(reply.body).object(); }

QString location(const Reply &reply)
{
    // Header names are compared without regard to case. The first match wins, and a reply without
    // the header gives an empty string, which the tests read as "no redirect".
    for (const auto &[name, value] : reply.headers)
        if (name.toLower() == "location")
            return QString::fromUtf8(value);
    return QString();
}

// What the app's OAuth client sends.
struct Flow
{
    // Goes into the path of the request and is not among the authorization fields.
    QString provider = QStringLiteral("facebook");
    QString clientId = QStringLiteral("zentra-app");
    // Nothing listens at this address; the tests only read the redirect and do not follow it.
    QString redirect = QStringLiteral("http://127.0.0.1:8765/callback");
    QString scope = QStringLiteral("public_profile email user_friends");
    QString state = QStringLiteral("s+1 & \"<x>\"=é"); // survives a query, a form and an HTML page
    QString challenge = exampleChallenge;
    QString challengeMethod = QStringLiteral("S256");
    QString responseType = QStringLiteral("code");

    // All seven fields are sent even when one is empty. A test that clears the state therefore
    // sends "state=" and does not leave the parameter out.
    Fields authorization() const
    {
        return {{QStringLiteral("response_type"), responseType}, {QStringLiteral("client_id"), clientId},
                {QStringLiteral("redirect_uri"), redirect},      {QStringLiteral("scope"), scope},
                {QStringLiteral("state"), state},                {QStringLiteral("code_challenge"), challenge},
                {QStringLiteral("code_challenge_method"), challengeMethod}};
    }
};

// Googletest builds a new fixture object for each test, so every test starts with its own server
// and an empty in-memory store. Codes, tokens and set answers cannot carry over from one test to
// the next.
class IdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // store that did not open.
        ASSERT_TRUE(server.open(&error)) << error.toStdString();
    }

    // Takes the request by value so that the temporary made by request() becomes a named object
    // that can be passed on.
    Reply handle(Request made) { return server.handle(made); }

    // The provider is filled in before the query is appended. The other way round, arg() would
    // take an escape such as %26 in the query for a place marker and damage it.
    Reply authorize(const Flow &flow) { return handle(request("GET", QStringLiteral("/oauth/%1/authorize?").arg(flow.provider) + formBody(flow.authorization()))); }

    // The page's form sent back with the learner's decision, as a browser sends it.
    Reply decide(const QString &provider, const QByteArray &page, const QString &decision)
    {
        // Depends on the exact order of attributes and the double quotes in the page. A hidden
        // field written in another way would be skipped here without an error and would first show
        // up as a refused decision.
        static const QRegularExpression input(QStringLiteral("<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\">"));
        Fields fields;
        for (auto matches = input.globalMatch(QString::fromUtf8(page)); matches.hasNext();) {
            const QRegularExpressionMatch match = matches.next();
            QString value = match.captured(2);
            // The ampersand must come last. A literal "&lt;" is escaped as "&amp;lt;"; undoing
            // "&amp;" first would give "&lt;" and then wrongly "<".
            value.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&amp;"), QLatin1String("&"));
            fields.append({match.captured(1), value});
        }
        // The decision is added by hand because it comes from the button pressed and not from a
        // hidden field.
        fields.append({QStringLiteral("decision"), decision});
        return handle(request("POST", QStringLiteral("/oauth/%1/authorize").arg(provider),
                              {{"content-type", "application/x-www-form-urlencoded"}}, formBody(fields)));
    }

    // The query the redirect hands the app; empty when the reply is no redirect to the flow's URI.
    QUrlQuery redirected(const Flow &flow, const Reply &reply)
    {
        // Scheme, host, port and path must all equal the flow's redirect URI; only the query may
        // differ. A failed match gives an empty query, so a caller that reads a code or an error
        // from it gets an empty string.
        const QUrl to(location(reply));
        if (reply.status != 302 || to.adjusted(QUrl::RemoveQuery) != QUrl(flow.redirect))
            return QUrlQuery();
        return QUrlQuery(to);
    }

    // Signs in through the page, or at once when an answer was set.
    QString codeOf(const Flow &flow)
    {
        // A 302 means that a set answer has already decided and there is no page to send back. A
        // result without a code comes out as an empty string, which callers can assert on.
        const Reply page = authorize(flow);
        const Reply allowed = page.status == 302 ? page : decide(flow.provider, page.body, QStringLiteral("allow"));
        return redirected(flow, allowed).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    }

    // The verifier is fixed, so these fields are accepted only for a flow that kept
    // exampleChallenge. The state is sent along because the token endpoint compares it too, as the
    // refusals for a wrong and an empty state show.
    Fields exchangeFields(const Flow &flow, const QString &code) const
    {
        return {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")}, {QStringLiteral("code"), code},
                {QStringLiteral("redirect_uri"), flow.redirect},                      {QStringLiteral("client_id"), flow.clientId},
                {QStringLiteral("code_verifier"), exampleVerifier},                   {QStringLiteral("state"), flow.state}};
    }

    // The provider is passed apart from the fields so that a code can be offered to a provider
    // that did not issue it.
    Reply exchange(const QString &provider, const Fields &fields)
    {
        return handle(request("POST", QStringLiteral("/oauth/%1/token").arg(provider), {{"content-type", "application/x-www-form-urlencoded"}},
                              formBody(fields)));
    }

    // Runs the whole chain from authorization to token. A failure in any step ends as an empty
    // token.
    QString signIn(const Flow &flow)
    {
        return json(exchange(flow.provider, exchangeFields(flow, codeOf(flow)))).value(QStringLiteral("access_token")).toString();
    }

    // Counts the tokens of all providers, so a refusal can be shown to have issued nothing.
    int tokenRows() { return server.store().value(QStringLiteral("SELECT count(*) FROM identity_token")).toInt(); }

    // Static, because the initializer of the server member calls it while the fixture is still
    // being built.
    static Options inMemory()
    {
        Options options;
        options.memory = true;
        return options;
    }

    Server server{inMemory()};
};

// --- The code flow ---------------------------------------------------------------------------

class CodeFlow : public IdentityTest, public ::testing::WithParamInterface<const char *>
{
};

// Runs once for each provider and follows the longest path: page, decision, redirect, token, and
// finally the look-up of who the token belongs to.
TEST_P(CodeFlow, ThePageAllowsAndTheCodeWithItsVerifierBuysATokenOfTheDefaultIdentity)
{
    Flow flow;
    flow.provider = QString::fromLatin1(GetParam());

    const Reply page = authorize(flow);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.contentType.startsWith("text/html"));
    EXPECT_TRUE(page.body.contains(">Allow</button>"));
    EXPECT_TRUE(page.body.contains(">Deny</button>"));
    // The state contains "<x>" in double quotes. Written as it is, its first quote would end the
    // value attribute and decide() would read back a shortened state.
    EXPECT_FALSE(page.body.contains("\"<x>\"")) << "the state reaches the page unescaped";

    const QUrlQuery back = redirected(flow, decide(flow.provider, page.body, QStringLiteral("allow")));
    // The state has now passed through a query, an HTML page, a form and the redirect.
    // FullyDecoded undoes percent escapes but leaves "+" alone, so the redirect must write spaces
    // as %20 for this to be equal.
    EXPECT_EQ(back.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), flow.state);
    const QString code = back.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    ASSERT_FALSE(code.isEmpty());

    const Reply token = exchange(flow.provider, exchangeFields(flow, code));
    ASSERT_EQ(token.status, 200) << token.body.toStdString();
    const QJsonObject granted = json(token);
    const QString accessToken = granted.value(QStringLiteral("access_token")).toString();
    EXPECT_FALSE(accessToken.isEmpty());
    EXPECT_EQ(granted.value(QStringLiteral("token_type")).toString().toLower(), QStringLiteral("bearer"));
    EXPECT_GT(granted.value(QStringLiteral("expires_in")).toInt(), 0);
    // Allowing on the page grants all the scopes that were asked for, in the same order.
    EXPECT_EQ(granted.value(QStringLiteral("scope")).toString(), flow.scope);

    // The app's server learns whose token it was handed from this table.
    const SQLRows rows = server.store().query(QStringLiteral("SELECT provider, identity_id, email, name FROM identity_token WHERE token = ?"), {accessToken});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(QStringLiteral("provider")), flow.provider);
    EXPECT_FALSE(rows.first().value(QStringLiteral("identity_id")).isEmpty());
    EXPECT_TRUE(rows.first().value(QStringLiteral("email")).contains(QLatin1Char('@')));
    EXPECT_FALSE(rows.first().value(QStringLiteral("name")).isEmpty());
    // The look-up function and the table must name the same person. The same token asked for under
    // the other provider must find nobody, so a token counts only together with its provider.
    const std::optional<Identity> identity = identityOfToken(server.store(), flow.provider, accessToken);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->id, rows.first().value(QStringLiteral("identity_id")));
    const QString otherProvider = flow.provider == QLatin1String("facebook") ? QStringLiteral("google") : QStringLiteral("facebook");
    EXPECT_FALSE(identityOfToken(server.store(), otherProvider, accessToken));
}

// The last argument turns the parameter into the end of the test name, as in
// Providers/CodeFlow.…/facebook.
INSTANTIATE_TEST_SUITE_P(Providers, CodeFlow, ::testing::Values("facebook", "google"), [](const auto &row) { return std::string(row.param); });

// --- Refusals --------------------------------------------------------------------------------

struct Refusal
{
    // Also becomes part of the test name, so it has to be unique and may hold only letters, digits
    // and underscores.
    const char *name;
    QString decision;                           // on the page
    // Receives fields that would be accepted and spoils one of them. An empty function leaves them
    // valid, for rows where the fault lies in the provider or in an earlier exchange.
    std::function<void(Fields &)> tamper;       // the token request's fields
    bool exchangedBefore;                       // the code was already exchanged once
    const char *provider;                       // where the token is asked for
    QString error;                              // OAuth error: of the redirect for a denial, else of the token reply
};

// Googletest finds this function through the namespace of Refusal and prints the name in failure
// messages. Without it the struct would be shown as raw bytes.
void PrintTo(const Refusal &row, std::ostream *out) { *out << row.name; }

// Changes the value in place and keeps the order; a name that is not there changes nothing. An
// empty value is still sent, so the row for a missing verifier really sends "code_verifier=".
void replace(Fields &fields, const QString &name, const QString &value)
{
    for (auto &[field, old] : fields)
        if (field == name)
            old = value;
}

class Refusals : public IdentityTest, public ::testing::WithParamInterface<Refusal>
{
};

// Each row begins with a proper sign-in and then has one thing wrong, so the expected error can be
// put down to that one thing.
TEST_P(Refusals, AreAnsweredInTheOAuthErrorFormAndIssueNoToken)
{
    const Refusal &row = GetParam();
    Flow flow;
    const QUrlQuery back = redirected(flow, decide(flow.provider, authorize(flow).body, row.decision));
    // A denial ends at the redirect. There is no code to exchange, so the row's tamper function
    // and provider play no part.
    if (row.decision == QLatin1String("deny")) {
        EXPECT_EQ(back.queryItemValue(QStringLiteral("error")), row.error);
        EXPECT_EQ(back.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded), flow.state);
        EXPECT_FALSE(back.hasQueryItem(QStringLiteral("code")));
        EXPECT_EQ(tokenRows(), 0);
        return;
    }
    Fields fields = exchangeFields(flow, back.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
    if (row.exchangedBefore) {
        // The first exchange has to succeed, or the second refusal would say nothing about reuse.
        ASSERT_EQ(exchange(flow.provider, fields).status, 200);
    }
    row.tamper(fields);
    // Counted after the possible first exchange, so the expected number is 1 for the reused code
    // and 0 for the other rows. The refusal must neither add a token nor remove the earlier one.
    const int rowsBefore = tokenRows();

    const Reply refused = exchange(QString::fromLatin1(row.provider), fields);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(json(refused).value(QStringLiteral("error")).toString(), row.error);
    EXPECT_FALSE(json(refused).contains(QStringLiteral("access_token")));
    EXPECT_EQ(tokenRows(), rowsBefore);
}

// An empty field is an invalid_request, while a value that does not fit the code is an
// invalid_grant. Sending the challenge as the verifier must fail as well, which shows that the
// verifier is hashed before the comparison.
INSTANTIATE_TEST_SUITE_P(
    TokenEndpoint, Refusals,
    ::testing::Values(
        Refusal{"wrong_verifier", "allow", [](Fields &f) { replace(f, QStringLiteral("code_verifier"), otherVerifier); }, false, "facebook", "invalid_grant"},
        Refusal{"verifier_sent_as_the_challenge", "allow", [](Fields &f) { replace(f, QStringLiteral("code_verifier"), exampleChallenge); }, false,
                "facebook", "invalid_grant"},
        Refusal{"missing_verifier", "allow", [](Fields &f) { replace(f, QStringLiteral("code_verifier"), QString()); }, false, "facebook",
                "invalid_request"},
        Refusal{"reused_code", "allow", [](Fields &) {}, true, "facebook", "invalid_grant"},
        Refusal{"wrong_state", "allow", [](Fields &f) { replace(f, QStringLiteral("state"), QStringLiteral("s+2")); }, false, "facebook",
                "invalid_grant"},
        Refusal{"missing_state", "allow", [](Fields &f) { replace(f, QStringLiteral("state"), QString()); }, false, "facebook", "invalid_request"},
        Refusal{"wrong_redirect", "allow", [](Fields &f) { replace(f, QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:8765/other")); },
                false, "facebook", "invalid_grant"},
        Refusal{"other_client", "allow", [](Fields &f) { replace(f, QStringLiteral("client_id"), QStringLiteral("another-app")); }, false, "facebook",
                "invalid_grant"},
        Refusal{"unknown_code", "allow", [](Fields &f) { replace(f, QStringLiteral("code"), QStringLiteral("made-up")); }, false, "facebook",
                "invalid_grant"},
        Refusal{"code_of_the_other_provider", "allow", [](Fields &) {}, false, "google", "invalid_grant"},
        Refusal{"other_grant_type", "allow", [](Fields &f) { replace(f, QStringLiteral("grant_type"), QStringLiteral("password")); }, false, "facebook",
                "unsupported_grant_type"},
        Refusal{"deny", "deny", [](Fields &) {}, false, "facebook", "access_denied"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(IdentityTest, AnExpiredCodeIsRefused)
{
    Flow flow;
    const QString code = codeOf(flow);
    // Moves the expiry far into the past, which saves waiting for the code to run out. All other
    // fields stay valid, so the expiry is the only reason left to refuse.
    server.store().run(QStringLiteral("UPDATE identity_code SET expires_at = 1"));
    EXPECT_EQ(json(exchange(flow.provider, exchangeFields(flow, code))).value(QStringLiteral("error")).toString(), QStringLiteral("invalid_grant"));
}

// Errors are reported through the redirect only if the client is named and the redirect points to
// this machine. Otherwise the reply is a plain 400, because the address itself cannot be used.
TEST_F(IdentityTest, ABadAuthorizationRequestIsRefusedAndOnlyARedirectOnThisMachineIsFollowed)
{
    struct Case
    {
        const char *name;
        std::function<void(Flow &)> change;
        QString redirectedError; // empty: a 400 in place of any redirect
    };
    // The host 127.0.0.1.example.com begins like the loopback address but is another machine, so
    // comparing the beginning of the host is not enough.
    const Case cases[] = {
        {"plain challenge method", [](Flow &f) { f.challengeMethod = QStringLiteral("plain"); }, QStringLiteral("invalid_request")},
        {"no challenge", [](Flow &f) { f.challenge.clear(); }, QStringLiteral("invalid_request")},
        {"no state", [](Flow &f) { f.state.clear(); }, QStringLiteral("invalid_request")},
        {"implicit grant", [](Flow &f) { f.responseType = QStringLiteral("token"); }, QStringLiteral("unsupported_response_type")},
        {"redirect elsewhere", [](Flow &f) { f.redirect = QStringLiteral("http://example.com/callback"); }, QString()},
        {"redirect that only starts like this machine", [](Flow &f) { f.redirect = QStringLiteral("http://127.0.0.1.example.com/cb"); }, QString()},
        {"no client", [](Flow &f) { f.clientId.clear(); }, QString()},
    };
    for (const Case &c : cases) {
        // A new flow for each case, so that one change does not carry over into the next.
        Flow flow;
        c.change(flow);
        const Reply reply = authorize(flow);
        if (c.redirectedError.isEmpty()) {
            EXPECT_EQ(reply.status, 400) << c.name;
            EXPECT_TRUE(location(reply).isEmpty()) << c.name;
            EXPECT_EQ(json(reply).value(QStringLiteral("error")).toString(), QStringLiteral("invalid_request")) << c.name;
        } else {
            // redirected() returns an empty query unless the reply is a 302 to the flow's own URI,
            // so comparing the error also proves that the redirect took place.
            const QUrlQuery back = redirected(flow, reply);
            EXPECT_EQ(back.queryItemValue(QStringLiteral("error")), c.redirectedError) << c.name;
            EXPECT_FALSE(back.hasQueryItem(QStringLiteral("code"))) << c.name;
        }
    }
}

// --- Who signs in ----------------------------------------------------------------------------

TEST_F(IdentityTest, TheNextAnswerIsGivenOnceInPlaceOfThePage)
{
    Flow flow;
    // Calls the control action directly and not over HTTP, so the host, origin and token checks of
    // the control routes are not involved.
    const Reply set = server.control(QStringLiteral("identity-next"), {{QStringLiteral("provider"), QStringLiteral("facebook")},
                                                                       {QStringLiteral("answer"), QStringLiteral("allow")},
                                                                       {QStringLiteral("id"), QStringLiteral("4242")},
                                                                       {QStringLiteral("name"), QStringLiteral("Ada Test")}});
    ASSERT_EQ(set.status, 200) << set.body.toStdString();

    // A Google sign-in is not the one the answer was set for.
    Flow google = flow;
    google.provider = QStringLiteral("google");
    // A 200 is the page. It also shows that the answer set for Facebook is still waiting, since
    // the next step uses it.
    EXPECT_EQ(authorize(google).status, 200);

    const QUrlQuery back = redirected(flow, authorize(flow));
    const QString code = back.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    ASSERT_FALSE(code.isEmpty()) << "the set answer signs in without the page";
    const QString token = json(exchange(flow.provider, exchangeFields(flow, code))).value(QStringLiteral("access_token")).toString();
    const std::optional<Identity> who = identityOfToken(server.store(), flow.provider, token);
    ASSERT_TRUE(who);
    EXPECT_EQ(who->id, QStringLiteral("4242"));
    EXPECT_EQ(who->name, QStringLiteral("Ada Test"));
    // No address was given with the answer. It stays empty and is not filled in from the default
    // identity.
    EXPECT_TRUE(who->email.isEmpty());

    // Used up: the page asks again, and allowing signs in the default identity.
    EXPECT_EQ(authorize(flow).status, 200);
    // No answer is waiting now, so codeOf() gets a page and allows it.
    const std::optional<Identity> next = identityOfToken(server.store(), flow.provider, signIn(flow));
    ASSERT_TRUE(next);
    EXPECT_NE(next->id, QStringLiteral("4242"));

    // A denial needs no id, unlike an answer that allows.
    ASSERT_EQ(server.control(QStringLiteral("identity-next"), {{QStringLiteral("provider"), QStringLiteral("facebook")},
                                                               {QStringLiteral("answer"), QStringLiteral("deny")}})
                  .status,
              200);
    EXPECT_EQ(redirected(flow, authorize(flow)).queryItemValue(QStringLiteral("error")), QStringLiteral("access_denied"));
}

TEST_F(IdentityTest, TheNextAnswerIsCheckedBeforeItIsKept)
{
    struct Case
    {
        const char *name;
        QJsonObject body;
    };
    // Each body has a single mistake. The id is the number 7 where a string is wanted, and the
    // scopes are an array where one string with spaces is wanted.
    const Case cases[] = {
        {"unknown provider", {{"provider", "myspace"}, {"answer", "allow"}, {"id", "1"}}},
        {"unknown answer", {{"provider", "google"}, {"answer", "maybe"}}},
        {"allowed without an id", {{"provider", "google"}, {"answer", "allow"}, {"name", "Nobody"}}},
        {"id of the wrong type", {{"provider", "google"}, {"answer", "allow"}, {"id", 7}}},
        {"picture away from this machine", {{"provider", "google"}, {"answer", "allow"}, {"id", "1"}, {"picture", "https://example.com/p.jpg"}}},
        {"granted scopes of the wrong type", {{"provider", "google"}, {"answer", "allow"}, {"id", "1"}, {"scope", QJsonArray{"email"}}}},
    };
    for (const Case &c : cases) {
        const Reply reply = server.control(QStringLiteral("identity-next"), c.body);
        EXPECT_EQ(reply.status, 400) << c.name;
        // The control action reports under "errors", in contrast to the "error" of the OAuth
        // replies.
        EXPECT_TRUE(json(reply).contains(QStringLiteral("errors"))) << c.name;
    }
    // Counted after all the cases, so a refused answer that was stored anyway would be noticed
    // here.
    EXPECT_EQ(server.store().value(QStringLiteral("SELECT count(*) FROM identity_next")).toInt(), 0);
}

TEST_F(IdentityTest, AResetForgetsTokensAndTheNextAnswer)
{
    const QString token = signIn(Flow{});
    // Set for the provider that Flow{} uses. If the reset left this answer in place, the
    // authorization below would redirect with a denial instead of showing the page.
    server.control(QStringLiteral("identity-next"), {{QStringLiteral("provider"), QStringLiteral("facebook")}, {QStringLiteral("answer"), QStringLiteral("deny")}});
    ASSERT_TRUE(server.store().reset());
    EXPECT_FALSE(identityOfToken(server.store(), QStringLiteral("facebook"), token));
    EXPECT_EQ(authorize(Flow{}).status, 200);
}

// The granted scopes are those both asked for and allowed. A scope that is not given allows
// everything, while an empty string allows nothing, so the two must not be treated alike.
TEST_F(IdentityTest, TheNextAnswerMayGrantOnlySomeOfTheScopesAsked)
{
    struct Case
    {
        const char *name;
        QJsonValue granted; // undefined: not given
        QString scope;      // of the token reply
    };
    // In the second case publish_actions is dropped because it was not asked for, and email
    // because it was not granted. The remaining two follow the order of the request, which gives
    // "public_profile user_friends".
    const Case cases[] = {
        {"not given: every scope asked", QJsonValue(QJsonValue::Undefined), QStringLiteral("public_profile email user_friends")},
        {"some, in the order asked, unasked ones dropped", QStringLiteral("publish_actions user_friends public_profile"),
         QStringLiteral("public_profile user_friends")},
        {"none", QStringLiteral(""), QString()},
    };
    for (const Case &c : cases) {
        // An answer serves for one sign-in, so it has to be set again for each case.
        QJsonObject next{{"provider", "facebook"}, {"answer", "allow"}, {"id", "31"}};
        if (!c.granted.isUndefined())
            next.insert(QStringLiteral("scope"), c.granted);
        ASSERT_EQ(server.control(QStringLiteral("identity-next"), next).status, 200) << c.name;
        Flow flow;
        const Reply reply = exchange(flow.provider, exchangeFields(flow, codeOf(flow)));
        ASSERT_EQ(reply.status, 200) << c.name;
        EXPECT_EQ(json(reply).value(QStringLiteral("scope")).toString(), c.scope) << c.name;
    }
}

// --- Google's user info ----------------------------------------------------------------------

TEST_F(IdentityTest, TheUserInfoSaysWhoAGoogleTokenSignedIn)
{
    // Each answer is followed at once by the sign-in that uses it up. Setting both answers first
    // would leave the two tokens without their intended identities.
    server.control(QStringLiteral("identity-next"), {{"provider", "google"}, {"answer", "allow"}, {"id", "1100042"}, {"name", "Kim"}, {"email", "kim@example.com"}});
    const QString withEmail = signIn(Flow{.provider = QStringLiteral("google")});
    server.control(QStringLiteral("identity-next"), {{"provider", "google"}, {"answer", "allow"}, {"id", "1100043"}, {"name", "Lee"}});
    const QString withoutEmail = signIn(Flow{.provider = QStringLiteral("google")});
    // No answer is set for Facebook, so this token comes from the page. It is a valid token, but
    // of the wrong provider for the user info.
    const QString facebookToken = signIn(Flow{});
    struct Case
    {
        const char *name;
        QHash<QByteArray, QByteArray> headers;
        int status;
        QJsonObject expected; // of a 200
        QString error;        // of a refusal
    };
    const auto bearer = [](const QString &token) { return QHash<QByteArray, QByteArray>{{"authorization", "Bearer " + token.toLatin1()}}; };
    // Sending no token is an invalid_request, whereas an unknown token and one of another provider
    // are both an invalid_token. All three are a 401.
    const Case cases[] = {
        {"a google token", bearer(withEmail), 200, {{"sub", "1100042"}, {"name", "Kim"}, {"email", "kim@example.com"}}, {}},
        {"an identity sharing no address", bearer(withoutEmail), 200, {{"sub", "1100043"}, {"name", "Lee"}}, {}},
        {"no token", {}, 401, {}, QStringLiteral("invalid_request")},
        {"a facebook token", bearer(facebookToken), 401, {}, QStringLiteral("invalid_token")},
        {"an unknown token", bearer(QStringLiteral("nobodys")), 401, {}, QStringLiteral("invalid_token")},
    };
    for (const Case &c : cases) {
        const Reply reply = handle(request("GET", QStringLiteral("/oauth/google/userinfo"), c.headers));
        EXPECT_EQ(reply.status, c.status) << c.name;
        // The whole object is compared, so an identity without an address must have no "email" key
        // at all; an empty one would fail.
        if (c.status == 200)
            EXPECT_EQ(json(reply), c.expected) << c.name;
        else
            EXPECT_EQ(json(reply).value(QStringLiteral("error")).toString(), c.error) << c.name;
    }
}

// --- The graph -------------------------------------------------------------------------------

class Graph : public IdentityTest
{
protected:
    void SetUp() override
    {
        // The base class has to open the server first, because the control action below writes to
        // its store.
        IdentityTest::SetUp();
        server.control(QStringLiteral("identity-next"), {{QStringLiteral("provider"), QStringLiteral("facebook")},
                                                         {QStringLiteral("answer"), QStringLiteral("allow")},
                                                         {QStringLiteral("id"), QStringLiteral("777")},
                                                         {QStringLiteral("email"), QStringLiteral("ada@example.com")},
                                                         {QStringLiteral("name"), QStringLiteral("Ada Test")}});
        Flow flow;
        // The answer just set makes authorize() redirect at once, so no page is decided here.
        // Should a page come back after all, the code and then the token would be empty and the
        // last assertion would stop the test.
        const QString code = redirected(flow, authorize(flow)).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        token = json(exchange(flow.provider, exchangeFields(flow, code))).value(QStringLiteral("access_token")).toString();
        ASSERT_FALSE(token.isEmpty());
    }

    QHash<QByteArray, QByteArray> bearer() const { return {{"authorization", "Bearer " + token.toLatin1()}}; }

    // Belongs to identity 777. Tests that need another person sign in again and leave this one as
    // it is.
    QString token;
};

TEST_F(Graph, MeAnswersTheTokensIdentityWithTheFieldsAskedFor)
{
    // Encoded because it becomes part of a query, where a reserved character would change its
    // meaning.
    const QString asParameter = QStringLiteral("access_token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
    struct Case
    {
        const char *name;
        QString target;
        QHash<QByteArray, QByteArray> headers;
        QJsonObject expected;
    };
    // The id is part of every reply. Without a fields parameter the name comes with it; with
    // fields=email the address takes the place of the name. Header and parameter must lead to the
    // same result.
    const Case cases[] = {
        {"bearer header", QStringLiteral("/me"), bearer(), {{"id", "777"}, {"name", "Ada Test"}}},
        {"token parameter", QStringLiteral("/me?") + asParameter, {}, {{"id", "777"}, {"name", "Ada Test"}}},
        {"e-mail field", QStringLiteral("/me?fields=email"), bearer(), {{"id", "777"}, {"email", "ada@example.com"}}},
        {"e-mail field, token parameter", QStringLiteral("/me?fields=email&") + asParameter, {}, {{"id", "777"}, {"email", "ada@example.com"}}},
    };
    for (const Case &c : cases) {
        const Reply reply = handle(request("GET", c.target, c.headers));
        EXPECT_EQ(reply.status, 200) << c.name << reply.body.toStdString();
        EXPECT_EQ(json(reply), c.expected) << c.name << reply.body.toStdString();
    }
}

TEST_F(Graph, AnIdentityThatSharesNoAddressHasNoEmailField)
{
    // This identity has neither name nor address, so asking for the e-mail field must leave the id
    // alone in the reply.
    server.control(QStringLiteral("identity-next"), {{QStringLiteral("provider"), QStringLiteral("facebook")},
                                                     {QStringLiteral("answer"), QStringLiteral("allow")},
                                                     {QStringLiteral("id"), QStringLiteral("778")}});
    const QString other = signIn(Flow{});
    const Reply reply = handle(request("GET", QStringLiteral("/me?fields=email"), {{"authorization", "Bearer " + other.toLatin1()}}));
    EXPECT_EQ(json(reply), (QJsonObject{{QStringLiteral("id"), QStringLiteral("778")}}));
}

TEST_F(Graph, ABadTokenIsRefusedInTheGraphsErrorForm)
{
    // A valid token, but issued by the other provider. The graph must treat it like an unknown
    // one.
    const QString googleToken = signIn(Flow{.provider = QStringLiteral("google")});
    const QString expired = QStringLiteral("expired-token");
    // Written straight into the table with an expiry long past. Identity and provider are right,
    // so the age is the only reason to refuse it.
    server.store().run(QStringLiteral("INSERT INTO identity_token (provider, token, identity_id, email, name, expires_at) VALUES ('facebook', ?, '777', "
                                      "'', 'Ada Test', 1000)"),
                       {expired});
    struct Case
    {
        const char *name;
        QByteArray method;
        QString target;
        QHash<QByteArray, QByteArray> headers;
        int status;
        int code; // the graph's error code; 0: the router's refusal
    };
    // A request without a token gets code 2500, and a token that cannot be used gets 190, whether
    // it is unknown, expired or from Google. The last row is stopped by the router before the
    // graph sees it, so there is no graph code to compare.
    const Case cases[] = {
        {"no token", "GET", QStringLiteral("/me"), {}, 400, 2500},
        {"unknown token", "GET", QStringLiteral("/me?fields=email"), {{"authorization", "Bearer nobodys"}}, 400, 190},
        {"expired token", "GET", QStringLiteral("/me"), {{"authorization", "Bearer " + expired.toLatin1()}}, 400, 190},
        {"a google token", "GET", QStringLiteral("/me"), {{"authorization", "Bearer " + googleToken.toLatin1()}}, 400, 190},
        {"unknown token on a post", "POST", QStringLiteral("/me/feed?message=hi&access_token=nobodys"), {}, 400, 190},
        {"the app's basic value leaking here", "GET", QStringLiteral("/me"), {{"authorization", devserver::Options().basicAuthorization}}, 400, 0},
    };
    for (const Case &c : cases) {
        const Reply reply = handle(request(c.method, c.target, c.headers));
        EXPECT_EQ(reply.status, c.status) << c.name;
        if (c.code) {
            EXPECT_EQ(json(reply).value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt(), c.code) << c.name;
        }
    }
    // One of the refused requests was a post, and it must not have left a record.
    EXPECT_EQ(server.store().value(QStringLiteral("SELECT count(*) FROM identity_post")).toInt(), 0);
}

TEST_F(Graph, APostToTheFeedIsRecordedAndAnsweredWithItsId)
{
    // The message holds "&" and "%" and the link holds "?" and "=", so a field that is split or
    // decoded wrongly would not come back equal.
    const Reply reply = handle(request("POST", QStringLiteral("/me/feed"), {{"authorization", "Bearer " + token.toLatin1()}, {"content-type", "application/x-www-form-urlencoded"}},
                                       formBody({{QStringLiteral("message"), QStringLiteral("I learn Thai & more: 100%")},
                                                 {QStringLiteral("link"), QStringLiteral("https://apps.example/zentra?id=1")}})));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const QString id = json(reply).value(QStringLiteral("id")).toString();
    // The id of a post starts with the id of the person who posted it, followed by an underscore.
    EXPECT_TRUE(id.startsWith(QStringLiteral("777_"))) << id.toStdString();

    const SQLRows posts = server.store().query(QStringLiteral("SELECT identity_id, edge, fields FROM identity_post"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().value(QStringLiteral("identity_id")), QStringLiteral("777"));
    EXPECT_EQ(posts.first().value(QStringLiteral("edge")), QStringLiteral("feed"));
    // The fields of a post are stored together as one JSON text in a single column.
    const QJsonObject fields = QJsonDocument::fromJson(posts.first().value(QStringLiteral("fields")).toUtf8()).object();
    EXPECT_EQ(fields.value(QStringLiteral("message")).toString(), QStringLiteral("I learn Thai & more: 100%"));
    EXPECT_EQ(fields.value(QStringLiteral("link")).toString(), QStringLiteral("https://apps.example/zentra?id=1"));

    // A valid token with neither message nor link is refused with code 100, so the 400 is about
    // the content and not about the token.
    const Reply empty = handle(request("POST", QStringLiteral("/me/feed"), bearer()));
    EXPECT_EQ(empty.status, 400);
    EXPECT_EQ(json(empty).value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt(), 100);
}

TEST_F(Graph, AVideoUploadKeepsTheFilesBytesAndTitle)
{
    // The length is given because the text begins with zero bytes, where a plain string
    // constructor would stop; it must be adapted when the text changes. The literal is split after
    // \x18 because the "f" would otherwise be read as another hexadecimal digit. The line starting
    // with "--" looks like a boundary but is none, so a careless search would cut the file there.
    QByteArray video("\x00\x00\x00\x18" "ftypqt  movie bytes\r\n--not-the-boundary\r\n", 46);
    // The boundary must be the one named in the content-type header below. The token travels as a
    // part of the form here, since the request has no authorization header.
    const QByteArray body = "--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"title\"\r\n\r\n"
                            "Zentra Thai\r\n"
                            "--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"access_token\"\r\n\r\n"
                            + token.toLatin1() + "\r\n"
                            "--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"video.mov\"; filename=\"video.mov\"\r\n"
                            "Content-Type: video/quicktime\r\n\r\n"
                            + video + "\r\n"
                            "--XyZ--\r\n";
    const Reply reply = handle(request("POST", QStringLiteral("/me/videos"), {{"content-type", "multipart/form-data; boundary=XyZ"}}, body));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_FALSE(json(reply).value(QStringLiteral("id")).toString().isEmpty());

    const SQLRows posts = server.store().query(QStringLiteral("SELECT edge, fields, file_name, file_size, file_md5 FROM identity_post"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().value(QStringLiteral("edge")), QStringLiteral("videos"));
    EXPECT_EQ(posts.first().value(QStringLiteral("file_name")), QStringLiteral("video.mov"));
    // The line break in front of a boundary belongs to the boundary and not to the file. Size and
    // MD5 together show that no byte was added, lost or changed.
    EXPECT_EQ(posts.first().value(QStringLiteral("file_size")).toInt(), video.size());
    EXPECT_EQ(posts.first().value(QStringLiteral("file_md5")), QString::fromLatin1(QCryptographicHash::hash(video, QCryptographicHash::Md5).toHex()));
    const QJsonObject fields = QJsonDocument::fromJson(posts.first().value(QStringLiteral("fields")).toUtf8()).object();
    EXPECT_EQ(fields, (QJsonObject{{QStringLiteral("title"), QStringLiteral("Zentra Thai")}})) << "the token is no field of the post";

    // The token is sent in the header this time, so the refusal can only be about the absent file.
    const Reply withoutFile = handle(request("POST", QStringLiteral("/me/videos"), bearer()));
    EXPECT_EQ(withoutFile.status, 400);
}

// --- Pictures and the people look-up ---------------------------------------------------------

TEST_F(IdentityTest, APictureIsGeneratedAtTheSizeAskedAndDiffersBetweenPeople)
{
    // Data that is no PNG gives a null image of size 0 by 0, which fails the size checks that
    // follow.
    const auto picture = [&](const QString &target) {
        const Reply reply = handle(request("GET", target));
        EXPECT_EQ(reply.status, 200) << target.toStdString();
        EXPECT_EQ(reply.contentType, QByteArray("image/png"));
        return QImage::fromData(reply.body, "PNG");
    };
    const QImage first = picture(QStringLiteral("/100000123/picture?width=100&height=100"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(100, 100));
    // The same id and size must give the same picture again, pixel for pixel.
    EXPECT_EQ(picture(QStringLiteral("/100000123/picture?width=100&height=100")), first);
    const QImage other = picture(QStringLiteral("/100000456/picture?width=100&height=100"));
    // One pixel near the corner is enough to tell the two people apart, so the difference must
    // already show there and not just in the middle.
    EXPECT_NE(other.pixel(2, 2), first.pixel(2, 2));
    // Without a size in the query the picture is 50 by 50.
    EXPECT_EQ(picture(QStringLiteral("/100000123/picture")).size(), QSize(50, 50));
}

TEST_F(IdentityTest, ThePictureOfAnIdentityWithItsOwnIsThatPicture)
{
    server.control(QStringLiteral("identity-next"), {{QStringLiteral("provider"), QStringLiteral("facebook")},
                                                     {QStringLiteral("answer"), QStringLiteral("allow")},
                                                     {QStringLiteral("id"), QStringLiteral("555")},
                                                     {QStringLiteral("picture"), QStringLiteral("http://127.0.0.1:9/ada.jpg")}});
    // The picture belongs to an identity that has signed in; setting the answer alone is not
    // enough. The token itself is not needed.
    signIn(Flow{});
    const Reply reply = handle(request("GET", QStringLiteral("/555/picture?width=100&height=100")));
    EXPECT_EQ(reply.status, 302);
    // The redirect gives the address exactly as it was set, without the width and height that were
    // asked for. Nothing is fetched from it.
    EXPECT_EQ(location(reply), QStringLiteral("http://127.0.0.1:9/ada.jpg"));
}

TEST_F(IdentityTest, ThePeopleLookUpWantsTheConfiguredKey)
{
    // Read from the options and not written out, so the test still holds when the configured key
    // changes.
    const QString key = server.options().googleApiKey;
    struct Case
    {
        const char *name;
        QString target;
        QHash<QByteArray, QByteArray> headers;
        int status;
        QString reason; // of a refusal
    };
    // A wrong key is a 400 and no key a 403, each with its own reason. The last row has the right
    // key and is refused for the Authorization header alone; its reason is left empty, so only the
    // status is compared.
    const Case cases[] = {
        {"the configured key", QStringLiteral("/plus/v1/people/110000000000000000009?fields=image/url&key=") + key, {}, 200, {}},
        {"a wrong key", QStringLiteral("/plus/v1/people/110000000000000000009?fields=image/url&key=wrong"), {}, 400, QStringLiteral("keyInvalid")},
        {"no key", QStringLiteral("/plus/v1/people/110000000000000000009?fields=image/url"), {}, 403, QStringLiteral("dailyLimitExceededUnreg")},
        {"another field", QStringLiteral("/plus/v1/people/110000000000000000009?fields=emails&key=") + key, {}, 400, QStringLiteral("invalidParameter")},
        {"credentials sent along", QStringLiteral("/plus/v1/people/110000000000000000009?fields=image/url&key=") + key,
         {{"authorization", devserver::Options().basicAuthorization}}, 400, {}},
    };
    for (const Case &c : cases) {
        const Reply reply = handle(request("GET", c.target, c.headers));
        EXPECT_EQ(reply.status, c.status) << c.name;
        if (!c.reason.isEmpty()) {
            // The reason lies inside the first entry of a list: error, then errors, then entry 0.
            // If the list is empty, at(0) gives an undefined value and the comparison fails
            // without a crash.
            const QJsonArray errors = json(reply).value(QStringLiteral("error")).toObject().value(QStringLiteral("errors")).toArray();
            EXPECT_EQ(errors.at(0).toObject().value(QStringLiteral("reason")).toString(), c.reason) << c.name;
        }
    }
}

TEST_F(IdentityTest, ThePeoplePictureAddressLeadsToAPictureHereAtTheSizeTheAppAsks)
{
    const Reply person = handle(request("GET", QStringLiteral("/plus/v1/people/110000000000000000009?fields=image/url&key=") + server.options().googleApiKey));
    const QJsonObject reply = json(person);
    // The request asked for image/url alone, so no other key may appear.
    EXPECT_EQ(reply.keys(), QStringList{QStringLiteral("image")});
    QString url = reply.value(QStringLiteral("image")).toObject().value(QStringLiteral("url")).toString();
    // The slash is part of the comparison so that the port has to end there; a base ending in :80
    // would otherwise also match an address with :8080.
    ASSERT_TRUE(url.startsWith(server.baseUrl() + QLatin1Char('/'))) << url.toStdString();
    // The app asks for 200 pixels by replacing the address's trailing size.
    url.replace(QRegularExpression(QStringLiteral("\\d+$")), QStringLiteral("200"));
    // Cutting off the base leaves the path with its leading slash and the query, which is the form
    // request() expects.
    const Reply picture = handle(request("GET", url.mid(server.baseUrl().size())));
    ASSERT_EQ(picture.status, 200);
    // Proves that the number at the end of the address is the size. If the address ended in
    // anything else, the replacement would change nothing and the picture would not be 200 by 200.
    EXPECT_EQ(QImage::fromData(picture.body, "PNG").size(), QSize(200, 200));
}

} // namespace
