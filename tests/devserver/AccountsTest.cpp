/*
 * Runs the development server inside the test process, with its database in memory, and checks the
 * account endpoints by handing requests straight to Server::handle. AccountsTest builds the
 * requests as the app would and has helpers that make guests, sign up, sync and upload logs; the
 * fixtures derived from it add prepared accounts or a table of cases. A test typically makes an
 * account, passes its auth key to the calls that follow, and then looks at the JSON reply through
 * at(), at the database through server.store(), or at both. Good requests, bad bodies, retries and
 * doubled POSTs are parameterised tables, while behaviour that takes several steps has tests of
 * its own. gtest builds a new fixture for each test and each row of a table, so every one starts
 * with its own server and depends on no other.
 */
#include "devserver/Server.h"
#include "support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace devserver;

namespace {

// The password of the accounts made by signUp. Several JSON bodies below repeat it as a literal to
// log in or to change it, so both have to change together. The test on secrets also searches the
// log and the database for it, which needs a text that would not turn up there by chance.
const QString kPassword = QStringLiteral("Secret-Pa55word!");

// The value at a path such as "profiles[0].progress.lessons_completed[1].lesson_id".
QJsonValue at(QJsonValue value, const QString &path)
{
    // Walks one dot-separated step at a time. For "profiles[0]" open is 8, so the member
    // "profiles" is taken first and the loop over brackets then takes entry 0. A step without
    // brackets has open at -1 and skips that loop.
    for (const QString &step : path.split(QLatin1Char('.'))) {
        const qsizetype open = step.indexOf(QLatin1Char('['));
        const QString key = open < 0 ? step : step.left(open);
        // A step may start with a bracket, in which case there is no member to look up and the
        // index applies to the value at hand.
        if (!key.isEmpty())
            value = value.toObject().value(key);
        // Goes through the brackets of a step one after the other, so "a[1][2]" works too. In
        // "profiles[0]" the brackets are at 8 and 10, and mid(9, 1) cuts out the "0".
        for (qsizetype i = open; i >= 0; i = step.indexOf(QLatin1Char('['), i + 1))
            value = value.toArray().at(step.mid(i + 1, step.indexOf(QLatin1Char(']'), i) - i - 1).toInt());
    }
    // A path that does not exist ends as Undefined instead of failing on the way: toObject() and
    // toArray() give empty containers for a value of another kind, and looking up a missing member
    // or index in those gives Undefined. toInt() then reads it as 0 and toString() as an empty
    // string.
    return value;
}

// Text that is not a JSON object gives an empty object.
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Seconds since the epoch with a fraction of milliseconds, the form the logs use for created_at
// and updated_at.
double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// One attempt at a unit. As the tests below show, type 0 with a number counts as that lesson, type
// 1 with a date as a daily lesson and type 4 as a vocabulary. Copies of one attempt share unit and
// created_at and differ in updated_at, so a test that wants two attempts has to give them
// different start times. The difficulty is fixed at 1, which is why the stars turn up under
// stars_beginner.
QJsonObject unitLog(int type, const QString &unit, double createdAt, double updatedAt, int done, int stars, int score)
{
    return QJsonObject{{QStringLiteral("target_language_id"), 14}, {QStringLiteral("unit_type"), type},
                       {QStringLiteral("unit_id"), unit},           {QStringLiteral("stars"), stars},
                       {QStringLiteral("score"), score},             {QStringLiteral("time_spent"), 42.5},
                       {QStringLiteral("quiz_index"), 3},            {QStringLiteral("difficulty"), 1},
                       {QStringLiteral("rating"), 0},                {QStringLiteral("done"), done},
                       {QStringLiteral("failed"), 0},                {QStringLiteral("duplicated"), 0},
                       {QStringLiteral("created_at"), createdAt},    {QStringLiteral("updated_at"), updatedAt}};
}

// Progress as a finished total, without logs behind it. Only the beginner stars vary; the other
// two levels are 0.
QJsonObject lessonCompleted(int lesson, int started, int finished, int starsBeginner)
{
    return QJsonObject{{QStringLiteral("lesson_id"), lesson},           {QStringLiteral("started_count"), started},
                       {QStringLiteral("finished_count"), finished},    {QStringLiteral("stars_beginner"), starsBeginner},
                       {QStringLiteral("stars_intermediate"), 0},       {QStringLiteral("stars_advanced"), 0}};
}

// A profile of language 14 in the form the guest request and the one-off sync payloads send.
QJsonObject profileWithCompletions(int score, const QJsonArray &lessons, const QJsonArray &timeSpent)
{
    // The score is the app's own claim about the total and comes without logs. Tests that want to
    // see what the logs alone add up to pass 0 for it.
    return QJsonObject{{QStringLiteral("target_language_id"), 14},
                       {QStringLiteral("difficulty"), 1},
                       {QStringLiteral("score"), score},
                       {QStringLiteral("level"), 1},
                       {QStringLiteral("streak_date"), QStringLiteral("2024-01-02")},
                       {QStringLiteral("streak_count"), 1},
                       {QStringLiteral("streak_record"), 2},
                       {QStringLiteral("time_spent"), timeSpent},
                       {QStringLiteral("progress"), QJsonObject{{QStringLiteral("lessons_completed"), lessons}}},
                       {QStringLiteral("created_at"), 1700000000.25},
                       {QStringLiteral("updated_at"), 1700000100.25}};
}

// Category and difficulty are fixed, so entries from two devices concern the same row and have to
// be combined. The two figures vary separately, which lets one side be ahead in lessons and the
// other in conversations.
QJsonObject seconds(int category, double lessons, double conversations)
{
    return QJsonObject{{QStringLiteral("category_id"), category}, {QStringLiteral("difficulty"), 1}, {QStringLiteral("lessons"), lessons},
                       {QStringLiteral("conversations"), conversations}, {QStringLiteral("vocabularies"), 0}};
}

// The entry of a list whose member has a value.
QJsonObject entryWith(const QJsonValue &list, const QString &key, const QJsonValue &value)
{
    // Finds an entry by its id, so the tests need not rely on the order in which the server lists
    // entries. Without a match the result is an empty object, whose members read as 0.
    for (const QJsonValue &entry : list.toArray())
        if (entry.toObject().value(key) == value)
            return entry.toObject();
    return QJsonObject();
}

// The server is built along with the fixture and opened in SetUp. Helpers that give back a value
// use EXPECT instead of ASSERT, since ASSERT returns from a function without a value and compiles
// in void functions only.
class AccountsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not open.
        ASSERT_TRUE(server.open(&error)) << qPrintable(error);
    }

    // The one way in for most requests: it fills a Request and calls handle directly, so the reply
    // is there on return. It has no parameter for a query; a test that needs one builds the
    // Request itself.
    Reply send(const QByteArray &method, const QString &path, const QByteArray &body, const QString &key = QString(),
               const QByteArray &type = "application/json")
    {
        Request request;
        request.method = method;
        request.path = path;
        request.body = body;
        // A request without a body, such as the GETs here, carries no content type.
        if (!body.isEmpty())
            request.headers.insert("content-type", type);
        // As the app writes it: always present, empty without a key.
        request.headers.insert("cookie", key.isEmpty() ? QByteArray() : "auth_key=" + QUrl::toPercentEncoding(key, "@*_+-./") + ";");
        return server.handle(request);
    }
    // Takes the endpoint without its common prefix, "user/sync" for instance, and sends the object
    // as compact JSON.
    Reply post(const QString &endpoint, const QJsonObject &body, const QString &key = QString())
    {
        return send("POST", QStringLiteral("/v1/ios/") + endpoint, QJsonDocument(body).toJson(QJsonDocument::Compact), key);
    }
    // A body that is not a JSON object becomes an empty one, so checks on its members fail with a
    // message instead of crashing.
    static QJsonObject json(const Reply &reply) { return QJsonDocument::fromJson(reply.body).object(); }

    // A guest made by the app's first request, with its profiles; its auth key.
    QString guest(const QString &installation, const QJsonArray &profiles = {})
    {
        // The installation id matters: as long as its key is unused, a further request with the
        // same id gets the same guest back. Two guests in one test therefore need different ids.
        const Reply reply = post(QStringLiteral("user/new"), {{QStringLiteral("mother_lang"), 1},
                                                              {QStringLiteral("target_lang"), 14},
                                                              {QStringLiteral("user"), QJsonValue::Null},
                                                              {QStringLiteral("profiles"), profiles},
                                                              {QStringLiteral("installation_id"), installation}});
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        // The key is what the calls that follow pass as `key`; the helper does not remember it.
        return at(json(reply), QStringLiteral("user.auth_key")).toString();
    }
    // Signs up (from the guest of `key` when given); the account's auth key.
    QString signUp(const QString &email, const QString &key = QString())
    {
        // With a guest's key, that guest's account becomes the registered one and keeps its muid
        // and progress. Without a key a new account is made. The name is "Ana" either way, and the
        // contract table relies on that.
        const Reply reply = post(QStringLiteral("user/signup"),
                                 {{QStringLiteral("user"), QJsonObject{{QStringLiteral("mother_lang"), 1}, {QStringLiteral("name"), QStringLiteral("Ana")}}},
                                  {QStringLiteral("native"), QJsonObject{{QStringLiteral("email"), email},
                                                                         {QStringLiteral("password"), kPassword},
                                                                         {QStringLiteral("passwordConfirmation"), kPassword}}},
                                  {QStringLiteral("target_lang"), 14},
                                  {QStringLiteral("difficulty"), 1}},
                                 key);
        // State 1 marks a registered account and 0 a guest. The state is checked rather than the
        // status because refusals such as a taken address come with status 200 as well.
        EXPECT_EQ(at(json(reply), QStringLiteral("user.state")).toInt(), 1) << reply.body.constData();
        return at(json(reply), QStringLiteral("user.auth_key")).toString();
    }
    // Gives back just the body and does not look at the status, so a refused sync shows up in the
    // caller's own checks. Called without profiles it changes no progress and serves to read the
    // current state.
    QJsonObject sync(const QString &key, const QJsonArray &profiles = {})
    {
        return json(post(QStringLiteral("user/sync"), {{QStringLiteral("profiles"), profiles}, {QStringLiteral("installation_id"), QJsonValue::Null}}, key));
    }
    // Uploads a single log. The zone matters for more than the log: the server takes it as the
    // account's time zone and divides the streak days by it.
    Reply addLog(const QString &key, const QJsonObject &log, const QString &zone = QStringLiteral("UTC"))
    {
        return post(QStringLiteral("user/progress/add-log"),
                    {{QStringLiteral("timezone"), zone}, {QStringLiteral("logs"), QJsonArray{log}}, {QStringLiteral("installation_id"), QJsonValue::Null}},
                    key);
    }
    // The table name is put into the statement as it is, because SQL has no placeholder for names.
    // For the account table the seeded players are counted too; use accounts() to leave them out.
    int rows(const QString &table) { return server.store().value(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
    // Beside the seeded players.
    int accounts() { return server.store().value(QStringLiteral("SELECT count(*) FROM account WHERE seeded = 0")).toInt(); }
    // The token is what a sign-in request sends, the identity is what then appears as
    // user.facebook or user.google. The entry expires in an hour, far longer than a test runs.
    // Call it after the server has been opened, because it writes to the store.
    void addIdentity(const QString &provider, const QString &token, const QString &identity, const QString &email)
    {
        // As the identity provider issues them.
        ASSERT_TRUE(server.store().run(QStringLiteral("INSERT INTO identity_token (provider, token, identity_id, email, name, expires_at) "
                                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                                       {provider, token, identity, email, QStringLiteral("Social Name"), now() + 3600}));
    }

    // Static, because it runs in the initialiser of `server`, while the fixture object is still
    // being built.
    static Options inMemory()
    {
        Options options;
        options.memory = true;
        return options;
    }

    // The options go in through the constructor, ahead of open() in SetUp.
    Server server{inMemory()};
};

// ---- Each endpoint's good request, and what the app reads from the reply.

enum class Who { Nobody, Guest, Registered };

// One request and what its reply has to contain. `present` is for values that differ from run to
// run, such as keys and muids, and `equal` for those known beforehand. Both use the path form of
// at().
struct ContractCase
{
    const char *name;
    const char *method;
    const char *path; // "{muid}": the registered account's
    Who who;
    const char *body;
    // Not a plain sign of success. A wrong password or a taken address is answered with 200 and an
    // "errors" member, a missing key with 401 and an unknown learner with 404.
    int status;
    QStringList present;                    // paths that hold a value that is not null
    QList<QPair<QString, QJsonValue>> equal; // paths and their values
};
// gtest finds this overload by the type of its argument and uses it to name the row in a failure.
// Without it the message would show the raw bytes of the struct.
void PrintTo(const ContractCase &row, std::ostream *out) { *out << row.name; }

// Two identities issued, a registered account and a guest.
class AccountsOfEveryKind : public AccountsTest
{
protected:
    void SetUp() override
    {
        // Comes first, since it opens the store that the lines below write to.
        AccountsTest::SetUp();
        addIdentity(QStringLiteral("facebook"), QStringLiteral("fb-token-1"), QStringLiteral("fb-100"), QStringLiteral("fb@example.com"));
        addIdentity(QStringLiteral("google"), QStringLiteral("g-code-1"), QStringLiteral("g-200"), QStringLiteral("g@example.com"));
        // The table rows find this account again by its address, both to log in and to look up its
        // muid.
        registeredKey = signUp(QStringLiteral("known@example.com"));
        // Several bodies below carry the same "INST-C", so they come from the installation this
        // guest belongs to.
        guestKey = guest(QStringLiteral("INST-C"));
    }
    QString registeredKey;
    QString guestKey;
};

// AccountsOfEveryKind already derives from ::testing::Test. WithParamInterface adds just the
// parameter, where TestWithParam would bring in a second Test base.
class AccountContract : public AccountsOfEveryKind, public ::testing::WithParamInterface<ContractCase>
{
};

// A complete first request, used by the contract table and again by the one for doubled POSTs.
// "INST-N" belongs to no account of the fixture, so the request makes a new guest. The vocabulary
// entry names no language of its own; the reply is expected to add 14 from the profile around it.
// The daily lesson's date is unpadded ("2024-1-2"), unlike streak_date.
const char *kGuestBody = R"({"mother_lang": 1, "target_lang": 14, "user": {"name": null, "email": null, "created_at": 1700000000.5,
    "updated_at": 1700000000.5},
  "profiles": [{"target_language_id": 14, "difficulty": 1, "score": 40, "level": 2, "streak_date": "2024-01-02", "streak_count": 3,
    "streak_record": 5, "time_spent": [{"category_id": 3, "difficulty": 1, "lessons": 61.5, "conversations": 0, "vocabularies": 12}],
    "progress": {"lessons_completed": [{"lesson_id": 7, "started_count": 2, "finished_count": 1, "stars_beginner": 2,
        "stars_intermediate": 0, "stars_advanced": 0}],
      "vocabularies_completed": [{"vocabulary_id": 3, "started_count": 1, "finished_count": 1, "stars_beginner": 3,
        "stars_intermediate": 0, "stars_advanced": 0}],
      "daily_lessons_completed": [{"date": "2024-1-2", "finished_count": 1}], "weekly_lessons_completed": [],
      "conversation_items_recorded": [{"target_language_id": 14, "dialogue_id": 12, "items": [501, 502]}]},
    "created_at": 1700000000.5, "updated_at": 1700000000.5}],
  "bug_reports": [], "installation_analytics": {"app_version": "1.0", "app_build": "1", "time_zone": "Europe/Berlin",
    "device_token": null},
  "data": {"device": "pc", "os": "6.1"}, "installation_id": "INST-N",
  "facebook": {"id": null, "name": null, "token": null, "friends": []}})";

