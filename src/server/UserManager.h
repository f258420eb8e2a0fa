#pragma once

#include "kit/foundation/NotificationCenter.h"
#include "kit/services/SocialLogin.h"
#include "chatbot/records/ChatBot.h"
#include "progress/LeaderboardEntry.h"
#include "progress/LeaderboardFilter.h"
#include "server/Friend.h"
#include "server/Installation.h"
#include "server/InstallationAnalytics.h"
#include "server/Profile.h"
#include "server/RequestConfig.h"
#include "server/User.h"
#include "server/ZentraUser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class AppInfo;
class BugReport;
class LearningUnit;
class LearningUnitLog;
class LessonDictionaryWord;
class LogInUser;
class SignUpUser;
class UpdateProfileUser;
class ResourceError;
class ResourceInfo;
namespace kit {
class ViewController;
}
class ABTestingManager;
class CacheManager;
class FirstRunState;
class UserDefaultsManager;

// Who the learner is: the account record, the profile of the current target language, the
// installation record and the device facts sent to the server, with the questions screens ask
// about them. It owns the server client (the builder every request to the server goes through) and
// the social log-in clients, and the flags that keep requests from running twice. Main thread only, except the A/B step queue.
class UserManager : private kit::GoogleSignInDelegate
{
public:
    using CompletionBlock = std::function<void()>;

    // The one instance, set up on first use.
    static UserManager &sharedManager();

    // Start-up, after the user database is open: loads the current records and counts one more
    // session (the device facts' session count and the sessions counter of the user defaults).
    void loadManager();

    // The loaded records; null when none is stored.
    User *currentUser() { return currentUser_ ? &*currentUser_ : nullptr; }
    Profile *currentProfile() { return currentProfile_ ? &*currentProfile_ : nullptr; }
    Installation *currentInstallation() { return currentInstallation_ ? &*currentInstallation_ : nullptr; }
    InstallationAnalytics *currentInstallationAnalytics()
    {
        return currentInstallationAnalytics_ ? &*currentInstallationAnalytics_ : nullptr;
    }
    void setCurrentUser(std::optional<User> user) { currentUser_ = std::move(user); }
    void setCurrentProfile(std::optional<Profile> profile) { currentProfile_ = std::move(profile); }
    void setCurrentInstallation(std::optional<Installation> installation) { currentInstallation_ = std::move(installation); }
    void setCurrentInstallationAnalytics(std::optional<InstallationAnalytics> analytics)
    {
        currentInstallationAnalytics_ = std::move(analytics);
    }

    // The shared managers it works with.
    CacheManager &cacheManager() const;
    ABTestingManager &abTestingManager() const;
    UserDefaultsManager &userDefaultsManager() const;
    // The state of the running first-run flow; null until the app hands it over.
    FirstRunState *controllerManager() const { return controllerManager_; }
    void setControllerManager(FirstRunState *state) { controllerManager_ = state; }

    // A current user with a server key.
    bool isUserUploaded() const;
    bool isUserDirty() const;
    // The current user is a registered account (state 1), not a guest.
    bool isUserLoggedInDoviri() const;
    // The current profile's difficulty (1 to 3), 0 without a profile.
    int getDifficultyLevel() const;
    // The points of every stored profile.
    int getTotalScore() const;

    // The guest user, only when the user table is empty.
    void createDefaultUser();
    // A profile for every target language the learner has started, and the current one, only when
    // the profile table is empty: points from the stored completions, level from the points.
    void createDefaultProfiles();
    // The stored profile of the language or a new one, given the difficulty, saved and made current.
    void createProfileWithTargetLanguage(int language, int difficulty);
    // A current profile after a server reply was merged: the current language's, else the last
    // stored one of an active language, else a new one; its language becomes the current one.
    void createDefaultProfile();

    // Steps of the first-run flow, kept in the device facts and counted on the server.
    void updateInstallationAnalyticsWithTutorialStepName(const QString &name);
    void updateInstallationAnalyticsFromTutorialScreen(int screen);
    void updateInstallationAnalyticsFromTutorialQuizIndex(int index);
    void updateInstallationAnalyticsFromIntroPage(int page);

    // ---- A/B tests and the first-run counter (UserManagerABTests.cpp) --------------------------

    // Fetches the A/B tests ("data/ab-tests") and stores them per language and test number; a test
    // the reply leaves out is stored as inactive. Dropped while a fetch runs or within 60 seconds
    // of the last start. After a stored reply the intro variant is set (outside the first run) and
    // the queued counter steps go. The argument is not used.
    void updateABTestsFromFreshStart(bool freshStart);
    // Reports a first-run step to the server's counter ("user/ab-counter"), or queues it while the
    // counter's test is off or the step falls outside the first run; `forced` skips sending the
    // queue first.
    void sendABCounterForStep(int step, bool forced = false);
    // Sends the queued steps when the counter's test is on and the first run runs.
    void sendQueuedABCounterSteps();

