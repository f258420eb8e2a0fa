// The popup's two calendars (the daily tab's month and the weekly-locked panel's week): their look,
// what they are told about each day, what a selected day does, and the strip of week rings that
// follows the month calendar's pages.

#include "periodic/PeriodicLessonViewController.h"

#include "periodic/PeriodicLessonController.h"
#include "periodic/PeriodicLessonLayout.h"
#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressSlider.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/DateIOUtilities.h"
#include "toolkit/foundation/DateKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/views/CalendarView.h"

#include <QDebug>
#include <QTimeZone>

namespace {

// Date checks in this file take the current day from kit's shared clock, so colouring, selection
// and the strip agree on what today is.
QDate today() { return kit::Clock::shared().currentDateTime().date(); }
// Midnight in local time, the form in which a day is handed to the lesson controller and the
// screen state.
QDateTime calendarDayStart(const QDate &day) { return QDateTime(day, QTime(0, 0)); }
QDate firstOfMonth(const QDate &day) { return QDate(day.year(), day.month(), 1); }

// An odd count leaves a middle page, index 2, with two months on either side. The literal 2 in the
// month and offset sums below relies on this being 5.
constexpr int kStripPages = 5;
// Six rows cover the longest case: with Monday weeks, a 31-day month that begins on a Sunday
// touches six of them.
constexpr int kStripRows = 6;

// A date as the log shows it: UTC with its offset.
QString logDate(const QDate &day)
{
    // Local midnight is shifted to UTC, so the logged day can differ from the calendar's: 10 May
    // in a zone two hours ahead is logged as 9 May 22:00:00 +0000.
    return calendarDayStart(day).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

} // namespace

// ---- Building ------------------------------------------------------------------------------------

void PeriodicLessonViewController::readFirstLearningDay() { firstLearningDay_ = UserManager::sharedManager().getFirstLearningDay(); }

// The steps depend on each other: the first learning day feeds the day colours, the calendar needs
// its data source before it reloads, and the strip is measured against the calendar's day rows, so
// it comes last.
void PeriodicLessonViewController::buildMonthCalendar()
{
    readFirstLearningDay();
    const PeriodicLessonLayout m = PeriodicLessonLayout::forScreen(kit::Device::screenSize());
    kit::View *container = calendarContainer_;

    auto makeBarButton = [&](const QRectF &frame, const QString &title) {
        auto *button = new kit::Button(frame);
        button->setTitle(title);
        button->setTitleColor(Qt::white);
        button->titleLabel()->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(18, 13)));
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        container->addSubview(button);
        return button;
    };
    buttonPreviousMonth_ = makeBarButton(m.previousMonthButton, QStringLiteral("\u2039"));
    buttonPreviousMonth_->addTarget(this, [this](kit::Control *) { onCalendarPreviousMonthTap(); }, kit::Control::TouchUpInside);
    buttonToday_ = makeBarButton(m.todayButton, MultiLang::localizedStringForKey(QStringLiteral("Today")));
    buttonToday_->addTarget(this, [this](kit::Control *) { onCalendarTodayTap(); }, kit::Control::TouchUpInside);

    auto *calendar = new kit::CalendarView(m.calendar, kit::CalendarView::Mode::Month);
    initCalendarAppearance(calendar, false);
    calendar->setDataSource(this);
    container->addSubview(calendar);
    calendar_ = calendar;
    calendar->setCurrentDate(today());
    // Set on the calendar directly. Going through setCalendarSelectedDay would also run
    // didSelectDay, with its log line and screen update, while the popup is still being built.
    calendar->setSelectedDate(today());
    calendar->reloadData();

    // The strip stands beside the calendar's day rows; the learner cannot scroll it.
    auto *strip = new kit::ScrollView(QRectF(m.calendar.right(), m.calendar.top(), m.stripWidth, m.calendar.height()));
    strip->setPagingEnabled(true);
    // With touch scrolling off, the strip moves through the content offsets that the calendar's
    // notices set.
    strip->setScrollEnabled(false);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    container->addSubview(strip);
    calendarWeeksProgress_ = strip;
    // The layout has to precede the pages, which take their width and height from it.
    layoutCalendarWeeksProgress();
    initCalendarWeeksProgressPages();
}

