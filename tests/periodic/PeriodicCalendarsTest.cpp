// The popup's calendars: the colour of a day's circle, which days can be selected, the month titles
// and weekday names from the texts, and the strip of week rings beside the month calendar (its
// weeks across a month's edge, full weeks, and following the calendar's pages).
#include "PeriodicLessonScreenTestSupport.h"

#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressSlider.h"
#include "server/Profile.h"
#include "toolkit/graphics/ColorKVXUtilities.h"

#include "kit/scrolling/ScrollView.h"
#include "kit/views/CalendarView.h"

using namespace periodicscreen;

namespace {

class PeriodicCalendars : public PeriodicScreenTest
{
protected:
    // The learner's English profile made anew at `moment`: they start learning it that day.
    static void startEnglishAt(const QDateTime &moment)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery({QStringLiteral("DELETE FROM profile WHERE target_language_id = ?"), {LanguageTable::kEnglish}}));
        setNow(moment);
        ASSERT_TRUE(Profile::profileWithLanguage(LanguageTable::kEnglish).saveObject());
    }
};

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

struct ColourCase
{
    const char *name;
    QDate day;
    bool otherMonth;
    QColor expected;
};

class DayColours : public PeriodicCalendars, public ::testing::WithParamInterface<ColourCase> {};

} // namespace