    // Facebook and Google.
    kit::FacebookLoginManager &facebookLoginManager() { return facebookLoginManager_; }
    kit::GoogleSignIn &googleSignInManager() const { return kit::GoogleSignIn::sharedInstance(); }
    // A Facebook access token and a Facebook profile both exist.
    bool isLoggedInFacebook() const;
    QString facebookUserEmail() const { return facebookUserEmail_; }
    void setFacebookUserEmail(const QString &email) { facebookUserEmail_ = email; }
    // The Facebook profile changed: its e-mail is fetched again, or forgotten without a log-in.
    void currentProfileChanged();
    // Fetches the e-mail of the Facebook account.
    void loadFacebookEmail();
    // Run once after a Google sign-in reached the server, taken and cleared under the manager's lock.
    std::function<void()> googleSignInCompleteBlock() const;
    void setGoogleSignInCompleteBlock(std::function<void()> block);
    std::function<void()> takeGoogleSignInCompleteBlock();
    // The Facebook log-in (read permissions "public_profile", "email", "user_friends") from a
    // screen, under the activity overlay, then the identity handed to the server
    // (connectWithFacebookInDoviri). Offline: the no-connection alert. A cancelled or failed
    // log-in, or one whose token is not the client's current one, shows the Facebook log-in alert;
    // a refusal of the server the alert of its message key. The completion runs only after both.
    void logInWithFacebookFromViewController(kit::ViewController *viewController, CompletionBlock completion);
    // Whether the current Facebook access token holds the permission.
    bool hasGrantedFacebookPermission(const QString &permission) const;

    // ---- Facebook shares (UserManagerFacebook.cpp) ---------------------------------------------
    // Each share posts from a screen (its view under the activity overlay, hidden again in every
    // outcome) to the Facebook graph with the "publish_actions" permission, asked for first when
    // the token lacks it (after a log-in when there is none). A post shows the success alert and
    // then runs the one pending completion; a refused permission or a failed post shows the error
    // alert and runs none. A new share replaces a pending completion.
    //
    // The pending completion; taken and cleared under the manager's lock, so it runs at most once.
    std::function<void()> facebookShareCompleteBlock() const;
    void setFacebookShareCompleteBlock(std::function<void()> block);
    std::function<void()> facebookInviteCompleteBlock() const { return facebookInviteCompleteBlock_; }
    // "me/feed": "message" (the text of "SHARE_CATEGORY_DESCRIPTION %@ %@" with the target
    // language's name and "iPad" or "iPhone") and "link" (the store address). Offline: the
    // no-connection alert and nothing else.
    void sharePostToFacebookFromViewController(kit::ViewController *viewController, CompletionBlock completion);
    // "me/videos" with a movie file of the device: "title" ("Zentra <target language>"),
    // "description" (the text of "VIDEO_SHARE_DESCRIPTION %@" and " %@": the language's name and
    // the store address) and the file's bytes as "video.mov". Offline: the no-connection alert; no
    // path or an unreadable file: the error alert; nothing is posted then.
    void shareVideoToFacebookFromViewController(kit::ViewController *viewController, const QString &videoURLString,
                                                CompletionBlock completion);
    // The general share: the parameters to the graph path, from the screen, with the completion.
    void shareContent(const QVariantMap &parameters, const QString &graphPath, kit::ViewController *viewController,
                      CompletionBlock completion);
    // The post itself (method POST) and its outcome: the alert, the pending completion, the overlay.
    void shareContent(const QVariantMap &parameters, const QString &graphPath);
    void setFacebookInviteCompleteBlock(std::function<void()> block) { facebookInviteCompleteBlock_ = std::move(block); }

