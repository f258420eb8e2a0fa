/*
 * Serves the friend routes and passes the leaderboard routes on to the leaderboards functions, all
 * on the server's one store. installSocial() creates the tables, registers the seed and binds each
 * route to a handler that holds a reference to that store. The routes are open, so handlers that
 * need an account check accountId themselves. A malformed body gets a 400 and a missing account a
 * 401, while a refusal the app can show to its user is a 200 with an error code under the member
 * it concerns.
 */
#include "devserver/RowValues.h"
#include "devserver/Social.h"

#include "devserver/Leaderboards.h"
#include "devserver/SeededPlayers.h"
#include "devserver/Server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

namespace devserver {

namespace {

// Search answers at most this many people.
constexpr int kMostFound = 50;

// The message goes to both the log and the caller, so it should name the problem without quoting
// the body's values.
Reply badRequest(const Request &request, const QString &message)
{
    qInfo("devserver: %s: %s", qPrintable(request.path), qPrintable(message));
    return Reply::error(400, message);
}

Reply accountRequired(const Request &request)
{
    qInfo("devserver: %s: sent without an account", qPrintable(request.path));
    return Reply::error(401, QStringLiteral("an account is required"));
}

// The string member `name` of the JSON body, or an error message.
std::optional<QString> stringMember(const Request &request, const QString &name, QString &error)
{
    // jsonBody() fills in the error when the body cannot be read. A missing member is Undefined in
    // Qt, so it fails the isString() test below just as a number or null does. An empty string
    // passes, and each caller decides what that means.
    const std::optional<QJsonObject> body = request.jsonBody(&error);
    if (!body)
        return std::nullopt;
    const QJsonValue value = body->value(name);
    if (!value.isString()) {
        error = QStringLiteral("\"%1\" must be a string").arg(name);
        return std::nullopt;
    }
    return value.toString();
}

QJsonArray errorList(const char *code) { return QJsonArray{QString::fromLatin1(code)}; }

Reply search(Store &store, const Request &request)
{
    QString error;
    const std::optional<QString> input = stringMember(request, QStringLiteral("input"), error);
    if (!input)
        return badRequest(request, error);
    // Text of spaces alone counts as empty and finds nobody. Without the early return it would
    // match everyone, because every string contains the empty one.
    const QString wanted = input->trimmed();
    QJsonArray friends;
    if (wanted.isEmpty())
        return Reply::json({{QStringLiteral("friends"), friends}});

    // Registered people other than the learner, by a part of the name or the whole e-mail address,
    // in any letter case (compared here rather than with LIKE, which knows ASCII case only).
    const SQLRows rows = store.query(
        QStringLiteral("SELECT id, muid, name, email, upper(country) AS country, facebook_id, google_id, "
                       "CASE WHEN picture IS NULL OR picture = '' OR picture = 0 THEN 0 ELSE 1 END AS has_picture, "
                       "EXISTS (SELECT 1 FROM follow WHERE follower_id = ? AND followed_id = account.id) AS following "
                       "FROM account WHERE state = 1 AND id != ? ORDER BY name COLLATE NOCASE, id"),
        {request.accountId, request.accountId});
    // The rows come sorted by name and are filtered here, so the limit applies to matches and not
    // to rows read. A LIMIT in the SQL would cut off people before they were compared. For a
    // request without an account the id is 0, and "following" is then false in every row.
    for (const SQLRow &row : rows) {
        // Searching for "ann" finds Joanna by name, but the first half of an e-mail address finds
        // nobody through the address.
        const bool found = textOf(row, QStringLiteral("name")).contains(wanted, Qt::CaseInsensitive)
            || textOf(row, QStringLiteral("email")).compare(wanted, Qt::CaseInsensitive) == 0;
        if (!found)
            continue;
        // Row values are text, so the two computed flags are compared with "1" and the id is
        // turned back into a number. The picture is reported only as present or not.
        friends.append(QJsonObject{
            {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("muid"), textOf(row, QStringLiteral("muid"))},
            {QStringLiteral("facebook"), textOrNull(row, QStringLiteral("facebook_id"))},
            {QStringLiteral("google"), textOrNull(row, QStringLiteral("google_id"))},
            {QStringLiteral("country"), textOrNull(row, QStringLiteral("country"))},
            {QStringLiteral("name"), textOf(row, QStringLiteral("name"))},
            {QStringLiteral("picture"), row.value(QStringLiteral("has_picture")) == QLatin1String("1")},
            {QStringLiteral("following"), row.value(QStringLiteral("following")) == QLatin1String("1")},
        });
        // The list grows by one entry at a time, so testing for equality cannot step over the
        // limit.
        if (friends.size() == kMostFound)
            break;
    }
    return Reply::json({{QStringLiteral("friends"), friends}});
}

// Following (add) or no longer following (remove) the account of the body's "muid".
Reply follow(Store &store, const Request &request, bool add)
{
    // Checked before the body is read: without an account the answer is 401 even when the body is
    // broken too.
    if (request.accountId == 0)
        return accountRequired(request);
    QString error;
    const std::optional<QString> muid = stringMember(request, QStringLiteral("muid"), error);
    if (!muid)
        return badRequest(request, error);
    if (muid->isEmpty())
        return badRequest(request, QStringLiteral("\"muid\" is empty"));
    // value() gives a null string when no row matches, so an empty result means that no account
    // has this muid.
    const QString followed = store.value(QStringLiteral("SELECT id FROM account WHERE muid = ?"), {*muid});
    if (followed.isEmpty())
        return Reply::errors(200, {{QStringLiteral("muid"), errorList("not-found")}});
    // Applies to removing as well as adding, so no row linking an account to itself is written
    // here.
    if (followed.toLongLong() == request.accountId)
        return Reply::errors(200, {{QStringLiteral("muid"), errorList("self")}});
    // Both are idempotent: a repeated follow or unfollow leaves things as the first one did.
    const bool stored = add ? store.run(QStringLiteral("INSERT OR IGNORE INTO follow (follower_id, followed_id) VALUES (?, ?)"),
                                        {request.accountId, followed.toLongLong()})
                            : store.run(QStringLiteral("DELETE FROM follow WHERE follower_id = ? AND followed_id = ?"),
                                        {request.accountId, followed.toLongLong()});
    // This tells whether the statement ran, not whether a row changed: removing someone who was
    // never followed also ends in success.
    if (!stored)
        return Reply::error(500, QStringLiteral("the store refused the change"));
    return Reply::json({{QStringLiteral("success"), true}});
}

// No mail leaves this server: an invitation is recorded, so that a second one to the same address
// is refused as the real service refuses it.
Reply invite(Store &store, const Request &request)
{
    if (request.accountId == 0)
        return accountRequired(request);
    QString error;
    const std::optional<QString> given = stringMember(request, QStringLiteral("email"), error);
    if (!given)
        return badRequest(request, error);
    // Stored in lower case because the lookup and the primary key of friend_invite compare
    // exactly; otherwise the same address in capitals would count as a new one.
    const QString email = given->trimmed().toLower();
    // Asks for one @ with text before it and, after it, a dot with text on both sides. Whitespace
    // inside is refused, while spaces around the address were trimmed above. Being static, the
    // pattern is built once and reused.
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!address.match(email).hasMatch())
        return Reply::errors(200, {{QStringLiteral("email"), errorList("invalid")}});
    // Account addresses may be stored in any letter case, so they are compared here with Qt's case
    // folding, as in search().
    bool taken = false;
    for (const SQLRow &row : store.query(QStringLiteral("SELECT email FROM account WHERE email IS NOT NULL AND email != ''")))
        taken = taken || textOf(row, QStringLiteral("email")).compare(email, Qt::CaseInsensitive) == 0;
    if (taken)
        return Reply::errors(200, {{QStringLiteral("email"), errorList("email-exists")}});
    // Looked up per inviter, so two accounts may each invite the same address once. Asking first
    // gives a repeat its own error code; the insert alone would fail on the primary key and end as
    // a 500.
    if (!store.value(QStringLiteral("SELECT 1 FROM friend_invite WHERE inviter_id = ? AND email = ?"), {request.accountId, email}).isEmpty())
        return Reply::errors(200, {{QStringLiteral("email"), errorList("already-sent")}});
    if (!store.run(QStringLiteral("INSERT INTO friend_invite (inviter_id, email, created_at) VALUES (?, ?, ?)"),
                   {request.accountId, email, QDateTime::currentSecsSinceEpoch()}))
        return Reply::error(500, QStringLiteral("the store refused the invitation"));
    qInfo("devserver: %s: invitation recorded; no mail is sent", qPrintable(request.path));
    return Reply::json({{QStringLiteral("success"), true}});
}

} // namespace

