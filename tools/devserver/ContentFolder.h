#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace devserver {

// The folder the media builder fills (build/server/ by default), as its manifest.json describes
// it: every file with its size and MD5, the category archives by target language and category, and
// the prepared periodic lesson replies. Only files the manifest lists are ever read, and only when
// they resolve inside the folder: a listed path with "..", an absolute path or a symbolic link
// leading out of the folder is refused.
class ContentFolder
{
public:
    struct File
    {
        qint64 size = 0;
        QString md5; // lower-case hex, as the manifest gives it
    };
    struct Category
    {
        QString tag;
        int languageId = 0;
        int categoryId = 0;
        QString file;
    };
    struct Periodic
    {
        QString type; // "daily" or "weekly"
        QString key;  // "2026-12-1", "2026-49"
        QJsonObject lesson;
        QString archive; // the reply's archive, relative to the folder
    };

    // Reads manifest.json and the periodic replies it names. Files that are missing, lie outside
    // the folder or have no plain relative path are left out with a warning, and so are entries
    // naming a file that is not listed.
    bool load(const QString &folder, QString *error);
    bool isLoaded() const { return loaded_; }
    QString problem() const { return problem_; }

    const File *file(const QString &relativePath) const;
    // The bytes of a listed file; nullopt when it is not listed, missing or resolves outside.
    std::optional<QByteArray> read(const QString &relativePath) const;
    // The listed archive (".zip") with this MD5 and file name; empty when there is none.
    QString archiveWithMd5(const QString &md5, const QString &fileName) const;
    // The folders that hold listed archives ("resources", "periodic/daily", ...).
    QStringList archiveFolders() const;

    const Category *category(int languageId, int categoryId) const;
    const Periodic *periodic(const QString &type, const QString &key) const;
    // The prepared lessons of a type, in the order of their keys' dates.
    QList<const Periodic *> prepared(const QString &type) const;

    // "a/b.zip": relative, no empty, "." or ".." segment, no backslash.
    static bool isPlainRelativePath(const QString &path);
    // The day a daily key names ("y-M-d") as its Julian day, or the ISO week a weekly key names
    // ("yyyy-ww") as the Julian day of its Monday divided by 7; nullopt for a key naming no date.
    static std::optional<qint64> periodicIndex(const QString &type, const QString &key);

private:
    // The canonical path of a file inside the folder; empty when missing or outside.
    QString realPath(const QString &relativePath) const;
    bool isInside(const QString &relativePath) const;

    bool loaded_ = false;
    QString problem_ = QStringLiteral("no content folder was read");
    QString root_; // canonical path of the folder
    QHash<QString, File> files_;
    QList<Category> categories_;
    QList<Periodic> periodics_;
};

} // namespace devserver
