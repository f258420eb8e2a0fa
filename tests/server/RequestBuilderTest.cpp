// The request builder against the local server in this process: the URL, Cookie and Authorization
// of each request, the three kinds of body, how replies become success or error, and where the
// callers' blocks run.
#include "server/Deployment.h"
#include "server/RequestConfig.h"
#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/testing/VirtualClock.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The test's own deployment: the local server demands this Basic value.
const QString kTestBasic = QStringLiteral("Basic dGVzdC1jbGllbnQ6dGVzdC1zZWNyZXQ=");

// What came back for one request.
struct BuiltOutcome
{
    // Both blocks add to this one count, so a request that runs its block twice, or runs both,
    // shows up as 2.
    int calls = 0;
    QVariant reply;
    // Unset after a success, but also before anything has come back; only the count tells these
    // two apart.
    std::optional<RequestError> error;
};

// A header of the server's received-request list (names in lower case); null when absent.
QString receivedHeader(const QJsonObject &entry, const char *name)
{
    // Undefined is checked first because the fallback of toString is an empty text, which would
    // make a header that was not sent look like one sent without a value.
    const QJsonValue value = entry.value(QStringLiteral("headers")).toObject().value(QLatin1String(name));
    return value.isUndefined() ? QString() : value.toString(QStringLiteral(""));
}

// One part of a multipart body.
struct Part
{
    QString name;
    QString fileName; // null without one
    QByteArray type;
    QByteArray body;
};

// Walks from delimiter to delimiter; what lies between two of them is one part, split at its first
// blank line into headers and body. The list is empty when the content type names no boundary. A
// last part with no delimiter after it is dropped, so a body that was cut short yields fewer parts
// and fails the count in the test.
QList<Part> partsOf(const QByteArray &contentType, const QByteArray &body)
{
    // The quotes are optional in the header: boundary="abc" and boundary=abc both capture abc.
    const QRegularExpressionMatch boundary = QRegularExpression(QStringLiteral("boundary=\"?([^\";]+)\"?")).match(QString::fromLatin1(contentType));
    if (!boundary.hasMatch())
        return {};
    // The line break before the dashes belongs to the delimiter. Leaving it out here would add a
    // CR LF to the end of each part's body, and the picture bytes would no longer match.
    const QByteArray delimiter = "\r\n--" + boundary.captured(1).toLatin1();
    QList<Part> parts;
    // Every part follows a delimiter line; the delimiter after the last part ends in "--".
    const QByteArray whole = "\r\n" + body;
    // The first delimiter opens the body with no line break before it; the CR LF put in front lets
    // the same search find it too.
    qsizetype at = whole.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        if (whole.mid(start, 2) == "--")
            break;
        // The next delimiter ends this part and, as the loop moves on to it, begins the following
        // one.
        const qsizetype next = whole.indexOf(delimiter, start);
        if (next < 0)
            break;
        // With start at 10 and next at 50 this takes 38 bytes, from 12 up to and including 49.
        const QByteArray chunk = whole.mid(start + 2, next - start - 2); // after the CRLF of the delimiter line
        const qsizetype headersEnd = chunk.indexOf("\r\n\r\n");
        Part part;
        // Splitting at the line feed leaves a carriage return on each line, which the trim
        // removes.
        for (const QByteArray &line : chunk.left(headersEnd).split('\n')) {
            const QByteArray header = line.trimmed();
            // Header names have no fixed case, so the comparison is made in lower case while the
            // value is cut from the original line. 13 is the length of "content-type:".
            if (header.toLower().startsWith("content-type:"))
                part.type = header.mid(13).trimmed();
            if (header.toLower().startsWith("content-disposition:")) {
                const QString text = QString::fromUtf8(header);
                // The leading semicolon and space matter: without them the pattern could also
                // match the tail of filename="...".
                part.name = QRegularExpression(QStringLiteral("; name=\"([^\"]*)\"")).match(text).captured(1);
                // The file name is assigned only on a match, so a plain field keeps a null one,
                // and the test uses that to tell fields from pictures.
                const QRegularExpressionMatch file = QRegularExpression(QStringLiteral("filename=\"([^\"]*)\"")).match(text);
                if (file.hasMatch())
                    part.fileName = file.captured(1);
            }
        }
        part.body = chunk.mid(headersEnd + 4);
        parts.append(part);
        at = next;
    }
    return parts;
}

// Sends back what the server received, so a test can check a request from its own reply. The body
// travels as Base64 because picture bytes are not valid text in JSON.
devserver::Reply echo(devserver::Request &request)
{
    QJsonObject headers;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        headers.insert(QString::fromLatin1(it.key()), QString::fromLatin1(it.value()));
    QJsonArray query;
    // A list of pairs keeps the order and any repeated name, both of which an object would lose.
    for (const auto &[name, value] : request.query.queryItems(QUrl::FullyDecoded))
        query.append(QJsonArray{name, value});
    return devserver::Reply::json({{QStringLiteral("headers"), headers},
                                   {QStringLiteral("auth_key"), request.authKey},
                                   {QStringLiteral("query"), query},
                                   {QStringLiteral("body"), QString::fromLatin1(request.body.toBase64())}});
}

