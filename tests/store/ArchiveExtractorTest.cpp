// Unpacking downloaded archives: real zip files, written the way the server writes them, into a
// real folder; a bad archive must leave the folder and everything around it as it was.
#include "store/ArchiveExtractor.h"

#include "devserver/ZipVariants.h"
#include "support/Deadline.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using devserver::zipvariants::Entry;
using Failure = ArchiveExtractor::Failure;

// Unix modes as a zip entry carries them: the leading digits give the file type (0120000 a link,
// 0040000 a folder), the last three the permissions.
constexpr unsigned long kLink = 0120777u;
constexpr unsigned long kFolder = 0040755u;

// Every file and link under `root`, by relative path: a file's bytes, a link's "-> target".
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // A QMap compares by content, so two snapshots are equal exactly when the same paths hold the
    // same bytes.
    QMap<QString, QByteArray> found;
    // Hidden is needed to see the ".unpacking" folders and System to see links whose target is
    // gone. Without FollowSymlinks the iterator lists a link but does not walk into it.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(root).relativeFilePath(path);
        // Links are tested first because isDir() follows a link and would report a link to a
        // folder as a folder.
        if (info.isSymLink()) {
            found.insert(relative, "-> " + info.symLinkTarget().toUtf8());
        } else if (info.isDir()) {
            // The trailing slash records an empty folder too, and keeps it distinct from an empty
            // file of the same name.
            found.insert(relative + QLatin1Char('/'), QByteArray());
        } else {
            QFile file(path);
            // An unreadable file gets a marker text, so that it cannot pass for an empty one.
            found.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    }
    return found;
}

// Builds the zip in memory. A failure to write it is reported with EXPECT, since ASSERT cannot be
// used in a function that returns a value, and the caller then gets empty bytes.
QByteArray zipOf(const QList<Entry> &entries)
{
    QString error;
    const std::optional<QByteArray> bytes = devserver::zipvariants::writeEntries(entries, &error);
    EXPECT_TRUE(bytes) << qPrintable(error);
    return bytes.value_or(QByteArray());
}

// One entry replaces a file that the fixture has put there, one needs folders that do not exist
// yet, and one is an empty folder.
QList<Entry> goodEntries()
{
    return {Entry{"resources_en/images/category_background_2.jpg", "new picture"},
            Entry{"resources_en/lessons_audio/lesson_en/apple.mp3", "new audio"}, Entry{"resources_en/empty/", {}, kFolder}};
}

// The first entry's data bytes turned around, so the entry no longer matches its CRC.
QByteArray withDamagedData(QByteArray archive)
{
    // A zip's local header has the name length at bytes 26 and 27 and the extra field's length at
    // 28 and 29, low byte first. The casts to uchar matter: a plain char above 127 may be negative
    // and would spoil the sum.
    const int nameLength = uchar(archive.at(26)) | (uchar(archive.at(27)) << 8);
    const int extraLength = uchar(archive.at(28)) | (uchar(archive.at(29)) << 8);
    // The fixed header takes 30 bytes. With the 45-character name of the first good entry and no
    // extra field, the data starts at 30 + 45 + 0 = 75.
    const int data = 30 + nameLength + extraLength;
    // Up to four bytes are inverted and the length stays the same, so headers and directory still
    // fit and the archive opens. The damage shows only when the entry is read, hence DamagedEntry
    // and not CannotOpen.
    for (int i = data; i < data + 4 && i < archive.size(); ++i)
        archive[i] = char(~archive.at(i));
    return archive;
}

// One archive and the failure it must give; Failure::None marks the row that must unpack.
struct ExtractRow
{
    const char *name;
    // A function rather than bytes, so the archive is built while its test runs and a failure in
    // zipOf counts against that test.
    std::function<QByteArray()> archive;
    Failure failure;
};
// GoogleTest finds this by the argument's namespace and prints the row's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const ExtractRow &row, std::ostream *out) { *out << row.name; }

