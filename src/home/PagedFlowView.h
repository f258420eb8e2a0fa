#pragma once

#include "kit/images/Image.h"
#include "kit/scrolling/ScrollViewDelegate.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <vector>

namespace kit {
class GestureRecognizer;
class ImageView;
class PageControl;
class ScrollView;
} // namespace kit

class PagedFlowView;

// Where the carousel's pages come from. Both required.
class PagedFlowViewDataSource
{
public:
    virtual ~PagedFlowViewDataSource() = default;
    virtual int numberOfPagesInFlowView(PagedFlowView *flowView) = 0;
    // The card of a page; the carousel adds it to its scroll view (a card already in a view stays
    // there). Ask dequeueReusableCell first for a card the carousel has dropped.
    virtual kit::View *cellForPageAtIndex(PagedFlowView *flowView, int index) = 0;
};

// What the carousel tells its owner. Only the page size is required.
class PagedFlowViewDelegate
{
public:
    virtual ~PagedFlowViewDelegate() = default;
    virtual QSizeF sizeForPageInFlowView(PagedFlowView *flowView) = 0;
    // A swipe settled on another page than before.
    virtual void didScrollToPageAtIndex(PagedFlowView *, int /*index*/) {}
    // A tap on the centre card.
    virtual void didTapPageAtIndex(PagedFlowView *, int /*index*/) {}
    // Every move of the inner scroll view, before the carousel updates its cards.
    virtual void didScroll(PagedFlowView *, kit::ScrollView *) {}
};

// A horizontal carousel of fixed-size cards, one page per swipe: the centre card is full size and
// opaque, its neighbours shrink and fade with their distance from the centre. Cards exist only for
// the pages in view and one more on each side; dropped cards wait in a reuse queue. Under the cards
// lies a frosted layer (the blurred background picture, or one per chatbot) masked on every scroll
// to the cards' rounded shapes, so the cards look like frosted glass over the background.
// Main thread only.
class PagedFlowView : public kit::View, public kit::ScrollViewDelegate
{
    Q_OBJECT
public:
    explicit PagedFlowView(const QRectF &frame = QRectF());
    ~PagedFlowView() override;

    // Layout direction: 0 horizontal, the only one laid out.
    int orientation() const { return orientation_; }
    void setOrientation(int orientation) { orientation_ = orientation; }
    // Not owned; told the page count on reload and the page after each swipe.
    kit::PageControl *pageControl() const;
    void setPageControl(kit::PageControl *pageControl);
    // Alpha and scale of a card a page or more from the centre; 1 leaves cards as they are.
    double minimumPageAlpha() const { return minimumPageAlpha_; }
    void setMinimumPageAlpha(double alpha) { minimumPageAlpha_ = alpha; }
    double minimumPageScale() const { return minimumPageScale_; }
    void setMinimumPageScale(double scale) { minimumPageScale_ = scale; }
    // The page a drag last settled on; programmatic scrolls leave it to the caller.
    int currentPageIndex() const { return currentPageIndex_; }
    QSizeF pageSize() const { return pageSize_; }
    unsigned pageCount() const { return pageCount_; }
    kit::ScrollView *scrollView() const { return scrollView_; }
    // The card of each page, nullptr where the page has none.
    const std::vector<kit::View *> &cells() const { return cells_; }
    int reusableCellsCount() const { return int(reusableCells_.size()); }
    // Pages that have cards: first page and count.
    unsigned visibleRangeLocation() const { return visibleLocation_; }
    unsigned visibleRangeLength() const { return visibleLength_; }
    // The next layout rebuilds every page.
    bool needsReload() const { return needsReload_; }

    // Not owned.
    PagedFlowViewDataSource *dataSource() const { return dataSource_; }
    void setDataSource(PagedFlowViewDataSource *dataSource) { dataSource_ = dataSource; }
    PagedFlowViewDelegate *delegate() const { return delegate_; }
    void setDelegate(PagedFlowViewDelegate *delegate) { delegate_ = delegate; }

    // One blurred picture per page (chatbots) instead of one for all.
    bool isShowingChatBots() const { return isShowingChatBots_; }
    void setIsShowingChatBots(bool showing) { isShowingChatBots_ = showing; }

    // Asks the data source again at the next layout.
    void reloadData();
    // The card dropped last, now the caller's, or nullptr when none waits.
    kit::View *dequeueReusableCell();
    // Slides to the page; an index at or past the page count (so -1 too) is ignored.
    void scrollToPage(unsigned index);

    // Width of the parallax layers for `cardsCount` background pages: the frosted layer here and the
    // category screen's own background layer, which scrolls in step with it.
    static int paralaxContentWidth(int cardsCount);
    // The frosted layer: build it once (normal or chatbot mode), then give it its picture(s).
    void loadBlurredImageWithCardsCount(int count);
    void loadChatBotBlurredImageViewsWithCardsCount(int count);
    kit::Image blurredBackgroundImage() const { return blurredBackgroundImage_; }
    void setBlurredBackgroundImage(const kit::Image &image);
    QList<kit::Image> blurredBackgroundImages() const { return blurredBackgroundImages_; }
    // Image i goes to blurred view i while both exist.
    void setBlurredBackgroundImages(const QList<kit::Image> &images);
    // An index past the blurred views is ignored.
    void setAlphaForBlurredBackgroundImageViewAtIndex(double alpha, int index);
    kit::ScrollView *paralaxScrollView() const { return paralaxScrollView_; }
    kit::ImageView *blurredBackgroundImageView() const { return blurredBackgroundImageView_; }
    const std::vector<kit::ImageView *> &blurredBackgroundImageViews() const { return blurredBackgroundImageViews_; }

    void layoutSubviews() override;
    // Anywhere across the carousel a touch reaches the one-page-wide scroll view, so the
    // neighbours' area drags it too.
    kit::View *hitTest(const QPointF &point) override;

    void scrollViewDidScroll(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;

private:
    void reloadPages();
    void queueReusableCell(kit::View *cell);
    void removeCellAtIndex(unsigned index);
    void setPageAtIndex(unsigned index);
    void setPagesAtContentOffset(const QPointF &offset);
    void refreshVisibleCellAppearance();
    void updateMasks();
    void handleTapGesture(kit::GestureRecognizer &recognizer);
    kit::ScrollView *makeParalaxScrollView(const QSizeF &contentSize);

    int orientation_ = 0;
    QPointer<kit::PageControl> pageControl_;
    double minimumPageAlpha_ = 1.0;
    double minimumPageScale_ = 1.0;
    int currentPageIndex_ = 0;
    QSizeF pageSize_;
    unsigned pageCount_ = 0;
    kit::ScrollView *scrollView_ = nullptr;
    std::vector<kit::View *> cells_;
    // Owned: dropped cards out of the view tree.
    std::vector<kit::View *> reusableCells_;
    unsigned visibleLocation_ = 0;
    unsigned visibleLength_ = 0;
    bool needsReload_ = true;
    // The bounds size the pages were last built for: another size builds them again.
    QSizeF builtSize_;
    PagedFlowViewDataSource *dataSource_ = nullptr;
    PagedFlowViewDelegate *delegate_ = nullptr;
    bool isShowingChatBots_ = false;
    kit::View *cardsContainer_ = nullptr;
    kit::ScrollView *paralaxScrollView_ = nullptr;
    kit::Image blurredBackgroundImage_;
    kit::ImageView *blurredBackgroundImageView_ = nullptr;
    QList<kit::Image> blurredBackgroundImages_;
    std::vector<kit::ImageView *> blurredBackgroundImageViews_;
};
