// The leaderboard tab against the local server's seeded players: the three leaderboards and the
// switches between them (sort buttons, toggle, the sort the toggle returns to), taps ignored while
// a switch runs, the popups closed when the tab is left, and screenshots on every device class
// (set ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "LeaderboardScreenTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "progress/profile/LeaderboardXPProgressView.h"
#include "progress/profile/ZentraUserProfileView.h"
#include "progress/views/LeaderboardTabViewController.h"
#include "progress/views/LeaderboardTableViewController.h"
#include "progress/views/LeaderboardViewController.h"
#include "settings/FriendsConnectViewController.h"
#include "settings/QuickLanguageSelectViewController.h"
#include "toolkit/controls/ToggleButton.h"
#include "toolkit/controls/ToggleButtonPartView.h"

#include "kit/controls/Button.h"
#include "kit/scrolling/TableView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"

#include <gtest/gtest.h>

namespace leaderboardtest {
namespace {

using Screen = LeaderboardViewController;

enum class Board { Points, Streak, Countries };
enum class Tap { Points, Streak, Toggle };

const char *nameOf(Board board)
{
    switch (board) {
    case Board::Points: return "points";
    case Board::Streak: return "streak";
    default: return "countries";
    }
}

class LeaderboardScreen : public LeaderboardScreenFixture
{
protected:
    // The screen goes with its window: its lists must not outlive their views.
    void TearDown() override
    {
        screen_.reset();
        LeaderboardScreenFixture::TearDown();
    }
    // The tab as the home screen shows it: selected, then told it appeared.
    Screen *open(Device device = Device::Phone)
    {
        screen_ = std::make_shared<Screen>();
        screen_->setIsSelected(true);
        openWindow(screen_, device);
        screen_->tabBarViewDidAppear();
        settleDown();
        return screen_.get();
    }
    void tap(Tap what)
    {
        kit::testing::Driver driver(*window_);
        switch (what) {
        case Tap::Points: driver.tap(screen_->buttonPoints()); break;
        case Tap::Streak: driver.tap(screen_->buttonStreak()); break;
        case Tap::Toggle: driver.tap(screen_->buttonToggle()); break;
        }
    }
    // The action itself, as a tap that reaches it would call it.
    void act(Tap what)
    {
        switch (what) {
        case Tap::Points: screen_->onButtonPointsTap(); break;
        case Tap::Streak: screen_->onButtonStreakTap(); break;
        case Tap::Toggle: screen_->onToggleButtonTap(); break;
        }
    }
    kit::View *wrapper(Board board) const
    {
        switch (board) {
        case Board::Points: return screen_->viewWrapperLeaderboardTabViewPoints();
        case Board::Streak: return screen_->viewWrapperLeaderboardTabViewStreak();
        default: return screen_->viewWrapperLeaderboardTableViewCountryTop();
        }
    }
    // Everything the screen shows of one leaderboard once the switches have ended.
    void expectShown(Board shown)
    {
        SCOPED_TRACE(nameOf(shown));
        EXPECT_FALSE(screen_->isAnimationsRunning());
        EXPECT_EQ(screen_->isSortByPoints(), shown == Board::Points);
        EXPECT_EQ(screen_->isSortByStreak(), shown == Board::Streak);
        EXPECT_EQ(screen_->isSortByCountryTop(), shown == Board::Countries);
        for (Board board : {Board::Points, Board::Streak, Board::Countries}) {
            EXPECT_DOUBLE_EQ(wrapper(board)->alpha(), board == shown ? 1 : 0) << nameOf(board);
            if (board == shown) {
                EXPECT_TRUE(wrapper(board)->transform().isIdentity());
            }
        }
        EXPECT_EQ(screen_->buttonPoints()->isEnabled(), shown != Board::Points);
        EXPECT_EQ(screen_->buttonStreak()->isEnabled(), shown != Board::Streak);
        EXPECT_TRUE(screen_->buttonToggle()->isEnabled());
        // The learner's picture is in front unless the countries are shown.
        EXPECT_EQ(screen_->buttonToggle()->viewLeft()->isInForeground(), shown != Board::Countries);
    }

