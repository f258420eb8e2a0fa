// Another user's profile popup over a plain host, with profiles the local server answers: the
// flag grid and the panel's height, inactive languages, the follow button's states, one request
// per double tap, failures that restore the button, and closing. Screenshots with ten languages.
#include "LeaderboardTestSupport.h"
#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "progress/CountryInfo.h"
#include "progress/profile/FriendsLeaderboardHost.h"
#include "progress/profile/LeaderboardXPProgressView.h"
#include "progress/profile/ZentraUserProfileView.h"
#include "progress/views/LeaderboardUserScoreCell.h"
#include "progress/views/LeaderboardUserViewController.h"
#include "progress/LevelScore.h"
#include "toolkit/text/StringKVXUtilities.h"
#include "server/Friend.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/controls/CircularProgressLabel.h"
#include "kit/foundation/Clock.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/ViewController.h"
#include "kit/scrolling/TableView.h"
#include "kit/services/Analytics.h"
#include "kit/services/URLOpener.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>
#include <memory>

using LanguageTable::kKorean;
using Device = kit::Device::Class;

namespace {

// What the host and the delegate were told, in order.
struct Calls : public FriendsLeaderboardHost, public ZentraUserProfileViewDelegate
{
    // The view the popup is told to lie over. It is the root view of the window and is replaced
    // each time a popup is opened.
    kit::View *host = nullptr;
    QStringList log;
    // Runs parallel to the log, one time for each entry, so that a test can check when a call came
    // as well as its order.
    QList<double> times;
    kit::View *popupHostView() const override { return host; }
    void updateFriendsLeaderboard() override
    {
        log << QStringLiteral("reload friends");
        times << kit::Clock::shared().now();
    }
    void zentraUserProfileViewDidClose(ZentraUserProfileView *view) override
    {
        log << QStringLiteral("closed");
        times << kit::Clock::shared().now();
        // The delegate is the one that takes the popup down. Deletion is deferred because the
        // popup is still inside the call that brought us here.
        view->removeFromSuperview();
        view->deleteLater();
    }
};

// Opens the popup in a window of its own on top of the leaderboard fixture, which supplies the
// local server, the virtual clock and the seeded people.
class UserProfilePopup : public leaderboardtest::LeaderboardFixture
{
protected:
    void TearDown() override
    {
        // Alerts go first and the clock then runs a second to let their closing animations end.
        // The window is destroyed after that, while the base fixture is still set up.
        dismissAlerts();
        clock_.advance(1);
        window_.reset();
        leaderboardtest::LeaderboardFixture::TearDown();
    }

    // The seeded person's profile as the server answers it.
    ZentraUser profileOf(const QString &muid)
    {
        // The request is made from a person that carries nothing but an id, so everything in the
        // result comes from the server's answer.
        Friend person;
        person.setZentraUserId(muid);
        std::optional<ZentraUser> found;
        bool done = false;
        // Both callbacks write to locals of this function, so it must not return before one of
        // them has run. That is what the wait below is for.
        manager().loadProfileForUser(
            &person,
            [&](const ZentraUser &user) {
                found = user;
                done = true;
            },
            [&](const QString &key, const std::optional<RequestError> &) {
                // A failed request also ends the wait, so it is reported with its message key at
                // once instead of as a timeout.
                ADD_FAILURE() << qPrintable(key);
                done = true;
            });
        EXPECT_TRUE(settleOn(clock_, [&] { return done; }));
        EXPECT_TRUE(found);
        // After a failure the caller gets an empty user rather than a read of an empty optional.
        // The failure is already recorded by then.
        return found.value_or(ZentraUser());
    }