    // Requests that run once at a time.
    bool createGuestUserRequestStarted() const { return createGuestUserRequestStarted_; }
    void setCreateGuestUserRequestStarted(bool started) { createGuestUserRequestStarted_ = started; }
    bool userDataSyncRequestStarted() const { return userDataSyncRequestStarted_; }
    void setUserDataSyncRequestStarted(bool started) { userDataSyncRequestStarted_ = started; }
    bool abTestsUpdateRequestStarted() const { return abTestsUpdateRequestStarted_; }
    void setAbTestsUpdateRequestStarted(bool started) { abTestsUpdateRequestStarted_ = started; }
    bool didSendLogInABCounterStep() const { return didSendLogInABCounterStep_; }
    void setDidSendLogInABCounterStep(bool sent) { didSendLogInABCounterStep_ = sent; }
    // Start of the last user-data sync and of the last A/B-test fetch (seconds since 1970), 0 before
    // the first.
    double lastUserDataSyncTimestamp() const { return lastUserDataSyncTimestamp_; }
    void setLastUserDataSyncTimestamp(double timestamp) { lastUserDataSyncTimestamp_ = timestamp; }
    double lastABTestsUpdateTimestamp() const { return lastABTestsUpdateTimestamp_; }
    void setLastABTestsUpdateTimestamp(double timestamp) { lastABTestsUpdateTimestamp_ = timestamp; }
    // First-run steps waiting to be sent. Safe from any thread.
    QList<int> abCounterStepsQueue() const;
    void setAbCounterStepsQueue(const QList<int> &steps);

    // Forgets the loaded records, flags and timestamps (a restart in tests).
    void reset();

    // ---- Points, levels, streaks and attempt logs (UserManagerProgress.cpp) ---------------------
    // All on the current profile; without one the getters give 0.

    int getScore() const;
    // The stored level: the highest whose threshold the points passed.
    int getLevel() const;
    int getCurrentStreak() const;
    int getRecordStreak() const;
    // The threshold at which a level begins, -1 without one (level 0).
    static int getLevelScoreForLevel(int level);
    int getCurrentLevelScore() const;
    // The threshold of the level after `level`; -1 at the highest level.
    static int getNextLevelScoreForLevel(int level);
    int getNextLevelScore() const;
    // Adds the points of a finished unit: score, level, the day streak (calendar days in the
    // device's time zone: the next day adds one, a longer gap starts again at 1, the date only moves
    // forward) and today's row of "my_score", all saved together. Without a current profile
    // nothing changes (logged).
    void addScore(int points);
    // The seven latest days of the current language that have points, newest first.
    QList<ScoreLog> getLastWeekScoreLogs() const;
    // The day the learner started the current target language, as the device's time zone dates
    // it: the day its profile was made on this device, or an earlier day with points (kept from an
    // older version or sent by the server). Invalid without a profile of the language.
    QDate getFirstLearningDay() const;
    // Rewrites the score logs of versions that kept them without a language: each old day's points
    // are shared out over the started languages (rounded up), each day's level from the running
    // total of one share per day. Without a started language nothing changes.
    void migrateOldScoreLogs();
    // Copies the streak kept by versions before profiles into every stored profile.
    void migrateOldStreak();
    // A new, unsaved attempt log of the unit in the current language and difficulty; null for no
    // unit. Its unit key: "yyyy-MM-dd" for a daily lesson, the week key for a weekly one,
    // "<conversation>-<line>" for a conversation line, else "tutorial" or the unit's id.
    std::shared_ptr<LearningUnitLog> createLogWithLearningUnit(const LearningUnit *unit) const;

    // ---- Accounts, sync and progress upload (UserManagerSync.cpp) -----------------------------

    // The guest account ("user/new"): made once the learner chose languages, with everything done
    // so far. A call while one runs is dropped (neither block runs). Only a reply that leaves the
    // user a server key succeeds; a refusal ("errors") or a reply without an account is a failure.
    // The blocks run on the main queue; the error block without a message (callers show the
    // generic alert).
    void createGuestUserWithMotherLanguage(int motherLanguage, int targetLanguage);
    void createGuestUserWithMotherLanguage(int motherLanguage, int targetLanguage, CompletionBlock success, CompletionBlock error);
    // Its body: the user, every profile with its completions and time spent, the bug reports, the
    // reduced device facts (refreshed and saved), the languages, the device, the installation and
    // the Facebook identity.
    QVariantMap getGuestUserApiParametersWithMotherLanguage(int motherLanguage, int targetLanguage);
    // {"id", "name", "token", "friends"} of the Facebook log-in; each missing value null.
    QVariantMap getApiFacebookParameters() const;
    // Registers the installation record ("user/new-installation"); it stays dirty until the
    // server acknowledged it.
    void sendInstallation();
    // The analytics event "AB: odd" / "AB: even" / "AB: n/a" of the user id's last digit.
    void sendFlurryABGroupEvent() const;

