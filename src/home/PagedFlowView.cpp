/*
 * Shows a row of cards in a paging scroll view one page wide, with blurred images beneath that are
 * visible only through the cards' shapes. reloadData marks the content stale; the next layout
 * rebuilds it and then runs the scroll handler, as each scroll event does. That handler asks the
 * data source for cards near the visible range, retires the others to a reuse queue, fades and
 * shrinks cards away from the middle, and recuts the masks. Cards belong to the scroll view while
 * shown and to the queue while waiting.
 */
#include "home/PagedFlowView.h"

#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/PageControl.h"
#include "kit/foundation/Device.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/images/ImageView.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/scrolling/ScrollView.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

// Nests the scroll view in cardsContainer_ so that the blurred layer can later be slipped beneath
// all cards at once.
PagedFlowView::PagedFlowView(const QRectF &frame)
    : kit::View(frame)
{
    setClipsToBounds(true);
    auto *tap = new kit::TapGestureRecognizer([this](kit::GestureRecognizer &recognizer) { handleTapGesture(recognizer); });
    // The cards' own buttons still get the tap.
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);
    // The page size until a delegate supplies one in reloadPages.
    pageSize_ = bounds().size();

    scrollView_ = new kit::ScrollView(bounds());
    scrollView_->setDelegate(this);
    scrollView_->setPagingEnabled(true);
    // The neighbouring cards lie outside the one-page-wide scroll view and must stay visible.
    scrollView_->setClipsToBounds(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);

    cardsContainer_ = new kit::View(bounds());
    cardsContainer_->setBackgroundColor(Qt::transparent);
    cardsContainer_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    cardsContainer_->addSubview(scrollView_);
    addSubview(cardsContainer_);
}

PagedFlowView::~PagedFlowView()
{
    // The scroll view outlives this body (it goes with the subviews) and may still report.
    scrollView_->setDelegate(nullptr);
    // Queued cells have been taken out of the view tree, so no parent would delete them.
    qDeleteAll(reusableCells_);
}

kit::PageControl *PagedFlowView::pageControl() const { return pageControl_; }

void PagedFlowView::setPageControl(kit::PageControl *pageControl) { pageControl_ = pageControl; }

// Builds nothing itself, so several calls before the next layout cost one rebuild.
void PagedFlowView::reloadData()
{
    needsReload_ = true;
    setNeedsLayout();
}

// Hands over the cell queued last, or null when none waits. The cell leaves the queue, so the
// caller takes charge of it. Its alpha and content are as they were when it was retired, so it
// must be filled again.
kit::View *PagedFlowView::dequeueReusableCell()
{
    if (reusableCells_.empty())
        return nullptr;
    kit::View *cell = reusableCells_.back();
    reusableCells_.pop_back();
    return cell;
}

void PagedFlowView::queueReusableCell(kit::View *cell)
{
    reusableCells_.push_back(cell);
}

void PagedFlowView::layoutSubviews()
{
    kit::View::layoutSubviews();
    // Page frames and the scroll view's centre depend on the size, so a resize forces a rebuild
    // even without reloadData.
    if (bounds().size() != builtSize_)
        needsReload_ = true;
    if (needsReload_)
        reloadPages();
    // As a scroll would: the pages in range, their look and the frosted shapes.
    scrollViewDidScroll(scrollView_);
}

// Reads the counts and sizes afresh, retires the old cards and lays out the scroll view. No card
// is made here; the scroll handler that layoutSubviews calls next does that.
void PagedFlowView::reloadPages()
{
    // Built once per reload: pages are made afterwards only when the visible range changes.
    needsReload_ = false;
    builtSize_ = bounds().size();
    // A negative count is raised to 0 before the conversion, since -1 as unsigned would become
    // 4294967295 pages. Without a data source the earlier count stays.
    if (dataSource_)
        pageCount_ = unsigned(std::max(0, dataSource_->numberOfPagesInFlowView(this)));
    if (pageControl_)
        pageControl_->setNumberOfPages(int(pageCount_));
    if (delegate_)
        pageSize_ = delegate_->sizeForPageInFlowView(this);

    // The old queue must be emptied before the current cards are retired into it; the other way
    // round, the cards meant for reuse would be deleted.
    qDeleteAll(reusableCells_);
    reusableCells_.clear();
    // A real range has at least one page, so length 0 makes the next setPagesAtContentOffset see a
    // change and fill the empty slots.
    visibleLocation_ = 0;
    visibleLength_ = 0;
    // The old pages' cards wait in the queue, so the new pages can take them again.
    for (unsigned i = 0; i < cells_.size(); ++i)
        removeCellAtIndex(i);
    // Resized only now, because the loop above still needs the old slots to find their cards.
    cells_.assign(pageCount_, nullptr);

    const double w = pageSize_.width();
    const double h = pageSize_.height();
    scrollView_->setFrame(QRectF(0, 0, w, h));
    scrollView_->setContentSize(QSizeF(w * pageCount_, h));
    // Below the middle, clear of the screen's header.
    const double drop = IOUtilitiesGlobals::getValueByDeviceForPad(27, 22);
    scrollView_->setCenter(bounds().center() + QPointF(0, drop));
}

