// The walk's daily lesson and the home screen's other tabs: the statistics tab with the learner's
// figures, the leaderboard with the local server's players and a friend followed, the settings
// (reminder time, target language, about) reached from the statistics tab.
#include "WalkthroughSupport.h"

#include "lesson/MainLessonViewController.h"
#include "periodic/PeriodicLessonCompleteViewController.h"
#include "periodic/PeriodicLessonController.h"
#include "periodic/PeriodicLessonViewController.h"
#include "progress/LeaderboardEntry.h"
#include "progress/views/HistoryChartView.h"
#include "progress/views/LeaderboardTabViewController.h"
#include "progress/views/LeaderboardTableViewCell.h"
#include "progress/views/LeaderboardTableViewController.h"
#include "progress/views/LeaderboardViewController.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "server/Friend.h"
#include "settings/AboutViewController.h"
#include "settings/ChooseLangViewController.h"
#include "settings/FriendTableViewCell.h"
#include "settings/FriendsConnectViewController.h"
#include "settings/LanguageInfoView.h"
#include "settings/LanguageSettingsViewController.h"
#include "settings/NotificationsViewController.h"
#include "settings/NuanceEULAViewController.h"
#include "settings/QuickLanguageSelectViewController.h"
#include "settings/SettingsViewController.h"
#include "shell/CoachMarkView.h"
#include "shell/TabBarButton.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/controls/AKLookups.h"
#include "toolkit/controls/AKLookupsListViewController.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/controls/DatePicker.h"
#include "kit/controls/Switch.h"
#include "kit/images/ImageView.h"
#include "kit/screens/TabBar.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/scrolling/TableView.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/text/Label.h"
#include "kit/text/TextField.h"
#include "kit/text/TextView.h"
#include "kit/views/CalendarView.h"

namespace walk {

namespace {

// A seeded player of the local server who learns English every month.
const QString kFriendName = QStringLiteral("Jonas Weber");
// The friend is searched for by name, but the follow request carries this id, so the two constants
// must describe the same seeded player.
const QString kFriendMuid = QStringLiteral("seed-02");

// Reads one number from the Profile row of the language being learned at the time of the call, so
// the same column can give another value after a language switch. Without such a row it returns
// -1, which keeps a missing profile apart from a real 0. The column name is pasted into the query,
// so pass only literal column names.
int profileColumn(const QString &column)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, QStringLiteral("SELECT %1 FROM Profile WHERE target_language_id = %2").arg(column).arg(MultiLang::getTargetLanguage()));
    return rows.isEmpty() ? -1 : rows.first().value(column).toInt();
}

} // namespace