void installSocial(Server &server)
{
    // The route handlers below capture this reference. It stays valid because the store and the
    // router are both members of the same Server.
    Store &store = server.store();
    // addSchema() runs these at once, and IF NOT EXISTS keeps the rows of a store opened again.
    // The cascades work because the store switches foreign keys on when it opens. The paired
    // primary key of follow is what lets INSERT OR IGNORE skip a repeated follow.
    store.addSchema({
        // "account" and "learning_unit_log" belong to the accounts part, installed before this one.
        QStringLiteral("CREATE TABLE IF NOT EXISTS follow (follower_id INTEGER NOT NULL REFERENCES account (id) ON DELETE CASCADE, "
                       "followed_id INTEGER NOT NULL REFERENCES account (id) ON DELETE CASCADE, "
                       "PRIMARY KEY (follower_id, followed_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS friend_invite (inviter_id INTEGER NOT NULL REFERENCES account (id) ON DELETE CASCADE, "
                       "email TEXT NOT NULL, created_at INTEGER, PRIMARY KEY (inviter_id, email))"),
        // A seeded player's points and longest run of days per target language and month, the month
        // counted back from the current one, so the seed stays a year of history however old the
        // store is.
        QStringLiteral("CREATE TABLE IF NOT EXISTS seeded_month (account_id INTEGER NOT NULL REFERENCES account (id) ON DELETE CASCADE, "
                       "target_language_id INTEGER NOT NULL, months_ago INTEGER NOT NULL, points INTEGER NOT NULL, "
                       "streak INTEGER NOT NULL, PRIMARY KEY (account_id, target_language_id, months_ago))"),
    });
    // Only registered here. It runs inside the seeding transaction once all parts are installed,
    // and again after a reset.
    store.addSeed(seedPlayers);

    Router &router = server.router();
    router.add("GET", QStringLiteral("/v1/ios/leaderboard/users"), Access::Open, [&store](Request &request) {
        return leaderboards::users(store, request);
    });
    router.add("GET", QStringLiteral("/v1/ios/leaderboard/countries"), Access::Open, [&store](Request &request) {
        return leaderboards::countries(store, request);
    });
    // Search also answers without an account; invite, add and remove refuse with a 401 in their
    // handlers.
    router.add("POST", QStringLiteral("/v1/ios/user/friends/search"), Access::Open, [&store](Request &request) {
        return search(store, request);
    });
    router.add("POST", QStringLiteral("/v1/ios/user/friends/invite"), Access::Open, [&store](Request &request) {
        return invite(store, request);
    });
    router.add("POST", QStringLiteral("/v1/ios/user/friends/add"), Access::Open, [&store](Request &request) {
        return follow(store, request, true);
    });
    router.add("POST", QStringLiteral("/v1/ios/user/friends/remove"), Access::Open, [&store](Request &request) {
        return follow(store, request, false);
    });
}

// One direction only: A following B says nothing about B following A.
bool isFollowing(Store &store, qint64 followerId, qint64 followedId)
{
    return !store.value(QStringLiteral("SELECT 1 FROM follow WHERE follower_id = ? AND followed_id = ?"), {followerId, followedId}).isEmpty();
}

qint64 playerPoints(Store &store, qint64 accountId, int targetLanguage)
{
    // The middle member stays empty for an all-time count, and today is the UTC date, so the day
    // changes at midnight UTC whatever the local time zone.
    const leaderboards::Counting counting{targetLanguage, {}, QDateTime::currentDateTimeUtc().date()};
    // The result is keyed by account, and an account with no entry in it yields 0.
    return leaderboards::points(store, counting, accountId).value(accountId);
}

qint64 playerStreak(Store &store, qint64 accountId, int targetLanguage)
{
    // The same settings as in playerPoints(), so both figures refer to the same language and the
    // same UTC day.
    const leaderboards::Counting counting{targetLanguage, {}, QDateTime::currentDateTimeUtc().date()};
    return leaderboards::streaks(store, counting, accountId).value(accountId);
}

} // namespace devserver