// Both calendars share this look; the weekly one differs only in its mode.
void PeriodicLessonViewController::initCalendarAppearance(kit::CalendarView *calendar, bool weekly)
{
    // First value for a pad, second for a phone.
    const auto by = [](double pad, double phone) { return IOUtilitiesGlobals::getValueByDeviceForPad(pad, phone); };
    QStringList names;
    for (const char *day : {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"}) {
        const QString key = QStringLiteral("SCORE_DAY_") + QLatin1String(day);
        names << MultiLang::localizedStringForKey(key);
    }
    calendar->setWeekdayNames(names);
    calendar->setMovesToMonthOfSelectedDay(true);
    calendar->setTodayCircleColor(todayCircleColor());
    calendar->setDayTextColor(Qt::white);
    calendar->setWeekdayTextColor(Qt::white);
    calendar->setTitleTextColor(Qt::white);
    // Alpha 51 of 255 leaves the neighbouring months' days at a fifth of full white.
    calendar->setOtherMonthDayTextColor(QColor(255, 255, 255, 51));
    calendar->setTitleFont(KVXUtilities::regularFontWithSize(by(20, 14)));
    calendar->setWeekdayFont(KVXUtilities::regularFontWithSize(by(13, 11)));
    calendar->setDayFont(KVXUtilities::regularFontWithSize(by(16, 14)));
    calendar->setSelectedBorderColor(Qt::white);
    calendar->setSelectedBorderWidth(1);
    calendar->setDayCircleRatio(0.9);
    calendar->setDotRatio(1.0);
    if (weekly)
        calendar->setMode(kit::CalendarView::Mode::Week);
    calendar->reloadAppearance();
}

// Sets only the strip's frame and the stored page width. Pages already built keep their old
// frames, so a changed size calls for initCalendarWeeksProgressPages afterwards.
void PeriodicLessonViewController::layoutCalendarWeeksProgress()
{
    kit::ScrollView *strip = calendarWeeksProgress_;
    kit::CalendarView *calendar = calendar_;
    QRectF frame = strip->frame();
    // Level with the calendar's six rows of days; before the calendar can tell, below its title
    // and weekday rows (a sixth and an eighth of its height).
    const QList<QDate> days = calendar->shownDays();
    const QRectF first = days.isEmpty() ? QRectF() : calendar->rectForDate(days.first());
    const QRectF last = days.isEmpty() ? QRectF() : calendar->rectForDate(days.last());
    // The day rectangles count only if both exist and span some height; otherwise the strip would
    // collapse. They are relative to the calendar, hence the calendar's own top added below.
    if (!first.isNull() && !last.isNull() && last.bottom() > first.top()) {
        frame.setTop(calendar->frame().top() + first.top());
        frame.setBottom(calendar->frame().top() + last.bottom());
    } else {
        const QRectF c = calendar->frame();
        // For a calendar at top 100 and 240 high, the strip starts at 100 + 240 * 7/24 = 170 and
        // ends at 340.
        frame.setTop(c.top() + c.height() * (1.0 / 6 + 1.0 / 8));
        frame.setBottom(c.bottom());
    }
    strip->setFrame(frame);
    calendarWeeksProgressPageWidth_ = frame.width();
}

// ---- The strip of week rings -----------------------------------------------------------------------

QDate PeriodicLessonViewController::monthOfCalendarWeeksProgressPage(int index) const
{
    // Page 2 is stripMonth_ itself: with March there, page 0 is January and page 4 is May.
    // Counting from the first of the month keeps addMonths from clipping a day such as the 31st.
    return firstOfMonth(stripMonth_.isValid() ? stripMonth_ : today()).addMonths(index - 2);
}

// Prefers the page on display, then the calendar's current date, then today. The answer is a first
// of the month, so it can be compared directly with stripMonth_.
QDate PeriodicLessonViewController::calendarShownMonth() const
{
    if (!calendar_)
        return firstOfMonth(today());
    const QDate shown = calendar_->shownPageFirstDay();
    if (shown.isValid())
        return firstOfMonth(shown);
    return firstOfMonth(calendar_->currentDate().isValid() ? calendar_->currentDate() : today());
}

double PeriodicLessonViewController::weekProgressFill(const QDateTime &weekStart) const
{
    // Three completed days give about 0.43 and seven give 1.0, which counts as a full week.
    return periodicLessonController_->getCompletedDailyLessonDatesForWeeklyLessonWithDate(weekStart).size() / 7.0;
}

// Rebuilds the strip around the month the calendar shows, dropping whatever pages it had. It does
// nothing until the strip exists.
void PeriodicLessonViewController::initCalendarWeeksProgressPages()
{
    if (!calendarWeeksProgress_)
        return;
    for (const QPointer<kit::View> &page : std::as_const(calendarWeeksProgressPages_))
        IOUtilities::discard(page);
    calendarWeeksProgressPages_.clear();
    // Set before the pages are built, since each page works out its month from it.
    stripMonth_ = calendarShownMonth();
    const double width = calendarWeeksProgressPageWidth_;
    calendarWeeksProgress_->setContentSize(QSizeF(kStripPages * width, calendarWeeksProgress_->bounds().height()));
    for (int i = 0; i < kStripPages; ++i)
        calendarWeeksProgressPages_ << buildCalendarWeeksProgressPage(i);
    // Rests on the middle page: at a page width of 40 the content is 200 wide and the offset is
    // 80.
    calendarWeeksProgress_->setContentOffset(QPointF(2 * width, 0));
}

// Rebuilds one page in place with fresh progress, leaving the strip's month and offset alone. An
// index outside the list, as when no pages are built, is ignored.
void PeriodicLessonViewController::initCalendarWeeksProgressPageAtIndex(int index)
{
    if (index < 0 || index >= calendarWeeksProgressPages_.size())
        return;
    IOUtilities::discard(calendarWeeksProgressPages_.at(index));
    calendarWeeksProgressPages_[index] = buildCalendarWeeksProgressPage(index);
}

// Adds the page to the strip but does not record it; the caller puts it in
// calendarWeeksProgressPages_. Squares are added in row order, which weekProgressLabel relies on.
kit::View *PeriodicLessonViewController::buildCalendarWeeksProgressPage(int index)
{
    const PeriodicLessonLayout m = PeriodicLessonLayout::forScreen(kit::Device::screenSize());
    const double width = calendarWeeksProgressPageWidth_;
    const double height = calendarWeeksProgress_->bounds().height();
    auto *page = new kit::View(QRectF(index * width, 0, width, height));
    calendarWeeksProgress_->addSubview(page);

    const double s = m.ringSide;
    const double side = s + 2;
    // Spreads the rows so the last one ends at the page's bottom. With height 240 and side 32, the
    // gap is (240 - 192) / 5 = 9.6 and the step 41.6, so row five starts at 208 and ends at 240.
    const double step = (height - kStripRows * side) / (kStripRows - 1) + side;
    const QDateTime first = calendarDayStart(monthOfCalendarWeeksProgressPage(index));
    for (int k = 0; k < kStripRows; ++k) {
        const QDateTime day = first.addDays(7 * k);
        // Each row's day is moved back to the start of its week. The week's own year is needed
        // because it can differ from the date's: in ISO numbering, 30 December 2024 lies in week 1
        // of 2025.
        const QDateTime weekStart = IOUtilities::getFirstDayInWeek(PeriodicLessonController::weekOfYear(day),
                                                                   PeriodicLessonController::yearForWeekOfYear(day));
        const double fill = weekProgressFill(weekStart);
        const bool full = fill >= 1;

        auto *square = new kit::View(QRectF((width - side) / 2, k * step, side, side));
        square->setBackgroundColor(full ? KVXUtilities::getVeryDarkGreenColor() : QColor(0, 0, 0, 51));
        square->layer()->setCornerRadius(side / 2);
        page->addSubview(square);

        auto *ring = new ProgressLabel(QRectF(1, 1, s, s));
        ring->setStaticValue(float(PeriodicLessonController::weekOfYear(weekStart)));
        // A week with no completed day gets a transparent arc, so only its number shows.
        ring->setStaticProgressColor(fill > 0 ? KVXUtilities::getGreenColor() : QColor(Qt::transparent));
        ring->setStaticProgressBackgroundColor(Qt::transparent);
        ring->setType(4);
        const double ringWidth = IOUtilitiesGlobals::getValueByDeviceForPad(3, 2);
        ring->setTrackWidth(ringWidth);
        ring->setProgressWidth(ringWidth);
        ring->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(14, 12)));
        ring->setTextAlignment(kit::TextAlignment::Center);
        ring->setTextColor(full ? QColor(Qt::white) : KVXUtilities::getYellowColor());
        if (full) {
            ring->setBackgroundColor(KVXUtilities::getVeryDarkGreenColor());
            ring->layer()->setCornerRadius(s / 2);
        }
        ring->setProgress(fill);
        // The name carries only the row, so it repeats on every page; a search by name has to
        // start from one page.
        ring->setObjectName(QStringLiteral("week-ring-%1").arg(k));
        square->addSubview(ring);
    }
    return page;
}

