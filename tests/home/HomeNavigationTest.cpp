// What the home screen opens, on the built sample course with the local server on 127.0.0.1: a
// category pin with its resources present, missing (downloaded behind the progress alert, with
// every download fault of the server), offline and cancelled; the tabs and their cross-dissolve;
// the memory warning; the entry points of the shell's links; the periodic-lesson popup. Touches go
// through kit's driver; time is the virtual clock. Screenshots of the progress alert on every
// device class (set ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "server/ContentServerTest.h"
#include "support/Alerts.h"
#include "support/CourseIds.h"
#include "support/Deadline.h"
#include "support/Devices.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

#include "home/CategoryLessonViewController.h"
#include "home/LessonsProgressViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "home/MainViewController.h"
#include "periodic/PeriodicLessonViewController.h"
#include "progress/views/LeaderboardTabViewController.h"
#include "progress/views/LeaderboardTableViewController.h"
#include "progress/views/LeaderboardViewController.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "server/ResourcesDownloader.h"
#include "settings/QuickLanguageSelectViewController.h"
#include "shell/AppDelegate.h"
#include "shell/TabBarButton.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/controls/ProgressView.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/images/ImageView.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/NavigationController.h"
#include "kit/screens/TabBar.h"
#include "kit/scrolling/TableView.h"
#include "kit/services/Analytics.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;
// The category whose archive the local server holds: pin 101, name 301, indicator 401.
using courseids::kFood;
using servertest::kFoodArchivePath;
// The request for the category itself, apart from the archive's own path. The offline test looks
// for requests here, and the wrong-md5 and missing-picture faults are set here while the other two
// faults sit on the archive.
const QString kCategoryPath = QStringLiteral("/v1/ios/resources/category/2");

// Each test first arranges its preconditions (resources marked present, a server fault), then
// calls open() and drives the screen. Time comes from the inherited `clock_`: advance() moves
// virtual time by a known amount, while settleOn() is used where the server's answers decide when
// something is ready.
class HomeNavigation : public servertest::ContentServerTest
{
protected:
    // The tests rely on this course's tags and on its length: fifteen categories make the id 16
    // the first one past the list.
    bool onSampleCourse() const override { return true; }
    // The base fixture goes first. The device class is global state, so it is remembered here and
    // put back in TearDown. The analytics record is emptied because the bug reports are counted
    // exactly: an event left from an earlier test would turn an expected 1 into 2.
    void SetUp() override
    {
        servertest::ContentServerTest::SetUp();
        savedDevice_ = kit::Device::current();
        Util::setTutorialCompleted(true);
        kit::Analytics::shared().clearRecord();
    }
    // The order matters: what still runs is stopped or waited for while its screens exist, then
    // the screens go, and the base fixture is torn down last. The waits use EXPECT, so a failed
    // one is reported and the rest of the cleanup still runs.
    void TearDown() override
    {
        dismissAlerts();
        // `home_` is null when a test ended before open(), for instance on a failed setFault.
        // Tests that leave a slow download running are ended here instead of waiting for the rest
        // of the body.
        if (home_ && home_->resourcesDownloader())
            home_->resourcesDownloader()->cancelDownload();
        // The statistics screen exists only once its tab was opened, and a memory warning may have
        // dropped it again, hence the null check.
        if (home_ && home_->statisticsProfileViewController()) {
            EXPECT_TRUE(settleOn(clock_, [&] { return !home_->statisticsProfileViewController()->isLearnedWordsCatchUpRunning(); }));
        }
        EXPECT_TRUE(waitForPendingWork(clock_));
        // Transitions still running end before their screens go.
        clock_.advance(1);
        // The window goes first and lets go of the navigation controller it has as its root; then
        // the fixture gives up its own reference to the home screen. The clock step afterwards
        // runs what the closing left due.
        window_.reset();
        home_.reset();
        clock_.advance(1);
        kit::Device::setCurrent(savedDevice_);
        servertest::ContentServerTest::TearDown();
    }

    // The home screen as the app shows it to a returning learner: the root of a navigation
    // controller without a bar, on screen.
    void open(Device device = Device::Phone)
    {
        // The window is told its device, but the home screen is made without one, so the current
        // device has to be set before it is built.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        home_ = std::make_shared<MainViewController>();
        // The navigation controller is not kept by the fixture. Tests reach it through the home
        // screen, both to find the presented screen and to dismiss it.
        auto navigation = std::make_shared<kit::NavigationController>(home_);
        navigation->setNavigationBarHidden(true);
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
        // Runs what is due now without moving time; the presented flag is checked after that. A
        // failed ASSERT leaves only this method, which is why callers wrap open() in
        // ASSERT_NO_FATAL_FAILURE.
        clock_.advance(0);
        ASSERT_TRUE(home_->isPresented());
    }