    // The user-data sync ("user/sync"): one at a time, at most one start per 60 seconds unless
    // forced, only with a server key; a skipped sync runs its error block at once. From a fresh
    // start or forced it sends every learning-unit log, else the finished ones.
    void syncUserDataFromFreshStart(bool freshStart);
    void syncUserDataFromFreshStart(bool freshStart, CompletionBlock success, CompletionBlock error);
    void syncUserDataFromFreshStart(bool freshStart, bool forced, CompletionBlock success, CompletionBlock error);
    void syncUserDataForced();
    // Applies an account reply (guest, sync, log-in, sign-up, social sign-in, profile update) to
    // the user database in one transaction: the user, the profiles of active languages with their
    // last seven days, completions and time spent; the server's values win (of a completion, the
    // larger counts and stars). False when it could not be stored (nothing of it was kept then);
    // true also for "up_to_date".
    bool saveDataFromApiResponse(const QJsonObject &reply);
    // Deletes the learner's local data: records, recordings, time spent, learned words and the
    // chosen languages (the tutorial counts as not done), what is kept of them in memory (the
    // completion caches, the cached pictures, the home-screen action of the last category) and the
    // files work cut short left behind (Util::removeFilesOfInterruptedWork). The rows go in one
    // transaction; false when it failed (none of them was deleted, the rest is done all the same).
    bool clearUserData();
    // The sign-out: clearUserData, then the Facebook and Google log-outs. A mark in the user
    // defaults, written before the first step and removed after the last, keeps a sign-out cut
    // short (the app killed, the rows not deleted) for finishInterruptedSignOut.
    void logOut();
    // Whether a sign-out began and did not end.
    static bool hasUnfinishedSignOut();
    // At start-up, once the user database is open and the manager loaded, before anything is
    // synced or a guest made: runs the whole sign-out again when the last one did not end. True
    // when it did (the learner starts again at the first-run screen).
    bool finishInterruptedSignOut();
    // {"v3_streak": {"streak_date", "streak_count", "streak_record"}} from the streak kept by
    // versions before profiles (the user default "streak"); empty without it.
    QVariantMap getOldStreak() const;

    // Until the first account reply of this run is merged, syncs send every log, not only the
    // finished ones. Set at launch; the merge clears it.
    bool isUserDataSyncFromFreshStart() const { return isUserDataSyncFromFreshStart_; }
    void setIsUserDataSyncFromFreshStart(bool fresh) { isUserDataSyncFromFreshStart_ = fresh; }

    // Uploads one attempt ("user/progress/add-log") when online and the user has a server key;
    // without a key the log is marked duplicated and waits for the sync. The completion runs on
    // the main queue after the server answered.
    void sendLearningUnitLog(std::shared_ptr<LearningUnitLog> log);
    void sendLearningUnitLog(std::shared_ptr<LearningUnitLog> log, CompletionBlock completion);
    // Completions, recorded lines or bug reports are stored.
    bool isUserWithOfflineProgress() const;
    // Learning-unit logs or bug reports are stored.
    bool isUserWithUnsyncedProgress() const;
    // Before an account switch: true when it started (or could not start) uploading what the
    // device holds, and the caller must stop and let `completion` continue; false when nothing
    // stands in the way. The activity indicator shows over `controller`'s view meanwhile. A failed
    // upload hides it and shows the error alert; a refused guest account the server's message.
    bool hasTransientProgressFromViewController(kit::ViewController *controller, CompletionBlock completion);

    // ---- Content, reports and files (UserManagerContent.cpp) -----------------------------------
    using ErrorMessageBlock = std::function<void(const QString &messageKey, const std::optional<RequestError> &error)>;

