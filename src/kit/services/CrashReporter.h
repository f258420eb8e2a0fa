#pragma once

#include "kit/services/ServiceRecord.h"

namespace kit {

// Crash-reporting stand-in: records the calls and appends each breadcrumb, with the clock's date,
// to "Library/CrashReporter/breadcrumbs.log" in the data folder.
class CrashReporter : public ServiceRecord
{
public:
    static CrashReporter &shared();

    void enable(const QString &appId);
    void setUsername(const QString &name);
    void setValue(const QString &value, const QString &key);
    void leaveBreadcrumb(const QString &text);
    void setLoggingLevel(int level);

    static QString breadcrumbLogPath();

private:
    CrashReporter() = default;
};

} // namespace kit
