/*
 * Converts a notification to and from a map of plain values, which the notification center records
 * and stores as JSON. Both directions must agree on the keys and on the words "day" and "none".
 */
#include "kit/services/LocalNotification.h"

namespace kit {

QVariantMap LocalNotification::toVariantMap() const
{
    return {
        {QStringLiteral("alertBody"), alertBody},
        {QStringLiteral("soundName"), soundName},
        {QStringLiteral("fireDate"), fireDate.toString(Qt::ISODateWithMs)},
        {QStringLiteral("repeatInterval"), repeatInterval == Repeat::Daily ? QStringLiteral("day") : QStringLiteral("none")},
        {QStringLiteral("userInfo"), userInfo},
    };
}

LocalNotification LocalNotification::fromVariantMap(const QVariantMap &map)
{
    LocalNotification notification;
    notification.alertBody = map.value(QStringLiteral("alertBody")).toString();
    notification.soundName = map.value(QStringLiteral("soundName")).toString();
    // A local date is written without an offset and read back as local time. A missing or
    // unreadable date gives an invalid fireDate, which callers must check.
    notification.fireDate = QDateTime::fromString(map.value(QStringLiteral("fireDate")).toString(), Qt::ISODateWithMs).toLocalTime();
    // Anything other than "day", a missing value included, means no repeat.
    notification.repeatInterval = map.value(QStringLiteral("repeatInterval")).toString() == QStringLiteral("day")
                                      ? Repeat::Daily
                                      : Repeat::Never;
    notification.userInfo = map.value(QStringLiteral("userInfo")).toMap();
    return notification;
}

} // namespace kit
