/*
 * Decides where the program writes its data and where it looks for resources, both replaceable
 * through process-wide settings. The writable directories all hang from the data directory and are
 * created whenever they are asked for.
 */
#include "kit/AppPaths.h"

#include "kit/BuildConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kit {

namespace {
QString g_dataDirectory;
QStringList g_resourceDirectories;

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}
} // namespace

QString AppPaths::dataDirectory()
{
    // Worked out on first use and kept until setDataDirectory replaces it.
    if (g_dataDirectory.isEmpty())
        g_dataDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zentra");
    return ensured(g_dataDirectory);
}

// A relative path is fixed against the working directory now, so a later change of that directory
// does not move the data.
void AppPaths::setDataDirectory(const QString &path) { g_dataDirectory = QDir(path).absolutePath(); }

QStringList AppPaths::resourceDirectories()
{
    if (g_resourceDirectories.isEmpty())
        return {QStringLiteral(ZENTRA_GENERATED_RESOURCES), QStringLiteral(ZENTRA_SOURCE_RESOURCES)};
    return g_resourceDirectories;
}

// An empty list brings back the two built-in roots.
void AppPaths::setResourceDirectories(const QStringList &paths) { g_resourceDirectories = paths; }

QString AppPaths::documentsDirectory() { return ensured(dataDirectory() + QStringLiteral("/Documents")); }
QString AppPaths::libraryDirectory() { return ensured(dataDirectory() + QStringLiteral("/Library")); }
QString AppPaths::cachesDirectory() { return ensured(dataDirectory() + QStringLiteral("/Library/Caches")); }
QString AppPaths::temporaryDirectory() { return ensured(dataDirectory() + QStringLiteral("/tmp")); }

QString AppPaths::pathForResource(const QString &relativePath)
{
    // The first root holding the path wins, so the order of the roots decides between duplicates.
    // A null string means none has it.
    for (const QString &root : resourceDirectories()) {
        const QString candidate = root + QLatin1Char('/') + relativePath;
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

} // namespace kit
