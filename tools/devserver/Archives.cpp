// The archives of the content folder: the replies that name them (category resources, periodic
// lessons) and the files themselves, with the archive faults.
//
// Faults are keyed on the path of the request that first sees them. For category and periodic
// archives that is the resource request ("/v1/ios/resources/category/3"): "wrong-md5" and
// "upper-case-md5" change the checksum of the reply; "truncated-archive" and "zip-slip" make the
// reply name a damaged copy under /faulted/ with that copy's checksum, so the app's checksum test
// passes and its unpacker meets the damage. The copy stays downloadable, so a retried download of
// the same address gets the same bytes. "missing-picture" does the same with a copy that lacks the
// category's picture. The brain map's archives come without a reply: for them (and
// for any archive downloaded by its own path) "truncated-archive" and "zip-slip" are keyed on the
// file's path and change the bytes served.

#include "devserver/ContentFolder.h"
#include "devserver/ContentParts.h"
#include "devserver/Server.h"
#include "devserver/ZipVariants.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutex>

#include <memory>

namespace devserver {

namespace {

const QStringList kReplyFaults = {QStringLiteral("wrong-md5"), QStringLiteral("upper-case-md5"), QStringLiteral("truncated-archive"),
                                  QStringLiteral("zip-slip"), QStringLiteral("missing-picture")};
const QStringList kFileFaults = {QStringLiteral("truncated-archive"), QStringLiteral("zip-slip"), QStringLiteral("missing-picture")};

QString md5Hex(const QByteArray &bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()); }

QJsonArray messages(const QString &message) { return QJsonArray{message}; }

struct Archives
{
    ContentFolder folder;
    QMutex lock;
    QHash<QString, QByteArray> damaged; // "<fault> <archive>" -> the damaged copy