// Works out which pages the whole view can show at this offset, adds a spare on each side and
// makes the cards match that range.
void PagedFlowView::setPagesAtContentOffset(const QPointF &offset)
{
    const int n = int(cells_.size());
    if (n == 0)
        return;
    // Guards the divisions below against a page width of zero.
    const double w = pageSize_.width();
    if (w <= 0)
        return;
    // The view's left edge in content coordinates. With pages 300 wide, a view 375 wide and the
    // scroll view at x 37.5, offset 600 gives 562.5. Then start is floor(1.875) = 1 and end is
    // ceil(3.125) = 4; with 10 pages the spares widen this to 0 through 5.
    const double s = offset.x() - scrollView_->frame().x();
    const double width = bounds().width();
    int start = s > 0 ? int(std::floor(s / w)) : 0;
    int end = int(std::ceil((s + width) / w));
    if (start > 0)
        --start;
    end = std::min(end, n - 1);
    if (end < n - 1)
        ++end;
    // Scrolled beyond the last page, start can pass end; this keeps the range at one page or more.
    start = std::min(start, end);

    const unsigned location = unsigned(start);
    const unsigned length = unsigned(end - start + 1);
    // Scroll events that stay within the same range stop here, so the data source is asked only
    // when the range changes.
    if (location == visibleLocation_ && length == visibleLength_)
        return;
    visibleLocation_ = location;
    visibleLength_ = length;
    // New pages are filled before old ones are retired, so cards released below are available only
    // to a later change.
    for (int i = start; i <= end; ++i)
        setPageAtIndex(unsigned(i));
    for (int i = 0; i < start; ++i)
        removeCellAtIndex(unsigned(i));
    for (int i = end + 1; i < n; ++i)
        removeCellAtIndex(unsigned(i));
}

// A page that has its card keeps it, so calling this for the whole range fetches only the missing
// ones. A null answer leaves the slot empty, to be asked for again when the range next changes.
void PagedFlowView::setPageAtIndex(unsigned index)
{
    if (index >= cells_.size() || cells_[index] || !dataSource_)
        return;
    kit::View *cell = dataSource_->cellForPageAtIndex(this, int(index));
    if (!cell)
        return;
    cells_[index] = cell;
    // Pages stand side by side: with a width of 300, page 2 starts at x 600.
    cell->setFrame(QRectF(index * pageSize_.width(), 0, pageSize_.width(), pageSize_.height()));
    if (!cell->superview())
        scrollView_->addSubview(cell);
}

// Moves a card from its page to the reuse queue; an index out of range or an empty slot is
// ignored.
void PagedFlowView::removeCellAtIndex(unsigned index)
{
    if (index >= cells_.size() || !cells_[index])
        return;
    kit::View *cell = cells_[index];
    queueReusableCell(cell);
    if (cell->superview()) {
        // Undoes the shrinking, so the next page's setFrame works on an unscaled card.
        cell->setTransform(QTransform());
        cell->removeFromSuperview();
    }
    cells_[index] = nullptr;
}

void PagedFlowView::refreshVisibleCellAppearance()
{
    // With both minimums at 1 no card would ever change, so the loop is skipped.
    if (minimumPageAlpha_ == 1.0 && minimumPageScale_ == 1.0)
        return;
    const double x0 = scrollView_->contentOffset().x();
    const double w = pageSize_.width();
    const unsigned end = std::min<unsigned>(visibleLocation_ + visibleLength_, unsigned(cells_.size()));
    for (unsigned i = visibleLocation_; i < end; ++i) {
        kit::View *cell = cells_[i];
        if (!cell)
            continue;
        // Distance of the card from the resting position. With width 300, minimum alpha 0.5 and
        // minimum scale 0.8, a card 150 away gets alpha 0.75 and scale 0.9; from 300 on it stays
        // at the minimums.
        const double d = std::abs(cell->frame().x() - x0);
        double alpha = minimumPageAlpha_;
        double scale = minimumPageScale_;
        if (d < w) {
            alpha = 1 - d / w * (1 - minimumPageAlpha_);
            scale = 1 - d / w * (1 - minimumPageScale_);
        }
        kit::View::performWithoutAnimation([&] {
            cell->setAlpha(alpha);
            // A 3-D scale (scale, scale, 1) projects flat onto the screen as this plane scale.
            cell->layer()->setTransform(QTransform::fromScale(scale, scale));
        });
    }
}