// Finds a ring by position: the row's square is the page's subview of that index, and the ring is
// the square's first child. Returns null when the page, row or ring is not there.
ProgressLabel *PeriodicLessonViewController::weekProgressLabel(int page, int row) const
{
    if (page < 0 || page >= calendarWeeksProgressPages_.size() || !calendarWeeksProgressPages_.at(page))
        return nullptr;
    kit::View *pageView = calendarWeeksProgressPages_.at(page);
    if (row < 0 || row >= int(pageView->subviews().size()))
        return nullptr;
    kit::View *square = pageView->subviews().at(row);
    return square->subviews().empty() ? nullptr : qobject_cast<ProgressLabel *>(square->subviews().front());
}

// Moves the five-month window by one month: 1 goes forward, any other value back. From January to
// May, going forward drops January, shifts the rest one page left and builds June at the end. It
// needs a full set of pages to start from.
void PeriodicLessonViewController::scrollCalendarWeeksProgressWithDirection(int direction)
{
    if (calendarWeeksProgressPages_.size() != kStripPages)
        return;
    const double width = calendarWeeksProgressPageWidth_;
    const bool forward = direction == 1;
    const int far = forward ? 0 : kStripPages - 1;
    IOUtilities::discard(calendarWeeksProgressPages_.takeAt(far));
    for (const QPointer<kit::View> &page : std::as_const(calendarWeeksProgressPages_)) {
        if (page)
            page->setFrame(page->frame().translated(forward ? -width : width, 0));
    }
    // Has to change before the new page is built, or that page would show the wrong month.
    stripMonth_ = stripMonth_.addMonths(forward ? 1 : -1);
    const int index = forward ? kStripPages - 1 : 0;
    calendarWeeksProgressPages_.insert(index, nullptr);
    // The list index and the horizontal position must agree, page i standing at i times the width;
    // the empty slot inserted first restores the count of five.
    calendarWeeksProgressPages_[index] = buildCalendarWeeksProgressPage(index);
    // After a forward move the month that stood on page 3 is on page 2, so returning to the middle
    // keeps the same month in view.
    calendarWeeksProgress_->setContentOffset(QPointF(2 * width, 0));
}

