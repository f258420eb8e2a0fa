/*
 * Posts a status in a chain of two callbacks: postStatus asks for account access, the first
 * callback sends the request, and the second has readAnswer judge the reply and finish report it.
 * The functions share no state of their own; the text, the event prefix and the check on the owner
 * travel by value inside the closures. While the owner lives, each outcome ends in one call of
 * finish; once it is gone, the chain stops without a report.
 */
#include "lesson/TwitterStatusShare.h"

#include "server/Deployment.h"
#include "store/AlertViewKVXUtilities.h"

#include "kit/services/AccountStore.h"
#include "kit/services/Analytics.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <functional>

namespace TwitterStatusShare {

namespace {

// The words a phone's system gives for an HTTP status.
QString textForStatusCode(int code)
{
    switch (code) {
    case 400:
        return QStringLiteral("bad request");
    case 401:
        return QStringLiteral("unauthorized");
    case 403:
        return QStringLiteral("forbidden");
    case 404:
        return QStringLiteral("not found");
    case 429:
        return QStringLiteral("too many requests");
    case 500:
        return QStringLiteral("internal server error");
    case 503:
        return QStringLiteral("service unavailable");
    default:
        // Any other code below 500 gets the client wording, so 302 and 418 read alike, while 502
        // gives "server error".
        return code >= 500 ? QStringLiteral("server error") : QStringLiteral("client error");
    }
}

// Runs the work only while the owner lives (always without one).
std::function<bool()> ownerAlive(const QObject *owner)
{
    // Kept apart from the guard, because a guard made from null looks the same as one whose object
    // has been destroyed.
    const bool owned = owner != nullptr;
    const QPointer<const QObject> guard(owner);
    return [owned, guard] { return !owned || !guard.isNull(); };
}

// The common end for refused access, a missing account and an answered post. It shows an alert, so
// callers check the owner first.
void finish(bool success, const QString &events)
{
    qInfo().noquote() << QStringLiteral("succes: %1").arg(int(success));
    kit::Analytics::shared().logEvent(events + (success ? QStringLiteral(" - Success") : QStringLiteral(" - Error")));
    (success ? KVXUtilities::successAlertView() : KVXUtilities::alertViewWithLocalizedMessage(QStringLiteral("FEEDBACK_ERROR")))->show();
    qInfo().noquote() << QStringLiteral("All background tasks are done!!");
}

// Whether the answer to the post means the status was created; logs what came back.
bool readAnswer(const QByteArray &data, int status, const QString &error)
{
    // Checked before the status: a reply without a body counts as a failure even with a code such
    // as 204, and its code is not logged.
    if (data.isEmpty()) {
        qInfo().noquote() << QStringLiteral("[ERROR] An error occurred while posting: %1").arg(error.isEmpty() ? QStringLiteral("no data") : error);
        return false;
    }
    if (status < 200 || status > 299) {
        qInfo().noquote() << QStringLiteral("[ERROR] Server responded: status code %1 %2 %3").arg(status).arg(textForStatusCode(status), error);
        return false;
    }
    // A created status whose answer cannot be read is still created: its id is logged empty.
    const QString id = QJsonDocument::fromJson(data).object().value(QStringLiteral("id_str")).toString();
    // An unreadable body does not stop the parse: it gives an empty object, whose missing value
    // turns into an empty text.
    qInfo().noquote() << QStringLiteral("[SUCCESS!] Created Tweet with ID: %1").arg(id);
    return true;
}

} // namespace

// Works on a copy because replace edits in place; the match is case-sensitive.
QString withHandle(const QString &text) { return QString(text).replace(QStringLiteral("Zentra"), Deployment::twitterHandle()); }

void postStatus(const QString &status, const QString &events, const QObject *owner)
{
    // Counted before access is asked for, so refused and abandoned attempts are included.
    kit::Analytics::shared().logEvent(events + QStringLiteral(" - click"));
    const std::function<bool()> alive = ownerAlive(owner);
    kit::AccountStore &store = kit::AccountStore::shared();
    store.requestAccessToAccountsWithType(kit::AccountStore::twitterAccountType, [status, events, alive](bool granted, const QString &error) {
        // Asking for access can outlast the screen, so the owner is checked before anything else
        // happens.
        if (!alive())
            return;
        const QList<kit::AccountStore::Account> accounts =
            granted ? kit::AccountStore::shared().accountsWithAccountType(kit::AccountStore::twitterAccountType) : QList<kit::AccountStore::Account>();
        // A refusal was turned into an empty list above, so it shares this branch with a device
        // that has no account. Past this point taking the last account is valid.
        if (accounts.isEmpty()) {
            qInfo().noquote() << QStringLiteral("[ERROR] An error occurred while asking for user authorization: %1").arg(error);
            finish(false, events);
            return;
        }
        const QUrl url(Deployment::twitterHost() + QStringLiteral("/1.1/statuses/update.json"));
        kit::SocialRequest::perform(accounts.last(), kit::SocialRequest::Method::Post, url, {{QStringLiteral("status"), status}},
                                    [events, alive](const QByteArray &data, int code, const QString &failure) {
                                        // If the owner went while the request was under way, the
                                        // status may have been posted, yet no event is logged and
                                        // no alert appears.
                                        if (alive())
                                            finish(readAnswer(data, code, failure), events);
                                    });
    });
}

} // namespace TwitterStatusShare
