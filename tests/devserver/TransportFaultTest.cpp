/*
 * Checks how the development server spoils its replies on request. A fault is set for a path with
 * a number of uses, then requests go out one after another until it is used up. Over real
 * connections, each row compares the spoilt replies with a clean third one, and the rows in the
 * note table show whether the handler ran. The last test calls the server directly and shows when
 * a call uses up a fault.
 */
#include "support/Deadline.h"
#include "support/DevServerFixture.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace devserver;

namespace {

// Sent with every kind of fault, but only the slow-body row measures it, as the lower bound of the
// reply's time.
constexpr int slowBodyMs = 150;

// One kind of fault. The name has underscores where the kind has dashes, because GoogleTest allows
// only letters, digits and underscores in a parameter's name; the kind is the string sent to the
// server.
struct FaultCase
{
    const char *name;
    const char *kind;
    bool runsTheRequest; // its changes are committed although the reply is spoilt or missing
};

class TransportFault : public ::testing::TestWithParam<FaultCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.started());
        Server &server = fixture.server();
        server.store().addSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS note (text TEXT)")});
        // The handler inserts its row before counting, so the number in the reply includes the
        // request's own note.
        server.router().add("POST", QStringLiteral("/v1/ios/note"), Access::Open, [&server](Request &request) {
            server.store().run(QStringLiteral("INSERT INTO note (text) VALUES (?)"), {QString::fromUtf8(request.body)});
            return Reply::json({{QStringLiteral("notes"), notes(server)}});
        });
    }
    static int notes(Server &server) { return server.store().value(QStringLiteral("SELECT count(*) FROM note")).toInt(); }

    // A request on a connection of its own, waited for until it is answered, closed, or (for a
    // request that is never answered) known to the server.
    std::unique_ptr<RawHttpExchange> send(bool answered)
    {
        // Counted before the request goes out. Taken later, the count could already include this
        // request, and the wait for a larger one would run out.
        const qsizetype before = fixture.server().receivedRequests().size();
        auto exchange = std::make_unique<RawHttpExchange>(fixture.port(), "POST", "/v1/ios/note", QHash<QByteArray, QByteArray>{}, "n");
        if (answered)
            EXPECT_TRUE(exchange->waitForReply());
        else
            EXPECT_TRUE(waitFor([&] { return fixture.server().receivedRequests().size() > before; }));
        return exchange;
    }

    // GoogleTest builds a new fixture object for each row; the exact counts expected below need a
    // note table that starts empty.
    DevServerFixture fixture;
};

