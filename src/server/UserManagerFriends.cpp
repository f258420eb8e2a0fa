// The friends requests: search people, invite one by e-mail, follow or unfollow, and another
// user's profile.
#include "server/UserManager.h"

#include "server/UserManagerSupport.h"

#include "store/MultiLang.h"
#include "store/Util.h"

#include "kit/foundation/DispatchQueue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {

using UserManagerSupport::kNoInternet;
using UserManagerSupport::logLine;

// The server acknowledges with "success"; an explicit false or null is a refusal, not a success.
bool isAcknowledged(const QJsonObject &reply)
{
    // Needed before the value is read: a missing member reads as undefined, which is neither null
    // nor a boolean and would pass the test below as a success.
    if (!reply.contains(QStringLiteral("success")))
        return false;
    const QJsonValue value = reply.value(QStringLiteral("success"));
    // Only null and false refuse; {"success": true} and {"success": "ok"} both count as
    // acknowledged.
    return !value.isNull() && !(value.isBool() && !value.toBool());
}

// The message key of a refused invitation: its first "email" error, the two known ones by their
// own texts; null when the reply names none.
QString inviteErrorKey(const QJsonObject &reply)
{
    // A missing member or one of another type reads as an empty object or array, so replies of any
    // other shape end in the null key below. {"errors": {"email": ["already-sent"]}} gives
    // INVITE_FRIENDS_ALERT_SENT.
    const QJsonArray codes = reply.value(QStringLiteral("errors")).toObject().value(QStringLiteral("email")).toArray();
    if (codes.isEmpty() || !codes.first().isString() || codes.first().toString().isEmpty())
        return QString();
    const QString code = codes.first().toString();
    if (code == QLatin1String("email-exists"))
        return QStringLiteral("INVITE_FRIENDS_ALERT_TAKEN");
    if (code == QLatin1String("already-sent"))
        return QStringLiteral("INVITE_FRIENDS_ALERT_SENT");
    // An unknown code is passed on unchanged and serves as the message key itself.
    return code;
}

// One unreadable row costs only itself: it is logged and skipped, and the others keep the server's
// order. A reply without "friends" gives an empty list, which the search reports as a success
// without results.
QList<Friend> friendsOf(const QJsonObject &reply)
{
    QList<Friend> found;
    const QJsonArray rows = reply.value(QStringLiteral("friends")).toArray();
    for (qsizetype index = 0; index < rows.size(); ++index) {
        // A new person and error text for each row, so a failed read leaves nothing behind for the
        // next one.
        Friend person;
        QString error;
        // The type is checked first, so a row that is no object leaves the error text empty and is
        // logged as "not an object".
        if (!rows.at(index).isObject() || !person.readJSON(rows.at(index).toObject(), &error)) {
            logLine(QStringLiteral("FRIENDS: result %1 of the search skipped: %2")
                        .arg(index)
                        .arg(error.isEmpty() ? QStringLiteral("not an object") : error));
            continue;
        }
        found << person;
    }
    return found;
}

// Has to hold before a request reads the id through the pointer; a null user is refused in the
// same way as one without an id.
bool hasServerId(const ProfilePictureUser *user) { return user && !user->zentraUserId().isEmpty(); }

} // namespace

// True means that the error block has already been called and the caller must return without
// sending anything. The connection is checked first, so an offline call with an empty argument
// reports the missing connection.
bool UserManager::refusesFriendsRequest(bool hasArgument, ErrorMessageBlock error) const
{
    if (!Util::isInternetConnectionActive()) {
        callErrorBlock(error, kNoInternet);
        return true;
    }
    if (!hasArgument) {
        callErrorBlock(error);
        return true;
    }
    return false;
}

void UserManager::searchFriendsWithQuery(const QString &query, std::function<void(const QList<Friend> &)> success, ErrorMessageBlock error)
{
    if (refusesFriendsRequest(!query.isEmpty(), error))
        return;
    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/friends/search");
    config.parameters = {{QStringLiteral("input"), query}};
    config.success = [success](const QVariant &reply) {
        if (!success)
            return;
        // The rows are read before the hop, so the main queue receives only the finished list.
        const QList<Friend> found = friendsOf(reply.toJsonObject());
        kit::DispatchQueue::main().async([success, found] { success(found); });
    };
    config.error = [this, error](const RequestError &) { callErrorBlock(error); };
    createApiRequest(config);
}

// A refusal can arrive as an ordinary reply, so the success handler sorts it out: an
// acknowledgement first, then a named reason, then the general error.
void UserManager::inviteFriendWithEmail(const QString &email, CompletionBlock success, ErrorMessageBlock error)
{
    if (refusesFriendsRequest(!email.isEmpty(), error))
        return;
    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/friends/invite");
    config.parameters = {{QStringLiteral("email"), email}};
    config.success = [this, success, error](const QVariant &reply) {
        const QJsonObject object = reply.toJsonObject();
        if (isAcknowledged(object)) {
            callCompletionBlock(success);
            return;
        }
        const QString key = inviteErrorKey(object);
        // A null test is enough, since inviteErrorKey never returns an empty text that is not
        // null.
        if (key.isNull())
            callErrorBlock(error);
        else
            callErrorBlock(error, key);
    };
    config.error = [this, error](const RequestError &) { callErrorBlock(error); };
    createApiRequest(config);
}

// Both directions differ only in the endpoint. The user is read before the request is created and
// no block captures the pointer, so it need not outlive this call.
void UserManager::follow(bool follow, const ProfilePictureUser *user, CompletionBlock success, ErrorMessageBlock error)
{
    if (refusesFriendsRequest(hasServerId(user), error))
        return;
    RequestConfig config;
    config.type = 1;
    config.endpoint = follow ? QStringLiteral("user/friends/add") : QStringLiteral("user/friends/remove");
    config.parameters = {{QStringLiteral("muid"), user->zentraUserId()}};
    config.success = [this, success, error](const QVariant &reply) {
        if (isAcknowledged(reply.toJsonObject()))
            callCompletionBlock(success);
        else
            callErrorBlock(error);
    };
    config.error = [this, error](const RequestError &) { callErrorBlock(error); };
    createApiRequest(config);
}

void UserManager::loadProfileForUser(const ProfilePictureUser *user, std::function<void(const ZentraUser &)> success, ErrorMessageBlock error)
{
    if (refusesFriendsRequest(hasServerId(user), error))
        return;
    RequestConfig config;
    config.type = 0;
    config.endpoint = QStringLiteral("user/profiles");
    // The id comes from the server and may hold anything: one escaped path segment, so a "/" or
    // "?" in it can neither reach another path nor start the query.
    config.basename = QString::fromLatin1(QUrl::toPercentEncoding(user->zentraUserId()));
    config.parameters = {{QStringLiteral("target"), MultiLang::getTargetLanguage()}};
    config.success = [this, success, error](const QVariant &reply) {
        const QJsonValue value = reply.toJsonObject().value(QStringLiteral("user"));
        ZentraUser profile;
        QString failure;
        // The reply is read into a local profile, so one that fails halfway never reaches the
        // success block.
        if (!value.isObject() || !profile.readJSON(value.toObject(), &failure)) {
            logLine(QStringLiteral("FRIENDS: the profile reply holds no readable user %1").arg(failure));
            callErrorBlock(error);
            return;
        }
        // The block on the main queue holds its own copy of the profile, because this handler has
        // usually returned by the time it runs.
        if (success)
            kit::DispatchQueue::main().async([success, profile] { success(profile); });
    };
    config.error = [this, error](const RequestError &) { callErrorBlock(error); };
    createApiRequest(config);
}
