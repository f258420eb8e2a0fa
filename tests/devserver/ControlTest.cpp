/*
 * Talks to a running development server over raw HTTP to pin down who may use the /_control/
 * routes, what those routes change, and which parts of a received request reach the log and the
 * request listing. Each test starts its own server and checks the HTTP replies together with the
 * server's state, read straight from its store and fault table. The control tests share a small
 * note table: one seeded row plus one added row makes 2, and a reset brings the count back to 1,
 * so the count tells whether a reset really ran.
 */
#include "support/Deadline.h"
#include "support/DevServerFixture.h"
#include "support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace devserver;

namespace {

// A body that is not a JSON object gives an empty object, so later look-ups return empty values
// and fail their comparisons instead of crashing.
QJsonObject jsonOf(const QByteArray &body) { return QJsonDocument::fromJson(body).object(); }

// Expects a server whose store is already open. Schema and seed are only registered at first; the
// reset then applies both and leaves the single row 'seeded'. After that each POST to the route
// adds one row holding the raw body.
void addNotes(Server &server)
{
    server.store().addSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS note (text TEXT)")});
    server.store().addSeed([](Store &store) { store.run(QStringLiteral("INSERT INTO note (text) VALUES ('seeded')")); });
    server.store().reset();
    server.router().add("POST", QStringLiteral("/v1/ios/note"), Access::Open, [&server](Request &request) {
        server.store().run(QStringLiteral("INSERT INTO note (text) VALUES (?)"), {QString::fromUtf8(request.body)});
        return Reply::json({});
    });
}

int notes(Server &server) { return server.store().value(QStringLiteral("SELECT count(*) FROM note")).toInt(); }

} // namespace

TEST(ControlRoutes, AreAbsentWithoutTheControlOption)
{
    // The server is built directly, with nothing set but the in-memory store, so the control
    // option keeps its default. The fixture of the other tests is no use here because it comes
    // with a control token.
    Server server(Options{.memory = true});
    QString error;
    ASSERT_TRUE(server.open(&error) && server.listen(&error)) << qPrintable(error);
    addNotes(server);
    bool actionRan = false;
    server.addControl(QStringLiteral("custom"), [&](const QJsonObject &) {
        actionRan = true;
        return Reply::json({});
    });
    // A second row, so that a reset would show as a count of 1 at the end. Waiting for the reply
    // makes sure the row is written before the control requests are sent.
    RawHttpExchange(server.port(), "POST", "/v1/ios/note", {}, "kept").waitForReply();

    // One request for each kind of effect: reading the listing, setting a fault, resetting the
    // store and running an added action. Had any of them been served, the checks below would
    // notice it.
    const struct
    {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    } requests[] = {
        {"GET", "/_control/requests", {}},
        {"POST", "/_control/fault", R"({"path": "/v1/ios/note", "kind": "status-500", "times": 1})"},
        {"POST", "/_control/reset", {}},
        {"POST", "/_control/custom", "{}"},
    };
    for (const auto &request : requests) {
        RawHttpExchange exchange(server.port(), request.method, request.path, {{"Content-Type", "application/json"}}, request.body);
        ASSERT_TRUE(exchange.waitForReply()) << request.path.constData();
        EXPECT_EQ(exchange.status(), 404) << request.path.constData();
        EXPECT_FALSE(exchange.body().contains("\"requests\"")) << request.path.constData();
    }
    // A 404 alone does not prove that nothing happened, so the state behind each route is looked
    // at as well.
    EXPECT_FALSE(server.faults().isSet(QStringLiteral("/v1/ios/note"), QStringLiteral("status-500")));
    EXPECT_EQ(notes(server), 2); // not reset
    EXPECT_FALSE(actionRan);
}

