/*
 * Carries the app from launch to quitting and turns requests from outside into calls on a single
 * delegate. launch stores the delegate, starts listening on a local socket, lets the delegate set
 * up and then makes the app active; events of the watched key window later move it between active,
 * inactive and background. Links, shortcuts and reminders travel as LaunchOptions, read from the
 * command line or sent by a later start as one line of JSON, with passToRunningInstance writing it
 * and listen reading it. The delegate is a plain pointer until terminate clears it, so it has to
 * live that long.
 */
#include "kit/screens/Application.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"

#include "kit/foundation/AppPaths.h"
#include "kit/screens/ApplicationDelegate.h"
#include "kit/foundation/Bundle.h"
#include "kit/screens/NotificationBanner.h"
#include "kit/screens/ViewController.h"
#include "kit/views/Window.h"
#include "kit/services/HomeScreenShortcuts.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/URLOpener.h"
#include "kit/services/UserActivity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWindowStateChangeEvent>
#include <functional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kit {

namespace {
const QString kOpenURLOption = QStringLiteral("open-url");
const QString kShortcutOption = QStringLiteral("shortcut");
const QString kReminderOption = QStringLiteral("from-reminder");

// A connection from a later start is told to wait this long at most (local sockets answer at once).
constexpr int kHandOverMilliseconds = 2000;

// Whether a running instance accepts connections on the socket (a stale one refuses them at once).
bool isAnswered(const QString &name)
{
    // The probe hangs up without writing a line, so the instance that answers finds nothing to act
    // on.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(kHandOverMilliseconds))
        return false;
    probe.disconnectFromServer();
    return true;
}

void forEachController(ViewController *controller, const std::function<void(ViewController *)> &fn)
{
    if (!controller)
        return;
    fn(controller);
    // The loop walks its own list, so fn may add or remove children without upsetting it; a
    // controller is visited before its children.
    const auto children = controller->childViewControllers();
    for (const auto &child : children)
        forEachController(child.get(), fn);
}
} // namespace

// Writes a key only for what is set, because fromVariantMap tells by the key whether there was a
// shortcut, a reminder or a link. Of a shortcut only the type and title make the trip. The keys
// must stay the same in both methods.
QVariantMap LaunchOptions::toVariantMap() const
{
    QVariantMap map;
    if (shortcutItem) {
        map.insert(QStringLiteral("shortcutType"), shortcutItem->type);
        map.insert(QStringLiteral("shortcutTitle"), shortcutItem->localizedTitle);
    }
    if (localNotification)
        map.insert(QStringLiteral("localNotification"), localNotification->toVariantMap());
    if (!url.isEmpty())
        map.insert(QStringLiteral("url"), url.toString());
    if (!sourceApplication.isEmpty())
        map.insert(QStringLiteral("sourceApplication"), sourceApplication);
    return map;
}

LaunchOptions LaunchOptions::fromVariantMap(const QVariantMap &map)
{
    LaunchOptions options;
    if (map.contains(QStringLiteral("shortcutType"))) {
        ShortcutItem item;
        item.type = map.value(QStringLiteral("shortcutType")).toString();
        item.localizedTitle = map.value(QStringLiteral("shortcutTitle")).toString();
        options.shortcutItem = item;
    }
    if (map.contains(QStringLiteral("localNotification")))
        options.localNotification = LocalNotification::fromVariantMap(map.value(QStringLiteral("localNotification")).toMap());
    if (map.contains(QStringLiteral("url")))
        options.url = QUrl(map.value(QStringLiteral("url")).toString());
    options.sourceApplication = map.value(QStringLiteral("sourceApplication")).toString();
    return options;
}

Application &Application::shared()
{
    static Application *application = new Application; // lives to the end of the process
    return *application;
}

Application::Application()
{
    // The QCoreApplication has to exist before the first call of shared, or there is no object to
    // connect to and terminate is not run on quitting.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
}

