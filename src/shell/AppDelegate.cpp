/*
 * Starts the app and then answers the platform's callbacks. Launch runs in a fixed order: files
 * are moved and cleaned up, databases opened and migrated, the learner loaded, the outside clients
 * started, and only then the window built. Later callbacks pause and resume time tracking and
 * audio, react to connectivity, route links to the home screen and record the answers to
 * notification requests. The home screen pointer is shared by the link handlers and is null while
 * the first-run screen stands in, so they refuse links then. A fresh-start flag, kept in
 * UserManager, leaves the first sync after launch to didBecomeActive().
 */
#include "shell/AppDelegate.h"

#include "progress/GameScore.h"
#include "server/Deployment.h"
#include "server/Installation.h"
#include "server/InstallationAnalytics.h"
#include "server/Profile.h"
#include "server/TimeSpentManager.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "shell/AppLinks.h"
#include "shell/FirstRunScreen.h"
#include "speech/AudioMng.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MigrationManager.h"
#include "store/MultiLang.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/screens/Application.h"
#include "kit/screens/NavigationController.h"
#include "kit/screens/TabBar.h"
#include "kit/screens/TabBarItem.h"
#include "kit/services/Analytics.h"
#include "kit/services/CrashReporter.h"
#include "kit/services/LocalNotification.h"
#include "kit/services/NowPlayingInfoCenter.h"
#include "kit/services/PushNotifications.h"
#include "kit/services/Reachability.h"
#include "kit/services/SocialLogin.h"
#include "kit/services/UserActivity.h"
#include "kit/views/Window.h"

#include <QDebug>
#include <QRegularExpression>
#include <cmath>

namespace {

// The outside clients' keys in the app's information file.
QString infoValue(const char *key)
{
    const QString value = IOUtilities::stringForInfoPlistKey(QString::fromLatin1(key));
    // A missing key is logged and the empty value still returned, so it never stops the launch.
    if (value.isEmpty())
        qInfo("INFO: no \"%s\" in the app's information: its client starts without it", key);
    return value;
}

// Empty without a current user; the callers put their own placeholder in its place.
QString currentUserId()
{
    const User *user = UserManager::sharedManager().currentUser();
    return user ? user->userId() : QString();
}

QString languageCode(qint64 language)
{
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(language);
    // An unknown language and a language without a code both give "n/a", so the push tag is never
    // blank.
    return info && !info->doviriCode.isEmpty() ? info->doviriCode : QStringLiteral("n/a");
}

QString difficultyName(int level)
{
    // Levels other than 2 and 3 count as beginner, including the 0 that pushTags() passes when
    // there is no profile.
    switch (level) {
    case 2:
        return QStringLiteral("intermediate");
    case 3:
        return QStringLiteral("advanced");
    default:
        return QStringLiteral("beginner");
    }
}

// The last character of the id read as a number: a letter reads 0.
QString parityOf(const QString &userId)
{
    if (userId.isEmpty())
        return QStringLiteral("n/a");
    const QChar last = userId.back();
    // An id ending in "7" gives odd and one ending in "4" even. An id ending in a letter reads as
    // 0 and so is even.
    const int digit = last.isDigit() ? last.digitValue() : 0;
    return digit % 2 == 1 ? QStringLiteral("odd") : QStringLiteral("even");
}

} // namespace

AppDelegate::AppDelegate() = default;

// The reachability observer captures this object, so it must be removed before the object goes.
AppDelegate::~AppDelegate() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

// The cast gives null when the application's delegate is not an AppDelegate, so callers must be
// ready for that.
AppDelegate *AppDelegate::shared() { return dynamic_cast<AppDelegate *>(kit::Application::shared().delegate()); }

bool AppDelegate::isUserDataSyncFromFreshStart() const { return UserManager::sharedManager().isUserDataSyncFromFreshStart(); }

void AppDelegate::setIsUserDataSyncFromFreshStart(bool fresh) { UserManager::sharedManager().setIsUserDataSyncFromFreshStart(fresh); }

// ---- Launch ----