TEST_P(AccountContract, AnswersWhatTheAppReads)
{
    const ContractCase &c = GetParam();
    // Who::Nobody becomes an empty key, which send() turns into an empty cookie header.
    const QString key = c.who == Who::Guest ? guestKey : c.who == Who::Registered ? registeredKey : QString();
    QString path = QString::fromLatin1(c.path);
    // The muid is made by the server at sign-up, so it is filled in here and cannot stand in the
    // table.
    if (path.contains(QStringLiteral("{muid}"))) {
        const QString muid = server.store().value(QStringLiteral("SELECT muid FROM account WHERE email = 'known@example.com'"));
        path.replace(QStringLiteral("{muid}"), muid);
    }
    const Reply reply = send(c.method, path, QByteArray(c.body), key);
    ASSERT_EQ(reply.status, c.status) << reply.body.constData();
    const QJsonObject body = json(reply);
    for (const QString &member : c.present) {
        // A path that leads nowhere gives Undefined, a member that is there without a value gives
        // null. Both count as absent here.
        const QJsonValue value = at(body, member);
        EXPECT_FALSE(value.isUndefined() || value.isNull()) << qPrintable(member) << " in " << reply.body.constData();
    }
    // Compares as JSON, where kinds matter: the number 0 is not equal to false, nor 14 to "14".
    for (const auto &[member, expected] : c.equal)
        EXPECT_EQ(at(body, member), expected) << qPrintable(member) << " in " << reply.body.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Endpoints, AccountContract,
    ::testing::Values(
        ContractCase{"guest_from_first_request", "POST", "/v1/ios/user/new", Who::Nobody, kGuestBody, 200,
                     {"user.auth_key", "user.muid", "user.created_at", "profiles[0].streak_days[6].date", "profiles[0].time_spent[0].lessons",
                      "profiles[0].progress.lessons_completed[0].finished_count"},
                     {{"user.state", 0},
                      {"profiles[0].target_language_id", 14},
                      {"profiles[0].score", 40},
                      {"profiles[0].progress.vocabularies_completed[0].target_language_id", 14},
                      {"profiles[0].progress.vocabularies_completed[0].vocabulary_id", 3},
                      {"profiles[0].progress.conversation_items_recorded[0].target_language_id", 14},
                      {"profiles[0].progress.conversation_items_recorded[0].items", QJsonArray{501, 502}},
                      {"profiles[0].progress.daily_lessons_completed[0].date", "2024-1-2"}}},
        ContractCase{"installation", "POST", "/v1/ios/user/new-installation", Who::Nobody,
                     R"({"installation": {"installation_id": "INST-9", "user_id": null, "bundle_id": "zentra", "app_version": "1.0",
                         "app_build": "1", "locale_identifier": "en-GB", "time_zone": "Europe/London", "country": "GB",
                         "device_name": "pc", "os_version": "6.1", "fresh_install": 1, "created_at": 1700000000,
                         "updated_at": 1700000000}})",
                     200, {"success"}, {}},
        ContractCase{"sync_of_a_guest", "POST", "/v1/ios/user/sync", Who::Guest,
                     R"({"user": {"name": null, "email": null, "created_at": 1, "updated_at": 1}, "profiles": [], "bug_reports": [],
                         "installation_analytics": {"time_zone": "UTC", "sessions": 2}, "installation_id": "INST-C"})",
                     200, {"user.auth_key", "profiles"}, {{"user.state", 0}}},
        ContractCase{"sync_without_a_key", "POST", "/v1/ios/user/sync", Who::Nobody, R"({"profiles": []})", 401, {"errors"}, {}},
        ContractCase{"log_in", "POST", "/v1/ios/user/login", Who::Nobody,
                     R"({"email": "Known@Example.com", "password": "Secret-Pa55word!", "installation_analytics": null})", 200,
                     {"user.auth_key", "user.native", "profiles[0].streak_days"}, {{"user.state", 1}, {"user.email", "known@example.com"}}},
        ContractCase{"log_in_with_a_wrong_password", "POST", "/v1/ios/user/login", Who::Nobody,
                     R"({"email": "known@example.com", "password": "wrong-one", "installation_analytics": null})", 200,
                     {"errors.password"}, {}},
        ContractCase{"log_in_with_an_unknown_address", "POST", "/v1/ios/user/login", Who::Nobody,
                     R"({"email": "nobody@example.com", "password": "whatever1", "installation_analytics": null})", 200, {"errors.email"}, {}},
        ContractCase{"sign_up_from_a_guest", "POST", "/v1/ios/user/signup", Who::Guest,
                     R"({"user": {"mother_lang": 1, "name": "Bea"}, "native": {"email": "bea@example.com", "password": "abcdef1",
                         "passwordConfirmation": "abcdef1"}, "target_lang": 14, "difficulty": 1, "installation_analytics": null,
                         "installation_id": "INST-C", "facebook": {"id": null, "name": null, "token": null, "friends": []}})",
                     200, {"user.auth_key", "user.native", "profiles[0].progress"},
                     {{"user.state", 1}, {"user.email", "bea@example.com"}, {"user.name", "Bea"}}},
        ContractCase{"sign_up_without_a_guest", "POST", "/v1/ios/user/signup", Who::Nobody,
                     R"({"user": {"mother_lang": 1, "name": "Cai"}, "native": {"email": "cai@example.com", "password": "abcdef1",
                         "passwordConfirmation": "abcdef1"}, "target_lang": 14, "difficulty": 1})",
                     200, {"user.auth_key"}, {{"user.state", 1}, {"profiles[0].target_language_id", 14}}},
        ContractCase{"sign_up_with_a_taken_address", "POST", "/v1/ios/user/signup", Who::Nobody,
                     R"({"user": {"mother_lang": 1, "name": "Dan"}, "native": {"email": "KNOWN@example.com", "password": "abcdef1",
                         "passwordConfirmation": "abcdef1"}, "target_lang": 14, "difficulty": 1})",
                     200, {}, {{"errors.email", QJsonArray{"taken"}}}},
        ContractCase{"profile_update", "POST", "/v1/ios/settings/update-profile", Who::Registered,
                     R"({"name": "Renamed", "installation_id": "INST-C", "email": null})", 200, {"success.account.n"},
                     {{"success.name", "Renamed"}, {"success.accountEmail", "known@example.com"}, {"user.name", "Renamed"}}},
        ContractCase{"profile_update_with_a_wrong_old_password", "POST", "/v1/ios/settings/update-profile", Who::Registered,
                     R"({"name": null, "installation_id": null, "updatePassword": {"oldPassword": "not-it", "password": "newpass1",
                         "passwordConfirmation": "newpass1"}})",
                     200, {"errors.oldPassword"}, {}},
        ContractCase{"profile_update_without_a_key", "POST", "/v1/ios/settings/update-profile", Who::Nobody, R"({"name": "X"})", 401,
                     {"errors"}, {}},
        ContractCase{"password_reset", "POST", "/v1/ios/user/reset-password", Who::Nobody, R"({"email": "known@example.com"})", 200,
                     {"success"}, {}},
        ContractCase{"password_reset_of_an_unknown_address", "POST", "/v1/ios/user/reset-password", Who::Nobody,
                     R"({"email": "nobody@example.com"})", 200, {}, {{"errors.email", QJsonArray{"not-found"}}}},
        ContractCase{"facebook_sign_in_from_a_guest", "POST", "/v1/ios/user/signin-fb", Who::Guest,
                     R"({"facebook_auth_code": "fb-token-1", "installation_id": "INST-C", "mother_lang": 1, "target_lang": 14,
                         "difficulty": 1, "installation_analytics": null})",
                     200, {"user.auth_key"},
                     {{"user.state", 1}, {"user.facebook", "fb-100"}, {"user.email", "fb@example.com"}, {"profiles[0].target_language_id", 14}}},
        ContractCase{"facebook_sign_in_with_an_unknown_token", "POST", "/v1/ios/user/signin-fb", Who::Guest,
                     R"({"facebook_auth_code": "forged", "installation_id": null, "mother_lang": 1, "target_lang": 14, "difficulty": 1})",
                     200, {"errors.facebook_auth_code"}, {}},
        ContractCase{"facebook_connection", "POST", "/v1/ios/user/connect-fb", Who::Registered,
                     R"({"facebook_auth_code": "fb-token-1", "installation_id": null})", 200, {},
                     {{"user.facebook", "fb-100"}, {"user.email", "known@example.com"}, {"user.state", 1}}},
        ContractCase{"google_sign_in_without_a_guest", "POST", "/v1/ios/user/signin-g", Who::Nobody,
                     R"({"google_auth_code": "g-code-1", "installation_id": null, "mother_lang": 1, "target_lang": 14, "difficulty": 1})",
                     200, {"user.auth_key"}, {{"user.state", 1}, {"user.google", "g-200"}}},
        ContractCase{"google_connection", "POST", "/v1/ios/user/connect-g", Who::Registered,
                     R"({"google_auth_code": "g-code-1", "installation_id": null})", 200, {}, {{"user.google", "g-200"}}},
        ContractCase{"google_connection_without_a_key", "POST", "/v1/ios/user/connect-g", Who::Nobody,
                     R"({"google_auth_code": "g-code-1", "installation_id": null})", 401, {"errors"}, {}},
        ContractCase{"log_upload", "POST", "/v1/ios/user/progress/add-log", Who::Guest,
                     R"({"timezone": "UTC", "logs": [{"target_language_id": 14, "unit_type": 0, "unit_id": "7", "stars": 2, "score": 12,
                         "time_spent": 30.25, "quiz_index": 4, "difficulty": 1, "rating": 0, "done": 1, "failed": 0, "duplicated": 0,
                         "created_at": 1700000000.125, "updated_at": 1700000030.5}], "installation_id": "INST-C"})",
                     200, {"success"}, {}},
        ContractCase{"log_upload_without_a_key", "POST", "/v1/ios/user/progress/add-log", Who::Nobody, R"({"timezone": null, "logs": []})",
                     401, {"errors"}, {}},
        ContractCase{"another_learners_profile", "GET", "/v1/ios/user/profiles/{muid}", Who::Guest, "", 200,
                     {"user.id", "user.muid"},
                     {{"user.name", "Ana"},
                      {"user.languages", QJsonArray{14}},
                      {"user.score", 0},
                      {"user.level", 1},
                      {"user.streak", 1},
                      {"user.following", false},
                      {"user.picture", false}}},
        ContractCase{"profile_of_an_unknown_learner", "GET", "/v1/ios/user/profiles/0123456789abcdef01234567", Who::Guest, "", 404,
                     {"errors"}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AccountsTest, TheUserRecordHasTheFifteenKeysTheAppStores)
{
    // Sends next to nothing, so most members have no value to show. They have to be in the record
    // all the same.
    const Reply reply = post(QStringLiteral("user/new"), {{QStringLiteral("mother_lang"), 1}, {QStringLiteral("target_lang"), 14}});
    QStringList keys = json(reply).value(QStringLiteral("user")).toObject().keys();
    keys.sort();
    // Compares the whole list, so an extra key fails as well as a missing one.
    EXPECT_EQ(keys, QStringList({"auth_key", "country", "created_at", "dirty", "email", "facebook", "google", "id", "muid", "name", "native",
                                 "picture", "state", "updated_at", "user_id"}));
}

