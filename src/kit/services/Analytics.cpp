/*
 * Each public call takes the service's lock and records itself. The session key and user id are
 * held in memory and copied into the events logged after them, so an event logged before
 * startSession or setUserID lacks that field.
 */
#include "kit/services/Analytics.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Clock.h"
#include "kit/services/LogFile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kit {

Analytics &Analytics::shared()
{
    static Analytics analytics;
    return analytics;
}

QString Analytics::eventLogPath() { return AppPaths::libraryDirectory() + QStringLiteral("/Analytics/events.log"); }

// Drops the key and user, so later events carry neither until they are set again.
void Analytics::startAfresh()
{
    apiKey_.clear();
    userId_.clear();
}

void Analytics::startSession(const QString &apiKey)
{
    Locker lock(*this);
    record(QStringLiteral("startSession"), {apiKey});
    apiKey_ = apiKey;
}

void Analytics::setUserID(const QString &userId)
{
    Locker lock(*this);
    record(QStringLiteral("setUserID"), {userId});
    userId_ = userId;
}

void Analytics::logEvent(const QString &name, const QVariantMap &parameters)
{
    Locker lock(*this);
    record(QStringLiteral("logEvent"), {name, parameters});
    QJsonObject line{
        {QStringLiteral("time"), Clock::shared().currentDateTime().toString(Qt::ISODateWithMs)},
        {QStringLiteral("event"), name},
    };
    // Empty values leave their key out altogether: a bare event has just "event" and "time".
    if (!parameters.isEmpty())
        line.insert(QStringLiteral("parameters"), QJsonObject::fromVariantMap(parameters));
    if (!apiKey_.isEmpty())
        line.insert(QStringLiteral("session"), apiKey_);
    if (!userId_.isEmpty())
        line.insert(QStringLiteral("user"), userId_);
    // Compact JSON escapes line breaks inside strings, so an event stays on one line.
    LogFile::append(eventLogPath(), QJsonDocument(line).toJson(QJsonDocument::Compact));
}

} // namespace kit
