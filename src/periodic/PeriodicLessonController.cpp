/*
 * Gets a daily or weekly lesson ready to start and keeps the record of finished ones. A stored,
 * valid lesson starts at once; otherwise the quizzes are fetched and stored, the archive is
 * downloaded, checked and unpacked, and only then is the lesson marked valid and the delegate told
 * to start it. Callbacks hold the controller weakly through self_ and keep their own request's
 * cancelled_ flag, so a late answer can't reach a destroyed controller or revive a cancelled
 * request. Completions live in tables of their own, which replacing the stored lesson leaves
 * alone; for daily lessons a cache answers the lookups.
 */
#include "periodic/PeriodicLessonController.h"

#include "periodic/PeriodicLessonDelegate.h"
#include "server/ResourceError.h"
#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "store/ArchiveExtractor.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/ResourceInfo.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainThread.h"
#include "kit/screens/AlertView.h"
#include "kit/services/Reachability.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSet>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimeZone>

namespace {

const QString kClassName = QStringLiteral("PeriodicLessonController");

// The text goes in as an argument of "%s", so a percent sign in a message or path is not read as a
// format.
void logLine(const QString &line) { qInfo("%s", qPrintable(line)); }

// "PERIODIC LESSON: <file>:<line> <step> <what>", the lines the support team searches for.
void logStep(int line, const QString &step, const QString &what)
{
    // The line number is the caller's, so the log names the place that reported the step. Both
    // texts go into one arg call, so a marker such as %4 inside the step's text is not replaced by
    // the second text.
    logLine(QStringLiteral("PERIODIC LESSON: %1:%2 %3 %4").arg(QFileInfo(QStringLiteral(__FILE__)).fileName()).arg(line).arg(step, what));
}

// Null: the platform's network state, then a connection to the API host when that is loopback.
std::function<bool()> &reachabilityProbe()
{
    // Created on first use, so it does not depend on the order in which static objects are set up.
    // It is returned by reference so that the setter can replace it.
    static std::function<bool()> probe;
    return probe;
}

// How long the connection may take before the server counts as out of reach.
constexpr int kProbeTimeoutMs = 1500;

} // namespace

// An empty function brings back the built-in check. The probe is shared by all controllers and has
// no lock, hence the main thread only.
void PeriodicLessonController::setReachabilityProbe(std::function<bool()> probe)
{
    KIT_CHECK_MAIN_THREAD();
    reachabilityProbe() = std::move(probe);
}

// Blocks its caller for up to kProbeTimeoutMs when the server is on this machine. For a server
// elsewhere the answer comes from the network state alone, so true does not mean that the server
// responds.
bool PeriodicLessonController::isServerReachable()
{
    if (const auto &probe = reachabilityProbe())
        return probe();
    if (!kit::Reachability().isReachable())
        return false;
    // Only a server on this machine is tried: nothing reaches out to another host to find out.
    const QUrl api = ServerAddresses::address(ServerAddresses::Service::Api);
    // QHostAddress reads numeric addresses only and looks up no names, so localhost is replaced by
    // its numeric form. Another host name gives a null address, which is not loopback, and the
    // server counts as reachable.
    const QHostAddress host(api.host() == QStringLiteral("localhost") ? QStringLiteral("127.0.0.1") : api.host());
    if (!host.isLoopback())
        return true;
    QTcpSocket socket;
    // An address without a port uses the scheme's usual one: 443 for https, otherwise 80.
    socket.connectToHost(host, quint16(api.port(api.scheme() == QStringLiteral("https") ? 443 : 80)));
    return socket.waitForConnected(kProbeTimeoutMs);
}

QString PeriodicLessonController::latestDateStringForLessonWithType(int type) { return Util::latestDateStringForLessonWithType(type); }

int PeriodicLessonController::getLessonDatabaseIdWithType(int type) { return Util::getPeriodicLessonDatabaseIdWithType(type); }