// Gives each row a fresh temporary root: a Downloads folder with earlier content, a user file
// beside it, and a path for the archive.
class ArchiveExtraction : public ::testing::TestWithParam<ExtractRow>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        destination_ = root_.filePath(QStringLiteral("Documents/Downloads"));
        ASSERT_TRUE(QDir().mkpath(destination_ + QStringLiteral("/resources_en/images")));
        write(destination_ + QStringLiteral("/resources_en/images/category_background_2.jpg"), "old picture");
        // No good entry has this name, so it shows whether unpacking merges into the images folder
        // or replaces it whole.
        write(destination_ + QStringLiteral("/resources_en/images/category_background_3.jpg"), "another category");
        // Lies outside the destination but inside the root, where the snapshot sees any change to
        // it.
        write(root_.filePath(QStringLiteral("Documents/userDataCrypt.sqlite")), "the learner's data");
        archive_ = root_.filePath(QStringLiteral("Documents/Downloads/archive.zip"));
    }
    // Makes the parent folders as needed. A failed ASSERT here ends only this helper, not the test
    // that called it.
    static void write(const QString &path, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }

    QTemporaryDir root_;
    QString destination_;
    QString archive_;
};

TEST_P(ArchiveExtraction, UnpacksAllOrChangesNothing)
{
    const ExtractRow &row = GetParam();
    write(archive_, row.archive());
    // Taken after the archive is written, because the archive lies inside the destination and
    // would otherwise show up as a change.
    const QMap<QString, QByteArray> before = snapshot(root_.path());

    const ArchiveExtractor::Result result = ArchiveExtractor::extractArchive(archive_, destination_);

    EXPECT_EQ(result.failure, row.failure) << qPrintable(result.description);
    const QMap<QString, QByteArray> after = snapshot(root_.path());
    if (row.failure != Failure::None) {
        EXPECT_FALSE(result.description.isEmpty());
        EXPECT_EQ(after, before) << "a bad archive changes nothing, inside the folder or around it";
        // This path is outside the temporary root, so the snapshots cannot show it and it needs a
        // check of its own.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/zentra-zip-slip/absolute.txt")));
        return;
    }
    EXPECT_TRUE(result.description.isEmpty());
    const QString images = QStringLiteral("Documents/Downloads/resources_en/images/");
    EXPECT_EQ(after.value(images + QStringLiteral("category_background_2.jpg")), QByteArray("new picture")) << "replaced";
    EXPECT_EQ(after.value(images + QStringLiteral("category_background_3.jpg")), QByteArray("another category")) << "kept";
    EXPECT_EQ(after.value(QStringLiteral("Documents/Downloads/resources_en/lessons_audio/lesson_en/apple.mp3")), QByteArray("new audio"));
    for (const QString &path : after.keys())
        EXPECT_FALSE(path.contains(QStringLiteral(".unpacking"))) << "the temporary folder is gone: " << qPrintable(path);
}

// The unsafe entries come after the good ones, so an extractor that wrote entries as it read them
// would already have changed the folder when it met the bad one. In the last row "resources_en/x"
// would have to be a file and a folder at once. The row names become test names, so they hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Archives, ArchiveExtraction,
    ::testing::Values(
        ExtractRow{"good_archive", [] { return zipOf(goodEntries()); }, Failure::None},
        ExtractRow{"parent_folder_entry", [] { return zipOf(goodEntries() << Entry{"../outside.txt", "x"}); }, Failure::UnsafeEntry},
        ExtractRow{"parent_folder_inside_the_name",
                   [] { return zipOf(goodEntries() << Entry{"resources_en/../../outside.txt", "x"}); }, Failure::UnsafeEntry},
        ExtractRow{"absolute_entry", [] { return zipOf(goodEntries() << Entry{"/tmp/zentra-zip-slip/absolute.txt", "x"}); }, Failure::UnsafeEntry},
        ExtractRow{"drive_entry", [] { return zipOf(goodEntries() << Entry{"C:/Windows/outside.txt", "x"}); }, Failure::UnsafeEntry},
        ExtractRow{"backslash_entry", [] { return zipOf(goodEntries() << Entry{"..\\outside.txt", "x"}); }, Failure::UnsafeEntry},
        ExtractRow{"link_entry", [] { return zipOf(goodEntries() << Entry{"resources_en/link", "../../..", kLink}); }, Failure::UnsafeEntry},
        ExtractRow{"the_servers_zip_slip",
                   [] {
                       QString error;
                       return devserver::zipvariants::withEscapingEntries(zipOf(goodEntries()), &error).value_or(QByteArray());
                   },
                   Failure::UnsafeEntry},
        ExtractRow{"truncated", [] { return devserver::zipvariants::truncated(zipOf(goodEntries())); }, Failure::CannotOpen},
        ExtractRow{"not_an_archive", [] { return QByteArray("<html>not found</html>"); }, Failure::CannotOpen},
        ExtractRow{"damaged_data", [] { return withDamagedData(zipOf(goodEntries())); }, Failure::DamagedEntry},
        ExtractRow{"file_and_folder_of_one_name",
                   [] { return zipOf({Entry{"resources_en/x", "file"}, Entry{"resources_en/x/y", "inside"}}); }, Failure::CannotWrite}),
    [](const auto &row) { return std::string(row.param.name); });