void PeriodicLessonViewController::followCalendarMonth()
{
    // Each notice of a month change moves the strip one month; a notice that finds the strip on the
    // calendar's month already (a swipe tells both the end of its drag and its page change) does
    // nothing, and a jump of more than a month rebuilds the strip.
    const QDate shown = calendarShownMonth();
    // An invalid stripMonth_ means the pages have not been built yet, so there is nothing to move.
    if (!stripMonth_.isValid() || shown == stripMonth_)
        return;
    if (shown == stripMonth_.addMonths(1))
        scrollCalendarWeeksProgressWithDirection(1);
    else if (shown == stripMonth_.addMonths(-1))
        scrollCalendarWeeksProgressWithDirection(0);
    else
        initCalendarWeeksProgressPages();
}

// ---- The calendars' questions and notices -------------------------------------------------------------

QColor PeriodicLessonViewController::getColorForDate(const QDate &date, bool otherMonth, bool /*weekly*/) const
{
    const QDate now = today();
    // Days before the learner started the language were never theirs to miss: neutral, like the
    // days before the first daily lesson, unless a lesson was done on them.
    const bool started = !firstLearningDay_.isValid() || date >= firstLearningDay_ || date == now;
    // With lessons starting on 5 May, a first learning day of 7 May and today 10 May, the open
    // days are 7 to 10 May.
    const bool open = date >= dailyLessonsStartDate() && date <= now && started;
    // Checked before anything else, so a completed day is green even if it lies before the first
    // learning day.
    if (isDayDone(date)) {
        QColor green = KVXUtilities::getVeryDarkGreenColor();
        green.setAlphaF(otherMonth ? 0.4f : 1.0f);
        return green;
    }
    if (open && date == now)
        return todayCircleColor();
    if (open) {
        QColor red = KVXUtilities::getRedColor();
        red.setAlphaF(otherMonth ? 0.4f : 1.0f);
        return red;
    }
    // Future days get a faint dark circle; what remains, past days that were not open, gets none.
    if (date > now)
        return QColor::fromRgbF(0, 0, 0, otherMonth ? 0.1f : 0.2f);
    return QColor(Qt::transparent);
}