// Also called from layoutSubviews to bring a fresh layout up to date. The order counts: cards must
// exist before they are scaled, and the masks are cut last because they measure the cards' final
// frames.
void PagedFlowView::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    if (delegate_)
        delegate_->didScroll(this, scrollView);
    setPagesAtContentOffset(scrollView_->contentOffset());
    refreshVisibleCellAppearance();
    updateMasks();
}

// Cuts the blurred images down to the rounded outlines of the present cards. It must run after
// anything that moves, scales or replaces cards or blurred views.
void PagedFlowView::updateMasks()
{
    const auto cardsPath = [this](const kit::View *blurredView, std::size_t pages) {
        QPainterPath path;
        // Cards never overlap, but a union must not cut holes where they would.
        path.setFillRule(Qt::WindingFill);
        for (std::size_t i = 0; i < pages; ++i) {
            // Pages outside the prepared range have no card and add no shape.
            const kit::View *cell = cells_[i];
            if (!cell)
                continue;
            const double radius = cell->layer()->cornerRadius();
            path.addRoundedRect(IOUtilities::getAbsoluteFrameInView(cell, blurredView), radius, radius);
        }
        return path;
    };
    const auto maskWith = [this](kit::View *blurredView, const QPainterPath &path) {
        auto *mask = new kit::ShapeLayer;
        mask->setFrame(frame());
        mask->setPath(path);
        blurredView->layer()->setMask(mask);
    };

    if (isShowingChatBots_) {
        if (blurredBackgroundImageViews_.empty())
            return;
        // In chatbot mode only as many cards as there are blurred views get a shape.
        const std::size_t pages = std::min(cells_.size(), blurredBackgroundImageViews_.size());
        // The blurred views share one frame, so the shapes found in the first fit them all.
        const QPainterPath path = cardsPath(blurredBackgroundImageViews_.front(), pages);
        for (kit::ImageView *blurred : blurredBackgroundImageViews_)
            maskWith(blurred, path);
        return;
    }
    // A single image serves the whole row, so every present card is cut out of it.
    if (blurredBackgroundImageView_)
        maskWith(blurredBackgroundImageView_, cardsPath(blurredBackgroundImageView_, cells_.size()));
}

void PagedFlowView::scrollViewDidEndDecelerating(kit::ScrollView *scrollView)
{
    const double w = pageSize_.width();
    if (w <= 0)
        return;
    // A pull past the left edge gives a negative offset, which counts as page 0.
    const int page = int(std::floor(std::max(scrollView->contentOffset().x(), 0.0) / w));
    if (pageControl_)
        pageControl_->setCurrentPage(page);
    // The delegate hears only of a real change of page, not of a scroll that settles back where it
    // began.
    if (delegate_ && page != currentPageIndex_)
        delegate_->didScrollToPageAtIndex(this, page);
    currentPageIndex_ = page;
}

// Ignores an index beyond the count taken at the last reload. The scroll is animated, so the
// refresh here covers the current offset and the cards further along follow from the scroll
// events.
void PagedFlowView::scrollToPage(unsigned index)
{
    if (index >= pageCount_)
        return;
    scrollView_->setContentOffset(QPointF(pageSize_.width() * index, 0), true);
    setPagesAtContentOffset(scrollView_->contentOffset());
    refreshVisibleCellAppearance();
}

// Lets the whole view respond to drags although the scroll view is only one page wide. Cards and
// their buttons under the point are tried first.
kit::View *PagedFlowView::hitTest(const QPointF &point)
{
    // Hidden, switched off or outside: nothing.
    if (!kit::View::hitTest(point))
        return nullptr;
    // Into content coordinates: with the scroll view at x 37.5 and offset 600, a touch at x 100
    // becomes 662.5.
    const QPointF inScroll = point - scrollView_->frame().topLeft() + scrollView_->contentOffset();
    if (scrollView_->pointInside(inScroll))
        if (kit::View *hit = scrollView_->hitTest(inScroll))
            return hit;
    // A touch beside the page still goes to the scroll view, so a drag begun there turns the
    // pages.
    return scrollView_;
}

void PagedFlowView::handleTapGesture(kit::GestureRecognizer &recognizer)
{
    if (recognizer.state() != kit::GestureRecognizer::State::Ended)
        return;
    // Only taps on the page in the middle count; those on the neighbouring cards are dropped.
    if (!scrollView_->bounds().contains(recognizer.locationInView(scrollView_)))
        return;
    // Reports the page where scrolling last came to rest, not one worked out from the tap's
    // position.
    if (delegate_)
        delegate_->didTapPageAtIndex(this, currentPageIndex_);
}

