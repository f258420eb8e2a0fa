#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Damaged copies of an archive, served in place of the real one when an archive fault is set.
namespace devserver::zipvariants {

// The first half of the archive: the central directory is gone, so an unpacker finds little or
// nothing of it.
QByteArray truncated(const QByteArray &archive);

// The archive's own entries followed by entries that lead out of the folder it is unpacked into:
// "../outside.txt", an absolute path, and a symbolic link pointing out of the folder with a file
// written through it. The same archive gives the same bytes. nullopt (with `error`) when the
// archive cannot be read.
std::optional<QByteArray> withEscapingEntries(const QByteArray &archive, QString *error);

} // namespace devserver::zipvariants