    // The server dictionary's translations of a sentence's words ("lesson/dictionary"), only for a
    // word id above 0 and a text that is not empty. "from" is the mother language and "to" the
    // target language when reversed, the other way round when not. The completion gets the words
    // on the main queue; it never runs on a failure or a reply without a list of words.
    void loadLessonDictionaryForWordWithId(int wordId, const QString &text, bool reversed,
                                           std::function<void(const QList<LessonDictionaryWord> &words)> completion);
    // Where a category's archive lies and its checksum ("resources/category/<id>"). Offline the
    // error block gets "MESSAGE_NO_INTERNET_CONNECTION" and nothing is sent; a failure
    // "DIALOGUE_MESSAGE_ERROR". Both blocks run on the main queue.
    void getResourcesForCategoryWithId(int categoryId, std::function<void(const QList<ResourceInfo> &resources)> success,
                                       ErrorMessageBlock error);
    // A daily (type 0) or weekly (type 1) lesson by its date key: the lesson's id, its quizzes as the
    // server sent them and its archive. Errors as for a category, and "DIALOGUE_MESSAGE_ERROR"
    // without a key or for another type.
    using PeriodicResourcesBlock = std::function<void(int databaseId, const QJsonValue &quizzes, const QList<ResourceInfo> &resources)>;
    void getResourcesForPeriodicLessonWithType(int type, const QString &date, PeriodicResourcesBlock success, ErrorMessageBlock error);
    // A file by its full address: progress fractions on the main queue, the bytes to `success` on
    // the background queue (the caller checks and unpacks them there), an error on the main queue
    // with "DIALOGUE_MESSAGE_ERROR" and the error. Offline ("MESSAGE_NO_INTERNET_CONNECTION"),
    // without an address or with one that is not http or https ("DIALOGUE_MESSAGE_ERROR": the
    // addresses come with the server's data) nothing starts and the result is null; else the
    // running download, which the caller may abort().
    QPointer<QNetworkReply> downloadFileAtURL(const QString &url, std::function<void(float fraction)> progress,
                                              std::function<void(const QByteArray &data)> success, ErrorMessageBlock error);
    // An archive by its full address, written to `path` piece by piece as it arrives and hashed on
    // the way, so that it is never held whole in memory; the file takes its place, replacing what
    // was there, only once it arrived whole. `success` gets what the file came to on a background
    // queue (the caller checks and unpacks it there); a failed or cancelled download leaves `path`
    // as it was. Otherwise as the download above.
    QPointer<QNetworkReply> downloadFileAtURL(const QString &url, const QString &path, std::function<void(float fraction)> progress,
                                              std::function<void(const DownloadedFile &file)> success, ErrorMessageBlock error);
    // Aborts every download of the list still running and empties it. The list is taken first, so
    // an abort that reaches its owner's handlers at once finds it empty.
    static void cancelDownloadTasks(QList<QPointer<QNetworkReply>> &tasks);
    // The maker's other apps: the block gets the stored ones (by app id) on the main queue, then,
    // after a reply of "data/apps-info", those of the active target languages, stored and sorted
    // by app id. No error path.
    void loadAppsInfoWithSuccess(std::function<void(const QList<AppInfo> &apps)> success);
    // Sends a stored bug report ("bug-report"); the server's acknowledgement deletes it. Offline,
    // after a failure or when the server answers with "errors" it stays for the next sync.
    void sendBugReport(const BugReport *report);
    // Reports a failed download ("data/resource-error"), without callbacks.
    void sendResourceError(const ResourceError *error);

    // ---- The chatbot (UserManagerChatBot.cpp) ---------------------------------------------------
    // `fallback` is true when the server found no matching answer and sent the bot's fallback line.
    using ChatBotBlock = std::function<void(const ChatBot &reply, bool fallback)>;
    // The first turn of the record's bot ("chatbot/start"). A learner the server does not know yet
    // gets a guest account asked for alongside, not waited for. A reply with "bot_type" switches
    // the language pair to typed answers (A/B tests 18 and 19) before `success` runs. Every failure
    // reaches `error` with "DIALOGUE_MESSAGE_ERROR". Blocks on the main queue; nothing at all for
    // a null record.
    void startChatBot(const ChatBot *chatBot, ChatBotBlock success, ErrorMessageBlock error);
    // Sends the learner's answer with the context of the turn ("chatbot/analyze"): the next turn
    // (its emoji's "-" turned into line breaks), or the fallback with `fallback` true. Nothing at
    // all for a null record or one without an answer.
    void analyzeChatBot(const ChatBot *chatBot, ChatBotBlock success, ErrorMessageBlock error);

    // ---- Leaderboards (UserManagerLeaderboard.cpp) ----------------------------------------------
    using LeaderboardBlock = std::function<void(const LeaderboardFilter &filter, const QList<LeaderboardEntry> &entries)>;
    // The leaderboard the filter names: "leaderboard/users" (category 0) or "leaderboard/countries"
    // (category 1). The reply's players or countries and one entry per ranked row are stored, this
    // filter's entries replaced, and `success` gets the filter and the entries in reply order.
    // Offline nothing is sent: `success` gets the stored entries of the filter by rank (none: an
    // empty list). A failure (also a refusal under "errors", or a filter naming no endpoint or
    // parameter) reaches `error` with "DIALOGUE_MESSAGE_ERROR" and nothing stored changes. Replies
    // are stored one at a time on one writer queue, so overlapping loads never interleave. Blocks
    // on the main queue.
    void loadLeaderboardWithFilter(const LeaderboardFilter &filter, LeaderboardBlock success, ErrorMessageBlock error);
    // Stores the rows of a leaderboard reply for the filter in one transaction and gives its
    // entries in reply order; none when it could not be stored (nothing of it is kept then). Rows
    // without a "muid" (players) or "code" (countries) are skipped and logged. Any thread; the
    // requests call it on the writer queue.
    static std::optional<QList<LeaderboardEntry>> saveLeaderboardRows(const LeaderboardFilter &filter, const QJsonArray &rows);

