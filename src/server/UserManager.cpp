/*
 * Keeps the learner's current records in memory and creates default ones where the database has
 * none. The constructor runs initManager, which wires up the Facebook and Google clients and both
 * network sessions but loads no record; loadManager fills the records once the database is open.
 * The creating methods save a record and hold it as the current one. First-run steps go both to
 * the device facts and to the server's counter, and a Facebook profile change arrives as a
 * notification that refreshes the e-mail.
 */
#include "server/UserManager.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "progress/GameScore.h"
#include "progress/LevelScore.h"
#include "server/ABTestingManager.h"
#include "server/Deployment.h"
#include "server/FirstRunState.h"
#include "server/ServerAddresses.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "kit/foundation/PendingWork.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <cmath>

namespace {

// The target language whose default profile gets the tutorial's points, and how many.
constexpr int kTutorialLanguage = 14;
constexpr int kTutorialBonus = 12;
// The difficulty chosen before profiles existed.
const QString kDifficultyLevelKey = QStringLiteral("difficultyLevel");

// Gives lines such as "AWS: UserManager:createDefaultUser user: ...". One arg call fills all four
// places at once, so a "%1" inside the record's text is not replaced, and the "%s" keeps its
// percent signs from being read as a format.
void logRecord(const char *operation, const char *kind, const QString &record)
{
    qInfo("%s", qPrintable(QStringLiteral("AWS: %1:%2 %3: %4")
                               .arg(QStringLiteral("UserManager"), QLatin1String(operation), QLatin1String(kind), record)));
}

} // namespace

UserManager &UserManager::sharedManager()
{
    // The constructor runs inside this initialisation, so nothing that initManager calls directly
    // may call sharedManager(): entering it again before the instance is finished is undefined
    // behaviour.
    static UserManager instance;
    return instance;
}

UserManager::UserManager() { initManager(); }

UserManager::~UserManager()
{
    // The observer's lambda holds this, so it must be gone before the manager is.
    kit::NotificationCenter::defaultCenter().removeObserver(facebookProfileObserver_);
}

void UserManager::initManager()
{
    // The shared managers exist from here on.
    CacheManager::sharedManager();
    ABTestingManager::sharedManager();
    UserDefaultsManager::sharedManager();
    setAbCounterStepsQueue({});
    facebookProfileObserver_ = kit::NotificationCenter::defaultCenter().addObserver(
        kit::FacebookAccount::profileDidChangeNotification, kit::FacebookAccount::notificationSender(),
        [this](const kit::Notification &) { currentProfileChanged(); });
    facebookLoginManager_.setLoginBehavior(2);
    kit::GoogleSignIn::sharedInstance().setDelegate(this);
    // The providers' pages come from the deployment; asked at each log-in, so that the server
    // override in force then (the local server) applies.
    kit::FacebookLoginManager::setEndpoints([] {
        const Deployment::Values values = Deployment::values();
        return kit::OAuthEndpoints{Deployment::identityProviderURL(values.facebookAuthorizationURL),
                                   Deployment::identityProviderURL(values.facebookTokenURL), QUrl(), values.facebookAppID};
    });
    kit::FacebookLoginManager::setGraphAddress([] { return ServerAddresses::address(ServerAddresses::Service::FacebookGraph); });
    kit::GoogleSignIn::sharedInstance().setEndpoints([] {
        const Deployment::Values values = Deployment::values();
        return kit::OAuthEndpoints{Deployment::identityProviderURL(values.googleAuthorizationURL),
                                   Deployment::identityProviderURL(values.googleTokenURL),
                                   Deployment::identityProviderURL(values.googleUserInfoURL), values.googleClientID};
    });
    apiSessionManager();
    resourcesSessionManager();
    // A Facebook log-in already present at start has its e-mail fetched here, without waiting for
    // a profile change.
    if (isLoggedInFacebook())
        loadFacebookEmail();
}

CacheManager &UserManager::cacheManager() const { return CacheManager::sharedManager(); }

ABTestingManager &UserManager::abTestingManager() const { return ABTestingManager::sharedManager(); }

UserDefaultsManager &UserManager::userDefaultsManager() const { return UserDefaultsManager::sharedManager(); }

void UserManager::loadManager()
{
    currentUser_ = User::getCurrentUser();
    currentProfile_ = Profile::getCurrentProfile();
    currentInstallation_ = Installation::getFirstObject();
    currentInstallationAnalytics_ = InstallationAnalytics::getCurrentInstallationAnalytics();
    // The record is used without a test, so this relies on the getter above having given one. Each
    // call of loadManager counts a session: a stored delta of 4 is saved as 5, and a second call
    // would make it 6.
    currentInstallationAnalytics_->setSessionsDelta(currentInstallationAnalytics_->sessionsDelta() + 1);
    UserDefaultsManager::sharedManager().incrementIntegerForUserDefault(UserDefaultsManager::Sessions);
    currentInstallationAnalytics_->saveObject();
}

