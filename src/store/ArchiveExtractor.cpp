#include "store/ArchiveExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <minizip/unzip.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

using Failure = ArchiveExtractor::Failure;
using Result = ArchiveExtractor::Result;

Result failed(Failure failure, const QString &description) { return Result{failure, description}; }

// Unix file types in the upper half of an entry's external attributes (entries made on Unix).
constexpr uLong kMadeOnUnix = 3;
constexpr uLong kTypeMask = 0170000u;
constexpr uLong kRegularFile = 0100000u;
constexpr uLong kDirectory = 0040000u;

// Whether the entry is a plain file or folder; links, devices and pipes are not unpacked.
bool isPlainEntry(const unz_file_info64 &info)
{
    if ((info.version >> 8) != kMadeOnUnix)
        return true; // other systems keep no file types
    const uLong type = (info.external_fa >> 16) & kTypeMask;
    return type == 0 || type == kRegularFile || type == kDirectory;
}

// `path` once normalised lies inside `root` (both absolute and clean).
bool isInside(const QString &root, const QString &path) { return path.startsWith(root + QLatin1Char('/')); }

const QString kStagingPrefix = QStringLiteral(".unpacking-");

// The temporary folders of the unpacks running in this process, by canonical path. A folder is
// made and entered under the lock, so that a sweep for leftovers never takes one being born.
QMutex gStagingLock;
QSet<QString> gStagingInUse;

// The temporary folder of one unpack: inside the destination, so that its files move into place
// by renaming (one file system); removed when the unpack ends, however it ends.
class StagingFolder
{
public:
    explicit StagingFolder(const QString &root)
    {
        QMutexLocker lock(&gStagingLock);
        folder_.emplace(root + QLatin1Char('/') + kStagingPrefix + QStringLiteral("XXXXXX"));
        if (!folder_->isValid())
            return;
        path_ = QFileInfo(folder_->path()).canonicalFilePath();
        gStagingInUse.insert(path_);
    }
    ~StagingFolder()
    {
        // Gone first, then no longer passed by: a sweep never meets it half removed.
        folder_.reset();
        QMutexLocker lock(&gStagingLock);
        gStagingInUse.remove(path_);
    }
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    QString errorString() const { return folder_->errorString(); }
    QString path() const { return path_; }

private:
    std::optional<QTemporaryDir> folder_;
    QString path_;
};

class ZipReader
{
public:
    explicit ZipReader(const QString &path)
        : zip_(unzOpen64(QFile::encodeName(path).constData()))
    {
    }
    ~ZipReader()
    {
        if (zip_)
            unzClose(zip_);
    }
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;
    unzFile get() const { return zip_; }

private:
    unzFile zip_;
};

// Writes the current entry's bytes into `target`, checking every read and the entry's CRC.
Result writeCurrentEntry(unzFile zip, const QString &name, const QString &target)
{
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(Failure::CannotWrite, QStringLiteral("cannot write %1: %2").arg(name, file.errorString()));
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return failed(Failure::DamagedEntry, QStringLiteral("cannot open the entry %1").arg(name));
    char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        if (file.write(buffer, read) != read) {
            unzCloseCurrentFile(zip);
            return failed(Failure::CannotWrite, QStringLiteral("cannot write %1: %2").arg(name, file.errorString()));
        }
    }
    // Closing checks the CRC of what was read; an early end or bad data fails here or above.
    const int closed = unzCloseCurrentFile(zip);
    if (read < 0 || closed != UNZ_OK)
        return failed(Failure::DamagedEntry, QStringLiteral("the entry %1 is damaged (%2)").arg(name).arg(read < 0 ? read : closed));
    if (!file.flush())
        return failed(Failure::CannotWrite, QStringLiteral("cannot write %1: %2").arg(name, file.errorString()));
    return {};
}

