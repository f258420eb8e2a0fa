#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace kit {

// One posted notification: its name, the object that posted it (may be null) and its user info.
struct Notification
{
    QString name;
    QPointer<QObject> object;
    QVariantMap userInfo;
};

} // namespace kit
