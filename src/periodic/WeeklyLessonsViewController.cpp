/*
 * Shows week cards as three neighbouring pages and keeps the middle one in view, so there is a
 * page to slide to on either side. initCardPagesWithDate builds all three around a date; after a
 * drag or a previous-page slide has come to rest, scrollWithDirection drops the far page, shifts
 * the other two and adds a new one. The year labels run in parallel: yearPages_ and cardPages_
 * share their indexes, and the year strip copies the cards' offset in proportion. layoutViews has
 * to run before pages are built, because it sets the page widths their frames use.
 */
#include "periodic/WeeklyLessonsViewController.h"

#include "periodic/PeriodicLessonController.h"
#include "periodic/WeeklyLessonCardPageView.h"
#include "periodic/WeeklyLessonCardView.h"
#include "periodic/WeeklyLessonsDelegate.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/DateIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"

#include <algorithm>

namespace {

constexpr int kPageCount = 3;
constexpr int kWeeksPerPage = WeeklyLessonCardPageView::kCardCount;
constexpr int kDaysPerPage = 7 * kWeeksPerPage;

// Steps in calendar days and sets midnight anew, so a change of daylight-saving time in between
// cannot turn a Monday 00:00 into 23:00 or 01:00.
QDateTime addDays(const QDateTime &monday, qint64 days) { return QDateTime(monday.toLocalTime().date().addDays(days), QTime(0, 0)); }

// Rounding towards minus infinity, so that the days before the anchor fall into the page before it.
qint64 floorDivide(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The button look the popup's small buttons share.
void styleButton(kit::Button *button)
{
    button->layer()->setCornerRadius(4);
    button->setBackgroundColor(QColor(0, 0, 0, 51));
    button->setContentEdgeInsets(QMarginsF(2, 0, 2, 0));
    button->setTitleColor(Qt::white);
}

} // namespace

WeeklyLessonsViewController::WeeklyLessonsViewController() = default;

WeeklyLessonsViewController::~WeeklyLessonsViewController()
{
    // The cards' pointers back to this controller are guarded, but the pages go first all the same.
    if (scrollViewCardPages_)
        scrollViewCardPages_->setDelegate(nullptr);
}

QDateTime WeeklyLessonsViewController::anchorDate()
{
    // Midnight in the device's zone now, as every card's Monday is.
    return QDateTime(IOUtilities::getFirstDayInWeek(1, 2016).date(), QTime(0, 0));
}

QDateTime WeeklyLessonsViewController::pageStartForDate(const QDateTime &date)
{
    // Counted in calendar days, not seconds: a date later in its day, or a change of daylight-saving
    // time between the anchor and the date, must not move it into a neighbouring page.
    const QDate anchor = anchorDate().toLocalTime().date();
    const qint64 days = anchor.daysTo(date.toLocalTime().date());
    // With 28 days to a page, 3 February 2016 is day 30, which divides to 1 and gives 1 February.
    // 3 January 2016 is day -1: plain division would give 0 and the anchor's page, but rounding
    // down gives -1 and so 7 December 2015.
    return addDays(anchorDate(), floorDivide(days, kDaysPerPage) * kDaysPerPage);
}

void WeeklyLessonsViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    setView(new kit::View(QRectF(0, 0, IOUtilitiesGlobals::getValueByDeviceForPad(540, screen.width() - 20),
                                 IOUtilitiesGlobals::getValueByDeviceForPad(330, 210, 186))));
}

void WeeklyLessonsViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    periodicLessonController_ = std::make_unique<PeriodicLessonController>();

    auto *previous = new kit::Button();
    styleButton(previous);
    previous->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("back_white"))).imageFlippedForRightToLeftLayoutDirection());
    previous->imageView()->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    previous->addTarget(this, [this](kit::Control *) { onPreviousPageTap(); }, kit::Control::TouchUpInside);
    view()->addSubview(previous);
    buttonPreviousPage_ = previous;

    auto *today = new kit::Button();
    styleButton(today);
    today->titleLabel()->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(18, 13)));
    today->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    today->addTarget(this, [this](kit::Control *) { onTodayTap(); }, kit::Control::TouchUpInside);
    view()->addSubview(today);
    buttonToday_ = today;

    // The years follow the cards; only the cards take the learner's drags.
    auto *years = new kit::ScrollView();
    years->setScrollEnabled(false);
    years->setUserInteractionEnabled(false);
    years->setShowsHorizontalScrollIndicator(false);
    years->setShowsVerticalScrollIndicator(false);
    view()->addSubview(years);
    scrollViewYearPages_ = years;

    auto *cards = new kit::ScrollView();
    cards->setPagingEnabled(true);
    cards->setDirectionalLockEnabled(true);
    cards->setShowsHorizontalScrollIndicator(false);
    cards->setShowsVerticalScrollIndicator(false);
    cards->setDelegate(this);
    view()->addSubview(cards);
    scrollViewCardPages_ = cards;

    // The order matters: makeYearLabel and makeCardPage place their frames by the page widths and
    // scroll view sizes that layoutViews sets.
    layoutViews();
    initCardPages();
    KVXUtilities::setNormalLocalizedText(today, QStringLiteral("Today"));
}

void WeeklyLessonsViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    KVXUtilities::setNormalLocalizedText(buttonToday_, QStringLiteral("Today"));
}

void WeeklyLessonsViewController::viewDidLayoutSubviews()
{
    kit::ViewController::viewDidLayoutSubviews();
    // Layout passes that come before the first pages are built stop here, as do those that leave
    // the size unchanged.
    if (laidOutSize_ == view()->bounds().size() || cardPages_.size() != kPageCount)
        return;
    // The host gave the view another size: the pages are cut for the new one, on the same weeks.
    WeeklyLessonCardView *selected = selectedCardView_;
    // Only a selection on the middle page is restored after the rebuild; -1 stands for none. Both
    // this index and the Monday below are read now because the rebuild discards the current pages.
    const int selectedIndex = selected && selected->superview() == cardPages_[1] ? selected->index() : -1;
    const QDateTime middle = cardPages_[1]->firstWeekFirstDayDate();
    layoutViews();
    initCardPagesWithDate(middle);
    if (WeeklyLessonCardView *card = cardPages_[1]->getWeeklyLessonCardViewAtIndex(selectedIndex))
        card->setSelected(true);
}

void WeeklyLessonsViewController::layoutViews()
{
    const QSizeF size = view()->bounds().size();
    // Recorded so that viewDidLayoutSubviews rebuilds the pages only when the size differs from
    // this one.
    laidOutSize_ = size;
    const double margin = IOUtilitiesGlobals::getValueByDeviceForPad(15, 7);
    const double buttonWidth = IOUtilitiesGlobals::getValueByDeviceForPad(100, 64);
    const double buttonHeight = IOUtilitiesGlobals::getValueByDeviceForPad(32, 24);
    const double top = margin + buttonHeight;

    buttonPreviousPage_->setFrame(QRectF(margin, margin, buttonWidth, buttonHeight));
    buttonToday_->setFrame(QRectF(size.width() - margin - buttonWidth, margin, buttonWidth, buttonHeight));
    const double yearX = margin + buttonWidth + 4;
    // The strip fills the gap between the two buttons symmetrically. With a margin of 15, buttons
    // 100 wide and a view 540 wide, yearX is 119 and the strip is 302 wide.
    scrollViewYearPages_->setFrame(QRectF(yearX, margin, size.width() - 2 * yearX, buttonHeight));
    scrollViewCardPages_->setFrame(QRectF(0, top, size.width(), std::max(0.0, size.height() - top)));

    yearPageWidth_ = scrollViewYearPages_->bounds().width();
    cardPageWidth_ = scrollViewCardPages_->bounds().width();
    scrollViewYearPages_->setContentSize(QSizeF(kPageCount * yearPageWidth_, buttonHeight));
    scrollViewYearPages_->setContentOffset(QPointF(yearPageWidth_, 0));
    scrollViewCardPages_->setContentSize(QSizeF(kPageCount * cardPageWidth_, scrollViewCardPages_->bounds().height()));
    // One page width along is the middle page, the resting position that the drag and slide
    // handling starts from.
    scrollViewCardPages_->setContentOffset(QPointF(cardPageWidth_, 0));
}

WeeklyLessonCardView *WeeklyLessonsViewController::selectedCardView() const { return selectedCardView_; }