bool AppDelegate::didFinishLaunching(kit::Application &application, const kit::LaunchOptions &options)
{
    qInfo().noquote() << QStringLiteral("INFO: Version: %1 (%2)").arg(IOUtilities::stringForAppVersion(), IOUtilities::stringForAppBuild());
    MigrationManager &migrations = MigrationManager::sharedManager();
    // Decides further down whether a guest is created and whether the home screen or the first-run
    // screen opens. An interrupted sign-out turns it off in between, so both uses must stay below
    // that check.
    bool returning = Util::isTutorialCompleted();

    kit::FacebookApplication &facebook = kit::FacebookApplication::shared();
    facebook.setAppID(Deployment::values().facebookAppID);
    facebook.enableUpdatesOnAccessTokenChange(true);
    facebook.didFinishLaunching(options.toVariantMap());
    kit::GoogleSignIn &google = kit::GoogleSignIn::sharedInstance();
    google.setClientID(infoValue("GoogleClientID"));
    google.setServerClientID(Deployment::values().googleServerClientID);

    MultiLang::installLayoutDirection();
    MultiLang::installKeyboards();

    // Every tab bar's look.
    kit::TabBarItem::Appearance &items = kit::TabBarItem::appearance();
    // These looks are shared by all tab bars, so they are set before buildWindow() creates the
    // first screen.
    items.normal.color = IOUtilities::whiteColorWithAlpha(0.5);
    items.normal.font = KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(14, 10));
    items.selected.color = QColor(Qt::white);
    kit::TabBar::appearance().shadowImage = QImage();

    // The learner's credential lives in the data folder: it is theirs alone, however an older
    // version left it.
    kit::AppPaths::restrictDataToOwner();
    // The files move before any database opens.
    migrations.runDatabaseMigrations();
    // What the last run was doing when it was killed (an unpack, a recording not yet converted)
    // will never be finished: its files go before anything starts new work. A sign-out it was
    // killed in is finished below, once the user database is open.
    Util::removeFilesOfInterruptedWork();
    // The second condition keeps each start from scheduling the same notifications again.
    if (Util::isLocalNotificationsEnabled() && !Util::isLocalNotificationsScheduled()) {
        Util::scheduleLocalNotifications();
        qInfo("PERIODIC LESSON: scheduled");
    }
    // The old database is read before the current ones are initialized, and what was read is
    // carried over once both are set up. An empty result means there is nothing to carry over.
    const std::optional<ZivSQLiteHelper::OldData> oldData = ZivSQLiteHelper::saveDataFromOldDatabase();
    ZivSQLiteHelper::initializeSQLiteDBForUser(false);
    // A failure is only remembered here, because no window exists yet to show an alert over; the
    // launch goes on and reports it after the window is visible.
    userDatabaseFailed_ = !ZivSQLiteHelper::initializeSQLiteDBForUser(true);
    if (oldData)
        ZivSQLiteHelper::tranzitionToV2(*oldData);
    MultiLang::loadActiveMotherLanguages();
    MultiLang::loadActiveTargetLanguages();
    // The second round of migrations: runDatabaseMigrations() had to come before the databases
    // were opened, while these run after it and after the active languages are loaded.
    migrations.runMigrations();

    userManager_ = &UserManager::sharedManager();
    if (migrations.shouldMigrateOldScoreLogs())
        userManager_->migrateOldScoreLogs();
    // A first start has no installation record, so one is created before the manager loads and
    // currentInstallation() is asked for.
    if (Installation::isEmpty())
        Installation::createInstallation();
    userManager_->loadManager();
    // The learner had signed out: nothing of theirs may be synced, nor a guest made with it, and
    // the first-run screen greets the next one.
    if (userManager_->finishInterruptedSignOut())
        returning = false;
    // Changes to the installation that are still marked dirty are sent at this start.
    if (const Installation *installation = userManager_->currentInstallation(); installation && installation->dirty())
        userManager_->sendInstallation();
    // Covers a learner who finished the tutorial but whose user never reached the server. If this
    // attempt fails for want of a connection, reachabilityChanged() tries again when one appears.
    if (returning && !userManager_->isUserUploaded())
        userManager_->createGuestUserWithMotherLanguage(int(MultiLang::getMotherLanguage()), int(MultiLang::getTargetLanguage()));
    application.setApplicationIconBadgeNumber(0);
    // Needs the loaded manager: the user id and the push tags are read from it.
    startOutsideServices(options);

    // Connectivity: the flag is on until the monitor's first measurement says otherwise.
    kit::NotificationCenter::defaultCenter().addObserver(this, kit::Reachability::changedNotification(), [this](const kit::Notification &notification) {
        // The cast gives null if the sender is not a Reachability, and reachabilityChanged()
        // returns at once on null.
        reachabilityChanged(qobject_cast<kit::Reachability *>(notification.object.data()));
    });
    Util::setInternetConnectionActive(true);
    reachability_ = std::make_unique<kit::Reachability>(Deployment::reachabilityHost());
    reachability_->startNotifier();
    // The monitor posts changes only: its first state arrives on the next turn.
    kit::DispatchQueue::main().async([this, monitor = QPointer<kit::Reachability>(reachability_.get())] {
        // The QPointer turns null if the monitor is destroyed before this queued call runs.
        if (monitor)
            reachabilityChanged(monitor);
    }, this);

    Util::updateApplicationShortcutItems();
    const QString shortcut = options.shortcutItem ? options.shortcutItem->type : QString();
    buildWindow(returning, options, shortcut == periodicLessonShortcutType(), shortcut == lastPlayedCategoryShortcutType());
    window_->makeKeyAndVisible();
    application.setStatusBarHidden(true, false);
    if (userDatabaseFailed_)
        KVXUtilities::errorAlertView()->show();

    // Both flags mark the first activation after launch. The queued reachability call runs after
    // this function has returned, so it already finds the sync flag set and leaves the first sync
    // to didBecomeActive().
    setIsUserDataSyncFromFreshStart(true);
    isABTestsUpdateFromFreshStart_ = true;
    // The index is updated on a background queue so that the launch does not wait for it.
    kit::DispatchQueue::background().async([] { Util::updateSpotlightSearchIndex(); });
    return true;
}

