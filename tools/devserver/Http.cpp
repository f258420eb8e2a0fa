/*
 * Decodes request bodies and builds replies in the shapes the server sends. Failures share one
 * JSON form: error() wraps a message for errors(), which goes through json().
 */
#include "devserver/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace devserver {

std::optional<QJsonObject> Request::jsonBody(QString *error) const
{
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        // Valid JSON of another kind, such as an array, has no parser message, so it gets a fixed
        // text.
        if (error)
            *error = parse.error != QJsonParseError::NoError ? parse.errorString() : QStringLiteral("the body is not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

QString Request::formValue(const QString &name) const
{
    if (header("content-type").startsWith("application/x-www-form-urlencoded")) {
        // QUrlQuery leaves "+" alone, so it is turned into a space before percent-decoding:
        // "a+b%2Bc" becomes "a b+c". The other order would lose the real plus.
        const QUrlQuery form(QString::fromUtf8(body).replace(QLatin1Char('+'), QLatin1Char(' ')));
        // A field present in the form wins over the query, even when its value is empty.
        if (form.hasQueryItem(name))
            return form.queryItemValue(name, QUrl::FullyDecoded);
    }
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

Reply Reply::json(const QJsonObject &object, int status)
{
    return Reply{status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact), {}, false};
}

Reply Reply::errors(int status, const QJsonObject &errors)
{
    Reply reply = json(QJsonObject{{QStringLiteral("errors"), errors}}, status);
    reply.carriesErrors = true;
    return reply;
}

Reply Reply::error(int status, const QString &message)
{
    // error(404, "not found") produces {"errors":{"request":["not found"]}}.
    return errors(status, QJsonObject{{QStringLiteral("request"), QJsonArray{message}}});
}

Reply Reply::bytes(const QByteArray &body, const QByteArray &contentType, int status) { return Reply{status, contentType, body, {}, false}; }

Reply Reply::notFound() { return error(404, QStringLiteral("not found")); }

} // namespace devserver
