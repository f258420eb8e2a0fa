#pragma once

#include "kit/foundation/Bundle.h"

#include <QString>

// The app's web address: the scheme and host of the pages that activities and incoming links name.
// The host is the app property "WebsiteHost" of resources/Info.json.
namespace AppLinks {

inline QString webScheme() { return QStringLiteral("https"); }
inline QString webHost()
{
    const QString host = kit::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("WebsiteHost")).toString();
    return host.isEmpty() ? QStringLiteral("zentra.example") : host;
}
// "https://<host>/<path>" for a path without its leading slash.
inline QString webPageURL(const QString &path) { return QStringLiteral("%1://%2/%3").arg(webScheme(), webHost(), path); }

} // namespace AppLinks
