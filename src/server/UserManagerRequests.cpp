// The request builder of UserManager: the two sessions, the form of every request and how a reply
// becomes success or error.

#include "server/UserManager.h"

#include "server/RequestBodies.h"
#include "server/ServerAddresses.h"
#include "store/BaseModel.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/PendingWork.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <mutex>

namespace {

// The Cookie header is the app's own: nothing a server sets is kept or sent back.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// The sessions go first when the application ends, while its event loop and threads are still
// whole: deleted among its last children, a session leaves the objects of its network thread behind.
void endSessions()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        qDeleteAll(application->findChildren<QNetworkAccessManager *>(QStringLiteral("UserManager session"), Qt::FindDirectChildrenOnly));
}

QNetworkAccessManager *makeSession(std::chrono::milliseconds timeout)
{
    static std::once_flag endsFirst;
    std::call_once(endsFirst, [] { qAddPostRoutine(endSessions); });
    // Owned by the application, so it goes before Qt's network stack does at exit.
    auto *session = new QNetworkAccessManager(QCoreApplication::instance());
    session->setObjectName(QStringLiteral("UserManager session"));
    session->setCookieJar(new NoCookieJar(session));
    session->setTransferTimeout(int(timeout.count()));
    return session;
}

QString messageKeyDefault() { return QStringLiteral("DIALOGUE_MESSAGE_ERROR"); }

// The failure of a finished reply, when it failed; its body is read only by the caller.
std::optional<RequestError> failureOf(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299)
        return std::nullopt;
    RequestError error;
    error.kind = status != 0 && (status < 200 || status > 299) ? RequestError::Kind::HttpStatus : RequestError::Kind::Transport;
    error.networkError = int(reply->error());
    error.httpStatus = status;
    error.description = status != 0 && reply->error() == QNetworkReply::NoError
        ? QStringLiteral("the server answered with the status %1").arg(status)
        : reply->errorString();
    error.url = reply->url().toString();
    error.mimeType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    return error;
}

// The reply of an API request: a JSON object or array, or the failure.
void finishApiReply(QNetworkReply *reply, const RequestConfig &config)
{
    reply->deleteLater();
    std::optional<RequestError> failure = failureOf(reply);
    QVariant object;
    if (!failure) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray())) {
            failure = RequestError{RequestError::Kind::NotJSON, 0,
                                   reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                   QStringLiteral("the reply is not JSON: %1").arg(parseError.errorString()), reply->url().toString(),
                                   reply->header(QNetworkRequest::ContentTypeHeader).toString()};
        } else {
            object = document.isObject() ? QVariant(document.object()) : QVariant(document.array());
        }
    }
    if (failure) {
        if (config.error)
            config.error(*failure);
    } else if (config.success) {
        config.success(object);
    }
}

} // namespace

QNetworkAccessManager *UserManager::apiSessionManager()
{
    KIT_CHECK_MAIN_THREAD();
    if (!apiSessionManager_)
        apiSessionManager_ = makeSession(requestTimeout_);
    return apiSessionManager_;
}

QNetworkAccessManager *UserManager::resourcesSessionManager()
{
    KIT_CHECK_MAIN_THREAD();
    if (!resourcesSessionManager_)
        resourcesSessionManager_ = makeSession(requestTimeout_);
    return resourcesSessionManager_;
}

void UserManager::setRequestTimeout(std::chrono::milliseconds timeout)
{
    KIT_CHECK_MAIN_THREAD();
    requestTimeout_ = timeout;
    for (QNetworkAccessManager *session : {apiSessionManager_.data(), resourcesSessionManager_.data()})
        if (session)
            session->setTransferTimeout(int(timeout.count()));
}

QByteArray UserManager::cookiePercentEscapeAllowedCharacterSet()
{
    return QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@*_+-./");
}

QByteArray UserManager::cookieValueForAuthKey(const QString &authKey)
{
    if (authKey.isEmpty())
        return QByteArrayLiteral("");
    const QByteArray allowed = cookiePercentEscapeAllowedCharacterSet();
    QByteArray escaped;
    for (const char byte : authKey.toUtf8()) {
        if (allowed.contains(byte))
            escaped += byte;
        else
            escaped += '%' + QByteArray(1, byte).toHex().toUpper();
    }
    return "auth_key=" + escaped + ';';
}

