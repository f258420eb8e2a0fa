// Content look-ups, file downloads and reports of the user manager: the dictionary, the resource
// archives of categories and periodic lessons, any file by address, the maker's other apps, bug
// reports and failed downloads.
#include "server/UserManager.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/StoredFile.h"
#include "lesson/records/LessonDictionaryWord.h"
#include "server/Deployment.h"
#include "server/ResourceError.h"
#include "server/UserManagerSupport.h"
#include "settings/records/BugReport.h"
#include "store/AppInfo.h"
#include "store/BaseJSONAdapter.h"
#include "store/MultiLang.h"
#include "store/ResourceInfo.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

using UserManagerSupport::kGenericError;
using UserManagerSupport::kNoInternet;
using UserManagerSupport::logLine;

QString textOrNull(const QJsonValue &value) { return value.isString() ? value.toString() : QString(); }

// The archive a resources reply names; missing members stay null (the download then fails).
ResourceInfo resourceInfoFrom(const QJsonObject &reply)
{
    const QJsonObject resource = reply.value(QStringLiteral("resource")).toObject();
    ResourceInfo info;
    info.setChecksum(textOrNull(resource.value(QStringLiteral("checksum"))));
    info.setUrl(textOrNull(resource.value(QStringLiteral("url"))));
    return info;
}

bool isWholeNumber(const QJsonValue &value) { return value.isDouble() && value.toDouble() == double(value.toInteger()); }

// A periodic lesson the app can store and play: a lesson with its server id and at least one
// quiz, each naming its word and exercise type by number, other words as numbers or null, and the
// archive's resource object. Anything else is a failed request: nothing is stored.
bool isPlayablePeriodicLesson(const QJsonObject &reply)
{
    const QJsonValue lesson = reply.value(QStringLiteral("lesson"));
    if (!lesson.isObject() || !reply.value(QStringLiteral("resource")).isObject())
        return false;
    if (!isWholeNumber(lesson.toObject().value(QStringLiteral("database_id"))))
        return false;
    const QJsonValue quizzes = lesson.toObject().value(QStringLiteral("quizzes"));
    if (!quizzes.isArray() || quizzes.toArray().isEmpty())
        return false;
    for (const QJsonValue &value : quizzes.toArray()) {
        const QJsonObject quiz = value.toObject();
        if (!value.isObject() || !isWholeNumber(quiz.value(QStringLiteral("word_id"))) || !isWholeNumber(quiz.value(QStringLiteral("quiz_type"))))
            return false;
        const QJsonValue others = quiz.value(QStringLiteral("other_words"));
        if (!others.isNull() && !others.isUndefined() && !others.isArray())
            return false;
        for (const QJsonValue &other : others.toArray())
            if (!isWholeNumber(other))
                return false;
    }
    return true;
}

// The query of both resource look-ups.
QVariantMap resourcesQuery()
{
    QVariantMap parameters = UserManager::getApiCacheInvalidationParameters();
    parameters.insert(QStringLiteral("version"), ZivSQLiteHelper::getAppDatabaseVersion());
    parameters.insert(QStringLiteral("target"), MultiLang::getTargetLanguage());
    return parameters;
}

// An integer member of an apps entry; nullopt for any other type and for a whole number an int
// cannot hold (it would wrap into another id).
std::optional<int> integerMember(const QJsonObject &entry, const QString &key)
{
    const QJsonValue value = entry.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number < double(std::numeric_limits<int>::min()) || number > double(std::numeric_limits<int>::max())
        || number != std::trunc(number))
        return std::nullopt;
    return int(number);
}

// Why a download of `address` must not start, as the message to show; null when it may. The
// addresses come with the server's data, and the network layer would as readily read a file of the
// device ("file:"), one of the app ("qrc:") or data written into the address itself.
QString refusalOfDownload(const QString &address)
{
    if (!Util::isInternetConnectionActive())
        return kNoInternet;
    if (address.isEmpty())
        return kGenericError;
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        logLine(QStringLiteral("AWS: UserManager:downloadFileAtURL: refused an address of the scheme \"%1\"").arg(url.scheme()));
        return kGenericError;
    }
    return QString();
}

// A download on its way into a file, written and hashed piece by piece. Used only on the download's
// serial queue, so the pieces go in the order they came; the file takes its place only when every
// byte of it reached the disk.
class FileSink
{
public:
    explicit FileSink(const QString &path)
        : path_(path)
    {
    }

    // After a failed piece the rest is not written either: the download fails as a whole.
    void write(const QByteArray &piece)
    {
        if (!file_)
            file_.emplace(path_);
        if (!file_->append(piece))
            return;
        hash_.addData(piece);
        size_ += piece.size();
    }

    // Puts the file in place, unless it is empty (none was made) or could not be written.
    DownloadedFile finish()
    {
        DownloadedFile result;
        result.size = size_;
        result.md5 = QString::fromLatin1(hash_.result().toHex());
        if (file_ && !file_->finish()) {
            result.fileError = int(file_->error());
            result.errorString = file_->errorString();
        }
        return result;
    }