// Records a finish in two places: the completed mark on the stored lesson, and a count per
// language and date that outlives that lesson. Finishing the same lesson twice in one language
// takes the count from 1 to 2.
void PeriodicLessonController::setCompletedLessonWithType(int type)
{
    const QString key = latestDateStringForLessonWithType(type);
    if (key.isNull()) {
        qWarning("PERIODIC LESSON: no stored %s lesson to record as completed", qPrintable(Util::getNameForPeriodicLessonType(type)));
        return;
    }
    const int language = int(MultiLang::getTargetLanguage());
    const QString completed = Util::getPeriodicLessonsCompletedTableNameForType(type);
    // The mark and the count are stored together or not at all. The early return above comes
    // before this, so no step is opened when there is nothing to record.
    ZivSQLiteHelper::Savepoint step;
    ZivSQLiteHelper::executeQuery(
        {QStringLiteral("UPDATE %1 SET completed = 1 WHERE date = ?").arg(Util::getPeriodicLessonTableNameForType(type)), {key}});
    // The completed table has no unique key over language and date, so the database would accept a
    // second row for the same day. This lookup is what keeps it to one row with a rising count.
    const bool exists = !ZivSQLiteHelper::readFromDBForUser(
                             true, SQLStatement{QStringLiteral("SELECT id FROM %1 WHERE target_language_id = ? AND date = ?").arg(completed),
                                                {language, key}})
                             .isEmpty();
    if (exists)
        ZivSQLiteHelper::executeQuery({QStringLiteral("UPDATE %1 SET finished_count = finished_count + 1 WHERE target_language_id = ? AND date = ?")
                                           .arg(completed),
                                       {language, key}});
    else
        ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO %1(target_language_id, date, finished_count) VALUES (?, ?, 1)").arg(completed), {language, key}});
    if (!step.commit()) {
        qWarning("PERIODIC LESSON: the completion of %s could not be stored", qPrintable(key));
        return;
    }
    // Comes only after the commit, so the cache can't report a lesson as done that the database
    // does not hold. Weekly lessons are left out because their completion is read from the table
    // each time.
    if (type == 0)
        CacheManager::sharedManager().setDailyLessonCompleted(key, language);
}

// Asks for all seven days in one query. A day without a row is still in the result, as false, so
// the map has seven entries even for a learner who has finished nothing.
QMap<QDateTime, bool> PeriodicLessonController::getLatestCompletedLessons()
{
    // Calendar days back from today, so that a change of daylight-saving time neither skips nor
    // repeats a day.
    const QDate today = kit::Clock::shared().currentDateTime().date();
    QList<QDate> days;
    QStringList keys;
    // The language comes first because its placeholder is the first in the query; the seven day
    // keys follow in the order of the IN list.
    QVariantList arguments{int(MultiLang::getTargetLanguage())};
    for (int back = 0; back < 7; ++back) {
        const QDate day = today.addDays(-back);
        days << day;
        // Noon is used because it exists on every day, whereas midnight can be skipped when the
        // clocks change. The same noon is the map's key below.
        keys << KVXUtilities::getDailyLessonDateString(QDateTime(day, QTime(12, 0, 0)));
        arguments << keys.last();
    }
    // One placeholder for each key, so the keys are bound as values and not written into the SQL
    // text.
    QStringList marks;
    for (int i = 0; i < keys.size(); ++i)
        marks << QStringLiteral("?");
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT date FROM daily_lessons_completed WHERE target_language_id = ? AND date IN (%1)")
                               .arg(marks.join(QStringLiteral(", "))),
                           arguments});
    QSet<QString> done;
    for (const auto &row : rows)
        done.insert(row.value(QStringLiteral("date")));
    // days and keys run in parallel, newest first, so index i means the same day in both. The map
    // sorts itself, and its first entry is the day six days ago.
    QMap<QDateTime, bool> latest;
    for (int i = 0; i < days.size(); ++i)
        latest.insert(QDateTime(days.at(i), QTime(12, 0, 0)), done.contains(keys.at(i)));
    return latest;
}

// self_ holds a pointer to the controller without owning it. Callbacks keep a weak reference to
// it: once the controller is destroyed, self_ goes too and their lock fails, which tells them to
// stop.
PeriodicLessonController::PeriodicLessonController()
    : userManager_(&UserManager::sharedManager())
    , cancelled_(std::make_shared<std::atomic<bool>>(false))
    , self_(std::make_shared<PeriodicLessonController *>(this))
{
}

PeriodicLessonController::~PeriodicLessonController()
{
    // Quietly: nothing of a fetch reaches a delegate that may be going too.
    delegate_ = nullptr;
    cancel();
}

// ---- Tables ----------------------------------------------------------------------------------------

