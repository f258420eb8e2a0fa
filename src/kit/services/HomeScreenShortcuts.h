#pragma once

#include "kit/services/ServiceRecord.h"
#include "kit/services/ShortcutItem.h"

#include <optional>

namespace kit {

// Home-screen quick actions stand-in: the desktop has no home screen, so the app's actions are only
// kept and recorded; the app offers them as command-line options (a launch "by" one names its type).
class HomeScreenShortcuts : public ServiceRecord
{
public:
    static HomeScreenShortcuts &shared();

    void setShortcutItems(const QList<ShortcutItem> &items);
    QList<ShortcutItem> shortcutItems() const;
    std::optional<ShortcutItem> itemOfType(const QString &type) const;

private:
    HomeScreenShortcuts() = default;
    void startAfresh() override { items_.clear(); }

    QList<ShortcutItem> items_;
};

} // namespace kit
