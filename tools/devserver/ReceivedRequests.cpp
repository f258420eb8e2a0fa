/*
 * Masks secrets in headers, cookies, form text and JSON, and keeps a bounded log of the requests
 * passed to it. The maskers share one test of names, isSecretName(), so a new kind of secret is
 * added there. record() masks the headers and the query at once but sets the body aside as
 * received; list() later parses and masks that body, stores the result in the entry and drops the
 * raw bytes. Until list() has run, an entry's raw body is therefore still in memory with its
 * secrets.
 */
#include "devserver/ReceivedRequests.h"

#include <QJsonDocument>

namespace devserver {

namespace {

const QString masked = QStringLiteral("***");

} // namespace

bool isSecretName(const QString &name)
{
    // Compared without case and without a copy: every member of every received body is asked.
    const QStringView trimmed = QStringView(name).trimmed();
    // These names must match whole: a bare "key" as a part would also mask harmless names such as
    // "keyboard".
    for (const char *exact : {"auth_key", "key", "api_key", "code_verifier", "authorization"})
        if (trimmed.compare(QLatin1String(exact), Qt::CaseInsensitive) == 0)
            return true;
    // These count anywhere in the name, so "access_token" and "newPassword" are caught without
    // being listed.
    for (const char *part : {"password", "token", "secret"})
        if (trimmed.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    return false;
}

QByteArray maskedHeader(const QByteArray &name, const QByteArray &value)
{
    const QByteArray lower = name.toLower();
    if (lower == "authorization" || lower == "proxy-authorization") {
        // The scheme shows which kind was sent; the credential never.
        const qsizetype space = value.indexOf(' ');
        // "Basic abc" becomes "Basic ***". A value without a space has no scheme to show, so the
        // whole of it is masked.
        return space < 0 ? masked.toLatin1() : value.left(space + 1) + masked.toLatin1();
    }
    if (lower == "cookie" || lower == "set-cookie") {
        QByteArrayList parts;
        // Each pair is judged by its own name: "auth_key=abc; theme=dark" becomes "auth_key=***;
        // theme=dark". The attributes of a Set-Cookie value, such as "Path=/", pass through the
        // same way.
        for (const QByteArray &part : value.split(';')) {
            const QByteArray pair = part.trimmed();
            if (pair.isEmpty())
                continue;
            const qsizetype equals = pair.indexOf('=');
            // A pair without a name or with an empty value stays as it is, so the log still shows
            // that a cookie was sent empty.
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
        // The name is decoded only for the test, so "auth%5Fkey=abc" is recognised too; the item
        // itself keeps its encoded form. An item without "=" is all name and has nothing to mask.
        const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (equals >= 0 && equals + 1 < item.size() && isSecretName(name))
            items << item.left(equals + 1) + masked;
        else
            items << item;
    }
    return items.join(QLatin1Char('&'));
}

namespace {

// The value with its secrets masked; no value when it holds none. A value without secrets is
// never copied: a sync's body holds thousands of logs and no secret among them.
std::optional<QJsonValue> maskedCopy(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        std::optional<QJsonArray> copy;
        for (qsizetype i = 0; i < array.size(); ++i) {
            // The loop reads the original while replacements go into the copy, which is made at
            // the first item that needs one. An array whose items all come back without a value
            // gives no value itself, so the caller keeps sharing the original.
            if (std::optional<QJsonValue> item = maskedCopy(array.at(i))) {
                if (!copy)
                    copy = array;
                copy->replace(i, *item);
            }
        }
        return copy ? std::optional<QJsonValue>(*copy) : std::nullopt;
    }
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    std::optional<QJsonObject> copy;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue member = it.value();
        std::optional<QJsonValue> replaced;
        // A secret member is replaced whole, whatever its type: an object or a number under
        // "token" becomes "***" too. Null stays null, which shows that no secret was sent; an
        // empty text is masked, unlike in headers and forms.
        if (!member.isNull() && isSecretName(it.key()))
            replaced = QJsonValue(masked);
        else if (member.isObject() || member.isArray())
            replaced = maskedCopy(member);
        if (replaced) {
            if (!copy)
                copy = object;
            copy->insert(it.key(), *replaced);
        }
    }
    return copy ? std::optional<QJsonValue>(*copy) : std::nullopt;
}

} // namespace

QJsonValue maskedJson(const QJsonValue &value) { return maskedCopy(value).value_or(value); }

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

    Kept kept;
    // A request without a body gets no "body_bytes", and list() adds no "body" to it.
    if (!request.body.isEmpty()) {
        // The bytes are shared with the request, not copied.
        kept.unreadBody = request.body;
        kept.unreadType = request.header("content-type");
        entry.insert(QStringLiteral("body_bytes"), request.body.size());
    }
    kept.entry = entry;

    entries_.append(kept);
    // One entry is added per call, so removing one is enough to stay within the capacity.
    if (entries_.size() > capacity)
        entries_.removeFirst();
}

QJsonArray ReceivedRequests::list() const
{
    QJsonArray array;
    // Taken by reference, since the masked body is written back into the stored entry; entries_ is
    // mutable for this.
    for (Kept &kept : entries_) {
        if (!kept.unreadBody.isEmpty()) {
            // JSON is tried first, whatever the content type says. A body that is neither a JSON
            // object or array nor a form gets no "body" member.
            const QJsonDocument json = QJsonDocument::fromJson(kept.unreadBody);
            if (json.isObject())
                kept.entry.insert(QStringLiteral("body"), maskedJson(json.object()));
            else if (json.isArray())
                kept.entry.insert(QStringLiteral("body"), maskedJson(json.array()));
            else if (kept.unreadType.startsWith("application/x-www-form-urlencoded"))
                kept.entry.insert(QStringLiteral("body"), maskedForm(QString::fromUtf8(kept.unreadBody)));
            // Emptying the raw body marks the entry as read, so the next call doesn't parse it
            // again, and lets go of the unmasked bytes.
            kept.unreadBody.clear();
            kept.unreadType.clear();
        }
        array.append(kept.entry);
    }
    return array;
}

} // namespace devserver
