/*
 * Checks how the shared application object turns window events, command line options, links from a
 * second start and local reminders into delegate calls, and in which order and state they arrive.
 * A recording delegate builds the window at launch and writes each hook into a list, which the
 * tests compare as a whole, so a missing, extra or misplaced call fails. The application object
 * and several service centres are shared by the whole process, so tests must undo what they set
 * there. Time runs on a virtual clock, but the hand-over between instances uses real local sockets
 * and has to be waited for.
 */
#include "../KitPrinters.h"
#include "HookLog.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/screens/Application.h"
#include "kit/screens/ApplicationDelegate.h"
#include "kit/screens/NotificationBanner.h"
#include "kit/views/Window.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/URLOpener.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "support/Deadline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <gtest/gtest.h>

namespace {

using State = kit::Application::State;

// Gives states as words, so that they can be joined into the recorded lines and read in a failure
// message.
QString stateName(State state)
{
    switch (state) {
    case State::Active: return QStringLiteral("active");
    case State::Inactive: return QStringLiteral("inactive");
    case State::Background: return QStringLiteral("background");
    }
    // Reached just for a value outside the three enumerators; with no default case above, a
    // compiler can warn when a new state is not handled.
    return QString();
}

// Writes down every hook with the state the application was in; builds a window at launch.
class RecordingDelegate : public kit::ApplicationDelegate
{
public:
    // Tests clear this list after launching when they care about later calls alone.
    QStringList heard;
    QStringList screenLog; // before the screen, which writes into it as it goes
    std::unique_ptr<kit::Window> window;
    std::shared_ptr<LoggingController> screen;

    bool didFinishLaunching(kit::Application &app, const kit::LaunchOptions &options) override
    {
        // The state is read inside the hook, since it may have changed by the time the test looks.
        // Launching without options gives "didFinishLaunching inactive".
        heard << "didFinishLaunching " + stateName(app.applicationState()) + (options.isEmpty() ? "" : " with options");
        window = std::make_unique<kit::Window>(kit::Device::Class::Phone);
        screen = LoggingController::make("Home", screenLog);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        return true;
    }
    void didBecomeActive(kit::Application &) override { heard << "didBecomeActive"; }
    void willResignActive(kit::Application &) override { heard << "willResignActive"; }
    void didEnterBackground(kit::Application &) override { heard << "didEnterBackground"; }
    void willEnterForeground(kit::Application &) override { heard << "willEnterForeground"; }
    void willTerminate(kit::Application &) override { heard << "willTerminate"; }
    bool openURL(kit::Application &app, const QUrl &url, const QVariantMap &) override
    {
        heard << "openURL " + url.toString() + " " + stateName(app.applicationState());
        return true;
    }
    void performActionForShortcutItem(kit::Application &, const kit::ShortcutItem &item, std::function<void(bool)>) override
    {
        heard << "performActionForShortcutItem " + item.type;
    }
    void didReceiveLocalNotification(kit::Application &app, const kit::LocalNotification &n) override
    {
        heard << "didReceiveLocalNotification " + n.alertBody + " " + stateName(app.applicationState());
    }
    void didReceiveMemoryWarning(kit::Application &) override { heard << "didReceiveMemoryWarning"; }
};

// The application is a singleton that outlives each test, so the fixture holds a reference to it
// and owns just the clock and the delegate.
class ApplicationLife : public ::testing::Test
{
protected:
    // The application is reset before the window goes, so it is not left launched with a window
    // that has been destroyed. Both happen while the clock member still exists.
    void TearDown() override
    {
        kit::Application::shared().resetForTesting();
        delegate.window.reset();
    }
    // Runs the arguments through the same two functions that declare and read the options, so a
    // test covers the option names as well as their meaning.
    kit::LaunchOptions parse(const QStringList &arguments)
    {
        QCommandLineParser parser;
        kit::Application::addCommandLineOptions(parser);
        // The first entry stands in for the program name, which the parser skips. Note that
        // process() exits the whole program on an unknown option, so a misspelt one ends the test
        // run rather than failing a single test.
        parser.process(QStringList{"zentra"} + arguments);
        return kit::Application::launchOptionsFromCommandLine(parser);
    }
    // Sends straight to the window and returns once it is handled, so the hooks are in the log by
    // the next line and no real desktop focus is needed.
    void send(QEvent::Type type)
    {
        QEvent event(type);
        QCoreApplication::sendEvent(delegate.window.get(), &event);
    }