class RequestBuilder : public ::testing::Test
{
protected:
    // The server demands the same value that SetUp puts into the deployment, so a request that
    // takes its Basic value from there is accepted.
    RequestBuilder()
        : server_(devserver::Options{.basicAuthorization = kTestBasic.toLatin1()})
    {
    }

    // Points the process-wide settings at this test's server and starts from a manager that has
    // been reset. The base URL is read only once the server is known to have started; if it has
    // not, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(server_.started());
        ServerAddresses::setServerOverride(QUrl(server_.baseUrl()));
        Deployment::Values deployment;
        deployment.basicAuthorization = kTestBasic;
        Deployment::setValues(deployment);
        manager().reset();
        manager().setRequestTimeout(UserManager::defaultRequestTimeout);
        devserver::Router &router = server_.server().router();
        // The echo route is added for both methods because request type 0 arrives as GET and type
        // 1 as POST.
        router.add("GET", QStringLiteral("/v1/ios/test/echo"), devserver::Access::Open, echo);
        router.add("POST", QStringLiteral("/v1/ios/test/echo"), devserver::Access::Open, echo);
        // Any kind other than "array" or "scalar" gets the HTML page, so "html" needs no branch of
        // its own.
        router.add("GET", QStringLiteral("/v1/ios/test/reply/{kind}"), devserver::Access::Open, [](devserver::Request &request) {
            const QString kind = request.captures.value(0);
            if (kind == QLatin1String("array"))
                return devserver::Reply::bytes("[1,2]", "application/json");
            if (kind == QLatin1String("scalar"))
                return devserver::Reply::bytes("42", "application/json");
            return devserver::Reply::bytes("<html><body>maintenance</body></html>", "text/html");
        });
    }
    // The manager, the server override and the deployment outlive the test, so each is put back
    // here. That includes the time-out, which one of the tests shortens.
    void TearDown() override
    {
        manager().setRequestTimeout(UserManager::defaultRequestTimeout);
        manager().reset();
        ServerAddresses::resetServerOverride();
        Deployment::reload();
    }

    static UserManager &manager() { return UserManager::sharedManager(); }
    devserver::Server &server() { return server_.server(); }

    // A null key still sets a current user, one without a key. That is a different case from never
    // calling this, where there is no user.
    static void setAuthKey(const QString &key)
    {
        User user;
        user.setAuthKey(key);
        manager().setCurrentUser(user);
    }

    // Starts the request with blocks that note what came back.
    static std::shared_ptr<BuiltOutcome> start(RequestConfig config)
    {
        // Both blocks hold a share of the outcome, so one that runs late still has somewhere to
        // write. The config is taken by value, so setting the blocks leaves the caller's own copy
        // as it was.
        auto outcome = std::make_shared<BuiltOutcome>();
        config.success = [outcome](const QVariant &reply) {
            ++outcome->calls;
            outcome->reply = reply;
        };
        config.error = [outcome](const RequestError &error) {
            ++outcome->calls;
            outcome->error = error;
        };
        manager().createApiRequest(config);
        return outcome;
    }
    // Sends the request and waits for its block.
    static BuiltOutcome send(const RequestConfig &config)
    {
        // If no block runs in time, the check fails but the test goes on with an outcome of 0
        // calls. The returned copy does not change afterwards; a test that looks for later calls
        // must use start and keep the shared pointer.
        const std::shared_ptr<BuiltOutcome> outcome = start(config);
        EXPECT_TRUE(waitFor([&] { return outcome->calls > 0; })) << qPrintable(config.endpoint);
        return *outcome;
    }
    // Type 0 is a GET and type 1 a POST. Another type is accepted here, and one test uses that to
    // show that nothing is sent.
    static RequestConfig config(int type, const QString &endpoint, const QVariantMap &parameters = {})
    {
        RequestConfig made;
        made.type = type;
        made.endpoint = endpoint;
        made.parameters = parameters;
        return made;
    }
    // Meant to be read after send has returned, when the newest entry is that request.
    QJsonObject lastReceived() { return server().receivedRequests().last().toObject(); }
    // The echo route's view of a request that succeeded.
    static QJsonObject echoed(const BuiltOutcome &outcome)
    {
        EXPECT_FALSE(outcome.error) << qPrintable(outcome.error ? outcome.error->description : QString());
        return outcome.reply.toJsonObject();
    }

    // Time stands at 09:00 UTC until a test advances it. Advancing by 0 runs the blocks already
    // waiting on the main queue, which is how tests show that a block was deferred. Being declared
    // before the server, the clock is set up first and destroyed last.
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    DevServerFixture server_;
};

