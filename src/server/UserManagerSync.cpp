// The account side of the user manager: the guest account, the installation, the user-data sync
// with its merge, the wiping of local data and the upload of single attempts.
#include "server/UserManager.h"

#include "conversations/records/ConversationItemRecorded.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/images/RemoteImageLoader.h"
#include "kit/screens/ViewController.h"
#include "kit/services/Analytics.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "periodic/records/WeeklyLessonCompleted.h"
#include "progress/LearningUnitLog.h"
#include "store/FieldTransformers.h"
#include "progress/LessonCompleted.h"
#include "progress/ScoreLog.h"
#include "server/CompletedProgress.h"
#include "server/DeviceFacts.h"
#include "server/FirstRunState.h"
#include "server/LogProgress.h"
#include "server/RequestBodies.h"
#include "server/TimeSpentManager.h"
#include "server/UserManagerSupport.h"
#include "settings/records/BugReport.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/BaseJSONAdapter.h"
#include "store/CacheManager.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/RecordTables.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "vocabulary/records/VocabularyCompleted.h"

#include <QSet>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using UserManagerSupport::logLine;

// A sync starts at most once a minute unless forced.
constexpr double kSyncInterval = 60;

// The one-off payloads of older versions, and the user defaults that say whether they went.
const QString kOldStreakSentKey = QStringLiteral("v3_streak");
const QString kShouldSendProgressKey = QStringLiteral("v4_shouldSendProgress");
const QString kWeeklyLessonsFixSentKey = QStringLiteral("v4.6_weeklyLessonsFixSent");
// Set while a sign-out runs (see logOut).
const QString kSignOutUnderwayKey = QStringLiteral("SignOutUnderway");

kit::UserDefaults &defaults()
{
    return kit::UserDefaults::standard();
}

QJsonValue jsonOrNull(const std::optional<QJsonObject> &object)
{
    return object ? QJsonValue(*object) : QJsonValue(QJsonValue::Null);
}

// The server form of a record limited to `fields`; JSON null when it cannot be written.
QJsonValue serverForm(const BaseModel &record, const QStringList &fields = {})
{
    QString error;
    const std::optional<QJsonObject> form = fields.isEmpty() ? BaseJSONAdapter::DoviriJSONDictionaryFromModel(record, &error)
                                                             : BaseJSONAdapter::JSONDictionaryFromModel(record, &error, fields);
    if (!form)
        logLine(QStringLiteral("AWS: UserManager:serverForm error: %1").arg(error));
    return jsonOrNull(form);
}

// The profile fields sent with a language's whole completions: the row, time spent and progress.
const QStringList &wholeProfileFields()
{
    static const QStringList fields{QStringLiteral("targetLanguage"), QStringLiteral("difficultyLevel"), QStringLiteral("score"),
                                    QStringLiteral("level"),          QStringLiteral("streakDate"),      QStringLiteral("streakCount"),
                                    QStringLiteral("streakRecord"),   QStringLiteral("timeSpent"),       QStringLiteral("progress"),
                                    QStringLiteral("createdAt"),      QStringLiteral("updatedAt")};
    return fields;
}

// A list of profile forms; JSON null when one of them cannot be written. Written when the body
// is: a profile of a sync carries every log of its language.
QVariant profileForms(const QList<Profile> &profiles, const QStringList &fields = {})
{
    RequestBodies::RecordForms forms;
    forms.fields = fields;
    forms.records.reserve(profiles.size());
    for (const Profile &profile : profiles)
        forms.records << std::make_shared<const Profile>(profile);
    return QVariant::fromValue(forms);
}

QList<Profile> storedProfiles()
{
    return Profile::getAllObjects().value_or(QList<Profile>());
}

// The profiles, each with the whole completions and time spent of its language.
QList<Profile> withCompletedProgress(QList<Profile> profiles)
{
    for (Profile &profile : profiles)
        profile.loadProgressFromFreshStart(true, &CompletedProgress::staticClass());
    return profiles;
}

