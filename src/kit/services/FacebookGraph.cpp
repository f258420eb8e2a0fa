/*
 * Sends posts to the graph address over HTTP and reports the outcome through a completion on the
 * main queue. post records the call and takes any error preset for it; with none, send builds the
 * request and picks the body format from the parameter types. The lock guards the address and the
 * preset error and is not held while the request is built or sent.
 */
#include "kit/services/FacebookGraph.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/services/ServiceNetwork.h"
#include "kit/services/SocialLogin.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace kit {

namespace {

// The graph's own message of a failed call ({"error": {"message"}}), else the transport's.
QString errorOfReply(QNetworkReply *reply, const QByteArray &body)
{
    // A body that is not JSON, or lacks these keys, yields an empty string at the end of the
    // chain, so no separate checks are needed.
    const QString message =
        QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
    if (!message.isEmpty())
        return message;
    return reply->errorString().isEmpty() ? QStringLiteral("The post failed") : reply->errorString();
}

// One value of type QByteArray is enough to make the whole post multipart; text held in a QString
// does not count.
bool hasFile(const QVariantMap &parameters)
{
    for (const QVariant &value : parameters)
        if (value.typeId() == QMetaType::QByteArray)
            return true;
    return false;
}

} // namespace

FacebookGraph &FacebookGraph::shared()
{
    static FacebookGraph instance;
    return instance;
}

QUrl FacebookGraph::graphAddress() const
{
    Locker lock(*this);
    return graphAddress_;
}

// startAfresh clears only the preset error, so an address set here stays in force.
void FacebookGraph::setGraphAddress(const QUrl &address)
{
    Locker lock(*this);
    graphAddress_ = address;
}

void FacebookGraph::post(const QString &graphPath, const QVariantMap &parameters, Completion completion)
{
    QString error;
    {
        Locker lock(*this);
        record(QStringLiteral("post"), {graphPath, parameters});
        // Taken and cleared under one lock, so a preset error fails a single post. The post is
        // recorded either way.
        error = nextError_;
        nextError_.clear();
    }
    // The test is for null, not empty: clear() leaves a null string, which means no failure was
    // preset.
    if (error.isNull()) {
        send(graphPath, parameters, std::move(completion));
        return;
    }
    if (completion)
        DispatchQueue::main().async([completion = std::move(completion), error] { completion(error); });
}

void FacebookGraph::failNextPostWithError(const QString &error)
{
    Locker lock(*this);
    nextError_ = error;
}

void FacebookGraph::send(const QString &graphPath, const QVariantMap &parameters, Completion completion)
{
    QUrl url = graphAddress();
    // The graph path is added to any path the address already has: "/v2" and "me/feed" give
    // "/v2/me/feed".
    url.setPath(url.path() + QLatin1Char('/') + graphPath);
    QNetworkRequest request = serviceRequest(url);
    // Without a current token the request goes out with no Authorization header.
    if (const std::optional<FacebookAccount::AccessToken> token = FacebookAccount::currentAccessToken())
        request.setRawHeader("Authorization", "Bearer " + token->tokenString.toUtf8());

    QNetworkReply *reply = nullptr;
    if (hasFile(parameters)) {
        auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (auto parameter = parameters.constBegin(); parameter != parameters.constEnd(); ++parameter) {
            QHttpPart part;
            // Byte values get a file name and a binary content type; other values become plain
            // UTF-8 text fields.
            const bool file = parameter.value().typeId() == QMetaType::QByteArray;
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(parameter.key());
            if (file) {
                disposition += QStringLiteral("; filename=\"%1\"").arg(parameter.key());
                part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
            }
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            part.setBody(file ? parameter.value().toByteArray() : parameter.value().toString().toUtf8());
            body->append(part);
        }
        reply = serviceNetwork().post(request, body);
        // The multipart body must live as long as the reply that reads from it; as its child it is
        // deleted together with it.
        body->setParent(reply);
    } else {
        QUrlQuery form;
        // Values are encoded beforehand because QUrlQuery leaves "+" alone, and a form decoder
        // reads that as a space. "a+b&c" goes out as "a%2Bb%26c".
        for (auto parameter = parameters.constBegin(); parameter != parameters.constEnd(); ++parameter)
            form.addQueryItem(parameter.key(), QString::fromLatin1(QUrl::toPercentEncoding(parameter.value().toString())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        reply = serviceNetwork().post(request, form.query(QUrl::FullyEncoded).toUtf8());
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        // Deletion is deferred because this runs inside the reply's own signal; the body and
        // status can still be read below.
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Without an HTTP answer the status attribute is missing and reads as 0, which counts as a
        // failure, as does any status outside 200 to 299.
        const bool posted = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        const QString error = posted ? QString() : errorOfReply(reply, body);
        // Captures copies of the completion and the error, since the reply may be gone when the
        // block runs.
        if (completion)
            DispatchQueue::main().async([completion, error] { completion(error); });
    });
}

} // namespace kit