bool UserManager::isUserUploaded() const { return currentUser_ && !currentUser_->authKey().isNull(); }

bool UserManager::isUserDirty() const { return currentUser_ && currentUser_->dirty(); }

bool UserManager::isUserLoggedInDoviri() const { return currentUser_ && currentUser_->state() == 1; }

int UserManager::getDifficultyLevel() const { return currentProfile_ ? currentProfile_->difficultyLevel() : 0; }

int UserManager::getTotalScore() const
{
    // SUM over an empty table gives one row holding NULL, which toInt turns into 0; a read that
    // gives no row at all ends in 0 too.
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, QStringLiteral("SELECT SUM(score) AS score FROM %1").arg(Profile::getTableName()));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("score")).toInt();
}

void UserManager::createDefaultUser()
{
    if (!User::isEmpty())
        return;
    currentUser_ = User::getCurrentUser().value_or(User());
    currentUser_->setState(0);
    logRecord("createDefaultUser", "user", currentUser_->description());
    currentUser_->saveObject();
}

void UserManager::createDefaultProfiles()
{
    if (!Profile::isEmpty())
        return;
    const QString current = QString::number(MultiLang::getTargetLanguage());
    QStringList languages = MultiLang::getStartedTargetLanguagesIds();
    // The current language is added even if it was never started, so the loop below meets it and
    // sets currentProfile_. Without a row in scores it begins at 0 points.
    if (!languages.contains(current))
        languages << current;
    QHash<QString, double> scores;
    for (const SQLRow &row : MultiLang::getStartedTargetLanguagesScores())
        scores.insert(row.value(QStringLiteral("target_language_id")), row.value(QStringLiteral("score")).toDouble());
    const int difficulty = int(kit::UserDefaults::standard().integerForKey(kDifficultyLevelKey));

    for (const QString &id : std::as_const(languages)) {
        const int language = id.toInt();
        int score = int(std::ceil(scores.value(id, 0)));
        // The bonus is added after rounding up and before the level is looked up, so it counts
        // towards the level: 10.2 stored points become 11, and 23 for this language with the
        // tutorial done.
        if (language == kTutorialLanguage && Util::isTutorialCompleted())
            score += kTutorialBonus;
        Profile profile = Profile::getObjectByLanguage(language).value_or(Profile::profileWithLanguage(language));
        profile.setDifficultyLevel(difficulty);
        profile.setScore(score);
        profile.setLevel(LevelScore::getLevelByScore(score));
        profile.saveObject();
        logRecord("createDefaultProfiles", "profile", profile.description());
        if (id == current)
            currentProfile_ = profile;
    }
    // Comes last because it copies the old streak into the stored profiles, which must have been
    // saved by then.
    migrateOldStreak();
}

// A profile already stored keeps its points and level; just the difficulty is replaced.
// MultiLang's target language is left as it is, so a caller who wants it changed must do that
// separately.
void UserManager::createProfileWithTargetLanguage(int language, int difficulty)
{
    Profile profile = Profile::getObjectByLanguage(language).value_or(Profile::profileWithLanguage(language));
    profile.setDifficultyLevel(difficulty);
    profile.saveObject();
    currentProfile_ = profile;
}

// Say the target language is 5 and has no profile. If the last stored profile is of language 9 and
// 9 is active, that profile is used and 9 becomes the target language; if 9 is inactive, a new
// profile for 5 is saved. The active test applies to this fallback alone, not to a profile found
// for the target language itself.
void UserManager::createDefaultProfile()
{
    std::optional<Profile> profile = Profile::getObjectByLanguage(int(MultiLang::getTargetLanguage()));
    if (!profile) {
        profile = Profile::getLastObject();
        if (profile && !MultiLang::isTargetLanguageActive(profile->targetLanguage()))
            profile.reset();
    }
    if (!profile) {
        profile = Profile::profileWithLanguage(int(MultiLang::getTargetLanguage()));
        profile->saveObject();
    }
    // Keeps MultiLang and the current profile on the same language; it changes something just when
    // the fallback profile was taken.
    MultiLang::setTargetLanguage(profile->targetLanguage());
    currentProfile_ = profile;
}

// Once the intro was skipped, steps go into a field of their own, so the last step reached before
// the skip is not overwritten. Without first-run state the step counts as a normal one. Without a
// device-facts record nothing is noted, yet the callers below still report their counter step.
void UserManager::updateInstallationAnalyticsWithTutorialStepName(const QString &name)
{
    if (!currentInstallationAnalytics_)
        return;
    if (controllerManager_ && controllerManager_->isTutorialIntroSkipped())
        currentInstallationAnalytics_->setTutorialSkipStep(name);
    else
        currentInstallationAnalytics_->setTutorialStep(name);
    currentInstallationAnalytics_->saveObject();
}