// The stored profiles, each with its logs: every log of a fresh start or a forced sync, else the
// finished ones. Their ids and their rows exactly as they were read are kept for the deletion
// after the reply: only the sent logs whose rows are still the same are deleted then. A log saved
// after it was read (an attempt that ended meanwhile, its own upload failed) holds what the server
// may not have seen: it stays for the next upload. A sent log without its row is not deleted; the
// server keeps one copy of an attempt sent again.
QList<Profile> profilesWithLogs(bool allLogs, QList<sqlite::RowSnapshot> *storedLogs, QSet<qint64> *sentLogIds)
{
    QList<Profile> profiles = storedProfiles();
    for (Profile &profile : profiles) {
        profile.loadProgressFromFreshStart(allLogs, &LogProgress::staticClass());
        if (const auto *logs = dynamic_cast<const LogProgress *>(profile.progress())) {
            for (const LearningUnitLog &log : logs->learningUnitLogs())
                sentLogIds->insert(log.objectId());
            *storedLogs << logs->storedRows();
        }
    }
    return profiles;
}

// The profiles of the one-off upload of the weekly completions (v4.6): each with the weekly
// completions of its language, without time spent.
QVariant weeklyFixProfileForms(QList<Profile> profiles)
{
    for (Profile &profile : profiles) {
        auto progress = std::make_shared<CompletedProgress>();
        progress->setWeeklyLessonsCompleted(
            WeeklyLessonCompleted::getAllObjectsByLanguage(profile.targetLanguage()).value_or(QList<WeeklyLessonCompleted>()));
        profile.setProgress(std::move(progress));
    }
    QStringList fields = wholeProfileFields();
    fields.removeOne(QStringLiteral("timeSpent"));
    return profileForms(profiles, fields);
}

// The bug reports with their screenshots, and their ids for the deletion after the upload.
QJsonValue bugReportForms(QList<BugReport> *sent)
{
    QList<BugReport> reports = BugReport::getAllObjects().value_or(QList<BugReport>());
    QJsonArray forms;
    for (BugReport &report : reports) {
        report.loadScreenshot();
        forms.append(serverForm(report));
    }
    if (sent)
        *sent = reports;
    return forms;
}

// The profiles' seven days: today and the six before, each the server's entry of that calendar
// day (device time zone) or an empty one.
QList<ScoreLog> lastWeekFromServer(const QList<ScoreLog> &serverDays, int language)
{
    const QDate today = kit::Clock::shared().currentDateTime().toLocalTime().date();
    QList<ScoreLog> week;
    for (int back = 0; back < 7; ++back) {
        const QDate day = today.addDays(-back);
        ScoreLog log;
        const auto found = std::find_if(serverDays.begin(), serverDays.end(), [&day](const ScoreLog &entry) {
            return entry.date().isValid() && entry.date().toLocalTime().date() == day;
        });
        if (found != serverDays.end())
            log = *found;
        log.setObjectId(0);
        log.setDate(day.startOfDay());
        log.setTargetLanguage(language);
        week << log;
    }
    return week;
}

// The server's sentence ids of "conversation_items_recorded" as the recorded lines of the
// language: the line of each sentence comes from the content (0 when it is none of the
// conversation's).
QList<CompletedProgress::ConversationItemsEntry> recordedLinesFromServer(const QList<CompletedProgress::ConversationItemsEntry> &entries,
                                                                          int language)
{
    QList<CompletedProgress::ConversationItemsEntry> lines;
    for (const CompletedProgress::ConversationItemsEntry &entry : entries) {
        if (const auto *record = std::get_if<ConversationItemRecorded>(&entry)) {
            lines << *record;
            continue;
        }
        const QJsonObject group = std::get<QJsonObject>(entry);
        const QJsonValue conversation = group.value(QStringLiteral("dialogue_id"));
        const QJsonValue items = group.value(QStringLiteral("items"));
        if (!conversation.isDouble() || !items.isArray()) {
            logLine(QStringLiteral("AWS: UserManager:saveDataFromApiResponse error: a recorded conversation without \"dialogue_id\" or "
                                   "\"items\" is skipped"));
            continue;
        }
        const int conversationId = conversation.toInt();
        for (const QJsonValue &sentence : items.toArray()) {
            if (!sentence.isDouble())
                continue;
            ConversationItemRecorded line;
            line.setTargetLanguage(language);
            line.setConversationId(conversationId);
            line.setConversationItemId(ConversationItemRecorded::getConversationItemIdByConversationId(conversationId, sentence.toInt()));
            line.setWordId(sentence.toInt());
            lines << line;
        }
    }
    return lines;
}

template <class D>
QList<D> ofLanguage(QList<D> records, int language)
{
    for (D &record : records)
        record.setTargetLanguage(language);
    return records;
}