// Only tells whether the text parses: an empty object passes, an empty body does not.
bool isJson(const QByteArray &body)
{
    QJsonParseError error{};
    QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace

TEST_P(TransportFault, ActsTheSetNumberOfTimesThenClears)
{
    const FaultCase &row = GetParam();
    const QString kind = QString::fromLatin1(row.kind);
    const bool neverAnswered = kind == QLatin1String("timeout");

    // Set over the control route, as a test of the app's client does.
    RawHttpExchange set(fixture.port(), "POST", "/_control/fault", fixture.controlHeaders({{"Content-Type", "application/json"}}),
                        QJsonDocument(QJsonObject{{QStringLiteral("path"), QStringLiteral("/v1/ios/note")},
                                                  {QStringLiteral("kind"), kind},
                                                  {QStringLiteral("times"), 2},
                                                  {QStringLiteral("duration_ms"), slowBodyMs}})
                            .toJson());
    // The fault has to be in place before the first note is posted, or that request could get
    // through unspoilt and shift the count of uses.
    ASSERT_TRUE(set.waitForReply());
    ASSERT_EQ(set.status(), 200) << set.body().constData();

    std::vector<std::unique_ptr<RawHttpExchange>> faulted;
    // Each send waits for its own outcome before the next begins, so these two take the two uses
    // in order and the third request comes after them. An unanswered request counts as sent once
    // the server has recorded it.
    faulted.push_back(send(!neverAnswered));
    faulted.push_back(send(!neverAnswered));
    const auto after = send(true);

    // The third request finds the fault cleared.
    EXPECT_TRUE(after->complete());
    EXPECT_EQ(after->status(), 200);
    EXPECT_TRUE(isJson(after->body())) << after->body().constData();
    // Every request that reaches the handler adds one row: two spoilt plus one clean make 3, while
    // a fault that replaces the handler leaves only the clean request's 1.
    EXPECT_EQ(notes(fixture.server()), row.runsTheRequest ? 3 : 1);

    for (const auto &exchange : faulted) {
        if (kind == QLatin1String("status-500")) {
            EXPECT_EQ(exchange->status(), 500);
            EXPECT_TRUE(exchange->body().contains("\"errors\""));
        } else if (kind == QLatin1String("application-error")) {
            // Unlike status-500, the error is visible only in the body; the status reports
            // success.
            EXPECT_EQ(exchange->status(), 200);
            EXPECT_TRUE(isJson(exchange->body())) << exchange->body().constData();
            EXPECT_TRUE(exchange->body().contains("\"errors\""));
        } else if (kind == QLatin1String("reply")) {
            EXPECT_EQ(exchange->status(), 200);
            EXPECT_EQ(QJsonDocument::fromJson(exchange->body()).object(), QJsonObject{}) << exchange->body().constData();
        } else if (kind == QLatin1String("invalid-json")) {
            // The transfer itself is whole; only the text inside it fails to parse.
            EXPECT_TRUE(exchange->complete());
            EXPECT_EQ(exchange->status(), 200);
            EXPECT_FALSE(isJson(exchange->body())) << exchange->body().constData();
        } else if (kind == QLatin1String("empty-body")) {
            EXPECT_TRUE(exchange->complete());
            EXPECT_EQ(exchange->status(), 200);
            EXPECT_EQ(exchange->header("content-length"), "0");
            EXPECT_TRUE(exchange->body().isEmpty());
        } else if (kind == QLatin1String("slow-body")) {
            EXPECT_TRUE(exchange->complete());
            EXPECT_EQ(exchange->status(), 200);
            EXPECT_TRUE(isJson(exchange->body())) << exchange->body().constData();
            // The pieces are timed by the server; a timer never fires early, so the whole body
            // cannot be there before the set time.
            EXPECT_GE(exchange->elapsedMs(), slowBodyMs - 5);
        } else if (kind == QLatin1String("drop-after-commit")) {
            // The client sees a closed connection and no bytes, yet the row count above has
            // already shown that both notes were stored.
            EXPECT_TRUE(exchange->closed());
            EXPECT_TRUE(exchange->received().isEmpty()) << exchange->received().constData();
        }
    }

    // The front request has waited longest, and the third has been answered since, so an open
    // connection here shows that the server is still holding it.
    if (neverAnswered) {
        // Held until the server stops; then the connections close without a byte.
        EXPECT_FALSE(faulted.front()->closed());
        fixture.stop();
        for (const auto &exchange : faulted) {
            EXPECT_TRUE(exchange->waitForClose());
            EXPECT_TRUE(exchange->received().isEmpty()) << exchange->received().constData();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransportFault,
                         ::testing::Values(FaultCase{"status_500", "status-500", false}, FaultCase{"invalid_json", "invalid-json", true},
                                           FaultCase{"empty_body", "empty-body", true}, FaultCase{"slow_body", "slow-body", true},
                                           FaultCase{"timeout", "timeout", false},
                                           FaultCase{"drop_after_commit", "drop-after-commit", true},
                                           FaultCase{"application_error", "application-error", false},
                                           FaultCase{"reply", "reply", false}),
                         [](const auto &row) { return std::string(row.param.name); });

// A fault is applied and used up only when the caller passes a Delivery. The single use set here
// therefore survives the first call, turns the second into a 500 and is gone by the third.
TEST(TransportFaultInProcess, LeavesInProcessCallsAloneAndStaysSet)
{
    Server server(Options{.memory = true});
    ASSERT_TRUE(server.open(nullptr));
    server.router().add("GET", QStringLiteral("/v1/ios/ping"), Access::Open, [](Request &) { return Reply::json({}); });
    ASSERT_TRUE(server.setFault(QStringLiteral("/v1/ios/ping"), QStringLiteral("status-500"), 1));
    Request request;
    request.method = "GET";
    request.path = QStringLiteral("/v1/ios/ping");
    EXPECT_EQ(server.handle(request).status, 200);
    Server::Delivery delivery;
    EXPECT_EQ(server.handle(request, &delivery).status, 500);
    // The delivery also names the fault that was applied, so the caller can tell a spoilt reply
    // from the handler's own.
    EXPECT_EQ(delivery.fault, QStringLiteral("status-500"));
    EXPECT_EQ(server.handle(request, &delivery).status, 200);
}