void UserManager::updateInstallationAnalyticsFromTutorialScreen(int screen)
{
    updateInstallationAnalyticsWithTutorialStepName(GameScore::getNameForTutorialScreen(screen));
    sendABCounterForStep(GameScore::getABCounterStepForTutorialScreen(screen));
}

void UserManager::updateInstallationAnalyticsFromTutorialQuizIndex(int index)
{
    updateInstallationAnalyticsWithTutorialStepName(QString::number(index));
    // Indexes 2, 3 and 4 become counter steps 20, 21 and 22; any other index is reported as 19.
    // The device facts above keep the index itself.
    sendABCounterForStep(index >= 2 && index <= 4 ? index + 18 : 19);
}

void UserManager::updateInstallationAnalyticsFromIntroPage(int page)
{
    updateInstallationAnalyticsWithTutorialStepName(GameScore::getNameForIntroPage(page));
    sendABCounterForStep(GameScore::getABCounterStepForIntroPage(page));
}

QVariantMap UserManager::getApiInstallationParameters() const
{
    return {{QStringLiteral("installation_id"), currentInstallation_ ? QVariant(currentInstallation_->installationId()) : QVariant()}};
}

bool UserManager::isLoggedInFacebook() const
{
    return kit::FacebookAccount::currentAccessToken().has_value() && kit::FacebookAccount::currentProfile().has_value();
}

void UserManager::currentProfileChanged()
{
    if (isLoggedInFacebook())
        loadFacebookEmail();
    else
        facebookUserEmail_ = QString();
}

void UserManager::loadFacebookEmail()
{
    const std::optional<kit::FacebookAccount::AccessToken> token = kit::FacebookAccount::currentAccessToken();
    if (!token)
        return;
    QUrl url = ServerAddresses::address(ServerAddresses::Service::FacebookGraph);
    // Appended, not set, so that a path already in the service address is kept: "/base" becomes
    // "/base/me".
    url.setPath(url.path() + QStringLiteral("/me"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fields"), QStringLiteral("email"));
    query.addQueryItem(QStringLiteral("access_token"), token->tokenString);
    url.setQuery(query);
    QNetworkReply *reply = resourcesSessionManager()->get(QNetworkRequest(url));
    kit::PendingWork::track(reply);
    // With the reply as context object the handler goes away together with it. deleteLater only
    // deletes once control is back in the event loop, so the body can still be read below. A
    // failed request leaves the e-mail known so far unchanged.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        reply->deleteLater();
        // A log-out while it was asked leaves nothing to fill in.
        if (reply->error() != QNetworkReply::NoError || !isLoggedInFacebook())
            return;
        // A body that is not JSON parses to an empty object, so it ends like a missing e-mail: the
        // stored one is cleared.
        const QJsonValue email = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("email"));
        facebookUserEmail_ = email.isString() ? email.toString() : QString();
    });
}

std::function<void()> UserManager::googleSignInCompleteBlock() const
{
    std::lock_guard lock(blocksMutex_);
    return googleSignInCompleteBlock_;
}

void UserManager::setGoogleSignInCompleteBlock(std::function<void()> block)
{
    std::lock_guard lock(blocksMutex_);
    googleSignInCompleteBlock_ = std::move(block);
}

std::function<void()> UserManager::takeGoogleSignInCompleteBlock()
{
    // Reading and clearing under one lock means that two callers can't both get the block. The
    // caller runs it after the lock is released, so the block may itself set a new one without
    // blocking on the mutex.
    std::lock_guard lock(blocksMutex_);
    return std::exchange(googleSignInCompleteBlock_, nullptr);
}

// Clears memory only: the database rows stay, and loadManager has to run before there are current
// records again. The first-run state, the network sessions and the Facebook observer are kept. The
// two blocks guarded by the mutex are cleared through their setters, the invite block directly.
void UserManager::reset()
{
    currentUser_.reset();
    currentProfile_.reset();
    currentInstallation_.reset();
    currentInstallationAnalytics_.reset();
    facebookUserEmail_ = QString();
    setGoogleSignInCompleteBlock(nullptr);
    setFacebookShareCompleteBlock(nullptr);
    facebookInviteCompleteBlock_ = nullptr;
    createGuestUserRequestStarted_ = false;
    userDataSyncRequestStarted_ = false;
    abTestsUpdateRequestStarted_ = false;
    didSendLogInABCounterStep_ = false;
    // Zero stands for "not yet started", so the 60-second gap does not hold back the next sync or
    // A/B fetch.
    lastUserDataSyncTimestamp_ = 0;
    lastABTestsUpdateTimestamp_ = 0;
    isUserDataSyncFromFreshStart_ = true;
    setAbCounterStepsQueue({});
}