// The server's completions of a profile, each of its language, ready to be saved into their
// stored twins (the larger counts and stars of the two stay).
std::shared_ptr<CompletedProgress> completionsFromServer(const CompletedProgress &server, int language)
{
    auto merged = std::make_shared<CompletedProgress>();
    merged->setLessonsCompleted(ofLanguage(server.lessonsCompleted(), language));
    merged->setVocabulariesCompleted(ofLanguage(server.vocabulariesCompleted(), language));
    merged->setDailyLessonsCompleted(ofLanguage(server.dailyLessonsCompleted(), language));
    merged->setWeeklyLessonsCompleted(ofLanguage(server.weeklyLessonsCompleted(), language));
    merged->setConversationItemsRecorded(recordedLinesFromServer(server.conversationItemsRecorded(), language));
    return merged;
}

// What a refusal's "errors" says: the first text of its first member ({"member": ["text", ...]}),
// or the text itself; the generic message when it names none.
QString refusalMessage(const QJsonValue &errors)
{
    if (errors.isString() && !errors.toString().isEmpty())
        return errors.toString();
    for (const QJsonValue &member : errors.toObject()) {
        const QJsonArray texts = member.isArray() ? member.toArray() : QJsonArray{member};
        if (!texts.isEmpty() && texts.first().isString() && !texts.first().toString().isEmpty())
            return texts.first().toString();
    }
    return QStringLiteral("DIALOGUE_MESSAGE_ERROR");
}

} // namespace

// ---- Guest account and installation ----------------------------------------------------------

void UserManager::createGuestUserWithMotherLanguage(int motherLanguage, int targetLanguage)
{
    createGuestUserWithMotherLanguage(motherLanguage, targetLanguage, nullptr, nullptr);
}

void UserManager::createGuestUserWithMotherLanguage(int motherLanguage, int targetLanguage, CompletionBlock success, CompletionBlock error)
{
    // Already on the main queue: the error block runs from there.
    createGuestUser(motherLanguage, targetLanguage, std::move(success), [error](const QString &, const std::optional<RequestError> &) {
        if (error)
            error();
    });
}

void UserManager::createGuestUser(int motherLanguage, int targetLanguage, CompletionBlock success, ErrorMessageBlock error)
{
    if (createGuestUserRequestStarted_)
        return;
    createGuestUserRequestStarted_ = true;
    createDefaultUser();
    createDefaultProfiles();

    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/new");
    config.parameters = getGuestUserApiParametersWithMotherLanguage(motherLanguage, targetLanguage);
    config.success = [this, success, error](const QVariant &reply) {
        createGuestUserRequestStarted_ = false;
        const QJsonObject object = reply.toJsonObject();
        // A refusal made no account: nothing of it is merged, and the learner reads the server's reason.
        if (object.contains(QStringLiteral("errors"))) {
            const QString message = refusalMessage(object.value(QStringLiteral("errors")));
            logLine(QStringLiteral("AWS: UserManager:createGuestUser error: the server refused the guest account: %1").arg(message));
            callErrorBlock(error, message);
            return;
        }
        // Only a reply that leaves a server key made the account; anything else would have the
        // callers, finding no account, ask for one again. A reply without one is not stored.
        if (!replyCarriesServerKey(object) || !saveDataFromApiResponse(object) || !isUserUploaded()) {
            logLine(QStringLiteral("AWS: UserManager:createGuestUser error: the reply left no server key"));
            callErrorBlock(error);
            return;
        }
        sendFlurryABGroupEvent();
        callCompletionBlock(success);
    };
    config.error = [this, error](const RequestError &) {
        createGuestUserRequestStarted_ = false;
        callErrorBlock(error);
    };
    createApiRequest(config);
}

bool UserManager::replyCarriesServerKey(const QJsonObject &reply)
{
    const QJsonValue key = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("auth_key"));
    return key.isString() && !key.toString().isEmpty();
}

QVariantMap UserManager::getGuestUserApiParametersWithMotherLanguage(int motherLanguage, int targetLanguage)
{
    QVariantMap parameters;
    parameters.insert(QStringLiteral("user"), currentUser_ ? serverForm(*currentUser_) : QJsonValue(QJsonValue::Null));
    parameters.insert(QStringLiteral("profiles"), profileForms(withCompletedProgress(storedProfiles()), wholeProfileFields()));
    parameters.insert(QStringLiteral("bug_reports"), bugReportForms(nullptr));
    QJsonValue analytics = QJsonValue::Null;
    if (currentInstallationAnalytics_) {
        currentInstallationAnalytics_->updateObject();
        currentInstallationAnalytics_->saveObject();
        analytics = serverForm(*currentInstallationAnalytics_, InstallationAnalytics::getReducedDoviriFields());
    }
    parameters.insert(QStringLiteral("installation_analytics"), analytics);
    parameters.insert(QStringLiteral("mother_lang"), motherLanguage);
    parameters.insert(QStringLiteral("target_lang"), targetLanguage);
    const DeviceFacts facts = DeviceFacts::current();
    parameters.insert(QStringLiteral("data"), QVariantMap{{QStringLiteral("device"), facts.deviceName}, {QStringLiteral("os"), facts.osVersion}});
    parameters.insert(getApiInstallationParameters());
    parameters.insert(QStringLiteral("facebook"), getApiFacebookParameters());
    return parameters;
}

