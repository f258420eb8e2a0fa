// The app's start-up and life cycle: a real launch on the sample course in the test's data folder,
// with the local server on 127.0.0.1 and the outside-service stand-ins recording what they hear.

#include "store/StoreTestSupport.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"
#include "support/KilledChild.h"
#include "support/LogCapture.h"

#include "AppServices.h"
#include "home/CategoryLessonViewController.h"
#include "home/LessonsProgressViewController.h"
#include "home/MainViewController.h"
#include "periodic/PeriodicLessonViewController.h"
#include "progress/LearningUnitLog.h"
#include "progress/LessonCompleted.h"
#include "progress/views/LeaderboardViewController.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "shell/TabBarButton.h"
#include "server/Installation.h"
#include "server/InstallationAnalytics.h"
#include "server/Profile.h"
#include "server/ResourcesDownloader.h"
#include "server/ServerAddresses.h"
#include "server/TimeSpentManager.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "shell/AppDelegate.h"
#include "shell/ControllerManager.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "speech/AudioMng.h"
#include "store/ArchiveExtractor.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/graphics/ColorIOUtilities.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/AudioInput.h"
#include "kit/media/Mp3Encoder.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/Application.h"
#include "kit/screens/NavigationController.h"
#include "kit/screens/TabBar.h"
#include "kit/screens/TabBarItem.h"
#include "kit/services/Analytics.h"
#include "kit/services/CrashReporter.h"
#include "kit/services/HomeScreenShortcuts.h"
#include "kit/services/LocalNotification.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/PushNotifications.h"
#include "kit/services/Reachability.h"
#include "kit/services/SocialLogin.h"
#include "kit/services/UserActivity.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <thread>

#include <sys/stat.h>

namespace {

using Status = kit::Reachability::Status;

// What the home screen opened, read off the screens: the category screen presented over it, the
// periodic-lesson popup's tab while it is open, the tab shown, a category screen in chatbot mode.
const CategoryLessonViewController *presentedCategoryScreen(const MainViewController *home)
{
    // The navigation controller, the top of the home screen's chain, presents for it.
    const kit::ViewController *top = home->navigationController() ? static_cast<const kit::ViewController *>(home->navigationController()) : home;
    // The cast gives null both when nothing is presented and when some other kind of screen is, so
    // callers need a single null check.
    return dynamic_cast<const CategoryLessonViewController *>(top->presentedViewController());
}
// A category screen in chatbot mode counts as no category here. The "bots" link therefore expects
// an empty id from this function and true from chatBotsOpened.
std::optional<qint64> openedCategoryId(const MainViewController *home)
{
    const CategoryLessonViewController *category = presentedCategoryScreen(home);
    return category && !category->shouldShowChatBots() ? std::optional<qint64>(category->getCategoryId()) : std::nullopt;
}
// The value is the popup's selected tab: 0 for the daily link and 1 for the weekly one in the link
// table below. A popup that exists but is closed gives no value.
std::optional<int> openedPeriodicLessonType(const MainViewController *home)
{
    const PeriodicLessonViewController *popup = home->periodicLessonViewController();
    return popup && popup->isPeriodicLessonPopupOpened() ? std::optional<int>(popup->selectedTab()) : std::nullopt;
}
// The tab shown, once its dissolve has ended and its screen is the selected one; -1 otherwise.
int selectedTabStyle(const MainViewController *home)
{
    // Without a selected button there is no style to look up, so the answer is the same -1 as for
    // a tab that is still changing.
    const TabBarButton *tab = home->lastSelectedTabBarButton();
    if (!tab)
        return -1;
    // The button style is the index into this array, so the order matters: 0 home, 1 lessons
    // progress, 2 statistics, 3 leaderboard. The tab numbers in the link table rely on it. For
    // example, style 2 is reported only if the statistics screen itself says it is selected.
    const TabBarButtonView *screens[] = {home, home->lessonsProgressViewController(), home->statisticsProfileViewController(),
                                         home->leaderboardViewController()};
    const int style = tab->buttonStyle();
    // The range is checked before the array is indexed, and the entry is checked for null before
    // it is asked. The bound 4 must grow with the array.
    return style >= 0 && style < 4 && screens[style] && screens[style]->isSelected() ? style : -1;
}
// The counterpart of openedCategoryId: both look at the same presented screen, and the chatbot
// flag decides which of the two reports it.
bool chatBotsOpened(const MainViewController *home)
{
    const CategoryLessonViewController *category = presentedCategoryScreen(home);
    return category && category->shouldShowChatBots();
}

// Fixture for tests that launch the real delegate. The managers and services it touches are
// process-wide, so they are put back both before and after each test; a new piece of shared state
// used by the launch needs its reset in TearDown as well.
class AppStart : public storetest::StoreTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        ASSERT_TRUE(server_.started());
        // The override has to stand before any launch, because the launch itself already sends
        // requests.
        ServerAddresses::setServerOverride(QUrl(server_.baseUrl()));
        UserManager::sharedManager().reset();
        TimeSpentManager::sharedTimeSpentManager().reset();
        AppServices::install();
        // Each test starts online whatever the machine's real network is. A test that wants an
        // offline launch changes the status before it calls launch.
        kit::Reachability::setSimulatedStatus(Status::ReachableViaWiFi);
    }
    void TearDown() override
    {
        // Requests and background work end before the app is taken down under them. This is an
        // EXPECT, so a timeout is reported and the rest of the clean-up still runs; an ASSERT
        // would return here and leave shared state to the next test.
        EXPECT_TRUE(waitForPendingWork(clock_));
        // The application was launched with a raw pointer to the delegate, so it is terminated and
        // reset first and the delegate is destroyed after that.
        kit::Application::shared().terminate();
        kit::Application::shared().resetForTesting();
        delegate_.reset();
        kit::Reachability::setSimulatedStatus(std::nullopt);
        UserManager::sharedManager().reset();
        TimeSpentManager::sharedTimeSpentManager().reset();
        ControllerManager::sharedManager().resetForTesting();
        ServerAddresses::resetServerOverride();
        Util::setInternetConnectionActive(false);
        clock_.advance(1);
        storetest::StoreTest::TearDown();
    }

    // Launches the app as the learner left it: a returning learner has completed the tutorial.
    AppDelegate &launch(bool returning, const kit::LaunchOptions &options = {})
    {
        // The flag is written before the launch because the launch reads it to choose the root
        // screen: false leads to the language choice, true to the home screen.
        Util::setTutorialCompleted(returning);
        // Assigning destroys the delegate of an earlier launch. A test that launches twice must
        // therefore terminate and reset the application first, as relaunch does.
        delegate_ = std::make_unique<AppDelegate>();
        kit::Application::shared().launch(delegate_.get(), options);
        // The step is zero, so a launch takes no virtual time and tests that depend on intervals
        // count from a known moment.
        clock_.advance(0);
        // The reference is good until the next launch or TearDown replaces the delegate.
        return *delegate_;
    }

    // Quits and starts the app again with the same data folder.
    AppDelegate &relaunch(bool returning)
    {
        // Work of the first run ends before the quit, so that nothing of it reaches the second
        // run. The server and its list of received requests carry on across the restart.
        EXPECT_TRUE(waitForPendingWork(clock_));
        kit::Application::shared().terminate();
        kit::Application::shared().resetForTesting();
        // The user held in memory is dropped, so the next launch has to find it in the data folder
        // as a new process would.
        UserManager::sharedManager().reset();
        return launch(returning);
    }
    // Lets a link's effect finish: the periodic-lesson popup's hop and entrance, a tab's dissolve,
    // a category screen's transition (what it fetched on the way answers first).
    void settleLink() { advance(clock_, 1); }

    // The requests the server received for an endpoint below "/v1/ios/", oldest first.
    QList<QJsonObject> requestsTo(const QString &path) { return receivedRequestsTo(server_.server(), path); }

    // Members are destroyed in reverse order, so the clock outlives the server and the delegate
    // declared after it.
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    DevServerFixture server_{devserver::Options{.memory = true}};
    std::unique_ptr<AppDelegate> delegate_;
};

