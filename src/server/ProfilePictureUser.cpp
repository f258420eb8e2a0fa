#include "server/ProfilePictureUser.h"

#include "server/Deployment.h"
#include "server/ServerAddresses.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/PendingWork.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// A session of an earlier data folder. It may be the one whose reply is being handled right now (a
// completion that looks up the next person after the folder changed), so it goes on the next turn.
// Its lookups still running end now, cancelled: their handlers run their usual way (a failure
// calls nothing) instead of dying with the session, and nothing more is written to the old cache.
void retire(QNetworkAccessManager *session)
{
    const auto replies = session->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies)
        if (reply->isRunning())
            reply->abort();
    session->deleteLater();
}

// The one session for every lookup, answering from its disk cache when it can (a person's Google
// picture rarely changes, and the lists show the same people again and again). It is made again
// only when the data folder changes.
QNetworkAccessManager *googleSession()
{
    static QPointer<QNetworkAccessManager> session;
    static QString cacheDirectory;
    const QString wanted = kit::AppPaths::cachesDirectory() + QStringLiteral("/GooglePeople");
    if (!session || cacheDirectory != wanted) {
        if (session)
            retire(session);
        session = new QNetworkAccessManager;
        auto *cache = new QNetworkDiskCache(session);
        cache->setCacheDirectory(wanted);
        session->setCache(cache);
        cacheDirectory = wanted;
    }
    return session;
}

void lookUpGooglePicture(const QString &googleId, ProfilePictureUser::URLCompletion completion)
{
    const QUrl base = ServerAddresses::address(ServerAddresses::Service::GooglePeople);
    QUrl url = base.resolved(QUrl(QStringLiteral("plus/v1/people/") + googleId));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fields"), QStringLiteral("image/url"));
    query.addQueryItem(QStringLiteral("key"), Deployment::googleAPIKey());
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply *reply = googleSession()->get(request);
    kit::PendingWork::track(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300)))
            return;
        const QJsonObject image = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("image")).toObject();
        const QString found = image.value(QStringLiteral("url")).toString();
        if (found.isEmpty())
            return;
        completion(ProfilePictureUser::resizedGooglePictureURL(found));
    });
}

} // namespace

QString ProfilePictureUser::getProfilePictureURLStringWithGoogleCompletion(URLCompletion completion) const
{
    using Service = ServerAddresses::Service;
    if (hasPicture_)
        return QStringLiteral("%1://%2/%3/%4")
            .arg(ServerAddresses::scheme(Service::PictureStore), ServerAddresses::host(Service::PictureStore),
                 QStringLiteral("zentra-images/profile-pics"), zentraUserId_);
    if (!facebookId_.isEmpty())
        return QStringLiteral("%1://%2/%3/picture?width=100&height=100")
            .arg(ServerAddresses::scheme(Service::FacebookGraph), ServerAddresses::host(Service::FacebookGraph), facebookId_);
    if (!googleId_.isEmpty() && completion)
        lookUpGooglePicture(googleId_, std::move(completion));
    return QString();
}

QString ProfilePictureUser::resizedGooglePictureURL(const QString &url)
{
    static const QRegularExpression trailingDigits(QStringLiteral("\\d+$"));
    QString resized = url;
    return resized.replace(trailingDigits, QStringLiteral("200"));
}