    kit::testing::VirtualClock clock;
    RecordingDelegate delegate;
    kit::Application &app = kit::Application::shared();
};

// The window is built and its screen appears within launch() itself, with no event loop running in
// between.
TEST_F(ApplicationLife, LaunchingBuildsTheAppInactiveThenBecomesActive)
{
    EXPECT_TRUE(app.launch(&delegate));
    EXPECT_EQ(delegate.heard, QStringList({"didFinishLaunching inactive", "didBecomeActive"}));
    EXPECT_EQ(app.applicationState(), State::Active);
    EXPECT_EQ(app.keyWindow(), delegate.window.get());
    EXPECT_EQ(delegate.screenLog, QStringList({"Home.viewDidLoad", "Home.viewWillAppear", "Home.viewDidAppear"}));
}

// Goes through losing focus, minimising, restoring and quitting in one run, because each step
// starts from the state the last one left.
TEST_F(ApplicationLife, FocusMinimisingAndQuittingDriveTheLifeCycle)
{
    app.launch(&delegate);
    delegate.heard.clear();
    send(QEvent::WindowDeactivate);
    send(QEvent::WindowActivate);
    delegate.window->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(app.applicationState(), State::Background);
    delegate.window->setWindowState(Qt::WindowNoState);
    send(QEvent::WindowActivate);
    // Deactivating gives the first entry and activating the second; minimising gives the resign
    // and background pair; restoring and activating give the last two. Going to the background
    // therefore always passes through resigning first in this log.
    EXPECT_EQ(delegate.heard, QStringList({"willResignActive", "didBecomeActive", "willResignActive",
                                           "didEnterBackground", "willEnterForeground", "didBecomeActive"}));
    // The desktop reports the window's state again on its own; let it settle first.
    QCoreApplication::processEvents();
    // Whatever the desktop reported, the application must be active again before the list is
    // cleared, or quitting would not begin with willResignActive.
    send(QEvent::WindowActivate);
    delegate.heard.clear();
    // Quitting the Qt application ends the run as the platform would.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    // Returns because of the quit queued above. Calling quit directly before the loop runs would
    // have no effect, and this call would then not end.
    QCoreApplication::exec();
    // Quitting closed the window, and closing the last window asked to quit once more; the tests
    // share one process, so that request must not reach the event loops of the tests after this.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
    EXPECT_EQ(delegate.heard, QStringList({"willResignActive", "willTerminate"}));
    EXPECT_FALSE(app.isLaunched());
}

// Screens that follow a setting changed outside the app hear each activation, after the delegate.
TEST_F(ApplicationLife, EachActivationIsPostedAfterTheDelegateHeardIt)
{
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    // The observer writes into the delegate's own list, so one comparison shows both that the post
    // came and that it followed didBecomeActive. The token is needed to take the observer off the
    // shared centre, as the callback captures this fixture.
    const kit::NotificationCenter::Token token =
        center.addObserver(kit::Application::didBecomeActiveNotification(), nullptr, [this](const kit::Notification &) { delegate.heard << "posted"; });
    app.launch(&delegate);
    send(QEvent::WindowDeactivate);
    send(QEvent::WindowActivate);
    send(QEvent::WindowActivate); // already active: nothing new
    center.removeObserver(token);
    EXPECT_EQ(delegate.heard, QStringList({"didFinishLaunching inactive", "didBecomeActive", "posted", "willResignActive",
                                           "didBecomeActive", "posted"}));
}

// Parsing and launching are checked apart: first what the options hold, then the calls they turn
// into. The specific calls come after didFinishLaunching and before didBecomeActive.
TEST_F(ApplicationLife, CommandLineOptionsArriveAsLaunchOptionsAndTheirCalls)
{
    kit::LocalNotification reminder;
    reminder.alertBody = "Time for your daily lesson";
    // The hour is counted from the kit's clock, not the system's, and the test never advances that
    // far, so the reminder cannot fire by itself.
    reminder.fireDate = clock.now() < 0 ? QDateTime() : kit::Clock::shared().currentDateTime().addSecs(3600);
    reminder.repeatInterval = kit::LocalNotification::Repeat::Daily;
    // Scheduled before parsing, because --from-reminder carries no text of its own and the parsed
    // options are expected to hold this reminder.
    kit::LocalNotificationCenter::shared().schedule(reminder);

    const kit::LaunchOptions options = parse({"--open-url", "zentra://app/home?daily=true", "--shortcut",
                                              "com.example.shortcut.daily", "--from-reminder"});
    // Asserted rather than expected, since the next line dereferences it.
    ASSERT_TRUE(options.shortcutItem);
    EXPECT_EQ(options.shortcutItem->type, "com.example.shortcut.daily");
    ASSERT_TRUE(options.localNotification);
    EXPECT_EQ(options.localNotification->alertBody, "Time for your daily lesson");
    app.launch(&delegate, options);
    EXPECT_EQ(delegate.heard, QStringList({"didFinishLaunching inactive with options",
                                           "openURL zentra://app/home?daily=true inactive",
                                           "performActionForShortcutItem com.example.shortcut.daily",
                                           "didReceiveLocalNotification Time for your daily lesson inactive",
                                           "didBecomeActive"}));
    EXPECT_TRUE(parse({}).isEmpty());
}

// Both sides live in this process: launching makes it the running instance, and the static call
// plays the second start.
TEST_F(ApplicationLife, ASecondStartHandsItsLinkToTheRunningApp)
{
    kit::LaunchOptions link;
    link.url = QUrl("zentra://app/home/12");
    EXPECT_FALSE(kit::Application::passToRunningInstance(link)) << "nobody runs yet";
    app.launch(&delegate);
    delegate.heard.clear();
    ASSERT_TRUE(kit::Application::passToRunningInstance(link));
    // A successful hand-over does not mean the delegate has heard it yet; the link travels over a
    // socket and arrives as events are handled. It is delivered in the active state, unlike a link
    // given at launch.
    ASSERT_TRUE(waitFor([&] { return !delegate.heard.isEmpty(); }));
    EXPECT_EQ(delegate.heard, QStringList({"openURL zentra://app/home/12 active"}));
}

// An entry already present under the server's name could make listening fail, so the launch has to
// get past it and still take links.
TEST_F(ApplicationLife, ASocketLeftByACrashedRunDoesNotStopTheLaunch)
{
    {
        QLocalServer stale;
        ASSERT_TRUE(stale.listen(kit::Application::instanceServerName()));
        // Closing frees the name, so that the entry made below is a leftover with nobody answering
        // behind it.
        stale.close();
    }
    QFile(kit::Application::instanceServerName()).open(QIODevice::WriteOnly); // what a crash leaves behind
    app.launch(&delegate);
    kit::LaunchOptions link;
    link.url = QUrl("zentra://app/bots");
    ASSERT_TRUE(kit::Application::passToRunningInstance(link));
    EXPECT_TRUE(waitFor([&] { return delegate.heard.contains("openURL zentra://app/bots active"); }))
        << qPrintable(delegate.heard.join(", "));
}

// The opposite of a leftover socket: here somebody does answer, so the launch must not take the
// name over. The proof is that a link passed afterwards still reaches the first server.
TEST_F(ApplicationLife, ALaterLaunchLeavesTheSocketOfTheInstanceThatAnswersOnIt)
{
    // The instance that started first (another process in real life) answers on the socket.
    QLocalServer first;
    ASSERT_TRUE(first.listen(kit::Application::instanceServerName()));
    app.launch(&delegate);

    kit::LaunchOptions link;
    link.url = QUrl("zentra://app/vocabulary");
    ASSERT_TRUE(kit::Application::passToRunningInstance(link));
    // The hand-over reaches the first instance (the later launch may have knocked once, silently).
    QByteArray received;
    // Kept between polls, because a socket may be accepted in one round and have its data in a
    // later one. The sockets are children of the server and go with it.
    QList<QLocalSocket *> connections;
    // Bytes are gathered over all rounds and connections, so neither a link that comes in pieces
    // nor an empty connection before it upsets the search.
    const bool handedOver = waitFor([&] {
        while (QLocalSocket *socket = first.nextPendingConnection())
            connections << socket;
        for (QLocalSocket *socket : std::as_const(connections))
            received += socket->readAll();
        return received.contains("zentra://app/vocabulary");
    });
    EXPECT_TRUE(handedOver) << received.constData();
}

// The delegate hears of the same reminder twice: with state active when it fires, and with state
// inactive when the banner is tapped. That state is how an app can tell a reminder that merely
// arrived from one the user opened.
TEST_F(ApplicationLife, AReminderFiringWhileActiveShowsABannerThatOpensItWhenTapped)
{
    auto &centre = kit::LocalNotificationCenter::shared();
    centre.setAuthorizationStatus(kit::LocalNotificationCenter::AuthorizationStatus::Authorized);
    app.launch(&delegate);
    delegate.heard.clear();
    kit::LocalNotification reminder;
    reminder.alertBody = "Practice time";
    reminder.fireDate = kit::Clock::shared().currentDateTime().addSecs(5);
    centre.schedule(reminder);
    // Lands exactly on the fire date, which has to count as due.
    clock.advance(5);
    EXPECT_EQ(delegate.heard, QStringList({"didReceiveLocalNotification Practice time active"}));
    kit::NotificationBanner *banner = nullptr;
    // The banner is not handed out by the application, so it is looked for by type among the
    // window's top-level views.
    for (kit::View *v : delegate.window->view()->subviews())
        if (auto *b = qobject_cast<kit::NotificationBanner *>(v))
            banner = b;
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->message(), "Practice time");
    kit::testing::Driver(*delegate.window).tap(banner);
    EXPECT_EQ(delegate.heard.last(), "didReceiveLocalNotification Practice time inactive");
    // Inactive held only for the duration of the call; the application is active again afterwards.
    EXPECT_EQ(app.applicationState(), State::Active);
    clock.advance(0);
    for (kit::View *v : delegate.window->view()->subviews())
        EXPECT_EQ(qobject_cast<kit::NotificationBanner *>(v), nullptr) << "a tapped banner closes";
}