void PeriodicLessonController::checkForTableUpdates()
{
    // Can run on every start: a table that exists is left as it is, with its rows. For the same
    // reason a new column in these statements does not reach tables already created.
    const auto create = [](int type) {
        const QString lesson = Util::getPeriodicLessonTableNameForType(type);
        const QString completed = Util::getPeriodicLessonsCompletedTableNameForType(type);
        // A new lesson row starts with valid at 0. It can't be started from storage until its
        // archive has been unpacked and setLatestLessonValidWithType has set the mark.
        ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, object_id TEXT "
                                                     "NOT NULL, database_id INTEGER NOT NULL DEFAULT 0, date TEXT NOT NULL, completed NUMERIC "
                                                     "DEFAULT 0, valid NUMERIC DEFAULT 0)")
                                          .arg(lesson));
        ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER NOT NULL, lesson_id INTEGER NOT NULL, quiz_id "
                                                     "INTEGER NOT NULL, PRIMARY KEY(id))")
                                          .arg(Util::getPeriodicLessonQuizTableNameForType(type)));
        ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                                                     "target_language_id INTEGER NOT NULL, date TEXT NOT NULL, finished_count INTEGER NOT NULL "
                                                     "DEFAULT 0)")
                                          .arg(completed));
        ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER NOT NULL, word_id INTEGER NOT NULL, quiz_type "
                                                     "INTEGER NOT NULL, other_word_list TEXT, b NUMERIC, PRIMARY KEY(id))")
                                          .arg(Util::getPeriodicQuizTableNameForType(type)));
        // The index names its table directly, so it comes after the completed table has been
        // created.
        if (type == 0)
            ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE INDEX IF NOT EXISTS daily_lessons_completed_target_language_id_index ON "
                                                         "daily_lessons_completed(target_language_id)"));
    };
    create(0);
    create(1);
    // A daily_lesson table created without database_id is not changed by the statement above, so
    // the column is added here. Its default of 0 gives the rows already there a value.
    if (!Util::table(QStringLiteral("daily_lesson"), QStringLiteral("database_id")))
        Util::addColumn(QStringLiteral("database_id"), QStringLiteral("daily_lesson"), 0, false, true, QStringLiteral("0"));
}

// Empties the lesson, link and quiz tables of both types, so storing a weekly lesson also removes
// the stored daily one. The completed tables are not touched and the learner's progress stays.
void PeriodicLessonController::clearPeriodicLessonTables()
{
    for (int type : {0, 1})
        for (const QString &table : {Util::getPeriodicLessonTableNameForType(type), Util::getPeriodicLessonQuizTableNameForType(type),
                                     Util::getPeriodicQuizTableNameForType(type)})
            ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM %1").arg(table));
}

// A row alone is not enough. After a failed download the quizzes are stored but valid is still 0,
// so this returns false and the next request fetches the lesson again.
bool PeriodicLessonController::isLocalLessonWithType(int type, const QString &date)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT valid FROM %1 WHERE date = ?").arg(Util::getPeriodicLessonTableNameForType(type)), {date}});
    return !rows.isEmpty() && rows.first().value(QStringLiteral("valid")).toInt() != 0;
}

// Takes no date: the lesson is the latest stored one, and as persistLessonWithType clears the
// others first, that is the one just written. It uses nothing of a controller, so the download's
// completion can call it even when the controller is gone.
void PeriodicLessonController::setLatestLessonValidWithType(int type)
{
    ZivSQLiteHelper::executeQuery({QStringLiteral("UPDATE %1 SET valid = 1 WHERE date = ?").arg(Util::getPeriodicLessonTableNameForType(type)),
                                   {latestDateStringForLessonWithType(type)}});
}

// ---- Getting a lesson ------------------------------------------------------------------------------

void PeriodicLessonController::getLessonWithType(int type, const QString &date)
{
    KIT_CHECK_MAIN_THREAD();
    logLine(QStringLiteral("PERIODIC LESSON: %1:%2 %3").arg(kClassName, QStringLiteral("getLessonWithType:forDate:"), date));
    // A fresh flag: whatever of a cancelled fetch is still under way keeps seeing its own, set one.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    // Checked before the stored lesson is looked up, so the result is logged in either case. With
    // a server on this machine the call may wait here for the connection.
    const bool reachable = isServerReachable();
    logLine(QStringLiteral("PERIODIC LESSON: %1:%2 %3").arg(kClassName, QStringLiteral("getLessonWithType:forDate:"),
                                                             reachable ? QStringLiteral("reachable") : QStringLiteral("not reachable")));
    // The stored lesson has priority, so it starts without a network as well. Only when it is
    // missing or not valid does reachability decide between a fetch and the alert.
    if (isLocalLessonWithType(type, date)) {
        logLine(QStringLiteral("PERIODIC LESSON: PeriodicLessonController: isLocalDailyLessonValid"));
        // The delegate is called directly, before getLessonWithType returns, and without a
        // startLoadingData beforehand.
        startLessonWithType(type);
    } else if (reachable) {
        saveDataLocallyForDate(date, type);
    } else {
        logLine(QStringLiteral("PERIODIC LESSON: %1:%2 internet error alert").arg(kClassName, QStringLiteral("getLessonWithType:forDate:")));
        showInternetErrorAlert();
    }
}

