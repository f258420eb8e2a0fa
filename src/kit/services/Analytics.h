#pragma once

#include "kit/services/ServiceRecord.h"

#include <QVariantMap>

namespace kit {

// Usage analytics stand-in: records the calls and writes each event as one JSON line to
// "Library/Analytics/events.log" in the data folder, with the clock's date, session key and user.
class Analytics : public ServiceRecord
{
public:
    static Analytics &shared();

    void startSession(const QString &apiKey);
    void setUserID(const QString &userId);
    void logEvent(const QString &name, const QVariantMap &parameters = {});

    static QString eventLogPath();

private:
    Analytics() = default;
    void startAfresh() override;

    QString apiKey_;
    QString userId_;
};

} // namespace kit