// ---- Bad input: 400 with the members at fault, a log line, and nothing written.

struct BadInputCase
{
    // Becomes part of the test's name, so the same limits on characters apply as above.
    const char *name;
    const char *endpoint;
    // Whether the guest's key goes along. Endpoints such as sync and add-log answer 401 without
    // one, and then the body would not be what is refused.
    bool withKey;
    const char *body;
    const char *member; // a key of "errors"
};
void PrintTo(const BadInputCase &row, std::ostream *out) { *out << row.name; }

// Runs one bad body per test against a server with a single guest beside the seeded players.
class AccountBadInput : public AccountsTest, public ::testing::WithParamInterface<BadInputCase>
{
};

TEST_P(AccountBadInput, IsRefusedWholeWithALogLine)
{
    const BadInputCase &c = GetParam();
    // Made even for rows that send no key, so there is an account that a half-handled request
    // could change.
    const QString key = guest(QStringLiteral("INST-B"));
    // The tables whose row counts are compared before and after the request.
    const QStringList tables{"account", "installation", "profile", "learning_unit_log", "unit_completed", "periodic_completed",
                             "conversation_item_recorded", "time_spent"};
    // Filled in the order of `tables`, because the loop at the end pairs the two lists by index.
    QList<int> before;
    for (const QString &table : tables)
        before << rows(table);

    // Set up after the guest request, so the line looked for below comes from the bad request.
    LogCapture log;
    const Reply reply = send("POST", QStringLiteral("/v1/ios/") + QString::fromLatin1(c.endpoint), QByteArray(c.body), c.withKey ? key : QString());

    EXPECT_EQ(reply.status, 400) << reply.body.constData();
    // Members are named by their whole path: "profiles[0].score".
    EXPECT_TRUE(json(reply).value(QStringLiteral("errors")).toObject().contains(QString::fromLatin1(c.member))) << reply.body.constData();
    EXPECT_TRUE(log.text().contains(QStringLiteral("bad request"))) << qPrintable(log.text());
    // Compares numbers of rows: a refused request may not leave behind what it had handled before
    // reaching the fault.
    for (qsizetype i = 0; i < tables.size(); ++i)
        EXPECT_EQ(rows(tables[i]), before[i]) << qPrintable(tables[i]);
}

