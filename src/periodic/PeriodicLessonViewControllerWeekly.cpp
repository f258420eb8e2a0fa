// The popup's weekly tab: its card pages and week calendar, built the first time the tab is shown,
// and what a selected card shows.

#include "periodic/PeriodicLessonViewController.h"

#include "periodic/PeriodicLessonLayout.h"
#include "periodic/WeeklyLessonCardView.h"
#include "periodic/WeeklyLessonsViewController.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/views/CalendarView.h"

// Builds the tab only once, guarded by isWeeklyLessonTabLoaded_, yet runs the completion on every
// call, so callers need not know whether the tab already exists.
void PeriodicLessonViewController::loadWeeklyLessonTabWithCompletion(std::function<void()> completion)
{
    if (!isWeeklyLessonTabLoaded_) {
        const PeriodicLessonLayout m = PeriodicLessonLayout::forScreen(kit::Device::screenSize());
        auto cards = std::make_shared<WeeklyLessonsViewController>();
        cards->setDelegate(this);
        addChildViewController(cards);
        cards->view()->setFrame(QRectF(0, m.topBar, m.upper.width(), m.upper.height() - m.topBar));
        weeklyContainer_->addSubview(cards->view());
        weeklyLessonsViewController_ = cards;

        auto *week = new kit::CalendarView(weekCalendarHolder_->bounds(), kit::CalendarView::Mode::Week);
        initCalendarAppearance(week, true);
        week->setScrollEnabled(false);
        week->setDataSource(this);
        weekCalendarHolder_->addSubview(week);
        calendarWeek_ = week;
        week->setCurrentDate(kit::Clock::shared().currentDateTime().date());
        week->reloadData();

        if (weeklyActivityIndicator_)
            weeklyActivityIndicator_->stopAnimating();
        IOUtilities::discard(weeklyActivityIndicator_);
        kit::View *locked = viewWeeklyLessonInactive_;
        locked->setAlpha(0);
        kit::View::animateWithDuration(0.3, [locked] { locked->setAlpha(1); });
        // The flag, the week calendar and the card controller must be in place before
        // initCardPages: building the current week's card selects it, and that can lead back into
        // didSelectCardView, whose update moves calendarWeek_ and reads the selected card.
        isWeeklyLessonTabLoaded_ = true;
        // Built around the current week, which selects its card.
        cards->initCardPages();
    }
    if (completion)
        completion();
}

void PeriodicLessonViewController::didSelectCardView(WeeklyLessonCardView *card)
{
    // updateScreenStateForDate takes daily or weekly from the current tab, so on the daily tab the
    // card's Monday would be treated as a chosen day and change the panel shown there.
    if (!card || currentSelectedTab_ != 1)
        return;
    updateScreenStateForDate(card->firstDayDate(), 1);
}
