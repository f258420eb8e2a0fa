/*
 * Builds a "mailto:" link from the fields set and gives it to the URL opener. Values are encoded
 * one by one before the separators are added, so the separators stay the only raw "?", "&" and ","
 * in the link.
 */
#include "kit/services/MailComposer.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/services/URLOpener.h"

namespace kit {

namespace {
// RFC 6068: everything but unreserved characters and "@" is percent-encoded, so a "?", "&", "="
// or "#" inside an address, subject or body stays part of that field.
QString encoded(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "@")); }

// A comma inside an address becomes "%2C", while the joining commas stay raw.
QString encodedList(const QStringList &addresses)
{
    QStringList parts;
    for (const QString &address : addresses)
        parts << encoded(address.trimmed());
    return parts.join(QLatin1Char(','));
}
} // namespace

bool MailComposer::canSendMail() { return URLOpener::shared().canOpenURL(QUrl(QStringLiteral("mailto:"))); }

QUrl MailComposer::mailtoURL() const
{
    QStringList fields;
    if (!cc_.isEmpty())
        fields << QStringLiteral("cc=") + encodedList(cc_);
    if (!bcc_.isEmpty())
        fields << QStringLiteral("bcc=") + encodedList(bcc_);
    if (!subject_.isEmpty())
        fields << QStringLiteral("subject=") + encoded(subject_);
    // Line breaks are brought to "\n" first and then to "\r\n", so an existing "\r\n" does not end
    // up with a doubled "\r". Each break is then encoded as "%0D%0A".
    if (!body_.isEmpty())
        fields << QStringLiteral("body=") + encoded(QString(body_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    QString text = QStringLiteral("mailto:") + encodedList(to_);
    if (!fields.isEmpty())
        text += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    return QUrl(text, QUrl::StrictMode);
}

// The link is opened during the call; just the callback is deferred. Cancelled and Sent are not
// reported here, as the opener tells only whether the link was taken.
void MailComposer::present(std::function<void(Result, const QString &)> finished) const
{
    const bool opened = URLOpener::shared().openURL(mailtoURL());
    if (!finished)
        return;
    DispatchQueue::main().async([finished = std::move(finished), opened] {
        if (opened)
            finished(Result::Saved, QString());
        else
            finished(Result::Failed, QStringLiteral("No mail program took the message."));
    });
}

} // namespace kit