TEST(ControlRoutes, AnswerBeforeTheRouterAndPassOtherNamesToTheParts)
{
    DevServerFixture fixture;
    ASSERT_TRUE(fixture.started());
    Server &server = fixture.server();
    addNotes(server);
    // Sends the parsed body back, so the reply proves that the action was given the JSON of the
    // request.
    server.addControl(QStringLiteral("echo"), [](const QJsonObject &body) { return Reply::json(body); });
    ASSERT_EQ(RawHttpExchange(fixture.port(), "POST", "/v1/ios/note", {}, "added").waitForReply(), true);
    ASSERT_EQ(notes(server), 2);

    // The name is printed when a case fails, and replyHolds is a piece of the expected body. The
    // echo case sends "answer": 42 with a space and expects "answer":42 without one, because the
    // reply is written anew from the parsed object.
    const struct
    {
        const char *name;
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
        int status;
        QByteArray replyHolds;
    } cases[] = {
        // No strict check: Authorization would be a 400 on any open route.
        {"reset, with an Authorization header", "POST", "/_control/reset", {{"Authorization", "Basic eDp5"}}, {}, 200, "\"ok\""},
        {"a part's action gets the body", "POST", "/_control/echo", {}, R"({"answer": 42})", 200, R"("answer":42)"},
        {"an unknown action", "POST", "/_control/nothing", {}, "{}", 404, "\"errors\""},
        {"a body that is not JSON", "POST", "/_control/echo", {}, "{not json", 400, "\"errors\""},
        {"an unknown fault kind", "POST", "/_control/fault", {}, R"({"path": "/v1/ios/note", "kind": "slow"})", 400, "\"errors\""},
        {"a fault without a path", "POST", "/_control/fault", {}, R"({"kind": "timeout"})", 400, "\"errors\""},
        {"an action asked with GET", "GET", "/_control/reset", {}, {}, 405, "\"errors\""},
    };
    // The cases run in order against one server. The reset comes first and no later case adds a
    // note, which is why the count after the loop must be 1.
    for (const auto &c : cases) {
        RawHttpExchange exchange(fixture.port(), c.method, c.path, fixture.controlHeaders(c.headers), c.body);
        ASSERT_TRUE(exchange.waitForReply()) << c.name;
        EXPECT_EQ(exchange.status(), c.status) << c.name;
        EXPECT_TRUE(exchange.body().contains(c.replyHolds)) << c.name << ": " << exchange.body().constData();
    }
    EXPECT_EQ(notes(server), 1); // back to the seed
    // The refused fault must not have been stored under its unknown kind either.
    EXPECT_FALSE(server.faults().isSet(QStringLiteral("/v1/ios/note"), QStringLiteral("slow")));
}

