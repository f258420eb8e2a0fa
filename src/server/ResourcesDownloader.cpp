/*
 * Downloads a category's archive, checks and unpacks it, and records in the database that the
 * content is there. Control runs through a chain of callbacks: the server names the archive, the
 * transfer writes it to disk, a worker verifies and unpacks it, and back on the main thread
 * checkPicture polls for the category's picture before the row is set to available. One
 * ResourceError travels along the chain and is completed by the step that fails. A shared atomic
 * flag, captured when the download starts, lets the callbacks notice a cancel even after the
 * downloader has gone or begun another download.
 */
#include "server/ResourcesDownloader.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainThread.h"
#include "server/ResourceError.h"
#include "server/UserManager.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/ArchiveExtractor.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>

namespace {

const QString kStepName = QStringLiteral("downloadResource");
const QString kGenericError = QStringLiteral("DIALOGUE_MESSAGE_ERROR");

// "RESOURCES: <file>:<line> <step> <what>", the lines the support team searches for.
void logStep(int line, const QString &what)
{
    // The last two texts go in with a single arg call, so a "%1" inside an error description is
    // not taken for a placeholder.
    qInfo("%s", qPrintable(QStringLiteral("RESOURCES: %1:%2 %3 %4").arg(QFileInfo(QStringLiteral(__FILE__)).fileName()).arg(line).arg(kStepName, what)));
}

QString downloadsPath() { return Util::downloadableContentPathFor(QStringLiteral("Downloads")); }

// How the work on the downloaded data ended.
struct Outcome
{
    // The returns in verifyAndUnpack fill these members by position, so their order must stay as
    // it is.
    int errorCode = 0;  // 0: unpacked
    QVariant userInfo;
    bool stopped = false; // cancelled meanwhile: nothing more happens
};

// Checks and unpacks the archive the download wrote; runs off the main thread.
Outcome verifyAndUnpack(const DownloadedFile &file, const QString &path, const QString &serverChecksum, const std::atomic<bool> &cancelled)
{
    // Both conditions are needed: a failed write can also have size 0 and must be reported as
    // SaveFailed, not as empty data. An empty body leaves no file, so there is nothing to remove.
    if (file.written() && file.size == 0)
        return {ResourceError::FileDataEmpty, QVariant()};

    // All or nothing: a half-written archive never lies at the path.
    if (!file.written()) {
        const ResourceError::Failure failure = ResourceError::Failure::fileFailure(QStringLiteral("file"), file.fileError, file.errorString);
        logStep(__LINE__, QStringLiteral("save error: %1").arg(file.errorString));
        return {ResourceError::SaveFailed, QVariant::fromValue(failure)};
    }
    // This is the last look at the flag on the worker. A cancel during the unpacking does not
    // interrupt it; the main-thread block in downloadResource then drops the result, and the
    // category's row stays unavailable.
    if (cancelled) {
        // Nobody will unpack it.
        QFile::remove(path);
        return {0, QVariant(), true};
    }
    logStep(__LINE__, QStringLiteral("save success"));
    // Taken as the bytes arrived: no need to read the file back.
    const QString local = file.md5;
    logStep(__LINE__, QStringLiteral("checksum: %1").arg(local));

    // Compared without regard to case: the hex digits are the same in either.
    if (serverChecksum.isNull() || serverChecksum.compare(local, Qt::CaseInsensitive) != 0) {
        // A missing server checksum fails the check like a wrong one. It is kept as an invalid
        // QVariant so that the report shows "server": null beside the local value.
        const QVariantMap checksums{{QStringLiteral("server"), serverChecksum.isNull() ? QVariant() : QVariant(serverChecksum)},
                                    {QStringLiteral("local"), local}};
        logStep(__LINE__, QStringLiteral("checksum error"));
        return {ResourceError::ChecksumValidationFailed, QVariantMap{{QStringLiteral("checksums"), checksums}}};
    }
    logStep(__LINE__, QStringLiteral("checksum success"));

    // The target is the archive's own folder, so content from "Downloads/resources_de_5.zip" is
    // unpacked into "Downloads".
    const ArchiveExtractor::Result unpacked = ArchiveExtractor::extractArchive(path, QFileInfo(path).path());
    // The archive is not kept either way: its content is in place, or it can never be.
    QFile::remove(path);
    if (!unpacked.succeeded()) {
        logStep(__LINE__, QStringLiteral("unpack error: %1").arg(unpacked.description));
        // Shares its code with a failed write; the domain, "archive" here and "file" above, tells
        // the two apart in the report.
        return {ResourceError::SaveFailed,
                QVariant::fromValue(ResourceError::Failure::fileFailure(QStringLiteral("archive"), int(unpacked.failure), unpacked.description))};
    }
    return {};
}

} // namespace

