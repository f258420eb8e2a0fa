#pragma once

#include "store/ResourceInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QNetworkReply;
class ResourceError;
class UserManager;

// Hears that a download was cancelled (the home screen).
class ResourcesDownloaderDelegate
{
public:
    virtual ~ResourcesDownloaderDelegate() = default;
    virtual void resourcesDownloadCancelledForCategory(int categoryId) = 0;
};

// Fetches a category's pictures and audio: asks the server where the archive lies, downloads it
// with progress, checks its MD5, unpacks it under "Downloads" and records per target language and
// category that the resources are there ("resources_status"). Each failure after the server named
// the archive is reported once ("data/resource-error") and shown once; the completion then says
// NO. Owned by the screen that starts a download, one download at a time. Progress, completions
// and alerts run on the main thread; the write, the checksum and the unpacking on the background
// queue.
class ResourcesDownloader : public QObject
{
    Q_OBJECT
public:
    using ProgressBlock = std::function<void(float fraction)>;
    using CompletionBlock = std::function<void(bool success)>;

    ResourcesDownloader();
    ~ResourcesDownloader() override;

    ResourcesDownloaderDelegate *delegate() const { return delegate_; }
    void setDelegate(ResourcesDownloaderDelegate *delegate) { delegate_ = delegate; }
    UserManager &userManager() const { return *userManager_; }
    int currentCategoryId() const { return currentCategoryId_; }
    // Set by a cancel, cleared when a download starts.
    bool cancelled() const { return cancelled_->load(); }
    // The file downloads started and not cancelled.
    QList<QPointer<QNetworkReply>> resourcesDownloadDataTasks() const { return resourcesDownloadDataTasks_; }

    // Downloads the category's resources in the current target language (the language and its
    // folders are fixed when the download starts).
    void downloadResourcesForCategory(int categoryId, ProgressBlock progress, CompletionBlock completion);
    // Stops the download: no progress, report or alert follows. A download still running ends
    // with the completion NO; one whose data had arrived ends without a completion. The delegate
    // hears of it.
    void cancelDownload();

    // The download step: fetches `resource` into `path`, checks it and unpacks it under
    // "Downloads"; reports a failure through `resourceError`. The completion runs on the main
    // thread (never after a cancel that came once the data arrived).
    void downloadResource(const ResourceInfo &resource, std::shared_ptr<ResourceError> resourceError, const QString &path,
                          ProgressBlock progress, CompletionBlock completion);

    // Whether a category's resources are on the device: the built-in one, or its row says so.
    static bool isResourcesAvailableForCategory(int categoryId);
    static bool isResourcesAvailableForCategory(int categoryId, int language);
    // Category 1 while the target language is 14: its content ships with the app.
    static bool isResourcesDefaultAvailableForCategory(int categoryId);
    static bool existsStatusAvailableForCategory(int categoryId, int language);
    static void markCategory(int categoryId, int language, bool available);
    // Every category of every language must be downloaded again (after an app update).
    static void clearResourcesStatusTable();

    // The picture whose presence shows that a category's content arrived; null when the
    // category has no download folder in that language.
    static QString categoryPicturePath(int categoryId, int language);
    // "Downloads/resources_<tag>_<id>.zip"; null for a language without a tag.
    static QString archivePathForCategory(int categoryId, int language);

    // The picture is looked for every 0.05 s, at most 100 times.
    static constexpr double kPicturePollInterval = 0.05;
    static constexpr int kPicturePollTries = 100;

private:
    // After a good download: waits for the category's picture, then marks the category available
    // in `language`.
    void checkPicture(int categoryId, int language, std::shared_ptr<ResourceError> resourceError,
                      std::shared_ptr<std::atomic<bool>> cancelled, int tries, CompletionBlock completion);
    // One report to the server and one alert for a failure.
    void reportFailure(const ResourceError &resourceError, const QString &messageKey);

    ResourcesDownloaderDelegate *delegate_ = nullptr; // not owned
    UserManager *userManager_;
    QList<QPointer<QNetworkReply>> resourcesDownloadDataTasks_;
    // One flag per download: the worker of an earlier download keeps reading its own.
    std::shared_ptr<std::atomic<bool>> cancelled_;
    int currentCategoryId_ = 0;
};