    // The damaged copy of an archive for a fault; made once, so its checksum holds for every
    // download of it.
    std::optional<QByteArray> damagedCopy(const QString &fault, const QString &archive)
    {
        QMutexLocker locker(&lock);
        const QString key = fault + QLatin1Char(' ') + archive;
        if (const auto found = damaged.constFind(key); found != damaged.constEnd())
            return found.value();
        const std::optional<QByteArray> original = folder.read(archive);
        if (!original)
            return std::nullopt;
        std::optional<QByteArray> copy;
        if (fault == QLatin1String("truncated-archive")) {
            copy = zipvariants::truncated(*original);
        } else {
            QString error;
            copy = fault == QLatin1String("zip-slip") ? zipvariants::withEscapingEntries(*original, &error)
                                                      : zipvariants::withoutCategoryPictures(*original, &error);
            if (!copy)
                qWarning("devserver: %s: cannot make the archive for %s: %s", qPrintable(archive), qPrintable(fault), qPrintable(error));
        }
        if (copy)
            damaged.insert(key, *copy);
        return copy;
    }
};

// {"checksum", "url"} of an archive, or of its damaged copy when a fault is set for the request.
std::optional<QJsonObject> resourceOf(Server &server, Archives &archives, const Request &request, const QString &archive)
{
    const ContentFolder::File *file = archives.folder.file(archive);
    if (!file)
        return std::nullopt;
    QString checksum = file->md5;
    QString url = server.baseUrl() + QLatin1Char('/') + archive;
    const QString fault = server.faults().takeAny(request.path, kReplyFaults);
    if (fault == QLatin1String("wrong-md5")) {
        checksum = md5Hex(checksum.toLatin1());
    } else if (fault == QLatin1String("upper-case-md5")) {
        checksum = checksum.toUpper();
    } else if (!fault.isEmpty()) {
        const std::optional<QByteArray> copy = archives.damagedCopy(fault, archive);
        if (!copy)
            return std::nullopt;
        checksum = md5Hex(*copy);
        url = QStringLiteral("%1/faulted/%2/%3/%4").arg(server.baseUrl(), fault, file->md5, QFileInfo(archive).fileName());
    }
    if (!fault.isEmpty())
        qInfo("devserver: %s: fault %s on %s", qPrintable(request.path), qPrintable(fault), qPrintable(archive));
    return QJsonObject{{QStringLiteral("checksum"), checksum}, {QStringLiteral("url"), url}};
}

Reply noContent(const Archives &archives, const Request &request)
{
    qWarning("devserver: %s: no content: %s", qPrintable(request.path), qPrintable(archives.folder.problem()));
    return Reply::error(404, QStringLiteral("no content: %1").arg(archives.folder.problem()));
}

// The lesson id the app keeps for a key: the date as yyyymmdd, the week as yyyyww.
qint64 databaseIdOfKey(const QString &type, const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    if (type == QLatin1String("daily"))
        return parts.value(0).toLongLong() * 10000 + parts.value(1).toLongLong() * 100 + parts.value(2).toLongLong();
    return parts.value(0).toLongLong() * 100 + parts.value(1).toLongLong();
}

Reply categoryResource(Server &server, Archives &archives, Request &request)
{
    if (!archives.folder.isLoaded())
        return noContent(archives, request);
    bool idOk = false;
    const int categoryId = request.captures.value(0).toInt(&idOk);
    bool targetOk = false;
    const int target = request.query.queryItemValue(QStringLiteral("target")).toInt(&targetOk);
    if (!idOk || !targetOk) {
        qInfo("devserver: %s: the category id or \"target\" is not a number", qPrintable(request.path));
        return Reply::errors(400, {{idOk ? QStringLiteral("target") : QStringLiteral("id"), messages(QStringLiteral("not a number"))}});
    }
    const ContentFolder::Category *category = archives.folder.category(target, categoryId);
    if (!category) {
        qInfo("devserver: %s: no archive of category %d for language %d", qPrintable(request.path), categoryId, target);
        return Reply::notFound();
    }
    const std::optional<QJsonObject> resource = resourceOf(server, archives, request, category->file);
    if (!resource)
        return Reply::error(500, QStringLiteral("the archive cannot be read"));
    return Reply::json({{QStringLiteral("resource"), *resource}});
}

Reply periodicLesson(Server &server, Archives &archives, Request &request)
{
    const QString type = request.captures.value(0);
    const QString key = request.captures.value(1);
    if (type != QLatin1String("daily") && type != QLatin1String("weekly"))
        return Reply::notFound();
    if (!archives.folder.isLoaded())
        return noContent(archives, request);
    const ContentFolder::Periodic *periodic = archives.folder.periodic(type, key);
    QJsonObject lesson;
    if (periodic) {
        lesson = periodic->lesson;
    } else {
        // A date without a lesson of its own gets one of the prepared ones, by its day (week)
        // index, so that every date has a lesson and neighbouring dates differ.
        const std::optional<qint64> index = ContentFolder::periodicIndex(type, key);
        if (!index) {
            qInfo("devserver: %s: the key names no date", qPrintable(request.path));
            return Reply::errors(400, {{QStringLiteral("key"), messages(QStringLiteral("names no date"))}});
        }
        const QList<const ContentFolder::Periodic *> prepared = archives.folder.prepared(type);
        if (prepared.isEmpty()) {
            qWarning("devserver: %s: the content folder has no %s lessons", qPrintable(request.path), qPrintable(type));
            return Reply::notFound();
        }
        const qint64 count = prepared.size();
        periodic = prepared.at(((*index % count) + count) % count);
        lesson = periodic->lesson;
        lesson.insert(QStringLiteral("database_id"), databaseIdOfKey(type, key));
    }
    const std::optional<QJsonObject> resource = resourceOf(server, archives, request, periodic->archive);
    if (!resource)
        return Reply::error(500, QStringLiteral("the archive cannot be read"));
    QJsonObject reply{{QStringLiteral("lesson"), lesson}, {QStringLiteral("resource"), *resource}};
    // A test's own version of the lesson: members set on it, and whole members left out.
    if (const Faults::Taken altered = server.faults().takeFirst(request.path, {QStringLiteral("altered-lesson")}); !altered.kind.isEmpty()) {
        const QJsonObject changes = altered.options.value(QStringLiteral("lesson")).toObject();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            lesson.insert(it.key(), it.value());
        reply.insert(QStringLiteral("lesson"), lesson);
        QJsonObject changedResource = *resource;
        const QJsonObject resourceChanges = altered.options.value(QStringLiteral("resource")).toObject();
        for (auto it = resourceChanges.begin(); it != resourceChanges.end(); ++it)
            changedResource.insert(it.key(), it.value());
        reply.insert(QStringLiteral("resource"), changedResource);
        for (const QJsonValue &member : altered.options.value(QStringLiteral("omit")).toArray())
            reply.remove(member.toString());
        qInfo("devserver: %s: fault altered-lesson", qPrintable(request.path));
    }
    return Reply::json(reply);
}

Reply archiveFile(Server &server, Archives &archives, const Request &request, const QString &archive)
{
    if (!archive.endsWith(QLatin1String(".zip")) || !archives.folder.file(archive)) {
        qInfo("devserver: %s: no such archive", qPrintable(request.path));
        return Reply::notFound();
    }
    const QString fault = server.faults().takeAny(request.path, kFileFaults);
    if (!fault.isEmpty())
        qInfo("devserver: %s: fault %s", qPrintable(request.path), qPrintable(fault));
    const std::optional<QByteArray> bytes = fault.isEmpty() ? archives.folder.read(archive) : archives.damagedCopy(fault, archive);
    if (!bytes)
        return Reply::notFound();
    return Reply::bytes(*bytes, "application/zip");
}

} // namespace

void installArchives(Server &server)
{
    auto archives = std::make_shared<Archives>();
    QString problem;
    if (!archives->folder.load(server.options().contentDir, &problem))
        qWarning("devserver: content: %s; archive requests get 404", qPrintable(problem));

    Router &router = server.router();
    router.add("GET", QStringLiteral("/v1/ios/resources/category/{id}"), Access::Basic,
               [&server, archives](Request &request) { return categoryResource(server, *archives, request); });
    router.add("GET", QStringLiteral("/v1/ios/resources/periodic-lesson/{type}/{key}"), Access::Basic,
               [&server, archives](Request &request) { return periodicLesson(server, *archives, request); });

    // The archives by the paths the replies name (and the brain map's, which the app builds itself).
    for (const QString &folder : archives->folder.archiveFolders()) {
        if (folder.contains(QLatin1Char('{')) || folder.contains(QLatin1Char('}')))
            continue;
        router.add("GET", QStringLiteral("/%1/{file}").arg(folder), Access::Open, [&server, archives, folder](Request &request) {
            return archiveFile(server, *archives, request, folder + QLatin1Char('/') + request.captures.value(0));
        });
    }
    router.add("GET", QStringLiteral("/faulted/{fault}/{md5}/{file}"), Access::Open, [archives](Request &request) {
        const QString fault = request.captures.value(0);
        const QString archive = archives->folder.archiveWithMd5(request.captures.value(1), request.captures.value(2));
        if (!kFileFaults.contains(fault) || archive.isEmpty())
            return Reply::notFound();
        const std::optional<QByteArray> bytes = archives->damagedCopy(fault, archive);
        return bytes ? Reply::bytes(*bytes, "application/zip") : Reply::notFound();
    });
}

} // namespace devserver