QVariantMap UserManager::getApiFacebookParameters() const
{
    const std::optional<kit::FacebookAccount::Profile> profile = kit::FacebookAccount::currentProfile();
    const std::optional<kit::FacebookAccount::AccessToken> token = kit::FacebookAccount::currentAccessToken();
    const QString ownId = profile ? profile->userId : QString();
    QVariant friends;
    const QVariant leaderboard = defaults().objectForKey(QStringLiteral("LeaderBoard"));
    if (leaderboard.typeId() == QMetaType::QVariantList) {
        QVariantList ids;
        for (const QVariant &row : leaderboard.toList()) {
            const QVariant id = row.toMap().value(QStringLiteral("friendId"));
            if (id.isValid() && !id.isNull() && !(id.toString() == ownId && !ownId.isEmpty()))
                ids << id;
        }
        friends = ids;
    }
    return {{QStringLiteral("id"), profile ? QVariant(profile->userId) : QVariant()},
            {QStringLiteral("name"), profile ? QVariant(profile->name) : QVariant()},
            {QStringLiteral("token"), token ? QVariant(token->tokenString) : QVariant()},
            {QStringLiteral("friends"), friends}};
}

void UserManager::sendInstallation()
{
    if (!currentInstallation_)
        return;
    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/new-installation");
    config.parameters = {{QStringLiteral("installation"), serverForm(*currentInstallation_)}};
    config.success = [this](const QVariant &reply) {
        // Anything but an acknowledgement leaves it dirty for the next launch.
        if (!reply.toJsonObject().contains(QStringLiteral("success")) || !currentInstallation_)
            return;
        currentInstallation_->setDirty(false);
        currentInstallation_->saveObject();
    };
    createApiRequest(config);
}

void UserManager::sendFlurryABGroupEvent() const
{
    QString group = QStringLiteral("n/a");
    const QString userId = currentUser_ ? currentUser_->userId() : QString();
    if (!userId.isEmpty()) {
        const int digit = userId.back().isDigit() ? userId.back().digitValue() : 0;
        group = digit % 2 == 1 ? QStringLiteral("odd") : QStringLiteral("even");
    }
    kit::Analytics::shared().logEvent(QStringLiteral("AB: %1").arg(group));
}

// ---- User-data sync --------------------------------------------------------------------------

// What a sync sent, kept for what its reply settles: the logs' rows as they were read and their
// ids, the bug reports, and which one-off payloads went.
struct UserManager::SyncedUserData
{
    QList<sqlite::RowSnapshot> storedLogs;
    QSet<qint64> sentLogIds;
    QList<BugReport> sentReports;
    bool sentOldStreak = false;
    bool sendsAllProgress = false;
    bool sendsWeeklyFix = false;
};

void UserManager::syncUserDataFromFreshStart(bool freshStart)
{
    syncUserDataFromFreshStart(freshStart, false, nullptr, nullptr);
}

void UserManager::syncUserDataFromFreshStart(bool freshStart, CompletionBlock success, CompletionBlock error)
{
    syncUserDataFromFreshStart(freshStart, false, std::move(success), std::move(error));
}

void UserManager::syncUserDataForced()
{
    syncUserDataFromFreshStart(false, true, nullptr, nullptr);
}

void UserManager::syncUserDataFromFreshStart(bool freshStart, bool forced, CompletionBlock success, CompletionBlock error)
{
    if (!startsUserDataSync(forced, error))
        return;
    auto sent = std::make_shared<SyncedUserData>();
    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/sync");
    config.parameters = userDataSyncParameters(freshStart || forced, *sent);
    config.success = [this, sent, success, error](const QVariant &reply) { storeUserDataSyncReply(reply, *sent, success, error); };
    config.error = [this, error](const RequestError &) { endUserDataSync(error); };
    createApiRequest(config);
}