// --- The URL.
struct UrlRow
{
    const char *name;
    QString endpoint;
    QString basename;
    QString path;
};
// GoogleTest finds this overload by argument type and prints the row's name in its messages in
// place of the raw bytes of the struct.
void PrintTo(const UrlRow &row, std::ostream *out) { *out << row.name; }

class RequestURL : public RequestBuilder, public ::testing::WithParamInterface<UrlRow>
{
};

// Checks the address twice: as the string the client builds, and as the path the server received.
// The outcome of the request is not looked at, since a path is recorded whatever the answer is.
TEST_P(RequestURL, EndpointThenTheBasenameAsItIs)
{
    const UrlRow &row = GetParam();
    EXPECT_EQ(ServerAddresses::apiURLString(row.endpoint, row.basename), server_.baseUrl() + row.path);
    RequestConfig request = config(0, row.endpoint);
    request.basename = row.basename;
    request.basicAuthorization = Deployment::basicAuthorization();
    send(request);
    EXPECT_EQ(lastReceived().value(QStringLiteral("path")).toString(), row.path);
    EXPECT_EQ(lastReceived().value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
}

// In the last row the slash inside the basename must arrive as it is; escaped as %2F it would be
// one path segment instead of two.
INSTANTIATE_TEST_SUITE_P(Basenames, RequestURL,
    ::testing::Values(UrlRow{"none_leaves_the_endpoint_last", QStringLiteral("resources/category"), QString(), QStringLiteral("/v1/ios/resources/category")},
                      UrlRow{"category_id", QStringLiteral("resources/category"), QStringLiteral("12"), QStringLiteral("/v1/ios/resources/category/12")},
                      UrlRow{"slash_stays_a_slash", QStringLiteral("resources/periodic-lesson"), QStringLiteral("daily/2017-3-5"),
                             QStringLiteral("/v1/ios/resources/periodic-lesson/daily/2017-3-5")}),
    [](const auto &row) { return std::string(row.param.name); });

// --- The Cookie.
struct CookieRow
{
    const char *name;
    std::optional<QString> key; // no value: no current user
    QByteArray cookie;
};
void PrintTo(const CookieRow &row, std::ostream *out) { *out << row.name; }

class RequestCookie : public RequestBuilder, public ::testing::WithParamInterface<CookieRow>
{
};

// Looks at both ends of the cookie: the raw header must match byte for byte, and the key the
// server unescapes from it must be the one that was set. Checking only the second would miss a
// different escaping that happens to decode to the same key.
TEST_P(RequestCookie, CarriesTheEscapedKeyAndTheServerReadsItBack)
{
    // Any key names an account here, so the echo route sees every one.
    server().router().setAccountLookup([](const QString &) { return qint64(1); });
    // Without a key no user is set at all, and the reset in SetUp has left none behind.
    if (GetParam().key)
        setAuthKey(*GetParam().key);
    for (const int type : {0, 1}) {
        const QJsonObject seen = echoed(send(config(type, QStringLiteral("test/echo"))));
        const QJsonObject headers = seen.value(QStringLiteral("headers")).toObject();
        ASSERT_TRUE(headers.contains(QStringLiteral("cookie"))) << "the header is sent even when empty";
        EXPECT_EQ(headers.value(QStringLiteral("cookie")).toString().toLatin1(), GetParam().cookie);
        // A null and an empty QString compare equal, so the three rows without a usable key all
        // expect an empty text here.
        EXPECT_EQ(seen.value(QStringLiteral("auth_key")).toString(), GetParam().key.value_or(QString()));
    }
}

// Characters outside the kept set are written as the hex of their UTF-8 bytes: "a=b:c" becomes
// a%3Db%3Ac, and "é" takes two bytes, %C3%A9. The tilde is escaped although common URL encoders
// leave it alone, so swapping in such an encoder would break its row. With no key the header is
// empty, without even the name or the semicolon.
INSTANTIATE_TEST_SUITE_P(Keys, RequestCookie,
    ::testing::Values(CookieRow{"no_user", std::nullopt, ""},
                      CookieRow{"user_without_key", QString(), ""},
                      CookieRow{"empty_key", QStringLiteral(""), ""},
                      CookieRow{"equals_and_colon_escaped", QStringLiteral("a=b:c"), "auth_key=a%3Db%3Ac;"},
                      CookieRow{"tilde_escaped", QStringLiteral("x~y"), "auth_key=x%7Ey;"},
                      CookieRow{"kept_characters", QStringLiteral("Az09@*_+-./"), "auth_key=Az09@*_+-./;"},
                      CookieRow{"space_percent_and_semicolon", QStringLiteral("a b%;c"), "auth_key=a%20b%25%3Bc;"},
                      CookieRow{"non_ascii_as_utf8", QStringLiteral("k\u00e9\u043a"), "auth_key=k%C3%A9%D0%BA;"}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Authorization.
TEST_F(RequestBuilder, BasicValueGoesOnlyWithTheRequestThatAsksForIt)
{
    setAuthKey(QString());
    RequestConfig dictionary = config(0, QStringLiteral("lesson/dictionary"),
                                      {{QStringLiteral("word_id"), 1}, {QStringLiteral("text"), QStringLiteral("hello")},
                                       {QStringLiteral("from"), 1}, {QStringLiteral("to"), 2}});
    dictionary.basicAuthorization = Deployment::basicAuthorization();
    send(dictionary);
    const QJsonObject withBasic = lastReceived();
    // The server's list masks the value, so this shows only that one was sent. The status check
    // after it shows that the value was also the right one.
    EXPECT_EQ(receivedHeader(withBasic, "authorization"), QStringLiteral("Basic ***"));
    EXPECT_NE(withBasic.value(QStringLiteral("status")).toInt(), 401) << "the server took the value";

    // In strict mode the server answers 400 to a leaked credential, so success alone shows it.
    const BuiltOutcome without = send(config(0, QStringLiteral("data/apps-info"), UserManager::getApiCacheInvalidationParameters()));
    EXPECT_FALSE(without.error);
    // Null means the header was not there at all; an empty one would not pass.
    EXPECT_TRUE(receivedHeader(lastReceived(), "authorization").isNull());
    EXPECT_TRUE(without.reply.toJsonObject().value(QStringLiteral("apps")).isArray());
}

// A missing value must surface as an ordinary HTTP failure in the error block, with status 401,
// and must not stop the request from being made.
TEST_F(RequestBuilder, ResourceRequestWithoutTheDeploymentsBasicValueFailsVisibly)
{
    Deployment::setValues({}); // as after a missing deployment file
    RequestConfig category = config(0, QStringLiteral("resources/category"), {{QStringLiteral("target"), 1}});
    category.basename = QStringLiteral("1");
    // Read after the deployment was cleared, so the request carries what an empty deployment gives
    // and not the value from SetUp.
    category.basicAuthorization = Deployment::basicAuthorization();
    const BuiltOutcome outcome = send(category);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, RequestError::Kind::HttpStatus);
    EXPECT_EQ(outcome.error->httpStatus, 401);
}

// --- Bodies.
TEST_F(RequestBuilder, GetParametersTravelInTheQuery)
{
    // The number must keep its fraction and not turn into exponent form. The text holds a space,
    // an ampersand, an equals sign and a plus, each of which has a meaning of its own in a query
    // and would split or alter the value if left unescaped.
    const QJsonObject seen = echoed(send(config(0, QStringLiteral("test/echo"),
                                                {{QStringLiteral("_"), 1488712345.25},
                                                 {QStringLiteral("target"), 2},
                                                 {QStringLiteral("q"), QStringLiteral("a b&c=d+e")},
                                                 {QStringLiteral("none"), QVariant()}})));
    // The pairs come in the key order of the QVariantMap, where the underscore sorts before the
    // lower-case letters. A value that is not set still sends its name, with nothing after it.
    EXPECT_EQ(seen.value(QStringLiteral("query")).toArray(),
              (QJsonArray{QJsonArray{"_", "1488712345.25"}, QJsonArray{"none", ""}, QJsonArray{"q", "a b&c=d+e"}, QJsonArray{"target", "2"}}));
    EXPECT_TRUE(seen.value(QStringLiteral("body")).toString().isEmpty());
}

TEST_F(RequestBuilder, MissingValuesOfAJsonBodyAreNull)
{
    // Null and empty texts are kept apart: a null QString becomes JSON null while "" stays a text.
    // The nested map and the list show that the same rule holds further down.
    const QVariantMap parameters{{QStringLiteral("invalid"), QVariant()},
                                 {QStringLiteral("null_string"), QString()},
                                 {QStringLiteral("null_pointer"), QVariant::fromValue(nullptr)},
                                 {QStringLiteral("empty_string"), QStringLiteral("")},
                                 {QStringLiteral("nested"), QVariantMap{{QStringLiteral("inner"), QVariant()}}},
                                 {QStringLiteral("list"), QVariantList{1, QVariant(), QStringLiteral("x")}}};
    send(config(1, QStringLiteral("test/echo"), parameters));
    const QJsonObject received = lastReceived();
    EXPECT_EQ(receivedHeader(received, "content-type"), QStringLiteral("application/json"));
    EXPECT_EQ(received.value(QStringLiteral("body")).toObject(),
              (QJsonObject{{"invalid", QJsonValue::Null},
                           {"null_string", QJsonValue::Null},
                           {"null_pointer", QJsonValue::Null},
                           {"empty_string", ""},
                           {"nested", QJsonObject{{"inner", QJsonValue::Null}}},
                           {"list", QJsonArray{1, QJsonValue::Null, "x"}}}));
}

// A null file name stands for a plain form field, which is then also expected to have no content
// type.
struct ExpectedPart
{
    QString name;
    QString fileName;
    QByteArray body;
};

// The two picture members can both be filled; one row does so to show which of them counts.
struct MultipartRow
{
    const char *name;
    QVariantMap parameters;
    QByteArray picture;
    QMap<QString, QByteArray> pictures;
    QList<ExpectedPart> parts; // empty: a JSON body is expected
};
void PrintTo(const MultipartRow &row, std::ostream *out) { *out << row.name; }

class RequestMultipart : public RequestBuilder, public ::testing::WithParamInterface<MultipartRow>
{
};

// Sends the row's fields and pictures to the echo route, splits the returned body again and
// compares it part by part, in order. Order matters because several parts may share a name, as
// tags[] does.
TEST_P(RequestMultipart, FieldsInFormEncodingThenThePictures)
{
    const MultipartRow &row = GetParam();
    RequestConfig request = config(1, QStringLiteral("test/echo"), row.parameters);
    request.picture = row.picture;
    request.pictures = row.pictures;
    const QJsonObject seen = echoed(send(request));
    const QByteArray contentType = seen.value(QStringLiteral("headers")).toObject().value(QStringLiteral("content-type")).toString().toLatin1();
    const QByteArray body = QByteArray::fromBase64(seen.value(QStringLiteral("body")).toString().toLatin1());
    if (row.parts.isEmpty()) {
        EXPECT_EQ(contentType, "application/json");
        // A body without pictures goes out as JSON, so it is compared as parsed values and not as
        // text.
        EXPECT_EQ(QJsonDocument::fromJson(body).object(), QJsonObject::fromVariantMap(row.parameters));
        return;
    }
    ASSERT_TRUE(contentType.startsWith("multipart/form-data")) << contentType.constData();
    const QList<Part> parts = partsOf(contentType, body);
    // A fatal check, because the loop below uses the same index for both lists.
    ASSERT_EQ(parts.size(), row.parts.size()) << body.constData();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const ExpectedPart &expected = row.parts.at(i);
        EXPECT_EQ(parts.at(i).name, expected.name) << i;
        EXPECT_EQ(parts.at(i).fileName, expected.fileName) << i;
        EXPECT_EQ(parts.at(i).body, expected.body) << i;
        // Pictures carry the type "picture/jpeg" and fields carry none, so a type on a field fails
        // as well.
        EXPECT_EQ(parts.at(i).type, expected.fileName.isNull() ? QByteArray() : QByteArray("picture/jpeg")) << i;
    }
}

// N counts the terminating zero of the literal, hence N - 1. Taking the size from the array keeps
// zero bytes inside the literal, where a plain C string would end at the first one.
template <std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}
// Picture bytes with what a careless multipart writer would trip over: CR LF, dashes, high bytes.
const QByteArray kJpegA = bytes("\xff\xd8\xff\xe0 first picture \r\n--not a boundary\xff\xd9");
// Has a zero byte in the middle, so a writer that treats the picture as a C string would cut it
// short.
const QByteArray kJpegB = bytes("\xff\xd8 second\x00 \xff\xd9");

