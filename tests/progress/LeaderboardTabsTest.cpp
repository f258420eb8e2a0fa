// The tab container of three player leaderboards against the local server: which list each tab
// shows and when it may load, the streak container's all-time lists, the lock of the result
// screens and the friends reload.
#include "LeaderboardScreenTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "progress/views/LeaderboardTabViewController.h"
#include "progress/views/LeaderboardTableViewController.h"

#include "kit/controls/Button.h"
#include "kit/gestures/SwipeGestureRecognizer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"

#include <gtest/gtest.h>

namespace leaderboardtest {
namespace {

using Tabs = LeaderboardTabViewController;

// Drives a real tab container in a window against the local server. open() builds the container
// and loads its country list, tapTab() presses a tab button and waits, and the checks then read
// the container's state and the requests counted by playerQueries(). Several tests compare a count
// taken before an action with one taken after it, so whatever starts a load has to be settled
// before the next count.
class LeaderboardTabs : public LeaderboardScreenFixture
{
protected:
    // The container goes with its window: its lists must not outlive their views.
    void TearDown() override
    {
        tabs_.reset();
        LeaderboardScreenFixture::TearDown();
    }
    // A container of the type (0 points, 1 streak) whose country list may load, on screen.
    Tabs *open(int type, Device device = Device::Phone)
    {
        // A second open() in one test drops the fixture's hold on the container before it. Type
        // and loading permission are set before openWindow(), so they are in place when the
        // container comes on screen.
        tabs_ = std::make_shared<Tabs>(type);
        tabs_->setLeaderboardType(type);
        tabs_->setCanLoadWebData(true);
        openWindow(tabs_, device);
        // Tests count requests straight after open(), so the country list's own load has to be
        // over by then. Otherwise it could be taken for the effect of a later tap.
        tabs_->reloadCurrentActiveTable();
        settleDown();
        return tabs_.get();
    }
    kit::Button *button(int tab) const
    {
        switch (tab) {
        case Tabs::GlobalTab: return tabs_->buttonGlobal();
        case Tabs::FriendsTab: return tabs_->buttonFriends();
        // Covers CountryTab, and any value that is no tab as well.
        default: return tabs_->buttonCountry();
        }
    }
    void tapTab(int tab)
    {
        // The press goes through the window, so open() or openWindow() must have run first.
        kit::testing::Driver(*window_).tap(button(tab));
        settleDown();
    }

    std::shared_ptr<Tabs> tabs_;
};

TEST_F(LeaderboardTabs, TheListsHaveTheirTypesAndScopesSideBySide)
{
    open(0);
    // Expected type, scope and column of each list. The columns run country, global, friends,
    // while the scope numbers run 1, 2, 0, so neither can be derived from the other.
    const struct
    {
        LeaderboardTableViewController *list;
        int type;
        int scope;
        int column;
    } lists[] = {{tabs_->leaderboardTableViewControllerCountry(), 1, 1, 0},
                 {tabs_->leaderboardTableViewControllerGlobal(), 2, 2, 1},
                 {tabs_->leaderboardTableViewControllerFriends(), 0, 0, 2}};
    // Each list is one screen wide, which puts the global list at one width and the friends list
    // at two.
    const double width = kit::Device::screenSize().width();
    for (const auto &entry : lists) {
        // Ends the test on a missing list before the checks below dereference it.
        ASSERT_TRUE(entry.list);
        EXPECT_EQ(entry.list->type(), entry.type);
        EXPECT_EQ(entry.list->leaderboardScope(), entry.scope);
        EXPECT_EQ(entry.list->leaderboardCategory(), 0);
        EXPECT_EQ(entry.list->leaderboardType(), 0);
        EXPECT_EQ(entry.list->view()->superview(), tabs_->viewWrapperLeaderboardTables());
        EXPECT_DOUBLE_EQ(entry.list->view()->frame().x(), entry.column * width);
        EXPECT_DOUBLE_EQ(entry.list->view()->frame().height(), tabs_->scrollViewLeaderboardTables()->frame().height());
    }
    EXPECT_EQ(tabs_->getCurrentActiveTable(), tabs_->leaderboardTableViewControllerCountry());
    // open() gave the loading permission to the container as a whole, yet only the list on show
    // has received it.
    EXPECT_TRUE(tabs_->leaderboardTableViewControllerCountry()->canLoadDataFromWeb());
    EXPECT_FALSE(tabs_->leaderboardTableViewControllerGlobal()->canLoadDataFromWeb()) << "only once its tab is chosen";
    EXPECT_FALSE(tabs_->leaderboardTableViewControllerFriends()->canLoadDataFromWeb());
    EXPECT_EQ(tabs_->buttonCountry()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("COUNTRY_DE")).toUpper());
    EXPECT_EQ(tabs_->buttonGlobal()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("LEADERBOARD_GLOBAL")).toUpper());
    EXPECT_EQ(tabs_->buttonFriends()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("LEADERBOARD_FRIENDS")).toUpper());
}