    // For category 2 the tags are 101, 301 and 401, so the hundreds tell the kind of view.
    kit::View *tagged(int tag) const { return home_->view()->viewWithTag(tag); }
    // Gives null both for an unknown tag and for a view of another type. The tests use the result
    // without a check, so a changed tag shows up as a crash and not as a failed expectation.
    kit::ActivityIndicatorView *indicator(int tag) const { return qobject_cast<kit::ActivityIndicatorView *>(tagged(tag)); }
    // A real touch on the view, scrolled onto the screen first when it is a category's.
    void tap(kit::View *view)
    {
        ASSERT_TRUE(view);
        kit::testing::Driver(*window_).tap(view);
    }
    // The scroll comes before the touch because the pin may lie outside the visible part of the
    // screen; it also hands back the button. A category without a pin gives null and fails here,
    // but the calling test goes on to its next line.
    void tapPin(int categoryId)
    {
        kit::Button *pin = home_->scrollToCategoryWithId(categoryId);
        ASSERT_TRUE(pin);
        tap(pin);
    }
    // The style is not used as a position in the bar: the item of that style is searched for among
    // the bar's items, and the touch goes to the centre of its rectangle, converted out of the
    // bar's own coordinates. An item that is not in the bar leaves the index at -1 and fails the
    // assertion.
    void tapTab(int style)
    {
        kit::TabBar *bar = home_->tabBar();
        ASSERT_TRUE(bar);
        int index = -1;
        for (int i = 0; i < int(bar->items().size()); ++i)
            if (bar->items()[size_t(i)] == home_->tabBarItem(style))
                index = i;
        ASSERT_GE(index, 0);
        kit::testing::Driver(*window_).tap(bar->convertPoint(bar->itemRect(index).center(), nullptr));
    }
    // The screen presented over the home screen (by its navigation controller, the top of its chain).
    CategoryLessonViewController *categoryScreen() const
    {
        // The cast gives null when nothing is presented and also when the presented screen is of
        // another kind, so a false result says only that no category screen is up.
        return dynamic_cast<CategoryLessonViewController *>(home_->navigationController()->presentedViewController());
    }
    // Searches the recorded logEvent calls: the first argument is the event's name, the second its
    // parameters. The result keeps the order of the calls and is empty when the event was not
    // logged.
    static QList<QVariantMap> bugEvents(const QString &name)
    {
        QList<QVariantMap> found;
        for (const auto &call : kit::Analytics::shared().callsNamed(QStringLiteral("logEvent")))
            if (call.arguments.value(0).toString() == name)
                found << call.arguments.value(1).toMap();
        return found;
    }
    // Past the growing transition of a category screen.
    void finishTransition() { clock_.advance(MainScreenCategoryAnimator::kDuration + 0.01); }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    // Shared with the navigation controller. Keeping a reference here lets the tests and TearDown
    // question the home screen whatever is presented over it.
    std::shared_ptr<MainViewController> home_;
};

// ---- Category pins ---------------------------------------------------------------------------------

struct TapCase
{
    // Becomes the end of the test's name. GoogleTest accepts only letters, digits and underscores
    // there, hence "name_label" without a space or hyphen.
    const char *name;
    int tag; // the view touched
};

// Runs the same expectations for a touch on the pin and for one on its name, which must lead to
// the same result.
class PinTaps : public HomeNavigation, public ::testing::WithParamInterface<TapCase> {};