bool UserManager::startsUserDataSync(bool forced, const CompletionBlock &error)
{
    if (userDataSyncRequestStarted_) {
        callCompletionBlock(error);
        return false;
    }
    const double now = getCurrentTimestamp();
    if (!forced) {
        if (lastUserDataSyncTimestamp_ != 0 && now - lastUserDataSyncTimestamp_ < kSyncInterval) {
            callCompletionBlock(error);
            return false;
        }
        if (lastUserDataSyncTimestamp_ == 0)
            lastUserDataSyncTimestamp_ = now;
    }
    if (!isUserUploaded()) {
        callCompletionBlock(error);
        return false;
    }
    userDataSyncRequestStarted_ = true;
    lastUserDataSyncTimestamp_ = now;
    return true;
}

QVariantMap UserManager::userDataSyncParameters(bool allLogs, SyncedUserData &sent)
{
    const QList<Profile> profiles = profilesWithLogs(allLogs, &sent.storedLogs, &sent.sentLogIds);

    QVariantMap parameters;
    sent.sendsAllProgress = defaults().boolForKey(kShouldSendProgressKey);
    sent.sendsWeeklyFix = !defaults().boolForKey(kWeeklyLessonsFixSentKey);
    QVariant v4Profiles, v46Profiles;
    if (sent.sendsAllProgress)
        v4Profiles = profileForms(withCompletedProgress(profiles), wholeProfileFields());
    if (sent.sendsWeeklyFix)
        v46Profiles = weeklyFixProfileForms(profiles);

    const QJsonValue reports = bugReportForms(&sent.sentReports);
    QJsonValue analytics = QJsonValue::Null;
    if (currentInstallationAnalytics_) {
        currentInstallationAnalytics_->updateObject();
        currentInstallationAnalytics_->saveObject();
        analytics = serverForm(*currentInstallationAnalytics_);
    }
    QVariantMap oldStreak;
    if (!defaults().boolForKey(kOldStreakSentKey))
        oldStreak = getOldStreak();

    parameters.insert(QStringLiteral("user"), currentUser_ ? serverForm(*currentUser_) : QJsonValue(QJsonValue::Null));
    parameters.insert(QStringLiteral("profiles"), profileForms(profiles));
    parameters.insert(QStringLiteral("bug_reports"), reports);
    parameters.insert(QStringLiteral("installation_analytics"), analytics);
    parameters.insert(getApiInstallationParameters());
    parameters.insert(oldStreak);
    if (sent.sendsAllProgress)
        parameters.insert(QStringLiteral("v4_profiles"), v4Profiles);
    if (sent.sendsWeeklyFix)
        parameters.insert(QStringLiteral("v46_profiles"), v46Profiles);
    sent.sentOldStreak = !oldStreak.isEmpty();
    return parameters;
}

void UserManager::storeUserDataSyncReply(const QVariant &reply, SyncedUserData &sent, const CompletionBlock &success,
                                         const CompletionBlock &error)
{
    // A reply that could not be stored deletes nothing: the next sync sends it all again.
    if (reply.typeId() != QMetaType::QJsonObject || !saveDataFromApiResponse(reply.toJsonObject())) {
        if (reply.typeId() != QMetaType::QJsonObject)
            logLine(QStringLiteral("AWS: UserManager:syncUserData error: the reply is not an object; nothing is deleted"));
        endUserDataSync(error);
        return;
    }
    deleteSyncedUserData(sent);
    if (sent.sentOldStreak)
        defaults().setBool(true, kOldStreakSentKey);
    if (sent.sendsAllProgress)
        defaults().setBool(false, kShouldSendProgressKey);
    if (sent.sendsWeeklyFix)
        defaults().setBool(true, kWeeklyLessonsFixSentKey);
    endUserDataSync(success);
}

void UserManager::deleteSyncedUserData(SyncedUserData &sent)
{
    // The attempt still running keeps its row: it is sent again when it is finished.
    if (controllerManager_)
        if (const std::shared_ptr<LearningUnitLog> running = controllerManager_->currentLearningUnitLog())
            sent.sentLogIds.remove(running->objectId());
    for (const sqlite::RowSnapshot &rows : sent.storedLogs)
        ZivSQLiteHelper::deleteUnchangedUserRows(LearningUnitLog::getTableName(), rows, sent.sentLogIds);
    for (BugReport &report : sent.sentReports)
        report.deleteObject();
    if (currentInstallationAnalytics_) {
        currentInstallationAnalytics_->setSessionsDelta(0);
        currentInstallationAnalytics_->saveObject();
    }
}