void UserManager::createApiRequest(const RequestConfig &config)
{
    KIT_CHECK_MAIN_THREAD();
    if (config.type != 0 && config.type != 1)
        return;

    // Both headers are made for this request alone, so no request carries another's credential.
    QNetworkRequest request;
    request.setRawHeader("Cookie", cookieValueForAuthKey(currentUser_ ? currentUser_->authKey() : QString()));
    if (!config.basicAuthorization.isEmpty())
        request.setRawHeader("Authorization", config.basicAuthorization.toUtf8());

    QString url = ServerAddresses::apiURLString(config.endpoint, config.basename);
    QNetworkReply *reply = nullptr;
    if (config.type == 0) {
        const QByteArray query = RequestBodies::queryStringOf(config.parameters);
        if (!query.isEmpty())
            url += QLatin1Char('?') + QString::fromLatin1(query);
        request.setUrl(QUrl(url));
        reply = apiSessionManager()->get(request);
    } else if (!config.picture.isNull() || !config.pictures.isEmpty()) {
        request.setUrl(QUrl(url));
        QHttpMultiPart *multipart = RequestBodies::multipartOf(config);
        reply = apiSessionManager()->post(request, multipart);
        multipart->setParent(reply);
    } else {
        request.setUrl(QUrl(url));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // Written straight from the parameters: a sync's thousands of logs make no QJsonObject each.
        const QByteArray body = RequestBodies::jsonBodyOf(config.parameters);
        reply = apiSessionManager()->post(request, body);
    }
    kit::PendingWork::track(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, config] { finishApiReply(reply, config); });
}

QPointer<QNetworkReply> UserManager::createResourcesRequest(const RequestConfig &config)
{
    KIT_CHECK_MAIN_THREAD();
    QNetworkReply *reply = resourcesSessionManager()->get(QNetworkRequest(QUrl(config.fullURL)));
    kit::PendingWork::track(reply);
    if (config.progress) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [progress = config.progress](qint64 received, qint64 total) {
            // An unknown total (no Content-Length) has no fraction to tell.
            if (total > 0)
                progress(float(double(received) / double(total)));
        });
    }
    if (config.received) {
        // Each piece goes on as it comes, so the reply never holds the whole body; the body of an
        // error status is no part of the file and stays with the reply.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received = config.received] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 200 && status <= 299)
                received(reply->readAll());
        });
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, success = config.success, error = config.error, received = config.received] {
        reply->deleteLater();
        if (const std::optional<RequestError> failure = failureOf(reply)) {
            if (error)
                error(*failure);
            return;
        }
        if (received) {
            if (const QByteArray rest = reply->readAll(); !rest.isEmpty())
                received(rest);
            if (success)
                success(QVariant());
        } else if (success) {
            success(QVariant(reply->readAll()));
        }
    });
    return reply;
}

void UserManager::callCompletionBlock(CompletionBlock block) const
{
    if (!block)
        return;
    kit::DispatchQueue::main().async(std::move(block));
}

void UserManager::callErrorBlock(ErrorMessageBlock block, const QString &messageKey, const std::optional<RequestError> &error) const
{
    if (!block || messageKey.isNull())
        return;
    kit::DispatchQueue::main().async([block = std::move(block), messageKey, error] { block(messageKey, error); });
}

void UserManager::callErrorBlock(ErrorMessageBlock block) const { callErrorBlock(std::move(block), messageKeyDefault(), std::nullopt); }

void UserManager::callErrorBlock(ErrorMessageBlock block, const QString &messageKey) const
{
    callErrorBlock(std::move(block), messageKey, std::nullopt);
}

void UserManager::callErrorBlock(ErrorMessageBlock block, const RequestError &error) const
{
    callErrorBlock(std::move(block), messageKeyDefault(), error);
}

double UserManager::getCurrentTimestamp() { return BaseModel::currentTimestamp(); }

QVariantMap UserManager::getApiCacheInvalidationParameters()
{
    return {{QStringLiteral("_"), getCurrentTimestamp()}};
}
