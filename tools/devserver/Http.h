#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <optional>

namespace devserver {

// One request as the routes see it, whatever carried it (HTTP or an in-process call).
struct Request
{
    QByteArray method;                    // "GET", "POST", ...
    QString path;                         // decoded, without the query: "/v1/ios/user/new"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // Filled by the router.
    QStringList captures;  // the {parts} of the route's pattern, in order
    QString authKey;       // the cookie's auth_key, unescaped; empty: none
    qint64 accountId = 0;  // the account of authKey; 0: none

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The body as a JSON object; nullopt with `error` set when it is not one.
    std::optional<QJsonObject> jsonBody(QString *error = nullptr) const;
    // A form field of an application/x-www-form-urlencoded body, or of the query.
    QString formValue(const QString &name) const;
};

// One reply. Handlers build it; the HTTP side writes it (or a fault in its place).
struct Reply
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool carriesErrors = false; // an "errors" reply: what the handler wrote is rolled back

    static Reply json(const QJsonObject &object, int status = 200);
    // {"errors": errors} with the status: 200 for application errors the app reads, 400/401/404
    // for bad requests.
    static Reply errors(int status, const QJsonObject &errors);
    static Reply error(int status, const QString &message); // {"errors": {"request": [message]}}
    static Reply bytes(const QByteArray &body, const QByteArray &contentType, int status = 200);
    static Reply notFound();

    bool succeeded() const { return status >= 200 && status < 400; }
};

} // namespace devserver
