#include "kit/foundation/StoredFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace kit::StoredFile {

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