void PeriodicLessonController::saveDataLocallyForDate(const QString &date, int type)
{
    logLine(QStringLiteral("PERIODIC LESSON: PeriodicLessonController: saveDataLocallyForDate"));
    // Checked before the loading display starts, so a cancelled request does not bring it up.
    if (*cancelled_)
        return;
    startLoadingData();
    const std::weak_ptr<PeriodicLessonController *> alive = self_;
    // The callbacks need the flag of this very request. Read through the controller, cancelled_
    // could already belong to a newer request, and an answer to the old one would pass as wanted.
    const std::shared_ptr<std::atomic<bool>> cancelled = cancelled_;
    userManager_->getResourcesForPeriodicLessonWithType(
        type, date,
        [alive, cancelled, type, date](int databaseId, const QJsonValue &quizzes, const QList<ResourceInfo> &resources) {
            const auto self = alive.lock();
            if (!self || *cancelled)
                return;
            // The quizzes are stored before the archive is fetched, because marking the lesson
            // valid is an UPDATE by date and would change nothing without this row.
            persistLessonWithType(type, quizzes, databaseId, date);
            (*self)->saveResources(resources, date, type);
        },
        [alive, cancelled](const QString &messageKey, const std::optional<RequestError> &) {
            const auto self = alive.lock();
            if (self && !*cancelled)
                (*self)->showErrorAlert(MultiLang::localizedStringForKey(messageKey));
        });
}

// Stores one lesson row, one row for each quiz and a link row joining the two. The result is not
// yet a lesson that can start: valid stays at 0 until the archive is in place.
void PeriodicLessonController::persistLessonWithType(int type, const QJsonValue &quizzes, int databaseId, const QString &date)
{
    logLine(QStringLiteral("PERIODIC LESSON: PeriodicLessonController: persistData"));
    const QString quizTable = Util::getPeriodicQuizTableNameForType(type);
    const QString linkTable = Util::getPeriodicLessonQuizTableNameForType(type);
    // One lesson at a time, all of it or nothing.
    ZivSQLiteHelper::Savepoint step;
    // Cleared inside the savepoint, so if the new lesson can't be stored the old one is not lost
    // either.
    clearPeriodicLessonTables();
    // The date string serves as object_id as well as date. valid is not named, so it takes its
    // default of 0.
    const qint64 lessonId = ZivSQLiteHelper::executeInsert({QStringLiteral("INSERT INTO %1 (object_id, database_id, date) VALUES (?, ?, ?)")
                                                                .arg(Util::getPeriodicLessonTableNameForType(type)),
                                                            {date, databaseId, date}});
    // toArray gives an empty array for anything that is not a list; the lesson is then stored
    // without quizzes.
    for (const QJsonValue &value : quizzes.toArray()) {
        const QJsonObject quiz = value.toObject();
        QStringList others;
        // The ids are kept as text joined by commas: 12 and 7 become "12,7". An entry that is not
        // a number becomes 0, and a quiz without other words gets an empty text.
        for (const QJsonValue &other : quiz.value(QStringLiteral("other_words")).toArray())
            others << QString::number(other.toInteger());
        // No id is given, as SQLite assigns one to an INTEGER primary key. The insert returns it
        // for the link row that follows.
        const qint64 quizId = ZivSQLiteHelper::executeInsert(
            {QStringLiteral("INSERT INTO %1(word_id, quiz_type, other_word_list, b) VALUES (?, ?, ?, ?)").arg(quizTable),
             {quiz.value(QStringLiteral("word_id")).toInteger(), quiz.value(QStringLiteral("quiz_type")).toInteger(), others.join(QLatin1Char(',')),
              quiz.value(QStringLiteral("reversed")).toBool() ? 1 : 0}});
        ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO %1(lesson_id, quiz_id) VALUES (?, ?)").arg(linkTable), {lessonId, quizId}});
    }
    if (!step.commit())
        qWarning("PERIODIC LESSON: the lesson of %s could not be stored", qPrintable(date));
    logLine(QStringLiteral("PERIODIC LESSON: PeriodicLessonController: persistData finished"));
}

