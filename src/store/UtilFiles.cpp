// Util: paths and files in the documents and caches folders, saved images.

#include "store/Util.h"

#include "store/ArchiveExtractor.h"
#include "store/UtilSupport.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/StoredFile.h"
#include "kit/views/View.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using UtilSupport::logLine;

// ---- Files ----

void Util::deleteFile(const QString &path)
{
    const bool exists = QFileInfo::exists(path);
    logLine(QStringLiteral("Path to file: %1").arg(path));
    logLine(QStringLiteral("File exists: %1").arg(int(exists)));
    logLine(QStringLiteral("Is deletable file at path: %1").arg(int(exists && QFileInfo(QFileInfo(path).absolutePath()).isWritable())));
    if (!exists)
        return;
    QFile file(path);
    if (!file.remove())
        logLine(QStringLiteral("%1:%2: Error: %3").arg(QStringLiteral("Util"), QStringLiteral("deleteFile:"), file.errorString()));
}

QString Util::downloadableContentPathFor(const QString &name)
{
    const QString documents = kit::AppPaths::documentsDirectory();
    if (documents.isEmpty()) {
        logFlurryEventFromMethod(QStringLiteral("downloadableContentPathFor:"), QStringLiteral("Util"));
        return QString();
    }
    const QString path = documents + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(path))
            logLine(QStringLiteral("%1:%2: Error: Unable to create directory: %3")
                        .arg(QStringLiteral("Util"), QStringLiteral("downloadableContentPathFor:"), path));
        if (!addSkipBackupAttributeToItemAtURL(path))
            logLine(QStringLiteral("%1:%2: Error: Unable to exclude directory from backup: %3")
                        .arg(QStringLiteral("Util"), QStringLiteral("downloadableContentPathFor:"), path));
    }
    return path;
}

QString Util::getDocumentPath(const QString &name)
{
    const QString documents = kit::AppPaths::documentsDirectory();
    if (documents.isEmpty()) {
        logFlurryEventFromMethod(QStringLiteral("getDocumentPath:"), QStringLiteral("Util"));
        return QString();
    }
    return documents + QLatin1Char('/') + name;
}

void Util::removeFilesOfInterruptedWork()
{
    const QString documents = kit::AppPaths::documentsDirectory();
    if (documents.isEmpty())
        return;
    // The folders archives are unpacked into: the categories' downloads and the periodic lesson.
    for (const char *folder : {"Downloads", "DailyLesson"})
        ArchiveExtractor::removeLeftovers(documents + QLatin1Char('/') + QLatin1String(folder));
    // The brain map (BrainMapView) writes its archive beside the documents, unpacks it into a
    // "BrainMapGIF.partial-<uuid>" folder, renames that to "BrainMapGIF" and deletes the archive:
    // anything of it still there was cut short. Each cut-short run leaves a folder of its own.
    // A category's archive (in "Downloads") is not touched: one that failed its checksum stays
    // until the category is downloaded again. At a sign-out this may take the files of a map
    // unpacking right then: its install fails and the next map downloads it again.
    const QFileInfoList brainMap = QDir(documents).entryInfoList(
        {QStringLiteral("BrainMapGIF.partial-*"), QStringLiteral("brain_map_1.zip"), QStringLiteral("brain_map_ipad_1.zip")},
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &left : brainMap) {
        const bool removed = left.isDir() ? QDir(left.absoluteFilePath()).removeRecursively() : QFile::remove(left.absoluteFilePath());
        if (removed)
            logLine(QStringLiteral("FILES: removed %1, left by the brain map's unpack that was cut short").arg(left.absoluteFilePath()));
        else
            qWarning("FILES: cannot remove %s, left by the brain map's unpack that was cut short", qPrintable(left.absoluteFilePath()));
    }
    // The recorder writes CAF, and a recording that is kept is converted to MP3 and its CAF file
    // deleted: one still there was cut short (a cancelled press, a killed conversion).
    for (const QFileInfo &recording : QDir(documents).entryInfoList({QStringLiteral("*.caf")}, QDir::Files)) {
        if (QFile::remove(recording.absoluteFilePath()))
            logLine(QStringLiteral("FILES: removed %1, a recording never converted").arg(recording.absoluteFilePath()));
    }
}

QString Util::getBlurredImagesPath()
{
    const QString path = QStringLiteral("%1/%2").arg(kit::AppPaths::documentsDirectory(), QStringLiteral("BlurredImages"));
    if (!QFileInfo::exists(path) && QDir().mkdir(path))
        addSkipBackupAttributeToItemAtURL(path);
    return path;
}

QString Util::getBlurredImagePathForCategory(int category)
{
    return QStringLiteral("%1/blurred_category_background_%2.jpg").arg(getBlurredImagesPath()).arg(category);
}

QString Util::getCommonBlurredImagePathForCategory(int category)
{
    return QStringLiteral("%1/blurred_conversation_background_%2.jpg").arg(getBlurredImagesPath()).arg(category);
}

QString Util::getBlurredImagePathForChatBotWithId(int chatBotId, bool light)
{
    return QStringLiteral("%1/blurred_chat_bot_background%2_%3.jpg")
        .arg(getBlurredImagesPath(), light ? QStringLiteral("_light") : QString())
        .arg(chatBotId);
}

bool Util::existsBlurredImageForCategory(int category) { return QFileInfo::exists(getBlurredImagePathForCategory(category)); }
bool Util::existsBlurredImageForConversation(int category) { return QFileInfo::exists(getBlurredImagePathForConversationInCategory(category)); }
bool Util::existsBlurredImageForVocabulary(int category) { return QFileInfo::exists(getBlurredImagePathForVocabularyInCategory(category)); }
bool Util::existsBlurredImageForChatBotWithId(int chatBotId, bool light)
{
    return QFileInfo::exists(getBlurredImagePathForChatBotWithId(chatBotId, light));
}

bool Util::addSkipBackupAttributeToItemAtURL(const QString &path) { return kit::AppPaths::excludeFromBackup(path); }

QString Util::getCachePathForFile(const QString &name) { return kit::AppPaths::cachesDirectory() + QLatin1Char('/') + name; }

bool Util::saveImage(const QImage &image, const QString &path)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    QString error;
    if (kit::StoredFile::write(path, png, &error))
        return true;
    qWarning("Util: cannot write %s: %s", qPrintable(path), qPrintable(error));
    return false;
}

bool Util::saveImageToCache(const QImage &image, const QString &name) { return saveImage(image, getCachePathForFile(name)); }

QImage Util::getScreenshotOfView(const kit::View *view)
{
    return view ? view->renderImage(kit::Device::scale()) : QImage();
}