    // ---- Friends (UserManagerFriends.cpp) ---------------------------------------------------------
    // Each tests the connection first: offline `error` gets "MESSAGE_NO_INTERNET_CONNECTION" and
    // nothing is sent. A refused argument, a failed request or a reply without success gives
    // "DIALOGUE_MESSAGE_ERROR". `error` gets the key alone; blocks run on the main queue.
    //
    // People whose name holds the query or whose e-mail is the query ("user/friends/search"); a
    // reply without "friends" gives an empty list. Rows that are no person are skipped and logged.
    void searchFriendsWithQuery(const QString &query, std::function<void(const QList<Friend> &friends)> success, ErrorMessageBlock error);
    // Invites a person by e-mail ("user/friends/invite"). A refusal's first "email" error decides
    // the key: "email-exists" "INVITE_FRIENDS_ALERT_TAKEN", "already-sent" "INVITE_FRIENDS_ALERT_SENT",
    // any other code is itself the key.
    void inviteFriendWithEmail(const QString &email, CompletionBlock success, ErrorMessageBlock error);
    // Follows ("user/friends/add") or unfollows ("user/friends/remove") the person by server id.
    void follow(bool follow, const ProfilePictureUser *user, CompletionBlock success, ErrorMessageBlock error);
    // Another user's profile in the current target language ("user/profiles/<muid>", the id
    // percent-encoded as one path segment). A reply without a readable "user" is an error.
    void loadProfileForUser(const ProfilePictureUser *user, std::function<void(const ZentraUser &user)> success, ErrorMessageBlock error);

    // ---- E-mail accounts (UserManagerAccount.cpp) -------------------------------------------------
    // Each starts on the main thread from the screen that asked (the activity indicator shows over
    // its view); the blocks run on the main queue; an error block gets a message key and never the
    // error itself. Offline: the no-connection alert and neither block. Without a screen or form:
    // nothing (the indicator hidden). A log-in or sign-up that must first upload offline progress
    // restarts itself with the same arguments once it is up; it syncs once, and progress still
    // unsynced after that ends it with the error alert.
    //
    // "user/login": "LOGIN_POPUP_INCORRECT" for a refusal, "DIALOGUE_MESSAGE_ERROR" for a failure.
    void logInWithDoviriFromViewController(kit::ViewController *controller, const LogInUser *user, CompletionBlock success,
                                           ErrorMessageBlock error);
    // The first saved web credential, logged in as above; every failure is "DIALOGUE_MESSAGE_ERROR".
    void logInWithSharedWebCredentialsFromViewController(kit::ViewController *controller, CompletionBlock success,
                                                         ErrorMessageBlock error);
    // "user/signup" (difficulty always 1, the picture as a part): "CREATE_PROFILE_EMAIL_EXISTS" when
    // the e-mail is taken, else "DIALOGUE_MESSAGE_ERROR". The credential is stored after success.
    void signUpWithDoviriFromViewController(kit::ViewController *controller, const SignUpUser *user, CompletionBlock success,
                                            ErrorMessageBlock error);
    // "settings/update-profile" by the form's scenario; only for a user with a server key.
    void updateProfileInDoviriFromViewController(kit::ViewController *controller, const UpdateProfileUser *user,
                                                 CompletionBlock success, ErrorMessageBlock error);
    // "user/reset-password": "RESET_POPUP_EMAIL_NOT_FOUND" for a non-empty "errors" object.
    void resetPasswordInDoviriFromViewController(kit::ViewController *controller, const QString &email, CompletionBlock success,
                                                 ErrorMessageBlock error);
    // The account's log-out from `controller` (its view under the activity indicator): progress
    // not yet on the server is synced first (offline: the no-connection alert and nothing else),
    // then "APP_QUIT" asks; "MESSAGE_OK" logs out (`logOut`) and runs `success`, "MESSAGE_CANCEL"
    // changes nothing. Blocks on the main queue.
    void logOutFromDoviriFromViewController(kit::ViewController *controller, CompletionBlock success);
    // The end of a log-in, sign-up or social sign-in whose reply the caller found no refusal in:
    // an account object is merged (it becomes the current user), the A/B group is logged and
    // `success` runs; anything else (not an object, no server key in its "user", or not stored)
    // logged nobody in, stores nothing and `error` gets "DIALOGUE_MESSAGE_ERROR". True when it
    // logged in.
    bool logInWithAccountReply(const QVariant &reply, CompletionBlock success, ErrorMessageBlock error);
    // Stores the pair for the app's web domain when neither is empty.
    void updateSharedWebCredentials(const QString &userName, const QString &password);
    // The web domain the saved credentials belong to.
    static QString sharedWebCredentialsDomain();
    // The account requests' "installation_analytics": the record refreshed and saved, then
    // written with the reduced fields only; JSON null without a record.
    QJsonValue getReducedInstallationAnalyticsParameters();