void AppDelegate::startOutsideServices(const kit::LaunchOptions &options)
{
    // Empty for someone without a user yet. Analytics and the crash reporter are then left without
    // an id, while the push address uses the word "null" in its place.
    const QString userId = currentUserId();
    kit::Analytics &analytics = kit::Analytics::shared();
    analytics.startSession(infoValue("Flurry"));
    if (!userId.isEmpty())
        analytics.setUserID(userId);
    kit::CrashReporter &crashes = kit::CrashReporter::shared();
    crashes.enable(infoValue("Crittercism"));
    if (!userId.isEmpty())
        crashes.setUsername(userId);
    crashes.setValue(QStringLiteral("null"), QStringLiteral("email"));
    crashes.setLoggingLevel(3);
    kit::PushNotifications &push = kit::PushNotifications::shared();
    // No prompt of the client's own, and nothing shown for a notification while the app is in front.
    push.initialize(infoValue("OneSignal"), options.toVariantMap(),
                    {{QStringLiteral("autoPrompt"), false}, {QStringLiteral("inFocusDisplay"), QStringLiteral("none")}});
    push.sendTags(pushTags());
    push.syncEmail(QStringLiteral("%1@%2").arg(userId.isEmpty() ? QStringLiteral("null") : userId, Deployment::pushEmailDomain()));
}

