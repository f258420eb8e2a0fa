// One leaderboard list against the local server: the filter each table and period asks for,
// loading only when the owner allows it, outdated answers dropped, the compact selection of the
// result screens, silent failures, the rows' look and the profile popups opened from them;
// screenshots on every device class (set ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "LeaderboardTableTestSupport.h"
#include "support/Devices.h"

#include "progress/views/LeaderboardTableViewCell.h"

#include "kit/controls/Button.h"
#include "kit/scrolling/TableViewCell.h"

using namespace leaderboardtabletest;

namespace {

// Fixed "now" for the tests that open a list: one step back from it is 2026-02 and two are
// 2026-01, whatever the real day. Those tests set this clock, open a table, do any header steps,
// and allow loading where rows are wanted. They then wait for the answer before reading the table.
// The clock is virtual, so animations move on when a test advances it and replies come in during
// the waits. The parameter tables hold the expected values, and their test bodies run the same
// steps for each row.
const QDateTime kMarch2026(QDate(2026, 3, 2), QTime(9, 0));

// ---- The filter ----------------------------------------------------------------------------------

struct FilterRow
{
    // Becomes part of the test's name through the lambda at the end of the suite, so it must be
    // unique there and hold just letters, digits and underscores.
    const char *name;
    // Table type as settingsFor() takes it: 0 friends, 1 players of the country, 2 players
    // worldwide, 3 countries.
    int type;
    // Header steps before the filter is read: 'L' back, 'R' forward.
    const char *steps;
    int category;
    // 0 friends, 1 country, 2 global; the countries table has the global scope too and differs
    // from the global players by its category, 1 instead of 0.
    int scope;
    // 0 asks for all languages, which among these rows happens just in the second period of the
    // friends table.
    int targetLanguage;
    // First day of the month asked for; empty for all time and for the friends table, whose two
    // periods differ in language and not in date.
    std::optional<QDate> date;
};

class LeaderboardFilterTable : public LeaderboardTableTest, public ::testing::WithParamInterface<FilterRow>
{
};

// The filter comes from the table's settings and header position alone: loading is never allowed
// here and no answer is awaited.
TEST_P(LeaderboardFilterTable, AsksForTheTablesSettingsAndPeriod)
{
    const FilterRow &row = GetParam();
    setNow(kMarch2026);
    open(row.type);
    // Walks the string up to its terminating null, so "" leaves the table on the period it opened
    // with. "LLL" from March 2026 passes February and January and ends on 2025-12-01, across the
    // year's end.
    for (const char *step = row.steps; *step; ++step) {
        if (*step == 'L')
            table_->buttonLeftTapped();
        else
            table_->buttonRightTapped();
        // Each slide and push ends before the next tap, so a step never starts in the middle of
        // another.
        finishStep();
    }
    const LeaderboardFilter filter = table_->getCurrentLeaderboardFilter();
    EXPECT_EQ(filter.category(), row.category);
    EXPECT_EQ(filter.scope(), row.scope);
    // The same for all rows, because open() gives each table leaderboard type 0.
    EXPECT_EQ(filter.type(), 0);
    EXPECT_EQ(filter.targetLanguage(), row.targetLanguage);
    // Compares optionals: an expected empty date matches only an empty one, so an all-time filter
    // that still carried a month would fail.
    EXPECT_EQ(filter.date(), row.date);
}

// The "RL" rows check that stepping back from the last period restores the first one's language or
// month. The all-time rows check that dropping the date leaves the language in place.
INSTANTIATE_TEST_SUITE_P(
    Rows, LeaderboardFilterTable,
    ::testing::Values(FilterRow{"friends_in_the_target_language", 0, "", 0, 0, LanguageTable::kKorean, std::nullopt},
                      FilterRow{"friends_in_all_languages", 0, "R", 0, 0, 0, std::nullopt},
                      FilterRow{"friends_back_to_the_target_language", 0, "RL", 0, 0, LanguageTable::kKorean, std::nullopt},
                      FilterRow{"country_this_month", 1, "", 0, 1, LanguageTable::kKorean, QDate(2026, 3, 1)},
                      FilterRow{"country_last_year", 1, "LLL", 0, 1, LanguageTable::kKorean, QDate(2025, 12, 1)},
                      FilterRow{"country_all_time_keeps_the_language", 1, "R", 0, 1, LanguageTable::kKorean, std::nullopt},
                      FilterRow{"global_earlier_month", 2, "L", 0, 2, LanguageTable::kKorean, QDate(2026, 2, 1)},
                      FilterRow{"global_all_time_keeps_the_language", 2, "R", 0, 2, LanguageTable::kKorean, std::nullopt},
                      FilterRow{"countries_this_month", 3, "", 1, 2, LanguageTable::kKorean, QDate(2026, 3, 1)},
                      FilterRow{"countries_all_time", 3, "R", 1, 2, LanguageTable::kKorean, std::nullopt},
                      FilterRow{"country_all_time_and_back", 1, "RL", 0, 1, LanguageTable::kKorean, QDate(2026, 3, 1)}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Loading -------------------------------------------------------------------------------------

struct PermissionRow
{
    const char *name;
    bool allowed;
    int requests; // to leaderboard/users after a reload, another reload and two steps
};

class LeaderboardPermission : public LeaderboardTableTest, public ::testing::WithParamInterface<PermissionRow>
{
};

// Both rows run the same reloads and steps; the permission flag alone decides whether they reach
// the server.
TEST_P(LeaderboardPermission, LoadsOnlyWhenTheOwnerAllows)
{
    const PermissionRow &row = GetParam();
    setNow(kMarch2026);
    registerLearner();
    open(1);
    table_->setCanLoadDataFromWeb(row.allowed);
    // Appearing again never loads by itself.
    table_->viewWillAppear(false);
    table_->viewDidAppear(false);
    table_->reloadTableData();
    // Each action's request is over before the next action starts, so the count at the end does
    // not depend on overlapping loads.
    ASSERT_TRUE(waitForPendingWork(clock_));
    table_->reloadTableData();
    ASSERT_TRUE(waitForPendingWork(clock_));
    table_->buttonLeftTapped();
    finishStep();
    ASSERT_TRUE(waitForPendingWork(clock_));
    table_->buttonRightTapped();
    finishStep();
    // Without permission the loaded flag stays false, so waiting for it would fail the test; that
    // case just drains the pending work.
    if (row.allowed) {
        ASSERT_TRUE(waitForAnswer());
    }
    ASSERT_TRUE(waitForPendingWork(clock_));

    // The 4 of the allowed case are two reloads, the step to February and the step back to March.
    // The two appearance calls would show up here as extra requests.
    EXPECT_EQ(requestsTo(QStringLiteral("leaderboard/users")).size(), row.requests);
    EXPECT_EQ(table_->isWebDataLoaded(), row.allowed);
    EXPECT_EQ(rowsShown() > 0, row.allowed);
    // Holds for both rows: a list that may not load must not be left with a spinning indicator
    // after its reloads and steps.
    EXPECT_FALSE(table_->indicatorLoading()->isAnimating());
}

INSTANTIATE_TEST_SUITE_P(Rows, LeaderboardPermission,
                         ::testing::Values(PermissionRow{"never_allowed", false, 0}, PermissionRow{"allowed", true, 4}),
                         [](const auto &row) { return std::string(row.param.name); });

// Covers an answer that arrives while the next push is still running, when the table has already
// moved on to another period but has not yet asked for it.
TEST_F(LeaderboardTableTest, TwoQuickPeriodSwitchesShowOnlyTheSecondPeriodsRows)
{
    setNow(kMarch2026);
    registerLearner();
    open(1);
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(datesShown(), QSet<QString>{QStringLiteral("2026-03")});

    // February's request goes out when its push ends; January is chosen before its answer comes.
    table_->buttonLeftTapped();
    EXPECT_EQ(rowsShown(), 0) << "the old rows push out at once";
    // The end of the push is what sends February's request, so the next tap finds that request
    // already on its way.
    finishStep();
    table_->buttonLeftTapped();
    ASSERT_TRUE(waitForPendingWork(clock_));
    // January is missing because its push has not ended yet. February's presence shows that a real
    // answer was dropped, not that none was asked for.
    EXPECT_EQ(askedDates(), (QStringList{QStringLiteral("2026-03"), QStringLiteral("2026-02")}));
    // The entries are absent here, which is not the same as a loaded list with no rows.
    EXPECT_FALSE(table_->leaderboardEntries()) << "February's answer is dropped";
    EXPECT_FALSE(table_->isWebDataLoaded());
    EXPECT_EQ(rowsShown(), 0);
    EXPECT_TRUE(table_->indicatorLoading()->isAnimating()) << "January's answer is still to come";

    // Ending January's push sends its request; the wait that follows would otherwise have no
    // answer to wait for.
    finishStep();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(askedDates().last(), QStringLiteral("2026-01"));
    EXPECT_EQ(datesShown(), QSet<QString>{QStringLiteral("2026-01")});
    EXPECT_GT(rowsShown(), 0);
    EXPECT_FALSE(table_->indicatorLoading()->isAnimating());
}

// The other order of the same race: here the newer period's rows are already on screen when the
// older answer comes in.
TEST_F(LeaderboardTableTest, AnOutdatedAnswerArrivingLastIsDroppedToo)
{
    setNow(kMarch2026);
    registerLearner();
    open(2);
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());

    // February's reply is held back until after January's rows are shown.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/leaderboard/users"), QStringLiteral("slow-body"), 1,
                                  QJsonObject{{QStringLiteral("duration_ms"), 600}}));
    table_->buttonLeftTapped();
    finishStep();
    table_->buttonLeftTapped();
    finishStep();
    // February's answer is still held back, so the one that sets the loaded flag is January's.
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(datesShown(), QSet<QString>{QStringLiteral("2026-01")});
    // Lets February's delayed reply arrive, so that the second look at the dates happens after it
    // and not before.
    ASSERT_TRUE(waitForPendingWork(clock_));
    // March, February and January: the step to February did send a request, so there was a late
    // answer to drop.
    EXPECT_EQ(askedDates().size(), 3);
    EXPECT_EQ(datesShown(), QSet<QString>{QStringLiteral("2026-01")});
}

