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

    // Runs the block now when due and records its version as migrated only when the block reports
    // success, so a block that failed (a closed database, a failed statement) runs again at the
    // next start. False when the block ran and failed; later versions should then wait.
    static bool migrateToVersion(const QString &version, const std::function<bool()> &block);
    // Runs the block now when the app version differs from the last one seen; records the version
    // only when the block reports success. False when the block ran and failed.
    static bool applicationUpdateBlock(const std::function<bool()> &block);

    static QString lastMigrationVersion();
    static QString lastAppVersion();
    // Forgets both versions (a fresh installation).
    static void reset();
    // Forgets the migrated version only, so every version block runs again: the user database was
    // copied afresh from the template. The update block keeps its state.
    static void resetMigratedVersion();

    // Dotted numeric comparison ("4.10" > "4.5.2"); an empty text is below every version.
    static int compareVersions(const QString &a, const QString &b);
};