QVariantMap AppDelegate::pushTags()
{
    UserManager &users = UserManager::sharedManager();
    const QString userId = currentUserId();
    const Profile *profile = users.currentProfile();
    // Every value is sent as text, numbers included. They come from the user manager, the stored
    // defaults and the score tables, so the databases must be open and the manager loaded before
    // this is called.
    return {
        {QStringLiteral("user_id"), userId.isEmpty() ? QStringLiteral("n/a") : userId},
        {QStringLiteral("mother_language"), languageCode(MultiLang::getMotherLanguage())},
        {QStringLiteral("target_language"), languageCode(MultiLang::getTargetLanguage())},
        {QStringLiteral("score"), QString::number(users.getTotalScore())},
        {QStringLiteral("sessions"), QString::number(UserDefaultsManager::sharedManager().getIntegerForUserDefault(UserDefaultsManager::Sessions))},
        {QStringLiteral("completed_lessons"), QString::number(GameScore::getCompletedLearningUnitsCount())},
        {QStringLiteral("difficulty"), difficultyName(profile ? profile->difficultyLevel() : 0)},
        {QStringLiteral("ab"), parityOf(userId)},
        {QStringLiteral("updated_at"), QString::number(qint64(std::floor(kit::Clock::shared().currentDateTime().toMSecsSinceEpoch() / 1000.0)))},
    };
}

void AppDelegate::buildWindow(bool returning, const kit::LaunchOptions &options, bool fromPeriodicShortcut, bool fromLastPlayedShortcut)
{
    window_ = std::make_unique<kit::Window>(kit::Device::current());
    // Cleared first so that, if no home screen is made below, the link handlers see null and not a
    // former screen.
    mainViewController_.reset();
    if (returning) {
        mainViewController_ = HomeScreen::make();
    }
    // Tests the screen and not "returning", because HomeScreen::make() can give nothing even for a
    // returning learner.
    if (mainViewController_) {
        auto navigation = std::make_shared<kit::NavigationController>(mainViewController_->viewControllerPtr());
        navigation->setNavigationBarHidden(true);
        // A launch from the lesson shortcut and one from a local notification both end in the same
        // popup. The flags are set before the screen becomes the window's root, so they are in
        // place when it is shown.
        if (fromPeriodicShortcut || options.localNotification)
            mainViewController_->setOpenPeriodicLessonPopup(true);
        mainViewController_->setIsFromLastPlayedCategoryShortcutItem(fromLastPlayedShortcut);
        rootViewController_ = navigation;
    } else {
        if (returning)
            qWarning("AppDelegate: no home screen is registered: the first-run screen stands in");
        rootViewController_ = FirstRunScreen::make();
    }
    window_->setRootViewController(rootViewController_);
}

// ---- Life cycle ----

void AppDelegate::didBecomeActive(kit::Application &)
{
    kit::FacebookApplication::shared().activateApp();
    // The counterpart of pause() in willResignActive().
    TimeSpentManager::sharedTimeSpentManager().resume();
    UserManager &users = UserManager::sharedManager();
    // Passes true only for the first activation after launch. Clearing the flag right afterwards
    // makes every return from the background pass false.
    users.updateABTestsFromFreshStart(isABTestsUpdateFromFreshStart_);
    isABTestsUpdateFromFreshStart_ = false;
    // Only a user known to the server is synced. The fresh-start flag is handed on as it stands,
    // so the first activation after launch asks for the fresh-start kind.
    if (users.isUserUploaded())
        users.syncUserDataFromFreshStart(isUserDataSyncFromFreshStart());
    kit::FacebookApplication::shared().refreshCurrentAccessToken();
}

void AppDelegate::willResignActive(kit::Application &)
{
    TimeSpentManager::sharedTimeSpentManager().pause();
    AudioMng &audio = AudioMng::sharedInstance();
    // A recording playing with its now-playing information goes on in the background.
    if (!kit::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo())
        audio.pauseBackgroundAudio();
    // Runs whatever the check above decided; only the background audio is spared by its
    // now-playing information.
    audio.stopAudio();
    // The microphone is not kept while the app is away: a hold under way is dropped with its
    // partial recording.
    audio.discardRecording();
}

void AppDelegate::willTerminate(kit::Application &)
{
    TimeSpentManager::sharedTimeSpentManager().stop();
    // Closed last, after time tracking has stopped, so that stop() does not meet a closed
    // database.
    ZivSQLiteHelper::closeDatabase();
}