void UserManager::endUserDataSync(const CompletionBlock &block)
{
    userDataSyncRequestStarted_ = false;
    callCompletionBlock(block);
}

QVariantMap UserManager::getOldStreak() const
{
    const QVariant stored = defaults().objectForKey(QStringLiteral("streak"));
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap streak = stored.toMap();
    const QVariant date = streak.value(QStringLiteral("date"));
    // The counts as integers, 0 when absent or not a number.
    auto count = [&streak](const QString &key) { return FieldTransformers::integerValue(streak.value(key)).value_or(0); };
    return {{QStringLiteral("v3_streak"), QVariantMap{{QStringLiteral("streak_date"), date.isValid() ? date : QVariant()},
                                                      {QStringLiteral("streak_count"), count(QStringLiteral("number"))},
                                                      {QStringLiteral("streak_record"), count(QStringLiteral("best"))}}}};
}

// ---- Merge -----------------------------------------------------------------------------------

bool UserManager::saveDataFromApiResponse(const QJsonObject &reply)
{
    isUserDataSyncFromFreshStart_ = false;
    if (reply.contains(QStringLiteral("up_to_date")))
        return true;

    // The records in memory change only with what was committed.
    const std::optional<User> userBefore = currentUser_;
    const std::optional<Profile> profileBefore = currentProfile_;
    const qint64 targetBefore = MultiLang::getTargetLanguage();
    auto restore = [&] {
        currentUser_ = userBefore;
        currentProfile_ = profileBefore;
        MultiLang::setTargetLanguage(targetBefore);
    };

    ZivSQLiteHelper::Transaction transaction;
    if (!transaction.isActive()) {
        logLine(QStringLiteral("AWS: UserManager:saveDataFromApiResponse error: no transaction; the reply is not stored"));
        return false;
    }

    if (const QJsonValue user = reply.value(QStringLiteral("user")); user.isObject()) {
        User parsed;
        QString error;
        if (parsed.readJSON(user.toObject(), &error)) {
            User merged = User::getObjectMergedWithObject(&parsed);
            merged.setDirty(false);
            merged.saveObject();
            currentUser_ = merged;
        } else {
            logLine(QStringLiteral("AWS: UserManager:saveDataFromApiResponse error: \"user\" is kept as stored: %1").arg(error));
        }
    }

    const QJsonArray profiles = reply.value(QStringLiteral("profiles")).toArray();
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        Profile server;
        QString error;
        if (!profiles.at(i).isObject() || !server.readJSON(profiles.at(i).toObject(), &error)) {
            logLine(QStringLiteral("AWS: UserManager:saveDataFromApiResponse error: profile %1 is skipped: %2")
                        .arg(i)
                        .arg(error.isEmpty() ? QStringLiteral("not an object") : error));
            continue;
        }
        const int language = server.targetLanguage();
        if (!MultiLang::isTargetLanguageActive(language))
            continue;

        Profile profile = Profile::getObjectMergedWithObject(&server);
        ScoreLog::deleteAllObjectsWithLanguage(language);
        profile.setStreakDays(lastWeekFromServer(server.streakDays(), language));
        profile.setDirty(false);
        if (const auto *completed = dynamic_cast<const CompletedProgress *>(server.progress()))
            profile.setProgress(completionsFromServer(*completed, language));
        else
            profile.setProgress(nullptr);
        profile.saveObject();
        // Stored now; the profile in memory keeps its row only.
        profile.setStreakDays({});
        profile.setTimeSpent({});
        profile.setProgress(nullptr);
        if (currentProfile_ && currentProfile_->targetLanguage() == language)
            currentProfile_ = profile;
        TimeSpentManager::addDefaultTimeSpentEstimatesForLanguage(language);
        TimeSpentManager::updateAllTimeSpentEstimatesForLanguage(language);
    }

    if (!currentProfile_) {
        currentProfile_ = Profile::getCurrentProfile();
        if (!currentProfile_)
            createDefaultProfile();
    }

    const bool committed = transaction.commit();
    // Emptied once the merge has ended, committed or not: they may hold what it read.
    CacheManager &caches = CacheManager::sharedManager();
    caches.invalidateCategoryCompletionCache();
    caches.invalidateCompletedLessonsCache();
    caches.invalidateCompletedDailyLessonsCache();
    if (!committed) {
        logLine(QStringLiteral("AWS: UserManager:saveDataFromApiResponse error: a statement failed; nothing of the reply is kept"));
        restore();
        return false;
    }
    return true;
}