// Today is Thursday 10 December 2026; 3 December and 30 November are done; the learner started
// before the first daily lesson.
TEST_P(DayColours, FollowDoneOpenAndToday)
{
    const ColourCase &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(startEnglishAt(at(2014, 12, 1)));
    setNow(at(2026, 12, 10));
    completeDay(QDate(2026, 12, 3));
    completeDay(QDate(2026, 11, 30));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(popup_->getColorForDate(row.day, row.otherMonth, false), row.expected);
    EXPECT_EQ(popup_->getColorForDate(row.day, row.otherMonth, true), row.expected) << "the same in the week calendar";
    EXPECT_EQ(popup_->calendarCircleColorForDate(*popup_->calendar(), row.day, row.otherMonth), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, DayColours,
    ::testing::Values(ColourCase{"done", QDate(2026, 12, 3), false, KVXUtilities::getVeryDarkGreenColor()},
                      ColourCase{"done_other_month", QDate(2026, 11, 30), true, withAlpha(KVXUtilities::getVeryDarkGreenColor(), 0.4)},
                      ColourCase{"today_not_done", QDate(2026, 12, 10), false, PeriodicLessonViewController::todayCircleColor()},
                      ColourCase{"missed", QDate(2026, 12, 9), false, KVXUtilities::getRedColor()},
                      ColourCase{"missed_other_month", QDate(2026, 11, 29), true, withAlpha(KVXUtilities::getRedColor(), 0.4)},
                      ColourCase{"first_day_missed", QDate(2015, 1, 1), false, KVXUtilities::getRedColor()},
                      ColourCase{"tomorrow", QDate(2026, 12, 11), false, QColor::fromRgbF(0, 0, 0, 0.2f)},
                      ColourCase{"to_come_other_month", QDate(2027, 1, 2), true, QColor::fromRgbF(0, 0, 0, 0.1f)},
                      ColourCase{"before_the_first_day", QDate(2014, 12, 31), false, QColor(Qt::transparent)}),
    [](const auto &row) { return std::string(row.param.name); });

// A learner who started English on Monday 7 December 2026 failed no day before it: those days are
// clear, as days before the first daily lesson are, unless the server brought a lesson done then.
TEST_F(PeriodicCalendars, DaysBeforeTheLearnersFirstDayAreClear)
{
    ASSERT_NO_FATAL_FAILURE(startEnglishAt(at(2026, 12, 7, 18)));
    setNow(at(2026, 12, 10));
    completeDay(QDate(2026, 12, 3));
    ASSERT_NO_FATAL_FAILURE(open());
    const ColourCase rows[] = {
        {"done_before_the_start", QDate(2026, 12, 3), false, KVXUtilities::getVeryDarkGreenColor()},
        {"the_day_before_the_start", QDate(2026, 12, 6), false, QColor(Qt::transparent)},
        {"the_month_before", QDate(2026, 11, 30), true, QColor(Qt::transparent)},
        {"the_first_day_missed", QDate(2026, 12, 7), false, KVXUtilities::getRedColor()},
        {"missed_since", QDate(2026, 12, 9), false, KVXUtilities::getRedColor()},
        {"today_not_done", QDate(2026, 12, 10), false, PeriodicLessonViewController::todayCircleColor()},
    };
    for (const ColourCase &row : rows)
        EXPECT_EQ(popup_->calendarCircleColorForDate(*popup_->calendar(), row.day, row.otherMonth), row.expected) << row.name;
    // Those days can still be chosen to play their lessons.
    EXPECT_TRUE(popup_->calendarShouldSelectDate(*popup_->calendar(), QDate(2026, 12, 6)));
}

TEST_F(PeriodicCalendars, OnlyDaysFromTheFirstDayUpToTodayCanBeSelected)
{
    setNow(at(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
    kit::CalendarView &calendar = *popup_->calendar();
    const std::pair<QDate, bool> days[] = {
        {QDate(2014, 12, 31), false}, {QDate(2015, 1, 1), true}, {QDate(2026, 12, 9), true}, {QDate(2026, 12, 11), false}, {QDate(2027, 1, 4), false},
    };
    for (const auto &[day, selectable] : days)
        EXPECT_EQ(popup_->calendarShouldSelectDate(calendar, day), selectable) << day.toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(requestsTo(lessonRequest("2026-12-9")).isEmpty());

    // Real taps: tomorrow changes nothing, yesterday is selected and shows its state.
    completeDay(QDate(2026, 12, 9));
    auto tapDay = [&](const QDate &day) {
        const QRectF cell = calendar.convertRect(calendar.rectForDate(day), nullptr);
        ASSERT_FALSE(cell.isNull());
        kit::testing::Driver(*window_).tap(cell.center());
    };
    ASSERT_NO_FATAL_FAILURE(tapDay(QDate(2026, 12, 11)));
    EXPECT_EQ(calendar.selectedDate(), QDate(2026, 12, 10));
    EXPECT_TRUE(popup_->isOnStart());
    ASSERT_NO_FATAL_FAILURE(tapDay(QDate(2026, 12, 9)));
    EXPECT_EQ(calendar.selectedDate(), QDate(2026, 12, 9));
    EXPECT_TRUE(popup_->isOnRedo());
    EXPECT_FALSE(popup_->isCountdownShown());
}

TEST_F(PeriodicCalendars, NamesComeFromTheTexts)
{
    setNow(at(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
    kit::CalendarView &calendar = *popup_->calendar();
    EXPECT_EQ(popup_->calendarTitleForMonth(calendar, QDate(2027, 2, 1)), QStringLiteral("%1 2027").arg(text("February")));
    const QStringList names = calendar.weekdayNames();
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names.first(), text("SCORE_DAY_MONDAY"));
    EXPECT_EQ(names.last(), text("SCORE_DAY_SUNDAY"));
}

// ---- The strip of week rings ----------------------------------------------------------------------------

struct EdgeWeekCase
{
    const char *name;
    QList<int> missing; // days of the week of 23 February 2026 not done
    double fill;
};

class EdgeWeek : public PeriodicCalendars, public ::testing::WithParamInterface<EdgeWeekCase> {};

// 1 March 2026 is a Sunday: its week (number 9) begins on Monday 23 February.
TEST_P(EdgeWeek, TakesItsRingFromAllSevenDaysInBothMonths)
{
    const EdgeWeekCase &row = GetParam();
    setNow(at(2026, 3, 10));
    completeDays(QDate(2026, 2, 23), 7, row.missing);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(popup_->monthOfCalendarWeeksProgressPage(2), QDate(2026, 3, 1));
    // March's first row and February's fifth are that week.
    for (const auto &[page, rowIndex] : {std::pair{2, 0}, std::pair{1, 4}}) {
        ProgressLabel *ring = popup_->weekProgressLabel(page, rowIndex);
        ASSERT_TRUE(ring) << page;
        EXPECT_NEAR(ring->progress(), row.fill, 1e-9) << page;
        EXPECT_EQ(ring->staticValue(), 9.0f);
        EXPECT_EQ(ring->type(), 4);
        const bool full = row.fill == 1;
        EXPECT_EQ(ring->textColor(), full ? QColor(Qt::white) : KVXUtilities::getYellowColor()) << page;
        EXPECT_EQ(ring->superview()->backgroundColor(), full ? KVXUtilities::getVeryDarkGreenColor() : QColor(0, 0, 0, 51)) << page;
        EXPECT_EQ(ring->progressColor(), KVXUtilities::getGreenColor());
    }
    // The week after it has nothing done: no arc.
    EXPECT_EQ(popup_->weekProgressLabel(2, 1)->progress(), 0.0);
    EXPECT_EQ(popup_->weekProgressLabel(2, 1)->progressColor(), QColor(Qt::transparent));
}

INSTANTIATE_TEST_SUITE_P(Fills, EdgeWeek,
                         ::testing::Values(EdgeWeekCase{"all_seven", {}, 1.0}, EdgeWeekCase{"february_28_missing", {5}, 6.0 / 7},
                                           EdgeWeekCase{"march_1_missing", {6}, 6.0 / 7}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(PeriodicCalendars, TheStripFollowsTheCalendarThreeMonthsForwardAndBack)
{
    setNow(at(2026, 12, 10));
    ASSERT_NO_FATAL_FAILURE(open());
    kit::CalendarView *calendar = popup_->calendar();
    kit::ScrollView *strip = popup_->calendarWeeksProgress();
    const double width = strip->bounds().width();
    auto expectOnShownMonth = [&](const QDate &month) {
        EXPECT_EQ(calendar->shownPageFirstDay(), month);
        EXPECT_EQ(popup_->monthOfCalendarWeeksProgressPage(2), month);
        EXPECT_DOUBLE_EQ(strip->contentOffset().x(), 2 * width);
        // The middle page's first ring is the week of the month's first day.
        EXPECT_EQ(popup_->weekProgressLabel(2, 0)->staticValue(), float(PeriodicLessonController::weekOfYear(QDateTime(month, QTime(0, 0)))));
    };
    for (int i = 1; i <= 3; ++i) {
        calendar->loadNextPage();
        expectOnShownMonth(QDate(2026, 12, 1).addMonths(i));
    }
    for (int i = 2; i >= 0; --i) {
        calendar->loadPreviousPage();
        expectOnShownMonth(QDate(2026, 12, 1).addMonths(i));
    }
    popup_->onCalendarPreviousMonthTap();
    expectOnShownMonth(QDate(2026, 11, 1));
    // A swipe moves the strip once, however many notices it gives.
    kit::testing::Driver(*window_).swipe(calendar, kit::testing::Driver::Direction::Left);
    clock_.advance(1);
    expectOnShownMonth(QDate(2026, 12, 1));
    kit::testing::Driver(*window_).swipe(calendar, kit::testing::Driver::Direction::Left);
    clock_.advance(1);
    expectOnShownMonth(QDate(2027, 1, 1));
    tap(popup_->buttonToday());
    expectOnShownMonth(QDate(2026, 12, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 10));
}
