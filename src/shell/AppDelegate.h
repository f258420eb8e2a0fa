#pragma once

#include "shell/HomeScreen.h"

#include "kit/screens/ApplicationDelegate.h"
#include "kit/screens/ViewController.h"

#include <QObject>
#include <QVariantMap>
#include <memory>

class UserManager;
namespace kit {
class Reachability;
class Window;
}

// The app's way in: the launch brings every layer up in a fixed order (the sign-in clients, the
// tab bar's look, the database files and migrations, the languages, the user manager with the
// installation and the guest user, the outside services, the connectivity monitor, the quick
// actions) and builds the window with the home screen for a returning learner or the first-run
// screen for a new one. Afterwards it paces the server traffic on becoming active and when the
// network returns, and routes incoming links, search items and reminders. Main thread only.
class AppDelegate : public QObject, public kit::ApplicationDelegate
{
    Q_OBJECT
public:
    // The quick actions the launch reads.
    static QString periodicLessonShortcutType() { return QStringLiteral("com.kvxlabs.shortcut.periodicLesson"); }
    static QString lastPlayedCategoryShortcutType() { return QStringLiteral("com.kvxlabs.shortcut.lastPlayedCategory"); }
    // Posted when the learner opened the app from the daily reminder.
    static QString localNotificationReceivedNotification() { return QStringLiteral("appDidReceiveLocalNotification"); }

    AppDelegate();
    ~AppDelegate() override;

    // The application's delegate when it is this class.
    static AppDelegate *shared();

    kit::Window *window() const { return window_.get(); }
    // The home screen: set at launch for a returning learner, later by the first-run flow; null
    // while the first-run flow is the root.
    HomeScreen *mainViewController() const { return mainViewController_.get(); }
    void setMainViewController(std::shared_ptr<HomeScreen> home) { mainViewController_ = std::move(home); }
    UserManager *userManager() const { return userManager_; }
    // Until the first sync reply is stored (the server client clears it).
    bool isUserDataSyncFromFreshStart() const;
    void setIsUserDataSyncFromFreshStart(bool fresh);
    // Until the first A/B refresh after the launch.
    bool isABTestsUpdateFromFreshStart() const { return isABTestsUpdateFromFreshStart_; }

    // ---- Life cycle ----
    bool didFinishLaunching(kit::Application &application, const kit::LaunchOptions &options) override;
    void didBecomeActive(kit::Application &application) override;
    void willResignActive(kit::Application &application) override;
    void willTerminate(kit::Application &application) override;
    void reachabilityChanged(kit::Reachability *monitor);

    // ---- Links ----
    // The Facebook client, then the Google client; a web link of the app's own host otherwise.
    bool openURL(kit::Application &application, const QUrl &url, const QVariantMap &options) override;
    bool continueUserActivity(kit::Application &application, const kit::UserActivity &activity) override;
    void didReceiveLocalNotification(kit::Application &application, const kit::LocalNotification &notification) override;

    // ---- Notifications ----
    void didRegisterUserNotificationSettings(kit::Application &application, bool granted) override;
    void didRegisterForRemoteNotifications(kit::Application &application, const QByteArray &deviceToken) override;
    void didFailToRegisterForRemoteNotifications(kit::Application &application, const QString &error) override;

    // The nine tags the push client gets at launch.
    static QVariantMap pushTags();
    // Only portrait.
    static bool shouldAutorotateToInterfaceOrientation(int orientation) { return orientation == 1; }

private:
    bool continueWebLink(const QUrl &url);
    void buildWindow(bool returning, const kit::LaunchOptions &options, bool fromPeriodicShortcut, bool fromLastPlayedShortcut);
    void startOutsideServices(const kit::LaunchOptions &options);

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<HomeScreen> mainViewController_;
    kit::ViewController::Ptr rootViewController_;
    UserManager *userManager_ = nullptr;
    bool isABTestsUpdateFromFreshStart_ = false;
    std::unique_ptr<kit::Reachability> reachability_;
    bool userDatabaseFailed_ = false;
};
