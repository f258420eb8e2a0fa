/*
 * Shows one month or week at a time on the middle of three pages in a paging scroll view. A drag
 * first fills the two neighbours; once the scrolling rests, scrollCameToRest turns the offset into
 * a step, changePage moves currentDate_ and refills the middle page, and recentre jumps back to
 * it, so the pages themselves never change places. Each page keeps the data source's answers from
 * its last show(), so new answers need reloadData, while fonts, colours and the selection are read
 * at drawing time and need only a redraw.
 */
#include "kit/views/CalendarView.h"

#include "kit/foundation/Clock.h"
#include "kit/gestures/Touch.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/scrolling/ScrollViewDelegate.h"
#include "kit/text/Font.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr int kDaysInWeek = 7;
// Six rows hold any month: at most 6 days before the first plus 31 make 37, within the 42 cells.
constexpr int kMonthRows = 6;
// The event dot's diameter at dotRatio 1, in points.
constexpr double kDotDiameter = 5;

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days and a Monday
// stays.
QDate mondayOf(const QDate &date)
{
    return date.addDays(1 - date.dayOfWeek());
}

} // namespace

// One page of the calendar: a month (title, weekday row, six weeks) or a week (weekday row, one
// week). It keeps the data source's answers for its days and draws them with the calendar's look.
class CalendarView::Page : public View
{
public:
    explicit Page(CalendarView &calendar) : calendar_(calendar) { setContentMode(ContentMode::Redraw); }

    // Expects the first of a month in month mode and a Monday in week mode, as pageFirstDay
    // returns them. The three lists are filled side by side, so one index means the same day in
    // each.
    void show(const QDate &firstDay)
    {
        // Set before the loop, because isOtherMonth compares each day with it.
        firstDay_ = firstDay;
        const bool month = calendar_.mode() == Mode::Month;
        const QDate start = month ? mondayOf(firstDay) : firstDay;
        const int count = month ? kMonthRows * kDaysInWeek : kDaysInWeek;
        days_.clear();
        colours_.clear();
        events_.clear();
        CalendarViewDataSource *source = calendar_.dataSource();
        for (int i = 0; i < count; ++i) {
            const QDate day = start.addDays(i);
            days_.append(day);
            colours_.append(source ? source->calendarCircleColorForDate(calendar_, day, isOtherMonth(day)) : QColor());
            events_.append(source && source->calendarHasEventOnDate(calendar_, day));
        }
        title_.clear();
        if (month) {
            if (source)
                title_ = source->calendarTitleForMonth(calendar_, firstDay);
            // Reached with a null title when there is no data source or it gave none; the locale's
            // month name and the year then stand in.
            if (title_.isNull())
                title_ = QLocale().standaloneMonthName(firstDay.month()) + QLatin1Char(' ') + QString::number(firstDay.year());
        }
        setNeedsDisplay();
    }

    const QDate &firstDay() const { return firstDay_; }
    const QList<QDate> &days() const { return days_; }
    const QString &title() const { return title_; }

    bool isOtherMonth(const QDate &day) const
    {
        // The month number is enough without the year, since 42 days never reach the same month of
        // another year. In week mode no day counts as another month's.
        return calendar_.mode() == Mode::Month && day.month() != firstDay_.month();
    }

    // The data source's fill, else today's colour for today.
    QColor fillAt(int index) const
    {
        if (colours_[index].isValid())
            return colours_[index];
        // Today is looked up at each call, so a redraw after midnight moves the circle without a
        // new show().
        return days_[index] == CalendarView::today() ? calendar_.todayCircleColor() : QColor();
    }

    double titleHeight() const
    {
        // Zero in week mode, so cellRect and drawWeekdays can add it without asking for the mode.
        return calendar_.mode() == Mode::Month ? std::ceil(QFontMetricsF(calendar_.titleFont()).height() * 2.2) : 0;
    }
    double weekdayRowHeight() const { return std::ceil(QFontMetricsF(calendar_.weekdayFont()).height() * 1.8); }

    // Cells are numbered row by row: in a month 350 wide, index 9 is row 1, column 2, with its
    // left edge at 100. The height is held at 0 or more for a view lower than its headers.
    QRectF cellRect(int index) const
    {
        const int rows = calendar_.mode() == Mode::Month ? kMonthRows : 1;
        const double top = titleHeight() + weekdayRowHeight();
        const double width = bounds().width() / kDaysInWeek;
        const double height = std::max(0.0, bounds().height() - top) / rows;
        return QRectF((index % kDaysInWeek) * width, top + (index / kDaysInWeek) * height, width, height);
    }