// Every recorded call of the outside services since the launch, in the order they were made.
QStringList recordedCalls()
{
    // Each service keeps its own list of calls, so the sequence number is kept beside the name to
    // rebuild one common order.
    QList<std::pair<quint64, QString>> calls;
    const std::pair<const char *, const kit::ServiceRecord *> services[] = {
        {"facebook", &kit::FacebookApplication::shared()}, {"google", &kit::GoogleSignIn::record()},
        {"analytics", &kit::Analytics::shared()},          {"crashes", &kit::CrashReporter::shared()},
        {"push", &kit::PushNotifications::shared()},       {"reachability", &kit::Reachability::record()},
        {"shortcuts", &kit::HomeScreenShortcuts::shared()},
    };
    for (const auto &[name, service] : services)
        for (const kit::ServiceRecord::Call &call : service->calls())
            // Breadcrumbs, events and the push id of requests come from the layers the launch starts.
            if (call.name != QLatin1String("leaveBreadcrumb") && call.name != QLatin1String("logEvent") && call.name != QLatin1String("idsAvailable"))
                calls.append({call.sequence, QStringLiteral("%1.%2").arg(QLatin1String(name), call.name)});
    // Pairs compare by their first part, the sequence number. If facebook made calls 1 and 9 and
    // google made call 4, the result is facebook, google, facebook. That is how
    // facebook.activateApp can stand near the end of the expected list although facebook is
    // collected first.
    std::sort(calls.begin(), calls.end());
    QStringList names;
    for (const auto &call : calls)
        names << call.second;
    return names;
}

} // namespace

class LaunchOrder : public AppStart, public ::testing::WithParamInterface<bool> {};

// The order of the outside calls must be the same for both learners. They differ in the root
// screen and in whether a guest is asked of the server.
TEST_P(LaunchOrder, TheLayersComeUpInTheirOrder)
{
    const bool returning = GetParam();
    // The capture starts before the launch, since the version line checked below has to be the
    // very first line logged.
    LogCapture log;
    AppDelegate &app = launch(returning);
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_EQ(log.lines().first(), QStringLiteral("INFO: Version: 6.0.0 (1)"));
    // The whole list is compared, so a call that is added, dropped, repeated or moved in the
    // launch fails here. Only the three names filtered out by recordedCalls may come and go.
    EXPECT_EQ(recordedCalls(), (QStringList{"facebook.setAppID", "facebook.enableUpdatesOnAccessTokenChange", "facebook.didFinishLaunching",
                                            "google.setClientID", "google.setServerClientID", "analytics.startSession",
                                            "crashes.enable", "crashes.setValue", "crashes.setLoggingLevel", "push.initialize",
                                            "push.sendTags", "push.syncEmail", "reachability.startNotifier", "shortcuts.setShortcutItems",
                                            "facebook.activateApp", "facebook.refreshCurrentAccessToken"}))
        << qPrintable(recordedCalls().join(QStringLiteral(", ")));
    // The data folder is new, so even the returning learner has no user yet. The push address and
    // the crash report's value both carry the text "null" in its place.
    const auto email = kit::PushNotifications::shared().callsNamed(QStringLiteral("syncEmail"));
    ASSERT_EQ(email.size(), 1);
    EXPECT_EQ(email.first().arguments.value(0).toString(), QStringLiteral("null@push.zentra.example")) << "no user id yet";
    const auto crash = kit::CrashReporter::shared().callsNamed(QStringLiteral("setValue"));
    ASSERT_EQ(crash.size(), 1);
    EXPECT_EQ(crash.first().arguments, (QVariantList{QStringLiteral("null"), QStringLiteral("email")}));
    ASSERT_TRUE(app.window());
    // Exactly one of the two roots must be there: a new learner has the language choice and no
    // home screen, a returning learner the reverse.
    EXPECT_EQ(qobject_cast<StartChooseLangViewController *>(app.window()->rootViewController()) != nullptr, !returning);
    EXPECT_EQ(app.mainViewController() != nullptr, returning);
    EXPECT_TRUE(app.window()->isKeyWindow());
    EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
    EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(Installation::isEmpty()) << "the installation was created";
    // The two flags end differently after the same launch. The sync flag waits for a stored reply
    // from the server, while the A/B flag is spent by the activation that is part of the launch.
    EXPECT_TRUE(app.isUserDataSyncFromFreshStart());
    EXPECT_FALSE(app.isABTestsUpdateFromFreshStart()) << "used by the first activation";
    EXPECT_EQ(kit::TabBarItem::appearance().normal.color, IOUtilities::whiteColorWithAlpha(0.5));
    EXPECT_EQ(kit::TabBarItem::appearance().selected.color, QColor(Qt::white));
    // The optional must hold a value and that value must be a null image. An empty optional would
    // mean that no shadow image was set at all.
    EXPECT_TRUE(kit::TabBar::appearance().shadowImage.has_value() && kit::TabBar::appearance().shadowImage->isNull());
    // Requests travel to the local server in their own time, so the test waits for them to arrive
    // and does not read the list once.
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("user/new-installation")).isEmpty(); }));
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("data/ab-tests")).isEmpty(); }));
    if (returning) {
        EXPECT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("user/new")).isEmpty(); })) << "a returning learner without a key";
    } else {
        // A request that must not be made can be ruled out only after everything pending has
        // ended; before that, an empty list would prove nothing.
        EXPECT_TRUE(waitForPendingWork(clock_));
        EXPECT_TRUE(requestsTo(QStringLiteral("user/new")).isEmpty()) << "a new learner gets the guest from the first-run flow";
    }
}