// Parts follow the sorted keys, not the order written in the row: back.jpg comes before front.jpg.
// A nested map turns into user[age] and user[name], a list repeats tags[] once per item, true
// becomes "1" and a missing value an empty body. The picture comes after all the fields, even
// after "zeta", which sorts behind its name.
INSTANTIATE_TEST_SUITE_P(Pictures, RequestMultipart,
    ::testing::Values(
        MultipartRow{"one_picture", {}, kJpegA, {}, {{"picture", "picture.jpg", kJpegA}}},
        MultipartRow{"picture_wins_over_pictures", {}, kJpegA, {{"front", kJpegB}}, {{"picture", "picture.jpg", kJpegA}}},
        MultipartRow{"a_part_per_picture_named_by_its_key", {}, QByteArray(), {{"front.jpg", kJpegA}, {"back.jpg", kJpegB}},
                     {{"back.jpg", "back.jpg", kJpegB}, {"front.jpg", "front.jpg", kJpegA}}},
        MultipartRow{"empty_pictures_without_picture_is_json", {{"name", "Ana"}}, QByteArray(), {}, {}},
        MultipartRow{"fields_sorted_nested_listed_and_null",
                     {{"zeta", "z"},
                      {"user", QVariantMap{{"name", QStringLiteral("Ana \u00e9")}, {"age", 7}}},
                      {"tags", QVariantList{"a", "b"}},
                      {"note", QVariant()},
                      {"flag", true},
                      {"alpha", "a"}},
                     kJpegB,
                     {},
                     {{"alpha", QString(), "a"},
                      {"flag", QString(), "1"},
                      {"note", QString(), ""},
                      {"tags[]", QString(), "a"},
                      {"tags[]", QString(), "b"},
                      {"user[age]", QString(), "7"},
                      {"user[name]", QString(), "Ana \xc3\xa9"},
                      {"zeta", QString(), "z"},
                      {"picture", "picture.jpg", kJpegB}}}),
    [](const auto &row) { return std::string(row.param.name); });

