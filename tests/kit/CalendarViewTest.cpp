// The month and week calendar: which days a page shows, the selection rule through real taps, page
// changes by swipe and by call with the notices the data source hears, the circle fills it asks
// for, and what the pages look like on each device.
#include "KitPrinters.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Font.h"
#include "kit/views/CalendarView.h"
#include "kit/views/Window.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include <QImage>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Both clocks in this file start on this day, so March 2017 is the month a new calendar opens on.
// Its page runs from Monday 27 February to Sunday 9 April, the range the literal dates below rely
// on.
const QDate kToday(2017, 3, 15); // a Wednesday

// Answers from tables the test fills, and writes down what it hears (runs of scrolls as one).
class Source : public kit::CalendarViewDataSource
{
public:
    std::vector<std::string> events;
    std::vector<QDate> asked;
    std::vector<QDate> selected;
    // A day missing here answers with an invalid QColor, which leaves the circle unfilled or, for
    // today, lets the calendar use its own today colour.
    std::map<QDate, QColor> colours;
    // Each day is asked for by every page that shows it, with that page's flag.
    std::map<QDate, std::set<bool>> otherMonthFlags;
    std::set<QDate> eventDays;
    // Counts calls, not distinct days: a day shown on two pages adds two.
    int colourQuestions = 0;
    // Null by default and so unequal to every valid day: nothing is refused until a test sets it.
    QDate refused;
    QString title;
    QPointF restingOffset;
    bool blocksTouchesWhileDragging = false;

    // Only neighbouring scrolls merge, since their number depends on how the stroke is stepped. A
    // scroll after another event is written down again, so the order of phases stays visible.
    void note(const std::string &event)
    {
        if (event == "scroll" && !events.empty() && events.back() == "scroll")
            return;
        events.push_back(event);
    }
    int count(const std::string &event) const { return int(std::count(events.begin(), events.end(), event)); }

    bool calendarHasEventOnDate(kit::CalendarView &, const QDate &date) override { return eventDays.count(date); }
    // The question is recorded before the answer, so a refused day shows up in asked but not in
    // selected.
    bool calendarShouldSelectDate(kit::CalendarView &, const QDate &date) override
    {
        asked.push_back(date);
        return date != refused;
    }
    void calendarDidSelectDate(kit::CalendarView &, const QDate &date) override { selected.push_back(date); }
    QColor calendarCircleColorForDate(kit::CalendarView &, const QDate &date, bool otherMonth) override
    {
        ++colourQuestions;
        otherMonthFlags[date].insert(otherMonth);
        const auto it = colours.find(date);
        return it == colours.end() ? QColor() : it->second;
    }
    // A null title gives a null answer, which hands the wording back to the calendar's locale.
    // Otherwise the first placeholder takes the month and the second the year: "month %1 of %2"
    // for April becomes "month 4 of 2017".
    QString calendarTitleForMonth(kit::CalendarView &, const QDate &first) override
    {
        return title.isNull() ? QString() : title.arg(first.month()).arg(first.year());
    }
    void calendarDidLoadPreviousPage(kit::CalendarView &) override { note("previous"); }
    void calendarDidLoadNextPage(kit::CalendarView &) override { note("next"); }
    void calendarDidScroll(kit::CalendarView &, const QPointF &) override { note("scroll"); }
    // With the flag set, this turns interaction off from inside the gesture's own notice, while
    // the finger is still down. Only calendarDidEndDecelerating turns it on again, so a swipe that
    // never comes to rest leaves the calendar deaf.
    void calendarWillBeginDragging(kit::CalendarView &calendar, const QPointF &) override
    {
        if (blocksTouchesWhileDragging)
            calendar.setUserInteractionEnabled(false);
        note("willBeginDragging");
    }
    void calendarDidEndDecelerating(kit::CalendarView &calendar, const QPointF &offset) override
    {
        restingOffset = offset;
        if (blocksTouchesWhileDragging)
            calendar.setUserInteractionEnabled(true);
        note("didEndDecelerating");
    }
};

class Calendar : public ::testing::Test
{
protected:
    // The root's opaque colour doubles as the expected pixel wherever a day has no fill, so
    // changing it means changing the drawing test too.
    void SetUp() override
    {
        auto *root = new kit::View;
        root->setBackgroundColor(QColor(60, 50, 70));
        window.setRootView(root);
        calendar = new kit::CalendarView(QRectF(10, 80, 300, 320));
        calendar->setDataSource(&source);
        root->addSubview(calendar);
    }

