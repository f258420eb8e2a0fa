#pragma once

#include <QString>
#include <QVariantMap>

namespace kit {

// A home-screen quick action: its type (what the app does when launched by it), title and icon.
struct ShortcutItem
{
    QString type;
    QString localizedTitle;
    QString localizedSubtitle;
    int iconType = 0;
    QVariantMap userInfo;

    bool operator==(const ShortcutItem &) const = default;
};

} // namespace kit