// Runs on the main thread after the quizzes are stored. Each way out through an error also ends
// the loading display, by way of the alert.
void PeriodicLessonController::saveResources(const QList<ResourceInfo> &resources, const QString &date, int type)
{
    logStep(__LINE__, QStringLiteral("saveResources"), QStringLiteral("start assets save"));
    // Both lesson types use this one folder, in line with the tables, which hold one lesson at a
    // time.
    const QString folder = kit::AppPaths::documentsDirectory() + QStringLiteral("/DailyLesson");
    // mkpath also succeeds when the folder is already there, so false means that it could not be
    // made.
    if (!QDir().mkpath(folder)) {
        logStep(__LINE__, QStringLiteral("saveResources"), QStringLiteral("error directory: %1").arg(folder));
        showTryAgainErrorAlert();
        return;
    }
    // Shared because the download's callbacks outlive this function. The facts known beforehand
    // are filled in here; the code and details come with the failure.
    auto resourceError = std::make_shared<ResourceError>();
    resourceError->setMotherLanguage(int(MultiLang::getMotherLanguage()));
    resourceError->setTargetLanguage(int(MultiLang::getTargetLanguage()));
    resourceError->setType(Util::getNameForPeriodicLessonType(type));
    resourceError->setUnitId(date);
    if (resources.isEmpty()) {
        // Nothing to fetch can never become valid.
        reportFailure(*resourceError, ResourceError::DownloadFailed, QVariant());
        return;
    }
    const std::weak_ptr<PeriodicLessonController *> alive = self_;
    // Only the first entry of the list is downloaded. The archive is written into the same folder
    // it is unpacked in, and storeArchive removes it afterwards.
    const std::shared_ptr<std::atomic<bool>> cancelled = cancelled_;
    // Runs where the archive was unpacked; the lesson is valid from here on, also when the learner
    // cancelled meanwhile: it then waits for the next request instead of starting.
    downloadResource(resources.first(), resourceError, folder + QStringLiteral("/data.zip"), folder, [alive, cancelled, type] {
        // Set before the hop to the main queue, so the mark is in place by the time the delegate
        // starts the lesson. It is set even when the controller no longer exists.
        setLatestLessonValidWithType(type);
        kit::DispatchQueue::main().async([alive, cancelled, type] {
            const auto self = alive.lock();
            if (!self)
                return;
            if (*cancelled)
                (*self)->stopLoadingData();
            else
                (*self)->startLessonWithType(type);
        });
    });
}

// Starts the download with three callbacks that share this request's flag. The completion runs
// only after the archive was unpacked, and on the thread that unpacked it, so it has to go to the
// main queue itself before touching the controller.
void PeriodicLessonController::downloadResource(const ResourceInfo &resource, const std::shared_ptr<ResourceError> &resourceError,
                                                const QString &path, const QString &targetPath, std::function<void()> completion)
{
    const std::weak_ptr<PeriodicLessonController *> alive = self_;
    const std::shared_ptr<std::atomic<bool>> cancelled = cancelled_;
    const QString checksum = resource.checksum();

    // Progress arriving after a cancel is dropped, so the bar of a newer request does not jump to
    // the old one's value.
    auto onProgress = [alive, cancelled](float fraction) {
        const auto self = alive.lock();
        if (self && !*cancelled && (*self)->delegate_)
            (*self)->delegate_->updatedLoadingDataWithProgress(fraction);
    };
    // Off the main thread: the written archive is checked and unpacked there; what follows goes
    // back to the main queue.
    auto onData = [alive, cancelled, resourceError, path, targetPath, checksum, completion](const DownloadedFile &file) {
        // The lock is taken on the main queue and not on the worker thread. It tells only that the
        // controller exists and does not keep it alive, so it can be relied on just where the
        // controller itself lives.
        const auto onMain = [alive](std::function<void(PeriodicLessonController &)> step) {
            kit::DispatchQueue::main().async([alive, step] {
                if (const auto self = alive.lock())
                    step(**self);
            });
        };
        // A cancel may come after the last byte, when there is no download left to stop. The
        // archive is then removed unopened and the lesson stays not valid.
        if (*cancelled) {
            QFile::remove(path);
            onMain([](PeriodicLessonController &self) { self.stopLoadingData(); });
            return;
        }
        const ArchiveOutcome outcome = storeArchive(file, checksum, path, targetPath);
        if (outcome.errorCode != 0) {
            // The flag is read when the step runs and not when it is queued, so a cancel made
            // during unpacking still keeps the alert away. The failure is reported to the server
            // in either case.
            onMain([resourceError, outcome, cancelled](PeriodicLessonController &self) {
                self.reportFailure(*resourceError, outcome.errorCode, outcome.userInfo, !*cancelled);
            });
            return;
        }
        if (completion)
            completion();
    };
    // Stopping a download can itself end in an error. cancel sets the flag before it stops the
    // tasks, so such an error is dropped here with neither a report nor an alert.
    auto onError = [alive, cancelled, resourceError](const QString &messageKey, const std::optional<RequestError> &error) {
        const auto self = alive.lock();
        if (!self || *cancelled)
            return;
        resourceError->setErrorCode(ResourceError::DownloadFailed);
        // Without a request error the details stay an invalid QVariant and only the code is
        // reported.
        resourceError->setUserInfo(error ? QVariant::fromValue(ResourceError::Failure::fromRequestError(*error)) : QVariant());
        (*self)->userManager_->sendResourceError(resourceError.get());
        (*self)->showErrorAlert(MultiLang::localizedStringForKey(messageKey));
    };
    // No task comes back when no download was started. The others are kept so that cancel can stop
    // them; a QPointer turns null by itself once its reply is deleted.
    const QPointer<QNetworkReply> task = userManager_->downloadFileAtURL(resource.url(), path, onProgress, onData, onError);
    if (task)
        resourcesDownloadDataTasks_.append(task);
}