// A folder of the destination that is a link leading elsewhere is never written through.
TEST(ArchiveExtractor, NeverWritesThroughALinkInTheDestination)
{
    QTemporaryDir root;
    const QString destination = root.filePath(QStringLiteral("Downloads"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(destination) && QDir().mkpath(outside));
    // The entry's name is harmless in itself; only this link would carry
    // "resources_en/escaped.txt" out of Downloads. That is why CannotMove is expected and not
    // UnsafeEntry.
    ASSERT_TRUE(QFile::link(outside, destination + QStringLiteral("/resources_en")));
    const QString archive = root.filePath(QStringLiteral("archive.zip"));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zipOf({Entry{"resources_en/escaped.txt", "x"}}));
    // Closing flushes the buffered bytes, so the extractor reads a whole archive.
    file.close();

    const ArchiveExtractor::Result result = ArchiveExtractor::extractArchive(archive, destination);
    EXPECT_EQ(result.failure, Failure::CannotMove);
    EXPECT_TRUE(QDir(outside).isEmpty());
}

// A sweep for what cut-short unpacks left takes their folders and files in them, and passes by the
// folder of an unpack running now (stuck here reading its archive from a pipe), which ends as it
// would have.
TEST(ArchiveExtractor, ASweepRemovesTheFoldersOfCutShortUnpacksButNotOfOneRunning)
{
    QTemporaryDir root;
    const QString destination = root.filePath(QStringLiteral("Downloads"));
    // Same prefix as a real temporary folder, so the sweep cannot tell it from a running unpack by
    // name alone.
    const QString left = destination + QStringLiteral("/.unpacking-k1ll3d");
    ASSERT_TRUE(QDir().mkpath(left + QStringLiteral("/resources_en/images")));
    QFile half(left + QStringLiteral("/resources_en/images/category_background_2.jpg"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("half a pic");
    half.close();
    // A plain file next to the temporary folders, which the sweep must leave.
    QFile unpacked(destination + QStringLiteral("/resources_en.txt"));
    ASSERT_TRUE(unpacked.open(QIODevice::WriteOnly));
    unpacked.close();

    const QString pipe = root.filePath(QStringLiteral("archive.zip"));
    // Opening a pipe for reading blocks until a writer opens it, which holds the unpack at a known
    // point without any sleep.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ArchiveExtractor::Result result;
    // Atomic because this thread polls it while the other sets it. The plain result is read only
    // after the join.
    std::atomic<bool> ended{false};
    std::thread running([&] {
        result = ArchiveExtractor::extractArchive(pipe, destination);
        ended = true;
    });
    const auto folders = [&] { return QDir(destination).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot); };
    // Two folders mean the leftover one and that of the running unpack. If the unpack ends early
    // the wait stops, and started is false.
    const bool started = waitFor([&] { return folders().size() == 2 || ended; }) && !ended;

    ArchiveExtractor::removeLeftovers(destination);
    // Listed before the unpack is let go, since it removes its own folder when it ends.
    const QStringList afterSweep = folders();
    // A writer lets the unpack read on (it waits for one to open the pipe): it finds no archive.
    if (!ended)
        ::close(::open(QFile::encodeName(pipe).constData(), O_WRONLY));
    // The join comes before the ASSERTs: one of them returning early with the thread still
    // joinable would end the whole program.
    running.join();

    ASSERT_TRUE(started);
    ASSERT_EQ(afterSweep.size(), 1);
    EXPECT_TRUE(afterSweep.first().startsWith(QStringLiteral(".unpacking-")));
    EXPECT_NE(afterSweep.first(), QStringLiteral(".unpacking-k1ll3d"));
    // The writer closed the pipe without writing, so the unpack read an empty file.
    EXPECT_EQ(result.failure, Failure::CannotOpen);
    EXPECT_EQ(folders(), QStringList()) << "the running unpack removed its own folder";
    EXPECT_TRUE(QFile::exists(destination + QStringLiteral("/resources_en.txt")));
}

} // namespace