int PagedFlowView::paralaxContentWidth(int cardsCount)
{
    const double width = kit::Device::screenSize().width();
    // Each card adds a quarter of 1.4 screen widths, or 1.2 on a pad: 4 cards on a screen 400 wide
    // give 560, or 480 on a pad.
    return int(cardsCount * width * (IOUtilitiesGlobals::isPad() ? 1.2 : 1.4) * 0.25);
}

// Replaces the layer that holds the blurred images and returns it empty, for the caller to fill.
kit::ScrollView *PagedFlowView::makeParalaxScrollView(const QSizeF &contentSize)
{
    if (paralaxScrollView_) {
        IOUtilities::discard(paralaxScrollView_);
        // The image views were children of the discarded layer, so these pointers must not outlive
        // it.
        blurredBackgroundImageView_ = nullptr;
        blurredBackgroundImageViews_.clear();
    }
    const double height = int(kit::Device::screenSize().height());
    paralaxScrollView_ = new kit::ScrollView(QRectF(frame().topLeft(), QSizeF(frame().width(), height)));
    paralaxScrollView_->setContentSize(contentSize);
    paralaxScrollView_->setShowsHorizontalScrollIndicator(false);
    paralaxScrollView_->setShowsVerticalScrollIndicator(false);
    // Moved only by the screen, in step with the cards; touches go to the cards' scroll view.
    paralaxScrollView_->setScrollEnabled(false);
    paralaxScrollView_->setUserInteractionEnabled(false);
    // Beneath the cards: the frosted shapes show through the cards' clear backgrounds.
    insertSubviewBelow(paralaxScrollView_, cardsContainer_);
    return paralaxScrollView_;
}

void PagedFlowView::loadBlurredImageWithCardsCount(int count)
{
    const QSizeF screen = kit::Device::screenSize();
    const int width = paralaxContentWidth(count);
    const int height = int(screen.height());
    kit::ScrollView *layer = makeParalaxScrollView(QSizeF(width, height));
    blurredBackgroundImageView_ = new kit::ImageView(QRectF(-100, 0, width, height));
    blurredBackgroundImageView_->setContentMode(ContentMode::ScaleAspectFill);
    blurredBackgroundImageView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    blurredBackgroundImageView_->setImage(blurredBackgroundImage_);
    layer->addSubview(blurredBackgroundImageView_);
    // Masked at once; otherwise the whole image would show until the next scroll or layout.
    updateMasks();
}

// Stacks one full-screen image view per card with only the first visible;
// setAlphaForBlurredBackgroundImageViewAtIndex can then fade between them. updateMasks shapes
// these views only while isShowingChatBots_ is set, so the flag has to be on beforehand.
void PagedFlowView::loadChatBotBlurredImageViewsWithCardsCount(int count)
{
    const QSizeF screen = kit::Device::screenSize();
    kit::ScrollView *layer = makeParalaxScrollView(screen);
    for (int i = 0; i < count; ++i) {
        auto *view = new kit::ImageView(QRectF(QPointF(0, 0), screen));
        view->setAlpha(i == 0 ? 1 : 0);
        view->setContentMode(ContentMode::ScaleAspectFill);
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        // Views beyond the supplied images stay blank until setBlurredBackgroundImages brings
        // more.
        if (i < blurredBackgroundImages_.size())
            view->setImage(blurredBackgroundImages_[i]);
        layer->addSubview(view);
        blurredBackgroundImageViews_.push_back(view);
    }
    updateMasks();
}

void PagedFlowView::setBlurredBackgroundImage(const kit::Image &image)
{
    // Kept as well as applied, so the image may be set before or after its view is built.
    blurredBackgroundImage_ = image;
    if (blurredBackgroundImageView_)
        blurredBackgroundImageView_->setImage(image);
}

void PagedFlowView::setBlurredBackgroundImages(const QList<kit::Image> &images)
{
    blurredBackgroundImages_ = images;
    // The shorter list decides: extra images wait for views built later, and extra views keep what
    // they show.
    const std::size_t count = std::min<std::size_t>(images.size(), blurredBackgroundImageViews_.size());
    for (std::size_t i = 0; i < count; ++i)
        blurredBackgroundImageViews_[i]->setImage(images[qsizetype(i)]);
}

void PagedFlowView::setAlphaForBlurredBackgroundImageViewAtIndex(double alpha, int index)
{
    // An index without a blurred view is ignored, which also covers calls made before the views
    // are loaded.
    if (index < 0 || std::size_t(index) >= blurredBackgroundImageViews_.size())
        return;
    blurredBackgroundImageViews_[std::size_t(index)]->setAlpha(alpha);
}
