#pragma once

#include <QString>
#include <QStringList>

namespace kit {

// Where the app reads its resources and keeps its data. Everything is rooted in two configurable
// places: the resource folders (read-only in spirit) and the data folder (documents, library,
// caches, temporary files and the user defaults file), so a test or `--data-dir` moves it all.
class AppPaths
{
public:
    // The data folder; default: the application's name (set by the app) under the XDG data home.
    static QString dataDirectory();
    // Moves the data folder (a new test, `--data-dir`). State kept per data folder (user defaults,
    // service records) notices through dataDirectoryGeneration() and starts afresh.
    static void setDataDirectory(const QString &path);
    // Goes up by one on every setDataDirectory().
    static quint64 dataDirectoryGeneration();
    // Keeps the data folder to the user who runs the app: the folder and every folder under it
    // become 0700, every file in it loses its group and other permissions, and the process makes
    // its files owner-only from now on (the file-creation mask). The learner's credential lives in
    // there. A folder that is 0700 already is left as it is (an earlier start tightened it). False
    // when an item could not be changed (each is logged); the rest still is.
    static bool restrictDataToOwner();

    // Resource folders, searched in order (generated resources first, then the source folder).
    static QStringList resourceDirectories();
    static void setResourceDirectories(const QStringList &paths);

    static QString documentsDirectory();
    static QString libraryDirectory();
    static QString cachesDirectory();
    static QString temporaryDirectory();

    // The first existing file or folder of that relative name among the resource folders, or a
    // null string when none has it.
    static QString pathForResource(const QString &relativePath);

    // The phone keeps marked items out of device backups; Linux has no such backup, so this only
    // records the path (excludedFromBackup() lists them) and reports whether the item exists.
    static bool excludeFromBackup(const QString &path);
    static QStringList excludedFromBackup();
};

} // namespace kit