// A page in the learner's browser reaches 127.0.0.1 as well (by a name of its own that resolves
// there, or from another origin): only a request that names this server by its loopback name and
// port, comes from no other origin and carries the run's token is answered. A refused one is a 403
// that changes nothing and is logged in one line.
TEST(ControlRoutes, AnswerOnlyTheirOwnHostAndOriginWithTheToken)
{
    DevServerFixture fixture;
    ASSERT_TRUE(fixture.started());
    Server &server = fixture.server();
    addNotes(server);
    const QByteArray port = QByteArray::number(fixture.port());
    const QByteArray own = "127.0.0.1:" + port;
    const QByteArray named = "localhost:" + port;
    // A neighbouring port that is still valid: 50000 gives 50001, while 65535 has no successor and
    // falls back to 1024.
    const QByteArray otherPort = "127.0.0.1:" + QByteArray::number(fixture.port() == 65535 ? 1024 : fixture.port() + 1);
    const QByteArray token = fixture.controlToken();
    const QByteArray header = kControlTokenHeader;

    // Each refused row departs from an answered one in a single point, so a wrong result names the
    // check that failed. The wrong token is the right one with a "0" added, which a comparison of
    // the beginning alone would let through.
    const struct
    {
        const char *name;
        QHash<QByteArray, QByteArray> headers;
        bool answered;
    } cases[] = {
        {"its address with the token", {{"Host", own}, {header, token}}, true},
        {"localhost from its own origin with the token", {{"Host", named}, {"Origin", "http://" + named}, {header, token}}, true},
        {"its address from its own origin with the token", {{"Host", own}, {"Origin", "http://" + own}, {header, token}}, true},
        {"a foreign host", {{"Host", "attacker.example:" + port}, {header, token}}, false},
        {"its address on another port", {{"Host", otherPort}, {header, token}}, false},
        {"no host", {{"Host", ""}, {header, token}}, false},
        {"a foreign origin", {{"Host", own}, {"Origin", "http://attacker.example"}, {header, token}}, false},
        {"the null origin", {{"Host", own}, {"Origin", "null"}, {header, token}}, false},
        {"its own host and port over another scheme", {{"Host", own}, {"Origin", "https://" + own}, {header, token}}, false},
        {"no token", {{"Host", own}}, false},
        {"a wrong token", {{"Host", own}, {header, token + "0"}}, false},
    };
    for (const auto &c : cases) {
        // Puts every case at the same start: no fault and two notes. The faults need their own
        // call because the reset route leaves them alone; the check further down expects the fault
        // to be still set after that route has answered.
        server.clearFaults();
        ASSERT_TRUE(server.reset());
        ASSERT_TRUE(server.store().run(QStringLiteral("INSERT INTO note (text) VALUES ('added')")));
        QHash<QByteArray, QByteArray> json = c.headers;
        json.insert("Content-Type", "application/json");

        // Created after the preparation, so the captured lines belong to the three requests of
        // this case.
        LogCapture log;
        RawHttpExchange fault(fixture.port(), "POST", "/_control/fault", json, R"({"path": "/v1/ios/note", "kind": "status-500"})");
        RawHttpExchange reset(fixture.port(), "POST", "/_control/reset", c.headers);
        RawHttpExchange listing(fixture.port(), "GET", "/_control/requests", c.headers);
        for (RawHttpExchange *exchange : {&fault, &reset, &listing}) {
            ASSERT_TRUE(exchange->waitForReply()) << c.name;
            EXPECT_EQ(exchange->status(), c.answered ? 200 : 403) << c.name << ": " << exchange->body().constData();
            if (!c.answered) {
                EXPECT_TRUE(exchange->body().contains("\"errors\"")) << c.name << ": " << exchange->body().constData();
            }
        }
        // The status could be right while the reply still leaks the listing, so the body is
        // checked on its own.
        EXPECT_EQ(listing.body().contains("\"requests\""), c.answered) << c.name;
        EXPECT_EQ(server.faults().isSet(QStringLiteral("/v1/ios/note"), QStringLiteral("status-500")), c.answered) << c.name;
        EXPECT_EQ(notes(server), c.answered ? 1 : 2) << c.name; // reset to the seed, or not
        // Three requests are refused in such a case, and one line for each makes 3.
        EXPECT_EQ(log.lines().filter(QStringLiteral(": 403, refused: ")).size(), c.answered ? 0 : 3) << c.name << ":\n"
                                                                                                     << qPrintable(log.text());
        // This also covers the wrong token: it contains the real one as its beginning, so a log
        // line quoting what was sent would fail here.
        EXPECT_FALSE(log.text().contains(QString::fromLatin1(token))) << c.name;
    }
}