// Checks from the cheapest to the dearest: size, writing, checksum, then unpacking. Each failure
// returns at once with its own details, and an error code of 0 means that the files are in the
// folder. It runs on the download's thread and uses nothing of the controller.
PeriodicLessonController::ArchiveOutcome PeriodicLessonController::storeArchive(const DownloadedFile &file, const QString &checksum,
                                                                              const QString &path, const QString &targetPath)
{
    // An empty file that was written properly gets its own code. One that could not be written may
    // have size 0 as well, but goes on to the save error below.
    if (file.written() && file.size == 0) {
        logStep(__LINE__, QStringLiteral("downloadResource"), QStringLiteral("file data empty"));
        return {ResourceError::FileDataEmpty, QVariant()};
    }
    logStep(__LINE__, QStringLiteral("downloadResource"), QStringLiteral("download success"));
    // The download put the file in place whole or not at all.
    if (!file.written()) {
        logStep(__LINE__, QStringLiteral("downloadResource"), QStringLiteral("save error: %1").arg(file.errorString));
        return {ResourceError::SaveFailed,
                QVariant::fromValue(ResourceError::Failure::fileFailure(QStringLiteral("file"), file.fileError, file.errorString))};
    }
    logStep(__LINE__, QStringLiteral("downloadResource"), QStringLiteral("save success"));
    // Taken as the bytes arrived: no need to read the file back.
    const QString local = file.md5;
    logStep(__LINE__, QStringLiteral("downloadResource"), QStringLiteral("checksum: %1").arg(local));
    // The server writes its digest in lower-case hex; the same digest in capitals is as good.
    if (checksum.isNull() || checksum.compare(local, Qt::CaseInsensitive) != 0) {
        // A resource without a checksum ends up here too, so an archive that can't be compared is
        // not unpacked. Its report carries an empty server value next to the local digest.
        const QVariantMap checksums{{QStringLiteral("server"), checksum.isNull() ? QVariant() : QVariant(checksum)},
                                    {QStringLiteral("local"), local}};
        logStep(__LINE__, QStringLiteral("downloadResource"), QStringLiteral("checksum error"));
        QFile::remove(path);
        return {ResourceError::ChecksumValidationFailed, QVariantMap{{QStringLiteral("checksums"), checksums}}};
    }
    logStep(__LINE__, QStringLiteral("downloadResource"), QStringLiteral("checksum success"));
    // An archive whose entries would land outside the folder, or that does not unpack whole,
    // leaves the folder as it was and the lesson not valid.
    const ArchiveExtractor::Result unpacked = ArchiveExtractor::extractArchive(path, targetPath);
    // The archive has served its purpose whether or not it unpacked, so it is removed before the
    // result is looked at.
    QFile::remove(path);
    if (!unpacked.succeeded()) {
        logStep(__LINE__, QStringLiteral("downloadResource"), QStringLiteral("extract error: %1").arg(unpacked.description));
        // Shares its code with a failed write. The two are told apart by the details: "archive"
        // with the extractor's failure here, "file" with the file error there.
        return {ResourceError::SaveFailed,
                QVariant::fromValue(ResourceError::Failure::fileFailure(QStringLiteral("archive"), int(unpacked.failure), unpacked.description))};
    }
    logStep(__LINE__, QStringLiteral("downloadResource"), QStringLiteral("extract success"));
    return {};
}