    // Gives -1 for points on the title or weekday row. QRectF::contains includes the edges, so a
    // point on a shared edge goes to the lower index.
    int indexAt(const QPointF &point) const
    {
        for (int i = 0; i < days_.size(); ++i)
            if (cellRect(i).contains(point))
                return i;
        return -1;
    }

    void draw(QPainter &painter, const QRectF &) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double width = bounds().width();
        if (calendar_.mode() == Mode::Month) {
            painter.setFont(calendar_.titleFont());
            painter.setPen(calendar_.titleTextColor());
            painter.drawText(QRectF(0, 0, width, titleHeight()), Qt::AlignCenter, title_);
        }
        drawWeekdays(painter);
        for (int i = 0; i < days_.size(); ++i)
            drawDay(painter, i);
    }

    void touchesBegan(Touch &) override
    {
        // A touch that catches moving pages only stops them.
        stoppedScrolling_ = calendar_.contentView()->isDecelerating();
    }
    void touchesMoved(Touch &) override {}
    void touchesEnded(Touch &touch) override
    {
        const int index = indexAt(touch.locationInView(this));
        if (!stoppedScrolling_ && index >= 0)
            calendar_.dayTapped(days_[index]);
    }
    void touchesCancelled(Touch &) override {}

private:
    void drawWeekdays(QPainter &painter)
    {
        QStringList names = calendar_.weekdayNames();
        // Names are used only as a full set of seven, Monday first like the cells; otherwise the
        // locale's short names replace them.
        if (names.size() != kDaysInWeek) {
            names.clear();
            for (int day = 1; day <= kDaysInWeek; ++day)
                names.append(QLocale().standaloneDayName(day, QLocale::ShortFormat));
        }
        painter.setFont(calendar_.weekdayFont());
        painter.setPen(calendar_.weekdayTextColor());
        const double width = bounds().width() / kDaysInWeek;
        for (int i = 0; i < kDaysInWeek; ++i)
            painter.drawText(QRectF(i * width, titleHeight(), width, weekdayRowHeight()), Qt::AlignCenter, names[i]);
    }

    void drawDay(QPainter &painter, int index)
    {
        const QRectF cell = cellRect(index);
        // The ratio applies to the shorter side of the cell: 0.8 in a cell of 50 by 40 gives a
        // circle of 32.
        const double diameter = calendar_.dayCircleRatio() * std::min(cell.width(), cell.height());
        const QRectF circle(cell.center() - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
        const QColor fill = fillAt(index);
        const bool selected = days_[index] == calendar_.selectedDate();
        if (fill.isValid() || selected) {
            const double border = selected ? calendar_.selectedBorderWidth() : 0;
            painter.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
            painter.setPen(border > 0 ? QPen(calendar_.selectedBorderColor(), border) : Qt::NoPen);
            // A pen is centred on its path, so half the border comes off each side: with a border
            // of 2, a circle of 32 is drawn as an ellipse of 30 whose outer edge is still 32.
            painter.drawEllipse(circle.adjusted(border / 2, border / 2, -border / 2, -border / 2));
        }
        const QColor text = isOtherMonth(days_[index]) ? calendar_.otherMonthDayTextColor() : calendar_.dayTextColor();
        painter.setFont(calendar_.dayFont());
        painter.setPen(text);
        painter.drawText(cell, Qt::AlignCenter, QString::number(days_[index].day()));
        if (events_[index]) {
            // Under the number, inside the circle.
            const double dot = kDotDiameter * calendar_.dotRatio();
            const double numberBottom = cell.center().y() + QFontMetricsF(calendar_.dayFont()).height() / 2;
            // The dot sits right under the number unless that comes too near the circle's edge.
            // With the cell centre at 20, a font height of 18, a dot of 5 and the circle's bottom
            // at 36, the choice is between 31.5 and 28.5; the smaller wins and leaves one dot's
            // width below.
            const double y = std::min(numberBottom + dot / 2, circle.bottom() - dot * 1.5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(text);
            painter.drawEllipse(QPointF(cell.center().x(), y), dot / 2, dot / 2);
        }
    }

    CalendarView &calendar_;
    QDate firstDay_;
    QList<QDate> days_;
    QList<QColor> colours_;
    QList<bool> events_;
    QString title_;
    // Kept from touch down until the touch ends, when the scroll view may no longer count as
    // decelerating.
    bool stoppedScrolling_ = false;
};

// Hears the pages' scroll view and passes its movements on to the data source.
class CalendarView::ScrollRelay : public ScrollViewDelegate
{
public:
    explicit ScrollRelay(CalendarView &calendar) : calendar_(calendar) {}

    void scrollViewDidScroll(ScrollView *scroll) override
    {
        // The jump made by recentre is not a movement of the user's, so the data source is not
        // told.
        if (!calendar_.recentring_ && calendar_.dataSource())
            calendar_.dataSource()->calendarDidScroll(calendar_, scroll->contentOffset());
    }
    void scrollViewWillBeginDragging(ScrollView *scroll) override
    {
        // The neighbours are filled only when a drag is about to uncover them, so setting a date
        // asks the data source about one page instead of three.
        calendar_.buildSidePages();
        if (calendar_.dataSource())
            calendar_.dataSource()->calendarWillBeginDragging(calendar_, scroll->contentOffset());
    }
    void scrollViewDidEndDragging(ScrollView *, bool decelerate) override
    {
        // Released exactly on a page: nothing more will move.
        if (!decelerate)
            calendar_.scrollCameToRest();
    }
    void scrollViewDidEndDecelerating(ScrollView *) override { calendar_.scrollCameToRest(); }

private:
    CalendarView &calendar_;
};

CalendarView::CalendarView(const QRectF &frame, Mode mode)
    : View(frame), mode_(mode), currentDate_(today()), titleFont_(Font::systemFont(17)),
      weekdayFont_(Font::systemFont(12)), dayFont_(Font::systemFont(15)), relay_(std::make_unique<ScrollRelay>(*this))
{
    setClipsToBounds(true);
    contentView_ = new ScrollView(QRectF(QPointF(), frame.size()));
    contentView_->setPagingEnabled(true);
    contentView_->setDirectionalLockEnabled(true);
    contentView_->setShowsHorizontalScrollIndicator(false);
    contentView_->setShowsVerticalScrollIndicator(false);
    contentView_->setDelegate(relay_.get());
    addSubview(contentView_);
    for (int i = 0; i < 3; ++i) {
        pages_.push_back(new Page(*this));
        contentView_->addSubview(pages_.back());
    }
    placePages();
    buildPages();
}

CalendarView::~CalendarView()
{
    // The scroll view may outlive relay_, which goes with this class's members, so it must stop
    // pointing there first.
    if (contentView_)
        contentView_->setDelegate(nullptr);
}

QDate CalendarView::today()
{
    // Converted to local time before the date is taken, because near midnight the UTC day can
    // differ.
    return Clock::shared().currentDateTime().toLocalTime().date();
}

void CalendarView::setMode(Mode mode)
{
    // currentDate_ is kept across the change, so going from month to week shows the week of that
    // date.
    if (mode == mode_)
        return;
    mode_ = mode;
    buildPages();
}

// An invalid date is ignored. Unlike changePage, this sends the data source no page notice.
void CalendarView::setCurrentDate(const QDate &date)
{
    if (!date.isValid())
        return;
    currentDate_ = date;
    buildPages();
    recentre();
}

// An invalid date clears the selection and leaves the page as it is, since no shown day equals it.
void CalendarView::setSelectedDate(const QDate &date)
{
    selectedDate_ = date;
    if (movesToMonthOfSelectedDay_ && date.isValid() && !isOnShownPage(date))
        setCurrentDate(date);
    else
        redrawPages();
}

QDate CalendarView::pageFirstDay(int step) const
{
    if (mode_ == Mode::Week)
        return mondayOf(currentDate_).addDays(kDaysInWeek * step);
    // Steps count from the first of the month, which exists in each month; addMonths carries over
    // the year's end.
    return QDate(currentDate_.year(), currentDate_.month(), 1).addMonths(step);
}

QDate CalendarView::shownPageFirstDay() const { return pageFirstDay(0); }

bool CalendarView::isOnShownPage(const QDate &date) const
{
    const QDate first = shownPageFirstDay();
    if (mode_ == Mode::Week)
        return date >= first && date < first.addDays(kDaysInWeek);
    return date.year() == first.year() && date.month() == first.month();
}

// The page one width into the content, where recentre puts the offset.
CalendarView::Page *CalendarView::shownPage() const { return pages_[1]; }

void CalendarView::loadPreviousPage() { changePage(-1); }

void CalendarView::loadNextPage() { changePage(1); }

void CalendarView::changePage(int step)
{
    // addMonths shortens a day the target month lacks: from 31 January one step gives the last of
    // February, and a step back then gives that same day number in January, not the 31st.
    currentDate_ = mode_ == Mode::Week ? currentDate_.addDays(kDaysInWeek * step) : currentDate_.addMonths(step);
    buildPages();
    recentre();
    if (!dataSource_)
        return;
    // Told last, when date, page and offset agree, so a data source that asks the calendar gets
    // the new page.
    if (step < 0)
        dataSource_->calendarDidLoadPreviousPage(*this);
    else
        dataSource_->calendarDidLoadNextPage(*this);
}

void CalendarView::scrollCameToRest()
{
    // The page change is loaded (and the content back on the middle page) before the data source
    // hears that the drag came to rest: a finished swipe then reads as one page change, told once
    // by the page notice, and the resting offset is the middle page's again.
    const QPointer<CalendarView> self(this);
    const double width = bounds().width();
    // At a width of 320, an offset of 640 is page 2 and steps forward, 0 is page 0 and steps back,
    // and 320 changes nothing. Without a width the middle page is assumed.
    const int page = width > 0 ? int(std::lround(contentView_->contentOffset().x() / width)) : 1;
    if (page != 1)
        changePage(page < 1 ? -1 : 1);
    // changePage calls the data source, which may delete the calendar; `self` is then null and is
    // tested before any member is read.
    if (self && dataSource_)
        dataSource_->calendarDidEndDecelerating(*this, contentView_->contentOffset());
}

bool CalendarView::isScrollEnabled() const { return contentView_->isScrollEnabled(); }

void CalendarView::setScrollEnabled(bool enabled) { contentView_->setScrollEnabled(enabled); }

QPointF CalendarView::contentOffset() const { return contentView_->contentOffset(); }

double CalendarView::contentWidth() const { return contentView_->contentSize().width(); }

void CalendarView::reloadData() { buildPages(); }

void CalendarView::reloadAppearance() { redrawPages(); }

void CalendarView::buildPages()
{
    shownPage()->show(pageFirstDay(0));
    // The side pages keep their old days until the next drag calls buildSidePages.
    sidePagesStale_ = true;
}

void CalendarView::buildSidePages()
{
    if (!sidePagesStale_)
        return;
    // Cleared before the pages ask the data source, so a reload it triggers from within marks them
    // stale again and is not lost.
    sidePagesStale_ = false;
    pages_[0]->show(pageFirstDay(-1));
    pages_[2]->show(pageFirstDay(1));
}

void CalendarView::redrawPages()
{
    for (Page *page : pages_)
        page->setNeedsDisplay();
}

void CalendarView::placePages()
{
    const QSizeF size = bounds().size();
    contentView_->setFrame(QRectF(QPointF(), size));
    // At a width of 320 the pages start at 0, 320 and 640, and the offset rests at 320.
    contentView_->setContentSize(QSizeF(3 * size.width(), size.height()));
    for (int i = 0; i < 3; ++i)
        pages_[i]->setFrame(QRectF(QPointF(i * size.width(), 0), size));
    recentre();
}

void CalendarView::recentre()
{
    recentring_ = true;
    contentView_->setContentOffset(QPointF(bounds().width(), 0));
    recentring_ = false;
}

void CalendarView::layoutSubviews()
{
    // placePages also resets the offset, which would cut off a scroll under way, so it runs only
    // for a new size.
    if (contentView_->frame().size() != bounds().size())
        placePages();
}

// The date is taken by value because it comes from the page's days_, which changePage clears and
// refills.
void CalendarView::dayTapped(QDate date)
{
    const QPointer<CalendarView> self(this);
    if (dataSource_ && !dataSource_->calendarShouldSelectDate(*this, date))
        return;
    // The data source was just asked and may have deleted the calendar while answering.
    if (!self)
        return;
    // A day of a neighbouring month turns the page as a swipe would, so the data source hears of it.
    if (movesToMonthOfSelectedDay_ && !isOnShownPage(date))
        changePage(date < shownPageFirstDay() ? -1 : 1);
    if (!self)
        return;
    // After changePage the tapped day normally lies on the shown page, so this only redraws; a day
    // in the grid is never more than one month away.
    setSelectedDate(date);
    if (dataSource_)
        dataSource_->calendarDidSelectDate(*this, date);
}

void CalendarView::setWeekdayNames(const QStringList &names)
{
    weekdayNames_ = names;
    redrawPages();
}

QList<QDate> CalendarView::shownDays() const { return shownPage()->days(); }

QRectF CalendarView::rectForDate(const QDate &date) const
{
    // Days of neighbouring months in the grid are found too; a date outside it gives a null
    // rectangle. The cell is converted from the page's coordinates to the calendar's.
    const int index = int(shownPage()->days().indexOf(date));
    if (index < 0)
        return {};
    return shownPage()->convertRect(shownPage()->cellRect(index), this);
}

QColor CalendarView::circleColorForShownDate(const QDate &date) const
{
    const int index = int(shownPage()->days().indexOf(date));
    // An invalid colour can mean that the date is not shown or that its day has no fill.
    return index < 0 ? QColor() : shownPage()->fillAt(index);
}

QString CalendarView::shownTitle() const { return shownPage()->title(); }

} // namespace kit
