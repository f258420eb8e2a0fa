/*
 * Turns a media folder's manifest.json into lookup tables and hands out the bytes of the files it
 * lists. load() has to run first: it fixes root_, then fills files_, and only then the categories
 * and periodic lessons, whose entries are checked against files_. Later lookups work on those
 * tables alone, while read() goes back to the disk and resolves the path again. Pointers returned
 * by the lookups point into these tables, so they hold only until the next load().
 */
#include "devserver/ContentFolder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace devserver {

namespace {

// Writes `error` without a null check, so callers must pass a real string. It is set only when
// nullopt is returned.
std::optional<QJsonObject> jsonObject(const QByteArray &bytes, QString *error)
{
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = parse.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

} // namespace

// Judges the text alone and never touches the disk; realPath() does the part that needs the file
// system. Splitting at "/" makes "a//b" and "a/" yield an empty segment, so both are refused along
// with "a/../b".
bool ContentFolder::isPlainRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) || path.contains(QChar(0)))
        return false;
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

// Gives keys a number that grows by one per day or per week, so that they can be ordered and
// compared across month and year ends. Daily and weekly numbers are on different scales and must
// not be mixed.
std::optional<qint64> ContentFolder::periodicIndex(const QString &type, const QString &key)
{
    if (type == QLatin1String("daily")) {
        static const QRegularExpression daily(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
        const QRegularExpressionMatch match = daily.match(key);
        if (!match.hasMatch())
            return std::nullopt;
        // The pattern only checks the shape: "2026-2-30" matches it but is no valid date and ends
        // as nullopt.
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
        return date.toJulianDay();
    }
    if (type == QLatin1String("weekly")) {
        static const QRegularExpression weekly(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
        const QRegularExpressionMatch match = weekly.match(key);
        if (!match.hasMatch())
            return std::nullopt;
        const int year = match.captured(1).toInt();
        const int week = match.captured(2).toInt();
        if (week < 1 || week > 53)
            return std::nullopt;
        // ISO weeks: week 1 holds 4 January; week 53 exists only in some years.
        const QDate fourth(year, 1, 4);
        // Steps back from 4 January to the Monday of week 1, then ahead by whole weeks. For
        // "2026-49", 4 January is a Sunday (7), so 1 - 7 + 7 * 48 = 330 days lead to Monday, 30
        // November 2026.
        const QDate monday = fourth.addDays(1 - fourth.dayOfWeek() + 7 * (week - 1));
        int weekYear = 0;
        // Converting back catches a week 53 the year lacks: "2025-53" lands on 29 December 2025,
        // which belongs to week 1 of 2026, so it is refused.
        if (monday.weekNumber(&weekYear) != week || weekYear != year)
            return std::nullopt;
        return monday.toJulianDay() / 7; // Julian day 0 is a Monday
    }
    return std::nullopt;
}

// A bad entry is skipped with a warning, whereas an unusable folder or manifest fails the whole
// load. Since the tables are emptied first, a failed load leaves nothing of an earlier folder
// behind.
bool ContentFolder::load(const QString &folder, QString *error)
{
    auto fail = [&](const QString &message) {
        loaded_ = false;
        problem_ = message;
        if (error)
            *error = message;
        return false;
    };
    files_.clear();
    categories_.clear();
    periodics_.clear();
    const QDir dir(folder);
    root_ = dir.canonicalPath();
    // An empty name is tested separately because QDir takes it for the current directory, which
    // would give a non-empty canonical path.
    if (folder.isEmpty() || root_.isEmpty())
        return fail(QStringLiteral("no content folder %1").arg(folder));
    QFile manifestFile(dir.filePath(QStringLiteral("manifest.json")));
    if (!manifestFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(manifestFile.fileName(), manifestFile.errorString()));
    QString parseError;
    const std::optional<QJsonObject> manifest = jsonObject(manifestFile.readAll(), &parseError);
    if (!manifest)
        return fail(QStringLiteral("%1: %2").arg(manifestFile.fileName(), parseError));

    const QJsonObject files = manifest->value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QString md5 = entry.value(QStringLiteral("md5")).toString().toLower();
        // isInside() resolves against root_, so root_ must be set before this loop. The MD5 is
        // checked for its length only, not for being hex.
        if (!isPlainRelativePath(it.key()) || md5.size() != 32 || !isInside(it.key())) {
            qWarning("devserver: manifest: left out the file entry %s", qPrintable(it.key()));
            continue;
        }
        // A missing size becomes -1, which no byte count equals, so read() will warn about such a
        // file each time it returns its bytes.
        files_.insert(it.key(), File{qint64(entry.value(QStringLiteral("size")).toDouble(-1)), md5});
    }

    for (const QJsonValue &value : manifest->value(QStringLiteral("category_resources")).toArray()) {
        const QJsonObject entry = value.toObject();
        Category category{entry.value(QStringLiteral("tag")).toString(), entry.value(QStringLiteral("language_id")).toInt(),
                          entry.value(QStringLiteral("category_id")).toInt(-1), entry.value(QStringLiteral("file")).toString()};
        // The defaults make missing numbers fail here: language_id falls back to 0 and category_id
        // to -1. A category_id of 0 is accepted.
        if (!files_.contains(category.file) || category.languageId <= 0 || category.categoryId < 0) {
            qWarning("devserver: manifest: left out the category archive %s", qPrintable(category.file));
            continue;
        }
        categories_.append(category);
    }

    for (const QJsonValue &value : manifest->value(QStringLiteral("periodic_lessons")).toArray()) {
        const QJsonObject entry = value.toObject();
        Periodic periodic{entry.value(QStringLiteral("type")).toString(), entry.value(QStringLiteral("key")).toString(), {}, {}};
        const QString replyFile = entry.value(QStringLiteral("file")).toString();
        // read() refuses names absent from files_, so an unlisted reply file ends up as an empty
        // `reply` and is left out below.
        const std::optional<QByteArray> bytes = read(replyFile);
        std::optional<QJsonObject> reply = bytes ? jsonObject(*bytes, &parseError) : std::nullopt;
        if (reply) {
            periodic.lesson = reply->value(QStringLiteral("lesson")).toObject();
            periodic.archive = reply->value(QStringLiteral("resource")).toObject().value(QStringLiteral("url")).toString();
        }
        // The sort below dereferences periodicIndex() without a test, so no entry whose type or
        // key yields nullopt may get into periodics_.
        if (!periodicIndex(periodic.type, periodic.key) || !reply || !periodic.lesson.value(QStringLiteral("quizzes")).isArray()
            || !files_.contains(periodic.archive)) {
            qWarning("devserver: manifest: left out the periodic lesson %s", qPrintable(replyFile));
            continue;
        }
        periodics_.append(periodic);
    }
    // Sorted by type first, then by number rather than by key text: "2026-12-2" comes before
    // "2026-12-10", which a string comparison would reverse. prepared() relies on this order.
    std::sort(periodics_.begin(), periodics_.end(), [](const Periodic &a, const Periodic &b) {
        return std::pair(a.type, *periodicIndex(a.type, a.key)) < std::pair(b.type, *periodicIndex(b.type, b.key));
    });
    loaded_ = true;
    problem_.clear();
    return true;
}

const ContentFolder::File *ContentFolder::file(const QString &relativePath) const
{
    const auto found = files_.constFind(relativePath);
    return found == files_.constEnd() ? nullptr : &found.value();
}

QString ContentFolder::realPath(const QString &relativePath) const
{
    // The real place of the file, links resolved, must lie inside the folder.
    const QString real = QFileInfo(QDir(root_).filePath(relativePath)).canonicalFilePath();
    // The added "/" keeps a sibling out: with root "/srv/content", the file
    // "/srv/content-old/a.zip" shares the bare prefix but does not lie in the folder. Directories
    // are refused as well.
    if (root_.isEmpty() || real.isEmpty() || !real.startsWith(root_ + QLatin1Char('/')) || !QFileInfo(real).isFile())
        return QString();
    return real;
}

bool ContentFolder::isInside(const QString &relativePath) const { return !realPath(relativePath).isEmpty(); }

std::optional<QByteArray> ContentFolder::read(const QString &relativePath) const
{
    if (!isPlainRelativePath(relativePath) || !files_.contains(relativePath))
        return std::nullopt;
    // Checked again at every read: the folder may have changed since it was loaded.
    const QString real = realPath(relativePath);
    if (real.isEmpty()) {
        qWarning("devserver: %s: missing or outside the content folder", qPrintable(relativePath));
        return std::nullopt;
    }
    // Opens the resolved path that was just checked, not the listed one.
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("devserver: %s: %s", qPrintable(relativePath), qPrintable(file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // A size mismatch is only logged; the bytes are returned as they are now on disk.
    if (bytes.size() != files_.value(relativePath).size)
        qWarning("devserver: %s: %lld bytes where the manifest says %lld: the folder changed after its manifest was written",
                 qPrintable(relativePath), qlonglong(bytes.size()), qlonglong(files_.value(relativePath).size));
    return bytes;
}

// Compares the MD5 exactly, and load() stored it in lower case, so the caller has to pass lower
// case too. If several listed archives share name and MD5, the hash's order decides which one is
// returned.
QString ContentFolder::archiveWithMd5(const QString &md5, const QString &fileName) const
{
    for (auto it = files_.constBegin(); it != files_.constEnd(); ++it) {
        if (it.value().md5 == md5 && it.key().endsWith(QLatin1String(".zip")) && QFileInfo(it.key()).fileName() == fileName)
            return it.key();
    }
    return QString();
}

QStringList ContentFolder::archiveFolders() const
{
    QStringList folders;
    for (auto it = files_.constBegin(); it != files_.constEnd(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(QLatin1Char('/'));
        // An archive at the top of the folder has no slash (-1) and adds no folder;
        // "periodic/daily/a.zip" adds "periodic/daily".
        if (it.key().endsWith(QLatin1String(".zip")) && slash > 0 && !folders.contains(it.key().left(slash)))
            folders.append(it.key().left(slash));
    }
    // QHash iterates in no fixed order, so sorting is what makes the result repeatable.
    folders.sort();
    return folders;
}

// If the manifest repeats a language and category, the entry listed first wins.
const ContentFolder::Category *ContentFolder::category(int languageId, int categoryId) const
{
    for (const Category &category : categories_) {
        if (category.languageId == languageId && category.categoryId == categoryId)
            return &category;
    }
    return nullptr;
}

// Matches the key as text, not by its date: "2026-12-01" does not find a lesson stored under
// "2026-12-1".
const ContentFolder::Periodic *ContentFolder::periodic(const QString &type, const QString &key) const
{
    for (const Periodic &periodic : periodics_) {
        if (periodic.type == type && periodic.key == key)
            return &periodic;
    }
    return nullptr;
}

QList<const ContentFolder::Periodic *> ContentFolder::prepared(const QString &type) const
{
    QList<const Periodic *> found;
    for (const Periodic &periodic : periodics_) {
        if (periodic.type == type)
            found.append(&periodic);
    }
    return found;
}

} // namespace devserver
