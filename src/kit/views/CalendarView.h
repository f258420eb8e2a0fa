#pragma once

#include "kit/scrolling/ScrollView.h" // contentView() hands out the pages' scroll view
#include "kit/views/View.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

namespace kit {

class CalendarView;

// What a calendar asks of its owner and tells it. Every method is optional.
class CalendarViewDataSource
{
public:
    virtual ~CalendarViewDataSource() = default;

    // A dot under the day's number; none unless answered.
    virtual bool calendarHasEventOnDate(CalendarView & /*calendar*/, const QDate & /*date*/) { return false; }
    // Whether a tap may select the day; asked also when the day is already the selected one.
    virtual bool calendarShouldSelectDate(CalendarView & /*calendar*/, const QDate & /*date*/) { return true; }
    // A tap selected the day (also when it already was the selected one).
    virtual void calendarDidSelectDate(CalendarView & /*calendar*/, const QDate & /*date*/) {}
    // The fill of a day's circle; `otherMonth` is set for the days of the neighbouring months shown
    // on a month page. An invalid colour leaves the circle unfilled.
    virtual QColor calendarCircleColorForDate(CalendarView & /*calendar*/, const QDate & /*date*/, bool /*otherMonth*/) { return {}; }
    // The title of a month page ("March 2017"); a null string shows the locale's month and year.
    virtual QString calendarTitleForMonth(CalendarView & /*calendar*/, const QDate & /*firstDayOfMonth*/) { return {}; }
    // The page before or after was brought to the middle (a swipe or loadPreviousPage/NextPage).
    virtual void calendarDidLoadPreviousPage(CalendarView & /*calendar*/) {}
    virtual void calendarDidLoadNextPage(CalendarView & /*calendar*/) {}
    // The pages moved under the learner's finger or in an animation.
    virtual void calendarDidScroll(CalendarView & /*calendar*/, const QPointF & /*contentOffset*/) {}
    virtual void calendarWillBeginDragging(CalendarView & /*calendar*/, const QPointF & /*contentOffset*/) {}
    // A drag and its deceleration have come to rest (before the page change is loaded).
    virtual void calendarDidEndDecelerating(CalendarView & /*calendar*/, const QPointF & /*contentOffset*/) {}
};

// A month or week calendar: three pages side by side (the previous, the shown and the next month,
// or week), the shown one in the middle. Each page has a title row (month mode), a row of weekday
// names and rows of day cells; each day is a number in a circle whose fill the data source gives.
// Today's circle, the selected day's border and the texts take the colours and fonts set here.
// A swipe to a side page loads it and the content returns to the middle page. Weeks begin on
// Monday. Dates are calendar days in the device's time zone; "today" is kit's clock. Main thread.
class CalendarView : public View
{
    Q_OBJECT
public:
    enum class Mode { Month, Week };

    explicit CalendarView(const QRectF &frame = QRectF(), Mode mode = Mode::Month);
    ~CalendarView() override;

    // Not owned.
    CalendarViewDataSource *dataSource() const { return dataSource_; }
    void setDataSource(CalendarViewDataSource *dataSource) { dataSource_ = dataSource; }

    Mode mode() const { return mode_; }
    void setMode(Mode mode);

    // The day whose month (or week) is shown.
    QDate currentDate() const { return currentDate_; }
    void setCurrentDate(const QDate &date);
    // The selected day (invalid when none). Setting it tells the data source nothing.
    QDate selectedDate() const { return selectedDate_; }
    void setSelectedDate(const QDate &date);
    // A tap on a day of a neighbouring month (or a set selected day) also shows that month.
    bool movesToMonthOfSelectedDay() const { return movesToMonthOfSelectedDay_; }
    void setMovesToMonthOfSelectedDay(bool moves) { movesToMonthOfSelectedDay_ = moves; }

    // Shows the month (week) before or after, as a finished swipe would, and tells the data source.
    void loadPreviousPage();
    void loadNextPage();
    // The first day of the shown month (month mode) or the Monday of the shown week.
    QDate shownPageFirstDay() const;

    // The learner may swipe between pages.
    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);
    // The pages: three widths of content, the shown page at one width.
    ScrollView *contentView() const { return contentView_; }
    QPointF contentOffset() const;
    double contentWidth() const;

    // Rebuilds the pages (after the data source's answers changed).
    void reloadData();
    // Applies the colours and fonts set below to the pages.
    void reloadAppearance();

