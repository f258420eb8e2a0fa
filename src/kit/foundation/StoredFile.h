#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace kit {

// Files kept in the data folder: written all or nothing, and an unreadable one is moved aside for
// inspection, never overwritten by the next save.
namespace StoredFile {

// Replaces the file at path with `bytes`, all or nothing: the bytes go to a temporary file beside
// it that takes the file's place only when every byte reached the disk, so a full disk leaves the
// old file whole instead of a short one. False, with the reason in `error`, when any step failed.
// Every writer of a stored file goes through here.
[[nodiscard]] bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// The same for a file only its owner may read and write (0600) from its first byte on.
[[nodiscard]] bool writeOwnerOnly(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Renames the file to "<path>.unreadable" (or "-2", "-3"... when that exists) and warns, naming
// the owner and what happens instead. Returns the new path.
QString moveAside(const QString &path, const char *owner, const char *instead);

// The JSON object stored at path: an empty object when there is no file, nothing when the file
// cannot be read as an object (it is then moved aside).
std::optional<QJsonObject> readJsonObject(const QString &path, const char *owner, const char *instead);

} // namespace StoredFile
} // namespace kit