void AppDelegate::reachabilityChanged(kit::Reachability *monitor)
{
    if (!monitor)
        return;
    const bool reachable = monitor->isReachable();
    // The flag is updated in both directions, but the steps below run only when the host can be
    // reached.
    Util::setInternetConnectionActive(reachable);
    if (!reachable)
        return;
    UserManager &users = UserManager::sharedManager();
    if (users.isUserUploaded()) {
        // While the fresh-start flag is set, the sync belongs to didBecomeActive(); starting one
        // here as well would sync twice around launch.
        if (!isUserDataSyncFromFreshStart())
            users.syncUserDataFromFreshStart(false);
    } else if (Util::isTutorialCompleted()) {
        // Makes up for a guest that could not be created earlier, for example after a launch
        // without a connection. Before the tutorial is completed no guest is made here.
        users.createGuestUserWithMotherLanguage(int(MultiLang::getMotherLanguage()), int(MultiLang::getTargetLanguage()));
    }
}

// ---- Links ----

bool AppDelegate::openURL(kit::Application &, const QUrl &url, const QVariantMap &options)
{
    const QString source = options.value(QStringLiteral("sourceApplication")).toString();
    const QVariant annotation = options.value(QStringLiteral("annotation"));
    // Both clients are always asked.
    const bool facebook = kit::FacebookApplication::shared().openURL(url, source, annotation);
    const bool google = kit::GoogleSignIn::sharedInstance().handleURL(url, source, annotation);
    if (facebook || google)
        return true;
    // On the desktop the app's own web links arrive the same way.
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    // Only http and https links to the app's own host go on to the router. The host is compared
    // without regard to case, and false tells the platform that the link was not handled.
    if (!web || url.host().compare(AppLinks::webHost(), Qt::CaseInsensitive) != 0)
        return false;
    return continueWebLink(url);
}

bool AppDelegate::continueUserActivity(kit::Application &, const kit::UserActivity &activity)
{
    if (activity.activityType == kit::UserActivity::browsingWebType())
        return continueWebLink(activity.webpageURL);
    // An opened search result needs a home screen that is already presented; otherwise the
    // activity is refused.
    HomeScreen *home = mainViewController_.get();
    if (!home || !home->isPresented())
        return false;
    static const QRegularExpression category(QStringLiteral("category-(\\d+)"));
    const QString identifier = activity.userInfo.value(kit::UserActivity::searchableItemIdentifierKey()).toString();
    const QRegularExpressionMatch match = category.match(identifier);
    if (!match.hasMatch())
        return false;
    const qint64 id = match.captured(1).toLongLong();
    // "category-12" opens category 12. A number too large for 64 bits makes toLongLong() return 0,
    // which the lower bound refuses along with a literal 0.
    return id >= 1 && home->openCategoryWithId(id);
}

bool AppDelegate::continueWebLink(const QUrl &url)
{
    HomeScreen *home = mainViewController_.get();
    // The path's components after the leading "/".
    const QStringList components = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!home || components.isEmpty())
        return false;
    const QString &first = components.first();
    if (first == QLatin1String("home")) {
        // A second component takes precedence over the query: "/home/12?daily=true" opens category
        // 12 and not the daily lesson.
        if (components.size() >= 2) {
            const QString &second = components.at(1);
            static const QRegularExpression digits(QStringLiteral("\\d+"));
            if (digits.match(second).hasMatch()) {
                static const QRegularExpression leading(QStringLiteral("^\\d+"));
                const QRegularExpressionMatch number = leading.match(second);
                // Only leading digits count as the id: "12-food" opens category 12, while
                // "food-12" contains digits but passes 0 to the home screen, whose answer is
                // returned.
                return home->openCategoryWithId(number.hasMatch() ? number.captured().toLongLong() : 0);
            }
            if (second == QLatin1String("find-content"))
                return home->selectTabBarButtonWithStyle(1);
            return false;
        }
        const QString query = url.query();
        // A plain text search in the query, with daily tested first, so a link carrying both opens
        // the daily lesson (type 0) and not the weekly one (type 1). With neither, the first tab
        // is selected.
        if (query.contains(QLatin1String("daily=true")))
            return home->openPeriodicLessonWithType(0);
        if (query.contains(QLatin1String("weekly=true")))
            return home->openPeriodicLessonWithType(1);
        return home->selectTabBarButtonWithStyle(0);
    }
    // For the remaining sections only the first component matters; whatever follows it is ignored.
    // The tab numbers used by this router are 0 for home, 1 for find-content, 2 for statistics and
    // 3 for the leaderboard.
    if (first == QLatin1String("bots"))
        return home->openChatBots();
    if (first == QLatin1String("statistics"))
        return home->selectTabBarButtonWithStyle(2);
    if (first == QLatin1String("leaderboard"))
        return home->selectTabBarButtonWithStyle(3);
    return false;
}

