#include "kit/views/CalendarView.h"

#include "kit/scrolling/ScrollView.h"

namespace kit {

CalendarView::CalendarView(const QRectF &frame, Mode mode) : View(frame), mode_(mode) {}

CalendarView::~CalendarView() = default;

void CalendarView::setMode(Mode mode) { mode_ = mode; }

void CalendarView::setCurrentDate(const QDate &date) { currentDate_ = date; }

void CalendarView::setSelectedDate(const QDate &date) { selectedDate_ = date; }

void CalendarView::loadPreviousPage() {}

void CalendarView::loadNextPage() {}

QDate CalendarView::shownPageFirstDay() const { return currentDate_; }

bool CalendarView::isScrollEnabled() const { return false; }

void CalendarView::setScrollEnabled(bool) {}

QPointF CalendarView::contentOffset() const { return {}; }

double CalendarView::contentWidth() const { return 0; }

void CalendarView::reloadData() {}

void CalendarView::reloadAppearance() {}

void CalendarView::setWeekdayNames(const QStringList &names) { weekdayNames_ = names; }

QList<QDate> CalendarView::shownDays() const { return {}; }

QRectF CalendarView::rectForDate(const QDate &) const { return {}; }

QColor CalendarView::circleColorForShownDate(const QDate &) const { return {}; }

QString CalendarView::shownTitle() const { return {}; }

} // namespace kit
