/*
 * Reads an archive into a list of entries, changes that list and writes it back as a new archive;
 * cutting the archive in half is the one variant that works on the raw bytes. Failures come back
 * as nullopt with the error text set by the reader or the writer, which the variants pass on
 * unchanged.
 */
#include "devserver/ZipVariants.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryFile>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace devserver::zipvariants {

namespace {

// Entries made on a Unix system, so that unpackers read the file type from the upper half of the
// external attributes (how a symbolic link is told from a file).
constexpr uLong kMadeOnUnix = (3u << 8) | 20u;
// Octal Unix modes: the leading digits give the file type (0100000 regular, 0120000 symbolic
// link), the last three the permissions.
constexpr uLong kRegularFile = 0100644u;
constexpr uLong kSymbolicLink = 0120777u;

} // namespace

// minizip reads and writes files only: the archives pass through temporary files.
std::optional<QList<Entry>> readEntries(const QByteArray &archive, QString *error)
{
    QTemporaryFile file;
    // The flush matters because minizip opens the file again by its name and would miss bytes
    // still in Qt's buffer.
    if (!file.open() || file.write(archive) != archive.size() || !file.flush()) {
        *error = QStringLiteral("cannot write a temporary file");
        return std::nullopt;
    }
    unzFile zip = unzOpen64(QFile::encodeName(file.fileName()).constData());
    if (!zip) {
        *error = QStringLiteral("not a zip archive");
        return std::nullopt;
    }
    QList<Entry> entries;
    bool ok = true;
    for (int status = unzGoToFirstFile(zip); ok && status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024] = {};
        ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
        if (!ok)
            break;
        // The high byte of the version names the system that made the entry, 3 being Unix. Only
        // then is the upper half of the attributes a mode: 0x81A40000 gives 0x81A4, which is
        // 0100644. Other entries, and those with a zero mode, count as regular files.
        const bool madeOnUnix = (info.version >> 8) == 3 && (info.external_fa >> 16) != 0;
        Entry entry{QByteArray(name), {}, madeOnUnix ? uLong(info.external_fa >> 16) : kRegularFile};
        char buffer[65536];
        int read = 0;
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            entry.data.append(buffer, read);
        // A read ends with 0 at the end of the entry and below 0 on an error. Closing after a full
        // read also compares the checksum, so altered bytes are noticed here.
        ok = read == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
        entries.append(entry);
    }
    unzClose(zip);
    if (!ok) {
        *error = QStringLiteral("a damaged entry");
        return std::nullopt;
    }
    return entries;
}

std::optional<QByteArray> writeEntries(const QList<Entry> &entries, QString *error)
{
    QTemporaryFile file;
    if (!file.open()) {
        *error = QStringLiteral("cannot make a temporary file");
        return std::nullopt;
    }
    // Closing keeps the file on disk until the object is destroyed, so its name stays reserved
    // while minizip writes to it.
    file.close();
    zipFile zip = zipOpen64(QFile::encodeName(file.fileName()).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        *error = QStringLiteral("cannot write a zip archive");
        return std::nullopt;
    }
    bool ok = true;
    for (const Entry &entry : entries) {
        zip_fileinfo info{};
        // One fixed date: the same archive always gives the same bytes, so its checksum holds.
        info.tmz_date.tm_year = 2026;
        info.tmz_date.tm_mday = 1;
        info.external_fa = entry.mode << 16;
        ok = zipOpenNewFileInZip4_64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS, 8,
                                     Z_DEFAULT_STRATEGY, nullptr, 0, kMadeOnUnix, 0, 0)
                 == ZIP_OK
             && (entry.data.isEmpty() || zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) == ZIP_OK)
             && zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
            break;
    }
    // zipClose stands first so that it runs even after a failed entry and frees the handle; it
    // also writes the central directory.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok || !file.open()) {
        *error = QStringLiteral("cannot write a zip archive");
        return std::nullopt;
    }
    return file.readAll();
}

QByteArray truncated(const QByteArray &archive) { return archive.left(archive.size() / 2); }

std::optional<QByteArray> withEscapingEntries(const QByteArray &archive, QString *error)
{
    std::optional<QList<Entry>> entries = readEntries(archive, error);
    if (!entries)
        return std::nullopt;
    const QByteArray note = "Written outside the folder the archive was unpacked into.\n";
    entries->append(Entry{"../outside.txt", note, kRegularFile});
    entries->append(Entry{"/tmp/zentra-zip-slip/absolute.txt", note, kRegularFile});
    // The link must come before the next entry, whose path uses the link's name as a folder. A
    // link's data is its target path.
    entries->append(Entry{"zip-slip-link", "../../zip-slip-outside", kSymbolicLink});
    entries->append(Entry{"zip-slip-link/through-link.txt", note, kRegularFile});
    return writeEntries(*entries, error);
}

std::optional<QByteArray> withoutCategoryPictures(const QByteArray &archive, QString *error)
{
    std::optional<QList<Entry>> entries = readEntries(archive, error);
    if (!entries)
        return std::nullopt;
    // The match may be anywhere in the name, so pictures below a leading folder go too.
    entries->removeIf([](const Entry &entry) { return entry.name.contains("images/category_background_"); });
    return writeEntries(*entries, error);
}

} // namespace devserver::zipvariants
