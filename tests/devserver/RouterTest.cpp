/*
 * Hands requests built in memory straight to a Router's dispatch and checks the status, the body
 * and what stays in the store, with no socket in between. The fixture registers one route for each
 * of three kinds of access, and their handlers echo a capture, a header or the account, so a reply
 * shows what the router passed on. The Open route also writes to the store, which lets a test see
 * whether a refused request leaves a row behind. Router and handlers share the fixture's one
 * Store, opened before the first route is added.
 */
#include "devserver/Router.h"
#include "devserver/Store.h"

#include <gtest/gtest.h>

using namespace devserver;

namespace {

// Header names are passed in lower case, the form in which the handlers ask for them. Captures and
// accountId stay unset here, so values a handler sees in them come from dispatch.
Request routedRequest(const QByteArray &method, const QString &path, QHash<QByteArray, QByteArray> headers = {})
{
    Request made;
    made.method = method;
    made.path = path;
    made.headers = std::move(headers);
    return made;
}

class RouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so no test works
        // on a store that did not open.
        ASSERT_TRUE(store.open(QString()));
        store.addSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS note (text TEXT)")});
        // Knows a single key, and that key holds a space: the cookie's k%20y finds account 7 only
        // if it is percent-decoded first. 0 stands for no account.
        router.setAccountLookup([](const QString &key) { return key == QLatin1String("k y") ? 7 : 0; });
        router.add("GET", QStringLiteral("/v1/ios/resources/category/{id}"), Access::Basic, [](Request &r) {
            return Reply::json({{QStringLiteral("id"), r.captures.value(0)}});
        });
        router.add("POST", QStringLiteral("/v1/ios/note/{text}"), Access::Open, [this](Request &r) {
            // Writes before it decides to refuse, so the row of a refused note can be absent
            // afterwards only if dispatch takes the write back.
            store.run(QStringLiteral("INSERT INTO note (text) VALUES (?)"), {r.captures.value(0)});
            if (r.captures.value(0) == QLatin1String("refused"))
                return Reply::errors(200, {{QStringLiteral("email"), QJsonArray{QStringLiteral("taken")}}});
            return Reply::json({{QStringLiteral("account"), r.accountId}});
        });
        router.add("GET", QStringLiteral("/graph/me"), Access::Bearer, [](Request &r) {
            return Reply::json({{QStringLiteral("authorization"), QString::fromLatin1(r.header("authorization"))}});
        });
    }
    int notes() { return store.value(QStringLiteral("SELECT count(*) FROM note")).toInt(); }

    // Has to stand before router, whose initializer takes it: members are built in the order of
    // declaration and destroyed in reverse.
    Store store;
    Router router{store, Router::Settings{"Basic c2VjcmV0", true}};
};

} // namespace

TEST_F(RouterTest, AccessToEachKindOfRoute)
{
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        QHash<QByteArray, QByteArray> headers;
        int status;
    };
    // A Basic route answers 401 to a missing or wrong value, while authorization of a kind the
    // route does not take gives 400. An empty auth_key counts as no cookie (200), an unknown one
    // does not (401).
    const Case cases[] = {
        {"basic route with the value", "GET", "/v1/ios/resources/category/3", {{"authorization", "Basic c2VjcmV0"}}, 200},
        {"basic route without it", "GET", "/v1/ios/resources/category/3", {}, 401},
        {"basic route with a wrong one", "GET", "/v1/ios/resources/category/3", {{"authorization", "Basic d3Jvbmc="}}, 401},
        {"authorization where none belongs", "POST", "/v1/ios/note/a", {{"authorization", "Basic c2VjcmV0"}}, 400},
        {"open route with a known cookie", "POST", "/v1/ios/note/a", {{"cookie", "auth_key=k%20y;"}}, 200},
        {"open route with an unknown cookie", "POST", "/v1/ios/note/a", {{"cookie", "auth_key=other;"}}, 401},
        {"open route with an empty cookie", "POST", "/v1/ios/note/a", {{"cookie", "auth_key=;"}}, 200},
        {"bearer route with a bearer token", "GET", "/graph/me", {{"authorization", "Bearer t0k"}}, 200},
        {"bearer route, scheme in other case", "GET", "/graph/me", {{"authorization", "bearer t0k"}}, 200},
        {"bearer route without authorization", "GET", "/graph/me", {}, 200},
        {"bearer route with the basic value", "GET", "/graph/me", {{"authorization", "Basic c2VjcmV0"}}, 400},
        {"open route with a bearer token", "POST", "/v1/ios/note/a", {{"authorization", "Bearer t0k"}}, 400},
        {"unknown path", "GET", "/v1/ios/nothing", {}, 404},
        {"known path, other method", "GET", "/v1/ios/note/a", {}, 405},
    };
    for (const Case &c : cases) {
        Request r = routedRequest(c.method, c.path, c.headers);
        const Reply reply = router.dispatch(r);
        EXPECT_EQ(reply.status, c.status) << c.name;
        if (reply.status >= 400) {
            EXPECT_TRUE(reply.body.contains("\"errors\"")) << c.name;
        }
    }
}

TEST_F(RouterTest, CapturesAndTheCookiesAccountReachTheHandler)
{
    // The capture arrives as text, so the id is "12" in quotes and not a number.
    Request r = routedRequest("GET", "/v1/ios/resources/category/12", {{"authorization", "Basic c2VjcmV0"}});
    EXPECT_EQ(router.dispatch(r).body, QByteArray(R"({"id":"12"})"));
    // The auth_key pair stands between two others, so it has to be found by name and not by its
    // place in the header.
    Request withCookie = routedRequest("POST", "/v1/ios/note/x", {{"cookie", "lang=en; auth_key=k%20y; other=1"}});
    EXPECT_EQ(router.dispatch(withCookie).body, QByteArray(R"({"account":7})"));
}

TEST_F(RouterTest, AReplyWithErrorsWritesNothing)
{
    Request kept = routedRequest("POST", "/v1/ios/note/kept");
    Request refused = routedRequest("POST", "/v1/ios/note/refused");
    EXPECT_EQ(router.dispatch(kept).status, 200);
    // The refusal has status 200 as well, so the decision to keep nothing cannot rest on the
    // status. Of the two inserts one remains.
    EXPECT_EQ(router.dispatch(refused).status, 200);
    EXPECT_EQ(notes(), 1);
}

TEST_F(RouterTest, WithoutAConfiguredBasicValueNoBasicRequestGetsIn)
{
    // A deployment file that could not be read leaves the value empty: a routedRequest without the
    // header must not match it.
    router.setSettings(Router::Settings{QByteArray(), true});
    // Three ways to miss: no header, an empty one equal to the empty setting, and the value that
    // was right until setSettings replaced it.
    for (const QHash<QByteArray, QByteArray> &headers :
         {QHash<QByteArray, QByteArray>{}, QHash<QByteArray, QByteArray>{{"authorization", ""}},
          QHash<QByteArray, QByteArray>{{"authorization", "Basic c2VjcmV0"}}}) {
        Request r = routedRequest("GET", "/v1/ios/resources/category/3", headers);
        EXPECT_EQ(router.dispatch(r).status, 401) << headers.value("authorization").constData();
    }
}