// No day is marked as having an event; a day's state is told by its circle colour alone.
bool PeriodicLessonViewController::calendarHasEventOnDate(kit::CalendarView &, const QDate &) { return false; }

// Accepts days from the first daily lesson up to today, both included, on either calendar.
bool PeriodicLessonViewController::calendarShouldSelectDate(kit::CalendarView &calendar, const QDate &date)
{
    const QDate now = today();
    if (date < dailyLessonsStartDate() || date > now)
        return false;
    // Today tapped again on the daily tab starts its lesson.
    if (&calendar == calendar_ && currentSelectedTab_ == 0 && !weeklyTabPending_ && date == now && calendar.selectedDate() == now)
        onStartClick(nullptr);
    // Reached after the lesson start as well, so the repeated tap still counts as a selection.
    return true;
}

// Taps arrive here, while selections made in code call didSelectDay directly, so both follow the
// same path.
void PeriodicLessonViewController::calendarDidSelectDate(kit::CalendarView &calendar, const QDate &date) { didSelectDay(calendar, date); }

// For the month calendar the strip is brought into line first, even when another tab is showing;
// only then does the tab decide whether the screen changes. The week calendar's day always updates
// the screen.
void PeriodicLessonViewController::didSelectDay(kit::CalendarView &calendar, const QDate &date)
{
    qInfo("%s", qPrintable(QStringLiteral("CALENDAR: PeriodicLessonViewController:calendar:didSelectDate: date: %1").arg(logDate(date))));
    if (&calendar == calendar_) {
        followCalendarMonth();
        // The month calendar's day speaks for the daily tab only.
        if (currentSelectedTab_ != 0 || weeklyTabPending_)
            return;
    }
    updateScreenStateForDate(calendarDayStart(date), 0);
}

QColor PeriodicLessonViewController::calendarCircleColorForDate(kit::CalendarView &calendar, const QDate &date, bool otherMonth)
{
    // Both calendars are coloured by the same rules, as getColorForDate does not read the weekly
    // flag.
    return getColorForDate(date, otherMonth, &calendar == calendarWeek_);
}