// Two requests carry secrets in different places: query, cookie, nested JSON, Authorization
// header, form field and reply. The log and then the listing are searched for all of them, and a
// few entries are compared in full to show that the harmless parts around a secret are kept.
TEST(ReceivedRequests, KeepAndLogNoSecret)
{
    DevServerFixture fixture;
    ASSERT_TRUE(fixture.started());
    Server &server = fixture.server();
    server.router().add("POST", QStringLiteral("/v1/ios/test/login"), Access::Open, [](Request &) {
        return Reply::json({{QStringLiteral("user"), QJsonObject{{QStringLiteral("auth_key"), QStringLiteral("REPLY-KEY")}}}});
    });
    server.router().add("POST", QStringLiteral("/test/token"), Access::Open, [](Request &) { return Reply::json({}); });
    // Makes the login's cookie belong to a stored account.
    ASSERT_TRUE(server.store().run(QStringLiteral("INSERT INTO account (muid, auth_key) VALUES ('m-test', 'COOKIE-KEY')")));

    const QStringList secrets{QStringLiteral("COOKIE-KEY"), QStringLiteral("hunter2"), QStringLiteral("NESTED-TOKEN"),
                              QStringLiteral("QUERY-TOKEN"), QStringLiteral("VERIFIER"), QStringLiteral("REPLY-KEY"),
                              QStringLiteral("eDp5"), QStringLiteral("API-KEY")};
    {
        // The capture ends with this block, so the listing request further down is not part of it.
        LogCapture log;
        RawHttpExchange login(fixture.port(), "POST", "/v1/ios/test/login?access_token=QUERY-TOKEN&lang=en",
                              {{"Cookie", "lang=en; auth_key=COOKIE-KEY;"}, {"Content-Type", "application/json"}},
                              R"({"email": "kim@example.com", "password": "hunter2", "social": {"fb_token": "NESTED-TOKEN"}})");
        ASSERT_TRUE(login.waitForReply());
        EXPECT_TRUE(login.body().contains("REPLY-KEY")); // the reply itself is whole
        RawHttpExchange token(fixture.port(), "POST", "/test/token?key=API-KEY",
                              {{"Authorization", "Basic eDp5"}, {"Content-Type", "application/x-www-form-urlencoded"}},
                              "grant_type=authorization_code&code_verifier=VERIFIER&client_id=app");
        ASSERT_TRUE(token.waitForReply());
        const QString logged = log.text();
        // Shows that the log did record the request; an empty log would pass the search for
        // secrets without proving anything.
        EXPECT_TRUE(logged.contains(QLatin1String("/v1/ios/test/login"))) << qPrintable(logged);
        for (const QString &secret : secrets)
            EXPECT_FALSE(logged.contains(secret)) << qPrintable(secret) << " in the log:\n" << qPrintable(logged);
    }

    RawHttpExchange listing(fixture.port(), "GET", "/_control/requests", fixture.controlHeaders());
    ASSERT_TRUE(listing.waitForReply());
    const QByteArray listed = listing.body();
    for (const QString &secret : secrets)
        EXPECT_FALSE(listed.contains(secret.toUtf8())) << qPrintable(secret) << " in " << listed.constData();

    const QJsonArray requests = jsonOf(listed).value(QStringLiteral("requests")).toArray();
    ASSERT_EQ(requests.size(), 2) << listed.constData(); // the control requests are not listed
    const QJsonObject login = requests.at(0).toObject();
    EXPECT_EQ(login.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(login.value(QStringLiteral("path")).toString(), QStringLiteral("/v1/ios/test/login"));
    // Masking replaces the value and keeps the name and the other parameters, so a listing still
    // shows what was sent.
    EXPECT_EQ(login.value(QStringLiteral("query")).toString(), QStringLiteral("access_token=***&lang=en"));
    EXPECT_EQ(login.value(QStringLiteral("headers")).toObject().value(QStringLiteral("cookie")).toString(),
              QStringLiteral("lang=en; auth_key=***"));
    // An ordinary field of the same body stays readable, so the body is masked field by field and
    // not dropped whole.
    EXPECT_EQ(login.value(QStringLiteral("body")).toObject().value(QStringLiteral("email")).toString(), QStringLiteral("kim@example.com"));
    // The second request was refused and is listed all the same. Its form body appears as one
    // string, where the JSON body of the login appears as an object.
    const QJsonObject token = requests.at(1).toObject();
    EXPECT_EQ(token.value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")).toString(),
              QStringLiteral("Basic ***"));
    EXPECT_EQ(token.value(QStringLiteral("body")).toString(), QStringLiteral("grant_type=authorization_code&code_verifier=***&client_id=app"));
    EXPECT_EQ(token.value(QStringLiteral("status")).toInt(), 400); // strict: Authorization on an open route
}
