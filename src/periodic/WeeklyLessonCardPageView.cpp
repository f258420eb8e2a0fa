/*
 * Fills one page with week cards, giving each its date, place and controller. The page's size,
 * first Monday and controller must be set before build(), which derives the card frames and dates
 * from them. Each card joins the page and its list before building its own content.
 */
#include "periodic/WeeklyLessonCardPageView.h"

#include "periodic/WeeklyLessonCardView.h"
#include "periodic/WeeklyLessonsViewController.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

WeeklyLessonCardPageView::WeeklyLessonCardPageView(const QRectF &frame)
    : kit::View(frame)
{
}

WeeklyLessonsViewController *WeeklyLessonCardPageView::weeklyLessonsViewController() const { return weeklyLessonsViewController_; }

WeeklyLessonCardPageView *WeeklyLessonCardPageView::viewWithSize(const QSizeF &size)
{
    return new WeeklyLessonCardPageView(QRectF(QPointF(), size));
}

void WeeklyLessonCardPageView::build()
{
    // Counting in calendar days keeps each card at local midnight across a clock change. A page
    // from Monday 1 June gets 1, 8, 15 and 22 June.
    for (int k = 0; k < kCardCount; ++k)
        initCardAtIndex(k, QDateTime(firstWeekFirstDayDate_.toLocalTime().date().addDays(7 * k), QTime(0, 0)));
}

WeeklyLessonCardView *WeeklyLessonCardPageView::initCardAtIndex(int index, const QDateTime &date)
{
    WeeklyLessonCardView *card = WeeklyLessonCardView::card();
    card->setWeeklyLessonsViewController(weeklyLessonsViewController_);
    card->setIndex(index);
    card->setFirstDayDate(date);

    // Two columns, two rows: the page's first two weeks on top.
    const double margin = IOUtilitiesGlobals::getValueByDeviceForPad(15, 7);
    const double gap = IOUtilitiesGlobals::getValueByDeviceForPad(16, 8);
    // Halves what the margins and the gap leave. With bounds 322 wide, margin 7 and gap 8, a card
    // is 150 wide and index 3 (column 1, row 1) starts at x = 165.
    const double width = (bounds().width() - 2 * margin - gap) / 2;
    const double height = (bounds().height() - 2 * margin - gap) / 2;
    const int column = index % 2;
    const int row = index / 2;
    card->setFrame(QRectF(margin + column * (width + gap), margin + row * (height + gap), width, height));

    // Added before it is built: a current week's card selects itself while building, and the
    // container's delegate may then look at it in its page.
    addSubview(card);
    cardViews_ << card;
    card->buildView();
    return card;
}

WeeklyLessonCardView *WeeklyLessonCardPageView::getFirstWeeklyLessonCardView() const { return getWeeklyLessonCardViewAtIndex(0); }

WeeklyLessonCardView *WeeklyLessonCardPageView::getWeeklyLessonCardViewAtIndex(int index) const
{
    return index >= 0 && index < cardViews_.size() ? cardViews_[index] : nullptr;
}