TEST_P(PinTaps, WithResourcesPresentTheScreenGrowsFromThePin)
{
    // Marked before the touch, so the tap opens the screen directly and no download comes between.
    ResourcesDownloader::markCategory(kFood, LanguageTable::kEnglish, true);
    ASSERT_NO_FATAL_FAILURE(open());
    // Scrolled before the frame is measured: a scroll after the measurement would move the pin and
    // make the expected frame stale.
    home_->scrollToCategoryWithId(kFood);
    kit::View *pin = tagged(101);
    ASSERT_TRUE(pin);
    // Measured in the home view's coordinates, as the animator's frame is. The pin's frame is
    // expected for the name label too: a touch on view 301 still has to grow the screen from view
    // 101.
    const QRectF pinFrame = IOUtilities::getAbsoluteFrameInView(pin, home_->view());
    LogCapture log;
    tap(tagged(GetParam().tag));

    ASSERT_TRUE(home_->selectedCategory());
    EXPECT_EQ(home_->selectedCategory()->value(QStringLiteral("category_id")), QStringLiteral("2"));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Category 2 Clicked")));
    ASSERT_TRUE(categoryScreen());
    EXPECT_EQ(categoryScreen()->getCategoryId(), kFood);
    EXPECT_FALSE(categoryScreen()->shouldShowChatBots());
    EXPECT_EQ(categoryScreen()->transitioningDelegate(), home_.get());
    EXPECT_EQ(categoryScreen()->delegate(), home_.get());
    // With a category screen the flag falls before the growing transition ends. A change of tab
    // differs: there it waits for the dissolve.
    EXPECT_FALSE(home_->isPresented());
    EXPECT_EQ(home_->categoryAnimator()->tappedViewAbsoluteFrame(), pinFrame);
    EXPECT_TRUE(home_->categoryAnimator()->isForward());
    EXPECT_TRUE(indicator(401)->isAnimating()) << "until the screen is shown";
    finishTransition();
    EXPECT_FALSE(indicator(401)->isAnimating());
    EXPECT_TRUE(alertMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Touched, PinTaps, ::testing::Values(TapCase{"pin", 101}, TapCase{"name_label", 301}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(HomeNavigation, MissingResourcesDownloadBehindTheAlertThenTheScreenOpens)
{
    // The archive comes in pieces, so the bar has steps to show.
    ASSERT_TRUE(server().setFault(kFoodArchivePath, QStringLiteral("slow-body"), 1, {{"duration_ms", 800}, {"pieces", 4}}));
    ASSERT_NO_FATAL_FAILURE(open());
    tapPin(kFood);
    kit::AlertView *alert = home_->progressAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("Cancel"));
    // Starts with the bar's value right after the tap, so the check on the first entry proves that
    // the download began from an empty bar.
    QList<double> shown{home_->progressBar()->progress()};
    // The condition also takes the samples: at each poll it notes the bar's value if it changed
    // while the alert was visible. The visibility check keeps the final reset out of the list;
    // without it 0, 0.5, 0 would count as a bar running backwards.
    ASSERT_TRUE(settleOn(clock_, [&] {
        if (alert->isVisible() && home_->progressBar()->progress() != shown.last())
            shown << home_->progressBar()->progress();
        return categoryScreen() != nullptr;
    }));
    EXPECT_EQ(shown.first(), 0.0);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the bar only fills";
    EXPECT_GT(shown.last(), 0.0) << "filled while the alert showed";
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(home_->progressBar()->progress(), 0.0) << "ready for the next download";
    EXPECT_EQ(categoryScreen()->getCategoryId(), kFood);
    EXPECT_TRUE(ResourcesDownloader::isResourcesAvailableForCategory(kFood));
    finishTransition();
    EXPECT_FALSE(indicator(401)->isAnimating());
}

TEST_F(HomeNavigation, OfflineShowsOnlyTheNoConnectionAlert)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The connection goes only after the screen is up, so the tap is what meets it and the opening
    // of the home screen is not affected.
    Util::setInternetConnectionActive(false);
    tapPin(kFood);
    EXPECT_FALSE(indicator(401)->isAnimating());
    // Compares the whole list, so a second alert or a different message fails as well.
    EXPECT_EQ(alertMessages(), QStringList{MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_NO_INTERNET_CONNECTION"))});
    EXPECT_FALSE(home_->progressAlert()->isVisible());
    EXPECT_FALSE(categoryScreen());
    // Work started by the tap has to finish before the requests are looked at; a request sent late
    // would otherwise be missed.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(requestsTo(kCategoryPath).isEmpty());
    EXPECT_TRUE(home_->isPresented());
}

TEST_F(HomeNavigation, CancelOnASlowBodyClosesTheAlertAndStopsThePin)
{
    // Three seconds for the body leave time to reach the Cancel button while the archive is still
    // on its way.
    ASSERT_TRUE(server().setFault(kFoodArchivePath, QStringLiteral("slow-body"), 1, {{"duration_ms", 3000}, {"pieces", 6}}));
    ASSERT_NO_FATAL_FAILURE(open());
    tapPin(kFood);
    // Waits until the server has seen the archive request, so the cancel hits a running transfer
    // and not the category request before it.
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(kFoodArchivePath).isEmpty(); }));
    EXPECT_TRUE(indicator(401)->isAnimating());
    kit::AlertView *alert = home_->progressAlert();
    // Gives the alert the time of its entrance before its button is touched. Button 0 is Cancel,
    // the alert's single button.
    clock_.advance(kit::AlertView::appearDuration);
    tap(alert->buttonView(0));
    EXPECT_FALSE(indicator(401)->isAnimating()) << "told by the downloader at once";
    EXPECT_EQ(home_->progressBar()->progress(), 0.0);
    // Lets the cancelled transfer and the alert's fade run out first. The checks below then also
    // catch a late answer that would show an error or open the category after all.
    EXPECT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(alertMessages().isEmpty());
    EXPECT_FALSE(categoryScreen());
    EXPECT_TRUE(home_->isPresented());
    // The part that had arrived must not count as the category's resources, or the next tap would
    // open the screen without them.
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(kFood));
}

struct FaultCase
{
    const char *name;
    // The request that misbehaves: the archive, or the category request that comes before it.
    QString path;
    const char *fault;
    // Such a row needs the clock moved through the downloader's tries before its failure can show;
    // the other rows fail without that.
    bool polls = false; // fails on the picture poll
};

class DownloadFaults : public HomeNavigation, public ::testing::WithParamInterface<FaultCase> {};

