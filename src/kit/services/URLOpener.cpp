#include "kit/services/URLOpener.h"

#include <QDesktopServices>
#include <QGuiApplication>

namespace kit {

URLOpener &URLOpener::shared()
{
    static URLOpener opener;
    return opener;
}

bool URLOpener::canOpenURL(const QUrl &url) const
{
    // Only what the app publishes: web pages and mail. Anything else (file:, custom schemes) could
    // make the desktop run a program chosen by whoever built the URL.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto"));
}

bool URLOpener::openURL(const QUrl &url)
{
    std::function<bool(const QUrl &)> handler;
    {
        Locker lock(*this);
        record(QStringLiteral("openURL"), {url.toString(QUrl::FullyEncoded)});
        handler = handler_;
    }
    if (!canOpenURL(url)) {
        qWarning("kit::URLOpener: not opening %s: only web and mail links are opened", qPrintable(url.toString()));
        return false;
    }
    if (handler)
        return handler(url);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") || platform.isEmpty()) {
        qInfo("kit::URLOpener: no display, %s is recorded but not opened", qPrintable(url.toString()));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void URLOpener::setHandler(std::function<bool(const QUrl &)> handler)
{
    Locker lock(*this);
    handler_ = std::move(handler);
}

} // namespace kit
