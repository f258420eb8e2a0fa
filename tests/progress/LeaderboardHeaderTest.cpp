// The header above a leaderboard list: the months from May 2016 to now and then all time (or the
// target language and all languages in the friends list), stepped by its buttons and by swipes on
// the list; the buttons' states, the label texts and the time left; the push of the list that
// empties it until the new period's answer arrives.
#include "LeaderboardTableTestSupport.h"

#include "kit/animation/Transition.h"
#include "kit/controls/Button.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"

using namespace leaderboardtabletest;

namespace {

// What the right button shows.
enum class Right { AllTime, AllLanguages, Arrow };

// One case of the header: the clock and the steps go in, and the remaining fields are what the
// header must show after the last step. States passed on the way are not compared, so a middle
// state needs a row of its own with fewer steps.
struct HeaderRow
{
    const char *name;
    // The kind of list handed to open(): 0 friends, 1 the learner's country, 2 global, 3
    // countries. It is not the points or streak type that setLeaderboardType() takes.
    int type;
    QDateTime now;
    // 'L' and 'R' tap the left and right buttons; '<' swipes the list to the right (a step back),
    // '>' to the left (a step forward).
    const char *steps;
    // Counted from 1, while the table counts its months from 0. Not compared for the friends list.
    int visibleMonth; // 1 January
    int visibleYear;
    // In the friends list this stands for all languages instead of all time.
    bool allTime;
    bool leftOn;      // the left button enabled and a swipe to the right allowed
    bool rightOn;
    Right right;
    // The period before, the one shown and the one after, from left to right. At an end of the
    // range a neighbour may repeat the shown one, as in "DECEMBER", "ALL TIME", "ALL TIME".
    QStringList labels;
    bool timeLeftShown;
};

class LeaderboardHeaderSteps : public LeaderboardTableTest, public ::testing::WithParamInterface<HeaderRow>
{
};

TEST_P(LeaderboardHeaderSteps, FollowsTheStatesOfItsTable)
{
    const HeaderRow &row = GetParam();
    // The clock is set before the list opens, because the month the header starts on and the place
    // of all time both follow from it.
    setNow(row.now);
    open(row.type);
    kit::testing::Driver driver(*window_);
    // An empty string takes no step, so the checks below then see the header just as it opened.
    for (const char *step = row.steps; *step; ++step) {
        switch (*step) {
        case 'L':
            driver.tap(table_->buttonLeft());
            break;
        case 'R':
            driver.tap(table_->buttonRight());
            break;
        case '<':
            // The list follows the finger: moving it to the right brings in the earlier period
            // from the left.
            driver.swipe(table_->viewWrapperTableView(), kit::testing::Driver::Direction::Right);
            break;
        // Every character other than 'L', 'R' and '<' ends up here; the rows write it as '>'.
        default:
            driver.swipe(table_->viewWrapperTableView(), kit::testing::Driver::Direction::Left);
            break;
        }
        // Run after the last step too, so both the next step and the checks below meet a finished
        // one.
        finishStep();
    }

    // The friends list steps between languages, so the month and year in its rows are fillers that
    // are not looked at.
    if (row.type != 0) {
        EXPECT_EQ(table_->currentVisibleMonthIndex() + 1, row.visibleMonth);
        EXPECT_EQ(table_->currentVisibleYear(), row.visibleYear);
    }
    EXPECT_EQ(table_->isOnAllTime(), row.allTime);
    // One expected value serves both the swipe and the button of a side: the two must be allowed
    // or refused together.
    EXPECT_EQ(table_->canScrollToLeft(), row.leftOn);
    EXPECT_EQ(table_->canScrollToRight(), row.rightOn);
    EXPECT_EQ(table_->buttonLeft()->isEnabled(), row.leftOn);
    EXPECT_EQ(table_->buttonRight()->isEnabled(), row.rightOn);
    kit::Button *right = table_->buttonRight();
    switch (row.right) {
    case Right::AllTime:
        EXPECT_EQ(right->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QStringLiteral("LEADERBOARD_ALL_TIME")));
        // Title and picture exclude each other on this button: a title needs the picture gone, and
        // the arrow needs the title empty.
        EXPECT_TRUE(right->imageForState(kit::Control::Normal).isNull());
        break;
    case Right::AllLanguages:
        EXPECT_EQ(right->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QStringLiteral("LEADERBOARD_ALL_LANGUAGES")));
        break;
    case Right::Arrow:
        EXPECT_TRUE(right->titleForState(kit::Control::Normal).isEmpty());
        // Checked apart from the comparison below, which two missing pictures could also pass.
        EXPECT_FALSE(table_->imageArrowFlipped().isNull());
        EXPECT_EQ(right->imageForState(kit::Control::Normal), table_->imageArrowFlipped());
        break;
    }
    const QStringList labels{table_->labelCentral1()->text(), table_->labelCentral2()->text(), table_->labelCentral3()->text()};
    EXPECT_EQ(labels, row.labels);
    // The time left is shown and hidden through its opacity, so isHidden() would not tell the two
    // states apart.
    EXPECT_DOUBLE_EQ(table_->viewWrapperTimeLeft()->alpha(), row.timeLeftShown ? 1 : 0);
}

