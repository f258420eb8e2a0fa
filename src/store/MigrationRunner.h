#pragma once

#include <QString>
#include <functional>

// Runs blocks once per installation: a version block when its version is above the last migrated
// version and not above the app version, the update block whenever the app version changed. The
// state lives in the user defaults under "MigrationRunnerLastVersion" and
// "MigrationRunnerLastAppVersion".
class MigrationRunner
{
public:
    // The running app's short version; the build's version unless set (tests, the start-up).
    static QString appVersion();
    static void setAppVersion(const QString &version);

    // Runs the block now when due, then records its version as migrated.
    static void migrateToVersion(const QString &version, const std::function<void()> &block);
    // Runs the block now when the app version differs from the last one seen, then records it.
    static void applicationUpdateBlock(const std::function<void()> &block);

    static QString lastMigrationVersion();
    static QString lastAppVersion();
    // Forgets both versions (a fresh installation).
    static void reset();

    // Dotted numeric comparison ("4.10" > "4.5.2"); an empty text is below every version.
    static int compareVersions(const QString &a, const QString &b);
};