// The four faults strike at different stages but have to leave the same state behind: an empty
// bar, a still pin, no category screen and a single error message.
TEST_P(DownloadFaults, TheAlertClosesThePinStopsAndTheDownloaderSpeaksOnce)
{
    const FaultCase &row = GetParam();
    ASSERT_TRUE(server().setFault(row.path, QLatin1String(row.fault), 1));
    ASSERT_NO_FATAL_FAILURE(open());
    tapPin(kFood);
    ASSERT_TRUE(home_->progressAlert()->isVisible());
    if (row.polls) {
        // The archive unpacks without the category's picture, which is then looked for on the clock.
        const QString downloads = Util::downloadableContentPathFor(QStringLiteral("Downloads"));
        // Two signs together mean that unpacking is over: a picture from the archive is on disk,
        // and the archive file is gone. The picture alone could be there while other files are
        // still being written.
        ASSERT_TRUE(settleOn(clock_, [&] {
            return QFileInfo::exists(downloads + QStringLiteral("/resources_en/P_images/apple.jpg"))
                && !QFileInfo::exists(downloads + QStringLiteral("/resources_en_2.zip"));
        }));
        EXPECT_TRUE(waitForPendingWork(clock_));
        // The missing picture is not an error yet: while there are tries left the alert stays up.
        EXPECT_TRUE(home_->progressAlert()->isVisible());
        // Interval times number of tries covers the whole search, and the small extra passes the
        // last try. The product follows the downloader's constants when they change.
        clock_.advance(ResourcesDownloader::kPicturePollInterval * ResourcesDownloader::kPicturePollTries + 0.01);
    }
    ASSERT_TRUE(settleOn(clock_, [&] { return !home_->progressAlert()->isVisible(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1); // the progress alert has faded
    EXPECT_EQ(home_->progressBar()->progress(), 0.0);
    EXPECT_FALSE(indicator(401)->isAnimating());
    EXPECT_FALSE(categoryScreen());
    EXPECT_TRUE(home_->isPresented());
    // An exact comparison with a list of one: the same message shown twice, once per failing step,
    // would fail.
    EXPECT_EQ(alertMessages(), QStringList{MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR"))});
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadFaults,
    ::testing::Values(FaultCase{"status_500", kFoodArchivePath, "status-500"},
                      FaultCase{"empty_body", kFoodArchivePath, "empty-body"},
                      FaultCase{"wrong_md5", kCategoryPath, "wrong-md5"},
                      FaultCase{"missing_picture", kCategoryPath, "missing-picture", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(HomeNavigation, TheChatBotScreenGrowsFromItsPinAfterACategory)
{
    // A category is opened and closed first so that its pin is the remembered one. The chat bot
    // then has to replace both the pin and the frame, or the screen would grow from the category's
    // place.
    ResourcesDownloader::markCategory(kFood, LanguageTable::kEnglish, true);
    ASSERT_NO_FATAL_FAILURE(open());
    tapPin(kFood);
    finishTransition();
    // Closed without animation, so a step of zero is enough for the home screen to count as
    // presented again. openChatBots() would decline before that.
    home_->navigationController()->dismissViewController(false);
    clock_.advance(0);
    ASSERT_TRUE(home_->isPresented());
    ASSERT_TRUE(home_->openChatBots());
    ASSERT_TRUE(categoryScreen());
    EXPECT_TRUE(categoryScreen()->shouldShowChatBots());
    EXPECT_EQ(home_->getTappedPin(), home_->buttonChatBotPin());
    EXPECT_EQ(home_->categoryAnimator()->tappedViewAbsoluteFrame(),
              IOUtilities::getAbsoluteFrameInView(home_->buttonChatBotPin(), home_->view()));
    EXPECT_TRUE(home_->activityIndicatorViewChatBot()->isAnimating());
    finishTransition();
    EXPECT_FALSE(home_->activityIndicatorViewChatBot()->isAnimating());
}

// ---- Tabs -------------------------------------------------------------------------------------------

TEST_F(HomeNavigation, TheSameTabDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The result tells that the home screen took the request, not that the tab changed. The same
    // tab is then also touched, so the link's way and the learner's way are both covered.
    EXPECT_TRUE(home_->selectTabBarButtonWithStyle(0));
    tapTab(0);
    clock_.advance(0.5);
    EXPECT_TRUE(home_->isPresented());
    EXPECT_EQ(home_->lastSelectedTabBarButton(), home_->tabBarItem(0));
    EXPECT_FALSE(home_->viewContentWrapper()->isHidden());
    // The other tabs' screens are made on first use, so null here proves that neither call began a
    // change of tab.
    EXPECT_FALSE(home_->lessonsProgressViewController());
    EXPECT_FALSE(home_->statisticsProfileViewController());
    EXPECT_FALSE(home_->leaderboardViewController());
}

// The flag is what the links ask before they act. It has to stay unchanged while two tabs are on
// screen together, in both directions, and the clock is stopped on either side of the dissolve's
// end to show it.
TEST_F(HomeNavigation, BackFromTheLeaderboardThePresentedFlagWaitsForTheDissolve)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(home_->selectTabBarButtonWithStyle(3));
    LeaderboardViewController *leaderboard = home_->leaderboardViewController();
    ASSERT_TRUE(leaderboard);
    EXPECT_EQ(leaderboard->parentViewController(), home_.get());
    EXPECT_EQ(leaderboard->mainViewController(), home_.get());
    EXPECT_TRUE(home_->isPresented()) << "until the dissolve ends";
    // The dissolve is over by 0.31 s. On the way back the clock stops at 0.29, where the flag is
    // still down, and then at 0.31, where it is up, which places the end between the two.
    clock_.advance(0.31);
    EXPECT_FALSE(home_->isPresented());
    EXPECT_TRUE(leaderboard->isSelected());
    EXPECT_FALSE(home_->isSelected());
    EXPECT_TRUE(home_->viewContentWrapper()->isHidden());
    EXPECT_FALSE(home_->selectTabBarButtonWithStyle(1)) << "links wait for the categories tab";

    // As the bar does on a tap, without the touch's own time.
    home_->tabBar()->setSelectedItem(home_->tabBarItem(0));
    // The delegate is called directly because a touch through the driver takes time of its own,
    // and 0.29 would then no longer be measured from the start of the dissolve.
    home_->didSelectItem(home_->tabBar(), home_->tabBarItem(0));
    EXPECT_EQ(home_->lastSelectedTabBarButton(), home_->tabBarItem(0));
    clock_.advance(0.29);
    EXPECT_FALSE(home_->isPresented());
    clock_.advance(0.02);
    EXPECT_TRUE(home_->isPresented());
    EXPECT_TRUE(home_->isSelected());
    EXPECT_FALSE(leaderboard->isSelected());
    EXPECT_TRUE(leaderboard->view()->isHidden());
    EXPECT_EQ(home_->leaderboardViewController(), leaderboard) << "kept for the next time";
}

// The leaderboard tab as the learner reaches it: the seeded players of the local server in the
// global list, a switch of sort, and the same rows again from the stored copy without a connection.
TEST_F(HomeNavigation, TheLeaderboardTabShowsTheServersPlayersAndKeepsThemOffline)
{
    ASSERT_NO_FATAL_FAILURE(open());
    tapTab(3);
    clock_.advance(0.31);
    LeaderboardViewController *leaderboard = home_->leaderboardViewController();
    ASSERT_TRUE(leaderboard);
    LeaderboardTabViewController *points = leaderboard->leaderboardTabViewControllerPoints();
    ASSERT_TRUE(points);
    // The global list is chosen explicitly, and the clock then passes the switch between lists
    // before the active table is compared.
    tap(points->buttonGlobal());
    clock_.advance(0.6);
    LeaderboardTableViewController *global = points->leaderboardTableViewControllerGlobal();
    ASSERT_EQ(points->getCurrentActiveTable(), global);
    ASSERT_TRUE(settleOn(clock_, [&] { return global->isWebDataLoaded(); }));
    clock_.advance(0.5);
    // Kept as the measure for the offline part: the stored copy must give exactly as many rows.
    const int shown = global->tableView()->numberOfRowsInSection(0);
    EXPECT_GT(shown, 3) << "the seeded players";
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("home-leaderboard-global-phone"))));

    tap(leaderboard->buttonStreak());
    clock_.advance(1.0);
    EXPECT_TRUE(leaderboard->isSortByStreak());
    tap(leaderboard->buttonPoints());
    clock_.advance(1.0);
    ASSERT_TRUE(leaderboard->isSortByPoints());
    // Both switches reloaded the list they showed: their answers come in first.
    LeaderboardTableViewController *streak = leaderboard->leaderboardTabViewControllerStreak()->getCurrentActiveTable();
    ASSERT_TRUE(settleOn(clock_, [&] { return global->isWebDataLoaded() && streak->isWebDataLoaded(); }));

    // Without a connection the list answers from what it stored, and asks nothing.
    const qsizetype asked = requestsTo(QStringLiteral("leaderboard/users")).size();
    Util::setInternetConnectionActive(false);
    global->reloadTableData();
    ASSERT_TRUE(settleOn(clock_, [&] { return global->isWebDataLoaded(); }));
    clock_.advance(0.5);
    EXPECT_EQ(global->tableView()->numberOfRowsInSection(0), shown);
    // A request sent late would escape the count, so pending work ends first.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(requestsTo(QStringLiteral("leaderboard/users")).size(), asked);
}

TEST_F(HomeNavigation, AMemoryWarningOnTheLeaderboardDropsTheOtherTabs)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The order matters: the last tab visited, the leaderboard, is the one on screen when the
    // warning comes, and the two before it are hidden and may be dropped.
    for (int style : {1, 2, 3}) {
        tapTab(style);
        clock_.advance(0.31);
    }
    ASSERT_TRUE(home_->lessonsProgressViewController());
    ASSERT_TRUE(home_->statisticsProfileViewController());
    EXPECT_EQ(home_->statisticsProfileViewController()->mainViewController(), home_.get());
    // Waited for here because the warning drops this screen, and TearDown skips its own wait when
    // the screen is gone.
    ASSERT_TRUE(settleOn(clock_, [&] { return !home_->statisticsProfileViewController()->isLearnedWordsCatchUpRunning(); }));
    // A QPointer turns null when its view is deleted, so the check after the warning can accept
    // either outcome: the view is gone, or it lives on but is out of the hierarchy.
    QPointer<kit::View> lessonsView = home_->lessonsProgressViewController()->view();
    QPointer<kit::View> statisticsView = home_->statisticsProfileViewController()->view();
    LeaderboardViewController *leaderboard = home_->leaderboardViewController();

    home_->didReceiveMemoryWarning();
    EXPECT_FALSE(home_->lessonsProgressViewController());
    EXPECT_FALSE(home_->statisticsProfileViewController());
    EXPECT_EQ(home_->leaderboardViewController(), leaderboard);
    EXPECT_TRUE(!lessonsView || !lessonsView->superview());
    EXPECT_TRUE(!statisticsView || !statisticsView->superview());
    // No child of this type may be left. Clearing the home screen's own pointer alone would keep
    // the dropped screen alive among the children.
    EXPECT_EQ(home_->childViewControllers().end(),
              std::find_if(home_->childViewControllers().begin(), home_->childViewControllers().end(),
                           [](const auto &child) { return dynamic_cast<LessonsProgressViewController *>(child.get()); }));
    EXPECT_FALSE(leaderboard->view()->isHidden());
    EXPECT_EQ(home_->viewContentWrapper()->superview(), home_->view()) << "the home content stays";

    // A dropped tab has to come back on the next touch: its screen is built anew, selected like
    // the first one.
    tapTab(1);
    clock_.advance(0.31);
    ASSERT_TRUE(home_->lessonsProgressViewController()) << "made again";
    EXPECT_TRUE(home_->lessonsProgressViewController()->isSelected());
    EXPECT_FALSE(home_->discardViewController(home_.get())) << "only the tab screens";
}

// ---- Entry points -----------------------------------------------------------------------------------

TEST_F(HomeNavigation, EveryEntryPointDeclinesWhileACategoryScreenIsUp)
{
    ResourcesDownloader::markCategory(kFood, LanguageTable::kEnglish, true);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(home_->openCategoryWithId(kFood));
    finishTransition();
    CategoryLessonViewController *shown = categoryScreen();
    ASSERT_TRUE(shown);
    // Each call must return false and also leave nothing behind. The second on the clock gives a
    // wrongly started opening time to show before the state is compared.
    EXPECT_FALSE(home_->openCategoryWithId(3));
    EXPECT_FALSE(home_->openPeriodicLessonWithType(1));
    EXPECT_FALSE(home_->openChatBots());
    EXPECT_FALSE(home_->selectTabBarButtonWithStyle(2));
    clock_.advance(1);
    EXPECT_EQ(categoryScreen(), shown);
    EXPECT_EQ(home_->selectedCategory()->value(QStringLiteral("category_id")), QStringLiteral("2"));
    // isViewLoaded() is asked first because view() would itself load the popup's view. Not loaded,
    // or loaded but without a superview, both mean that the popup is not showing.
    EXPECT_FALSE(home_->periodicLessonViewController()->isViewLoaded() && home_->periodicLessonViewController()->view()->superview());
    EXPECT_EQ(home_->lastSelectedTabBarButton(), home_->tabBarItem(0));

    // Back on the home screen the links work again.
    home_->navigationController()->dismissViewController(false);
    clock_.advance(0);
    EXPECT_TRUE(home_->isPresented());
}

struct UnknownIdCase
{
    const char *name;
    // Wide enough for an id beyond 32 bits: 1 << 40 cut down to an int would be 0, and the report
    // would then show -1 in place of 1099511627775.
    qint64 id;
};

class UnknownCategory : public HomeNavigation, public ::testing::WithParamInterface<UnknownIdCase> {};

TEST_P(UnknownCategory, ALinkToACategoryWithoutAPinOpensNothing)
{
    ResourcesDownloader::markCategory(kFood, LanguageTable::kEnglish, true);
    // Category 3 is made ready as well, so the last step opens it at once, without a download.
    ResourcesDownloader::markCategory(3, LanguageTable::kEnglish, true);
    ASSERT_NO_FATAL_FAILURE(open());
    // A category was opened before: it must not open again.
    ASSERT_TRUE(home_->openCategoryWithId(kFood));
    finishTransition();
    home_->navigationController()->dismissViewController(false);
    clock_.advance(0);

    // Taking the link and opening a screen are separate: the call returns true because the home
    // screen was free to act, although no pin matches the id.
    EXPECT_TRUE(home_->openCategoryWithId(GetParam().id)) << "the home screen took the link";
    clock_.advance(1);
    EXPECT_FALSE(categoryScreen());
    EXPECT_TRUE(home_->isPresented());
    // The selection stays on the category opened earlier. This is what must not be opened again in
    // place of the unknown one.
    EXPECT_EQ(home_->selectedCategory()->value(QStringLiteral("category_id")), QStringLiteral("2"));
    EXPECT_FALSE(indicator(401)->isAnimating());
    const auto reports = bugEvents(QStringLiteral("Bug: MainViewController: openCategoryWithId:"));
    ASSERT_EQ(reports.size(), 1);
    // The report holds the position in the list, one less than the id: 0 gives -1, 16 gives 15 and
    // -4 gives -5. With fifteen categories the last valid position is 14, so 15 is the first one
    // outside.
    EXPECT_EQ(reports.first().value(QStringLiteral("index")).toLongLong(), GetParam().id - 1);
    EXPECT_EQ(reports.first().value(QStringLiteral("count")).toLongLong(), home_->categoryList().size());

    // A known one still opens.
    EXPECT_TRUE(home_->openCategoryWithId(3));
    ASSERT_TRUE(categoryScreen());
    EXPECT_EQ(categoryScreen()->getCategoryId(), 3);
}

// Covers both edges of the list, an id well below it and one too large for an int.
INSTANTIATE_TEST_SUITE_P(Ids, UnknownCategory,
    ::testing::Values(UnknownIdCase{"zero", 0}, UnknownIdCase{"past_the_list", 16}, UnknownIdCase{"negative", -4},
                      UnknownIdCase{"beyond_int", qint64(1) << 40}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- The periodic-lesson popup ------------------------------------------------------------------------

TEST_F(HomeNavigation, TheWeeklyLinkOnAnOpenPopupOnlySwitchesItsTab)
{
    ASSERT_NO_FATAL_FAILURE(open());
    PeriodicLessonViewController *popup = home_->periodicLessonViewController();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(home_->openPeriodicLessonWithType(0));
    EXPECT_TRUE(indicator(MainViewController::kPeriodicIndicatorTag)->isAnimating());
    // The popup does not appear within the call, so the test waits until its view hangs under the
    // home view. The pin's indicator covers this gap and the entrance after it.
    ASSERT_TRUE(settleOn(clock_, [&] { return popup->isViewLoaded() && popup->view()->superview() == home_->view(); }));
    EXPECT_TRUE(home_->tabBar()->isHidden());
    kit::ImageView *picture = home_->imageViewTabBarScreenshot();
    ASSERT_TRUE(picture);
    // The picture stands in for the hidden tab bar, so it must have the same frame and the same
    // parent; otherwise the bar would seem to jump as the popup enters.
    EXPECT_EQ(picture->frame(), home_->tabBar()->frame());
    EXPECT_EQ(picture->superview(), home_->tabBar()->superview());
    EXPECT_FALSE(popup->isPeriodicLessonPopupOpened()) << "until its entrance ends";
    clock_.advance(PeriodicLessonViewController::kAnimationDuration + 0.01);
    EXPECT_TRUE(popup->isPeriodicLessonPopupOpened());
    EXPECT_FALSE(indicator(MainViewController::kPeriodicIndicatorTag)->isAnimating());
    EXPECT_EQ(popup->selectedTab(), 0);

    ASSERT_TRUE(home_->openPeriodicLessonWithType(1));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(popup->selectedTab(), 1);
    // Comparing the pointers is enough: a second opening would have made a new picture, and of a
    // bar that is already hidden.
    EXPECT_EQ(home_->imageViewTabBarScreenshot(), picture) << "not opened a second time";
    EXPECT_FALSE(indicator(MainViewController::kPeriodicIndicatorTag)->isAnimating());
    // The shown tab takes the popup's own colour, the other one the darker colour.
    EXPECT_EQ(popup->buttonTab(1)->backgroundColor(), PeriodicLessonViewController::defaultTabButtonColor());
    EXPECT_EQ(popup->buttonTab(0)->backgroundColor(), PeriodicLessonViewController::selectedTabButtonColor());

    // The popup's close button: the home screen gets its tab bar back.
    tap(popup->buttonClose());
    // The tab bar returns and its picture goes once the closing animation has had its time, so the
    // clock passes its end first.
    clock_.advance(PeriodicLessonViewController::kAnimationDuration + 0.01);
    EXPECT_FALSE(popup->isPeriodicLessonPopupOpened());
    EXPECT_FALSE(popup->view()->superview());
    EXPECT_FALSE(home_->tabBar()->isHidden());
    EXPECT_FALSE(home_->imageViewTabBarScreenshot());
}

TEST_F(HomeNavigation, TheReminderOpensThePopupOnce)
{
    ASSERT_NO_FATAL_FAILURE(open());
    PeriodicLessonViewController *popup = home_->periodicLessonViewController();
    const QString reminder = AppDelegate::localNotificationReceivedNotification();
    // The reminder arrives as a notification, without a call on the home screen, and has to open
    // the popup on tab 0 as the link with type 0 does.
    kit::NotificationCenter::defaultCenter().post(reminder);
    ASSERT_TRUE(settleOn(clock_, [&] { return popup->isViewLoaded() && popup->view()->superview() == home_->view(); }));
    clock_.advance(PeriodicLessonViewController::kAnimationDuration + 0.01);
    ASSERT_TRUE(popup->isPeriodicLessonPopupOpened());
    EXPECT_EQ(popup->selectedTab(), 0);
    kit::ImageView *picture = home_->imageViewTabBarScreenshot();

    // Again while it is up: the pin does not spin on and the tab bar's picture stays.
    kit::NotificationCenter::defaultCenter().post(reminder);
    EXPECT_TRUE(waitForPendingWork(clock_));
    // The opened flag alone would not show a needless second opening, so the indicator and the
    // picture are compared after a further second.
    clock_.advance(1);
    EXPECT_FALSE(indicator(MainViewController::kPeriodicIndicatorTag)->isAnimating());
    EXPECT_EQ(home_->imageViewTabBarScreenshot(), picture);
    EXPECT_TRUE(popup->isPeriodicLessonPopupOpened());

    // A home screen outside any window only hides the shared indicator.
    auto offscreen = std::make_shared<MainViewController>();
    // Asking for the view loads it without putting the screen in a window. The next post is then
    // made with two home screens alive, and this one must not open a popup.
    offscreen->view();
    kit::NotificationCenter::defaultCenter().post(reminder);
    EXPECT_TRUE(waitForPendingWork(clock_));
    PeriodicLessonViewController *other = offscreen->periodicLessonViewController();
    // The popup may not have been made, or its view not loaded; both count as not shown, and the
    // order of the checks avoids loading it.
    EXPECT_FALSE(other && other->isViewLoaded() && other->view()->superview());
}

TEST_F(HomeNavigation, ACompletedPeriodicLessonAsksThePopupForItsHint)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // State 0 must leave the count alone and state 1 raise it by one. Running both on the same
    // screen shows that the state decides and not the dismissal itself.
    home_->viewWillDismissWithState(0);
    EXPECT_EQ(home_->periodicLessonViewController()->coachMarkRequests(), 0);
    home_->viewWillDismissWithState(1);
    EXPECT_EQ(home_->periodicLessonViewController()->coachMarkRequests(), 1);
}

TEST_F(HomeNavigation, TheLanguageButtonShowsAndHidesTheSwitcher)
{
    UserManager::sharedManager().createProfileWithTargetLanguage(int(MultiLang::getTargetLanguage()), 2);
    ASSERT_NO_FATAL_FAILURE(open());
    tap(home_->viewChooseLanguageButton());
    QuickLanguageSelectViewController *switcher = home_->quickLanguageSelectViewController();
    ASSERT_TRUE(switcher);
    EXPECT_EQ(switcher->parentViewController(), home_.get());
    // The switcher fades, so its alpha is read only after the full duration, both when it comes
    // and when it goes.
    clock_.advance(QuickLanguageSelectViewController::kFadeDuration + 0.01);
    EXPECT_EQ(switcher->view()->alpha(), 1.0);
    ASSERT_TRUE(switcher->selectedLanguageInfoView());
    EXPECT_EQ(switcher->selectedLanguageInfoView()->labelLanguageName()->text(),
              MultiLang::localizedStringForKey(Util::getInfoForTargetLanguage()->languageNameKey));
    // The second press calls the handler directly. It hides the switcher by its alpha and keeps
    // the same controller for the next press.
    home_->onChooseLanguageTap();
    clock_.advance(QuickLanguageSelectViewController::kFadeDuration + 0.01);
    EXPECT_EQ(switcher->view()->alpha(), 0.0);
    EXPECT_EQ(home_->quickLanguageSelectViewController(), switcher) << "made once";
}

// ---- Screenshots --------------------------------------------------------------------------------------

class ProgressAlertLooks : public HomeNavigation, public ::testing::WithParamInterface<Device> {};

TEST_P(ProgressAlertLooks, TheAlertOverTheHomeScreenHalfWay)
{
    useAppResources();
    // Eight pieces over four seconds leave the bar partly filled long enough to be caught for the
    // picture. The rest of the download is cancelled in TearDown.
    ASSERT_TRUE(server().setFault(kFoodArchivePath, QStringLiteral("slow-body"), 1, {{"duration_ms", 4000}, {"pieces", 8}}));
    ASSERT_NO_FATAL_FAILURE(open(GetParam()));
    tapPin(kFood);
    ASSERT_TRUE(settleOn(clock_, [&] { return home_->progressBar()->progress() >= 0.4; }));
    // Lets the alert's entrance finish, so the picture shows it at rest.
    clock_.advance(1);
    // The device's name is part of the file name, so the three runs do not overwrite each other's
    // picture.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("home-progress-alert-") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, ProgressAlertLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