// ---- Wiping local data -----------------------------------------------------------------------

bool UserManager::clearUserData()
{
    // The learner's rows go in one transaction: a kill or a failed statement leaves them all or
    // none, never half an account that a next guest would upload.
    bool wiped = false;
    {
        ZivSQLiteHelper::Transaction transaction;
        if (transaction.isActive()) {
            User::deleteAllObjects();
            Profile::deleteAllObjects();
            for (const RecordClass *table : {&RecordTables::leaderboardUser(), &RecordTables::leaderboardCountry(),
                                             &RecordTables::leaderboardEntry(), &RecordTables::leaderboardUserProgress()})
                ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM %1").arg(table->tableName()));
            LessonCompleted::deleteAllObjects();
            VocabularyCompleted::deleteAllObjects();
            DailyLessonCompleted::deleteAllObjects();
            WeeklyLessonCompleted::deleteAllObjects();
            LearningUnitLog::deleteAllObjects();
            ScoreLog::deleteAllObjects();
            CoachMark::deleteAllObjects();
            if (currentInstallationAnalytics_) {
                currentInstallationAnalytics_->resetObject();
                currentInstallationAnalytics_->saveObject();
            }
            for (const char *table :
                 {"time_spent", "time_spent_estimate", "brain_map_dot", "learned_phrase", "learned_word", "dialogue_recorded"})
                ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            // Last: the recordings and the reports' pictures go with their rows, and no rollback
            // brings a file back.
            ConversationItemRecorded::deleteAllObjects();
            BugReport::deleteAllObjects();
            wiped = transaction.commit();
        }
    }
    if (!wiped)
        qWarning("UserManager: the learner's rows could not be deleted; none of them was");

    currentUser_.reset();
    currentProfile_.reset();
    // What the screens read of the learner without asking the database again goes with the rows:
    // the next learner would see the lessons, categories and daily lessons done until a restart.
    CacheManager &caches = CacheManager::sharedManager();
    caches.invalidateCategoryCompletionCache();
    caches.invalidateCompletedLessonsCache();
    caches.invalidateCompletedDailyLessonsCache();
    // The pictures of the learner and of the people on their leaderboards and friends' lists.
    kit::RemoteImageLoader::shared().clearMemoryCache();
    kit::RemoteImageLoader::shared().clearDiskCache();
    // What work cut short left behind: recordings never converted and the folders of unpacks.
    Util::removeFilesOfInterruptedWork();

    kit::UserDefaults &userDefaults = defaults();
    for (const SQLRow &category : MultiLang::localizedAllCategoryList())
        userDefaults.removeObjectForKey(category.value(QStringLiteral("id")));
    // "LeaderBoard": the friends' leaderboard of older versions, which the guest request sends.
    for (const char *key : {"MotherLang_Key", "TargetLang_Key", "lastPlayedCategory", "LeaderBoard"})
        userDefaults.removeObjectForKey(QLatin1String(key));
    Util::setTutorialCompleted(false);
    userDefaults.synchronize();
    // The home-screen actions offered the learner's last played category.
    Util::updateApplicationShortcutItems();
    return wiped;
}

void UserManager::logOut()
{
    // The mark is on disk before the first step and leaves only after the last one: a sign-out
    // the app was killed in (or whose rows could not be deleted) is finished at the next start,
    // before anything of the learner is sent again (finishInterruptedSignOut).
    kit::UserDefaults &userDefaults = defaults();
    userDefaults.setBool(true, kSignOutUnderwayKey);
    userDefaults.synchronize();
    const bool wiped = clearUserData();
    facebookLoginManager_.logOut();
    googleSignInManager().signOut();
    if (!wiped)
        return;
    userDefaults.removeObjectForKey(kSignOutUnderwayKey);
    userDefaults.synchronize();
}

bool UserManager::hasUnfinishedSignOut() { return defaults().boolForKey(kSignOutUnderwayKey); }

bool UserManager::finishInterruptedSignOut()
{
    if (!hasUnfinishedSignOut())
        return false;
    qInfo("UserManager: finishing the sign-out the last run did not end");
    logOut();
    return true;
}

// ---- Single attempts and offline progress ----------------------------------------------------

void UserManager::sendLearningUnitLog(std::shared_ptr<LearningUnitLog> log)
{
    sendLearningUnitLog(std::move(log), nullptr);
}