    // Drops what was written: the place of the file stays as it was.
    void discard() { file_.reset(); }

private:
    QString path_;
    std::optional<kit::StoredFile::Writer> file_;
    QCryptographicHash hash_{QCryptographicHash::Md5};
    qint64 size_ = 0;
};

} // namespace

void UserManager::loadLessonDictionaryForWordWithId(int wordId, const QString &text, bool reversed,
                                                    std::function<void(const QList<LessonDictionaryWord> &)> completion)
{
    if (wordId <= 0 || text.isEmpty())
        return;
    const qint64 mother = MultiLang::getMotherLanguage();
    const qint64 target = MultiLang::getTargetLanguage();
    RequestConfig config;
    config.type = 0;
    config.endpoint = QStringLiteral("lesson/dictionary");
    config.basicAuthorization = Deployment::basicAuthorization();
    config.parameters = {{QStringLiteral("word_id"), wordId},
                         {QStringLiteral("text"), text},
                         {QStringLiteral("from"), reversed ? mother : target},
                         {QStringLiteral("to"), reversed ? target : mother}};
    config.success = [completion](const QVariant &reply) {
        std::optional<QList<LessonDictionaryWord>> words =
            LessonDictionaryWord::wordsFromJSON(reply.toJsonObject().value(QStringLiteral("words")));
        if (!words || !completion)
            return;
        kit::DispatchQueue::main().async([completion, words = std::move(*words)] { completion(words); });
    };
    createApiRequest(config);
}

void UserManager::getResourcesForCategoryWithId(int categoryId, std::function<void(const QList<ResourceInfo> &)> success,
                                                ErrorMessageBlock error)
{
    if (!Util::isInternetConnectionActive()) {
        callErrorBlock(error, kNoInternet);
        return;
    }
    RequestConfig config;
    config.type = 0;
    config.endpoint = QStringLiteral("resources/category");
    config.basename = QString::number(categoryId);
    config.basicAuthorization = Deployment::basicAuthorization();
    config.parameters = resourcesQuery();
    config.success = [success](const QVariant &reply) {
        if (!success)
            return;
        const QList<ResourceInfo> resources{resourceInfoFrom(reply.toJsonObject())};
        kit::DispatchQueue::main().async([success, resources] { success(resources); });
    };
    config.error = [this, error](const RequestError &failure) { callErrorBlock(error, failure); };
    createApiRequest(config);
}

void UserManager::getResourcesForPeriodicLessonWithType(int type, const QString &date, PeriodicResourcesBlock success,
                                                        ErrorMessageBlock error)
{
    if (!Util::isInternetConnectionActive()) {
        callErrorBlock(error, kNoInternet);
        return;
    }
    const QString typeName = Util::getNameForPeriodicLessonType(type);
    if (date.isEmpty() || typeName.isNull()) {
        callErrorBlock(error);
        return;
    }
    RequestConfig config;
    config.type = 0;
    config.endpoint = QStringLiteral("resources/periodic-lesson");
    config.basename = QStringLiteral("%1/%2").arg(typeName, date);
    config.basicAuthorization = Deployment::basicAuthorization();
    config.parameters = resourcesQuery();
    config.success = [this, success, error](const QVariant &reply) {
        if (!success)
            return;
        const QJsonObject object = reply.toJsonObject();
        if (!isPlayablePeriodicLesson(object)) {
            logLine(QStringLiteral("PERIODIC LESSON: the lesson reply is not a playable lesson"));
            callErrorBlock(error);
            return;
        }
        const QJsonObject lesson = object.value(QStringLiteral("lesson")).toObject();
        const int databaseId = int(lesson.value(QStringLiteral("database_id")).toInteger());
        const QJsonValue quizzes = lesson.value(QStringLiteral("quizzes"));
        const QList<ResourceInfo> resources{resourceInfoFrom(object)};
        kit::DispatchQueue::main().async([success, databaseId, quizzes, resources] { success(databaseId, quizzes, resources); });
    };
    config.error = [this, error](const RequestError &failure) { callErrorBlock(error, failure); };
    createApiRequest(config);
}

void UserManager::cancelDownloadTasks(QList<QPointer<QNetworkReply>> &tasks)
{
    const QList<QPointer<QNetworkReply>> running = std::exchange(tasks, {});
    for (const QPointer<QNetworkReply> &task : running)
        if (task)
            task->abort();
}

QPointer<QNetworkReply> UserManager::downloadFileAtURL(const QString &url, std::function<void(float)> progress,
                                                       std::function<void(const QByteArray &)> success, ErrorMessageBlock error)
{
    if (const QString refusal = refusalOfDownload(url); !refusal.isNull()) {
        callErrorBlock(error, refusal);
        return nullptr;
    }
    RequestConfig config;
    config.fullURL = url;
    if (progress)
        config.progress = [progress](float fraction) { kit::DispatchQueue::main().async([progress, fraction] { progress(fraction); }); };
    if (success)
        config.success = [success](const QVariant &reply) {
            // Checking and unpacking take a while: the caller does them off the main thread.
            kit::DispatchQueue::background().async([success, data = reply.toByteArray()] { success(data); });
        };
    config.error = [this, error](const RequestError &failure) { callErrorBlock(error, failure); };
    return createResourcesRequest(config);
}

