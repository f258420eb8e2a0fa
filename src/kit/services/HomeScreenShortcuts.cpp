/*
 * Holds the app's list of shortcut items under the service's lock; setting a list replaces the
 * former one whole.
 */
#include "kit/services/HomeScreenShortcuts.h"

namespace kit {

HomeScreenShortcuts &HomeScreenShortcuts::shared()
{
    static HomeScreenShortcuts shortcuts;
    return shortcuts;
}

void HomeScreenShortcuts::setShortcutItems(const QList<ShortcutItem> &items)
{
    Locker lock(*this);
    QStringList types;
    for (const ShortcutItem &item : items)
        types << item.type;
    // The record gets the types alone, in list order, not the full items.
    record(QStringLiteral("setShortcutItems"), {types});
    items_ = items;
}

QList<ShortcutItem> HomeScreenShortcuts::shortcutItems() const
{
    Locker lock(*this);
    return items_;
}

// With duplicate types the first in the list wins; an unknown type gives nullopt.
std::optional<ShortcutItem> HomeScreenShortcuts::itemOfType(const QString &type) const
{
    Locker lock(*this);
    for (const ShortcutItem &item : items_)
        if (item.type == type)
            return item;
    return std::nullopt;
}

} // namespace kit