void AppDelegate::didReceiveLocalNotification(kit::Application &application, const kit::LocalNotification &notification)
{
    qInfo().noquote() << QStringLiteral("PERIODIC LESSON: didReceiveLocalNotification: %1").arg(notification.alertBody);
    // In any other state, such as active use, the notification is only logged. A launch caused by
    // a notification takes another path, through the launch options in buildWindow().
    if (application.applicationState() == kit::Application::State::Inactive)
        kit::NotificationCenter::defaultCenter().post(localNotificationReceivedNotification());
}

// ---- Notifications ----

void AppDelegate::didRegisterUserNotificationSettings(kit::Application &, bool granted)
{
    qInfo().noquote() << QStringLiteral("NOTIFICATIONS: %1: %2").arg(QStringLiteral("didRegisterUserNotificationSettings"),
                                                                     granted ? QStringLiteral("alert sound badge") : QStringLiteral("none"));
    // May be null, so each use below is guarded; scheduling does not depend on it and happens with
    // or without a record. The alert state is stored as 1 for accepted and 2 for declined.
    InstallationAnalytics *analytics = UserManager::sharedManager().currentInstallationAnalytics();
    if (granted) {
        qInfo("NOTIFICATIONS: SA Accepted");
        if (analytics)
            analytics->setPushStandardAlertState(1);
        Util::scheduleLocalNotifications();
    } else {
        qInfo("NOTIFICATIONS: SA Declined");
        if (analytics)
            analytics->setPushStandardAlertState(2);
    }
    // One save after both branches, so the accepted and the declined state are stored alike.
    if (analytics)
        analytics->saveObject();
}

void AppDelegate::didRegisterForRemoteNotifications(kit::Application &, const QByteArray &deviceToken)
{
    qInfo().noquote() << QStringLiteral("NOTIFICATIONS: didRegisterForRemoteNotificationsWithDeviceToken: %1").arg(QString::fromLatin1(deviceToken.toHex(' ')));
    Util::scheduleLocalNotifications();
    // didFinishLaunching() reads this flag on later starts and schedules again if the schedule is
    // no longer marked as made.
    Util::setLocalNotificationsEnabled(true);
    if (InstallationAnalytics *analytics = UserManager::sharedManager().currentInstallationAnalytics()) {
        // The push state is asked from Util and not taken as true, since receiving a token is a
        // separate matter from the notification setting.
        analytics->setPushEnabled(Util::isNotificationsEnabled());
        analytics->setDeviceToken(Util::getStringFromDeviceTokenData(deviceToken));
        analytics->saveObject();
    }
    kit::Analytics::shared().logEvent(QStringLiteral("PushNotification: allowed"));
}

void AppDelegate::didFailToRegisterForRemoteNotifications(kit::Application &, const QString &error)
{
    qInfo().noquote() << QStringLiteral("NOTIFICATIONS: didFailToRegisterForRemoteNotificationsWithError: %1").arg(error);
    if (InstallationAnalytics *analytics = UserManager::sharedManager().currentInstallationAnalytics()) {
        // A failed registration is stored with the same state 2 as a declined request. The local
        // schedule and its enabled flag are left as they were.
        analytics->setPushStandardAlertState(2);
        analytics->setPushEnabled(Util::isNotificationsEnabled());
        analytics->saveObject();
    }
    kit::Analytics::shared().logEvent(QStringLiteral("PushNotification: declined"));
}
