/*
 * Decides whether a block of migration code is due by comparing versions kept in the user defaults
 * with the running app's version, runs a due block at once, and records the version only after the
 * block returns true. Version blocks and the update block keep separate records, so one can be
 * forgotten without the other. Version blocks must be offered in ascending order, because
 * recording a version makes every lower one count as done.
 */
#include "store/MigrationRunner.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"

#include <QMutex>
#include <QStringList>

namespace {

const QString kLastVersionKey = QStringLiteral("MigrationRunnerLastVersion");
const QString kLastAppVersionKey = QStringLiteral("MigrationRunnerLastAppVersion");

QMutex gVersionLock;
QString gAppVersion;

} // namespace

QString MigrationRunner::appVersion()
{
    QMutexLocker lock(&gVersionLock);
    return gAppVersion.isEmpty() ? kit::Bundle::main().version() : gAppVersion;
}

void MigrationRunner::setAppVersion(const QString &version)
{
    QMutexLocker lock(&gVersionLock);
    gAppVersion = version;
}

// Compares part by part as numbers: for "4.10" and "4.5.2" the first parts tie, then 10 > 5 gives
// 1. A missing or non-numeric part counts as 0, so "4.6" equals "4.6.0".
int MigrationRunner::compareVersions(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left.at(i).toLongLong() : 0;
        const qint64 y = i < right.size() ? right.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool MigrationRunner::migrateToVersion(const QString &version, const std::function<bool()> &block)
{
    // With "4.6" recorded and the app at "5.5.1", the block "4.6" is skipped, "5.5.1" runs and
    // "5.5.5" waits for a later app. Skipping returns true, so the caller goes on.
    if (compareVersions(version, lastMigrationVersion()) <= 0 || compareVersions(version, appVersion()) > 0)
        return true;
    if (!block()) {
        qWarning("MigrationRunner: the block of version %s failed; it runs again at the next start", qPrintable(version));
        return false;
    }
    auto &defaults = kit::UserDefaults::standard();
    defaults.setObject(version, kLastVersionKey);
    defaults.synchronize();
    return true;
}

bool MigrationRunner::applicationUpdateBlock(const std::function<bool()> &block)
{
    const QString current = appVersion();
    // Plain text inequality, so going back to an older version runs the block too.
    if (current == lastAppVersion())
        return true;
    if (!block()) {
        qWarning("MigrationRunner: the update block of version %s failed; it runs again at the next start", qPrintable(current));
        return false;
    }
    auto &defaults = kit::UserDefaults::standard();
    defaults.setObject(current, kLastAppVersionKey);
    defaults.synchronize();
    return true;
}

void MigrationRunner::resetMigratedVersion()
{
    auto &defaults = kit::UserDefaults::standard();
    defaults.removeObjectForKey(kLastVersionKey);
    defaults.synchronize();
}

QString MigrationRunner::lastMigrationVersion()
{
    return kit::UserDefaults::standard().stringForKey(kLastVersionKey);
}

QString MigrationRunner::lastAppVersion()
{
    return kit::UserDefaults::standard().stringForKey(kLastAppVersionKey);
}

void MigrationRunner::reset()
{
    auto &defaults = kit::UserDefaults::standard();
    defaults.removeObjectForKey(kLastVersionKey);
    defaults.removeObjectForKey(kLastAppVersionKey);
    defaults.synchronize();
}