    // ---- Appearance ----
    // Monday first; 7 names. Empty: the locale's short names.
    QStringList weekdayNames() const { return weekdayNames_; }
    void setWeekdayNames(const QStringList &names);
    QColor todayCircleColor() const { return todayCircleColor_; }
    void setTodayCircleColor(const QColor &colour) { todayCircleColor_ = colour; }
    QColor dayTextColor() const { return dayTextColor_; }
    void setDayTextColor(const QColor &colour) { dayTextColor_ = colour; }
    QColor otherMonthDayTextColor() const { return otherMonthDayTextColor_; }
    void setOtherMonthDayTextColor(const QColor &colour) { otherMonthDayTextColor_ = colour; }
    QColor weekdayTextColor() const { return weekdayTextColor_; }
    void setWeekdayTextColor(const QColor &colour) { weekdayTextColor_ = colour; }
    QColor titleTextColor() const { return titleTextColor_; }
    void setTitleTextColor(const QColor &colour) { titleTextColor_ = colour; }
    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont &font) { titleFont_ = font; }
    QFont weekdayFont() const { return weekdayFont_; }
    void setWeekdayFont(const QFont &font) { weekdayFont_ = font; }
    QFont dayFont() const { return dayFont_; }
    void setDayFont(const QFont &font) { dayFont_ = font; }
    // The selected day's circle border.
    QColor selectedBorderColor() const { return selectedBorderColor_; }
    void setSelectedBorderColor(const QColor &colour) { selectedBorderColor_ = colour; }
    double selectedBorderWidth() const { return selectedBorderWidth_; }
    void setSelectedBorderWidth(double width) { selectedBorderWidth_ = width; }
    // The circle's diameter as a share of the day cell's smaller side, and the event dot's size as
    // a share of its standard size.
    double dayCircleRatio() const { return dayCircleRatio_; }
    void setDayCircleRatio(double ratio) { dayCircleRatio_ = ratio; }
    double dotRatio() const { return dotRatio_; }
    void setDotRatio(double ratio) { dotRatio_ = ratio; }

    // ---- Inspection (tests, screenshots) ----
    // The days of the shown page, in order (month mode: whole weeks around the month).
    QList<QDate> shownDays() const;
    // Where a shown day's cell lies, in the calendar's own coordinates (null when not shown).
    QRectF rectForDate(const QDate &date) const;
    // The fill last drawn for a shown day's circle.
    QColor circleColorForShownDate(const QDate &date) const;
    // The shown page's title (month mode).
    QString shownTitle() const;

    void layoutSubviews() override;

private:
    // ---- implementation (CalendarView.cpp) ----
    Mode mode_;
    CalendarViewDataSource *dataSource_ = nullptr;
    QDate currentDate_;
    QDate selectedDate_;
    bool movesToMonthOfSelectedDay_ = true;
    QPointer<ScrollView> contentView_;
    QStringList weekdayNames_;
    QColor todayCircleColor_ = QColor(240, 173, 78);
    QColor dayTextColor_ = Qt::white;
    QColor otherMonthDayTextColor_ = QColor(255, 255, 255, 51);
    QColor weekdayTextColor_ = Qt::white;
    QColor titleTextColor_ = Qt::white;
    QFont titleFont_;
    QFont weekdayFont_;
    QFont dayFont_;
    QColor selectedBorderColor_ = Qt::white;
    double selectedBorderWidth_ = 1;
    double dayCircleRatio_ = 0.9;
    double dotRatio_ = 1.0;

    class Page;
    class ScrollRelay;
    // The first day of the page `step` pages after the shown one (month: the 1st; week: Monday).
    QDate pageFirstDay(int step) const;
    bool isOnShownPage(const QDate &date) const;
    Page *shownPage() const;
    // Gives the shown page its days and the data source's answers again; the side pages follow
    // when a drag begins (they are not seen before), so a build asks about one page of days.
    void buildPages();
    void buildSidePages();
    void placePages();
    void redrawPages();
    // Back on the middle page without telling the data source of the movement.
    void recentre();
    // A finished swipe or loadPrevious/NextPage: one month (week) back or forward.
    void changePage(int step);
    void scrollCameToRest();
    void dayTapped(QDate date); // by value: the pages it rebuilds hold the tapped day
    static QDate today();

    std::vector<Page *> pages_; // owned by the content view: previous, shown, next
    std::unique_ptr<ScrollRelay> relay_;
    bool recentring_ = false;
    bool sidePagesStale_ = true;
};

} // namespace kit
