#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QJsonObject>
#include <QSaveFile>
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

// A stored file written piece by piece (a download as it arrives), all or nothing as write() is:
// the pieces go to a temporary file beside the path that takes its place only when finish()
// found every byte on the disk. After the first failure every call fails; a failed or unfinished
// writer removes its temporary file and leaves the path as it was.
class Writer
{
public:
    explicit Writer(const QString &path, bool ownerOnly = false);
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    [[nodiscard]] bool append(const QByteArray &piece);
    // Puts the file in place. False when any piece or this last step failed.
    [[nodiscard]] bool finish();
    // Gives up: the temporary file goes, the path stays as it was.
    void cancel();

    bool failed() const { return error_ != QFileDevice::NoError; }
    // The first failure: its kind, and the system's reason for it.
    QFileDevice::FileError error() const { return error_; }
    QString errorString() const { return errorString_; }

private:
    template <typename Step> bool step(Step run);

    QSaveFile file_;
    QFileDevice::FileError error_ = QFileDevice::NoError;
    QString errorString_;
};

// Renames the file to "<path>.unreadable" (or "-2", "-3"... when that exists) and warns, naming
// the owner and what happens instead. Returns the new path.
QString moveAside(const QString &path, const char *owner, const char *instead);

// The JSON object stored at path: an empty object when there is no file, nothing when the file
// cannot be read as an object (it is then moved aside).
std::optional<QJsonObject> readJsonObject(const QString &path, const char *owner, const char *instead);

} // namespace StoredFile
} // namespace kit
