#pragma once

#include <QString>

// Unpacks downloaded zip archives (category resources, periodic lessons, the brain map's
// pictures) without trusting them: every entry must stay inside the destination and be a plain
// file or folder, every step of the unpacker must succeed, and only then do the files move into
// place. A damaged or hostile archive leaves the destination as it was. Safe on any thread.
class ArchiveExtractor
{
public:
    enum class Failure {
        None,
        CannotOpen,   // not a zip archive, or cut short so its directory is gone
        UnsafeEntry,  // an absolute path, a drive, "..", a link, or a name leading out
        DamagedEntry, // an entry that does not read back whole (bad data, wrong checksum)
        CannotWrite,  // the temporary copy could not be written
        CannotMove,   // a file could not be put in its place
    };

    struct Result
    {
        Failure failure = Failure::None;
        QString description; // for people and reports; empty on success
        bool succeeded() const { return failure == Failure::None; }
    };

    // Unpacks every entry of `archivePath` under `destination` (made when missing), replacing
    // files of the same name. The entries are first written into a temporary folder inside the
    // destination, which is removed afterwards in every case.
    [[nodiscard]] static Result extractArchive(const QString &archivePath, const QString &destination);

    // Removes the temporary folders that unpacks into `destination` left when they were cut short
    // (the process was killed); the folder of an unpack running now in this process stays.
    static void removeLeftovers(const QString &destination);

    // Whether an entry name may be unpacked: relative, no drive, no backslash, no ".." part.
    static bool isSafeEntryName(const QString &name);
};
