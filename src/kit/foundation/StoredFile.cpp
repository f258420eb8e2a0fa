#include "kit/foundation/StoredFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>

namespace kit::StoredFile {

// Runs one step unless an earlier one failed. A failure keeps the system's reason (for a failed
// buffered write the file's own error text is often only "Unknown error") and drops the temporary
// file.
template <typename Step>
bool Writer::step(Step run)
{
    if (failed())
        return false;
    errno = 0;
    if (run())
        return true;
    const int systemError = errno;
    error_ = file_.error() != QFileDevice::NoError ? file_.error() : QFileDevice::WriteError;
    errorString_ = systemError != 0 ? qt_error_string(systemError) : file_.errorString();
    cancel();
    return false;
}

Writer::Writer(const QString &path, bool ownerOnly)
    : file_(path)
{
    (void)(step([&] { return file_.open(QIODevice::WriteOnly); })
           && step([&] { return !ownerOnly || file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); }));
}

bool Writer::append(const QByteArray &piece)
{
    return step([&] { return file_.write(piece) == piece.size(); });
}

bool Writer::finish()
{
    // commit() closes the file without reporting an error of the last buffered write, and then
    // puts the short file in place: flush first.
    return step([&] { return file_.flush(); }) && step([&] { return file_.commit(); });
}

void Writer::cancel()
{
    if (!file_.isOpen())
        return;
    file_.cancelWriting();
    file_.commit(); // refused after the cancel: removes the temporary file now
}

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, QString *error, bool ownerOnly)
{
    Writer writer(path, ownerOnly);
    if (writer.append(bytes) && writer.finish())
        return true;
    if (error)
        *error = writer.errorString();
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