struct FailureRow
{
    const char *name;
    // Name of the fault, passed to the local server as it stands.
    const char *fault;
};

class LeaderboardFailure : public LeaderboardTableTest, public ::testing::WithParamInterface<FailureRow>
{
};

// A failed load counts as answered: the loaded flag becomes true, the indicator stops and no alert
// appears, while the entries stay absent.
TEST_P(LeaderboardFailure, LeavesAnEmptyListWithoutAMessageUntilTheNextReload)
{
    setNow(kMarch2026);
    registerLearner();
    open(1);
    // The count of 1 uses the fault up on the first load, so the reload at the end gets a normal
    // answer.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/leaderboard/users"), QLatin1String(GetParam().fault), 1));
    allowAndReload();
    EXPECT_TRUE(table_->indicatorLoading()->isAnimating());
    // Succeeds although the load failed, so the loaded flag must not be read as "there are
    // entries".
    ASSERT_TRUE(waitForAnswer());
    ASSERT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1);
    EXPECT_FALSE(table_->leaderboardEntries());
    EXPECT_EQ(rowsShown(), 0);
    EXPECT_FALSE(table_->indicatorLoading()->isAnimating());
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());

    // A plain reload is enough to recover; permission was given before the failure and is not
    // given again.
    table_->reloadTableData();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_GT(rowsShown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, LeaderboardFailure,
                         ::testing::Values(FailureRow{"server_error", "status-500"}, FailureRow{"not_json", "invalid-json"},
                                           FailureRow{"empty_reply", "empty-body"}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- The compact selection -----------------------------------------------------------------------

struct CompactRow
{
    const char *name;
    int players;
    int learnerRank; // 0: not among the rows
    // Expected ranks in the order the selection returns them.
    QList<int> shownRanks;
};

class LeaderboardCompactSelection : public LeaderboardTableTest, public ::testing::WithParamInterface<CompactRow>
{
};

// Calls the static selection directly on entries built here, with no table, window or request
// involved.
TEST_P(LeaderboardCompactSelection, ShowsTheFirstThreeAndTheLearner)
{
    const CompactRow &row = GetParam();
    QList<LeaderboardEntry> entries;
    // Ranks start at 1, so a learnerRank of 0 marks nobody, and with 0 players the loop is skipped
    // and the selection gets an empty list.
    for (int rank = 1; rank <= row.players; ++rank) {
        LeaderboardUser player;
        player.setZentraUserId(QStringLiteral("player-%1").arg(rank));
        player.setName(QStringLiteral("Player %1").arg(rank));
        player.setIsMe(rank == row.learnerRank);
        // The entry below carries just the player's object id, so the learner's mark reaches the
        // selection through the stored player. That is why the player is saved before the entry is
        // made.
        ASSERT_TRUE(player.saveObject());
        LeaderboardEntry entry;
        entry.setLeaderboardPlayerId(player.objectId());
        entry.setRank(rank);
        // Scores fall as ranks rise (9999 for rank 1, 9998 for rank 2), so both give the same
        // order.
        entry.setScore(10000 - rank);
        entries << entry;
    }
    QList<int> ranks;
    for (const LeaderboardEntry &entry : LeaderboardTableViewController::compactSelection(entries))
        ranks << entry.rank();
    EXPECT_EQ(ranks, row.shownRanks);
}

// A learner within the first four gives ranks 1 to 4; one at rank 57 takes the fourth place,
// giving 1, 2, 3, 57. With no learner among the entries the fourth place is left out, and shorter
// lists come back whole.
INSTANTIATE_TEST_SUITE_P(Rows, LeaderboardCompactSelection,
                         ::testing::Values(CompactRow{"learner_first", 60, 1, {1, 2, 3, 4}}, CompactRow{"learner_second", 60, 2, {1, 2, 3, 4}},
                                           CompactRow{"learner_fourth", 60, 4, {1, 2, 3, 4}},
                                           CompactRow{"learner_57th", 60, 57, {1, 2, 3, 57}},
                                           CompactRow{"learner_absent", 60, 0, {1, 2, 3}}, CompactRow{"two_rows_with_the_learner", 2, 2, {1, 2}},
                                           CompactRow{"no_rows", 0, 0, {}}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardTableTest, CompactStyleShowsTheLearnersRowAmongAtMostFourWithoutScrolling)
{
    setNow(kMarch2026);
    registerLearner();
    // The style is set through the callback that open() runs before the window shows the table, so
    // the first layout is already compact. No host is given, as in a result screen.
    open(1, Device::Phone, false, 260, [](LeaderboardTableViewController *table) { table->setIsLearningUnitCompleteStyle(true); });
    // Calls the step method directly, which works although the compact style hides the header's
    // buttons.
    stepToAllTime();
    EXPECT_TRUE(table_->indicatorLoading()->isAnimating()) << "before any load is allowed";
    EXPECT_TRUE(table_->buttonLeft()->isHidden());
    EXPECT_TRUE(table_->buttonRight()->isHidden());
    EXPECT_FALSE(table_->tableView()->isScrollEnabled());
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());
    ASSERT_TRUE(table_->leaderboardEntries());
    const QList<LeaderboardEntry> &shown = *table_->leaderboardEntries();
    EXPECT_GE(shown.size(), 2);
    EXPECT_LE(shown.size(), 4);
    // Exactly one row is the learner's: the selection must neither lose it nor add it a second
    // time when it is already among the first.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const LeaderboardEntry &e) { return e.isPlayerMe(); }), 1);
}

// ---- Rows ----------------------------------------------------------------------------------------

struct RowLookRow
{
    const char *name;
    Device device;
    int type;
    const char *identifier;
    // Type expected of rows that are not the learner's: 0 for players, 1 for countries.
    int cellType;
};

class LeaderboardRowLook : public LeaderboardTableTest, public ::testing::WithParamInterface<RowLookRow>
{
};

// Checks the cells really on screen against the entries at the same index, so the look and the
// order of the rows are tested together.
TEST_P(LeaderboardRowLook, StripesEvenRowsAndUsesTheDevicesRows)
{
    const RowLookRow &row = GetParam();
    setNow(kMarch2026);
    registerLearner();
    open(row.type, row.device);
    stepToAllTime();
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());
    clock_.advance(0.5);
    const QList<kit::TableViewCell *> cells = table_->tableView()->visibleCells();
    // Keeps the loop from passing on a list with no cells, and leaves rows to compare besides the
    // learner's own.
    ASSERT_GE(cells.size(), 3);
    for (kit::TableViewCell *cell : cells) {
        const std::optional<kit::IndexPath> path = table_->tableView()->indexPathForCell(cell);
        ASSERT_TRUE(path);
        EXPECT_EQ(cell->reuseIdentifier(), QLatin1String(row.identifier));
        auto *leaderboardCell = qobject_cast<LeaderboardTableViewCell *>(cell);
        ASSERT_TRUE(leaderboardCell);
        // The learner's row is left out of the stripe check, because its own look is applied over
        // the stripe.
        const bool mine = table_->leaderboardEntries()->at(path->row).isPlayerMe();
        const QColor background = cell->backgroundColor();
        if (mine) {
            // The row marks the learner's own entry (or country) after the stripe, with its own look.
            if (row.cellType == 0) {
                // In a player list the learner's row changes from type 0 to type 2; in the
                // countries list the type of the own row is not checked.
                EXPECT_EQ(leaderboardCell->type(), 2);
            }
        } else if (path->row % 2 == 0) {
            // Rows 0, 2, 4 and so on get white at alpha 15 of 255. Odd rows need just be fully
            // transparent, so their colour values are not compared.
            EXPECT_EQ(background, QColor(255, 255, 255, 15)) << path->row;
        } else {
            EXPECT_EQ(background.alpha(), 0) << path->row;
        }
        if (!mine) {
            EXPECT_EQ(leaderboardCell->type(), row.cellType);
        }
        EXPECT_EQ(leaderboardCell->leaderboardEntry().rank(), table_->leaderboardEntries()->at(path->row).rank());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LeaderboardRowLook,
                         ::testing::Values(RowLookRow{"country_players_on_a_phone", Device::Phone, 1, "LeaderboardCell", 0},
                                           RowLookRow{"global_players_on_a_pad", Device::Pad, 2, "LeaderboardCellPad", 0},
                                           RowLookRow{"countries_on_a_small_phone", Device::Phone4, 3, "LeaderboardCell", 1}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Profiles ------------------------------------------------------------------------------------

QList<ZentraUserProfileView *> popupsIn(kit::View *view)
{
    QList<ZentraUserProfileView *> popups;
    // Looks at direct children only, so a popup nested deeper would not be counted.
    for (kit::View *subview : view->subviews())
        if (auto *popup = qobject_cast<ZentraUserProfileView *>(subview))
            popups << popup;
    return popups;
}

struct TapRow
{
    const char *name;
    int type;
    // Whether the table is given a screen to open profiles over; the fixture creates the host view
    // in both cases.
    bool withHost;
    bool opens;
};

class LeaderboardRowTap : public LeaderboardTableTest, public ::testing::WithParamInterface<TapRow>
{
};

// A tap needs both a player row and a host screen to open a profile. The case that opens one then
// goes on to replace it and to close it in two ways.
TEST_P(LeaderboardRowTap, OpensAPlayersProfileOnlyOverAScreenAndNeverForCountries)
{
    const TapRow &row = GetParam();
    setNow(kMarch2026);
    registerLearner();
    open(row.type, Device::Phone, row.withHost);
    stepToAllTime();
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());
    clock_.advance(0.5);
    // Two rows, because row 0 is tapped first and row 1 is selected later to replace the popup.
    ASSERT_GE(rowsShown(), 2);
    // Forgets the requests made while loading the list, so the count below starts at the tap.
    server().clearReceivedRequests();

    kit::testing::Driver driver(*window_);
    driver.tap(table_->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(waitForPendingWork(clock_));
    // Lets the popup's fade finish; its alpha is checked for exactly 1 further down.
    clock_.advance(0.5);
    int profileRequests = 0;
    for (const QJsonValue &request : server().receivedRequests())
        profileRequests += request.toObject().value(QStringLiteral("path")).toString().startsWith(QStringLiteral("/v1/ios/user/profiles/")) ? 1 : 0;
    // Where no popup may open, no profile may be asked for either.
    EXPECT_EQ(profileRequests, row.opens ? 1 : 0);
    const QList<ZentraUserProfileView *> popups = popupsIn(host_->view());
    // Stops the test on a wrong count, so first() below is never called on an empty list.
    ASSERT_EQ(popups.size(), row.opens ? 1 : 0);
    EXPECT_EQ(table_->currentZentraUserProfileView(), row.opens ? popups.first() : nullptr);
    if (!row.opens)
        return;
    ZentraUserProfileView *first = popups.first();
    EXPECT_DOUBLE_EQ(first->alpha(), 1) << "faded in";
    // The popup reports its closing to the table, while the screen it is linked to is the host.
    EXPECT_EQ(first->delegate(), table_);
    EXPECT_EQ(first->leaderboardViewController(), host_.get());
    EXPECT_FALSE(first->zentraUser().zentraUserId().isEmpty());
    EXPECT_TRUE(driver.screenshot(screenshotPath(QStringLiteral("leaderboard-table-profile-phone"))));

    // Another row replaces the open popup once its profile arrives (the popup covers the list here,
    // so the list is told of the selection directly).
    table_->didSelectRowAtIndexPath(table_->tableView(), kit::IndexPath::forRow(1, 0));
    EXPECT_EQ(table_->currentZentraUserProfileView(), first) << "until the new profile arrives";
    // The table changes its current popup when the new profile arrives, so the change of pointer
    // marks the end of the request.
    ASSERT_TRUE(settleOn(clock_, [&] { return table_->currentZentraUserProfileView() != first; }));
    clock_.advance(0.5);
    // The old popup has left the host view by now; two would mean that replacing only stacked
    // them.
    ASSERT_EQ(popupsIn(host_->view()).size(), 1);
    ZentraUserProfileView *second = table_->currentZentraUserProfileView();
    EXPECT_NE(second->zentraUser().zentraUserId(), first->zentraUser().zentraUserId());

    // Closed by the popup itself, or by the owner leaving.
    table_->zentraUserProfileViewDidClose(second);
    // The table both takes the popup out of the host and clears its own pointer, so a later tap
    // starts afresh.
    EXPECT_TRUE(popupsIn(host_->view()).isEmpty());
    EXPECT_EQ(table_->currentZentraUserProfileView(), nullptr);
    driver.tap(table_->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(settleOn(clock_, [&] { return table_->currentZentraUserProfileView() != nullptr; }));
    // An owner that leaves must not leave a popup on the host, which would outlive the list it
    // came from.
    table_->unloadViews();
    EXPECT_TRUE(popupsIn(host_->view()).isEmpty());
    EXPECT_EQ(table_->currentZentraUserProfileView(), nullptr);
}

// The second and third rows separate the two reasons for not opening: a player list without a
// host, and a countries list that does have one.
INSTANTIATE_TEST_SUITE_P(Rows, LeaderboardRowTap,
                         ::testing::Values(TapRow{"country_list_on_the_leaderboard_screen", 1, true, true},
                                           TapRow{"country_list_in_a_result_screen", 1, false, false},
                                           TapRow{"countries_list", 3, true, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// Unlike a failed list load, which stays silent, a failed profile was asked for by a tap and is
// answered with an alert.
TEST_F(LeaderboardTableTest, AFailedProfileShowsTheMessageAndNoPopup)
{
    setNow(kMarch2026);
    registerLearner();
    open(2);
    stepToAllTime();
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());
    clock_.advance(0.5);
    // The wildcard covers whichever player is in the first row, so the test needs no particular
    // id.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/profiles/*"), QStringLiteral("status-500"), 1));
    kit::testing::Driver driver(*window_);
    driver.tap(table_->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(kit::AlertView::visibleAlerts().front()->message(), MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR")));
    EXPECT_TRUE(popupsIn(host_->view()).isEmpty());
    // Alerts are listed outside the table and its window, so the test takes its own down before it
    // ends; the clock then lets the closing finish.
    kit::AlertView::visibleAlerts().front()->dismissWithClickedButtonIndex(0, false);
    clock_.advance(1);
}

// ---- Looks ---------------------------------------------------------------------------------------

class LeaderboardTableLooks : public LeaderboardTableTest, public ::testing::WithParamInterface<Device>
{
protected:
    // Names the picture after state and device, such as "countries" in
    // leaderboard-table-countries-, followed by the device's name. A failed assertion here leaves
    // this helper, and the test goes on to its next picture.
    void shoot(const QString &state)
    {
        const QString path = screenshotPath(QStringLiteral("leaderboard-table-%1-%2").arg(state, kit::Device::name(GetParam())));
        ASSERT_TRUE(kit::testing::Driver(*window_).screenshot(path));
    }
};

// Takes five pictures in one run; each waits for an answer and one more second, so no row is
// caught while sliding in.
TEST_P(LeaderboardTableLooks, CountryMonthsAllTimeCountriesAndCompact)
{
    setNow(kMarch2026);
    registerLearner();
    open(1, GetParam());
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());
    clock_.advance(1);
    EXPECT_DOUBLE_EQ(table_->viewWrapperTimeLeft()->alpha(), 1);
    shoot(QStringLiteral("country-current-month"));

    table_->buttonLeftTapped();
    finishStep();
    ASSERT_TRUE(waitForAnswer());
    clock_.advance(1);
    shoot(QStringLiteral("country-earlier-month"));

    // From February the first step returns to March and the second reaches all time. March's
    // answer is not awaited, since the second step makes it outdated.
    table_->buttonRightTapped();
    finishStep();
    table_->buttonRightTapped();
    finishStep();
    ASSERT_TRUE(waitForAnswer());
    clock_.advance(1);
    EXPECT_TRUE(table_->isOnAllTime());
    shoot(QStringLiteral("country-all-time"));

    // Opening again replaces window, host and table, so the new table has to be allowed to load
    // once more.
    open(3, GetParam());
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());
    clock_.advance(1);
    shoot(QStringLiteral("countries"));

    // The height depends on the device; being above 0, it makes open() limit the list to that
    // height and draw a coloured area behind it.
    open(1, GetParam(), false, IOUtilitiesGlobals::getValueByDeviceForPad(380, 280, 240),
         [](LeaderboardTableViewController *table) { table->setIsLearningUnitCompleteStyle(true); });
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());
    clock_.advance(1);
    shoot(QStringLiteral("compact"));
}

INSTANTIATE_TEST_SUITE_P(Devices, LeaderboardTableLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad), deviceName);

} // namespace