// Every entry into `staging`, or the first failure.
Result unpackInto(const QString &archivePath, const QString &staging)
{
    ZipReader reader(archivePath);
    unzFile zip = reader.get();
    if (!zip)
        return failed(Failure::CannotOpen, QStringLiteral("%1 is not a readable zip archive").arg(QFileInfo(archivePath).fileName()));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        return failed(Failure::CannotOpen, QStringLiteral("the archive's directory cannot be read"));

    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        QByteArray rawName(4096, '\0');
        if (unzGetCurrentFileInfo64(zip, &info, rawName.data(), uLong(rawName.size()), nullptr, 0, nullptr, 0) != UNZ_OK
            || info.size_filename >= uLong(rawName.size()))
            return failed(Failure::DamagedEntry, QStringLiteral("an entry's header cannot be read"));
        const QString name = QString::fromUtf8(rawName.constData(), qsizetype(info.size_filename));
        if (!ArchiveExtractor::isSafeEntryName(name))
            return failed(Failure::UnsafeEntry, QStringLiteral("the entry \"%1\" would leave the folder").arg(name));
        if (!isPlainEntry(info))
            return failed(Failure::UnsafeEntry, QStringLiteral("the entry \"%1\" is a link or a special file").arg(name));
        const QString target = QDir::cleanPath(staging + QLatin1Char('/') + name);
        if (!isInside(staging, target))
            return failed(Failure::UnsafeEntry, QStringLiteral("the entry \"%1\" would leave the folder").arg(name));

        const bool isFolder = name.endsWith(QLatin1Char('/')) || ((info.external_fa >> 16) & kTypeMask) == kDirectory;
        const QString folder = isFolder ? target : QFileInfo(target).path();
        if (!QDir().mkpath(folder))
            return failed(Failure::CannotWrite, QStringLiteral("cannot make the folder of %1").arg(name));
        if (!isFolder) {
            if (QFileInfo(target).isDir())
                return failed(Failure::CannotWrite, QStringLiteral("the entry %1 is both a file and a folder").arg(name));
            const Result written = writeCurrentEntry(zip, name, target);
            if (!written.succeeded())
                return written;
        }
        status = unzGoToNextFile(zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return failed(Failure::DamagedEntry, QStringLiteral("the archive's directory ends early (%1)").arg(status));
    return {};
}

// Moves every file of `staging` to the same place under `destination`, replacing what is there.
// A folder of the destination that leads elsewhere (a link) is refused.
Result moveIntoPlace(const QString &staging, const QString &destination)
{
    const QString root = QFileInfo(destination).canonicalFilePath();
    QDirIterator files(staging, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString relative = QDir(staging).relativeFilePath(source);
        const QString target = destination + QLatin1Char('/') + relative;
        const QString folder = QFileInfo(target).path();
        if (!QDir().mkpath(folder))
            return failed(Failure::CannotMove, QStringLiteral("cannot make the folder of %1").arg(relative));
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        if (realFolder != root && !isInside(root, realFolder))
            return failed(Failure::CannotMove, QStringLiteral("the folder of %1 leads out of the destination").arg(relative));
        if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink())
            return failed(Failure::CannotMove, QStringLiteral("%1 is a folder in the destination").arg(relative));
        // rename() replaces the file (or a link of that name, never what it points to) in one step.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(source).toStdString(), QFile::encodeName(target).toStdString(), error);
        if (error)
            return failed(Failure::CannotMove, QStringLiteral("cannot move %1 into place: %2").arg(relative, QString::fromStdString(error.message())));
    }
    return {};
}

} // namespace

bool ArchiveExtractor::isSafeEntryName(const QString &name)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))
        || drive.match(name).hasMatch())
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

ArchiveExtractor::Result ArchiveExtractor::extractArchive(const QString &archivePath, const QString &destination)
{
    if (destination.isEmpty() || !QDir().mkpath(destination))
        return failed(Failure::CannotWrite, QStringLiteral("the destination cannot be made"));
    const QString root = QFileInfo(destination).canonicalFilePath();
    const StagingFolder staging(root);
    if (!staging.isValid())
        return failed(Failure::CannotWrite, QStringLiteral("no temporary folder: %1").arg(staging.errorString()));
    const Result unpacked = unpackInto(archivePath, staging.path());
    if (!unpacked.succeeded())
        return unpacked;
    return moveIntoPlace(staging.path(), root);
}

void ArchiveExtractor::removeLeftovers(const QString &destination)
{
    const QString root = QFileInfo(destination).canonicalFilePath();
    if (root.isEmpty())
        return;
    QMutexLocker lock(&gStagingLock);
    const QFileInfoList found =
        QDir(root).entryInfoList({kStagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &folder : found) {
        if (gStagingInUse.contains(folder.canonicalFilePath()))
            continue;
        if (QDir(folder.absoluteFilePath()).removeRecursively())
            qInfo("FILES: removed %s, left by an unpack that was cut short", qPrintable(folder.absoluteFilePath()));
        else
            qWarning("FILES: cannot remove %s, left by an unpack that was cut short", qPrintable(folder.absoluteFilePath()));
    }
}
