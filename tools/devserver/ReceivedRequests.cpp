#include "devserver/ReceivedRequests.h"

#include <QJsonDocument>

namespace devserver {

namespace {

const QString masked = QStringLiteral("***");

} // namespace

bool isSecretName(const QString &name)
{
    const QString lower = name.trimmed().toLower();
    static const QStringList exact{QStringLiteral("auth_key"), QStringLiteral("key"), QStringLiteral("api_key"),
                                   QStringLiteral("code_verifier"), QStringLiteral("authorization")};
    return exact.contains(lower) || lower.contains(QLatin1String("password")) || lower.contains(QLatin1String("token"))
        || lower.contains(QLatin1String("secret"));
}

QByteArray maskedHeader(const QByteArray &name, const QByteArray &value)
{
    const QByteArray lower = name.toLower();
    if (lower == "authorization" || lower == "proxy-authorization") {
        // The scheme shows which kind was sent; the credential never.
        const qsizetype space = value.indexOf(' ');
        return space < 0 ? masked.toLatin1() : value.left(space + 1) + masked.toLatin1();
    }
    if (lower == "cookie" || lower == "set-cookie") {
        QByteArrayList parts;
        for (const QByteArray &part : value.split(';')) {
            const QByteArray pair = part.trimmed();
            if (pair.isEmpty())
                continue;
            const qsizetype equals = pair.indexOf('=');
            if (equals > 0 && equals + 1 < pair.size() && isSecretName(QString::fromLatin1(pair.left(equals))))
                parts << pair.left(equals + 1) + masked.toLatin1();
            else
                parts << pair;
        }
        return parts.join("; ");
    }
    return isSecretName(QString::fromLatin1(name)) && !value.isEmpty() ? masked.toLatin1() : value;
}

QString maskedForm(const QString &encoded)
{
    QStringList items;
    for (const QString &item : encoded.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (equals >= 0 && equals + 1 < item.size() && isSecretName(name))
            items << item.left(equals + 1) + masked;
        else
            items << item;
    }
    return items.join(QLatin1Char('&'));
}

QJsonValue maskedJson(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(maskedJson(item));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (isSecretName(it.key()) && !it.value().isNull())
            it.value() = masked;
        else if (it.value().isObject() || it.value().isArray())
            it.value() = maskedJson(it.value());
    }
    return object;
}

void ReceivedRequests::record(const Request &request, int status, const QString &fault)
{
    QJsonObject headers;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        headers.insert(QString::fromLatin1(it.key()), QString::fromLatin1(maskedHeader(it.key(), it.value())));

    QJsonObject entry{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                      {QStringLiteral("path"), request.path},
                      {QStringLiteral("query"), maskedForm(request.query.toString(QUrl::FullyEncoded))},
                      {QStringLiteral("headers"), headers},
                      {QStringLiteral("status"), status}};
    if (!fault.isEmpty())
        entry.insert(QStringLiteral("fault"), fault);

    if (!request.body.isEmpty()) {
        const QByteArray type = request.header("content-type");
        const QJsonDocument json = QJsonDocument::fromJson(request.body);
        if (json.isObject())
            entry.insert(QStringLiteral("body"), maskedJson(json.object()));
        else if (json.isArray())
            entry.insert(QStringLiteral("body"), maskedJson(json.array()));
        else if (type.startsWith("application/x-www-form-urlencoded"))
            entry.insert(QStringLiteral("body"), maskedForm(QString::fromUtf8(request.body)));
        entry.insert(QStringLiteral("body_bytes"), request.body.size());
    }

    entries_.append(entry);
    if (entries_.size() > capacity)
        entries_.removeFirst();
}

QJsonArray ReceivedRequests::list() const
{
    QJsonArray array;
    for (const QJsonObject &entry : entries_)
        array.append(entry);
    return array;
}

} // namespace devserver