    std::shared_ptr<Screen> screen_;
};

TEST_F(LeaderboardScreen, StartsOnThePointsWithTheLearnersNumbers)
{
    UserManager::sharedManager().addScore(40);
    open();
    expectShown(Board::Points);
    EXPECT_EQ(screen_->labelNumberPoints()->text(), QStringLiteral("40"));
    EXPECT_EQ(screen_->labelNumberStreak()->text(), QString::number(UserManager::sharedManager().getCurrentStreak()));
    EXPECT_EQ(screen_->viewLeaderboardXP()->levelText(), QString::number(UserManager::sharedManager().getLevel()));
    EXPECT_EQ(screen_->labelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("SLIDE_LEADERBOARD")));
    EXPECT_EQ(screen_->labelTextPoints()->text(), MultiLang::localizedStringForKey(QStringLiteral("INTRO_5_SUBTITLE_POINTS")));
    EXPECT_EQ(screen_->labelTextStreak()->text(), MultiLang::localizedStringForKey(QStringLiteral("SLIDE_STREAK_DESC")));

    LeaderboardTableViewController *countries = screen_->leaderboardTableViewControllerCountryTop();
    ASSERT_TRUE(countries);
    EXPECT_EQ(countries->type(), 3);
    EXPECT_EQ(countries->leaderboardCategory(), 1);
    EXPECT_EQ(countries->leaderboardScope(), 2);
    EXPECT_EQ(countries->leaderboardType(), 0);
    EXPECT_EQ(screen_->leaderboardTabViewControllerPoints()->type(), 0);
    EXPECT_EQ(screen_->leaderboardTabViewControllerStreak()->type(), 1);
    EXPECT_EQ(screen_->leaderboardTabViewControllerStreak()->leaderboardType(), 1);
    EXPECT_EQ(screen_->leaderboardTabViewControllerPoints()->leaderboardViewController(), screen_.get());
    EXPECT_EQ(screen_->popupHostView(), screen_->view());

