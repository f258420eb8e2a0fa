#pragma once

// While alive, the device's time zone (the process's local time) is `zone`, an IANA name; the
// one before comes back afterwards.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char *zone)
        : hadZone_(qEnvironmentVariableIsSet("TZ"))
        , saved_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (hadZone_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    bool hadZone_;
    QByteArray saved_;
};