    // ---- Facebook and Google identities (UserManagerIdentities.cpp) -------------------------------
    // The identity handed to the server: "user/connect-fb" for a registered user, else
    // "user/signin-fb" with the languages, difficulty 1 and the reduced analytics; the reply is
    // merged and becomes the current account. Progress made offline goes up first (the operation
    // restarts with the same blocks, syncing once as the log-in does). Every failure is "DIALOGUE_MESSAGE_ERROR" and the caller
    // hides the indicator; offline the no-connection alert shows, neither block runs and the
    // indicator is hidden here.
    void connectWithFacebookInDoviri(CompletionBlock success, ErrorMessageBlock error);
    // The Google sign-in from a screen (signed out first), under the activity overlay; the
    // completion is kept and runs at most once, after the server took the sign-in. A sign-in
    // without a server code, or refused by the server, shows the error alert; the completion then
    // stays until the next Google log-in replaces it.
    void logInWithGoogleFromViewController(kit::ViewController *viewController, CompletionBlock completion);
    // As for Facebook, with "user/connect-g" / "user/signin-g" and "google_auth_code".
    void connectWithGoogleInDoviri(const QString &serverAuthCode, CompletionBlock success, ErrorMessageBlock error);
    std::optional<kit::FacebookAccount::Profile> getFacebookProfile() const;
    QString getFacebookUserEmail() const { return facebookUserEmail(); }
    void logOutFromFacebook();
    void logOutFromGoogle();

    // ---- Requests to the server (UserManagerRequests.cpp) -------------------------------------
    // Every exchange with the server goes through these two. Main thread only: replies arrive,
    // and the config's blocks run, on the main thread.
    //
    // An API request: the URL of the endpoint (ServerAddresses), the Cookie "auth_key=<key>;" of
    // the current user (empty without a key), Authorization only from `basicAuthorization`, and
    // the body by `type` (GET query, POST JSON, multipart POST with pictures). A transport error,
    // a status outside 200 to 299 or a body that is not JSON reaches `error`; else `success` gets
    // the QJsonObject or QJsonArray.
    void createApiRequest(const RequestConfig &config);
    // A GET of `fullURL` without the app's headers: `progress` follows it, `success` gets the raw
    // bytes (or, when `received` takes them as they arrive, none). The caller may keep the reply to
    // abort() the download (its `error` then runs).
    QPointer<QNetworkReply> createResourcesRequest(const RequestConfig &config);

    // These queue the block on the main queue, never run it inside the call; nothing for a null
    // block or a null key. The short forms use "DIALOGUE_MESSAGE_ERROR" and no error.
    void callCompletionBlock(CompletionBlock block) const;
    void callErrorBlock(ErrorMessageBlock block, const QString &messageKey, const std::optional<RequestError> &error) const;
    void callErrorBlock(ErrorMessageBlock block) const;
    void callErrorBlock(ErrorMessageBlock block, const QString &messageKey) const;
    void callErrorBlock(ErrorMessageBlock block, const RequestError &error) const;
    // The friends requests' checks before sending: offline the no-connection key, a missing argument
    // "DIALOGUE_MESSAGE_ERROR"; true (and `error` called) when the request must not go out.
    bool refusesFriendsRequest(bool hasArgument, ErrorMessageBlock error) const;

    // Seconds since 1970 on the app's clock, with the fraction.
    static double getCurrentTimestamp();
    // {"_": now}: added to GET requests so that no cache answers them.
    static QVariantMap getApiCacheInvalidationParameters();
    // {"installation_id": the installation's id, or null without one}: merged into the bodies of
    // the sync, the log upload and the bug report.
    QVariantMap getApiInstallationParameters() const;
    // The characters an auth key keeps unescaped in the Cookie; every other byte of its UTF-8
    // is percent-escaped.
    static QByteArray cookiePercentEscapeAllowedCharacterSet();
    // The Cookie value for an auth key: "auth_key=<escaped key>;", empty for a null or empty key.
    static QByteArray cookieValueForAuthKey(const QString &authKey);

