/*
 * Fills the store id into the address pattern from the app's properties and opens the result;
 * without a pattern the URL stays empty and open() gives up with a warning.
 */
#include "kit/services/StorePage.h"

#include "kit/foundation/Bundle.h"
#include "kit/services/URLOpener.h"

namespace kit {

QUrl StorePage::urlForProduct(const QString &storeId)
{
    const QString pattern = Bundle::main().stringForKey(QStringLiteral("StorePageURL"));
    if (pattern.isEmpty())
        return QUrl();
    // Encoding keeps reserved characters inside the id: "a/b" goes in as "a%2Fb".
    return QUrl(pattern.arg(QString::fromLatin1(QUrl::toPercentEncoding(storeId))));
}

bool StorePage::open(const QString &storeId)
{
    const QUrl url = urlForProduct(storeId);
    if (url.isEmpty()) {
        qWarning("kit::StorePage: no \"StorePageURL\" among the app's properties");
        return false;
    }
    return URLOpener::shared().openURL(url);
}

} // namespace kit