// The flag exists from the start, so cancelled() and cancelDownload() can dereference it before a
// download has begun.
ResourcesDownloader::ResourcesDownloader()
    : userManager_(&UserManager::sharedManager())
    , cancelled_(std::make_shared<std::atomic<bool>>(false))
{
}

ResourcesDownloader::~ResourcesDownloader() = default;

void ResourcesDownloader::downloadResourcesForCategory(int categoryId, ProgressBlock progress, CompletionBlock completion)
{
    KIT_CHECK_MAIN_THREAD();
    currentCategoryId_ = categoryId;
    // A new flag replaces the old one instead of being reset, since clearing a shared flag would
    // bring a cancelled download's pending callbacks back to life.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancelled = cancelled_;

    // The languages of the start are the download's: its archive, folder and row.
    const int mother = int(MultiLang::getMotherLanguage());
    const int target = int(MultiLang::getTargetLanguage());
    // The row is set to unavailable before anything is fetched, so a download that fails or is
    // cancelled leaves the category marked as missing. Only checkPicture sets it to available
    // again.
    markCategory(categoryId, target, false);

    // Shared by the callbacks of this download. The fields that stay the same are filled in here;
    // the failing step adds the code and the details.
    auto resourceError = std::make_shared<ResourceError>();
    resourceError->setMotherLanguage(mother);
    resourceError->setTargetLanguage(target);
    resourceError->setType(QStringLiteral("category"));
    resourceError->setUnitId(QString::number(categoryId));

    downloadsPath();
    // The callbacks can run after the downloader is destroyed; the QPointer is then null, and they
    // skip whatever needs the object.
    QPointer<ResourcesDownloader> self(this);
    userManager_->getResourcesForCategoryWithId(
        categoryId,
        [self, categoryId, target, resourceError, cancelled, progress, completion](const QList<ResourceInfo> &resources) {
            if (!self || *cancelled)
                return;
            // An earlier attempt may have left its archive behind, for example after a checksum
            // mismatch, which verifyAndUnpack returns from without removing the file.
            const QString path = archivePathForCategory(categoryId, target);
            if (!path.isNull() && QFileInfo::exists(path))
                QFile::remove(path);
            // Only the first resource is used. For an empty list, value(0) gives a
            // default-constructed ResourceInfo where at(0) would be out of range.
            self->downloadResource(resources.value(0), resourceError, path, progress,
                                   [self, categoryId, target, resourceError, cancelled, completion](bool success) {
                                       // downloadResource reports and shows its own failures, so
                                       // this only passes the result on; doing more here would
                                       // alert twice.
                                       if (!success) {
                                           if (completion)
                                               completion(false);
                                           return;
                                       }
                                       if (self)
                                           self->checkPicture(categoryId, target, resourceError, cancelled, 0, completion);
                                   });
        },
        [cancelled, completion](const QString &messageKey, const std::optional<RequestError> &) {
            // The completion runs even after a cancel, but the alert does not. No report is sent
            // to the server, because no archive had been named yet.
            if (completion)
                completion(false);
            if (!messageKey.isNull() && !*cancelled)
                KVXUtilities::alertViewWithLocalizedMessage(messageKey)->show();
        });
}