// A single step back from here crosses into the previous year.
const QDateTime kJanuary(QDate(2026, 1, 15), QTime(10, 0));
// All time is kept as the month after today's, so from December it lands on January of the next
// year.
const QDateTime kDecember(QDate(2026, 12, 10), QTime(10, 0));
const QDateTime kMarch(QDate(2026, 3, 2), QTime(9, 0));
// One step away from May 2016, the first month, so a second step back has to be refused.
const QDateTime kJune2016(QDate(2016, 6, 10), QTime(10, 0));
const QDateTime kMay2016(QDate(2016, 5, 20), QTime(10, 0));

// The labels of the learner's country list while no learner is registered, hence the unknown
// region. "MARCH" gives "KOREAN - MARCH - UNKNOWN REGION".
QStringList countryLabels(const char *a, const char *b, const char *c)
{
    QStringList labels;
    for (const char *month : {a, b, c})
        labels << QStringLiteral("KOREAN - %1 - UNKNOWN REGION").arg(QLatin1String(month));
    return labels;
}

// Some paths traced: "<<>" from March goes February, January, February. "L<L" from June 2016
// reaches May with the first tap, and the swipe and second tap change nothing. "LR<" goes May,
// June, May, which shows that stepping forward allows the swipe back again. "R" from March 2026 is
// all time and reads as April 2026.
INSTANTIATE_TEST_SUITE_P(
    Months, LeaderboardHeaderSteps,
    ::testing::Values(
        HeaderRow{"current_month", 1, kMarch, "", 3, 2026, false, true, true, Right::AllTime,
                  countryLabels("FEBRUARY", "MARCH", "ALL TIME"), true},
        HeaderRow{"january_back_to_december", 1, kJanuary, "L", 12, 2025, false, true, true, Right::Arrow,
                  countryLabels("NOVEMBER", "DECEMBER", "JANUARY"), false},
        HeaderRow{"january_back_and_forward_again", 1, kJanuary, "LR", 1, 2026, false, true, true, Right::AllTime,
                  countryLabels("DECEMBER", "JANUARY", "ALL TIME"), true},
        HeaderRow{"december_forward_to_all_time", 1, kDecember, "R", 1, 2027, true, true, false, Right::AllTime,
                  countryLabels("DECEMBER", "ALL TIME", "ALL TIME"), false},
        HeaderRow{"december_all_time_and_back", 1, kDecember, "RL", 12, 2026, false, true, true, Right::AllTime,
                  countryLabels("NOVEMBER", "DECEMBER", "ALL TIME"), true},
        HeaderRow{"left_swipe_on_all_time_does_nothing", 1, kDecember, "R>", 1, 2027, true, true, false, Right::AllTime,
                  countryLabels("DECEMBER", "ALL TIME", "ALL TIME"), false},
        HeaderRow{"swipes_step_like_the_buttons", 1, kMarch, "<<>", 2, 2026, false, true, true, Right::Arrow,
                  countryLabels("JANUARY", "FEBRUARY", "MARCH"), false},
        HeaderRow{"may_2016_stops_the_steps_back", 1, kJune2016, "L<L", 5, 2016, false, false, true, Right::Arrow,
                  countryLabels("APRIL", "MAY", "JUNE"), false},
        HeaderRow{"forward_from_may_2016_allows_swiping_back", 1, kJune2016, "LR<", 5, 2016, false, false, true, Right::Arrow,
                  countryLabels("APRIL", "MAY", "JUNE"), false},
        HeaderRow{"today_in_may_2016", 1, kMay2016, "", 5, 2016, false, false, true, Right::AllTime,
                  countryLabels("APRIL", "MAY", "ALL TIME"), true},
        HeaderRow{"global_earlier_month", 2, kMarch, "L", 2, 2026, false, true, true, Right::Arrow,
                  {"KOREAN - JANUARY - GLOBAL", "KOREAN - FEBRUARY - GLOBAL", "KOREAN - MARCH - GLOBAL"}, false},
        HeaderRow{"countries_have_no_country_part", 3, kMarch, "", 3, 2026, false, true, true, Right::AllTime,
                  {"KOREAN - FEBRUARY", "KOREAN - MARCH", "KOREAN - ALL TIME"}, true},
        HeaderRow{"countries_all_time", 3, kMarch, "R", 4, 2026, true, true, false, Right::AllTime,
                  {"KOREAN - MARCH", "KOREAN - ALL TIME", "KOREAN - ALL TIME"}, false}),
    [](const auto &row) { return std::string(row.param.name); });