// A tab that is not selected after open(), with the scope text its requests carry. The test
// expects the first tap to load, so the country tab does not fit here.
struct TabCase
{
    const char *name;
    int tab;
    const char *scope;
};

class LeaderboardTabTap : public LeaderboardTabs, public ::testing::WithParamInterface<TabCase> {};

TEST_P(LeaderboardTabTap, ShowsItsListAndLoadsItOnceATapOnTheSelectedTabDoesNothing)
{
    const TabCase &c = GetParam();
    open(0);
    const QString scope = QString::fromLatin1(c.scope);
    // Taken after open(), so only requests caused by the taps make a difference.
    const qsizetype before = playerQueries(scope).size();
    tapTab(c.tab);
    EXPECT_EQ(tabs_->selectedLeaderboardTab(), c.tab);
    EXPECT_EQ(tabs_->getCurrentActiveTable()->leaderboardScope(), c.tab == Tabs::CountryTab ? 1 : c.tab == Tabs::GlobalTab ? 2 : 0);
    EXPECT_EQ(playerQueries(scope).size(), before + 1) << "the tab's list loads when it is chosen";
    const double width = tabs_->viewWrapperLeaderboardTables()->frame().width();
    // The wrapper holds the three lists side by side, so a third of its width is one page and the
    // tab's value is the page number. A wrapper 960 wide scrolls to 640 for tab value 2.
    EXPECT_DOUBLE_EQ(tabs_->scrollViewLeaderboardTables()->contentOffset().x(), width * c.tab / 3);
    EXPECT_DOUBLE_EQ(tabs_->viewWhiteLine()->frame().x(), button(c.tab)->frame().x());
    // The selected button is more opaque than the other two. The tolerance is needed because
    // QColor stores alpha in integer steps and does not give 0.4 back exactly.
    for (int tab = Tabs::CountryTab; tab <= Tabs::FriendsTab; ++tab)
        EXPECT_NEAR(button(tab)->backgroundColor().alphaF(), tab == c.tab ? 0.4 : 0.2, 0.01) << tab;

    tapTab(c.tab);
    EXPECT_EQ(playerQueries(scope).size(), before + 1) << "the second tap does nothing";
    EXPECT_EQ(tabs_->selectedLeaderboardTab(), c.tab);
}

INSTANTIATE_TEST_SUITE_P(Tabs, LeaderboardTabTap,
                         ::testing::Values(TabCase{"Global", Tabs::GlobalTab, "global"}, TabCase{"Friends", Tabs::FriendsTab, "friends"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardTabs, TheSelectedCountryTabIsNotReloadedByItsOwnTap)
{
    open(0);
    const qsizetype before = playerQueries(QStringLiteral("country")).size();
    // Without a load from open() the unchanged count after the tap would prove nothing.
    ASSERT_GE(before, 1);
    tapTab(Tabs::CountryTab);
    EXPECT_EQ(playerQueries(QStringLiteral("country")).size(), before);
    // Leaving and returning gives one more country request, not two, because the earlier tap on
    // the selected tab added none.
    tapTab(Tabs::GlobalTab);
    tapTab(Tabs::CountryTab);
    EXPECT_EQ(playerQueries(QStringLiteral("country")).size(), before + 1) << "coming back reloads it";
    EXPECT_DOUBLE_EQ(tabs_->scrollViewLeaderboardTables()->contentOffset().x(), 0);
}

// What each list of a points and of a streak container asks for on the first of March 2026.
struct PeriodCase
{
    const char *name;
    int type;
    int tab;
    const char *typeName;
    const char *scope;
    const char *date; // null: absent (all time)
};

// Runs over both container types, so the type goes to open() instead of being fixed at 0.
class LeaderboardTabPeriod : public LeaderboardTabs, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(LeaderboardTabPeriod, StreakListsAskForAllTimeOnly)
{
    const PeriodCase &c = GetParam();
    open(c.type);
    // The country list is already shown and loaded by open(), and a tap on its selected tab would
    // send nothing.
    if (c.tab != Tabs::CountryTab)
        tapTab(c.tab);
    const QList<QUrlQuery> sent = playerQueries(QString::fromLatin1(c.scope));
    // The loop below would pass without checking anything if no request had been sent.
    ASSERT_FALSE(sent.isEmpty());
    for (const QUrlQuery &query : sent) {
        EXPECT_EQ(query.queryItemValue(QStringLiteral("type")), QString::fromLatin1(c.typeName));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("target")), QString::number(LanguageTable::kKorean)) << "never all languages";
        if (c.date) {
            EXPECT_EQ(query.queryItemValue(QStringLiteral("date")), QString::fromLatin1(c.date));
        } else {
            // Asks for the item's presence, because queryItemValue() returns an empty string both
            // for a missing item and for an empty one.
            EXPECT_FALSE(query.hasQueryItem(QStringLiteral("date")));
        }
    }
}