// Bool() supplies false and true, and the lambda turns them into the suffixes "new" and
// "returning". GoogleTest accepts letters, digits and underscores in such a suffix.
INSTANTIATE_TEST_SUITE_P(Learners, LaunchOrder, ::testing::Bool(),
                         [](const auto &row) { return std::string(row.param ? "returning" : "new"); });

// ---- The root screen ----

struct RootCase
{
    // The name becomes the test's suffix, so it must be unique in the table and made of letters,
    // digits and underscores. The next three fields describe the way in, the last two what must be
    // open afterwards.
    const char *name;
    bool returning;
    // Null means a launch without a shortcut, and no shortcut item is then put in the launch
    // options.
    const char *shortcut;
    bool fromReminder;
    bool periodicPopup;
    bool lastPlayed;
};

class AppRoot : public AppStart, public ::testing::WithParamInterface<RootCase> {};

// A new learner must land on the language choice whatever the way in was; for a returning learner
// the way in decides what opens over the home screen.
TEST_P(AppRoot, TheLearnerAndTheWayInChooseTheRoot)
{
    const RootCase &row = GetParam();
    kit::LaunchOptions options;
    if (row.shortcut)
        options.shortcutItem = kit::ShortcutItem{QString::fromLatin1(row.shortcut), {}, {}, 0, {}};
    if (row.fromReminder)
        options.localNotification = kit::LocalNotification{QStringLiteral("DAILY_LESSON_READY"), {}, {}, {}, {}};
    // Category 1 of the default target language ships with the app: it opens without a download.
    kit::UserDefaults::standard().setInteger(1, QStringLiteral("lastPlayedCategory"));
    // The last played category is stored for each row, so the rows that expect no category also
    // show that the stored value alone opens nothing. It takes the matching shortcut.
    AppDelegate &app = launch(row.returning, options);
    kit::ViewController *root = app.window()->rootViewController();
    // The shortcut is given up for a new learner: there is no home screen that could open
    // anything, so the checks below do not apply.
    if (!row.returning) {
        EXPECT_TRUE(qobject_cast<StartChooseLangViewController *>(root));
        EXPECT_EQ(app.mainViewController(), nullptr);
        return;
    }
    auto *navigation = qobject_cast<kit::NavigationController *>(root);
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    auto *home = dynamic_cast<MainViewController *>(app.mainViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(navigation->topViewController(), home);
    // The way in opens what it names at the home screen's first update, once.
    settleLink();
    // Both requests read false in each row, also in those whose way in asked for something. A flag
    // left set would let a later update of the home screen open the same thing again.
    EXPECT_FALSE(home->openPeriodicLessonPopup());
    EXPECT_FALSE(home->isFromLastPlayedCategoryShortcutItem());
    // The popup is expected on tab 0, the daily lesson, for the shortcut and the reminder alike.
    EXPECT_EQ(openedPeriodicLessonType(home), row.periodicPopup ? std::optional<int>(0) : std::nullopt);
    EXPECT_EQ(openedCategoryId(home), row.lastPlayed ? std::optional<qint64>(1) : std::nullopt);
}

// The row with both a reminder and the daily shortcut expects the same single popup as either of
// them alone. An unknown shortcut still launches normally and opens nothing.
INSTANTIATE_TEST_SUITE_P(Launches, AppRoot, ::testing::Values(
    RootCase{"new_learner_by_shortcut", false, "com.kvxlabs.shortcut.periodicLesson", false, false, false},
    RootCase{"returning_plain", true, nullptr, false, false, false},
    RootCase{"returning_by_daily_action", true, "com.kvxlabs.shortcut.periodicLesson", false, true, false},
    RootCase{"returning_by_reminder", true, nullptr, true, true, false},
    RootCase{"returning_by_reminder_and_daily_action", true, "com.kvxlabs.shortcut.periodicLesson", true, true, false},
    RootCase{"returning_by_last_played_action", true, "com.kvxlabs.shortcut.lastPlayedCategory", false, false, true},
    RootCase{"returning_by_unknown_action", true, "com.kvxlabs.shortcut.unknown", false, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Links and search items ----

struct LinkCase
{
    // Like the names above, this one becomes the test's suffix. The fields after the link are what
    // the app must answer and what must be open once the link has settled.
    const char *name;
    const char *url;
    // What the app answers to the caller, which is separate from whether anything opens: a link
    // can be taken and open nothing.
    bool handled;
    std::optional<qint64> category;
    std::optional<int> periodic;
    // An index in the order used by selectedTabStyle. When it is empty the test expects tab 0, the
    // home screen, because the link must not have changed the tab.
    std::optional<int> tab;
    bool bots = false;
};

class AppLinksOnHome : public AppStart, public ::testing::WithParamInterface<LinkCase> {};

// Both ways of handing over a link must give the same answer and the same screens.
TEST_P(AppLinksOnHome, WebLinksOpenWhatTheirPathNames)
{
    const LinkCase &row = GetParam();
    const QUrl url(QString::fromLatin1(row.url));
    // The same link as a user activity, then handed to a fresh app from outside.
    for (const bool asActivity : {true, false}) {
        SCOPED_TRACE(asActivity ? "user activity" : "open URL");
        // The second round starts from a quit app with a new home screen, so a screen opened in
        // the first round cannot satisfy the checks of the second.
        AppDelegate &app = asActivity ? launch(true) : relaunch(true);
        auto *home = dynamic_cast<MainViewController *>(app.mainViewController());
        ASSERT_TRUE(home);
        // A precondition: the home screen has to be the visible one. The search item test below
        // shows that an item is declined while another screen covers it.
        ASSERT_TRUE(home->isPresented());
        // The categories' resources are here: a category opens without a download.
        for (int category : {7, 12})
            ResourcesDownloader::markCategory(category, int(MultiLang::getTargetLanguage()), true);
        if (asActivity) {
            kit::UserActivity activity(kit::UserActivity::browsingWebType());
            activity.webpageURL = url;
            EXPECT_EQ(kit::Application::shared().handleUserActivity(activity), row.handled);
        } else {
            EXPECT_EQ(kit::Application::shared().handleOpenURL(url), row.handled);
        }
        settleLink();
        // The statistics screen may not have been made, hence the null check. Where it exists, its
        // catch-up has to end before the state is read and the app is started again.
        if (StatisticsProfileViewController *statistics = home->statisticsProfileViewController()) {
            ASSERT_TRUE(settleOn(clock_, [&] { return !statistics->isLearnedWordsCatchUpRunning(); }));
        }
        // All four outcomes are compared for each row, also the ones left empty, so a link that
        // opens something besides its target fails.
        EXPECT_EQ(openedCategoryId(home), row.category);
        EXPECT_EQ(openedPeriodicLessonType(home), row.periodic);
        EXPECT_EQ(selectedTabStyle(home), row.tab.value_or(0));
        EXPECT_EQ(chatBotsOpened(home), row.bots);
    }
}

// After "home/" the leading digits name the category: "12/lessons/3" gives 12 and "7abc" gives 7.
// "x5" has a digit but none in front, so it reads as 0 and is still taken, while "abc" has no
// digit and is declined. "home" alone goes to tab 0, "home/find-content" to tab 1.
INSTANTIATE_TEST_SUITE_P(Table, AppLinksOnHome, ::testing::Values(
    LinkCase{"category_lesson", "https://zentra.example/home/12/lessons/3", true, 12, {}, {}},
    LinkCase{"category_with_letters_after", "https://zentra.example/home/7abc", true, 7, {}, {}},
    // Read as category 0, which has no pin: taken, and nothing opens.
    LinkCase{"digits_not_leading_read_zero", "https://zentra.example/home/x5", true, {}, {}, {}},
    LinkCase{"letters_only", "https://zentra.example/home/abc", false, {}, {}, {}},
    LinkCase{"find_content", "https://zentra.example/home/find-content", true, {}, {}, 1},
    LinkCase{"daily", "https://zentra.example/home?daily=true", true, {}, 0, {}},
    LinkCase{"weekly", "https://zentra.example/home?weekly=true", true, {}, 1, {}},
    LinkCase{"home_alone", "https://zentra.example/home", true, {}, {}, 0},
    LinkCase{"bots", "https://zentra.example/bots", true, {}, {}, {}, true},
    LinkCase{"statistics", "https://zentra.example/statistics", true, {}, {}, 2},
    LinkCase{"leaderboard", "https://zentra.example/leaderboard", true, {}, {}, 3},
    LinkCase{"unknown_page", "https://zentra.example/shop", false, {}, {}, {}},
    LinkCase{"no_path", "https://zentra.example", false, {}, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AppStart, LinksOfOtherHostsAndOfANewLearnerAreDeclined)
{
    launch(true);
    kit::Application &application = kit::Application::shared();
    // The path is one the app would open on its own host, so it is the host that makes it decline.
    EXPECT_FALSE(application.handleOpenURL(QUrl(QStringLiteral("https://elsewhere.example/home/3"))));
    EXPECT_FALSE(application.handleOpenURL(QUrl(QStringLiteral("mailto:someone@zentra.example"))));
    // The sign-in clients' own links are theirs.
    EXPECT_TRUE(application.handleOpenURL(QUrl(QStringLiteral("fbzentra-placeholder-facebook-app-id://authorize"))));
    // The same data folder is used again, but launch(false) clears the tutorial flag, so the
    // second start is that of a new learner.
    kit::Application::shared().terminate();
    kit::Application::shared().resetForTesting();
    UserManager::sharedManager().reset();

    AppDelegate &firstRun = launch(false);
    kit::UserActivity activity(kit::UserActivity::browsingWebType());
    activity.webpageURL = QUrl(QStringLiteral("https://zentra.example/home/3"));
    // This link would be taken on the home screen. In the first-run flow there is no home screen,
    // so it is declined and none is created for it.
    EXPECT_FALSE(kit::Application::shared().handleUserActivity(activity));
    EXPECT_EQ(firstRun.mainViewController(), nullptr);
}

TEST_F(AppStart, SearchItemsOpenTheirCategoryOnlyOnTheHomeScreen)
{
    AppDelegate &app = launch(true);
    auto *home = dynamic_cast<MainViewController *>(app.mainViewController());
    ASSERT_TRUE(home);
    // Both categories are marked as downloaded, so the refusal of category 3 further down cannot
    // come from missing resources.
    for (int category : {3, 7})
        ResourcesDownloader::markCategory(category, int(MultiLang::getTargetLanguage()), true);
    // Builds the activity the system sends for a search result: the item's identifier travels in
    // userInfo, and no web address is set.
    auto item = [](const QString &identifier) {
        kit::UserActivity activity(QStringLiteral("com.kvxlabs.activity.category"));
        activity.userInfo.insert(kit::UserActivity::searchableItemIdentifierKey(), identifier);
        return activity;
    };
    kit::Application &application = kit::Application::shared();
    // Category 0 is declined here, unlike a web link whose number reads as 0. An identifier that
    // names no category is declined too.
    EXPECT_FALSE(application.handleUserActivity(item(QStringLiteral("category-0"))));
    EXPECT_FALSE(application.handleUserActivity(item(QStringLiteral("application"))));
    EXPECT_FALSE(openedCategoryId(home).has_value());
    EXPECT_TRUE(application.handleUserActivity(item(QStringLiteral("category-7"))));
    // The category is already presented when the call returns; the wait that follows is for its
    // transition.
    EXPECT_EQ(openedCategoryId(home), 7);

    // The category screen is over the home screen: it is not the visible screen.
    settleLink();
    EXPECT_FALSE(home->isPresented());
    EXPECT_FALSE(application.handleUserActivity(item(QStringLiteral("category-3"))));
    settleLink();
    // The declined item must leave the open category as it was, so 7 is still expected and not 3.
    EXPECT_EQ(openedCategoryId(home), 7);
}

TEST_F(AppStart, TheReminderOpensThePeriodicLessonOnlyWhenTheAppWasNotActive)
{
    launch(true);
    int posted = 0;
    // The observer is added after the launch, so the counter holds just what the two deliveries
    // below post.
    const auto token = kit::NotificationCenter::defaultCenter().addObserver(AppDelegate::localNotificationReceivedNotification(), nullptr,
                                                                            [&posted](const kit::Notification &) { ++posted; });
    LogCapture log;
    const kit::LocalNotification reminder{QStringLiteral("Your daily lesson is ready"), {}, {}, {}, {}};
    // The first half depends on this state: a reminder that arrives while the app is active is
    // logged and not passed on.
    ASSERT_EQ(kit::Application::shared().applicationState(), kit::Application::State::Active);
    kit::Application::shared().handleLocalNotification(reminder);
    EXPECT_EQ(posted, 0) << "in front: nothing";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("PERIODIC LESSON: didReceiveLocalNotification: Your daily lesson is ready")));
    kit::Application::shared().handleNotificationOpened(reminder);
    EXPECT_EQ(posted, 1) << "opened from the banner: inactive";
    // The callback writes to a local counter, so it is removed before that counter goes out of
    // scope.
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}

// ---- Server traffic ----

class AppTraffic : public AppStart
{
protected:
    // A first run made the returning learner's guest; then the app was quit and starts again.
    void restartUploaded()
    {
        // The first launch is there to get an uploaded user, because a launch without one asks for
        // a guest first. The assertions return from this helper only, so tests call it inside
        // ASSERT_NO_FATAL_FAILURE.
        launch(true);
        ASSERT_TRUE(settleOn(clock_, [&] { return UserManager::sharedManager().isUserUploaded(); })) << "the guest of a returning learner";
        EXPECT_TRUE(waitForPendingWork(clock_));
        kit::Application::shared().terminate();
        kit::Application::shared().resetForTesting();
        UserManager::sharedManager().reset();
        // The server keeps the requests of both runs. The counts are taken between the quit and
        // the second launch, so the helpers below report the second run alone.
        syncsBefore_ = requestsTo(QStringLiteral("user/sync")).size();
        abBefore_ = requestsTo(QStringLiteral("data/ab-tests")).size();
        launch(true);
        // Checked without waiting: the user must come from the data folder during the launch, not
        // from a new reply of the server.
        ASSERT_TRUE(UserManager::sharedManager().isUserUploaded());
    }
    // The difference to the count taken before the restart. With 1 request before and 3 now, the
    // result is 2.
    qsizetype syncs() { return requestsTo(QStringLiteral("user/sync")).size() - syncsBefore_; }
    qsizetype abRefreshes() { return requestsTo(QStringLiteral("data/ab-tests")).size() - abBefore_; }
    // Past the sync's minimum interval on the app's clock.
    void waitPastSyncInterval() { clock_.advance(61); }

    qsizetype syncsBefore_ = 0;
    qsizetype abBefore_ = 0;
};

// The sync flag lasts until a reply is stored and the A/B flag until the first activation, so a
// second activation in between finds one of them still set.
TEST_F(AppTraffic, TwoQuickActivationsUseTheFreshFlagsAsTheyLast)
{
    ASSERT_NO_FATAL_FAILURE(restartUploaded());
    AppDelegate &app = *delegate_;
    EXPECT_FALSE(app.isABTestsUpdateFromFreshStart()) << "the first activation used it";
    EXPECT_TRUE(app.isUserDataSyncFromFreshStart()) << "until the first reply is stored";
    // The delegate is told directly to go inactive and active again, before the first sync has
    // been answered.
    app.willResignActive(kit::Application::shared());
    app.didBecomeActive(kit::Application::shared());
    EXPECT_TRUE(app.isUserDataSyncFromFreshStart());
    ASSERT_TRUE(settleOn(clock_, [&] { return !app.isUserDataSyncFromFreshStart(); })) << "the reply clears it";
    EXPECT_TRUE(waitForPendingWork(clock_));
    // Counted after pending work has ended, so a second sync on its way would be seen. The same
    // goes for the A/B tests below: the second activation must not ask for them again.
    EXPECT_EQ(syncs(), 1) << "one sync for both activations";
    EXPECT_EQ(abRefreshes(), 1);
}

// While the first sync is unanswered a regained network adds nothing; once it is answered, the
// same event starts a sync.
TEST_F(AppTraffic, ARegainedNetworkSyncsOnlyAfterTheFirstReply)
{
    ASSERT_NO_FATAL_FAILURE(restartUploaded());
    AppDelegate &app = *delegate_;
    // Lost and regained before the first reply: no sync of its own.
    kit::Reachability::setSimulatedStatus(Status::NotReachable);
    // The flag follows a simulated change at once, with no step of the clock in between.
    EXPECT_FALSE(Util::isInternetConnectionActive());
    kit::Reachability::setSimulatedStatus(Status::ReachableViaWiFi);
    EXPECT_TRUE(Util::isInternetConnectionActive());
    ASSERT_TRUE(settleOn(clock_, [&] { return !app.isUserDataSyncFromFreshStart(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    // The one sync is the launch's own.
    EXPECT_EQ(syncs(), 1);

    // Without this step the minimum interval between syncs could hold back the second one, and the
    // test could not tell that from a missed network event.
    waitPastSyncInterval();
    kit::Reachability::setSimulatedStatus(Status::NotReachable);
    // The network returns as a mobile connection this time, which has to count as regained just as
    // Wi-Fi does.
    kit::Reachability::setSimulatedStatus(Status::ReachableViaWWAN);
    ASSERT_TRUE(settleOn(clock_, [&] { return syncs() == 2; })) << "after the reply a regained network syncs";
}

TEST_F(AppStart, ARegainedNetworkMakesTheGuestOfAReturningLearnerOnly)
{
    // The server cannot be reached at first: the guest of the launch fails.
    ServerAddresses::setServerOverride(QUrl(QStringLiteral("http://127.0.0.1:9")));
    // The simulated status is still Wi-Fi here: the device is online and it is the server that
    // does not answer, so the guest request fails.
    launch(true);
    EXPECT_TRUE(waitForPendingWork(clock_));
    // A precondition: a user made by the launch would let the wait further down pass without any
    // help from the regained network.
    ASSERT_FALSE(UserManager::sharedManager().isUserUploaded());
    ServerAddresses::setServerOverride(QUrl(server_.baseUrl()));
    // The status has to go down first, since coming back online is what starts the new attempt.
    kit::Reachability::setSimulatedStatus(Status::NotReachable);
    kit::Reachability::setSimulatedStatus(Status::ReachableViaWiFi);
    ASSERT_TRUE(settleOn(clock_, [&] { return UserManager::sharedManager().isUserUploaded(); })) << "a guest on the regained network";
    kit::Application::shared().terminate();
    kit::Application::shared().resetForTesting();
    UserManager::sharedManager().reset();

    // A new learner in the first-run flow gets none.
    const qsizetype guests = requestsTo(QStringLiteral("user/new")).size();
    // The count taken just before is the baseline, as the first half of the test has already made
    // a guest. A new learner must add nothing to it.
    launch(false);
    kit::Reachability::setSimulatedStatus(Status::NotReachable);
    kit::Reachability::setSimulatedStatus(Status::ReachableViaWiFi);
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(requestsTo(QStringLiteral("user/new")).size(), guests);
}

TEST_F(AppStart, AnOfflineLaunchTurnsTheConnectionFlagOff)
{
    // This replaces the Wi-Fi status from SetUp and has to come before the launch, so that the app
    // never sees a connection.
    kit::Reachability::setSimulatedStatus(Status::NotReachable);
    launch(true);
    // The flag is read after a small step of the clock because it is not set by the launch itself.
    clock_.advance(0.1);
    EXPECT_FALSE(Util::isInternetConnectionActive()) << "the monitor's first measurement";
}

// ---- Push tags and notifications ----

struct TagCase
{
    const char *name;
    // Null means that there is no current user at all, which the tags must report as "n/a".
    const char *userId;
    // Levels 0 and 1 both carry the name "beginner", 2 is "intermediate" and 3 is "advanced".
    int difficulty;
    qint64 mother;
    const char *ab;
    const char *difficultyName;
    const char *motherCode;
};

class PushTags : public AppStart, public ::testing::WithParamInterface<TagCase> {};

TEST_P(PushTags, TagsFollowTheUserTheProfileAndTheLanguages)
{
    const TagCase &row = GetParam();
    // The first-run flow makes no guest by itself, so no reply from the server replaces the user
    // and profile set below.
    launch(false);
    UserManager &users = UserManager::sharedManager();
    User user;
    user.setUserId(QString::fromLatin1(row.userId));
    users.setCurrentUser(row.userId ? std::optional<User>(user) : std::nullopt);
    Profile profile;
    profile.setDifficultyLevel(row.difficulty);
    users.setCurrentProfile(profile);
    MultiLang::setMotherLanguage(row.mother);
    const QVariantMap tags = AppDelegate::pushTags();
    // The exact size makes an added or dropped tag fail here, even one that is not checked by
    // name.
    EXPECT_EQ(tags.size(), 9);
    EXPECT_EQ(tags.value("user_id").toString(), row.userId ? QString::fromLatin1(row.userId) : QStringLiteral("n/a"));
    EXPECT_EQ(tags.value("ab").toString(), QString::fromLatin1(row.ab));
    EXPECT_EQ(tags.value("difficulty").toString(), QString::fromLatin1(row.difficultyName));
    EXPECT_EQ(tags.value("mother_language").toString(), QString::fromLatin1(row.motherCode));
    // The tag holds seconds since the epoch as text. The comparison is exact because the virtual
    // clock does not move between the two readings.
    EXPECT_EQ(tags.value("updated_at").toString(), QString::number(kit::Clock::shared().currentDateTime().toSecsSinceEpoch()));
    // An empty text would convert to 0 and pass the first half of the check, so it is ruled out
    // separately.
    for (const char *key : {"score", "sessions", "completed_lessons"})
        EXPECT_TRUE(tags.value(key).toString().toInt() >= 0 && !tags.value(key).toString().isEmpty()) << key;
}

// The group follows the last character of the user id: 7 and 1 give "odd", 8 and the letter a give
// "even", and without a user it is "n/a". A mother language id without a code also gives "n/a".
INSTANTIATE_TEST_SUITE_P(Table, PushTags, ::testing::Values(
    TagCase{"ends_in_seven_odd", "user-417", 0, 1, "odd", "beginner", "en_gb"},
    TagCase{"ends_in_letter_even", "user-41a", 1, 1, "even", "beginner", "en_gb"},
    TagCase{"ends_in_eight_even", "user-418", 2, 1, "even", "intermediate", "en_gb"},
    TagCase{"no_user", nullptr, 3, 1, "n/a", "advanced", "en_gb"},
    TagCase{"language_without_code", "u1", 3, 9999, "odd", "advanced", "n/a"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AppStart, NotificationAnswersAreRecordedAndTheReminderScheduled)
{
    launch(true);
    LogCapture log;
    AppDelegate &app = *delegate_;
    kit::Application &application = kit::Application::shared();
    InstallationAnalytics *analytics = UserManager::sharedManager().currentInstallationAnalytics();
    // The pointer is used without further checks below, so the test stops here if the launch left
    // no analytics object.
    ASSERT_TRUE(analytics);

    // Declined is stored as 2 and allowed as 1. Each answer overwrites the one before, so the
    // state goes 2, 1 and then 2 again in this test.
    app.didRegisterUserNotificationSettings(application, false);
    EXPECT_EQ(analytics->pushStandardAlertState(), 2);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("NOTIFICATIONS: SA Declined")));
    app.didRegisterUserNotificationSettings(application, true);
    EXPECT_EQ(analytics->pushStandardAlertState(), 1);
    // Allowing notifications is also what schedules the local reminder, with no further call from
    // the test.
    EXPECT_TRUE(Util::isLocalNotificationsScheduled());

    // The token is stored as lowercase hex with two digits for each byte, so the first byte keeps
    // its leading zero and the text is "0aff10", not "aff10".
    app.didRegisterForRemoteNotifications(application, QByteArray::fromHex("0aff10"));
    EXPECT_EQ(analytics->deviceToken(), QStringLiteral("0aff10"));
    EXPECT_TRUE(Util::isLocalNotificationsEnabled());
    app.didFailToRegisterForRemoteNotifications(application, QStringLiteral("no service"));
    // A failed registration with the push service is recorded with the same value as a declined
    // alert.
    EXPECT_EQ(analytics->pushStandardAlertState(), 2);
    // The first argument of each logged event is its name. Both answers must have left their
    // event, since the later one does not take back the earlier.
    QStringList events;
    for (const kit::ServiceRecord::Call &call : kit::Analytics::shared().callsNamed(QStringLiteral("logEvent")))
        events << call.arguments.value(0).toString();
    EXPECT_TRUE(events.contains(QStringLiteral("PushNotification: allowed")));
    EXPECT_TRUE(events.contains(QStringLiteral("PushNotification: declined")));
    EXPECT_TRUE(AppDelegate::shouldAutorotateToInterfaceOrientation(1));
    EXPECT_FALSE(AppDelegate::shouldAutorotateToInterfaceOrientation(3));
}

TEST_F(AppStart, AUserDatabaseThatCannotOpenIsReportedOnceTheWindowIsUp)
{
    // Something that is not a database stands where the user database goes.
    const QString documents = kit::AppPaths::documentsDirectory();
    // A folder is made under the database's file name. SQLite cannot open a folder as a database,
    // so opening fails while the path itself exists.
    QDir().mkpath(documents + QLatin1Char('/') + ZivSQLiteHelper::userDatabaseFileName());
    AppDelegate &app = launch(true);
    ASSERT_TRUE(app.window()) << "the launch goes on";
    // This is the test's own copy of the list, so dismissing the alerts below does not disturb the
    // loop over it.
    const auto alerts = kit::AlertView::visibleAlerts();
    // One failure must give one alert, and it can be seen only because the window is already up.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR")));
    for (const auto &alert : alerts)
        alert->dismissWithClickedButtonIndex(0, false);
}

// ---- Work a killed run left half done ----

namespace {

QStringList unpackFolders(const QString &destination)
{
    // The folder names begin with a dot, so they count as hidden and would be missing from the
    // list without QDir::Hidden. A destination that does not exist gives an empty list.
    return QDir(destination).entryList({QStringLiteral(".unpacking-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

void writeFile(const QString &path, const QByteArray &data)
{
    // The parent folders are made first, because opening a file for writing does not create them.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT returns from this helper alone. Callers wrap it in ASSERT_NO_FATAL_FAILURE
    // so that their own test stops too.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

} // namespace

// Run by the test below in a child process that it kills: a line recorded and on its way to MP3
// (the conversion's end, which deletes the recording, runs on the main queue, which never turns
// again here), and a category's unpack under way, stuck reading its archive (a pipe nobody writes
// to) once its temporary folder is made.
TEST(InterruptedRun, DISABLED_RecordsAndUnpacksUntilKilled)
{
    // GoogleTest leaves out tests whose name begins with DISABLED_ unless asked to run them. If
    // this one is run by hand there is no data folder from a parent test, and it stops before
    // touching any files.
    ASSERT_FALSE(KilledChild::dataFolder().isEmpty()) << "run only by AppStart.ALaunchRemovesWhatAKilledRunLeftHalfDone";
    // The child works directly in the parent test's data folder, so what it leaves there when
    // killed is what the parent's launch will find.
    kit::AppPaths::setDataDirectory(KilledChild::dataFolder());
    const QString documents = kit::AppPaths::documentsDirectory();
    const QString pipe = kit::AppPaths::dataDirectory() + QStringLiteral("/resources_en_2.zip");
    // Opening a pipe for reading blocks until someone opens it for writing. Nobody does, so the
    // extraction stays half done for as long as the child lives.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString downloads = documents + QStringLiteral("/Downloads");
    // The thread does not end by itself, so it is detached and not joined, and it holds copies of
    // both paths.
    std::thread([pipe, downloads] { (void)ArchiveExtractor::extractArchive(pipe, downloads); }).detach();
    // The temporary folder shows that the extraction has really begun; a kill before that would
    // leave nothing to clean up.
    ASSERT_TRUE(waitFor([&] { return !unpackFolders(downloads).isEmpty(); }));

    // The recording's encoding last, and no turn of the event loop after it: its completion, which
    // removes the recording, waits on the main queue until the kill (on a busy machine the encoding
    // of this short recording ends before an unpacking folder appears).
    const QString recording = documents + QStringLiteral("/record_dialogue_2_5_5_31.caf");
    // Silence stands in for a microphone, so the recording works on a machine without one.
    kit::AudioInput::setFactory([] { return kit::AudioInput::silence(); });
    AudioMng &audio = AudioMng::sharedInstance();
    audio.recordToFilePath(recording);
    audio.stopRecord();
    // The recording must be on disk before it is encoded, as it is the file the parent expects to
    // find after the kill.
    ASSERT_TRUE(QFile::exists(recording));
    (void)kit::Mp3Encoder::encodeFileAsync(recording, documents + QStringLiteral("/record_dialogue_2_5_5_31.mp3"), {},
                                           [recording](bool, const QString &) { QFile::remove(recording); });
    // Tells the parent that the half-done state is reached and the child can be killed.
    KilledChild::reached();
}

TEST_F(AppStart, ALaunchRemovesWhatAKilledRunLeftHalfDone)
{
    const QString documents = kit::AppPaths::documentsDirectory();
    const QString downloads = documents + QStringLiteral("/Downloads");
    // What earlier runs finished stays: a recorded line and a category's unpacked picture.
    const QString kept[] = {documents + QStringLiteral("/record_dialogue_2_5_5_30.mp3"),
                            downloads + QStringLiteral("/resources_en/images/category_background_2.jpg")};
    for (const QString &path : kept)
        ASSERT_NO_FATAL_FAILURE(writeFile(path, "finished"));

    // The name must match the suite and test above exactly, since it selects what the child
    // process runs.
    KilledChild child(QStringLiteral("InterruptedRun.DISABLED_RecordsAndUnpacksUntilKilled"), kit::AppPaths::dataDirectory());
    ASSERT_TRUE(child.killWhenReached()) << qPrintable(child.output());
    const QString recording = documents + QStringLiteral("/record_dialogue_2_5_5_31.caf");
    // Both leftovers are confirmed before the launch. Without this, their absence afterwards could
    // just mean that the child never made them.
    ASSERT_TRUE(QFile::exists(recording));
    ASSERT_EQ(unpackFolders(downloads).size(), 1);

    launch(true);
    EXPECT_FALSE(QFile::exists(recording));
    // The finished files lie beside the leftovers and must survive, so a launch that simply
    // emptied these folders would fail below.
    EXPECT_EQ(unpackFolders(downloads), QStringList());
    for (const QString &path : kept)
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
}

// Run by the test below in a child process that it kills: the learner's sign-out, its mark on
// disk, waiting for the user database, which another thread of the app holds in a transaction of
// its own. The sign-out runs on a thread of its own so that the main thread can tell the test.
TEST(InterruptedRun, DISABLED_SignsOutUntilKilled)
{
    ASSERT_FALSE(KilledChild::dataFolder().isEmpty()) << "run only by AppStart.ALaunchFinishesTheSignOutAKilledRunWasIn";
    kit::AppPaths::setDataDirectory(KilledChild::dataFolder());
    // There is no fixture in the child, so the steps a launch would take are done by hand here, up
    // to a loaded user.
    AppServices::install();
    ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
    ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(true));
    MultiLang::loadActiveMotherLanguages();
    MultiLang::loadActiveTargetLanguages();
    UserManager &users = UserManager::sharedManager();
    users.loadManager();
    // The parent test left an uploaded user in the data folder; without one there would be nothing
    // to sign out of.
    ASSERT_TRUE(users.isUserUploaded());

    // While this transaction is open the sign-out cannot get at the user database. It must stay
    // open until the kill, so it lives to the end of the test.
    ZivSQLiteHelper::Transaction other;
    ASSERT_TRUE(other.isActive());
    std::thread([] { UserManager::sharedManager().logOut(); }).detach();
    // The mark has to appear while the database is still held, which shows that the sign-out marks
    // itself before it deletes anything.
    ASSERT_TRUE(waitFor([] { return UserManager::hasUnfinishedSignOut(); })) << "the sign-out is not marked";
    // The mark is on disk whichever thread writes it first.
    ASSERT_TRUE(kit::UserDefaults::standard().synchronize());
    KilledChild::reached();
}

// The learner signed out and the app was killed before the sign-out ended: the next start ends
// it before anything is synced or a guest made, and greets a new learner.
TEST_F(AppStart, ALaunchFinishesTheSignOutAKilledRunWasIn)
{
    // The learner: a guest account on the server, a lesson done and an attempt not yet sent.
    launch(true);
    // The manager is one shared object, so this reference stays good through the reset and the
    // second launch.
    UserManager &users = UserManager::sharedManager();
    ASSERT_TRUE(settleOn(clock_, [&] { return users.isUserUploaded(); }));
    ASSERT_TRUE(waitForPendingWork(clock_));
    // The two objects put rows in their tables directly, so the sign-out has data of its own to
    // remove besides the user and the profile.
    LessonCompleted lesson;
    lesson.setTargetLanguage(int(MultiLang::getTargetLanguage()));
    lesson.setUnitId(2);
    lesson.setFinishedCount(1);
    ASSERT_TRUE(lesson.saveObject());
    LearningUnitLog attempt;
    attempt.setTargetLanguage(int(MultiLang::getTargetLanguage()));
    attempt.setUnitType(0);
    attempt.setUnitId(QStringLiteral("2"));
    attempt.setStars(3);
    attempt.setFinished(true);
    ASSERT_TRUE(attempt.saveObject());
    // Each of these tables must hold rows now, or finding them empty at the end would prove
    // nothing.
    const QStringList tables{QStringLiteral("user"), Profile::getTableName(), QStringLiteral("lesson_complete"),
                             LearningUnitLog::getTableName()};
    for (const QString &table : tables)
        ASSERT_GT(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(table, true), 0) << qPrintable(table);
    kit::Application::shared().terminate();
    kit::Application::shared().resetForTesting();
    users.reset();
    // The child is another process and reads the defaults from disk, so they are written out
    // before it starts.
    ASSERT_TRUE(kit::UserDefaults::standard().synchronize());

    KilledChild child(QStringLiteral("InterruptedRun.DISABLED_SignsOutUntilKilled"), kit::AppPaths::dataDirectory());
    ASSERT_TRUE(child.killWhenReached()) << qPrintable(child.output());
    // The child changed the defaults on disk. The copy in this process is from before that, so it
    // is dropped and read again.
    kit::UserDefaults::resetStandard();
    // The killed run must have stopped in the middle: the sign-out is marked, and the tutorial
    // flag is still set. An unmarked or a finished sign-out would leave the next start nothing to
    // do.
    ASSERT_TRUE(UserManager::hasUnfinishedSignOut());
    ASSERT_TRUE(Util::isTutorialCompleted()) << "the killed run had not yet reset the defaults";
    // The first launch sent requests of its own. They are cleared so that the last check sees only
    // what the next start sends.
    server_.server().clearReceivedRequests();

    // The next start, as the killed run left the data folder.
    delegate_ = std::make_unique<AppDelegate>();
    // The launch helper is not used here, because it writes the tutorial flag and would hide
    // whether the start itself cleared it.
    kit::Application::shared().launch(delegate_.get(), {});
    advance(clock_, 2);

    for (const QString &table : tables)
        EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(table, true), 0) << qPrintable(table);
    EXPECT_FALSE(UserManager::hasUnfinishedSignOut());
    // With this flag cleared the root screen chosen below is the language choice; if it were still
    // set, the app would open the home screen without a user.
    EXPECT_FALSE(Util::isTutorialCompleted());
    // The keys themselves must be gone, since a stored default language would still look like a
    // choice.
    for (const QString &language : {QStringLiteral("MotherLang_Key"), QStringLiteral("TargetLang_Key")})
        EXPECT_FALSE(kit::UserDefaults::standard().exists(language)) << qPrintable(language);
    EXPECT_TRUE(qobject_cast<StartChooseLangViewController *>(delegate_->window()->rootViewController()));
    EXPECT_EQ(users.currentUser(), nullptr);
    // The unsent attempt must not go out either: its row was deleted with the others, so no log is
    // added for a learner who has left.
    for (const QString &endpoint : {QStringLiteral("user/new"), QStringLiteral("user/sync"), QStringLiteral("user/progress/add-log")})
        EXPECT_TRUE(requestsTo(endpoint).isEmpty()) << qPrintable(endpoint);
}

// The learner's credential lives in the data folder: an older version left it readable by every
// local user, the launch keeps it to its owner before any database opens.
TEST_F(AppStart, TheLaunchKeepsTheDataFolderToItsOwner)
{
    const QString root = kit::AppPaths::dataDirectory();
    const QString old = kit::AppPaths::libraryDirectory() + QStringLiteral("/left-by-an-older-version.db");
    ASSERT_NO_FATAL_FAILURE(writeFile(old, "x"));
    // The modes are set explicitly, because the ones given at creation depend on the process's
    // mask.
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    // With this mask a new file would usually get mode 0644. The 0600 expected of the database
    // must therefore come from the launch and not from a strict mask of the machine. The old mask
    // is kept so that it can be put back at the end.
    const mode_t mask = ::umask(022);

    launch(true);

    // The type bits are masked off, which leaves the permissions to compare. The check inside is
    // an EXPECT because an ASSERT cannot be used in a function that returns a value.
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << qPrintable(path);
        return info.st_mode & 0777;
    };
    // A folder needs the execute bit for its owner to enter it, hence 0700 here and 0600 for the
    // files.
    EXPECT_EQ(modeOf(root), mode_t(0700));
    // The file lies in the library folder and not directly in the root, so the launch has to
    // tighten what is inside the folders too.
    EXPECT_EQ(modeOf(old), mode_t(0600));
    // The user database the launch copied from the course's template is its owner's alone as well.
    EXPECT_EQ(modeOf(ZivSQLiteHelper::userDatabasePath()), mode_t(0600));
    ::umask(mask);
}
