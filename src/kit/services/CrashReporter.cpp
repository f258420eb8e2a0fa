/*
 * Calls are recorded under the service's lock, and only breadcrumbs also go to a file. The app id,
 * username, values and logging level are kept nowhere but in the record, so they do not appear in
 * the breadcrumb lines.
 */
#include "kit/services/CrashReporter.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Clock.h"
#include "kit/services/LogFile.h"

namespace kit {

CrashReporter &CrashReporter::shared()
{
    static CrashReporter reporter;
    return reporter;
}

QString CrashReporter::breadcrumbLogPath()
{
    return AppPaths::libraryDirectory() + QStringLiteral("/CrashReporter/breadcrumbs.log");
}

void CrashReporter::enable(const QString &appId)
{
    Locker lock(*this);
    record(QStringLiteral("enable"), {appId});
}

void CrashReporter::setUsername(const QString &name)
{
    Locker lock(*this);
    record(QStringLiteral("setUsername"), {name});
}

void CrashReporter::setValue(const QString &value, const QString &key)
{
    Locker lock(*this);
    record(QStringLiteral("setValue"), {value, key});
}

void CrashReporter::leaveBreadcrumb(const QString &text)
{
    Locker lock(*this);
    record(QStringLiteral("leaveBreadcrumb"), {text});
    // The date and the text are separated by a tab. LogFile turns line breaks in the text into
    // spaces, so a breadcrumb takes one line.
    const QString line = Clock::shared().currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char('\t') + text;
    LogFile::append(breadcrumbLogPath(), line.toUtf8());
}

void CrashReporter::setLoggingLevel(int level)
{
    Locker lock(*this);
    record(QStringLiteral("setLoggingLevel"), {level});
}

} // namespace kit