// The target language is the first of two states, so the label before it repeats it.
const QStringList kFriendsTarget{"KOREAN - FRIENDS", "KOREAN - FRIENDS", "ALL LANGUAGES - FRIENDS"};
const QStringList kFriendsAll{"KOREAN - FRIENDS", "ALL LANGUAGES - FRIENDS", "ALL LANGUAGES - FRIENDS"};

// With two states, one step right turns the left side on and the right side off, and the button
// keeps its all languages title in both.
INSTANTIATE_TEST_SUITE_P(
    Friends, LeaderboardHeaderSteps,
    ::testing::Values(HeaderRow{"target_language", 0, kMarch, "", 3, 2026, false, false, true, Right::AllLanguages, kFriendsTarget, false},
                      HeaderRow{"all_languages", 0, kMarch, "R", 3, 2026, true, true, false, Right::AllLanguages, kFriendsAll, false},
                      HeaderRow{"all_languages_and_back", 0, kMarch, "RL", 3, 2026, false, false, true, Right::AllLanguages, kFriendsTarget, false},
                      HeaderRow{"right_swipe_on_the_target_language_does_nothing", 0, kMarch, "<", 3, 2026, false, false, true,
                                Right::AllLanguages, kFriendsTarget, false},
                      HeaderRow{"swipe_to_all_languages", 0, kMarch, ">", 3, 2026, true, true, false, Right::AllLanguages, kFriendsAll, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardTableTest, TimeLeftCountsToTheFirstDayOfNextMonth)
{
    setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    open(1);
    // From 2 March 9:00, 29 days lead to 31 March 9:00 and 15 more hours to midnight, when April
    // starts.
    EXPECT_EQ(table_->labelTimeLeft()->text(), QStringLiteral("29d 15h 0m"));
    EXPECT_DOUBLE_EQ(table_->viewWrapperTimeLeft()->alpha(), 1);
    open(0);
    EXPECT_DOUBLE_EQ(table_->viewWrapperTimeLeft()->alpha(), 0) << "the friends list has no months";
}

TEST_F(LeaderboardTableTest, TheLabelsOfTheLearnersCountryNameIt)
{
    setNow(kMarch);
    registerLearner(QStringLiteral("DE"));
    open(1);
    const QString country = MultiLang::localizedStringForKey(QStringLiteral("COUNTRY_DE")).toUpper();
    // Were the text missing and the key returned in its place, the label could carry the same key
    // and the next check would prove nothing.
    ASSERT_NE(country, QStringLiteral("COUNTRY_DE"));
    EXPECT_EQ(table_->labelCentral2()->text(), QStringLiteral("KOREAN - MARCH - %1").arg(country));
}

TEST_F(LeaderboardTableTest, AStepPushesTheRowsOutAndLoadsTheNewPeriodWhenThePushEnds)
{
    setNow(kMarch);
    registerLearner();
    open(1);
    allowAndReload();
    ASSERT_TRUE(waitForAnswer());
    // Rows must be there first, or the empty list after the step would say nothing about the push.
    ASSERT_GT(rowsShown(), 0);
    // From here on the server's record holds just what the step asks for.
    server().clearReceivedRequests();

    // Called directly and without finishStep(), so the push can be examined while it is still
    // running.
    table_->buttonLeftTapped();
    const std::shared_ptr<kit::Animation> push = table_->tableView()->layer()->animationForKey(LeaderboardTableViewController::kReloadAnimationKey);
    ASSERT_TRUE(push);
    auto *transition = dynamic_cast<kit::Transition *>(push.get());
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->type(), kit::Transition::Type::Push);
    EXPECT_EQ(transition->subtype(), kit::Transition::Subtype::FromLeft);
    EXPECT_DOUBLE_EQ(transition->duration(), 0.3);
    EXPECT_EQ(rowsShown(), 0);
    // Queued work gets its chance to run before the push has ended, so a request sent too early
    // would be caught by the next check.
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(requestsTo(QStringLiteral("leaderboard/users")).isEmpty()) << "nothing is asked before the push ends";

    // Just beyond the 0.3 seconds of the push, whose end starts the loading.
    clock_.advance(0.31);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(askedDates(), QStringList{QStringLiteral("2026-02")});
    EXPECT_GT(rowsShown(), 0);

    table_->buttonRightTapped();
    const std::shared_ptr<kit::Animation> forward = table_->tableView()->layer()->animationForKey(LeaderboardTableViewController::kReloadAnimationKey);
    ASSERT_TRUE(forward);
    EXPECT_EQ(dynamic_cast<kit::Transition *>(forward.get())->subtype(), kit::Transition::Subtype::FromRight);
}

TEST_F(LeaderboardTableTest, TheStreakTypeHidesTheRightButton)
{
    setNow(kMarch);
    open(1);
    EXPECT_FALSE(table_->buttonRight()->isHidden());
    // Type 1 is the streak here; the list stays the country list it was opened as.
    table_->setLeaderboardType(1);
    EXPECT_TRUE(table_->buttonRight()->isHidden());
    // The streak container still steps its lists to all time through the hidden button.
    table_->buttonRight()->sendActionsForControlEvents(kit::Control::TouchUpInside);
    finishStep();
    EXPECT_TRUE(table_->isOnAllTime());
    EXPECT_FALSE(table_->getCurrentLeaderboardFilter().date());
    EXPECT_EQ(table_->getCurrentLeaderboardFilter().type(), 1);
    // A second event on all time steps nowhere: the months stay one after today's.
    table_->buttonRight()->sendActionsForControlEvents(kit::Control::TouchUpInside);
    finishStep();
    EXPECT_TRUE(table_->isOnAllTime());
    // Index 3 is April. A second step would have moved it to 4.
    EXPECT_EQ(table_->currentVisibleMonthIndex(), 3);
    EXPECT_EQ(table_->currentVisibleYear(), 2026);
    table_->buttonLeftTapped();
    finishStep();
    EXPECT_FALSE(table_->isOnAllTime());
    // A month is filtered by its first day. A filter without a date compares unequal, so this also
    // proves that leaving all time brought the date back.
    EXPECT_TRUE(table_->getCurrentLeaderboardFilter().date() == QDate(2026, 3, 1));
}

} // namespace