    // The two sessions, made on first use: the API's and the file downloads'.
    QNetworkAccessManager *apiSessionManager();
    QNetworkAccessManager *resourcesSessionManager();
    // A transfer with no data for this long fails (60 seconds); tests shorten it.
    static constexpr std::chrono::milliseconds defaultRequestTimeout{60000};
    void setRequestTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds requestTimeout() const { return requestTimeout_; }
    // ---- end of the requests ------------------------------------------------------------------

private:
    // After one forced sync the log-out asks at once; progress the sync could not send ends it
    // with the error alert instead of syncing again without end.
    void logOutFromViewController(QPointer<kit::ViewController> controller, CompletionBlock success, bool synced);
    // The account switches with the same guard: `synced` once a forced sync went up for them.
    void logInFromViewController(kit::ViewController *controller, const LogInUser *user, CompletionBlock success, ErrorMessageBlock error,
                                 bool synced);
    void signUpFromViewController(kit::ViewController *controller, const SignUpUser *user, CompletionBlock success, ErrorMessageBlock error,
                                  bool synced);
    void connectWithFacebook(CompletionBlock success, ErrorMessageBlock error, bool synced);
    void connectWithGoogle(const QString &serverAuthCode, CompletionBlock success, ErrorMessageBlock error, bool synced);
    // Before an account switch: what the device holds goes up first
    // (hasTransientProgressFromViewController), then `retry` runs the switch again, told whether a
    // forced sync went. A switch syncs once: progress still unsynced after that shows the error
    // alert (the indicator hidden) instead of syncing again without end. True when the caller must
    // stop.
    bool uploadsTransientProgressFirst(kit::ViewController *controller, bool synced, std::function<void(bool synced)> retry);
    // The guest account; a refusal reaches `error` with the server's message ("errors"), any other
    // failure (a reply that leaves no server key included) with the generic one.
    void createGuestUser(int motherLanguage, int targetLanguage, CompletionBlock success, ErrorMessageBlock error);
    // Whether an account reply (guest, log-in, sign-up, identity) gives its account a server key:
    // its "user" has a non-empty text "auth_key". A reply without one made no account.
    static bool replyCarriesServerKey(const QJsonObject &reply);
    // The steps of the user-data sync, in the order they run: the gates (true when the sync
    // started, else `error` is queued), the body, noting in `sent` what goes up, then the reply
    // stored and what the server now holds deleted. Every end of a started sync clears its flag
    // and queues its block.
    struct SyncedUserData;
    bool startsUserDataSync(bool forced, const CompletionBlock &error);
    QVariantMap userDataSyncParameters(bool allLogs, SyncedUserData &sent);
    void storeUserDataSyncReply(const QVariant &reply, SyncedUserData &sent, const CompletionBlock &success, const CompletionBlock &error);
    // The sent logs whose rows are as they were read (not the attempt still running) and the bug
    // reports are deleted; the sessions count from zero again.
    void deleteSyncedUserData(SyncedUserData &sent);
    void endUserDataSync(const CompletionBlock &block);
    // The members of a profile update's "success" on the current user (merged before), saved; the
    // picture caches emptied.
    void applyProfileUpdate(const QJsonObject &changed);
    UserManager();
    ~UserManager() override;
    // The set-up of the one instance, in its order.
    void initManager();
    bool isFirstRunRunning() const;
    void signIn(kit::GoogleSignIn &signIn, const std::optional<kit::GoogleUser> &user, const QString &error) override;

    std::optional<User> currentUser_;
    std::optional<Profile> currentProfile_;
    std::optional<Installation> currentInstallation_;
    std::optional<InstallationAnalytics> currentInstallationAnalytics_;
    FirstRunState *controllerManager_ = nullptr;

    kit::FacebookLoginManager facebookLoginManager_;
    QString facebookUserEmail_;
    mutable std::mutex blocksMutex_;
    std::function<void()> googleSignInCompleteBlock_;
    std::function<void()> facebookShareCompleteBlock_;
    std::function<void()> facebookInviteCompleteBlock_;
    kit::NotificationCenter::Token facebookProfileObserver_;

    bool createGuestUserRequestStarted_ = false;
    bool userDataSyncRequestStarted_ = false;
    bool abTestsUpdateRequestStarted_ = false;
    bool didSendLogInABCounterStep_ = false;
    double lastUserDataSyncTimestamp_ = 0;
    double lastABTestsUpdateTimestamp_ = 0;
    bool isUserDataSyncFromFreshStart_ = true;
    mutable std::mutex abCounterStepsMutex_;
    QList<int> abCounterStepsQueue_;

    // Requests (UserManagerRequests.cpp).
    QPointer<QNetworkAccessManager> apiSessionManager_;
    QPointer<QNetworkAccessManager> resourcesSessionManager_;
    std::chrono::milliseconds requestTimeout_ = defaultRequestTimeout;
};