    // The popup over a plain host in a window, filled and faded in as the openers do.
    ZentraUserProfileView *open(const ZentraUser &user, Device device = Device::Phone, bool withHost = true)
    {
        // The device has to be chosen before any view is created, because the flag size, the gap
        // and the flags per row follow from it.
        kit::Device::setCurrent(device);
        // A second call replaces the window and the earlier popup goes with it, so whatever a test
        // needs from the first popup must be copied out beforehand.
        window_ = std::make_unique<kit::Window>(device);
        auto *host = new kit::View(window_->bounds());
        host->setBackgroundColor(QColor(24, 44, 66));
        window_->setRootView(host);
        window_->makeKeyAndVisible();
        calls_.host = host;
        auto *popup = new ZentraUserProfileView();
        // Starts transparent so that the fade below has something to bring in.
        popup->setAlpha(0);
        popup->setDelegate(&calls_);
        // Without a host the popup has nobody to ask for a reload when it closes. The delegate is
        // set in both cases.
        popup->setLeaderboardViewController(withHost ? &calls_ : nullptr);
        // The user has to be set before the view is loaded, which fills the labels and lays out
        // the flags from it.
        popup->setZentraUser(user);
        popup->loadView();
        host->addSubview(popup);
        IOUtilities::fadeIn(popup);
        // Lets the fade finish, so tests start with a fully visible popup that takes taps.
        clock_.advance(1);
        return popup;
    }

    // `count` active target languages (repeated when the app offers fewer).
    static QList<int> activeLanguages(int count)
    {
        // A missing list counts as empty. The loop then does not run, which also keeps the
        // remainder below from dividing by zero.
        const QList<qint64> active = MultiLang::getTargetLanguageIds().value_or(QList<qint64>{});
        QList<int> languages;
        // Wraps around when the app offers fewer languages than asked for: with four active ones,
        // the fifth entry is the first again.
        for (int i = 0; i < count && !active.isEmpty(); ++i)
            languages << int(active[i % active.size()]);
        return languages;
    }

    // A user made up on the spot, for tests of layout and state that need no answer from the
    // server.
    static ZentraUser someone(const QList<int> &languages)
    {
        ZentraUser user;
        user.setZentraUserId(QStringLiteral("seed-03"));
        user.setName(QStringLiteral("Anna Berg"));
        user.setCountry(QStringLiteral("SE"));
        user.setLanguages(languages);
        user.setLevel(4);
        // Ten points above the threshold of level 4, so that the score agrees with the level and
        // the ring shows a small part filled rather than none.
        user.setScore(UserManager::getLevelScoreForLevel(4) + 10);
        user.setStreak(12);
        return user;
    }