void WeeklyLessonsViewController::setSelectedCardView(WeeklyLessonCardView *card)
{
    // The new selection is stored before the kept-aside card is deleted and before the delegate is
    // told, so a delegate asking for selectedCardView already gets the new card. Selecting the
    // kept-aside card itself does not delete it. A null card clears the selection and is passed on
    // to the delegate too.
    selectedCardView_ = card;
    if (detachedSelectedCard_ && detachedSelectedCard_.get() != card)
        detachedSelectedCard_.reset();
    if (delegate_)
        delegate_->didSelectCardView(card);
}

void WeeklyLessonsViewController::initCardPages() { initCardPagesWithDate(IOUtilities::getCurrentMidnight()); }

void WeeklyLessonsViewController::initCardPagesWithDate(const QDateTime &date)
{
    view(); // the pages live in the loaded view
    // A slide of the previous-page button still under way ends here (setting the offset below stops
    // it without an end notice): touches must not stay off.
    if (previousPageScrolling_) {
        previousPageScrolling_ = false;
        view()->setUserInteractionEnabled(true);
    }
    // Starting one page early puts the page of `date` at index 1. For 3 February 2016 the pages
    // start on 4 January, 1 February and 29 February.
    const QDateTime first = addDays(pageStartForDate(date), -kDaysPerPage);
    removePages();
    for (int i = 0; i < kPageCount; ++i) {
        const QDateTime start = addDays(first, qint64(i) * kDaysPerPage);
        yearPages_ << makeYearLabel(i, start);
        cardPages_ << makeCardPage(i, start);
    }
    scrollViewCardPages_->setContentOffset(QPointF(cardPageWidth_, 0));
}

void WeeklyLessonsViewController::reloadView()
{
    WeeklyLessonCardView *selected = selectedCardView_;
    if (!selected)
        return;
    // Copied first: building the pages may delete the card.
    const int index = selected->index();
    const QDateTime monday = selected->firstDayDate();
    initCardPagesWithDate(monday);
    if (WeeklyLessonCardView *card = cardPages_[1]->getWeeklyLessonCardViewAtIndex(index))
        card->setSelected(true);
}

kit::Label *WeeklyLessonsViewController::makeYearLabel(int index, const QDateTime &start)
{
    // The label carries the week-based year of the page's first Monday, which can differ from the
    // calendar year: 31 December 2018 starts a page, 39 times 28 days after the anchor, and its
    // week belongs to 2019.
    auto *label = new kit::Label(QRectF(index * yearPageWidth_, 0, yearPageWidth_, scrollViewYearPages_->bounds().height()));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(20, 15)));
    label->setText(QString::number(PeriodicLessonController::yearForWeekOfYear(start)));
    scrollViewYearPages_->addSubview(label);
    return label;
}

WeeklyLessonCardPageView *WeeklyLessonsViewController::makeCardPage(int index, const QDateTime &start)
{
    WeeklyLessonCardPageView *page = WeeklyLessonCardPageView::viewWithSize(scrollViewCardPages_->bounds().size());
    page->setWeeklyLessonsViewController(this);
    page->setIndex(index);
    page->setFirstWeekFirstDayDate(start);
    page->setFrame(QRectF(QPointF(index * cardPageWidth_, 0), page->bounds().size()));
    scrollViewCardPages_->addSubview(page);
    // Comes last, when the page already has its controller, index, first week, frame and
    // superview.
    page->build();
    return page;
}

void WeeklyLessonsViewController::removePage(int index)
{
    // Page and year label leave their lists at the same index, which keeps the two lists parallel.
    // The indexes of the pages left behind are not adjusted here; scrollWithDirection does that.
    WeeklyLessonCardPageView *page = cardPages_.takeAt(index);
    // The selected card stays the selection (the host reads its week) until another is selected.
    if (selectedCardView_ && selectedCardView_->superview() == page) {
        // The card leaves the page before the page is discarded, and detachedSelectedCard_ then
        // owns it. Without this the selection would go away together with its page.
        selectedCardView_->removeFromSuperview();
        detachedSelectedCard_.reset(selectedCardView_);
    }
    IOUtilities::discard(page);
    IOUtilities::discard(yearPages_.takeAt(index));
}

void WeeklyLessonsViewController::removePages()
{
    // removePage takes a year label along with each page, so the loop after this one only has
    // labels left that have no page.
    while (!cardPages_.isEmpty())
        removePage(0);
    while (!yearPages_.isEmpty())
        IOUtilities::discard(yearPages_.takeFirst());
}