// That nothing happens cannot be waited for, so a second, valid request marks the point by which
// the first would have shown itself.
TEST_F(RequestBuilder, AnotherTypeSendsNothingAndRunsNoBlock)
{
    const std::shared_ptr<BuiltOutcome> ignored = start(config(2, QStringLiteral("test/echo")));
    // A request sent after it arrives alone, and by then the other has still called nothing.
    send(config(0, QStringLiteral("data/apps-info")));
    // Runs whatever is still waiting on the main queue, so a block that was merely deferred would
    // be counted too.
    clock_.advance(0);
    const QJsonArray received = server().receivedRequests();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().toObject().value(QStringLiteral("path")).toString(), QStringLiteral("/v1/ios/data/apps-info"));
    EXPECT_EQ(ignored->calls, 0);
}

// --- Replies.
TEST_F(RequestBuilder, JsonObjectsAndArraysReachTheSuccessBlock)
{
    const BuiltOutcome object = send(config(0, QStringLiteral("data/apps-info")));
    ASSERT_FALSE(object.error);
    // The type held by the variant is checked as well, since callers receive a QJsonObject and not
    // a map converted from it.
    EXPECT_EQ(object.reply.typeId(), QMetaType::QJsonObject);
    const BuiltOutcome array = send(config(0, QStringLiteral("test/reply/array")));
    ASSERT_FALSE(array.error);
    EXPECT_EQ(array.reply.toJsonArray(), (QJsonArray{1, 2}));
}