// The banner is made directly, without a reminder and with a null third argument. Nothing here
// deletes it, so the pointer turning null shows that it removes itself.
TEST_F(ApplicationLife, AnUntouchedBannerClosesByItself)
{
    app.launch(&delegate);
    auto *banner = new kit::NotificationBanner("Zentra", "Hello", nullptr);
    QPointer<kit::NotificationBanner> watch = banner;
    banner->showIn(delegate.window.get());
    // Stops 0.1 s short of the limit, and the next step of 0.2 s ends 0.1 s past it, so the banner
    // must go in that narrow span, deletion included.
    clock.advance(kit::NotificationBanner::visibleSeconds - 0.1);
    EXPECT_TRUE(watch && watch->superview());
    clock.advance(0.2);
    EXPECT_TRUE(watch.isNull());
}

// The warning goes to the delegate and down the controller tree, parent before child.
TEST_F(ApplicationLife, MemoryWarningsReachTheDelegateAndEveryScreen)
{
    app.launch(&delegate);
    delegate.heard.clear();
    delegate.screenLog.clear();
    // The child writes into the same log as its parent, which makes their order visible. It is
    // added after the clearing, so its move to the parent is the first entry expected.
    auto child = LoggingController::make("Child", delegate.screenLog);
    delegate.screen->addChildViewController(child);
    app.sendMemoryWarning();
    EXPECT_EQ(delegate.heard, QStringList({"didReceiveMemoryWarning"}));
    EXPECT_EQ(delegate.screenLog, QStringList({"Child.willMoveToParent(Home)", "Home.didReceiveMemoryWarning",
                                               "Child.didReceiveMemoryWarning"}));
}

TEST_F(ApplicationLife, LinksOutGoThroughTheURLOpenerAndTheBadgeIsKept)
{
    QList<QUrl> opened;
    // Takes the place of really opening links. It captures a local list by reference, so it must
    // be removed from the shared opener before the test returns.
    kit::URLOpener::shared().setHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(app.openURL(QUrl("https://zentra.example/help")));
    app.openURL(kit::Application::openSettingsURL());
    kit::URLOpener::shared().setHandler(nullptr);
    EXPECT_EQ(opened.first(), QUrl("https://zentra.example/help"));
    // Both the web link and the settings link are counted, so the settings page goes the same way
    // out as any other address.
    EXPECT_EQ(kit::URLOpener::shared().callsNamed("openURL").size(), 2);
    app.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
    app.setStatusBarHidden(true);
    EXPECT_TRUE(app.isStatusBarHidden());
}

} // namespace