void Application::addCommandLineOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(kOpenURLOption, QStringLiteral("Open the app with a link."), QStringLiteral("url")));
    parser.addOption(QCommandLineOption(kShortcutOption,
                                        QStringLiteral("Open the app by a home-screen shortcut of the given type."),
                                        QStringLiteral("type")));
    parser.addOption(QCommandLineOption(kReminderOption, QStringLiteral("Open the app from the daily reminder.")));
}

LaunchOptions Application::launchOptionsFromCommandLine(const QCommandLineParser &parser)
{
    LaunchOptions options;
    if (parser.isSet(kOpenURLOption))
        options.url = QUrl::fromUserInput(parser.value(kOpenURLOption));
    if (parser.isSet(kShortcutOption)) {
        const QString type = parser.value(kShortcutOption);
        ShortcutItem item;
        // A type that is not among the known shortcuts still goes to the delegate, with only its
        // type filled in.
        item.type = type;
        if (const auto known = HomeScreenShortcuts::shared().itemOfType(type))
            item = *known;
        options.shortcutItem = item;
    }
    if (parser.isSet(kReminderOption)) {
        // The reminder the app scheduled, as the system would hand it over.
        const auto scheduled = LocalNotificationCenter::shared().scheduled();
        // With nothing scheduled an empty notification stands in, so the delegate is still told
        // that a reminder opened the app.
        options.localNotification = scheduled.isEmpty() ? LocalNotification() : scheduled.first();
    }
    if (!options.isEmpty())
        options.sourceApplication = QStringLiteral("command line");
    return options;
}

QString Application::instanceServerName()
{
    const QString folder = AppPaths::dataDirectory();
    // The name follows from the data folder, so a later start with the same folder finds the
    // running instance, while runs on different folders do not meet.
    const QString path = QDir(folder).filePath(QStringLiteral("instance.socket"));
    // A socket path has to fit the system's limit (108 bytes); a long data folder gets a hashed name.
    if (path.toUtf8().size() < 100)
        return path;
    return QCoreApplication::applicationName().toLower() + QLatin1Char('-') + QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// True means only that the bytes were written, not that the other instance has acted on them.
// Empty options have an effect too: they arrive as an empty object and still bring the running
// window to the front.
bool Application::passToRunningInstance(const LaunchOptions &options)
{
    QLocalSocket socket;
    socket.connectToServer(instanceServerName());
    if (!socket.waitForConnected(kHandOverMilliseconds))
        return false;
    // The reader waits for whole lines. Compact JSON has no line breaks of its own, so the one
    // added here marks the end of the message.
    const QByteArray line = QJsonDocument(QJsonObject::fromVariantMap(options.toVariantMap())).toJson(QJsonDocument::Compact) + '\n';
    socket.write(line);
    const bool sent = socket.waitForBytesWritten(kHandOverMilliseconds);
    socket.disconnectFromServer();
    // The socket may have closed at once, and Qt warns when asked to wait on one that is already
    // unconnected.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kHandOverMilliseconds);
    return sent;
}

void Application::listen()
{
    if (server_)
        return;
    const QString name = instanceServerName();
    // Listening with access options puts the new socket in place of whatever has the name, even
    // the socket of an instance that runs: that one keeps it, and this one does without.
    if (isAnswered(name)) {
        qWarning("kit: another instance listens for later starts on %s", qPrintable(name));
        return;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket left by a run that crashed: nobody answers on it, so it can go.
        QLocalServer::removeServer(name);
        if (!server_->listen(name))
            qWarning("kit: cannot listen for later starts on %s: %s", qPrintable(name), qPrintable(server_->errorString()));
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A line that has only partly arrived stays in the buffer until a later readyRead
                // completes it.
                while (socket->canReadLine()) {
                    const QJsonDocument message = QJsonDocument::fromJson(socket->readLine());
                    if (!message.isObject()) {
                        qWarning("kit: a later start sent something unreadable; ignored");
                        continue;
                    }
                    receive(LaunchOptions::fromVariantMap(message.object().toVariantMap()));
                }
            });
        }
    });
}