void ResourcesDownloader::downloadResource(const ResourceInfo &resource, std::shared_ptr<ResourceError> resourceError,
                                           const QString &path, ProgressBlock progress, CompletionBlock completion)
{
    KIT_CHECK_MAIN_THREAD();
    // Reads the flag current at the call, so a new download must have installed its own before
    // calling this method.
    const std::shared_ptr<std::atomic<bool>> cancelled = cancelled_;
    QPointer<ResourcesDownloader> self(this);
    // Copied because `resource` is a reference that may be gone by the time the callbacks run.
    const QString checksum = resource.checksum();

    auto onProgress = [cancelled, progress](float fraction) {
        if (!*cancelled && progress)
            progress(fraction);
    };
    auto onError = [self, cancelled, resourceError, completion](const QString &messageKey, const std::optional<RequestError> &error) {
        // A cancelled transfer that ends in an error still completes with false, which is why this
        // comes before the flag is tested. The report and the alert are then left out.
        if (completion)
            completion(false);
        if (*cancelled)
            return;
        resourceError->setErrorCode(ResourceError::DownloadFailed);
        // Without error details the variant stays invalid, and the report's "data" becomes an
        // empty list.
        resourceError->setUserInfo(error ? QVariant::fromValue(ResourceError::Failure::fromRequestError(*error)) : QVariant());
        if (self)
            self->reportFailure(*resourceError, messageKey);
    };
    // Off the main thread: the written archive is checked and unpacked there, and the result goes
    // back to the main thread, where a cancel that came meanwhile ends it quietly.
    auto onData = [self, cancelled, resourceError, completion, path, checksum](const DownloadedFile &file) {
        // The archive is already on disk when this runs, so a cancelled download has to delete it
        // here.
        if (*cancelled) {
            QFile::remove(path);
            return;
        }
        const Outcome outcome = verifyAndUnpack(file, path, checksum, *cancelled);
        if (outcome.stopped)
            return;
        // The worker only carries `resourceError` along; it is changed inside this block, on the
        // main thread. The flag is read again because a cancel may have come during the unpacking
        // or while the block was waiting in the queue. cancelDownload runs on the same thread, so
        // it cannot slip in between this test and the completion.
        kit::DispatchQueue::main().async([self, cancelled, resourceError, completion, outcome] {
            if (*cancelled)
                return;
            if (outcome.errorCode == 0) {
                if (completion)
                    completion(true);
                return;
            }
            resourceError->setErrorCode(outcome.errorCode);
            resourceError->setUserInfo(outcome.userInfo);
            // Reporting needs the downloader, but the completion does not, so it is still called
            // when the object has gone.
            if (self)
                self->reportFailure(*resourceError, kGenericError);
            if (completion)
                completion(false);
        });
    };

    // The returned pointer may be null, and then there is nothing to cancel later. The list holds
    // QPointers, so a reply deleted elsewhere turns null instead of dangling.
    const QPointer<QNetworkReply> task = userManager_->downloadFileAtURL(resource.url(), path, onProgress, onData, onError);
    if (task)
        resourcesDownloadDataTasks_.append(task);
}

// Looks once for the picture and, if it is missing, schedules the next look with `tries` raised by
// one. It ends in one of three ways: picture found, tries used up, or cancelled, and the last
// calls no completion.
void ResourcesDownloader::checkPicture(int categoryId, int language, std::shared_ptr<ResourceError> resourceError,
                                       std::shared_ptr<std::atomic<bool>> cancelled, int tries, CompletionBlock completion)
{
    if (*cancelled)
        return;
    const QString picture = categoryPicturePath(categoryId, language);
    if (!picture.isNull() && QFileInfo::exists(picture)) {
        // Marked before the completion runs, so a caller that asks isResourcesAvailableForCategory
        // from there already gets true.
        markCategory(categoryId, language, true);
        if (completion)
            completion(true);
        return;
    }
    // Counted by tries, not by the clock: a busy main thread still gets its 100 looks.
    if (tries + 1 >= kPicturePollTries) {
        resourceError->setErrorCode(ResourceError::FileExistsCheckFailed);
        resourceError->setUserInfo(QVariant());
        reportFailure(*resourceError, kGenericError);
        if (completion)
            completion(false);
        return;
    }
    // Waiting through a timer keeps the main thread free between looks. The same flag is handed
    // on, so a cancel stops the chain at the next look.
    kit::after(
        kPicturePollInterval,
        [this, categoryId, language, resourceError, cancelled, tries, completion] {
            checkPicture(categoryId, language, resourceError, cancelled, tries + 1, completion);
        },
        this);
}