QString PeriodicLessonViewController::calendarTitleForMonth(kit::CalendarView &, const QDate &firstDayOfMonth)
{
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    // The English month name is the translation key. The date must be valid, since its month, 1 to
    // 12, picks the entry.
    const QString name = MultiLang::localizedStringForKey(QLatin1String(months[firstDayOfMonth.month() - 1]));
    return QStringLiteral("%1 %2").arg(name).arg(firstDayOfMonth.year());
}

void PeriodicLessonViewController::calendarDidLoadPreviousPage(kit::CalendarView &calendar)
{
    // The direction is not passed on: followCalendarMonth works it out by comparing months, so
    // both page notices can make the same call.
    if (&calendar == calendar_)
        followCalendarMonth();
}

void PeriodicLessonViewController::calendarDidLoadNextPage(kit::CalendarView &calendar)
{
    if (&calendar == calendar_)
        followCalendarMonth();
}

void PeriodicLessonViewController::calendarDidScroll(kit::CalendarView &calendar, const QPointF &contentOffset)
{
    if (&calendar != calendar_ || !calendarWeeksProgress_)
        return;
    // The strip moves a page for each page the calendar moves, from its middle page.
    const double calendarPage = calendar.contentWidth() / 3;
    // A calendar with no content width yet would otherwise mean a division by zero below.
    if (calendarPage <= 0)
        return;
    const double width = calendarWeeksProgressPageWidth_;
    // With calendar pages 300 wide and strip pages 40 wide, a calendar offset of 450 is half a
    // page past the middle and puts the strip at 80 + 150 * 40 / 300 = 100. The clamp keeps it
    // within the five pages.
    const double x = 2 * width + (contentOffset.x() - calendarPage) * width / calendarPage;
    calendarWeeksProgress_->setContentOffset(QPointF(std::clamp(x, 0.0, (kStripPages - 1) * width), 0));
}

void PeriodicLessonViewController::calendarWillBeginDragging(kit::CalendarView &calendar, const QPointF &contentOffset)
{
    if (&calendar != calendar_)
        return;
    calendarDragStartX_ = contentOffset.x();
}

void PeriodicLessonViewController::calendarDidEndDecelerating(kit::CalendarView &calendar, const QPointF &contentOffset)
{
    if (&calendar != calendar_)
        return;
    // A drag that comes to rest where it began is skipped.
    if (contentOffset.x() != calendarDragStartX_)
        followCalendarMonth();
}

// ---- The screen's calendar operations ----------------------------------------------------------------

void PeriodicLessonViewController::onCalendarPreviousMonthTap()
{
    // The strip is not moved here; it follows when the calendar reports its page change.
    if (calendar_)
        calendar_->loadPreviousPage();
}

void PeriodicLessonViewController::onCalendarTodayTap()
{
    if (!calendar_)
        return;
    const QDate now = today();
    calendar_->setCurrentDate(now);
    setCalendarSelectedDay(now);
    // On tab 1 didSelectDay returns before touching the screen, so the update is made here.
    if (currentSelectedTab_ == 1 && !weeklyTabPending_)
        updateScreenStateForCalendarType(1);
    // Rebuilt even if the month has not changed, so the rings read their progress again.
    initCalendarWeeksProgressPages();
}

// Selects a day from code and runs didSelectDay itself. It does not pass through
// calendarShouldSelectDate, so the date range is not checked here and choosing today again does
// not start a lesson.
void PeriodicLessonViewController::setCalendarSelectedDay(const QDate &date)
{
    if (!calendar_)
        return;
    calendar_->setSelectedDate(date);
    didSelectDay(*calendar_, date);
}

// The week calendar's counterpart; here the screen is updated whichever tab is selected.
void PeriodicLessonViewController::setWeekCalendarSelectedDay(const QDate &date)
{
    if (!calendarWeek_)
        return;
    calendarWeek_->setSelectedDate(date);
    didSelectDay(*calendarWeek_, date);
}