void Application::receive(const LaunchOptions &options)
{
    // The window comes up first, out of the minimised state if need be. A message may carry a
    // link, a shortcut and a reminder together, and they are handled in that order.
    if (Window *window = keyWindow()) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
    if (!options.url.isEmpty()) {
        QVariantMap extra;
        if (!options.sourceApplication.isEmpty())
            extra.insert(QStringLiteral("sourceApplication"), options.sourceApplication);
        handleOpenURL(options.url, extra);
    }
    if (options.shortcutItem)
        handleShortcutItem(*options.shortcutItem);
    if (options.localNotification)
        handleNotificationOpened(*options.localNotification);
}

bool Application::launch(ApplicationDelegate *delegate, const LaunchOptions &options)
{
    if (launched_) {
        qWarning("kit: the application is already launched");
        return false;
    }
    launched_ = true;
    delegate_ = delegate;
    state_ = State::Inactive;
    listen();
    LocalNotificationCenter::shared().setDeliveryHandler([this](const LocalNotification &n) { handleLocalNotification(n); });
    // The delegate may refuse by returning false, which holds back the link and the shortcut below
    // but neither the reminder nor becoming active. The key window is looked up only afterwards,
    // so a window made in this call is watched.
    const bool proceed = delegate_ ? delegate_->didFinishLaunching(*this, options) : true;
    if (Window *window = keyWindow())
        watchWindow(window);
    if (proceed && delegate_) {
        if (!options.url.isEmpty()) {
            QVariantMap extra;
            if (!options.sourceApplication.isEmpty())
                extra.insert(QStringLiteral("sourceApplication"), options.sourceApplication);
            delegate_->openURL(*this, options.url, extra);
        }
        if (options.shortcutItem)
            delegate_->performActionForShortcutItem(*this, *options.shortcutItem, nullptr);
    }
    // Opened from the reminder: the delegate hears it while the app is still inactive.
    if (options.localNotification && delegate_)
        delegate_->didReceiveLocalNotification(*this, *options.localNotification);
    becomeActive();
    return proceed;
}