QPointer<QNetworkReply> UserManager::downloadFileAtURL(const QString &url, const QString &path, std::function<void(float)> progress,
                                                       std::function<void(const DownloadedFile &)> success, ErrorMessageBlock error)
{
    if (const QString refusal = refusalOfDownload(url); !refusal.isNull()) {
        callErrorBlock(error, refusal);
        return nullptr;
    }
    // The disk work stays off the main thread; one queue per download keeps its pieces in order.
    const kit::DispatchQueue queue = kit::DispatchQueue::serial(QStringLiteral("download"));
    const auto sink = std::make_shared<FileSink>(path);
    RequestConfig config;
    config.fullURL = url;
    if (progress)
        config.progress = [progress](float fraction) { kit::DispatchQueue::main().async([progress, fraction] { progress(fraction); }); };
    config.received = [queue, sink](const QByteArray &piece) { queue.async([sink, piece] { sink->write(piece); }); };
    config.success = [queue, sink, success](const QVariant &) {
        // Checking and unpacking take a while: the caller does them there, off the main thread.
        queue.async([sink, success] {
            const DownloadedFile file = sink->finish();
            if (success)
                success(file);
        });
    };
    config.error = [this, queue, sink, error](const RequestError &failure) {
        queue.async([sink] { sink->discard(); });
        callErrorBlock(error, failure);
    };
    return createResourcesRequest(config);
}

void UserManager::loadAppsInfoWithSuccess(std::function<void(const QList<AppInfo> &)> success)
{
    if (success) {
        const QList<AppInfo> stored = AppInfo::getAllObjectsOrderedBy(QStringLiteral("app_id"));
        kit::DispatchQueue::main().async([success, stored] { success(stored); });
    }
    RequestConfig config;
    config.type = 0;
    config.endpoint = QStringLiteral("data/apps-info");
    config.parameters = getApiCacheInvalidationParameters();
    config.success = [success](const QVariant &reply) {
        // A reply without a list of apps (an error object, an array) is no list: the shown one stays.
        const QJsonValue apps = reply.toJsonObject().value(QStringLiteral("apps"));
        if (!apps.isArray()) {
            logLine(QStringLiteral("AWS: UserManager:loadAppsInfoWithSuccess: error: the reply holds no list of apps"));
            return;
        }
        QList<AppInfo> saved;
        for (const QJsonValue &value : apps.toArray()) {
            const QJsonObject entry = value.toObject();
            const std::optional<int> language = integerMember(entry, QStringLiteral("language_id"));
            const std::optional<int> appId = integerMember(entry, QStringLiteral("app_id"));
            if (!language || !appId || *appId <= 0 || !MultiLang::isTargetLanguageActive(*language))
                continue;
            AppInfo info;
            info.setLanguage(*language);
            info.setAppId(*appId);
            AppInfo merged = AppInfo::getObjectMergedWithObject(&info);
            if (merged.saveObject())
                saved << merged;
        }
        if (!success)
            return;
        std::stable_sort(saved.begin(), saved.end(), [](const AppInfo &a, const AppInfo &b) { return a.appId() < b.appId(); });
        kit::DispatchQueue::main().async([success, saved] { success(saved); });
    };
    createApiRequest(config);
}

void UserManager::sendBugReport(const BugReport *report)
{
    if (!report || !Util::isInternetConnectionActive())
        return;
    BugReport sent = *report;
    if (sent.screenshot().isNull() && sent.objectId() > 0)
        sent.loadScreenshot();
    QString formError;
    const std::optional<QJsonObject> form = BaseJSONAdapter::DoviriJSONDictionaryFromModel(sent, &formError);
    if (!form) {
        logLine(QStringLiteral("AWS: UserManager:sendBugReport: error: %1").arg(formError));
        return;
    }
    QVariantMap data = form->toVariantMap();
    data.insert(getApiInstallationParameters());
    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("bug-report");
    config.parameters = {{QStringLiteral("data"), data}};
    const int reportId = sent.objectId();
    config.success = [reportId](const QVariant &reply) {
        // A report the server did not take goes again with the next sync.
        if (reply.toJsonObject().contains(QStringLiteral("errors"))) {
            logLine(QStringLiteral("AWS: UserManager:sendBugReport: error: the server refused report %1; it waits for the sync").arg(reportId));
            return;
        }
        if (std::optional<BugReport> stored = BugReport::getObjectById(reportId))
            stored->deleteObject();
    };
    createApiRequest(config);
}

void UserManager::sendResourceError(const ResourceError *error)
{
    if (!error)
        return;
    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("data/resource-error");
    const std::optional<QJsonObject> form = error->jsonForm();
    config.parameters = {{QStringLiteral("resource_error"), form ? QVariant(form->toVariantMap()) : QVariant()}};
    createApiRequest(config);
}
