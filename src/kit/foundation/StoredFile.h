#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace kit {

// Files kit keeps in the data folder: an unreadable one is moved aside for inspection, never
// overwritten by the next save.
namespace StoredFile {

// Renames the file to "<path>.unreadable" (or "-2", "-3"... when that exists) and warns, naming
// the owner and what happens instead. Returns the new path.
QString moveAside(const QString &path, const char *owner, const char *instead);

// The JSON object stored at path: an empty object when there is no file, nothing when the file
// cannot be read as an object (it is then moved aside).
std::optional<QJsonObject> readJsonObject(const QString &path, const char *owner, const char *instead);

} // namespace StoredFile
} // namespace kit
