#pragma once

#include "kit/foundation/Bundle.h"
#include "kit/services/UserActivity.h"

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

// "<category's name> - <text of the key>": the title of a unit's activity.
QString categoryUnitTitle(int category, const QString &key);
// The activity a unit of a category offers while it is on screen: "com.kvxlabs.activity.category.<kind>",
// the title, {"categoryId", <idKey>: id}, eligible for hand-off, and the page
// "home/<category>/<section>/<category × 100 + index>" (index: the unit's place in its category, 0
// when the opener does not say).
kit::UserActivity categoryUnitActivity(const QString &kind, const QString &title, int category, const QString &idKey, int id,
                                       const QString &section, int index);

} // namespace AppLinks