void Application::watchWindow(Window *window)
{
    if (watched_ == window)
        return;
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = window;
    if (window)
        window->installEventFilter(this);
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watched_ && launched_) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            // Only Inactive leads to Active here. An activation that comes while the state is
            // still Background is passed over, and the restore below makes up for it by checking
            // the focus itself.
            if (state_ == State::Inactive)
                becomeActive();
            break;
        case QEvent::WindowDeactivate:
            if (state_ == State::Active)
                resignActive();
            break;
        case QEvent::WindowStateChange:
            if (watched_->windowState() & Qt::WindowMinimized) {
                enterBackground();
            } else if (state_ == State::Background) {
                enterForeground();
                if (watched_->isActiveWindow())
                    becomeActive();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Application::becomeActive()
{
    if (state_ == State::Active)
        return;
    // The state changes before the delegate is called, so it already reads Active there;
    // resignActive does it the other way round, and the delegate still reads Active in
    // willResignActive.
    state_ = State::Active;
    if (delegate_)
        delegate_->didBecomeActive(*this);
    NotificationCenter::defaultCenter().post(didBecomeActiveNotification());
}

void Application::resignActive()
{
    if (state_ != State::Active)
        return;
    if (delegate_)
        delegate_->willResignActive(*this);
    state_ = State::Inactive;
}

void Application::enterBackground()
{
    if (state_ == State::Background)
        return;
    // Passing through resignActive means the delegate of an active app hears willResignActive
    // before didEnterBackground; when already inactive it hears only the second.
    resignActive();
    state_ = State::Background;
    if (delegate_)
        delegate_->didEnterBackground(*this);
}

void Application::enterForeground()
{
    if (state_ != State::Background)
        return;
    if (delegate_)
        delegate_->willEnterForeground(*this);
    state_ = State::Inactive;
}

void Application::terminate()
{
    // Runs once for each launch: launched_ is cleared at the end, so a second call does nothing.
    if (!launched_)
        return;
    resignActive();
    // Background work still running (an index being written) ends before the delegate closes what
    // it uses; a bounded wait, so that a stuck task cannot keep the app from quitting.
    if (!DispatchQueue::waitForBackgroundWork(5000))
        qWarning("kit::Application: quitting with background work still running");
    if (delegate_)
        delegate_->willTerminate(*this);
    LocalNotificationCenter::shared().setDeliveryHandler(nullptr);
    watchWindow(nullptr);
    delete server_;
    server_ = nullptr;
    delegate_ = nullptr;
    launched_ = false;
}

// Takes the app down without telling the delegate or waiting for background work, and returns the
// state to its starting values so that launch can run again.
void Application::resetForTesting()
{
    LocalNotificationCenter::shared().setDeliveryHandler(nullptr);
    watchWindow(nullptr);
    delete server_;
    server_ = nullptr;
    delegate_ = nullptr;
    launched_ = false;
    state_ = State::Inactive;
    badge_ = 0;
    statusBarHidden_ = false;
}

void Application::sendMemoryWarning()
{
    if (delegate_)
        delegate_->didReceiveMemoryWarning(*this);
    if (Window *window = keyWindow())
        for (ViewController *controller : window->presentationChain())
            forEachController(controller, [](ViewController *c) { c->didReceiveMemoryWarning(); });
}

void Application::releaseFreedMemorySoon()
{
    Clock &clock = Clock::shared();
    // A new request replaces the waiting one, so a burst is served once, a second after its last
    // call: requests at 0, 0.4 and 0.8 give one trim at 1.8.
    if (pendingRelease_)
        clock.cancel(pendingRelease_);
    pendingRelease_ = clock.schedule(1.0, [this] {
        // Zero means nothing is waiting; without this a later request would cancel a timer that
        // has already run.
        pendingRelease_ = 0;
#if defined(__GLIBC__)
        // malloc_trim belongs to glibc and gives free heap memory back to the system.
        malloc_trim(0);
#endif
    });
}

bool Application::handleOpenURL(const QUrl &url, const QVariantMap &options)
{
    return delegate_ && delegate_->openURL(*this, url, options);
}

bool Application::handleUserActivity(const UserActivity &activity)
{
    return delegate_ && delegate_->continueUserActivity(*this, activity);
}

void Application::handleShortcutItem(const ShortcutItem &item)
{
    if (delegate_)
        delegate_->performActionForShortcutItem(*this, item, nullptr);
}

void Application::handleLocalNotification(const LocalNotification &notification)
{
    // An active app's delegate hears of the reminder as it arrives, and again, in the Inactive
    // state, if the banner is tapped; the state tells the two apart. In other states only the
    // banner shows.
    if (state_ == State::Active && delegate_)
        delegate_->didReceiveLocalNotification(*this, notification);
    Window *window = keyWindow();
    if (!window)
        return;
    QString title = Bundle::main().displayName();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    auto *banner = new NotificationBanner(title, notification.alertBody,
                                          [this, notification] { handleNotificationOpened(notification); });
    banner->showIn(window);
}

void Application::handleNotificationOpened(const LocalNotification &notification)
{
    // As when the learner opens the app from a reminder: the delegate hears it while inactive.
    const State before = state_;
    state_ = State::Inactive;
    if (delegate_)
        delegate_->didReceiveLocalNotification(*this, notification);
    // The state was set directly, without willResignActive or didBecomeActive. It is put back only
    // if it is still Inactive, so a change made during the delegate's call stands.
    if (state_ == State::Inactive)
        state_ = before;
}

bool Application::openURL(const QUrl &url) { return URLOpener::shared().openURL(url); }

bool Application::canOpenURL(const QUrl &url) const { return URLOpener::shared().canOpenURL(url); }

void Application::setStatusBarHidden(bool hidden, bool) { statusBarHidden_ = hidden; }

Window *Application::keyWindow() const { return Window::keyWindow(); }

} // namespace kit