    // Only the points' country list has loaded: the streak and countries wait for their taps.
    EXPECT_FALSE(playerQueries(QStringLiteral("country")).isEmpty());
    for (const QUrlQuery &query : playerQueries())
        EXPECT_EQ(query.queryItemValue(QStringLiteral("type")), QStringLiteral("score"));
    EXPECT_TRUE(requestsTo(QStringLiteral("leaderboard/countries")).isEmpty());
}

struct SwitchCase
{
    const char *name;
    QList<Tap> taps;
    QList<Board> shown; // after each tap
};

class LeaderboardSwitch : public LeaderboardScreen, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LeaderboardSwitch, EachTapShowsOneLeaderboard)
{
    const SwitchCase &c = GetParam();
    open();
    for (qsizetype i = 0; i < c.taps.size(); ++i) {
        SCOPED_TRACE(i);
        tap(c.taps[i]);
        clock_.advance(0.1);
        EXPECT_TRUE(screen_->isAnimationsRunning());
        settleDown();
        expectShown(c.shown[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, LeaderboardSwitch,
    ::testing::Values(SwitchCase{"PointsStreakCountriesBackToStreak", {Tap::Streak, Tap::Toggle, Tap::Toggle},
                                 {Board::Streak, Board::Countries, Board::Streak}},
                      SwitchCase{"CountriesBackToPoints", {Tap::Toggle, Tap::Toggle}, {Board::Countries, Board::Points}},
                      SwitchCase{"CountriesThenThePointsButtonFlipsTheToggleBack", {Tap::Toggle, Tap::Points}, {Board::Countries, Board::Points}},
                      SwitchCase{"StreakCountriesThenTheStreakButton", {Tap::Streak, Tap::Toggle, Tap::Streak},
                                 {Board::Streak, Board::Countries, Board::Streak}},
                      SwitchCase{"StreakCountriesPointsCountriesBackToPoints", {Tap::Streak, Tap::Toggle, Tap::Points, Tap::Toggle, Tap::Toggle},
                                 {Board::Streak, Board::Countries, Board::Points, Board::Countries, Board::Points}},
                      SwitchCase{"StreakAndBack", {Tap::Streak, Tap::Points}, {Board::Streak, Board::Points}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardScreen, EachLeaderboardLoadsWhenItIsFirstShown)
{
    open();
    ASSERT_TRUE(playerQueries().size() >= 1);
    tap(Tap::Streak);
    settleDown();
    QList<QUrlQuery> streak;
    for (const QUrlQuery &query : playerQueries())
        if (query.queryItemValue(QStringLiteral("type")) == QStringLiteral("streak"))
            streak << query;
    ASSERT_FALSE(streak.isEmpty()) << "the streak's country list";
    for (const QUrlQuery &query : streak) {
        EXPECT_EQ(query.queryItemValue(QStringLiteral("scope")), QStringLiteral("country"));
        EXPECT_FALSE(query.hasQueryItem(QStringLiteral("date"))) << "streaks of all time";
    }
    EXPECT_TRUE(requestsTo(QStringLiteral("leaderboard/countries")).isEmpty());
    tap(Tap::Toggle);
    settleDown();
    const QList<QJsonObject> countries = requestsTo(QStringLiteral("leaderboard/countries"));
    ASSERT_EQ(countries.size(), 1);
    const QUrlQuery query(countries.first().value(QStringLiteral("query")).toString());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("date")), QStringLiteral("2026-03"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("target")), QString::number(LanguageTable::kKorean));
}

// From the points to the streak, a second action at a moment of the switch (0.8 s in all): it is
// ignored, whichever control it comes from.
struct BusyCase
{
    const char *name;
    double at;
    Tap tap;
};

class LeaderboardBusy : public LeaderboardScreen, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(LeaderboardBusy, ActionsDuringASwitchAreIgnored)
{
    const BusyCase &c = GetParam();
    open();
    tap(Tap::Streak);
    clock_.advance(c.at);
    ASSERT_TRUE(screen_->isAnimationsRunning());
    act(c.tap);
    settleDown();
    expectShown(Board::Streak);
}

INSTANTIATE_TEST_SUITE_P(Moments, LeaderboardBusy,
                         ::testing::Values(BusyCase{"PointsWhileFadingOut", 0.1, Tap::Points}, BusyCase{"ToggleWhileFadingOut", 0.2, Tap::Toggle},
                                           // The buttons have their new looks, the streak has not faded in yet.
                                           BusyCase{"PointsBetweenTheLooksAndTheFadeIn", 0.35, Tap::Points},
                                           BusyCase{"ToggleBetweenTheLooksAndTheFadeIn", 0.35, Tap::Toggle},
                                           BusyCase{"StreakWhileFadingIn", 0.5, Tap::Streak},
                                           BusyCase{"ToggleWhileFadingIn", 0.7, Tap::Toggle}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardScreen, LeavingTheTabClosesThePopups)
{
    open();
    kit::testing::Driver driver(*window_);
    driver.tap(screen_->viewChooseLanguageButton());
    driver.tap(screen_->buttonFriendsConnect());
    clock_.advance(1);
    ASSERT_TRUE(screen_->quickLanguageSelectViewController());
    ASSERT_TRUE(screen_->friendsConnectViewController());
    EXPECT_EQ(screen_->quickLanguageSelectViewController()->view()->superview(), screen_->view());
    EXPECT_EQ(screen_->friendsConnectViewController()->view()->superview(), screen_->view());
    EXPECT_EQ(screen_->friendsConnectViewController()->leaderboardViewController(), screen_.get());
    EXPECT_EQ(screen_->quickLanguageSelectViewController()->parentBaseViewController(), screen_.get());
    EXPECT_DOUBLE_EQ(screen_->quickLanguageSelectViewController()->view()->alpha(), 1);

    screen_->tabBarViewWillDisappear();
    screen_->setIsSelected(false);
    settleDown();
    EXPECT_DOUBLE_EQ(screen_->quickLanguageSelectViewController()->view()->alpha(), 0);
    EXPECT_DOUBLE_EQ(screen_->friendsConnectViewController()->view()->alpha(), 0);
}

QList<ZentraUserProfileView *> profilePopupsIn(kit::View *view)
{
    QList<ZentraUserProfileView *> popups;
    for (kit::View *subview : view->subviews())
        if (auto *popup = qobject_cast<ZentraUserProfileView *>(subview))
            popups << popup;
    return popups;
}

struct ProfileCase
{
    const char *name;
    Board board;
};

class LeaderboardProfile : public LeaderboardScreen, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(LeaderboardProfile, APlayersProfileOpensOverTheScreenAndClosesWhenTheTabIsLeft)
{
    open();
    if (GetParam().board == Board::Streak) {
        tap(Tap::Streak);
        settleDown();
    }
    LeaderboardTabViewController *container = GetParam().board == Board::Streak ? screen_->leaderboardTabViewControllerStreak()
                                                                                   : screen_->leaderboardTabViewControllerPoints();
    LeaderboardTableViewController *list = container->getCurrentActiveTable();
    waitForRows(list);
    ASSERT_TRUE(list->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    kit::testing::Driver(*window_).tap(list->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(settleOn(clock_, [&] { return list->currentZentraUserProfileView() != nullptr; }));
    clock_.advance(1);
    ASSERT_EQ(profilePopupsIn(screen_->view()).size(), 1) << "over the screen, not the list";

    screen_->tabBarViewWillDisappear();
    screen_->setIsSelected(false);
    settleDown();
    EXPECT_TRUE(profilePopupsIn(screen_->view()).isEmpty());
    EXPECT_EQ(list->currentZentraUserProfileView(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sorts, LeaderboardProfile,
                         ::testing::Values(ProfileCase{"Points", Board::Points}, ProfileCase{"Streak", Board::Streak}),
                         [](const auto &row) { return std::string(row.param.name); });

// The friends popup and the profile popup ask the screen to reload the friends list when they
// close: only the shown sort's friends list, and only when it is that sort's tab.
struct FriendsCase
{
    const char *name;
    QList<Tap> taps;
    bool onFriendsTab;
    const char *type; // the reloaded list's type; null: nothing reloads
};

class LeaderboardFriends : public LeaderboardScreen, public ::testing::WithParamInterface<FriendsCase> {};

TEST_P(LeaderboardFriends, TheShownSortsFriendsListReloads)
{
    const FriendsCase &c = GetParam();
    open();
    // Both containers on their friends tab first (their buttons' actions: one of them is hidden).
    if (c.onFriendsTab) {
        for (LeaderboardTabViewController *container : {screen_->leaderboardTabViewControllerPoints(), screen_->leaderboardTabViewControllerStreak()})
            container->onButtonFriendsTap();
        settleDown();
    }
    for (Tap what : c.taps) {
        tap(what);
        settleDown();
    }
    const QList<QUrlQuery> before = playerQueries(QStringLiteral("friends"));
    screen_->updateFriendsLeaderboard();
    settleDown();
    const QList<QUrlQuery> after = playerQueries(QStringLiteral("friends"));
    ASSERT_EQ(after.size(), before.size() + (c.type ? 1 : 0));
    if (c.type) {
        EXPECT_EQ(after.last().queryItemValue(QStringLiteral("type")), QString::fromLatin1(c.type));
    }
}

INSTANTIATE_TEST_SUITE_P(States, LeaderboardFriends,
                         ::testing::Values(FriendsCase{"PointsOnTheCountryTab", {}, false, nullptr},
                                           FriendsCase{"PointsOnTheFriendsTab", {}, true, "score"},
                                           FriendsCase{"StreakOnTheFriendsTab", {Tap::Streak}, true, "streak"},
                                           FriendsCase{"CountriesShown", {Tap::Toggle}, true, nullptr}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardScreen, WhileAnotherTabIsShownTheHooksWaitForTheSelection)
{
    open();
    screen_->tabBarViewWillDisappear();
    screen_->setIsSelected(false);
    settleDown();
    UserManager::sharedManager().addScore(25);
    const qsizetype before = playerQueries().size();
    screen_->updateViewsAnimated(false);
    settleDown();
    EXPECT_EQ(playerQueries().size(), before) << "nothing reloads while not selected";
    EXPECT_NE(screen_->labelNumberPoints()->text(), QStringLiteral("25"));

    // The target language changed meanwhile: the selection catches up.
    MultiLang::setTargetLanguage(4);
    screen_->setIsSelected(true);
    screen_->tabBarViewDidAppear();
    settleDown();
    ASSERT_GT(playerQueries().size(), before);
    EXPECT_EQ(playerQueries().last().queryItemValue(QStringLiteral("target")), QStringLiteral("4"));
}

// ---- Texts that must fit ---------------------------------------------------------------------------

class LeaderboardCaptions : public LeaderboardScreen, public ::testing::WithParamInterface<int> {};

// The small phone's narrow pills keep their captions whole in every interface language.
TEST_P(LeaderboardCaptions, TheSmallPhonesPillsShowTheirWholeCaptions)
{
    useAppResources();
    MultiLang::setMotherLanguage(GetParam());
    open(Device::Phone4);
    for (kit::Label *caption : {screen_->labelTextPoints(), screen_->labelTextStreak()}) {
        EXPECT_FALSE(caption->text().isEmpty());
        EXPECT_FALSE(caption->textFrame().isTruncated()) << caption->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(InterfaceLanguages, LeaderboardCaptions, ::testing::Values(1, 2, 4, 5, 14, 17, 22));

// ---- Screenshots -----------------------------------------------------------------------------------

class LeaderboardLooks : public LeaderboardScreen, public ::testing::WithParamInterface<Device> {};

TEST_P(LeaderboardLooks, PointsStreakAndCountries)
{
    UserManager::sharedManager().addScore(130);
    open(GetParam());
    const QString name = kit::Device::name(GetParam());
    const auto shot = [&](LeaderboardTableViewController *list, const QString &what) {
        waitForRows(list);
        ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("leaderboard-") + what + QLatin1Char('-') + name)));
    };
    shot(screen_->leaderboardTabViewControllerPoints()->getCurrentActiveTable(), QStringLiteral("points"));
    tap(Tap::Streak);
    settleDown();
    shot(screen_->leaderboardTabViewControllerStreak()->getCurrentActiveTable(), QStringLiteral("streak"));
    tap(Tap::Toggle);
    settleDown();
    shot(screen_->leaderboardTableViewControllerCountryTop(), QStringLiteral("countries"));
    tap(Tap::Toggle);
    settleDown();
    kit::testing::Driver(*window_).tap(screen_->leaderboardTabViewControllerStreak()->buttonGlobal());
    settleDown();
    shot(screen_->leaderboardTabViewControllerStreak()->getCurrentActiveTable(), QStringLiteral("streak-global"));
}

// The worldwide and friends lists lie on later pages of a sideways-scrolled view: their header's
// enabled buttons (drawn with a shadow) show on screen as each button draws on its own.
TEST_P(LeaderboardLooks, TheScrolledListsHeaderButtonsShowTheirTitles)
{
    open(GetParam());
    LeaderboardTabViewController *tab = screen_->leaderboardTabViewControllerPoints();
    for (kit::Button *page : {tab->buttonGlobal(), tab->buttonFriends()}) {
        window_->renderImage();
        kit::testing::Driver(*window_).tap(page);
        // Drawn frame by frame while the page slides in, as on a display.
        for (int frame = 0; frame < 40; ++frame) {
            clock_.advance(1.0 / 60);
            window_->renderImage();
        }
        settleDown();
        LeaderboardTableViewController *list = tab->getCurrentActiveTable();
        waitForRows(list);
        const QImage screen = window_->renderImage().copy();
        const double scale = kit::Window::scale();
        for (kit::Button *button : {list->buttonLeft(), list->buttonRight()}) {
            if (!button || !button->isEnabled() || button->isHidden())
                continue;
            SCOPED_TRACE(button->titleForState(kit::Control::Normal).toStdString());
            const QImage alone = button->renderImage(scale);
            const QPoint at = (button->convertRect(button->bounds(), nullptr).topLeft() * scale).toPoint();
            // The title's pixels: those of the button alone that differ from its background colour.
            const QColor fill = button->backgroundColor();
            int title = 0, missing = 0;
            for (int y = 0; y < alone.height(); ++y)
                for (int x = 0; x < alone.width(); ++x) {
                    const QColor own = alone.pixelColor(x, y);
                    if (own.alpha() < 255 || std::abs(own.red() - fill.red()) + std::abs(own.green() - fill.green()) + std::abs(own.blue() - fill.blue()) < 120)
                        continue;
                    ++title;
                    const QPoint p(at.x() + x, at.y() + y);
                    if (!screen.rect().contains(p))
                        continue;
                    const QColor shown = screen.pixelColor(p);
                    if (std::abs(shown.red() - own.red()) + std::abs(shown.green() - own.green()) + std::abs(shown.blue() - own.blue()) > 60)
                        ++missing;
                }
            EXPECT_GT(title, 0);
            EXPECT_LT(missing, title / 10) << "of " << title;
        }
        ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("leaderboard-header-") + page->titleForState(kit::Control::Normal).toLower() + QLatin1Char('-') + kit::Device::name(GetParam()))));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, LeaderboardLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
} // namespace leaderboardtest
