#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace kit {

// A notification the app schedules for itself (the daily reminder): text, sound, first fire date
// (local time) and whether it repeats every day.
struct LocalNotification
{
    enum class Repeat { Never, Daily };

    QString alertBody;
    QString soundName;
    QDateTime fireDate;
    Repeat repeatInterval = Repeat::Never;
    QVariantMap userInfo;

    QVariantMap toVariantMap() const;
    static LocalNotification fromVariantMap(const QVariantMap &map);
    bool operator==(const LocalNotification &) const = default;
};

} // namespace kit