void WeeklyLessonsViewController::scrollWithDirection(int direction)
{
    if (cardPages_.size() != kPageCount)
        return;
    const bool back = direction == 0;
    // The new page's date is reckoned from the page it will stand next to, which is never the page
    // removed below.
    const QDateTime start = back ? addDays(cardPages_.first()->firstWeekFirstDayDate(), -kDaysPerPage)
                                 : addDays(cardPages_.last()->firstWeekFirstDayDate(), kDaysPerPage);
    removePage(back ? kPageCount - 1 : 0);
    // Going forward from pages A, B, C, page A is removed, B moves to index 0, C to index 1, and a
    // new D is built at index 2. Going back mirrors this. Index, card frame and year frame must
    // all shift together.
    const int shift = back ? 1 : -1;
    for (int i = 0; i < cardPages_.size(); ++i) {
        WeeklyLessonCardPageView *page = cardPages_[i];
        page->setIndex(page->index() + shift);
        page->setFrame(page->frame().translated(shift * cardPageWidth_, 0));
        yearPages_[i]->setFrame(yearPages_[i]->frame().translated(shift * yearPageWidth_, 0));
    }
    const int index = back ? 0 : kPageCount - 1;
    yearPages_.insert(index, makeYearLabel(index, start));
    cardPages_.insert(index, makeCardPage(index, start));
    // Moves the offset by the same page width as the frames, without animation, so the page the
    // learner arrived at stays in view and is now the middle one.
    scrollViewCardPages_->setContentOffset(QPointF(cardPageWidth_, 0));
}

void WeeklyLessonsViewController::onPreviousPageTap()
{
    // A second call during the slide is ignored. Touches stay off until
    // scrollViewDidEndScrollingAnimation replaces the pages, or until initCardPagesWithDate cuts
    // the slide short.
    if (previousPageScrolling_)
        return;
    previousPageScrolling_ = true;
    view()->setUserInteractionEnabled(false);
    scrollViewCardPages_->setContentOffset(QPointF(0, 0), true);
}

// Rebuilds the pages instead of scrolling to them, so it works from however many pages away.
void WeeklyLessonsViewController::onTodayTap() { initCardPages(); }

void WeeklyLessonsViewController::setCardPagesTakeTouches(bool takeTouches) { scrollViewCardPages_->setUserInteractionEnabled(takeTouches); }

void WeeklyLessonsViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    if (scrollView != scrollViewCardPages_ || cardPageWidth_ <= 0)
        return;
    // Both strips hold the same number of pages, so the ratio of page widths keeps them in step.
    // With cards 540 wide and years 302 wide, a card offset of 270 gives a year offset of 151. The
    // check above also keeps the division from meeting a zero width.
    scrollViewYearPages_->setContentOffset(QPointF(yearPageWidth_ / cardPageWidth_ * scrollView->contentOffset().x(), 0));
}

void WeeklyLessonsViewController::scrollViewWillBeginDragging(kit::ScrollView *scrollView)
{
    // finishDrag compares the resting offset with this one to find the direction. Touches go off
    // until then, so that no second drag starts before the pages are exchanged.
    lastContentOffset_ = scrollView->contentOffset().x();
    dragging_ = true;
    setCardPagesTakeTouches(false);
}

void WeeklyLessonsViewController::scrollViewDidEndDragging(kit::ScrollView *, bool decelerate)
{
    // When the pages still decelerate, scrollViewDidEndDecelerating finishes the drag instead;
    // dragging_ makes sure only one of the two does the work.
    if (!decelerate)
        finishDrag();
}

void WeeklyLessonsViewController::scrollViewDidEndDecelerating(kit::ScrollView *) { finishDrag(); }

void WeeklyLessonsViewController::finishDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    const double offset = scrollViewCardPages_->contentOffset().x();
    // With a page width of 540, a drag starts at 540: resting at 1080 goes forward, at 0 goes
    // back. Resting at 540 again changes no page, but touches must still be turned on below.
    if (offset != lastContentOffset_)
        scrollWithDirection(offset >= lastContentOffset_ ? 1 : 0);
    setCardPagesTakeTouches(true);
}

void WeeklyLessonsViewController::scrollViewDidEndScrollingAnimation(kit::ScrollView *)
{
    // Only the previous-page slide exchanges pages here; the end of another animation must not.
    if (!previousPageScrolling_)
        return;
    previousPageScrolling_ = false;
    scrollWithDirection(0);
    view()->setUserInteractionEnabled(true);
}
