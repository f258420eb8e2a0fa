/*
 * Derives the app's folders from one process-wide data folder and looks up resources in an ordered
 * list of roots. Folder getters create what they return. Moving the data folder empties the backup
 * exclusion list and raises a generation number, by which holders of per-folder state can tell
 * that theirs is stale. The exclusion list is guarded by a mutex and the generation is atomic.
 */
#include "kit/foundation/AppPaths.h"

#include "kit/BuildConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <atomic>

#include <sys/stat.h>

namespace kit {

namespace {
QString g_dataDirectory;
QStringList g_resourceDirectories;
std::atomic<quint64> g_generation{0};
QMutex g_backupMutex;
QStringList g_excludedFromBackup;

QString ensured(const QString &path)
{
    // Succeeds for a folder that exists already, so the getters can call this each time.
    QDir().mkpath(path);
    return path;
}
} // namespace

QString AppPaths::dataDirectory()
{
    // The default is worked out once and kept, so the application name must be set before the
    // first call.
    if (g_dataDirectory.isEmpty())
        g_dataDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
                          QCoreApplication::applicationName();
    return ensured(g_dataDirectory);
}

bool AppPaths::restrictDataToOwner()
{
    ::umask(S_IRWXG | S_IRWXO);
    bool restricted = true;
    // Folders become 0700; files keep their owner's bits only. Links are not followed: what they
    // point at is not the app's.
    const auto restrict = [&](const QString &path) {
        const QByteArray name = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode))
            return;
        // A file at 0644 becomes 0600 and an executable one at 0755 becomes 0700.
        const mode_t mode = S_ISDIR(info.st_mode) ? S_IRWXU : (info.st_mode & S_IRWXU);
        if ((info.st_mode & 07777) == mode || ::chmod(name.constData(), mode) == 0)
            return;
        qWarning("kit::AppPaths: could not keep %s to its owner", qPrintable(path));
        restricted = false;
    };
    // Comes after the mask is set: a data folder created by this call starts out as 0700, and the
    // test below then returns at once.
    const QString root = dataDirectory();
    // A folder already its owner's alone was tightened by an earlier start, and everything made
    // since is owner-only: the walk through its files (the downloads are thousands) is done once.
    struct stat rootInfo {};
    if (::stat(QFile::encodeName(root).constData(), &rootInfo) == 0 && (rootInfo.st_mode & 07777) == S_IRWXU)
        return true;
    // Hidden and System bring in dot files and special files, which a plain listing omits. Without
    // FollowSymlinks the walk does not descend into linked folders.
    QDirIterator items(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (items.hasNext())
        restrict(items.next());
    // Last: a walk cut short is done again at the next start.
    restrict(root);
    return restricted;
}

void AppPaths::setDataDirectory(const QString &path)
{
    // Made absolute now, so a later change of working directory does not move the data.
    g_dataDirectory = QDir(path).absolutePath();
    {
        QMutexLocker lock(&g_backupMutex);
        g_excludedFromBackup.clear();
    }
    // Raised last, so code that reacts to the new number already gets the new folder and an
    // emptied list.
    ++g_generation;
}

quint64 AppPaths::dataDirectoryGeneration() { return g_generation.load(); }

bool AppPaths::excludeFromBackup(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    QMutexLocker lock(&g_backupMutex);
    // Stored as an absolute path, so a relative and a full spelling of the same path are listed
    // once.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!g_excludedFromBackup.contains(absolute))
        g_excludedFromBackup.append(absolute);
    return true;
}

QStringList AppPaths::excludedFromBackup()
{
    QMutexLocker lock(&g_backupMutex);
    return g_excludedFromBackup;
}

QStringList AppPaths::resourceDirectories()
{
    // Setting an empty list therefore brings back the two folders fixed at build time.
    if (g_resourceDirectories.isEmpty())
        return {QStringLiteral(ZENTRA_GENERATED_RESOURCES), QStringLiteral(ZENTRA_SOURCE_RESOURCES)};
    return g_resourceDirectories;
}

void AppPaths::setResourceDirectories(const QStringList &paths) { g_resourceDirectories = paths; }

// These build on dataDirectory() at each call, so they follow a moved data folder.
QString AppPaths::documentsDirectory() { return ensured(dataDirectory() + QStringLiteral("/Documents")); }
QString AppPaths::libraryDirectory() { return ensured(dataDirectory() + QStringLiteral("/Library")); }
QString AppPaths::cachesDirectory() { return ensured(dataDirectory() + QStringLiteral("/Library/Caches")); }
QString AppPaths::temporaryDirectory() { return ensured(dataDirectory() + QStringLiteral("/tmp")); }

QString AppPaths::pathForResource(const QString &relativePath)
{
    // The first root that has the name wins, so an earlier folder can override a file in a later
    // one.
    for (const QString &root : resourceDirectories()) {
        const QString candidate = root + QLatin1Char('/') + relativePath;
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

} // namespace kit