    // The centre of a shown day's cell, in window coordinates.
    QPointF centreOf(const QDate &date) const
    {
        // A day that is not on the page has a null rectangle. The expectation reports that but
        // does not stop the test, so the tap that follows lands at a meaningless point.
        const QRectF cell = calendar->rectForDate(date);
        EXPECT_FALSE(cell.isNull()) << date.toString(Qt::ISODate).toStdString() << " is not shown";
        return calendar->convertPoint(cell.center(), nullptr);
    }
    void tapDay(const QDate &date) { driver.tap(centreOf(date)); }
    // A stroke across the middle of the pages, then time to come to rest; negative goes towards
    // the next page. Quick by default: a flick.
    void flick(double dx, double seconds = 0.08)
    {
        // The stroke is centred on the middle: dx = -120 starts 60 to its right and ends 60 to its
        // left, which drags the next page in.
        const QPointF middle = calendar->convertPoint(QPointF(150, 200), nullptr);
        driver.drag(middle - QPointF(dx / 2, 0), middle + QPointF(dx / 2, 0), seconds, 8);
        // Time moves only when the test moves it. Without this second the page would still be
        // decelerating and didEndDecelerating would not have been heard.
        clock.advance(1.0);
    }

    // The clock comes first so that virtual time is already running when the window and its views
    // are built; the driver follows the window it is built from.
    kit::testing::VirtualClock clock{QDateTime(kToday, QTime(10, 0))};
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    Source source;
    kit::CalendarView *calendar = nullptr;
};

// One month and the first and last day its page must show. February 2015 starts on a Sunday, so
// the page goes back six days to Monday 26 January, and 41 days later ends on 8 March.
struct MonthCase
{
    const char *name;
    QDate month;
    QDate firstShown;
    QDate lastShown;
};

class MonthLayout : public Calendar, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(MonthLayout, ShowsSixWholeWeeksFromTheMondayOfTheFirst)
{
    const MonthCase &row = GetParam();
    // Forgets answers given for the page of the set-up, so that the flags checked below come from
    // the new month.
    source.otherMonthFlags.clear();
    // The tenth, not the first: the calendar has to find the start of the month by itself.
    calendar->setCurrentDate(row.month.addDays(9));
    const QList<QDate> days = calendar->shownDays();
    // Fatal on purpose, because the lines below index into the list. Six weeks of seven days are
    // shown even when the month would fit in fewer.
    ASSERT_EQ(days.size(), 42);
    EXPECT_EQ(days.front(), row.firstShown);
    EXPECT_EQ(days.back(), row.lastShown);
    EXPECT_EQ(calendar->shownPageFirstDay(), row.month);
    // Every day of the month is on the page as its own; the next month's days are neighbours (only
    // this page can ask about a day of its month as its own, or about the next month's as a
    // neighbour's: the side pages see them the other way round).
    for (QDate d = row.month; d.month() == row.month.month(); d = d.addDays(1)) {
        EXPECT_TRUE(days.contains(d)) << d.toString(Qt::ISODate).toStdString();
        // The map's at() throws for a day that was never asked about, so a missing question fails
        // the test as well as a wrong flag.
        EXPECT_TRUE(source.otherMonthFlags.at(d).count(false)) << d.toString(Qt::ISODate).toStdString();
    }
    EXPECT_TRUE(source.otherMonthFlags.at(row.lastShown).count(true));
    // Monday first: the first column is Mondays, rows run down the page.
    const QRectF first = calendar->rectForDate(days.front());
    EXPECT_EQ(calendar->rectForDate(days[7]).left(), first.left());
    EXPECT_GT(calendar->rectForDate(days[7]).top(), first.top());
    EXPECT_EQ(calendar->rectForDate(days[6]).top(), first.top());
}

