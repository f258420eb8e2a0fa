/*
 * Builds a network's web share address from a text and an optional link, then passes it to the
 * shared URL opener, whose result goes back to the caller.
 */
#include "kit/services/SocialPost.h"

#include "kit/services/URLOpener.h"

#include <QUrlQuery>

namespace kit {

QUrl SocialPost::shareURL(Service service, const QString &text, const QUrl &link)
{
    QUrl url;
    QUrlQuery query;
    switch (service) {
    case Service::Twitter:
        url = QUrl(QStringLiteral("https://twitter.com/intent/tweet"));
        // Encoded before it goes in because QUrlQuery leaves a plus sign as it is, and servers
        // commonly read that as a space: "1+1" goes in as "1%2B1". StrictMode below then takes the
        // finished query without reinterpreting its percent signs.
        query.addQueryItem(QStringLiteral("text"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
        if (!link.isEmpty())
            query.addQueryItem(QStringLiteral("url"), QString::fromLatin1(QUrl::toPercentEncoding(link.toString())));
        break;
    case Service::Facebook:
        url = QUrl(QStringLiteral("https://www.facebook.com/sharer/sharer.php"));
        if (!link.isEmpty())
            query.addQueryItem(QStringLiteral("u"), QString::fromLatin1(QUrl::toPercentEncoding(link.toString())));
        query.addQueryItem(QStringLiteral("quote"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
        break;
    }
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

bool SocialPost::compose(Service service, const QString &text, const QUrl &link)
{
    return URLOpener::shared().openURL(shareURL(service, text, link));
}

} // namespace kit