    // Declared before the window so that it is destroyed after it: the popup in the window holds a
    // pointer to this object as its delegate and host.
    Calls calls_;
    std::unique_ptr<kit::Window> window_;
};

// One device and number of languages, with the rows the flags must form.
struct GridRow
{
    const char *name;
    Device device;
    int languages;
    // Flags in each row from the top. They add up to the number of languages.
    QList<int> rowSizes;
    int extraRows; // the panel's growth in rows of s + g (negative: shorter)
};

class FlagGrid : public UserProfilePopup, public ::testing::WithParamInterface<GridRow>
{
};

// The popup is opened twice on the same device, first without languages to measure the panel and
// then with those of the row. The expected height is stated as growth over the first, so the test
// needs no absolute panel size.
TEST_P(FlagGrid, FillsRowsCentresTheLastAndGrowsThePanel)
{
    const GridRow &row = GetParam();
    registerLearner();
    auto *laidOut = open(someone({}), row.device);
    // Copied as a number because the next opening destroys this popup.
    const double emptyHeight = laidOut->viewPopup()->frame().height();
    ZentraUserProfileView *popup = open(someone(activeLanguages(row.languages)), row.device);

    const double s = ZentraUserProfileView::languageFlagSide();
    const double g = ZentraUserProfileView::languageFlagGap();
    EXPECT_EQ(ZentraUserProfileView::languagesPerRow(), row.device == Device::Pad ? 8 : 9);
    EXPECT_EQ(g, row.device == Device::Pad ? 20 : 10);
    const double width = popup->viewLanguagesWrapper()->frame().width();
    ASSERT_LE(8 * s + 7 * g, width);
    // The loop below indexes the image views, so a wrong count has to stop the test first.
    ASSERT_EQ(popup->languageImageViews().size(), row.languages);

    // Runs on across the rows, since the image views form one flat list in reading order.
    int index = 0;
    for (int line = 0; line < row.rowSizes.size(); ++line) {
        const int n = row.rowSizes[line];
        // Each row is centred by its own width, n flags with n - 1 gaps. A full row and a last row
        // holding a single flag follow the same formula.
        const double left = (width - (n * s + (n - 1) * g)) / 2;
        for (int position = 0; position < n; ++position, ++index) {
            const QRectF frame = popup->languageImageViews()[index]->frame();
            EXPECT_DOUBLE_EQ(frame.left(), left + (s + g) * position) << line << " " << position;
            EXPECT_DOUBLE_EQ(frame.top(), (s + g) * line);
            EXPECT_EQ(frame.size(), QSizeF(s, s));
        }
    }
    // With no languages the panel is s + g shorter than laid out; each row past the first adds s + g.
    EXPECT_DOUBLE_EQ(popup->viewPopup()->frame().height(), emptyHeight + (s + g) * (row.extraRows + 1));
    // The growth is shared between top and bottom, so the panel stays in the middle.
    EXPECT_EQ(popup->viewPopup()->frame().center(), popup->viewContent()->bounds().center());
    // The button's top-left corner is converted into the panel's coordinates before it is compared
    // with the flags' area.
    EXPECT_GT(popup->buttonConnect()->convertPoint(QPointF(), popup->viewPopup()).y(),
              popup->viewLanguagesWrapper()->frame().top() + row.rowSizes.size() * s) << "the button stays below the flags";
}

// The rows stand on both sides of the wrap: nine flags fill one line on a phone and the tenth
// opens a second, while a pad already wraps after eight. Nineteen checks growth by more than one
// line (9 + 9 + 1), and none checks that the panel shrinks by a line.
INSTANTIATE_TEST_SUITE_P(Rows, FlagGrid,
                         ::testing::Values(GridRow{"ten_on_a_phone", Device::Phone, 10, {9, 1}, 1},
                                           GridRow{"nine_on_a_phone", Device::Phone, 9, {9}, 0},
                                           GridRow{"three_on_a_phone", Device::Phone, 3, {3}, 0},
                                           GridRow{"nineteen_on_a_small_phone", Device::Phone4, 19, {9, 9, 1}, 2},
                                           GridRow{"eight_on_a_pad", Device::Pad, 8, {8}, 0},
                                           GridRow{"ten_on_a_pad", Device::Pad, 10, {8, 2}, 1},
                                           GridRow{"none", Device::Phone, 0, {}, -1}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(UserProfilePopup, ShowsOnlyTheLanguagesTheAppOffersInTheOrderReceived)
{
    registerLearner();
    const QList<int> active = activeLanguages(3);
    ASSERT_EQ(active.size(), 3);
    int inactive = 1;
    // Takes the lowest id from 1 up that the app does not offer, so the test does not depend on
    // which languages are active.
    while (MultiLang::isTargetLanguageActive(inactive))
        ++inactive;
    // The active languages are handed over in a changed order, with unoffered ids between them.
    // Sorting the list or stopping at the first unknown id would both show up.
    ZentraUserProfileView *popup = open(someone({active[2], inactive, active[0], 9999, active[1]}));
    EXPECT_EQ(popup->languages(), (QList<int>{active[2], active[0], active[1]}));
    ASSERT_EQ(popup->languageImageViews().size(), 3);
    // The flags follow the filtered list, so the first one belongs to the language that came first
    // in the profile.
    EXPECT_EQ(popup->languageImageViews().first()->image(), kit::Image::named(Util::getInfoForLanguage(active[2])->countryFlagImageName));
}

TEST_F(UserProfilePopup, ShowsTheServersProfileWithItsLevelRingAndNumbers)
{
    registerLearner();
    // The expected texts are taken from this answer and not written out, so the test compares the
    // popup with whatever the server holds for the person.
    ZentraUser user = profileOf(QStringLiteral("seed-02"));
    ZentraUserProfileView *popup = open(user);
    // The name and flag of the country are looked up from the code alone, which is what the
    // profile carries.
    CountryInfo country;
    country.setCode(user.country());
    EXPECT_EQ(popup->labelName()->text(), user.name());
    EXPECT_EQ(popup->labelCountry()->text(), country.getLocalizedName());
    EXPECT_EQ(popup->imageViewCountryFlag()->image(), country.getFlagImage());
    EXPECT_EQ(popup->labelPointsNumber()->text(), QString::number(user.score()));
    EXPECT_EQ(popup->labelStreakNumber()->text(), QString::number(user.streak()));
    EXPECT_EQ(popup->labelPointsText()->text(), MultiLang::localizedStringForKey(QStringLiteral("INTRO_5_SUBTITLE_POINTS")));
    EXPECT_EQ(popup->labelStreakText()->text(), MultiLang::localizedStringForKey(QStringLiteral("SLIDE_STREAK_DESC")));
    EXPECT_EQ(popup->progressViewXP()->levelText(), QString::number(user.level()));
    // The expected value comes from the ring's own function. This checks that the popup passes the
    // score and the two level thresholds correctly, not the formula itself.
    EXPECT_DOUBLE_EQ(popup->progressViewXP()->progress()->progress(),
                     LeaderboardXPProgressView::progressFraction(user.score(), UserManager::getLevelScoreForLevel(user.level()),
                                                                 UserManager::getNextLevelScoreForLevel(user.level())));
    EXPECT_EQ(popup->imageViewTargetLanguageFlag()->image(), kit::Image::named(Util::getInfoForLanguage(LanguageTable::kKorean)->countryFlagImageName));
    // The content fills the window's width and stops 49 points above its bottom edge, at a height
    // of 618.
    EXPECT_EQ(popup->viewContent()->frame(), QRectF(0, 0, 375, 667 - 49));
    EXPECT_EQ(popup->viewPopup()->layer()->cornerRadius(), 4);
    EXPECT_FALSE(popup->buttonClose()->imageForState(kit::Control::Normal).isNull());
}

// One combination of whose profile it is and whether the person is followed, with the button it
// must give.
struct ButtonRow
{
    const char *name;
    bool isMe;
    bool following;
    bool hidden;
    // Null where the button is hidden, in which case neither its title nor its colour is checked.
    const char *titleKey;
    QColor background;
};

class FollowButton : public UserProfilePopup, public ::testing::WithParamInterface<ButtonRow>
{
};

// The state comes from the two flags alone, so these popups are opened with a made-up user and no
// request is needed.
TEST_P(FollowButton, ShowsTheStateAndIsHiddenOnTheLearnersOwnProfile)
{
    const ButtonRow &row = GetParam();
    registerLearner();
    ZentraUser user = someone(activeLanguages(2));
    user.setIsMe(row.isMe);
    user.setIsFollowing(row.following);
    ZentraUserProfileView *popup = open(user);
    EXPECT_EQ(popup->buttonConnect()->isHidden(), row.hidden);
    if (row.titleKey) {
        EXPECT_EQ(popup->buttonConnect()->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QString::fromLatin1(row.titleKey)));
        EXPECT_EQ(popup->buttonConnect()->backgroundColor(), row.background);
    }
}

// The four rows cover both flags in each combination. On the learner's own profile the button
// stays hidden whether or not the following flag is set.
INSTANTIATE_TEST_SUITE_P(Rows, FollowButton,
                         ::testing::Values(ButtonRow{"own_profile", true, false, true, nullptr, {}},
                                           ButtonRow{"own_profile_even_when_following", true, true, true, nullptr, {}},
                                           ButtonRow{"not_followed", false, false, false, "FRIENDS_LEADERBOARD_FOLLOW",
                                                     KVXUtilities::getVeryDarkGreenColor()},
                                           ButtonRow{"followed", false, true, false, "FRIENDS_LEADERBOARD_FOLLOWING", QColor(0, 0, 0, 51)}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(UserProfilePopup, ADoubleTapOnFollowSendsOneRequestAndThenShowsFollowing)
{
    registerLearner();
    ZentraUserProfileView *popup = open(profileOf(QStringLiteral("seed-03")));
    // If the person were already followed, the first tap would unfollow and the counts below would
    // be about the wrong request.
    ASSERT_FALSE(popup->zentraUser().isFollowing());
    server().clearReceivedRequests();

    kit::testing::Driver driver(*window_);
    driver.tap(popup->buttonConnect());
    // The server's answer has not been processed yet when the tap returns, so the waiting state
    // can be checked here, before the clock moves on.
    EXPECT_TRUE(popup->isConnecting());
    EXPECT_FALSE(popup->buttonConnect()->isEnabled());
    EXPECT_EQ(popup->buttonConnect()->alpha(), 0.5);
    // This tap meets a disabled button and must have no effect.
    driver.tap(popup->buttonConnect());
    // Calling the handler directly goes round the disabled button, so it shows that the popup
    // itself refuses a second request while one is under way.
    popup->onConnectTap();
    ASSERT_TRUE(settleOn(clock_, [&] { return !popup->isConnecting(); }));
    // A second request sent by mistake could still be on its way when the first is answered.
    // Waiting for it makes the count below reliable.
    ASSERT_TRUE(waitForPendingWork(clock_));

    EXPECT_EQ(requestsTo(QStringLiteral("user/friends/add")).size(), 1);
    EXPECT_TRUE(requestsTo(QStringLiteral("user/friends/remove")).isEmpty());
    // The popup's own user has to change with the answer, because the next tap decides from it
    // whether to follow or unfollow.
    EXPECT_TRUE(popup->zentraUser().isFollowing());
    EXPECT_EQ(popup->buttonConnect()->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QStringLiteral("FRIENDS_LEADERBOARD_FOLLOWING")));
    EXPECT_TRUE(popup->buttonConnect()->isEnabled());
    EXPECT_EQ(popup->buttonConnect()->alpha(), 1);
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());

    // And a tap now unfollows.
    driver.tap(popup->buttonConnect());
    ASSERT_TRUE(settleOn(clock_, [&] { return !popup->isConnecting(); }));
    EXPECT_EQ(requestsTo(QStringLiteral("user/friends/remove")).size(), 1);
    EXPECT_FALSE(popup->zentraUser().isFollowing());
}

// One way for the follow request to fail, with the alert it must raise.
struct FailureRow
{
    const char *name;
    const char *fault; // null: no connection
    const char *messageKey;
    // How many requests reach the server: one when the answer is bad, none when the missing
    // connection is noticed before sending.
    int requests;
};

class FollowFailure : public UserProfilePopup, public ::testing::WithParamInterface<FailureRow>
{
};

TEST_P(FollowFailure, AlertsTheMessageAndRestoresTheButton)
{
    const FailureRow &row = GetParam();
    registerLearner();
    // The profile is loaded before the failure is set up, since it needs a working connection
    // itself.
    ZentraUserProfileView *popup = open(profileOf(QStringLiteral("seed-04")));
    server().clearReceivedRequests();
    // The fault is tied to the path of the follow request, so other requests are not touched by
    // it.
    if (row.fault)
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/friends/add"), QString::fromLatin1(row.fault), 1));
    else
        Util::setInternetConnectionActive(false);

    kit::testing::Driver(*window_).tap(popup->buttonConnect());
    ASSERT_TRUE(settleOn(clock_, [&] { return !popup->isConnecting(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    // Gives the alert time to appear before the visible ones are counted.
    clock_.advance(1);

    EXPECT_EQ(requestsTo(QStringLiteral("user/friends/add")).size(), row.requests);
    const auto alerts = kit::AlertView::visibleAlerts();
    // Exactly one alert is expected for one failure. The test stops here otherwise, because the
    // next line reads the first one.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), MultiLang::localizedStringForKey(QString::fromLatin1(row.messageKey)));
    // The popup must not take the new state for granted: after a failure the user is still not
    // followed, and title, colour, opacity and enabled state are back as before the tap.
    EXPECT_FALSE(popup->zentraUser().isFollowing());
    EXPECT_EQ(popup->buttonConnect()->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QStringLiteral("FRIENDS_LEADERBOARD_FOLLOW")));
    EXPECT_EQ(popup->buttonConnect()->backgroundColor(), KVXUtilities::getVeryDarkGreenColor());
    EXPECT_TRUE(popup->buttonConnect()->isEnabled());
    EXPECT_EQ(popup->buttonConnect()->alpha(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, FollowFailure,
                         ::testing::Values(FailureRow{"server_error", "status-500", "DIALOGUE_MESSAGE_ERROR", 1},
                                           FailureRow{"not_json", "invalid-json", "DIALOGUE_MESSAGE_ERROR", 1},
                                           FailureRow{"no_connection", nullptr, "MESSAGE_NO_INTERNET_CONNECTION", 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// One way of closing the popup, with the full log of calls it must cause.
struct CloseRow
{
    const char *name;
    bool withHost;
    // True for a tap on the area around the panel, false for the close button.
    bool byBackground;
    QStringList calls;
};

class Closing : public UserProfilePopup, public ::testing::WithParamInterface<CloseRow>
{
};

TEST_P(Closing, AsksTheHostToReloadThenFadesOutAndTellsTheDelegate)
{
    const CloseRow &row = GetParam();
    registerLearner();
    ZentraUserProfileView *popup = open(someone(activeLanguages(2)), Device::Phone, row.withHost);
    // Becomes null when the popup is deleted, which a plain pointer could not tell.
    QPointer<ZentraUserProfileView> watched(popup);
    kit::testing::Driver driver(*window_);
    // The clock may move during the tap itself. The times before and after it give the range in
    // which the fade can have started, and the end of the 0.3 s fade is checked against both.
    const double tapped = kit::Clock::shared().now();
    if (row.byBackground)
        driver.tap(QPointF(10, 10));
    else
        driver.tap(popup->buttonClose());
    const double lifted = kit::Clock::shared().now();
    // The clock has not been advanced since the tap, so the fade is still running: the reload must
    // already be logged and the close must not.
    EXPECT_EQ(calls_.log, row.withHost ? QStringList{QStringLiteral("reload friends")} : QStringList{}) << "the reload comes at once";
    clock_.advance(1);
    EXPECT_EQ(calls_.log, row.calls);
    // Guards the calls to last() below, which need at least one entry.
    ASSERT_EQ(calls_.times.size(), row.calls.size());
    EXPECT_GE(calls_.times.last(), tapped + 0.3) << "the delegate hears of it once the fade has ended";
    EXPECT_LE(calls_.times.last(), lifted + 0.3 + 1e-9);
    // The popup can still be read after it has closed, because its deletion is deferred until the
    // next line.
    EXPECT_EQ(popup->alpha(), 0);
    // No event loop is running here, so the deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

// The reload comes first wherever there is a host. Without one, closing still fades out and tells
// the delegate.
INSTANTIATE_TEST_SUITE_P(Rows, Closing,
                         ::testing::Values(CloseRow{"close_button_with_host", true, false, {"reload friends", "closed"}},
                                           CloseRow{"surround_with_host", true, true, {"reload friends", "closed"}},
                                           CloseRow{"close_button_without_host", false, false, {"closed"}}),
                         [](const auto &row) { return std::string(row.param.name); });

class PopupLooks : public UserProfilePopup, public ::testing::WithParamInterface<Device>
{
};

// Ten languages need a second row of flags on each of these devices, so the pictures show the
// panel after it has grown.
TEST_P(PopupLooks, TenLanguages)
{
    const Device device = GetParam();
    registerLearner();
    ZentraUser user = someone(activeLanguages(10));
    ZentraUserProfileView *popup = open(user, device);
    clock_.advance(1);
    // The made-up user stands ten points into the level, so an empty ring would mean the progress
    // was not applied.
    EXPECT_GT(popup->progressViewXP()->progress()->progress(), 0);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("profile-popup-") + kit::Device::name(device))));
}

INSTANTIATE_TEST_SUITE_P(Devices, PopupLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

class PlayerScores : public UserProfilePopup, public ::testing::WithParamInterface<Device>
{
};

TEST_P(PlayerScores, ListsTheLanguagesAndLeadsToTheStorePage)
{
    const Device device = GetParam();
    // Set before anything is loaded or built, as the row height checked below depends on the
    // device.
    kit::Device::setCurrent(device);
    registerLearner();
    const QList<LeaderboardEntry> entries = load(leaderboardtest::filterOf(0, 0, 1, LanguageTable::kKorean));
    // The search stops at the first entry whose player is stored and is not the learner. If there
    // is none, the variable keeps the last one tried, so the condition is checked again after the
    // loop.
    std::optional<LeaderboardUser> player;
    for (const LeaderboardEntry &entry : entries) {
        player = LeaderboardUser::getObjectById(entry.leaderboardPlayerId());
        if (player && !player->isMe())
            break;
    }
    ASSERT_TRUE(player && !player->isMe());
    // One language with points of its own, as a stored score row.
    player->loadProgress();
    // The test looks at two rows and changes the second, so it needs two languages.
    ASSERT_GE(player->progresses().size(), 2);
    // This is a copy. Saving it changes the stored row but not the list held by the player, which
    // is why the second row's expected score is taken from here further down.
    LeaderboardUserProgress scored = player->progresses()[1];
    scored.setScore(UserManager::getLevelScoreForLevel(3) + 5);
    ASSERT_TRUE(scored.saveObject());

    QList<QUrl> opened;
    // Catches the addresses instead of leaving the app, and reports them as opened. The handler
    // writes to a local list, so it is removed again once the taps have been checked.
    kit::URLOpener::shared().setHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Events logged while the data was being prepared must not count towards the single visit
    // expected below.
    kit::Analytics::shared().clearRecord();
    window_ = std::make_unique<kit::Window>(device);
    auto screen = std::make_shared<LeaderboardUserViewController>();
    // As stored: the screen reads the scores itself.
    screen->setLeaderboardUser(*LeaderboardUser::getObjectById(player->objectId()));
    // The screen is presented from another controller so that the close button has something to
    // return to.
    auto opener = std::make_shared<kit::ViewController>();
    window_->setRootViewController(opener);
    window_->makeKeyAndVisible();
    opener->presentViewController(screen, false);
    clock_.advance(1);

    const auto events = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    // Opening the screen logs one event, the visit. The list is read right after, so the count is
    // required.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().arguments.value(0).toString(), "Friend profile: Visit");
    EXPECT_EQ(screen->labelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("SLIDE_LEADERBOARD")));
    EXPECT_EQ(screen->labelLearningText()->text(), MultiLang::localizedStringForKey(QStringLiteral("PROFILE_LANGUAGES")));
    EXPECT_EQ(screen->labelName()->text(), player->name());
    EXPECT_FALSE(screen->buttonClose()->imageForState(kit::Control::Normal).isNull());
    kit::TableView *table = screen->tableViewProgresses();
    ASSERT_EQ(table->numberOfRowsInSection(0), player->progresses().size());

    const double height = device == Device::Pad ? 100 : 80;
    for (int row = 0; row < 2; ++row) {
        auto *cell = static_cast<LeaderboardUserScoreCell *>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().height(), height);
        // The second row carries a faint white tint of 2 percent and the first is clear.
        EXPECT_EQ(cell->backgroundColor(), row == 1 ? QColor::fromRgbF(1, 1, 1, 0.02) : QColor(Qt::transparent));
        const LeaderboardUserProgress &progress = player->progresses()[row];
        const std::optional<LanguageInfo> info = Util::getInfoForLanguage(progress.targetLanguage());
        ASSERT_TRUE(info);
        // The second row's score was changed in the store after the player's list was loaded.
        const int score = row == 1 ? scored.score() : progress.score();
        EXPECT_EQ(cell->labelLanguageName()->text(), MultiLang::localizedStringForKey(info->languageNameKey));
        EXPECT_EQ(cell->labelScore()->text(),
                  QStringLiteral("%1 %2").arg(score).arg(MultiLang::localizedStringForKey(QStringLiteral("INTRO_5_SUBTITLE_POINTS"))));
        // The level is worked out from the score, so the changed row must show the level that fits
        // its new points.
        EXPECT_EQ(cell->labelLevel()->text(), QStringLiteral("%1 %2").arg(MultiLang::localizedStringForKey(QStringLiteral("LARGE_LEVEL")))
                                                  .arg(LevelScore::getLevelByScore(score)));
        EXPECT_EQ(cell->imageViewFlag()->image(), kit::Image::named(info->countryAppIconName));
        EXPECT_EQ(cell->buttonDownload()->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QStringLiteral("FREE_BUTTON")));
    }
    // Taken before the taps, while no row has been touched.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("player-scores-") + kit::Device::name(device))));

    kit::testing::Driver driver(*window_);
    auto *first = static_cast<LeaderboardUserScoreCell *>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    // A tap on the language name lands on the row itself and selects it, whereas the next one goes
    // to the button inside the row.
    driver.tap(first->labelLanguageName());
    clock_.advance(1);
    driver.tap(first->buttonDownload());
    clock_.advance(1);
    const QUrl store(KVXUtilities::stringForAppStoreUrl());
    EXPECT_EQ(opened, (QList<QUrl>{store, store})) << "the row and its button open the app's own store page";
    const auto after = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    // Both taps open the store page but the log grows by one entry, so just one of them is
    // recorded as a press of the button.
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.last().arguments.value(0).toString(), "Friend profile: Free button pressed");
    // A row left selected would stay highlighted when the learner comes back from the store page.
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "the row is deselected";
    kit::URLOpener::shared().setHandler(nullptr);

    driver.tap(screen->buttonClose());
    clock_.advance(1);
    // Closing has to dismiss the screen from the controller that presented it, not merely hide it.
    EXPECT_EQ(opener->presentedViewController(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayerScores, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