// Works on a copy, so the shared description keeps only the facts set in saveResources. Without an
// alert the loading display is ended here; with one, showErrorAlert ends it.
void PeriodicLessonController::reportFailure(const ResourceError &resourceError, int code, const QVariant &userInfo, bool alert)
{
    ResourceError report = resourceError;
    report.setErrorCode(code);
    report.setUserInfo(userInfo);
    userManager_->sendResourceError(&report);
    if (alert)
        showTryAgainErrorAlert();
    else
        stopLoadingData();
}

// Loading ends before the delegate presents the lesson. For a lesson from storage no loading was
// begun, so a delegate has to cope with a stop that had no start.
void PeriodicLessonController::startLessonWithType(int type)
{
    stopLoadingData();
    if (delegate_)
        delegate_->startPeriodicLessonWithType(type);
}

void PeriodicLessonController::startLoadingData()
{
    if (delegate_)
        delegate_->startLoadingData();
}

void PeriodicLessonController::stopLoadingData()
{
    if (delegate_)
        delegate_->stopLoadingData();
}

// ---- Alerts ----------------------------------------------------------------------------------------

void PeriodicLessonController::showErrorAlert(const QString &message)
{
    // Logs the state at the moment of the call. Whether the alert appears is decided later on the
    // main queue, so the two can differ.
    logLine(QStringLiteral("PERIODIC LESSON: PeriodicLessonController: showErrorAlert: %1, isErrorAlertVisible: %2, cancelled: %3")
                .arg(message)
                .arg(int(isErrorAlertVisible_))
                .arg(int(cancelled_->load())));
    const std::weak_ptr<PeriodicLessonController *> alive = self_;
    // Queued even when called on the main thread, so that getLessonWithType or a callback returns
    // before the alert comes up.
    kit::DispatchQueue::main().async([alive, message] {
        const auto self = alive.lock();
        if (!self)
            return;
        PeriodicLessonController &controller = **self;
        // Placed ahead of the checks: the loading display has to end even when no alert is shown.
        controller.stopLoadingData();
        // Two failures in a row bring up one alert, as the second finds the first still visible. A
        // cancel made between the call and this block keeps the alert away as well.
        if (controller.isErrorAlertVisible_ || *controller.cancelled_)
            return;
        controller.isErrorAlertVisible_ = true;
        auto alert = kit::AlertView::make(MultiLang::localizedStringForKey(QStringLiteral("FEEDBACK_ERROR")), message,
                                          MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_OK")));
        // The alert can still be on screen when the controller is gone, so its handler holds the
        // controller weakly too.
        alert->setClickedHandler([alive](int index) {
            if (const auto owner = alive.lock())
                (*owner)->alertViewClickedButtonAtIndex(index);
        });
        alert->show();
    });
}

void PeriodicLessonController::showTryAgainErrorAlert() { showErrorAlert(MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR"))); }

void PeriodicLessonController::showInternetErrorAlert()
{
    showErrorAlert(MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_NO_INTERNET_CONNECTION")));
}

// Index 0 is the alert's only button. Until it is tapped, isErrorAlertVisible_ stays set and
// further errors show no alert of their own.
void PeriodicLessonController::alertViewClickedButtonAtIndex(int index)
{
    if (index == 0)
        isErrorAlertVisible_ = false;
}

// The flag is set first, so that whatever the stopped downloads still report finds it. Only
// downloads are stopped: a request for the quizzes runs on, and its answer is dropped because of
// the flag.
void PeriodicLessonController::cancel()
{
    cancelled_->store(true);
    UserManager::cancelDownloadTasks(resourcesDownloadDataTasks_);
}

// ---- Done tests and weeks ----------------------------------------------------------------------

void PeriodicLessonController::clearPeriodicLessonProgress()
{
    // The counterpart of clearPeriodicLessonTables: it removes the finished lessons of both types
    // in all languages and leaves the stored lesson alone.
    for (int type : {0, 1})
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM %1").arg(Util::getPeriodicLessonsCompletedTableNameForType(type)));
    // Comes after the deletion; otherwise the cache would go on reporting the deleted daily
    // lessons as done.
    CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
}

// Answers from the cache, which setCompletedLessonWithType keeps up to date.
// isWeeklyLessonActiveForDate asks up to seven times in a row.
bool PeriodicLessonController::isDailyLessonCompletedForDate(const QString &date) const
{
    return CacheManager::sharedManager().isDailyLessonCompleted(date, int(MultiLang::getTargetLanguage()));
}

bool PeriodicLessonController::isWeeklyLessonCompletedForDate(const QString &date) const { return isLessonCompletedForDate(date, 1); }

// Progress counts per target language: a lesson finished in one language is still open in another
// on the same date. A row whose count is 0 does not count as completed.
bool PeriodicLessonController::isLessonCompletedForDate(const QString &date, int type) const
{
    return !ZivSQLiteHelper::readFromDBForUser(
                true, SQLStatement{QStringLiteral("SELECT id FROM %1 WHERE target_language_id = ? AND date = ? AND finished_count > 0")
                                       .arg(Util::getPeriodicLessonsCompletedTableNameForType(type)),
                                   {int(MultiLang::getTargetLanguage()), date}})
                .isEmpty();
}

bool PeriodicLessonController::isDatabaseDailyLessonCompleted(const QString &date, int language)
{
    return CacheManager::databaseDailyLessonCompleted(date, language);
}

// Expects the Monday of the week, since it looks at seven days from the given date on and does not
// go back to the week's start. Given a Wednesday it would check up to the following Tuesday. One
// open day is enough for false.
bool PeriodicLessonController::isWeeklyLessonActiveForDate(const QDateTime &date) const
{
    for (const QDateTime &day : getDailyLessonDatesForWeeklyLessonWithDate(date))
        if (!isDailyLessonCompletedForDate(KVXUtilities::getDailyLessonDateString(day)))
            return false;
    return true;
}

QList<QDateTime> PeriodicLessonController::getDailyLessonDatesForWeeklyLessonWithDate(const QDateTime &date) const
{
    // Calendar days, so that a change of daylight-saving time within the week skips no day.
    QList<QDateTime> days;
    // Time of day and time zone are taken over from the given date, so each entry is the same
    // clock time one calendar day later.
    for (int i = 0; i < 7; ++i)
        days << QDateTime(date.date().addDays(i), date.time(), date.timeZone());
    return days;
}

// Keeps the order of the days. The list has seven entries exactly when isWeeklyLessonActiveForDate
// is true for the same date.
QList<QDateTime> PeriodicLessonController::getCompletedDailyLessonDatesForWeeklyLessonWithDate(const QDateTime &date) const
{
    QList<QDateTime> done;
    for (const QDateTime &day : getDailyLessonDatesForWeeklyLessonWithDate(date))
        if (isDailyLessonCompletedForDate(KVXUtilities::getDailyLessonDateString(day)))
            done << day;
    return done;
}

QString PeriodicLessonController::todayDateString() const
{
    return KVXUtilities::getDailyLessonDateString(kit::Clock::shared().currentDateTime());
}

// Qt numbers the days from 1 for Monday to 7 for Sunday, so a Thursday goes back 1 - 4 = -3 days
// and a Monday stays where it is. An invalid date gives an invalid result.
QDateTime PeriodicLessonController::firstDayOfWeek(const QDateTime &date)
{
    const QDateTime local = date.toLocalTime();
    return QDateTime(local.date().addDays(1 - local.date().dayOfWeek()), QTime(0, 0));
}

// Qt counts weeks by ISO 8601: they begin on Monday, and week 1 is the one with the year's first
// Thursday. The number needs yearForWeekOfYear beside it to name a week.
int PeriodicLessonController::weekOfYear(const QDateTime &date) { return date.toLocalTime().date().weekNumber(); }

// Around New Year this differs from the calendar year. A 1 January that falls on a Friday belongs
// to week 53 of the year before, so that earlier year is returned.
int PeriodicLessonController::yearForWeekOfYear(const QDateTime &date)
{
    int year = 0;
    date.toLocalTime().date().weekNumber(&year);
    return year;
}

// Compares the Mondays and not the week numbers, so two days on either side of New Year can match,
// while the same week number in different years does not.
bool PeriodicLessonController::isSameWeek(const QDateTime &a, const QDateTime &b) { return firstDayOfWeek(a) == firstDayOfWeek(b); }
