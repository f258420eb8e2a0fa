#include "kit/foundation/StoredFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>

namespace kit::StoredFile {

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, QString *error, bool ownerOnly)
{
    QSaveFile file(path);
    // Each step keeps the system's reason: for a failed buffered write the file's own error text
    // is often only "Unknown error".
    int systemError = 0;
    const auto step = [&](const auto &run) {
        errno = 0;
        const bool ok = run();
        if (!ok)
            systemError = errno;
        return ok;
    };
    // commit() closes the file without reporting an error of the last buffered write, and then
    // puts the short file in place: flush first, and drop the temporary file on any failure.
    const auto restrict = [&] { return !ownerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); };
    if (step([&] { return file.open(QIODevice::WriteOnly); }) && step(restrict) && step([&] { return file.write(bytes) == bytes.size(); })
        && step([&] { return file.flush(); }) && step([&] { return file.commit(); }))
        return true;
    if (error)
        *error = systemError != 0 ? qt_error_string(systemError) : file.errorString();
    if (file.isOpen())
        file.cancelWriting();
    return false;
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, QString *error) { return writeFile(path, bytes, error, false); }

bool writeOwnerOnly(const QString &path, const QByteArray &bytes, QString *error) { return writeFile(path, bytes, error, true); }

QString moveAside(const QString &path, const char *owner, const char *instead)
{
    QString aside = path + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-%1").arg(n);
    QFile::rename(path, aside);
    qWarning("%s: %s is unreadable; moved to %s, %s", owner, qPrintable(path), qPrintable(aside), instead);
    return aside;
}

std::optional<QJsonObject> readJsonObject(const QString &path, const char *owner, const char *instead)
{
    QFile file(path);
    if (!file.exists())
        return QJsonObject();
    const QJsonDocument document = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
    file.close();
    if (!document.isObject()) {
        moveAside(path, owner, instead);
        return std::nullopt;
    }
    return document.object();
}

} // namespace kit::StoredFile