// Only the country and global lists of a points container carry the month. The friends lists leave
// the date out in both container types.
INSTANTIATE_TEST_SUITE_P(
    Lists, LeaderboardTabPeriod,
    ::testing::Values(PeriodCase{"PointsCountryThisMonth", 0, Tabs::CountryTab, "score", "country", "2026-03"},
                      PeriodCase{"PointsGlobalThisMonth", 0, Tabs::GlobalTab, "score", "global", "2026-03"},
                      PeriodCase{"PointsFriendsLanguage", 0, Tabs::FriendsTab, "score", "friends", nullptr},
                      PeriodCase{"StreakCountryAllTime", 1, Tabs::CountryTab, "streak", "country", nullptr},
                      PeriodCase{"StreakGlobalAllTime", 1, Tabs::GlobalTab, "streak", "global", nullptr},
                      PeriodCase{"StreakFriendsLanguage", 1, Tabs::FriendsTab, "streak", "friends", nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardTabs, TheStreakListsShowNoHeaderButtonsAndTakeNoSwipes)
{
    // The points container is the counterpart: its visible buttons and enabled swipes show that
    // the streak values come from the type.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        open(type);
        for (LeaderboardTableViewController *list : {tabs_->leaderboardTableViewControllerCountry(), tabs_->leaderboardTableViewControllerGlobal(),
                                                     tabs_->leaderboardTableViewControllerFriends()}) {
            ASSERT_TRUE(list->buttonLeft() && list->buttonRight());
            ASSERT_TRUE(list->leftSwipeGestureRecognizer() && list->rightSwipeGestureRecognizer());
            const bool streak = type == 1;
            // The buttons exist in both types and are merely transparent in a streak container, so
            // alpha is checked and not the pointer.
            EXPECT_EQ(list->buttonLeft()->alpha(), streak ? 0 : 1) << list->type();
            EXPECT_EQ(list->buttonRight()->alpha(), streak ? 0 : 1) << list->type();
            EXPECT_EQ(list->leftSwipeGestureRecognizer()->isEnabled(), !streak) << list->type();
            EXPECT_EQ(list->rightSwipeGestureRecognizer()->isEnabled(), !streak) << list->type();
        }
    }
}

TEST_F(LeaderboardTabs, TheLockKeepsTheCountryListAloneInTheTabBarsPlace)
{
    tabs_ = std::make_shared<Tabs>(0);
    tabs_->setLeaderboardType(0);
    tabs_->setCanLoadWebData(true);
    // The lock is set before the window opens, so the first layout is already the locked one.
    // open() is not used because it shows the container without the lock.
    tabs_->lockOnCountriesLeaderboard();
    openWindow(tabs_, Device::Phone);
    settleDown();
    EXPECT_TRUE(tabs_->viewTabButtonsWrapper()->isHidden());
    // With the tab buttons hidden the lists start at the top and take the full height, leaving no
    // gap where the bar was.
    EXPECT_DOUBLE_EQ(tabs_->scrollViewLeaderboardTables()->frame().top(), 0);
    EXPECT_DOUBLE_EQ(tabs_->scrollViewLeaderboardTables()->frame().height(), tabs_->view()->bounds().height());
    EXPECT_DOUBLE_EQ(tabs_->leaderboardTableViewControllerCountry()->view()->frame().height(), tabs_->view()->bounds().height());
    LeaderboardTableViewController *country = tabs_->leaderboardTableViewControllerCountry();
    ASSERT_TRUE(country->leftSwipeGestureRecognizer() && country->rightSwipeGestureRecognizer());
    // In an unlocked points container these swipes are enabled, so it is the lock that turns them
    // off here.
    EXPECT_FALSE(country->leftSwipeGestureRecognizer()->isEnabled());
    EXPECT_FALSE(country->rightSwipeGestureRecognizer()->isEnabled());
    EXPECT_EQ(tabs_->getCurrentActiveTable(), tabs_->leaderboardTableViewControllerCountry());
}

// The tab on show when the friends update arrives, and how many friends requests that update may
// add.
struct FriendsReloadCase
{
    const char *name;
    int tab;
    int reloads;
};

class LeaderboardFriendsReload : public LeaderboardTabs, public ::testing::WithParamInterface<FriendsReloadCase> {};

TEST_P(LeaderboardFriendsReload, OnlyWhenTheFriendsTabIsShown)
{
    const FriendsReloadCase &c = GetParam();
    open(0);
    // The friends list is opened in every case first, so it has been loaded once. The country and
    // global cases then show that being off screen is enough to stop the reload.
    tapTab(Tabs::FriendsTab);
    if (c.tab != Tabs::FriendsTab)
        tapTab(c.tab);
    // Counted after the taps, since choosing the friends tab sends a request of its own.
    const qsizetype before = playerQueries(QStringLiteral("friends")).size();
    tabs_->updateFriendsLeaderboard();
    settleDown();
    EXPECT_EQ(playerQueries(QStringLiteral("friends")).size(), before + c.reloads);
}

INSTANTIATE_TEST_SUITE_P(Tabs, LeaderboardFriendsReload,
                         ::testing::Values(FriendsReloadCase{"Country", Tabs::CountryTab, 0}, FriendsReloadCase{"Global", Tabs::GlobalTab, 0},
                                           FriendsReloadCase{"Friends", Tabs::FriendsTab, 1}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Screenshots -----------------------------------------------------------------------------------

// The compact country list as the result screens hold it: locked, in a strip of their content.
class LeaderboardCompactLooks : public LeaderboardTabs, public ::testing::WithParamInterface<Device> {};

TEST_P(LeaderboardCompactLooks, TheLockedCountryListInTheResultScreensStyle)
{
    // Set before any view is built, because the frames below are computed from the current
    // device's screen size. The fixture's TearDown() puts the earlier device back.
    kit::Device::setCurrent(GetParam());
    auto host = std::make_shared<kit::ViewController>();
    host->view()->setBackgroundColor(QColor(60, 70, 100));
    tabs_ = std::make_shared<Tabs>(0);
    tabs_->setLeaderboardType(0);
    tabs_->setCanLoadWebData(true);
    tabs_->lockOnCountriesLeaderboard();
    tabs_->getCurrentActiveTable()->setIsLearningUnitCompleteStyle(true);
    // The container is a child here and not the window's root, so it is added to the parent, given
    // its frame and view, and told of the move last.
    host->addChildViewController(tabs_);
    const QSizeF screen = kit::Device::screenSize();
    // On a screen 600 high the strip starts at 200 and is 300 high, ending at 500.
    tabs_->view()->setFrame(QRectF(0, screen.height() / 3, screen.width(), screen.height() / 2));
    host->view()->addSubview(tabs_->view());
    tabs_->didMoveToParentViewController(host.get());
    openWindow(host, GetParam());
    tabs_->reloadCurrentActiveTable();
    // The picture is to show loaded players, so it waits for the rows.
    waitForRows(tabs_->getCurrentActiveTable());
    // The list fills the whole strip, as the lock leaves no room for tab buttons.
    EXPECT_DOUBLE_EQ(tabs_->getCurrentActiveTable()->view()->frame().height(), screen.height() / 2);
    // The device name keeps the pictures of the three cases from overwriting one another.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("leaderboard-compact-") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, LeaderboardCompactLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
} // namespace leaderboardtest