INSTANTIATE_TEST_SUITE_P(Months, MonthLayout, ::testing::Values(
    MonthCase{"starting_on_monday", QDate(2015, 6, 1), QDate(2015, 6, 1), QDate(2015, 7, 12)},
    MonthCase{"starting_on_sunday", QDate(2015, 2, 1), QDate(2015, 1, 26), QDate(2015, 3, 8)},
    MonthCase{"leap_february", QDate(2020, 2, 1), QDate(2020, 1, 27), QDate(2020, 3, 8)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Calendar, TitleComesFromTheDataSourceElseTheLocale)
{
    EXPECT_EQ(calendar->shownTitle(), QLocale().standaloneMonthName(3) + QStringLiteral(" 2017"));
    source.title = QStringLiteral("month %1 of %2");
    // The new title sits only in the source's table; reloading makes the calendar ask for it. The
    // page turn below needs no reload.
    calendar->reloadData();
    EXPECT_EQ(calendar->shownTitle(), QStringLiteral("month 3 of 2017"));
    calendar->loadNextPage();
    EXPECT_EQ(calendar->shownTitle(), QStringLiteral("month 4 of 2017"));
}

TEST_F(Calendar, WeekModeShowsTheWeekOfTheCurrentDateInOneRow)
{
    // March's month page shows 28 February as a neighbour's day, flag true. Left in the set, that
    // answer would spoil the exact comparison with {false} below.
    source.otherMonthFlags.clear();
    calendar->setMode(kit::CalendarView::Mode::Week);
    calendar->setCurrentDate(QDate(2017, 3, 1)); // a Wednesday whose week begins in February
    const QList<QDate> days = calendar->shownDays();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.front(), QDate(2017, 2, 27));
    EXPECT_EQ(days.back(), QDate(2017, 3, 5));
    EXPECT_EQ(source.otherMonthFlags.at(QDate(2017, 2, 28)), std::set<bool>{false}) << "a week has no neighbouring month";
    // Equal tops prove a single row, and each left edge beyond the one before proves that the days
    // run from left to right.
    for (int i = 1; i < 7; ++i) {
        EXPECT_EQ(calendar->rectForDate(days[i]).top(), calendar->rectForDate(days[0]).top());
        EXPECT_GT(calendar->rectForDate(days[i]).left(), calendar->rectForDate(days[i - 1]).left());
    }
    // In week mode a page is seven days: 27 February plus seven is 6 March. The notice is the same
    // one that a month turn sends.
    calendar->loadNextPage();
    EXPECT_EQ(calendar->shownDays().front(), QDate(2017, 3, 6));
    EXPECT_EQ(source.count("next"), 1);
}

TEST_F(Calendar, TapAsksBeforeSelectingAndAsksAgainForTheSelectedDay)
{
    const QDate day(2017, 3, 9);
    tapDay(day);
    EXPECT_EQ(calendar->selectedDate(), day);
    EXPECT_EQ(source.asked, std::vector<QDate>{day});
    EXPECT_EQ(source.selected, std::vector<QDate>{day});

    // Tapping the selected day is not swallowed: the source is asked and told a second time, so an
    // owner can act on a repeated tap.
    tapDay(day);
    EXPECT_EQ(source.asked, (std::vector<QDate>{day, day}));
    EXPECT_EQ(source.selected, (std::vector<QDate>{day, day}));

    // The refusal must leave both the selection and the list of notices as they were; only the
    // question itself is added.
    source.refused = QDate(2017, 3, 20);
    tapDay(source.refused);
    EXPECT_EQ(source.asked.back(), source.refused);
    EXPECT_EQ(calendar->selectedDate(), day) << "a refused day changes nothing";
    EXPECT_EQ(source.selected.size(), 2u);
}

// A tap on a neighbour's day both selects it and turns to its month. The event list is compared
// whole, so a second turn or a stray scroll notice would fail.
TEST_F(Calendar, TappingADayOfTheNextMonthTurnsThePageOnce)
{
    const QDate april(2017, 4, 2); // on March's page, last row
    tapDay(april);
    EXPECT_EQ(calendar->selectedDate(), april);
    EXPECT_EQ(calendar->shownPageFirstDay(), QDate(2017, 4, 1));
    EXPECT_EQ(source.events, std::vector<std::string>{"next"});
    EXPECT_EQ(source.selected, std::vector<QDate>{april});
    // Three pages of 300 lie side by side and the shown one is the middle one, so after a turn the
    // offset is back at 300, not at 600.
    EXPECT_EQ(calendar->contentOffset(), QPointF(300, 0));

    // With this off, a tap on a neighbour's day leaves the page alone. April 2017 starts on a
    // Saturday, which is why its page opens with 27 March.
    calendar->setMovesToMonthOfSelectedDay(false);
    tapDay(QDate(2017, 3, 27)); // March's last week on April's page
    EXPECT_EQ(calendar->shownPageFirstDay(), QDate(2017, 4, 1));
    EXPECT_EQ(source.count("previous"), 0);
}

// A way of turning the page and what it must lead to. The action takes the base fixture because
// the derived one is declared later; the lambdas cast down, which holds since CalendarPaging is
// the only fixture that runs these rows.
struct PagingCase
{
    const char *name;
    std::function<void(Calendar &)> turn;
    QDate shownMonth;
    std::vector<std::string> events;
};

class CalendarPaging : public Calendar, public ::testing::WithParamInterface<PagingCase>
{
public:
    using Calendar::flick;
    // The lambdas in the table are not members of the fixture, so they cannot reach its protected
    // calendar; this and the using declaration open up just what they need.
    kit::CalendarView *view() const { return calendar; }
};

TEST_P(CalendarPaging, LandsOnTheMiddlePageAndTellsTheDataSourceOnce)
{
    const PagingCase &row = GetParam();
    // Selecting a day in code sends no notices, so the events compared below come from the turn
    // alone.
    calendar->setSelectedDate(kToday);
    row.turn(*this);
    EXPECT_EQ(calendar->shownPageFirstDay(), row.shownMonth);
    EXPECT_EQ(calendar->contentOffset(), QPointF(300, 0));
    // Three pages of 300, however many turns went before: pages are reused around the middle one
    // and the content does not grow.
    EXPECT_EQ(calendar->contentWidth(), 900);
    EXPECT_EQ(source.events, row.events);
    EXPECT_EQ(calendar->selectedDate(), kToday) << "turning a page keeps the selection";
    EXPECT_TRUE(source.selected.empty());
}

// The swipes cover 120 of a 300-wide page in 0.08 s, 1500 a second, and turn it although that is
// less than half the width. The slow drag covers 60 in a full second and falls back, with its drag
// notices but no page notice.
INSTANTIATE_TEST_SUITE_P(Turns, CalendarPaging, ::testing::Values(
    // At rest the data source sees the middle page's offset: the change was already loaded.
    PagingCase{"swipe_left_shows_the_next_month", [](Calendar &c) { static_cast<CalendarPaging &>(c).flick(-120); },
               QDate(2017, 4, 1), {"willBeginDragging", "scroll", "next", "didEndDecelerating"}},
    PagingCase{"swipe_right_shows_the_previous_month", [](Calendar &c) { static_cast<CalendarPaging &>(c).flick(120); },
               QDate(2017, 2, 1), {"willBeginDragging", "scroll", "previous", "didEndDecelerating"}},
    PagingCase{"load_next_page", [](Calendar &c) { static_cast<CalendarPaging &>(c).view()->loadNextPage(); },
               QDate(2017, 4, 1), {"next"}},
    PagingCase{"load_previous_page_twice", [](Calendar &c) {
                   // No time passes between the calls, so each must have finished its turn on
                   // return: March to February, then to January, with one notice each.
                   static_cast<CalendarPaging &>(c).view()->loadPreviousPage();
                   static_cast<CalendarPaging &>(c).view()->loadPreviousPage();
               }, QDate(2017, 1, 1), {"previous", "previous"}},
    PagingCase{"short_slow_drag_falls_back", [](Calendar &c) { static_cast<CalendarPaging &>(c).flick(-60, 1.0); },
               QDate(2017, 3, 1), {"willBeginDragging", "scroll", "didEndDecelerating"}}),
    [](const auto &row) { return std::string(row.param.name); });

// The source switches interaction off as the drag begins, yet the stroke already under way must
// still turn the page and come to rest. Interaction being on at the end also shows that the
// resting notice arrived.
TEST_F(Calendar, SwipeCompletesWhenTheOwnerStopsTouchesUntilItRests)
{
    source.blocksTouchesWhileDragging = true;
    flick(-120);
    EXPECT_EQ(calendar->shownPageFirstDay(), QDate(2017, 4, 1));
    EXPECT_EQ(source.count("next"), 1);
    EXPECT_EQ(source.restingOffset, QPointF(300, 0));
    EXPECT_TRUE(calendar->isUserInteractionEnabled());
}

TEST_F(Calendar, SwipingDisabledKeepsThePageButTapsStillSelect)
{
    calendar->setScrollEnabled(false);
    EXPECT_FALSE(calendar->isScrollEnabled());
    flick(-120);
    EXPECT_EQ(calendar->shownPageFirstDay(), QDate(2017, 3, 1));
    // Not even willBeginDragging is heard: with scrolling off the stroke never becomes a drag.
    EXPECT_TRUE(source.events.empty());
    tapDay(QDate(2017, 3, 10));
    EXPECT_EQ(calendar->selectedDate(), QDate(2017, 3, 10));
}

// Checks the colour twice, first as the calendar reports it and then as pixels, so a right answer
// that is never painted still fails.
TEST_F(Calendar, CircleFillsComeFromTheDataSourceAndTodayOnlyWithoutOne)
{
    const QColor green(20, 120, 60);
    const QColor red(200, 40, 40);
    source.colours[QDate(2017, 3, 2)] = green;
    source.colours[QDate(2017, 2, 27)] = red; // February's day on March's page
    calendar->reloadData();
    EXPECT_EQ(calendar->circleColorForShownDate(QDate(2017, 3, 2)), green);
    EXPECT_EQ(calendar->circleColorForShownDate(QDate(2017, 2, 27)), red);
    EXPECT_FALSE(calendar->circleColorForShownDate(QDate(2017, 3, 3)).isValid());
    EXPECT_EQ(calendar->circleColorForShownDate(kToday), calendar->todayCircleColor());

    // The data source's colour wins over today's.
    source.colours[kToday] = green;
    calendar->reloadData();
    EXPECT_EQ(calendar->circleColorForShownDate(kToday), green);

    // And what is drawn: the fill at the circle's edge, beside the number; no fill: the background.
    const QImage image = window.renderImage();
    // Image pixels per point; the image may be denser than the window's coordinates.
    const double scale = image.width() / window.bounds().width();
    auto pixelBesideNumber = [&](const QDate &date) {
        const QRectF cell = calendar->convertRect(calendar->rectForDate(date), nullptr);
        // The circle's diameter is 0.9 of the cell's shorter side. In a cell of 40 by 44 the
        // radius is 18, and the sample lies 15 to the left of the centre: inside the rim, clear of
        // the digits.
        const double radius = 0.9 * std::min(cell.width(), cell.height()) / 2;
        const QPointF p = cell.center() + QPointF(-radius + 3, 0);
        return image.pixelColor(int(p.x() * scale), int(p.y() * scale));
    };
    EXPECT_EQ(pixelBesideNumber(QDate(2017, 3, 2)), green);
    EXPECT_EQ(pixelBesideNumber(QDate(2017, 2, 27)), red);
    EXPECT_EQ(pixelBesideNumber(QDate(2017, 3, 3)), QColor(60, 50, 70));
}

// Building side pages lazily keeps a reload at 42 questions instead of 126. The price is that
// colours for the neighbours are read at the start of the drag, so the source must be ready to
// answer then.
TEST_F(Calendar, AsksAboutTheShownPageAndAboutTheOthersOnlyOnceADragBegins)
{
    const QColor blue(30, 60, 200);
    source.colourQuestions = 0;
    calendar->reloadData();
    EXPECT_EQ(source.colourQuestions, 42);

    // Set after the reload and without another one: the blue can only reach the calendar through
    // the questions that the swipe causes.
    source.colours[QDate(2017, 4, 20)] = blue; // answered when April's page is built for the drag
    source.colourQuestions = 0;
    flick(-120);
    // 84 questions for February's and April's pages as the drag begins, then 42 more once April is
    // the middle page, 126 in all.
    EXPECT_EQ(source.colourQuestions, 3 * 42) << "both side pages for the drag, then April's as shown";
    EXPECT_EQ(calendar->circleColorForShownDate(QDate(2017, 4, 20)), blue);
}

TEST_F(Calendar, SelectedDayKeepsItsFillInsideTheBorderAndEventDaysHaveADot)
{
    const QColor green(20, 120, 60);
    const QDate selected(2017, 3, 2);
    const QDate event(2017, 3, 3);
    source.colours[selected] = green;
    source.eventDays.insert(event);
    calendar->setSelectedBorderColor(QColor(255, 0, 255));
    calendar->setSelectedBorderWidth(2);
    calendar->setSelectedDate(selected);
    // The colour and the event were put into the source's tables, which the calendar does not
    // watch; it has to ask again before the picture is taken.
    calendar->reloadData();

    const QImage image = window.renderImage();
    const double scale = image.width() / window.bounds().width();
    auto pixel = [&](const QDate &date, const QPointF &fromCentre) {
        const QPointF p = calendar->convertRect(calendar->rectForDate(date), nullptr).center() + fromCentre;
        return image.pixelColor(int(p.x() * scale), int(p.y() * scale));
    };
    const QRectF cell = calendar->rectForDate(selected);
    const double radius = 0.9 * std::min(cell.width(), cell.height()) / 2;
    // The border is 2 wide and lies inside the circle's edge: 1 in from the edge is the middle of
    // the border, 4 in is 2 past it and must show the fill.
    EXPECT_EQ(pixel(selected, QPointF(-radius + 1, 0)), QColor(255, 0, 255)) << "the border";
    EXPECT_EQ(pixel(selected, QPointF(-radius + 4, 0)), green) << "the fill inside it";
    // The dot sits under the number in the day's text colour; a day without an event has none there.
    auto hasDot = [&](const QDate &date) {
        // Walks down the centre line in half-point steps, from below the number to the circle's
        // edge. The match is exact, so it needs at least one sample in the dot that is not blended
        // at its rim.
        for (double dy = radius * 0.4; dy < radius; dy += 0.5)
            if (pixel(date, QPointF(0, dy)) == calendar->dayTextColor())
                return true;
        return false;
    };
    EXPECT_TRUE(hasDot(event));
    EXPECT_FALSE(hasDot(QDate(2017, 3, 7)));
}

// Selecting in code may jump over several months, here from March 2017 back to November 2016.
// Neither a page notice nor a selection notice follows, so an owner that sets the day does not
// hear its own change.
TEST_F(Calendar, SettingASelectedDayElsewhereShowsItsMonthSilently)
{
    calendar->setSelectedDate(QDate(2016, 11, 20));
    EXPECT_EQ(calendar->shownPageFirstDay(), QDate(2016, 11, 1));
    EXPECT_TRUE(source.events.empty());
    EXPECT_TRUE(source.selected.empty());
}

// Stands apart from the Calendar fixture because that one fixes the window to a phone, while here
// the device is the parameter.
class CalendarLooks : public ::testing::TestWithParam<kit::Device::Class> {};

TEST_P(CalendarLooks, MonthAndWeekPages)
{
    kit::testing::VirtualClock clock{QDateTime(kToday, QTime(10, 0))};
    // The current device is set before any window or view exists, so that whatever they derive
    // from it matches the window's class.
    kit::Device::setCurrent(GetParam());
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(62, 54, 66));
    window.setRootView(root);
    const bool pad = GetParam() == kit::Device::Class::Pad;
    const double width = window.bounds().width() - 20;
    Source source;
    // Past days: numbers divisible by three are red, the others green, and February's are drawn at
    // 102 of 255, or 40 per cent. So 27 February is a faint red and 14 March a full green.
    for (QDate d(2017, 2, 27); d < kToday; d = d.addDays(1))
        source.colours[d] = d.day() % 3 == 0 ? QColor(192, 57, 43, d.month() == 3 ? 255 : 102)
                                             : QColor(0, 77, 51, d.month() == 3 ? 255 : 102);
    // Coming days are a thin black, 20 per cent in March and about half that in April. Today is in
    // neither loop, so it keeps the calendar's own circle.
    for (QDate d = kToday.addDays(1); d <= QDate(2017, 4, 9); d = d.addDays(1))
        source.colours[d] = QColor(0, 0, 0, d.month() == 3 ? 51 : 26);
    // Fixed names keep the weekday row the same whatever locale the test runs in.
    const QStringList names{"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    auto style = [&](kit::CalendarView *c) {
        c->setDataSource(&source);
        c->setWeekdayNames(names);
        c->setTitleFont(kit::Font::systemFont(pad ? 20 : 14));
        c->setWeekdayFont(kit::Font::systemFont(pad ? 13 : 11));
        c->setDayFont(kit::Font::systemFont(pad ? 16 : 14));
        c->setSelectedDate(QDate(2017, 3, 9));
        c->reloadData();
    };
    auto *month = new kit::CalendarView(QRectF(10, 20, width, pad ? 520 : 300));
    style(month);
    root->addSubview(month);
    // Starts 20 below the month, so both modes fit in one picture: on a pad the month ends at 540
    // and the week takes 560 to 670.
    auto *week = new kit::CalendarView(QRectF(10, month->frame().bottom() + 20, width, pad ? 110 : 70),
                                       kit::CalendarView::Mode::Week);
    style(week);
    root->addSubview(week);
    kit::testing::Driver driver(window);
    // The device's name is part of the file name; without it the three runs would write over each
    // other.
    ASSERT_TRUE(driver.screenshot(screenshotPath(QStringLiteral("calendar_") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, CalendarLooks,
    ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
    deviceName);

} // namespace