// For a body that cannot be read as an object there is no member to blame, so the error is filed
// under "request". Elsewhere the key is the full path with indexes from 0: the second profile's
// score is "profiles[1].score". The rows with a sound entry ahead of a broken one matter most,
// since a server that writes as it reads would have stored the first entry by the time it meets
// the second.
INSTANTIATE_TEST_SUITE_P(
    Bodies, AccountBadInput,
    ::testing::Values(
        BadInputCase{"broken_json", "user/new", false, R"({"mother_lang": 1, "target_lang": )", "request"},
        BadInputCase{"not_an_object", "user/sync", true, "[1, 2]", "request"},
        BadInputCase{"text_where_a_number_belongs", "user/sync", true, R"({"profiles": [{"target_language_id": "fourteen"}]})",
                     "profiles[0].target_language_id"},
        BadInputCase{"list_where_an_object_belongs", "user/login", false, R"({"email": ["a@b.c"], "password": "x"})", "email"},
        BadInputCase{"log_without_its_keys", "user/progress/add-log", true, R"({"timezone": "UTC", "logs": [{"target_language_id": 14,
                         "unit_type": 0}]})",
                     "logs[0].created_at"},
        BadInputCase{"no_logs_member", "user/progress/add-log", true, R"({"timezone": "UTC"})", "logs"},
        BadInputCase{"installation_missing", "user/new-installation", false, R"({"installation": null})", "installation"},
        BadInputCase{"sign_up_without_credentials", "user/signup", true, R"({"user": {"name": "A"}, "target_lang": 14})", "native"},
        // The first profile is sound; the broken second one must take it down with it.
        BadInputCase{"sound_profile_before_a_broken_one", "user/sync", true,
                     R"({"profiles": [{"target_language_id": 14, "score": 10, "progress": {"learning_unit_logs": [{"unit_type": 0,
                         "unit_id": "7", "created_at": 1700000000, "score": 5}]}}, {"target_language_id": 15, "score": "lots"}]})",
                     "profiles[1].score"},
        // A sync's logs are read as the body streams by: a broken one is named by its place.
        BadInputCase{"sound_log_before_a_broken_one", "user/sync", true,
                     R"({"profiles": [{"target_language_id": 14, "progress": {"learning_unit_logs": [{"unit_type": 0, "unit_id": "7",
                         "created_at": 1700000000, "score": 5}, {"unit_type": "lesson", "unit_id": "8", "created_at": 1700000001}]}}]})",
                     "profiles[0].progress.learning_unit_logs[1].unit_type"},
        BadInputCase{"day_in_another_form", "user/new", false, R"({"profiles": [{"target_language_id": 14, "streak_date": "02/01/2024"}]})",
                     "profiles[0].streak_date"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Retries: what the app sends again is kept once.

struct LogStep
{
    const char *via; // "add-log" or "sync"
    double updatedAfter; // seconds after the attempt's start
    // 0 for a copy sent while the attempt was still running, 1 for one sent after it was finished.
    int done;
    int score;
};

// The copies of one attempt, followed by the state the stored row has to end in.
struct RetryCase
{
    const char *name;
    // In the order of sending, which need not be the order of updatedAfter: an old copy may arrive
    // last.
    std::vector<LogStep> steps;
    int done;
    int score;
};
void PrintTo(const RetryCase &row, std::ostream *out) { *out << row.name; }

// Each row plays its steps against one guest with a single attempt at lesson 7.
class LogRetry : public AccountsTest, public ::testing::WithParamInterface<RetryCase>
{
};

TEST_P(LogRetry, OneRowPerAttemptAndItsPointsCountedOnce)
{
    // The profile starts at score 0, so whatever total appears at the end comes from the logs.
    const QString key = guest(QStringLiteral("INST-R"), {profileWithCompletions(0, {}, {})});
    // Set once, ahead of the loop: the copies share this created_at, and that makes them one
    // attempt. With the largest updatedAfter at 60, two minutes back keeps the times in the past.
    const double started = now() - 120;
    for (const LogStep &step : GetParam().steps) {
        const QJsonObject log = unitLog(0, QStringLiteral("7"), started, started + step.updatedAfter, step.done, 2, step.score);
        // Wrapped in a QByteArray to compare the text; two plain char pointers would be compared
        // by address.
        if (QByteArray(step.via) == "add-log") {
            ASSERT_EQ(addLog(key, log).status, 200);
        } else {
            QJsonObject inSync = log;
            inSync.remove(QStringLiteral("target_language_id")); // the profile carries the language
            // The same log by the other route, nested in a profile's progress. The reply is not
            // looked at here, as the counts after the loop show whether the log arrived.
            sync(key, {QJsonObject{{QStringLiteral("target_language_id"), 14},
                                   {QStringLiteral("progress"), QJsonObject{{QStringLiteral("learning_unit_logs"), QJsonArray{inSync}}}}}});
        }
    }
    // Two rows would mean that a copy was taken for a new attempt.
    EXPECT_EQ(rows(QStringLiteral("learning_unit_log")), 1);
    EXPECT_EQ(server.store().value(QStringLiteral("SELECT done FROM learning_unit_log")).toInt(), GetParam().done);

    // Added up over the week instead of read from one day, because the attempt may have ended just
    // before midnight and then belongs to yesterday.
    int points = 0;
    const QJsonObject reply = sync(key);
    for (const QJsonValue &day : at(reply, QStringLiteral("profiles[0].streak_days")).toArray())
        points += day.toObject().value(QStringLiteral("score")).toInt();
    EXPECT_EQ(points, GetParam().score);
    // The points show in two places, the streak days and the profile's total, and a repeat may
    // raise neither.
    EXPECT_EQ(at(reply, QStringLiteral("profiles[0].score")).toInt(), GetParam().score);
}

// Sending 20 points twice has to leave 20, not 40. The last two rows send the same pair of copies
// in both orders and have to end alike: the finished copy, updated at 60 s, wins over the running
// one from 5 s, whether it comes second or first.
INSTANTIATE_TEST_SUITE_P(
    Logs, LogRetry,
    ::testing::Values(RetryCase{"add_log_twice", {{"add-log", 60, 1, 20}, {"add-log", 60, 1, 20}}, 1, 20},
                      RetryCase{"add_log_then_the_same_in_a_sync", {{"add-log", 60, 1, 20}, {"sync", 60, 1, 20}}, 1, 20},
                      RetryCase{"running_in_a_sync_then_finished", {{"sync", 5, 0, 0}, {"add-log", 60, 1, 30}}, 1, 30},
                      RetryCase{"a_stale_running_copy_after_the_finished_one", {{"add-log", 60, 1, 30}, {"sync", 5, 0, 0}}, 1, 30}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AccountsTest, ARepeatedGuestRequestGetsTheSameGuestUntilItsKeyIsUsed)
{
    // Has no profiles yet, so the later check on the score shows that the second request's data is
    // taken in even though no account is made.
    const QJsonObject first = json(post(QStringLiteral("user/new"), {{QStringLiteral("target_lang"), 14}, {QStringLiteral("installation_id"), QStringLiteral("INST-G")}}));
    // The reply was lost; the app asks again, now with a profile.
    const QJsonObject again = json(post(
        QStringLiteral("user/new"),
        {{QStringLiteral("target_lang"), 14},
         {QStringLiteral("user"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Eve")}}},
         {QStringLiteral("profiles"), QJsonArray{profileWithCompletions(25, {}, {})}},
         {QStringLiteral("installation_id"), QStringLiteral("INST-G")}}));

    // Same key and same muid: the app ends up with one identity, whichever of the two replies it
    // gets to see.
    EXPECT_EQ(at(again, QStringLiteral("user.auth_key")), at(first, QStringLiteral("user.auth_key")));
    EXPECT_EQ(at(again, QStringLiteral("user.muid")), at(first, QStringLiteral("user.muid")));
    EXPECT_EQ(at(again, QStringLiteral("user.name")).toString(), QStringLiteral("Eve"));
    // The score came with the second request.
    EXPECT_EQ(at(again, QStringLiteral("profiles[0].score")).toInt(), 25);
    EXPECT_EQ(accounts(), 1);

    // Once the key has been used, the installation's next guest is a new one.
    sync(at(again, QStringLiteral("user.auth_key")).toString());
    // The sync above was the first use of the key. From then on the server knows that the app
    // received it, so this request is a new guest and not a repeat.
    const QJsonObject later = json(post(QStringLiteral("user/new"), {{QStringLiteral("installation_id"), QStringLiteral("INST-G")}}));
    EXPECT_NE(at(later, QStringLiteral("user.auth_key")), at(first, QStringLiteral("user.auth_key")));
    EXPECT_EQ(accounts(), 2);
    // Without an installation there is nothing to recognise.
    post(QStringLiteral("user/new"), {{QStringLiteral("installation_id"), QJsonValue::Null}});
    post(QStringLiteral("user/new"), {{QStringLiteral("installation_id"), QJsonValue::Null}});
    // The two guests of "INST-G", plus one for each of the two requests without an installation.
    EXPECT_EQ(accounts(), 4);
}

TEST_F(AccountsTest, AnInstallationRegisteredTwiceIsOneRow)
{
    // Sent unchanged both times, as a retry would be. The id has to match the guest request
    // further down, which reads the country from this row.
    const QJsonObject installation = parse(R"({"installation": {"installation_id": "5F1C-AB", "app_version": "1.0", "country": "DE",
        "fresh_install": true, "created_at": 1700000000, "updated_at": 1700000000}})");
    ASSERT_EQ(post(QStringLiteral("user/new-installation"), installation).status, 200);
    ASSERT_EQ(post(QStringLiteral("user/new-installation"), installation).status, 200);
    EXPECT_EQ(rows(QStringLiteral("installation")), 1);
    // A guest of that installation takes its country.
    const QJsonObject guestReply = json(post(QStringLiteral("user/new"), {{QStringLiteral("installation_id"), QStringLiteral("5F1C-AB")}}));
    EXPECT_EQ(at(guestReply, QStringLiteral("user.country")).toString(), QStringLiteral("DE"));
}

// ---- Account switches keep the learner's progress.

TEST_F(AccountsTest, SignUpFromAGuestKeepsItsProgress)
{
    // Lesson 7 arrives as a finished total in the profile and lesson 8 as a log in the next line,
    // so both kinds of progress have to survive the sign-up.
    const QString key = guest(QStringLiteral("INST-S"), {profileWithCompletions(40, {lessonCompleted(7, 2, 1, 2)}, {seconds(3, 90, 0)})});
    ASSERT_EQ(addLog(key, unitLog(0, QStringLiteral("8"), now() - 60, now() - 30, 1, 3, 15)).status, 200);
    // Read before the sign-up, while the guest is the one account that is not seeded, for
    // comparison with the muid afterwards.
    const QString muid = server.store().value(QStringLiteral("SELECT muid FROM account WHERE seeded = 0"));

    const QString registered = signUp(QStringLiteral("guest@example.com"), key);
    const QJsonObject reply = sync(registered);

    // Still one account: the guest was turned into the registered learner, not copied into a new
    // one.
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(at(reply, QStringLiteral("user.muid")).toString(), muid);
    EXPECT_EQ(at(reply, QStringLiteral("user.state")).toInt(), 1);
    // The total is the larger of the profile's 40 and the 15 points of the log, not their sum of
    // 55. The app's own total may already include points whose logs arrive later.
    EXPECT_EQ(at(reply, QStringLiteral("profiles[0].score")).toInt(), 40);
    const QJsonValue lessons = at(reply, QStringLiteral("profiles[0].progress.lessons_completed"));
    EXPECT_EQ(entryWith(lessons, QStringLiteral("lesson_id"), 7).value(QStringLiteral("stars_beginner")).toInt(), 2);
    // Follows from the log alone: 3 stars at difficulty 1 count as beginner stars.
    EXPECT_EQ(entryWith(lessons, QStringLiteral("lesson_id"), 8).value(QStringLiteral("stars_beginner")).toInt(), 3);
    EXPECT_EQ(at(reply, QStringLiteral("profiles[0].time_spent[0].lessons")).toDouble(), 90);
}

// One way of switching from a guest to an existing account.
struct MergeCase
{
    const char *name;
    const char *endpoint;
    const char *body;
};
void PrintTo(const MergeCase &row, std::ostream *out) { *out << row.name; }

// Both ways of switching have to give the same result, so they share the whole test body.
class GuestMerge : public AccountsTest, public ::testing::WithParamInterface<MergeCase>
{
};

TEST_P(GuestMerge, TheGuestsProgressJoinsTheAccountKeepingTheLargerValues)
{
    // Issued without an address, so the Facebook sign-in can find the account by its connected
    // identity and not by email.
    addIdentity(QStringLiteral("facebook"), QStringLiteral("fb-token-1"), QStringLiteral("fb-100"), QString());
    // The account: lesson 7 finished twice with 3 stars, lesson 9, 100 s of lessons, 100 points.
    const QString accountKey = signUp(QStringLiteral("merge@example.com"));
    // Ties the identity to the account. It is done for the email row too, so both rows start from
    // the same state.
    post(QStringLiteral("user/connect-fb"), {{QStringLiteral("facebook_auth_code"), QStringLiteral("fb-token-1")}}, accountKey);
    // Each side is ahead in something: the account has more stars and lesson time, the guest more
    // finishes and conversation time. Taking either side whole would therefore fail a check below.
    sync(accountKey, {profileWithCompletions(100, {lessonCompleted(7, 2, 2, 3), lessonCompleted(9, 1, 1, 1)}, {seconds(3, 100, 10)})});
    // The guest on another device: lesson 7 finished four times with 1 star, lesson 6, more conversation time, 30 points.
    const QString guestKey = guest(QStringLiteral("INST-M"), {profileWithCompletions(30, {lessonCompleted(7, 5, 4, 1), lessonCompleted(6, 1, 1, 2)},
                                                                                     {seconds(3, 50, 200)})});
    // A vocabulary attempt with 0 points. It tests that logs move along and leaves the expected
    // score at a plain sum.
    ASSERT_EQ(addLog(guestKey, unitLog(4, QStringLiteral("3"), now() - 50, now() - 40, 1, 2, 0)).status, 200);

    const Reply reply = send("POST", QStringLiteral("/v1/ios/") + QString::fromLatin1(GetParam().endpoint), QByteArray(GetParam().body), guestKey);
    ASSERT_EQ(reply.status, 200) << reply.body.constData();
    const QJsonObject merged = json(reply);

    // The reply carries the account's key, which the app has to use from here on, and not the
    // guest's.
    EXPECT_EQ(at(merged, QStringLiteral("user.auth_key")).toString(), accountKey);
    // Scores are added, 100 + 30, because the points were earned separately. This differs from the
    // counts and times below, where the larger value is kept.
    EXPECT_EQ(at(merged, QStringLiteral("profiles[0].score")).toInt(), 130);
    const QJsonValue lessons = at(merged, QStringLiteral("profiles[0].progress.lessons_completed"));
    const QJsonObject seven = entryWith(lessons, QStringLiteral("lesson_id"), 7);
    // Chosen field by field from the two entries for lesson 7: finished is the larger of 2 and 4,
    // started of 2 and 5, stars of 3 and 1. The merged entry matches neither side as a whole.
    EXPECT_EQ(seven.value(QStringLiteral("finished_count")).toInt(), 4);
    EXPECT_EQ(seven.value(QStringLiteral("started_count")).toInt(), 5);
    EXPECT_EQ(seven.value(QStringLiteral("stars_beginner")).toInt(), 3);
    // Lesson 6 was known to the guest alone and lesson 9 to the account alone. Both have to be
    // there.
    EXPECT_FALSE(entryWith(lessons, QStringLiteral("lesson_id"), 6).isEmpty());
    EXPECT_FALSE(entryWith(lessons, QStringLiteral("lesson_id"), 9).isEmpty());
    // The guest's profile listed no vocabularies, so this entry can only stem from the log
    // uploaded before the switch.
    EXPECT_FALSE(entryWith(at(merged, QStringLiteral("profiles[0].progress.vocabularies_completed")), QStringLiteral("vocabulary_id"), 3).isEmpty());
    // Times follow the rule of the larger value too, figure by figure: 100 against 50 for lessons,
    // 200 against 10 for conversations.
    EXPECT_EQ(at(merged, QStringLiteral("profiles[0].time_spent[0].lessons")).toDouble(), 100);
    EXPECT_EQ(at(merged, QStringLiteral("profiles[0].time_spent[0].conversations")).toDouble(), 200);
    // Both sides had a profile for language 14, and they have to become one.
    EXPECT_EQ(at(merged, QStringLiteral("profiles")).toArray().size(), 1);

    // A log the app sent with the guest's key while the log-in was under way lands in the account.
    ASSERT_EQ(addLog(guestKey, unitLog(0, QStringLiteral("11"), now() - 20, now() - 10, 1, 1, 5)).status, 200);
    // The row id, which the replies are not asked for here, is needed to count logs by owner.
    const qint64 account = server.store().value(QStringLiteral("SELECT id FROM account WHERE email = 'merge@example.com'")).toLongLong();
    // The vocabulary log from before the switch and the late one for lesson 11.
    EXPECT_EQ(server.store().value(QStringLiteral("SELECT count(*) FROM learning_unit_log WHERE account_id = ?"), {account}).toInt(), 2);
    // Nothing may stay behind under the guest, and the late log may not bring a second account
    // into being.
    EXPECT_EQ(server.store().value(QStringLiteral("SELECT count(*) FROM learning_unit_log WHERE account_id != ?"), {account}).toInt(), 0);
}

// The email row uses the password and address of the sign-up in the test body, the Facebook row
// the token issued there.
INSTANTIATE_TEST_SUITE_P(
    Switches, GuestMerge,
    ::testing::Values(MergeCase{"email_log_in", "user/login", R"({"email": "merge@example.com", "password": "Secret-Pa55word!"})"},
                      MergeCase{"facebook_sign_in", "user/signin-fb",
                                R"({"facebook_auth_code": "fb-token-1", "installation_id": "INST-M", "mother_lang": 1, "target_lang": 14,
                                    "difficulty": 1})"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AccountsTest, AReplyNeverPutsBackFewerCompletionsThanTheLogsShow)
{
    // The guest request carried lesson 7 once with 1 star; that attempt's log follows with the
    // first sync, and a better attempt goes up by itself.
    const double start = now() - 600;
    const QString key = guest(QStringLiteral("INST-L"), {profileWithCompletions(10, {lessonCompleted(7, 1, 1, 1)}, {})});
    // The attempt the guest request has already counted, with its 1 star and 10 points.
    QJsonObject held = unitLog(0, QStringLiteral("7"), start, start + 30, 1, 1, 10);
    // The flag goes with a log whose attempt is already part of the totals sent before.
    held.insert(QStringLiteral("duplicated"), 1);
    sync(key, {QJsonObject{{QStringLiteral("target_language_id"), 14},
                           {QStringLiteral("progress"), QJsonObject{{QStringLiteral("learning_unit_logs"), QJsonArray{held}}}}}});
    // Starts 100 s after the other one, so it is a second attempt at lesson 7 and not a newer copy
    // of the first.
    ASSERT_EQ(addLog(key, unitLog(0, QStringLiteral("7"), start + 100, start + 160, 1, 3, 20)).status, 200);
    // Type 1 takes a date as its unit id, given with padding here.
    ASSERT_EQ(addLog(key, unitLog(1, QStringLiteral("2024-03-05"), start + 200, start + 260, 1, 0, 8)).status, 200);

    const QJsonObject reply = sync(key);
    const QJsonObject seven = entryWith(at(reply, QStringLiteral("profiles[0].progress.lessons_completed")), QStringLiteral("lesson_id"), 7);
    // The held attempt and the better one make 2. Adding the logs to the guest's own count of 1
    // would give 3, and trusting that count alone would give 1.
    EXPECT_EQ(seven.value(QStringLiteral("finished_count")).toInt(), 2);
    // The best attempt decides the stars, here 3 over 1.
    EXPECT_EQ(seven.value(QStringLiteral("stars_beginner")).toInt(), 3);
    // The date went up as 2024-03-05 and comes back unpadded, the form the app itself sends in its
    // guest request.
    EXPECT_EQ(at(reply, QStringLiteral("profiles[0].progress.daily_lessons_completed[0].date")).toString(), QStringLiteral("2024-3-5"));
}

// ---- The last seven days.

TEST_F(AccountsTest, StreakDaysAreTheLastSevenDaysWithTheirPoints)
{
    const QTimeZone berlin("Europe/Berlin");
    const QString key = guest(QStringLiteral("INST-D"), {profileWithCompletions(0, {}, {})});
    // Far enough from either end of the week to stay inside it, whatever the time of day is now.
    const double twoDaysAgo = now() - 2 * 86400;
    // This log and the next end at the same moment and start at different ones, so they are two
    // attempts on one day: 12 + 8 = 20 points.
    ASSERT_EQ(addLog(key, unitLog(0, QStringLiteral("1"), twoDaysAgo - 60, twoDaysAgo, 1, 3, 12), QStringLiteral("Europe/Berlin")).status, 200);
    ASSERT_EQ(addLog(key, unitLog(0, QStringLiteral("2"), twoDaysAgo - 30, twoDaysAgo, 1, 3, 8), QStringLiteral("Europe/Berlin")).status, 200);
    // Eight days back lies outside the week.
    ASSERT_EQ(addLog(key, unitLog(0, QStringLiteral("3"), now() - 8 * 86400, now() - 8 * 86400, 1, 3, 99), QStringLiteral("Europe/Berlin")).status,
              200);

    // Taken before the sync and again after it. If midnight passes in between, the two differ, and
    // the last date in the reply tells which of them the server worked with.
    const QDate todayBefore = QDateTime::currentDateTimeUtc().toTimeZone(berlin).date();
    const QJsonArray days = at(sync(key), QStringLiteral("profiles[0].streak_days")).toArray();
    ASSERT_EQ(days.size(), 7);
    // The learner's day in the account's time zone (the one its logs came with); midnight may
    // pass while the request runs.
    QDate today = QDateTime::currentDateTimeUtc().toTimeZone(berlin).date();
    // The last entry is the server's own today. If it matches the earlier reading, that is the
    // date to count back from; otherwise the later reading stands.
    if (days.last().toObject().value(QStringLiteral("date")).toString() == todayBefore.toString(QStringLiteral("yyyy-MM-dd")))
        today = todayBefore;
    // Worked out in Berlin time as well, since in the hours around midnight the UTC date can be a
    // different one.
    const QString pointsDay = QDateTime::fromMSecsSinceEpoch(qint64(twoDaysAgo * 1000), berlin).date().toString(QStringLiteral("yyyy-MM-dd"));
    int total = 0;
    for (int i = 0; i < 7; ++i) {
        const QJsonObject day = days.at(i).toObject();
        // The oldest day comes first: i = 0 is six days ago, i = 6 is today.
        EXPECT_EQ(day.value(QStringLiteral("date")).toString(), today.addDays(i - 6).toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(day.value(QStringLiteral("target_language_id")).toInt(), 14);
        // Days without points are listed too, with 0, so the app gets seven entries without gaps.
        EXPECT_EQ(day.value(QStringLiteral("score")).toInt(), day.value(QStringLiteral("date")).toString() == pointsDay ? 20 : 0);
        total += day.value(QStringLiteral("score")).toInt();
    }
    // The 99 points from eight days back would show here if they had been put on some day of the
    // week.
    EXPECT_EQ(total, 20);
}

TEST_F(AccountsTest, AStreakDayEndsAtTheLogsLocalMidnightInAQuarterHourZone)
{
    // Kathmandu is 5:45 ahead of UTC: a second either side of its midnight falls on two days.
    const QTimeZone kathmandu("Asia/Kathmandu");
    // An unknown zone name gives an invalid QTimeZone, and the dates below would then mean
    // nothing.
    ASSERT_TRUE(kathmandu.isValid());
    // Yesterday's midnight rather than today's, so the times just after it have already passed
    // whenever the test runs.
    const QDate yesterday = QDateTime::currentDateTimeUtc().toTimeZone(kathmandu).date().addDays(-1);
    // Midnight in Kathmandu is 18:15 UTC. Grouping the logs by whole or half UTC hours would put
    // the second before it and the second after it into the same group.
    const double midnight = double(QDateTime(yesterday, QTime(0, 0), kathmandu).toSecsSinceEpoch());
    const QString key = guest(QStringLiteral("INST-K"), {profileWithCompletions(0, {}, {})});
    // Ends one second before midnight, so its 5 points belong to the day before.
    ASSERT_EQ(addLog(key, unitLog(0, QStringLiteral("1"), midnight - 61, midnight - 1, 1, 3, 5), QStringLiteral("Asia/Kathmandu")).status, 200);
    // Starts before midnight and ends exactly on it. It counts for the new day, which shows that
    // the end decides and that midnight itself opens a day.
    ASSERT_EQ(addLog(key, unitLog(0, QStringLiteral("2"), midnight - 60, midnight, 1, 3, 7), QStringLiteral("Asia/Kathmandu")).status, 200);
    // Ends half a second short of a quarter past midnight, so a whole quarter of an hour after
    // midnight is covered on the same day.
    ASSERT_EQ(addLog(key, unitLog(0, QStringLiteral("3"), midnight + 899, midnight + 899.5, 1, 3, 11), QStringLiteral("Asia/Kathmandu")).status, 200);

    // Kept by date, so the checks name the day they mean instead of a position in the week.
    QMap<QString, int> points;
    for (const QJsonValue &day : at(sync(key), QStringLiteral("profiles[0].streak_days")).toArray())
        points.insert(day.toObject().value(QStringLiteral("date")).toString(), day.toObject().value(QStringLiteral("score")).toInt());
    EXPECT_EQ(points.value(yesterday.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))), 5);
    // The log that ended at midnight and the later one, 7 + 11.
    EXPECT_EQ(points.value(yesterday.toString(QStringLiteral("yyyy-MM-dd"))), 18);
}

// ---- Secrets.

TEST_F(AccountsTest, APasswordIsNeverLoggedNorStoredInClear)
{
    // Stands ahead of the first request, so the sign-ups that carry the password are captured too.
    LogCapture log;
    const QString key = signUp(QStringLiteral("secret@example.com"), guest(QStringLiteral("INST-P")));
    // A second account with the same password, needed for the comparison of salts at the end.
    signUp(QStringLiteral("other@example.com"));
    post(QStringLiteral("user/login"), {{QStringLiteral("email"), QStringLiteral("secret@example.com")}, {QStringLiteral("password"), kPassword}});
    // A wrong password that still contains the right one, so a log line quoting a failed attempt
    // would be found by the search below.
    post(QStringLiteral("user/login"), {{QStringLiteral("email"), QStringLiteral("secret@example.com")}, {QStringLiteral("password"), kPassword + "x"}});
    // Also starts with the old password, so one search covers both and finds the new one if it is
    // stored or logged.
    const QString changed = kPassword + QStringLiteral("-2");
    const Reply update = post(QStringLiteral("settings/update-profile"),
                              {{QStringLiteral("updatePassword"), QJsonObject{{QStringLiteral("oldPassword"), kPassword},
                                                                              {QStringLiteral("password"), changed},
                                                                              {QStringLiteral("passwordConfirmation"), changed}}}},
                              key);
    // Makes sure the change went through; otherwise the searches would say nothing about how a new
    // password is handled.
    ASSERT_TRUE(at(json(update), QStringLiteral("success")).isObject()) << update.body.constData();
    // Logging in with the new password shows that it was really stored in some form that can be
    // checked.
    EXPECT_TRUE(at(json(post(QStringLiteral("user/login"), {{QStringLiteral("email"), QStringLiteral("secret@example.com")},
                                                             {QStringLiteral("password"), changed}})),
                   QStringLiteral("user.auth_key"))
                    .isString());

    EXPECT_FALSE(log.text().contains(kPassword)) << qPrintable(log.text());
    // The auth key opens the account just as the password does, so it is kept out of the log as
    // well.
    EXPECT_FALSE(log.text().contains(key));
    // Takes the table names from SQLite's own list, so a table added later is searched without a
    // change here.
    for (const SQLRow &table : server.store().query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        for (const SQLRow &row : server.store().query(QStringLiteral("SELECT * FROM ") + table.value(QStringLiteral("name"))))
            for (const QString &value : row)
                EXPECT_FALSE(value.contains(kPassword)) << qPrintable(table.value(QStringLiteral("name")));
    // Each account has a salt of its own: the same password hashes differently.
    const SQLRows hashes = server.store().query(QStringLiteral("SELECT password_hash, password_salt FROM account WHERE password_hash IS NOT NULL"));
    // Just the two sign-ups have a password; the seeded players fall out through the condition.
    // Asserted because the next line indexes both rows.
    ASSERT_EQ(hashes.size(), 2);
    // Compares the salts and not the hashes: the first account has a changed password by now, so
    // the hashes would differ even with a shared salt.
    EXPECT_NE(hashes[0].value(QStringLiteral("password_salt")), hashes[1].value(QStringLiteral("password_salt")));
}

// ---- Pictures.

QByteArray multipart(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &picture)
{
    // Builds the form by hand with the fixed boundary XyZ, which has to be the one the callers
    // name in their content type. Text fields come first, the picture last.
    QByteArray body;
    for (const auto &[name, value] : fields)
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    // The line break in front of the closing boundary belongs to the boundary and not to the
    // picture, so the server has to strip it to give back the same bytes. The part calls itself
    // picture/jpeg, while the picture is later served as image/jpeg.
    body += "--XyZ\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"picture.jpg\"\r\nContent-Type: picture/jpeg\r\n\r\n" + picture +
        "\r\n--XyZ--\r\n";
    return body;
}

TEST_F(AccountsTest, APictureSentWithTheFormIsServedUnderTheMuid)
{
    // Ends with a line break and the beginning of the boundary, and has a run of zero bytes in the
    // middle. A parser that stops at a partial boundary or treats the body as a C string would cut
    // it short.
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9") + QByteArray(300, '\0') + "\r\n--X";
    // The same sign-up as in JSON, in form notation: "user[name]" stands for the member name of
    // user, and a name ending in [] that occurs twice makes a list. Numbers arrive as text, and a
    // value that is not set as an empty string.
    const QByteArray body = multipart({{"user[mother_lang]", "1"},
                                       {"user[name]", "Pic"},
                                       {"native[email]", "pic@example.com"},
                                       {"native[password]", "abcdef1"},
                                       {"native[passwordConfirmation]", "abcdef1"},
                                       {"target_lang", "14"},
                                       {"difficulty", "1"},
                                       {"installation_analytics[time_zone]", "Europe/Berlin"},
                                       {"installation_id", ""},
                                       {"facebook[friends][]", "f1"},
                                       {"facebook[friends][]", "f2"}},
                                      jpeg);
    const Reply signup = send("POST", QStringLiteral("/v1/ios/user/signup"), body, QString(), "multipart/form-data; boundary=XyZ");
    ASSERT_EQ(signup.status, 200) << signup.body.constData();
    const QJsonObject user = json(signup).value(QStringLiteral("user")).toObject();
    EXPECT_EQ(user.value(QStringLiteral("name")).toString(), QStringLiteral("Pic"));
    // The record holds a flag and not an address; the app puts the path together from the muid, as
    // the next line does.
    EXPECT_TRUE(user.value(QStringLiteral("picture")).toBool());
    const QString path = QStringLiteral("/zentra-images/profile-pics/") + user.value(QStringLiteral("muid")).toString();

    // Sent without a key, so a picture can be fetched by whoever knows the muid.
    const Reply picture = send("GET", path, QByteArray());
    EXPECT_EQ(picture.status, 200);
    // Compared byte for byte, zero bytes and boundary-like tail included.
    EXPECT_EQ(picture.body, jpeg);
    EXPECT_EQ(picture.contentType, QByteArray("image/jpeg"));

    // A new one through the profile update replaces it; the fault hides it the set number of times.
    const QByteArray newer = QByteArray::fromHex("ffd8ffd9") + "newer";
    // The update takes the same kind of form, with the member names at the top level instead of
    // inside "user".
    const Reply update = send("POST", QStringLiteral("/v1/ios/settings/update-profile"), multipart({{"name", "Pic"}, {"email", ""}}, newer),
                              user.value(QStringLiteral("auth_key")).toString(), "multipart/form-data; boundary=XyZ");
    ASSERT_EQ(update.status, 200) << update.body.constData();
    EXPECT_EQ(at(json(update), QStringLiteral("success.picture")), QJsonValue(true));
    // Hides the picture for a single request: the first GET gets 404, and the second finds the new
    // picture without anything having been reset.
    server.faults().set(path, QStringLiteral("missing-picture"), 1);
    EXPECT_EQ(send("GET", path, QByteArray()).status, 404);
    EXPECT_EQ(send("GET", path, QByteArray()).body, newer);
    EXPECT_EQ(send("GET", QStringLiteral("/zentra-images/profile-pics/unknown"), QByteArray()).status, 404);
}

TEST_F(AccountsTest, AnotherLearnersProfileSaysWhetherTheLearnerFollowsThem)
{
    const QString viewer = signUp(QStringLiteral("viewer@example.com"));
    const QString shownKey = signUp(QStringLiteral("shown@example.com"));
    // The claimed total of 70 is lower than the 90 points of the log that follows, so the profile
    // shows which of the two is taken.
    sync(shownKey, {profileWithCompletions(70, {}, {})});
    ASSERT_EQ(addLog(shownKey, unitLog(0, QStringLiteral("1"), now() - 100, now() - 50, 1, 3, 90)).status, 200);
    const QString muid = server.store().value(QStringLiteral("SELECT muid FROM account WHERE email = 'shown@example.com'"));
    // Goes one way: the viewer follows the shown learner, not the reverse.
    ASSERT_EQ(post(QStringLiteral("user/friends/add"), {{QStringLiteral("muid"), muid}}, viewer).status, 200);

    const QJsonObject shown = json(send("GET", QStringLiteral("/v1/ios/user/profiles/") + muid, QByteArray(), viewer));
    EXPECT_EQ(at(shown, QStringLiteral("user.following")), QJsonValue(true));
    EXPECT_EQ(at(shown, QStringLiteral("user.score")).toInt(), 90); // the logs show more than the profile said
    // The same profile fetched with the learner's own key. The flag depends on who asks, so it is
    // false here.
    const QJsonObject bySelf = json(send("GET", QStringLiteral("/v1/ios/user/profiles/") + muid, QByteArray(), shownKey));
    EXPECT_EQ(at(bySelf, QStringLiteral("user.following")), QJsonValue(false));
}

TEST_F(AccountsTest, ASeededPlayersProfileShowsThePointsTheLeaderboardCounts)
{
    // Built by hand, since send() has no way to pass a query. Neither this request nor the one
    // below carries a key.
    Request board;
    board.method = "GET";
    board.path = QStringLiteral("/v1/ios/leaderboard/users");
    board.query = QUrlQuery(QStringLiteral("type=score&scope=global&target=14"));
    // No account has been made in this test, so the first place belongs to a seeded player.
    const QJsonObject first = at(json(server.handle(board)), QStringLiteral("leaderboard[0]")).toObject();
    // Without an entry both sides of the checks below could be undefined and would then be equal.
    ASSERT_FALSE(first.isEmpty());
    Request profile;
    profile.method = "GET";
    profile.path = QStringLiteral("/v1/ios/user/profiles/") + first.value(QStringLiteral("muid")).toString();
    // Asks with the same target as the board did, so the two scores concern the same language.
    profile.query = QUrlQuery(QStringLiteral("target=14"));
    const QJsonObject user = json(server.handle(profile)).value(QStringLiteral("user")).toObject();
    // Compared with the board's own figure instead of a fixed number, so a change to the seeded
    // data does not break the test.
    EXPECT_EQ(user.value(QStringLiteral("score")), first.value(QStringLiteral("score")));
    EXPECT_EQ(user.value(QStringLiteral("languages")), first.value(QStringLiteral("languages")));
}

// ---- A POST sent twice: Qt's network layer sends a request once more by itself when the
// connection closes before any answer, so every POST the app sends must leave the server as one
// copy did.

struct DuplicateCase
{
    const char *name;
    const char *path; // "{muid}" in the body: the registered account's
    // Whose key goes with both copies.
    Who who;
    const char *body;
};
void PrintTo(const DuplicateCase &row, std::ostream *out) { *out << row.name; }

// Takes a picture of the whole database after the first copy and after the second and compares the
// two.
class DuplicatePost : public AccountsOfEveryKind, public ::testing::WithParamInterface<DuplicateCase>
{
protected:
    // Every row of every table, as text, in a fixed order. The times the server notes by its own
    // clock (when it received a copy, when it last wrote an account) are left out: a second copy
    // moves them on.
    QStringList everything()
    {
        // Each row becomes one line, the table's name followed by its cells as column=value, so
        // two states can be compared as plain lists of strings.
        QStringList rows;
        // Names starting with sqlite_ belong to SQLite's own bookkeeping and not to the server's
        // data.
        for (const SQLRow &table : server.store().query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                                        "AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
            const QString name = table.value(QStringLiteral("name"));
            for (const SQLRow &row : server.store().query(QStringLiteral("SELECT * FROM \"%1\"").arg(name))) {
                QStringList cells;
                // received_at is left out of whichever table has it, updated_at only for accounts.
                // An updated_at that changes in another table, such as the logs, still counts as a
                // difference.
                for (auto cell = row.constBegin(); cell != row.constEnd(); ++cell)
                    if (cell.key() != QLatin1String("received_at") && (name != QLatin1String("account") || cell.key() != QLatin1String("updated_at")))
                        cells << cell.key() + QLatin1Char('=') + cell.value();
                // Sorted, so a row gives the same line whatever order its columns are iterated in.
                cells.sort();
                rows << name + QLatin1Char(' ') + cells.join(QLatin1Char(' '));
            }
        }
        // The rows are selected without an ORDER BY, and SQL promises no order for that.
        rows.sort();
        return rows;
    }
};

TEST_P(DuplicatePost, ChangesNothingTheFirstDidNot)
{
    const DuplicateCase &c = GetParam();
    const QString key = c.who == Who::Guest ? guestKey : c.who == Who::Registered ? registeredKey : QString();
    QByteArray body(c.body);
    // Bodies without the marker pass through unchanged.
    body.replace("{muid}", server.store().value(QStringLiteral("SELECT muid FROM account WHERE email = 'known@example.com'")).toUtf8());
    const Reply first = send("POST", QString::fromLatin1(c.path), body, key);
    ASSERT_EQ(first.status, 200) << first.body.constData();
    // Status 200 is not enough, as refusals can have it too. A refused first copy would write
    // nothing, and the comparison would then pass without testing anything.
    ASSERT_FALSE(json(first).contains(QStringLiteral("errors"))) << first.body.constData();
    const QStringList once = everything();

    // The same bytes with the same key, even where the first copy has merged the guest into
    // another account. That old key still has to be accepted.
    const Reply again = send("POST", QString::fromLatin1(c.path), body, key);
    EXPECT_EQ(again.status, 200) << again.body.constData();
    const QStringList twice = everything();
    // The comparison runs in both directions. An added row shows in this loop and a removed one in
    // the next; a changed row shows in both, once with its new text and once with its old.
    for (const QString &row : twice)
        EXPECT_TRUE(once.contains(row)) << "new or changed: " << qPrintable(row);
    for (const QString &row : once)
        EXPECT_TRUE(twice.contains(row)) << "gone or changed: " << qPrintable(row);
}

// In some rows the second copy meets a state that the first has altered. The password change
// arrives again with an old password that no longer holds, and the sign-up with an address that
// now belongs to the same learner. The second reply is checked for its status and not for its
// content, so what counts is that the stored rows stay as they were. The unfollow row starts from
// a learner who is not followed, so even its first copy has nothing to remove.
INSTANTIATE_TEST_SUITE_P(
    Endpoints, DuplicatePost,
    ::testing::Values(
        DuplicateCase{"guest", "/v1/ios/user/new", Who::Nobody, kGuestBody},
        DuplicateCase{"installation", "/v1/ios/user/new-installation", Who::Nobody,
                      R"({"installation": {"installation_id": "INST-9", "user_id": null, "bundle_id": "zentra", "app_version": "1.0",
                          "app_build": "1", "locale_identifier": "en-GB", "time_zone": "Europe/London", "country": "GB",
                          "device_name": "pc", "os_version": "6.1", "fresh_install": 1, "created_at": 1700000000,
                          "updated_at": 1700000000}})"},
        DuplicateCase{"sync", "/v1/ios/user/sync", Who::Guest,
                      R"({"user": null, "profiles": [{"target_language_id": 14, "difficulty": 1, "score": 40, "level": 2,
                          "progress": {"learning_unit_logs": [{"unit_type": 0, "unit_id": "7", "stars": 2, "score": 12, "done": 1,
                          "created_at": 1700000000.125, "updated_at": 1700000030.5}]}}], "bug_reports": [],
                          "installation_analytics": {"time_zone": "UTC"}, "installation_id": "INST-C"})"},
        DuplicateCase{"log_in_from_a_guest", "/v1/ios/user/login", Who::Guest,
                      R"({"email": "known@example.com", "password": "Secret-Pa55word!", "installation_analytics": null})"},
        DuplicateCase{"sign_up_from_a_guest", "/v1/ios/user/signup", Who::Guest,
                      R"({"user": {"mother_lang": 1, "name": "Bea"}, "native": {"email": "bea@example.com", "password": "abcdef1",
                          "passwordConfirmation": "abcdef1"}, "target_lang": 14, "difficulty": 1, "installation_id": "INST-C"})"},
        DuplicateCase{"profile_update", "/v1/ios/settings/update-profile", Who::Registered,
                      R"({"name": "Renamed", "installation_id": "INST-C", "email": "renamed@example.com"})"},
        DuplicateCase{"password_change", "/v1/ios/settings/update-profile", Who::Registered,
                      R"({"name": null, "installation_id": null, "updatePassword": {"oldPassword": "Secret-Pa55word!",
                          "password": "newpass1", "passwordConfirmation": "newpass1"}})"},
        DuplicateCase{"password_reset", "/v1/ios/user/reset-password", Who::Nobody, R"({"email": "known@example.com"})"},
        DuplicateCase{"facebook_sign_in_from_a_guest", "/v1/ios/user/signin-fb", Who::Guest,
                      R"({"facebook_auth_code": "fb-token-1", "installation_id": "INST-C", "mother_lang": 1, "target_lang": 14,
                          "difficulty": 1, "installation_analytics": null})"},
        DuplicateCase{"google_sign_in_from_a_guest", "/v1/ios/user/signin-g", Who::Guest,
                      R"({"google_auth_code": "g-code-1", "installation_id": "INST-C", "mother_lang": 1, "target_lang": 14,
                          "difficulty": 1, "installation_analytics": null})"},
        DuplicateCase{"facebook_connection", "/v1/ios/user/connect-fb", Who::Registered,
                      R"({"facebook_auth_code": "fb-token-1", "installation_id": null})"},
        DuplicateCase{"google_connection", "/v1/ios/user/connect-g", Who::Registered,
                      R"({"google_auth_code": "g-code-1", "installation_id": null})"},
        DuplicateCase{"log_upload", "/v1/ios/user/progress/add-log", Who::Guest,
                      R"({"timezone": "UTC", "logs": [{"target_language_id": 14, "unit_type": 0, "unit_id": "7", "stars": 2, "score": 12,
                          "time_spent": 30.25, "quiz_index": 4, "difficulty": 1, "rating": 0, "done": 1, "failed": 0, "duplicated": 0,
                          "created_at": 1700000000.125, "updated_at": 1700000030.5}], "installation_id": "INST-C"})"},
        DuplicateCase{"follow", "/v1/ios/user/friends/add", Who::Guest, R"({"muid": "{muid}"})"},
        DuplicateCase{"unfollow", "/v1/ios/user/friends/remove", Who::Guest, R"({"muid": "{muid}"})"},
        DuplicateCase{"invitation", "/v1/ios/user/friends/invite", Who::Guest, R"({"email": "friend@example.com"})"},
        DuplicateCase{"bug_report", "/v1/ios/bug-report", Who::Guest,
                      R"({"data": {"installation_id": "INST-C", "created_at": 1700000000.5, "message": "a word is wrong"}})"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
