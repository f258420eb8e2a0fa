#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Damaged copies of an archive, served in place of the real one when an archive fault is set.
namespace devserver::zipvariants {

// One entry of an archive: its name, its bytes and its Unix mode (file type and permissions).
struct Entry
{
    QByteArray name;
    QByteArray data;
    unsigned long mode = 0100644u;
    bool isSymbolicLink() const { return (mode & 0170000u) == 0120000u; }
};

// The entries of an archive, in order; nullopt (with `error`) when it cannot be read whole.
std::optional<QList<Entry>> readEntries(const QByteArray &archive, QString *error);
// An archive of the entries, each deflated and marked as made on Unix with its mode.
std::optional<QByteArray> writeEntries(const QList<Entry> &entries, QString *error);

// The first half of the archive: the central directory is gone, so an unpacker finds little or
// nothing of it.
QByteArray truncated(const QByteArray &archive);

// The archive's own entries followed by entries that lead out of the folder it is unpacked into:
// "../outside.txt", an absolute path, and a symbolic link pointing out of the folder with a file
// written through it. The same archive gives the same bytes. nullopt (with `error`) when the
// archive cannot be read.
std::optional<QByteArray> withEscapingEntries(const QByteArray &archive, QString *error);

// The archive without its category pictures ("images/category_background_<id>.jpg"): it unpacks
// well, but the app never finds the sign that the category arrived. nullopt (with `error`) when
// the archive cannot be read.
std::optional<QByteArray> withoutCategoryPictures(const QByteArray &archive, QString *error);

} // namespace devserver::zipvariants
