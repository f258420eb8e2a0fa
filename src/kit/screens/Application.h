#pragma once

#include "kit/screens/LaunchOptions.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QCommandLineParser;
class QLocalServer;

namespace kit {

class ApplicationDelegate;
class UserActivity;
class Window;

// The running app: its state (active, inactive, background), its delegate and the desktop events
// that drive them. The key window's focus makes it active or inactive, minimising sends it to the
// background, quitting terminates it. One instance runs per data folder: a second start hands its
// launch options (a link, a shortcut, the reminder) to the running one and exits. Main thread only.
class Application : public QObject
{
    Q_OBJECT
public:
    enum class State { Active, Inactive, Background };

    static Application &shared();

    // Posted through the default notification centre each time the app becomes active, after the
    // delegate heard it: screens that follow a setting changed outside the app observe it.
    static QString didBecomeActiveNotification() { return QStringLiteral("kitApplicationDidBecomeActive"); }

    ApplicationDelegate *delegate() const { return delegate_; }
    State applicationState() const { return state_; }
    bool isLaunched() const { return launched_; }

    // The options that start the app from outside: --open-url URL, --shortcut TYPE, --from-reminder.
    static void addCommandLineOptions(QCommandLineParser &parser);
    static LaunchOptions launchOptionsFromCommandLine(const QCommandLineParser &parser);
    // The local socket the running instance of the current data folder listens on.
    static QString instanceServerName();
    // A second start: hands the options to the instance running on this data folder. False when
    // none runs (this process should launch itself).
    static bool passToRunningInstance(const LaunchOptions &options);

    // Starts the app: listens for later starts, shows fired reminders as banners, runs the
    // delegate's didFinishLaunching (state inactive), then the link and shortcut of the options,
    // then becomes active. The delegate is not owned and must outlive the application's use.
    bool launch(ApplicationDelegate *delegate, const LaunchOptions &options = {});
    // Follows a window's focus and minimising (launch follows the key window by itself).
    void watchWindow(Window *window);
    // The end of the run: resigns active when it is, then willTerminate. Quitting the Qt
    // application calls it; afterwards the app has no delegate and does not listen.
    void terminate();
    // Tells the delegate and every controller of the key window (a debug action and tests).
    void sendMemoryWarning();
    // Hands what the allocator keeps of freed memory back to the system, a second after the last
    // call (so the screens just closed are deleted by then): after a large part of the interface
    // went away, such as a finished lesson.
    void releaseFreedMemorySoon();

    // What the platform delivers from outside while running.
    bool handleOpenURL(const QUrl &url, const QVariantMap &options = {});
    bool handleUserActivity(const UserActivity &activity);
    void handleShortcutItem(const ShortcutItem &item);
    // A reminder: while active the delegate hears it at once and a banner shows; tapping a banner
    // (or opening the app from the reminder) tells the delegate again, in the inactive state.
    void handleLocalNotification(const LocalNotification &notification);
    void handleNotificationOpened(const LocalNotification &notification);

    // Links out of the app go through kit::URLOpener (recorded; web and mail only).
    bool openURL(const QUrl &url);
    bool canOpenURL(const QUrl &url) const;
    // The link to the app's own page of the system settings.
    static QUrl openSettingsURL() { return QUrl(QStringLiteral("app-settings:")); }

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int number) { badge_ = number; }
    // No status bar is drawn on the desktop; the flag is kept for the app to read.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    Window *keyWindow() const;

    // Tests: forgets the launch (delegate, state, listening) so another launch can run.
    void resetForTesting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Application();
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void listen();
    void receive(const LaunchOptions &options);

    ApplicationDelegate *delegate_ = nullptr;
    State state_ = State::Inactive;
    bool launched_ = false;
    bool statusBarHidden_ = false;
    int badge_ = 0;
    QLocalServer *server_ = nullptr;
    QPointer<Window> watched_;
    quint64 pendingRelease_ = 0;
};

} // namespace kit