void UserManager::sendLearningUnitLog(std::shared_ptr<LearningUnitLog> log, CompletionBlock completion)
{
    // The completion runs on every path, a failure included: a caller waiting on the upload (the
    // result screen's leaderboard) goes on either way. A log not sent stays for the next sync.
    if (!log || !Util::isInternetConnectionActive()) {
        callCompletionBlock(completion);
        return;
    }
    if (!isUserUploaded()) {
        // It waits for the guest account and goes with the sync.
        log->setDuplicated(true);
        log->saveObject();
        callCompletionBlock(completion);
        return;
    }
    QStringList fields = LearningUnitLog::getDoviriFields();
    fields << QStringLiteral("targetLanguage");
    const QJsonValue form = serverForm(*log, fields);
    const QString timeZone = DeviceFacts::current().timeZone;

    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/progress/add-log");
    config.parameters = {{QStringLiteral("timezone"), timeZone.isEmpty() ? QVariant() : QVariant(timeZone)},
                         {QStringLiteral("logs"), form.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonArray{form})}};
    config.parameters.insert(getApiInstallationParameters());
    const int logId = log->objectId();
    config.success = [this, logId, completion](const QVariant &reply) {
        // Only the server's success form ({"success": true}) means it took the log; a refusal, or
        // any other reply (an empty object, "success": false, a list), leaves the log for the next
        // sync, which sends it again.
        const QJsonObject object = reply.toJsonObject();
        if (object.contains(QStringLiteral("errors")))
            logLine(QStringLiteral("AWS: UserManager:sendLearningUnitLog error: the server refused log %1; it waits for the sync").arg(logId));
        else if (object.value(QStringLiteral("success")) != QJsonValue(true))
            logLine(QStringLiteral("AWS: UserManager:sendLearningUnitLog error: log %1 was not taken (no success in the reply); it waits for the sync")
                        .arg(logId));
        else if (std::optional<LearningUnitLog> stored = LearningUnitLog::getObjectById(logId))
            stored->deleteObject();
        callCompletionBlock(completion);
    };
    config.error = [this, logId, completion](const RequestError &) {
        logLine(QStringLiteral("AWS: UserManager:sendLearningUnitLog error: log %1 was not sent; it waits for the sync").arg(logId));
        callCompletionBlock(completion);
    };
    createApiRequest(config);
}

bool UserManager::isUserWithOfflineProgress() const
{
    return !LessonCompleted::isEmpty() || !VocabularyCompleted::isEmpty() || !DailyLessonCompleted::isEmpty() ||
           !WeeklyLessonCompleted::isEmpty() || !ConversationItemRecorded::isEmpty() || !BugReport::isEmpty();
}

bool UserManager::isUserWithUnsyncedProgress() const
{
    return !LearningUnitLog::isEmpty() || !BugReport::isEmpty();
}

bool UserManager::hasTransientProgressFromViewController(kit::ViewController *controller, CompletionBlock completion)
{
    if (controller)
        Util::showIndicator(controller->view());
    const auto failed = [] {
        Util::hideIndicator();
        KVXUtilities::errorAlertView()->show();
    };
    if (isUserUploaded()) {
        if (!isUserWithUnsyncedProgress())
            return false;
        if (userDataSyncRequestStarted_)
            failed();
        else
            syncUserDataFromFreshStart(false, true, completion, failed);
        return true;
    }
    if (!isUserWithOfflineProgress())
        return false;
    if (createGuestUserRequestStarted_) {
        failed();
        return true;
    }
    createGuestUser(int(MultiLang::getMotherLanguage()), int(MultiLang::getTargetLanguage()), completion,
                    [](const QString &message, const std::optional<RequestError> &) {
                        Util::hideIndicator();
                        KVXUtilities::alertViewWithLocalizedMessage(message)->show();
                    });
    return true;
}

bool UserManager::uploadsTransientProgressFirst(kit::ViewController *controller, bool synced, std::function<void(bool synced)> retry)
{
    // With a server key the upload is a forced sync, else the guest account.
    const bool syncs = isUserUploaded();
    if (synced && syncs && isUserWithUnsyncedProgress()) {
        logLine(QStringLiteral("AWS: UserManager:uploadsTransientProgressFirst error: progress is still unsynced after a forced sync"));
        Util::hideIndicator();
        KVXUtilities::errorAlertView()->show();
        return true;
    }
    return hasTransientProgressFromViewController(controller, [retry = std::move(retry), synced, syncs] { retry(synced || syncs); });
}