// A null message key sends the report without showing an alert.
void ResourcesDownloader::reportFailure(const ResourceError &resourceError, const QString &messageKey)
{
    userManager_->sendResourceError(&resourceError);
    if (!messageKey.isNull())
        KVXUtilities::alertViewWithLocalizedMessage(messageKey)->show();
}

void ResourcesDownloader::cancelDownload()
{
    KIT_CHECK_MAIN_THREAD();
    // The flag must be set before the tasks are cancelled: an error callback set off by the
    // cancelling then finds it set and neither reports nor alerts.
    cancelled_->store(true);
    UserManager::cancelDownloadTasks(resourcesDownloadDataTasks_);
    if (delegate_)
        delegate_->resourcesDownloadCancelledForCategory(currentCategoryId_);
}

// ---- Where and whether ----

bool ResourcesDownloader::isResourcesAvailableForCategory(int categoryId)
{
    return isResourcesAvailableForCategory(categoryId, int(MultiLang::getTargetLanguage()));
}

bool ResourcesDownloader::isResourcesAvailableForCategory(int categoryId, int language)
{
    if (isResourcesDefaultAvailableForCategory(categoryId))
        return true;
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT available FROM resources_status WHERE target_language_id = ? AND category_id = ?"),
                           {language, categoryId}});
    // A missing row and a row with available 0 both count as not downloaded.
    return !rows.isEmpty() && rows.first().value(QStringLiteral("available")).toInt() != 0;
}

bool ResourcesDownloader::isResourcesDefaultAvailableForCategory(int categoryId)
{
    return categoryId == 1 && MultiLang::getTargetLanguage() == 14;
}

// Tells whether a row exists, whatever it says: a row with available 0 gives true. markCategory
// uses this to choose between updating and inserting.
bool ResourcesDownloader::existsStatusAvailableForCategory(int categoryId, int language)
{
    return !ZivSQLiteHelper::readFromDBForUser(
                true, SQLStatement{QStringLiteral("SELECT available FROM resources_status WHERE target_language_id = ? AND category_id = ?"),
                                   {language, categoryId}})
                .isEmpty();
}

// Checking first keeps one row per language and category. For category 5 in language 3, the first
// download inserts (3, 5, 0) and its success updates that row to 1. The two statements bind their
// values in different orders.
void ResourcesDownloader::markCategory(int categoryId, int language, bool available)
{
    if (existsStatusAvailableForCategory(categoryId, language))
        ZivSQLiteHelper::executeQuery(
            SQLStatement{QStringLiteral("UPDATE resources_status SET available = ? WHERE target_language_id = ? AND category_id = ?"),
                         {int(available), language, categoryId}});
    else
        ZivSQLiteHelper::executeQuery(
            SQLStatement{QStringLiteral("INSERT INTO resources_status(target_language_id, category_id, available) VALUES (?, ?, ?)"),
                         {language, categoryId, int(available)}});
}

// Removes only the rows; files already unpacked stay on disk. Afterwards only the built-in
// category counts as available.
void ResourcesDownloader::clearResourcesStatusTable() { ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM resources_status")); }

QString ResourcesDownloader::categoryPicturePath(int categoryId, int language)
{
    const QString folder = MultiLang::getResourcePathForCategory(categoryId, language);
    // The null test keeps a missing folder from turning into the path "/images/...", and
    // checkPicture treats a null result as a picture not found.
    return folder.isNull() ? QString() : QStringLiteral("%1/images/%2").arg(folder, Util::getCategoryBackgroundNameForCategory(categoryId));
}

QString ResourcesDownloader::archivePathForCategory(int categoryId, int language)
{
    const QString tag = MultiLang::getLanguageShortDesc(language);
    if (tag.isEmpty())
        return QString();
    // Tag and id are both in the name, so the same category in two languages gets two archives:
    // tag "de" and category 5 give "resources_de_5.zip".
    return QStringLiteral("%1/resources_%2_%3.zip").arg(downloadsPath(), tag).arg(categoryId);
}