// Starts on the home screen with English as the target language and ends there in the same state.
// The order matters: the daily lesson comes first because the statistics need points scored today,
// and because the reminder is expected tomorrow only when today's lesson is done. The language is
// changed last and then changed back.
void Walkthrough::dailyAndTabs()
{
    MainViewController *main = home();
    ASSERT_TRUE(main);
    // Taps the tab of `style` in the tab bar and waits for its cross-dissolve to end.
    const auto selectTab = [&](int style) {
        kit::TabBar *bar = main->tabBar();
        ASSERT_TRUE(bar);
        ASSERT_NO_FATAL_FAILURE(tapTab(style));
        // The tab's screen hears it is selected once the cross-dissolve has ended.
        const auto shown = [&] {
            // A tab's controller may still be null when the tab is first chosen, hence the test
            // before each isSelected. The default branch serves the categories tab, which is the
            // home screen itself and is asked whether it is presented.
            switch (style) {
            case kStatisticsTab:
                return main->statisticsProfileViewController() && main->statisticsProfileViewController()->isSelected();
            case kLeaderboardTab:
                return main->leaderboardViewController() && main->leaderboardViewController()->isSelected();
            default:
                return main->isPresented();
            }
        };
        ASSERT_TRUE(advanceUntil(shown, 5)) << "tab " << style;
    };

    // ---- The daily lesson from the periodic-lesson pin on the first page.
    const QDate today = kit::Clock::shared().currentDateTime().toLocalTime().date();
    // Goes back one page per tap until the offset is at most 1, so starting on the third page
    // takes two taps. The page count caps the loop in case the layout stops following the arrow.
    for (int page = 0; page < MainViewController::kNumberOfPages && main->scrollLayout()->contentOffset().x() > 1; ++page) {
        tapWhenReady(main->imageLeftArrow(), "the home screen's left arrow");
        wait(1);
    }
    // The key is built from midnight of today and serves both the check for the stored lesson and
    // the check for its completion, so both speak of the same day.
    const QString todayKey = KVXUtilities::getDailyLessonDateString(QDateTime(today, QTime(0, 0)));
    // Taken before the lesson starts, as the starting point for the check that the score has
    // grown.
    const int pointsBeforeDaily = profileColumn(QStringLiteral("score"));
    tapWhenReady(main->buttonPeriodicLessonPin(), "the periodic-lesson pin");
    PeriodicLessonViewController *popup = nullptr;
    // The popup is fetched again at each poll, since it may not exist right after the tap. Once
    // the wait succeeds the pointer is set, and it is used until the popup closes.
    ASSERT_TRUE(advanceUntil([&] { popup = main->periodicLessonViewController(); return popup && popup->isPeriodicLessonPopupOpened() && touchable(popup->buttonStart()); }, 5))
        << chain().toStdString();
    wait(1);
    EXPECT_TRUE(popup->isOnStart());
    // Before the lesson today's circle has the plain colour for today; the check after the lesson
    // expects it to have changed.
    EXPECT_EQ(popup->calendar()->circleColorForShownDate(today), PeriodicLessonViewController::todayCircleColor());
    snap(QStringLiteral("daily-popup"));
    // Earlier lessons may have sent logs already, so only growth beyond this number shows that the
    // daily attempt arrived.
    const qsizetype logsBeforeDaily = sentLogs().size();
    tapWhenReady(popup->buttonStart(), "the daily lesson's start");
    // Fetched from the local server, checked and unpacked; then its first page.
    const auto lessonShown = [&] {
        // Walks the whole chain of presented screens from the root, because the lesson need not be
        // the topmost one.
        for (kit::ViewController *at = window().rootViewController(); at; at = at->presentedViewController())
            if (qobject_cast<MainLessonViewController *>(at))
                return true;
        return false;
    };
    // An alert ends the wait too, so a failed download is reported with its own message at once
    // and not as a timeout after 60 seconds.
    ASSERT_TRUE(advanceUntil([&] { return lessonShown() || !alerts().empty(); }, 60))
        << chain().toStdString();
    ASSERT_TRUE(alerts().empty()) << alerts().back()->message().toStdString();
    EXPECT_TRUE(PeriodicLessonController::isLocalLessonWithType(0, todayKey));
    // The numbers go into the path without leading zeros: month 3 and day 5 end it in "-3-5", not
    // "-03-05". Exactly one request is allowed, so fetching the lesson twice fails as well.
    EXPECT_EQ(requestsTo(QStringLiteral("resources/periodic-lesson/daily/%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day())).size(), 1);
    {
        int archives = 0;
        for (const QJsonValue &request : server().receivedRequests()) {
            const QString path = request.toObject().value(QStringLiteral("path")).toString();
            // The comparison is added as 0 or 1, which counts the requests that have both the
            // daily prefix and the zip ending.
            archives += path.startsWith(QStringLiteral("/periodic/daily/")) && path.endsWith(QStringLiteral(".zip"));
        }
        EXPECT_EQ(archives, 1) << "the lesson's archive";
    }
    playLesson();
    // Checked by hand and not with ASSERT_NO_FATAL_FAILURE, so that a picture of the stuck screen
    // can be taken before returning.
    if (HasFatalFailure()) {
        snap(QStringLiteral("daily-lesson-stuck"));
        return;
    }
    // The cast gives null for any other kind of result screen, so the assertion below also proves
    // that the daily lesson ends on its own one.
    auto *dailyResult = qobject_cast<PeriodicLessonCompleteViewController *>(topScreen());
    ASSERT_TRUE(dailyResult) << "the daily lesson's own result: " << chain().toStdString();
    EXPECT_EQ(dailyResult->periodicLessonType(), 0);
    EXPECT_EQ(dailyResult->dayCircles().size(), 7) << "the last seven days";
    EXPECT_TRUE(popup->periodicLessonController()->isDailyLessonCompletedForDate(todayKey));
    wait(2);
    snap(QStringLiteral("daily-result"));
    ASSERT_NO_FATAL_FAILURE(leaveResult());
    // Strictly greater: a finished daily lesson that earned no points would fail here.
    EXPECT_GT(profileColumn(QStringLiteral("score")), pointsBeforeDaily);
    ASSERT_TRUE(advanceUntil([&] { return sentLogs().size() > logsBeforeDaily; }, 60))
        << "the daily lesson's attempt reaches the server";
    // The popup again: today in the done colour, the countdown to tomorrow's lesson.
    ASSERT_TRUE(advanceUntil([&] { return popup->isOnRedo(); }, 5));
    wait(1);
    EXPECT_NE(popup->calendar()->circleColorForShownDate(today), PeriodicLessonViewController::todayCircleColor());
    // The colour must not only differ from today's plain one but also be the one the popup itself
    // works out for this date, so a wrong colour cannot pass as a change.
    EXPECT_EQ(popup->calendar()->circleColorForShownDate(today), popup->getColorForDate(today, false, false));
    EXPECT_TRUE(popup->isCountdownShown());
    snap(QStringLiteral("daily-calendar-done"));
    // The first time, a hint points at the weekly lessons' tab; the learner taps into it.
    if (CoachMarkView *hint = popup->coachMarkView(); hint && advanceUntil([&] { return hint->isVisible(); }, 4)) {
        wait(1);
        snap(QStringLiteral("daily-weekly-hint"));
        // The tap goes to the view the hint points at, not to the hint, and must do two things:
        // hide the hint and open the weekly tab. The whole block is skipped when there is no hint
        // or when it stays hidden for 4 seconds.
        driver().tap(hint->targetView());
        ASSERT_TRUE(advanceUntil([&] { return !hint->isVisible(); }, 3));
        EXPECT_EQ(popup->selectedTab(), 1) << "the weekly tab";
        wait(1);
        snap(QStringLiteral("daily-weekly-tab"));
    }
    tapWhenReady(popup->buttonClose(), "the popup's close button");
    // The popup has to be closed and the home screen presented again before the tab bar is used.
    ASSERT_TRUE(advanceUntil([&] { return !popup->isPeriodicLessonPopupOpened() && main->isPresented(); }, 5)) << chain().toStdString();
    wait(1);

    // ---- The statistics tab: the profile's figures.
    ASSERT_NO_FATAL_FAILURE(selectTab(kStatisticsTab));
    StatisticsProfileViewController *statistics = main->statisticsProfileViewController();
    ASSERT_TRUE(statistics);
    // Waits for the chart object as well as the scroll view, because the chart is used below
    // without a null test.
    ASSERT_TRUE(advanceUntil([&] { return touchable(statistics->scrollViewContent()) && statistics->learningHistoryChartView(); }, 5));
    wait(3);
    snap(QStringLiteral("statistics"));
    // toInt accepts plain digits only and gives 0 for a text such as "1,250", so these labels are
    // expected to show bare numbers.
    EXPECT_EQ(statistics->labelXpNumber()->text().toInt(), profileColumn(QStringLiteral("score")));
    EXPECT_EQ(statistics->labelLevelNumber()->text().toInt(), profileColumn(QStringLiteral("level")));
    EXPECT_EQ(statistics->labelStreakNumber()->text().toInt(), profileColumn(QStringLiteral("streak_count")));
    // Adds up today's scores for the current language, as the value the chart's last entry must
    // show. A result without rows is taken as 0 in the comparison.
    const SQLRows todaysScore = user(QStringLiteral("SELECT SUM(score) AS total FROM my_score WHERE target_language_id = %1 AND date = '%2'")
                                   .arg(MultiLang::getTargetLanguage())
                                   .arg(Util::getBeforeDate(0)));
    ASSERT_EQ(statistics->learningHistoryChartView()->scoreList().size(), 7);
    EXPECT_EQ(statistics->learningHistoryChartView()->scoreList().last(), todaysScore.isEmpty() ? 0 : todaysScore.first().value(QStringLiteral("total")).toInt());
    // Without this line the comparison above could pass with 0 on both sides. The daily lesson
    // played earlier makes sure there are points to show.
    EXPECT_GT(statistics->learningHistoryChartView()->scoreList().last(), 0) << "today's lessons";
    // Scrolled down by the learner: the streak, the daily lessons of the week and the chart.
    driver().drag(statistics->scrollViewContent(), QSizeF(0, -statistics->scrollViewContent()->bounds().height() * 0.8));
    wait(4);
    snap(QStringLiteral("statistics-chart"));

    // ---- The leaderboard: the local server's players ranked, a friend followed.
    ASSERT_NO_FATAL_FAILURE(selectTab(kLeaderboardTab));
    LeaderboardViewController *leaderboard = main->leaderboardViewController();
    ASSERT_TRUE(leaderboard);
    LeaderboardTabViewController *points = leaderboard->leaderboardTabViewControllerPoints();
    ASSERT_TRUE(points);
    EXPECT_EQ(leaderboard->labelNumberPoints()->text().toInt(), profileColumn(QStringLiteral("score")));
    // Switches to one of the two lists and waits in two stages: a short wait for the list to
    // become the active one, then a longer one for its data from the server. The entries may be
    // read only after both.
    const auto showList = [&](kit::Button *tabButton, LeaderboardTableViewController *list, const char *what) {
        tapWhenReady(tabButton, what);
        ASSERT_TRUE(advanceUntil([&] { return points->getCurrentActiveTable() == list; }, 3)) << what;
        ASSERT_TRUE(advanceUntil([&] { return list->isWebDataLoaded(); }, 60)) << what;
        wait(1.5);
    };
    ASSERT_NO_FATAL_FAILURE(showList(points->buttonGlobal(), points->leaderboardTableViewControllerGlobal(), "the worldwide tab"));
    {
        // The entries are held through a pointer that can be null, so it is asserted before
        // anything is read through it.
        const auto &entries = points->leaderboardTableViewControllerGlobal()->leaderboardEntries();
        ASSERT_TRUE(entries);
        ASSERT_GE(entries->size(), 4) << "the seeded players";
        // Compares each entry with the one before it, hence the start at 1. Scores may not rise
        // and ranks may not fall down the list, but ties are allowed: scores of 300, 200, 200 with
        // ranks 1, 2, 2 pass.
        for (qsizetype at = 1; at < entries->size(); ++at) {
            EXPECT_GE(entries->at(at - 1).score(), entries->at(at).score()) << at;
            EXPECT_GE(entries->at(at).rank(), entries->at(at - 1).rank()) << at;
        }
        const auto *first = qobject_cast<LeaderboardTableViewCell *>(
            points->leaderboardTableViewControllerGlobal()->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->labelUserName()->text().isEmpty());
        // Removes everything but digits before the conversion, so a label such as "1,250 XP" reads
        // as 1250 and can be compared with the entry's raw score.
        EXPECT_EQ(first->labelUserScore()->text().remove(QRegularExpression(QStringLiteral("\\D"))).toInt(), entries->first().score());
    }
    snap(QStringLiteral("leaderboard-worldwide"));

    // The friends popup: the player searched for and followed.
    tapWhenReady(leaderboard->buttonFriendsConnect(), "the friends button");
    FriendsConnectViewController *friends = nullptr;
    // The popup fades through its view's alpha; the threshold just below 1 avoids relying on an
    // exact floating-point value.
    ASSERT_TRUE(advanceUntil([&] { friends = leaderboard->friendsConnectViewController(); return friends && friends->view()->alpha() > 0.99; }, 3));
    wait(FriendsConnectViewController::kFadeDuration + 0.05);
    tapWhenReady(friends->textFieldSearch(), "the search field");
    ASSERT_TRUE(friends->textFieldSearch()->isFirstResponder());
    wait(FriendsConnectViewController::kFadeDuration + 0.05);
    // Types only the part before the first space, "Jonas", so the search has to find the player by
    // a part of the name.
    driver().typeText(kFriendName.section(QLatin1Char(' '), 0, 0));
    tapWhenReady(friends->buttonSearch(), "the search button");
    ASSERT_TRUE(advanceUntil([&] { return !friends->isSearching(); }, 60));
    wait(1);
    // Just one match is expected, so another seeded player whose name also matches the typed part
    // would make this fail.
    ASSERT_EQ(friends->friends().size(), 1);
    EXPECT_EQ(friends->friends().first()->name(), kFriendName);
    auto *row = qobject_cast<FriendTableViewCell *>(friends->tableViewSearchResults()->cellForRowAtIndexPath(kit::IndexPath{0, 0}));
    ASSERT_TRUE(row);
    snap(QStringLiteral("friends-search"));
    tapWhenReady(row->buttonConnect(), "the follow button");
    // The row reports that it is connecting while the follow request runs; the request and the
    // friend's new state are checked only after that.
    ASSERT_TRUE(advanceUntil([&] { return !row->isConnecting(); }, 60));
    ASSERT_EQ(requestsTo(QStringLiteral("user/friends/add")).size(), 1);
    // Looks into the body of the request itself, which proves that the right player was sent,
    // whatever the row shows.
    EXPECT_EQ(requestsTo(QStringLiteral("user/friends/add")).last().value(QStringLiteral("body")).toObject().value(QStringLiteral("muid")).toString(), kFriendMuid);
    EXPECT_TRUE(friends->friends().first()->isFollowing());
    wait(0.5);
    snap(QStringLiteral("friends-followed"));
    tapWhenReady(friends->buttonClose(), "the popup's close button");
    // Closing fades the popup out, so it is its alpha that is watched, as for the opening.
    ASSERT_TRUE(advanceUntil([&] { return friends->view()->alpha() < 0.01; }, 3));

    // The friends tab lists the friend.
    ASSERT_NO_FATAL_FAILURE(showList(points->buttonFriends(), points->leaderboardTableViewControllerFriends(), "the friends tab"));
    {
        LeaderboardTableViewController *list = points->leaderboardTableViewControllerFriends();
        // Besides the loaded flag this asks for the entries themselves, which must exist before
        // the table's rows are looked at.
        ASSERT_TRUE(advanceUntil([&] { return list->isWebDataLoaded() && list->leaderboardEntries(); }, 60));
        QStringList names;
        const int rows = list->tableView()->numberOfRowsInSection(0);
        // Reads the names from the cells, so the check covers what the learner sees and not only
        // the data. Rows for which the table gives no cell are passed over, so the friend has to
        // be among the rows that have one.
        for (int at = 0; at < rows; ++at)
            if (const auto *cell = qobject_cast<LeaderboardTableViewCell *>(list->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(at, 0))))
                names << cell->labelUserName()->text();
        EXPECT_TRUE(names.contains(kFriendName)) << names.join(QStringLiteral(", ")).toStdString();
    }
    snap(QStringLiteral("leaderboard-friends"));

    // ---- Settings, from the statistics tab's settings button.
    ASSERT_NO_FATAL_FAILURE(selectTab(kStatisticsTab));
    // A screen of `Screen` presented on top and its entrance ended.
    const auto presented = [&](auto *type, const char *what) {
        using Screen = std::remove_pointer_t<decltype(type)>;
        // The argument is a null pointer that is never read; it only tells the lambda which screen
        // class to look for. EXPECT is used because a lambda that returns a value cannot contain a
        // fatal assertion, so callers assert the returned pointer themselves.
        Screen *screen = nullptr;
        EXPECT_TRUE(advanceUntil([&] { screen = dynamic_cast<Screen *>(topScreen()); return screen && screen->isVisible(); }, 5))
            << what << ": " << chain().toStdString();
        wait(0.6);
        return screen;
    };
    // Taps the row of a settings list (scrolled to first by the learner's drag when below the fold).
    const auto tapRow = [&](kit::TableView *table, kit::IndexPath path, const char *what) {
        // A null cell means that the row is not on show yet. Each drag moves the list on by half
        // its height, and five drags, about two and a half heights, are the limit.
        for (int drags = 0; drags < 5 && !table->cellForRowAtIndexPath(path); ++drags) {
            driver().drag(table, QSizeF(0, -table->bounds().height() / 2));
            wait(1);
        }
        // Asked for again because the loop may have ended on its limit, in which case the
        // assertion names the missing row.
        kit::TableViewCell *cell = table->cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell) << what;
        tapWhenReady(cell, what);
    };
    const auto tapSettingsButton = [&] {
        tapWhenReady(statistics->buttonSettings(), "the settings button");
    };
    ASSERT_NO_FATAL_FAILURE(tapSettingsButton());
    SettingsViewController *settings = presented(static_cast<SettingsViewController *>(nullptr), "the settings");
    ASSERT_TRUE(settings);
    snap(QStringLiteral("settings"));

    // The reminder time: the minute wheel turned two rows on, stored and rescheduled.
    ASSERT_NO_FATAL_FAILURE(tapRow(settings->tableViewContent(), kit::IndexPath{SettingsViewController::GeneralSection, 1}, "the reminders row"));
    NotificationsViewController *reminders = presented(static_cast<NotificationsViewController *>(nullptr), "the reminders");
    ASSERT_TRUE(reminders);
    // With the reminders already on, no permission alert is expected and the block is skipped; the
    // picker is then used as it stands.
    if (!reminders->switchNotificationsState()->isOn()) {
        tapWhenReady(reminders->switchNotificationsState(), "the reminders switch");
        // The app asks first; the learner accepts.
        ASSERT_TRUE(advanceUntil([&] { return !alerts().empty(); }, 2)) << "the reminders' permission alert";
        const auto alert = alerts().back();
        // The accept button is found by its localized title and not by its position. The index
        // stays -1 when no title matches, which the assertion below catches.
        int accept = -1;
        for (int index = 0; index < alert->numberOfButtons(); ++index)
            if (alert->buttonTitleAtIndex(index) == MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_ACCEPT")))
                accept = index;
        ASSERT_GE(accept, 0);
        snap(QStringLiteral("reminders-permission"));
        tapWhenReady(alert->buttonView(accept), "the permission alert's accept button");
        ASSERT_TRUE(advanceUntil([&] { return reminders->switchNotificationsState()->isOn() && touchable(reminders->datePickerNotificationsTime()); }, 3));
        wait(0.5);
    }
    // Read only after the reminders are on, and right before the wheel is turned, so that the turn
    // is the only change between the two readings.
    const QTime before = Util::getLocalNotificationsTime().time();
    {
        kit::DatePicker *picker = reminders->datePickerNotificationsTime();
        // Wheel 1 is the one with the minutes. Its rectangle is converted to window coordinates
        // because the drag below is given as two points, not as a view.
        const QRectF minutes = picker->convertRect(picker->wheelRect(1), nullptr);
        // Dragging up by two row heights turns the wheel two rows forward, which is two minutes.
        driver().drag(minutes.center(), minutes.center() - QPointF(0, 2 * kit::DatePicker::kRowHeight));
        wait(1);
    }
    const QDateTime picked = Util::getLocalNotificationsTime();
    // The minutes wrap around without touching the hour: 19:30 becomes 19:32, and 19:59 becomes
    // 19:01, not 20:01.
    EXPECT_EQ(picked.time(), QTime(before.hour(), (before.minute() + 2) % 60));
    {
        const QList<kit::LocalNotification> scheduled = kit::LocalNotificationCenter::shared().scheduled();
        // Exactly one reminder may be scheduled, so the new time has to replace the old reminder
        // and not add a second one.
        ASSERT_EQ(scheduled.size(), 1);
        EXPECT_EQ(scheduled.first().fireDate.time(), picked.time());
        // The first reminder falls on tomorrow because the daily lesson was finished earlier in
        // this walk; from then on it repeats daily.
        EXPECT_EQ(scheduled.first().fireDate.date(), today.addDays(1)) << "today's daily lesson is done";
        EXPECT_EQ(scheduled.first().repeatInterval, kit::LocalNotification::Repeat::Daily);
    }
    snap(QStringLiteral("reminder-time"));
    tapWhenReady(reminders->buttonBack(), "the reminders' back button");
    // The same helper serves the way back: it waits until the settings are on top and visible
    // again, so the next row is not tapped during the transition.
    ASSERT_TRUE(presented(static_cast<SettingsViewController *>(nullptr), "back to the settings"));

    // The about screen: the licence text from the local server.
    ASSERT_NO_FATAL_FAILURE(tapRow(settings->tableViewContent(), kit::IndexPath{SettingsViewController::OtherSection, SettingsViewController::AboutRow}, "the about row"));
    AboutViewController *about = presented(static_cast<AboutViewController *>(nullptr), "the about screen");
    ASSERT_TRUE(about);
    snap(QStringLiteral("about"));
    ASSERT_NO_FATAL_FAILURE(tapRow(about->tableView(), kit::IndexPath{0, 0}, "the licence row"));
    NuanceEULAViewController *licence = presented(static_cast<NuanceEULAViewController *>(nullptr), "the licence");
    ASSERT_TRUE(licence);
    // The text arrives from the server after the screen has opened, so the walk waits for it to be
    // filled before looking for the licence's heading.
    ASSERT_TRUE(advanceUntil([&] { return !licence->webViewEULA()->text().isEmpty(); }, 60));
    EXPECT_TRUE(licence->webViewEULA()->text().contains(QStringLiteral("SPEECH RECOGNITION LICENCE"))) << licence->webViewEULA()->text().toStdString();
    wait(0.5);
    snap(QStringLiteral("licence"));
    tapWhenReady(licence->buttonClose(), "the licence's close button");
    ASSERT_TRUE(presented(static_cast<AboutViewController *>(nullptr), "back to the about screen"));
    tapWhenReady(about->btnClose(), "the about screen's close button");
    ASSERT_TRUE(presented(static_cast<SettingsViewController *>(nullptr), "back to the settings"));

    // The target language: German from the language screen's drop-down; the home screen follows.
    const QImage englishFlag = main->imageViewTargetFlag()->image().pixels();
    ASSERT_NO_FATAL_FAILURE(tapRow(settings->tableViewContent(), kit::IndexPath{SettingsViewController::GeneralSection, 0}, "the language row"));
    ChooseLangViewController *language = presented(static_cast<ChooseLangViewController *>(nullptr), "the language screen");
    ASSERT_TRUE(language);
    LanguageSettingsViewController *dropdowns = language->languageSettingsViewController();
    tapWhenReady(dropdowns->targetLanguageDropdownButton(), "the target language drop-down");
    AKLookupsListViewController *list = dropdowns->targetLanguageDropdownList();
    // The list counts as open once its view is loaded and placed in a parent view; before that
    // there are no rows to tap.
    ASSERT_TRUE(advanceUntil([&] { return list && list->isViewLoaded() && list->view()->superview(); }, 2));
    wait(0.5);
    {
        int germanRow = -1;
        // Finds the row by language id, so neither the order of the list nor the wording of its
        // entries matters. A row of -1 means that German is not offered.
        for (int index = 0; index < list->items().size(); ++index)
            if (list->items()[index]->lookupId() == kGerman)
                germanRow = index;
        ASSERT_GE(germanRow, 0);
        snap(QStringLiteral("target-languages"));
        ASSERT_NO_FATAL_FAILURE(tapRow(list->tableView(), kit::IndexPath::forRow(germanRow, 0), "German in the list"));
    }
    // The choice takes effect when the row is tapped, before the language screen is closed.
    ASSERT_TRUE(advanceUntil([&] { return MultiLang::getTargetLanguage() == kGerman; }, 3));
    wait(1);
    snap(QStringLiteral("language-german"));
    tapWhenReady(language->buttonClose(), "the language screen's close button");
    ASSERT_TRUE(presented(static_cast<SettingsViewController *>(nullptr), "back to the settings"));
    tapWhenReady(settings->buttonBack(), "the settings' back button");
    // Leaving the settings has to bring back the statistics tab they were opened from, and that
    // tab must be selected again before the next one is chosen.
    ASSERT_TRUE(advanceUntil([&] { return topScreen() != settings && statistics->isSelected(); }, 5)) << chain().toStdString();
    ASSERT_NO_FATAL_FAILURE(selectTab(kCategoriesTab));
    wait(1);
    EXPECT_NE(main->imageViewTargetFlag()->image().pixels(), englishFlag) << "the home screen shows German's flag";
    // The category list must not be left empty by the switch, since the home screen now shows
    // another language's content.
    EXPECT_FALSE(main->categoryList().isEmpty());
    snap(QStringLiteral("home-german"));

    // And back to English through the home screen's flag: the switcher's card of English.
    tapWhenReady(main->viewChooseLanguageButton(), "the home screen's flag");
    QuickLanguageSelectViewController *switcher = nullptr;
    ASSERT_TRUE(advanceUntil([&] { switcher = main->quickLanguageSelectViewController(); return switcher && switcher->view()->alpha() > 0.99; }, 3));
    wait(0.5);
    snap(QStringLiteral("language-switcher"));
    LanguageInfoView *englishCard = nullptr;
    // The card is recognised by the language of its profile. The switch to German has just been
    // made, so English has to be offered as a language used before.
    for (LanguageInfoView *card : switcher->languageInfoViews())
        if (card->profile().targetLanguage() == kEnglish)
            englishCard = card;
    ASSERT_TRUE(englishCard) << "English is among the recent languages";
    tapWhenReady(englishCard, "English's card");
    // Waits for both results of the tap, the changed language and the faded-out switcher, so that
    // the flag is compared on an uncovered home screen.
    ASSERT_TRUE(advanceUntil([&] { return MultiLang::getTargetLanguage() == kEnglish && switcher->view()->alpha() < 0.01; }, 3));
    wait(1);
    EXPECT_EQ(main->imageViewTargetFlag()->image().pixels(), englishFlag) << "the home screen shows English's flag again";
    snap(QStringLiteral("home-english"));

    // ---- Back home.
    ASSERT_NO_FATAL_FAILURE(selectTab(kCategoriesTab));
    // Leaves the home screen with nothing above it, so that whatever follows in the walk can start
    // from there.
    EXPECT_TRUE(homeAlone()) << chain().toStdString();
}


} // namespace walk