struct FailureRow
{
    const char *name;
    QString endpoint;
    QString fault; // a transport fault of the local server for the endpoint, or none
    RequestError::Kind kind;
    // 0 when no usable HTTP answer came. For NotJSON it is 200: the server answered normally, but
    // the body could not be used.
    int status;
};
void PrintTo(const FailureRow &row, std::ostream *out) { *out << row.name; }

class RequestFailure : public RequestBuilder, public ::testing::WithParamInterface<FailureRow>
{
};

// Keeps the shared outcome from start, because the count is read again at the end, after another
// request has gone through. A second call of the block arriving meanwhile would make it 2.
TEST_P(RequestFailure, ReachesTheErrorBlockOnce)
{
    const FailureRow &row = GetParam();
    // The network stack sends a request again once when its connection closes unanswered, so the
    // fault outlasts that; it is cleared before the request that follows.
    if (!row.fault.isEmpty()) {
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/") + row.endpoint, row.fault, 5));
    }
    // Shortened only for the row that has to run into it, to keep the wait brief. The request that
    // follows in this test uses the same 300 ms; TearDown restores the default.
    if (row.fault == QLatin1String("timeout"))
        manager().setRequestTimeout(std::chrono::milliseconds(300));
    const std::shared_ptr<BuiltOutcome> outcome = start(config(0, row.endpoint));
    ASSERT_TRUE(waitFor([&] { return outcome->calls > 0; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->kind, row.kind);
    EXPECT_EQ(outcome->error->httpStatus, row.status);
    if (row.kind == RequestError::Kind::Transport) {
        // The exact network error differs between a dropped connection and a time-out, so the rows
        // share only the demand that there is one.
        EXPECT_NE(outcome->error->networkError, int(QNetworkReply::NoError));
    }
    // A following request on the same session goes through.
    server().clearFaults();
    EXPECT_FALSE(send(config(0, QStringLiteral("data/apps-info"))).error);
    EXPECT_EQ(outcome->calls, 1);
}

// Valid JSON is not enough for success: the body 42 parses as a value but is neither an object nor
// an array, so it counts as NotJSON just like the broken text, the empty body and the HTML page.
INSTANTIATE_TEST_SUITE_P(Replies, RequestFailure,
    ::testing::Values(FailureRow{"server_error", QStringLiteral("data/apps-info"), QStringLiteral("status-500"), RequestError::Kind::HttpStatus, 500},
                      FailureRow{"unknown_endpoint", QStringLiteral("no/such/endpoint"), QString(), RequestError::Kind::HttpStatus, 404},
                      FailureRow{"broken_json", QStringLiteral("data/apps-info"), QStringLiteral("invalid-json"), RequestError::Kind::NotJSON, 200},
                      FailureRow{"empty_body", QStringLiteral("data/apps-info"), QStringLiteral("empty-body"), RequestError::Kind::NotJSON, 200},
                      FailureRow{"json_scalar", QStringLiteral("test/reply/scalar"), QString(), RequestError::Kind::NotJSON, 200},
                      FailureRow{"html_page", QStringLiteral("test/reply/html"), QString(), RequestError::Kind::NotJSON, 200},
                      FailureRow{"connection_dropped", QStringLiteral("data/apps-info"), QStringLiteral("drop-after-commit"), RequestError::Kind::Transport, 0},
                      FailureRow{"no_answer_within_the_time_out", QStringLiteral("data/apps-info"), QStringLiteral("timeout"), RequestError::Kind::Transport, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// Callers may rely on their code after the call running before either block. An immediate failure
// is the hardest case for that, as the error is known almost at once, and it must still be
// delivered later.
TEST_F(RequestBuilder, NoBlockRunsInsideTheCall)
{
    server_.stop(); // nothing listens: the request fails at once
    const std::shared_ptr<BuiltOutcome> outcome = start(config(1, QStringLiteral("user/sync")));
    EXPECT_EQ(outcome->calls, 0);
    ASSERT_TRUE(waitFor([&] { return outcome->calls > 0; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->kind, RequestError::Kind::Transport);
    EXPECT_EQ(outcome->error->networkError, int(QNetworkReply::ConnectionRefusedError));
}

// --- Files.
TEST_F(RequestBuilder, FileDownloadCarriesNoAppHeadersAndHandsOverTheBytes)
{
    // With a key set there is something a cookie could carry, so its absence below means it was
    // left out on purpose and not for want of a value.
    setAuthKey(QStringLiteral("secret-key"));
    const QString file = QStringLiteral("resources/resources_en_1.zip");
    std::optional<QByteArray> data;
    std::optional<RequestError> failure;
    QList<float> fractions;
    RequestConfig download;
    download.fullURL = server_.baseUrl() + QLatin1Char('/') + file;
    download.basicAuthorization = kTestBasic; // not for files: never sent
    download.success = [&](const QVariant &reply) { data = reply.toByteArray(); };
    download.error = [&](const RequestError &error) { failure = error; };
    download.progress = [&](float fraction) { fractions << fraction; };
    // The QPointer turns null when the reply object is deleted, so holding it does not extend the
    // download's life.
    const QPointer<QNetworkReply> task = manager().createResourcesRequest(download);
    EXPECT_FALSE(task.isNull());
    ASSERT_TRUE(waitFor([&] { return data || failure; }));
    // The wait ended with one of the two set, so when the data is missing the failure is there to
    // be printed.
    ASSERT_TRUE(data) << qPrintable(failure->description);
    const QJsonObject listed = server_.manifest().value(QStringLiteral("files")).toObject().value(file).toObject();
    // The whole content is compared through the checksum listed in the server's manifest, so a
    // truncated or altered download fails here.
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(*data, QCryptographicHash::Md5).toHex()), listed.value(QStringLiteral("md5")).toString());
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_FLOAT_EQ(fractions.last(), 1.0f);
    // Progress may repeat a value but must not go back, and the check above it demands that it
    // ends at exactly 1.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    const QJsonObject received = lastReceived();
    EXPECT_TRUE(receivedHeader(received, "cookie").isNull());
    EXPECT_TRUE(receivedHeader(received, "authorization").isNull());
}

TEST_F(RequestBuilder, KeptDownloadCanBeCancelled)
{
    const QString file = QStringLiteral("/resources/resources_en_2.zip");
    // The fault keeps the file from arriving, so the download is still running when the test
    // cancels it.
    ASSERT_TRUE(server().setFault(file, QStringLiteral("timeout"), 1));
    std::optional<RequestError> failure;
    bool succeeded = false;
    RequestConfig download;
    download.fullURL = server_.baseUrl() + file;
    download.success = [&](const QVariant &) { succeeded = true; };
    download.error = [&](const RequestError &error) { failure = error; };
    const QPointer<QNetworkReply> task = manager().createResourcesRequest(download);
    // Waiting until the server has seen the request makes this a cancel in mid-flight and not one
    // before anything was sent.
    ASSERT_TRUE(waitFor([&] { return !server().receivedRequests().isEmpty(); }));
    ASSERT_FALSE(task.isNull());
    task->abort();
    ASSERT_TRUE(waitFor([&] { return failure.has_value(); }));
    // Cancelling is reported through the error block like any other failure; callers tell it apart
    // by this network error.
    EXPECT_EQ(failure->networkError, int(QNetworkReply::OperationCanceledError));
    EXPECT_FALSE(succeeded);
}

// --- The callers' blocks.
struct ErrorFormRow
{
    const char *name;
    // Each row calls a different form of callErrorBlock, and the block it is given is the one that
    // the test watches.
    std::function<void(UserManager::ErrorMessageBlock)> call;
    QString key;       // null: the block must not run
    bool carriesError;
};
void PrintTo(const ErrorFormRow &row, std::ostream *out) { *out << row.name; }

// Status 503 serves as a marker: the test looks for it to see that this very error reached the
// block.
RequestError sampleError() { return RequestError{RequestError::Kind::HttpStatus, 0, 503, QStringLiteral("unavailable"), QString(), QString()}; }

class ErrorBlockForms : public RequestBuilder, public ::testing::WithParamInterface<ErrorFormRow>
{
};

// Every form must put its block on the main queue instead of calling it directly. The block writes
// to locals by reference, so it has to run while the test is still in progress, which the advance
// of the clock sees to.
TEST_P(ErrorBlockForms, RunLaterOnTheMainQueueWithTheirKey)
{
    QStringList keys;
    std::optional<RequestError> error;
    GetParam().call([&](const QString &key, const std::optional<RequestError> &given) {
        EXPECT_TRUE(kit::DispatchQueue::isMainThread());
        keys << key;
        error = given;
    });
    EXPECT_TRUE(keys.isEmpty()) << "never inside the call";
    clock_.advance(0);
    if (GetParam().key.isNull()) {
        EXPECT_TRUE(keys.isEmpty());
        return;
    }
    // Comparing the whole list also shows that the block ran exactly once.
    EXPECT_EQ(keys, QStringList{GetParam().key});
    ASSERT_EQ(error.has_value(), GetParam().carriesError);
    if (error) {
        EXPECT_EQ(error->httpStatus, 503);
    }
}

// Without a key the block gets DIALOGUE_MESSAGE_ERROR, whether or not an error comes along. A key
// given as null is not the same as none: it suppresses the block, and the test then returns before
// it looks at carriesError.
INSTANTIATE_TEST_SUITE_P(Forms, ErrorBlockForms,
    ::testing::Values(
        ErrorFormRow{"key_and_error", [](auto block) { UserManager::sharedManager().callErrorBlock(block, "LOGIN_POPUP_INCORRECT", sampleError()); },
                     QStringLiteral("LOGIN_POPUP_INCORRECT"), true},
        ErrorFormRow{"block_alone", [](auto block) { UserManager::sharedManager().callErrorBlock(block); },
                     QStringLiteral("DIALOGUE_MESSAGE_ERROR"), false},
        ErrorFormRow{"key_alone", [](auto block) { UserManager::sharedManager().callErrorBlock(block, "MESSAGE_NO_INTERNET_CONNECTION"); },
                     QStringLiteral("MESSAGE_NO_INTERNET_CONNECTION"), false},
        ErrorFormRow{"error_alone", [](auto block) { UserManager::sharedManager().callErrorBlock(block, sampleError()); },
                     QStringLiteral("DIALOGUE_MESSAGE_ERROR"), true},
        ErrorFormRow{"null_key", [](auto block) { UserManager::sharedManager().callErrorBlock(block, QString(), sampleError()); }, QString(), false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RequestBuilder, CompletionBlockRunsLaterAndNullBlocksAreSkipped)
{
    int calls = 0;
    manager().callCompletionBlock([&] { ++calls; });
    // Null blocks are passed in both forms before the clock moves, so a mistake would show either
    // in these calls or when the queue runs.
    manager().callCompletionBlock(nullptr);
    manager().callErrorBlock(nullptr, QStringLiteral("DIALOGUE_MESSAGE_ERROR"), std::nullopt);
    EXPECT_EQ(calls, 0);
    clock_.advance(0);
    EXPECT_EQ(calls, 1);
}

TEST_F(RequestBuilder, TimestampHasItsFractionAndBustsCaches)
{
    // The same moment at which the fixture's clock starts, worked out separately so the expected
    // value does not come from the code under test.
    const double start = double(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());
    // A quarter has an exact binary form, so the sum with the whole seconds carries no rounding
    // error.
    clock_.advance(0.25);
    EXPECT_DOUBLE_EQ(UserManager::getCurrentTimestamp(), start + 0.25);
    const QVariantMap parameters = UserManager::getApiCacheInvalidationParameters();
    // The only parameter is the underscore. Its value changes with the time, so repeated requests
    // have different URLs and a cached reply to an earlier one does not match.
    EXPECT_EQ(parameters.keys(), QStringList{QStringLiteral("_")});
    EXPECT_DOUBLE_EQ(parameters.value(QStringLiteral("_")).toDouble(), start + 0.25);
}

} // namespace
