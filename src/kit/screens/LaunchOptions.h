#pragma once

#include "kit/services/LocalNotification.h"
#include "kit/services/ShortcutItem.h"

#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace kit {

// Why the app was started (or woken by a second start): a home-screen shortcut, the reminder the
// learner opened, or a link.
struct LaunchOptions
{
    std::optional<ShortcutItem> shortcutItem;
    std::optional<LocalNotification> localNotification;
    QUrl url;
    QString sourceApplication;

    bool isEmpty() const { return !shortcutItem && !localNotification && url.isEmpty(); }
    // The form passed between instances.
    QVariantMap toVariantMap() const;
    static LaunchOptions fromVariantMap(const QVariantMap &map);
};

} // namespace kit
