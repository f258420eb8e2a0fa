// The category screen's card carousel on a small fixture of plain cards: which pages have cards and
// when they are made, dropped and reused, the cards' appearance, the frosted masks, the settling page
// after real drags, programmatic scrolls, touches across the whole carousel, rebuilds; the chatbot
// dot's taps; and screenshots of five cards over a picture on every device class (set
// ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "home/PagedFlowView.h"
#include "home/PaginationDotView.h"
#include "support/Devices.h"
#include "support/Screenshots.h"
#include "toolkit/graphics/ImageKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/controls/PageControl.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Device = kit::Device::Class;

// N plain cards of the category screen's page size; writes down what the carousel asks and tells.
class Cards : public PagedFlowViewDataSource, public PagedFlowViewDelegate
{
public:
    // Tests may change count and size at any time, but the carousel notices when it next rebuilds,
    // which is on the first layout, after reloadData() or after a change of its size.
    int count = 5;
    QSizeF size{220, 260};
    // Goes up by one for each rebuild, since the carousel asks for the page count once per
    // rebuild.
    int countAsked = 0;
    // Cards newly allocated, against those taken from the queue in reused; together they equal the
    // length of requested.
    int made = 0;
    int reused = 0;
    QList<int> requested;
    // Pages reported after a drag, in order. A drag that falls back onto its own page adds
    // nothing.
    QList<int> settled;
    QList<int> taps;
    // Labelled cards with a white rim, for the screenshots.
    bool labelled = false;

    // The comma operator counts the question first and then returns the page count.
    int numberOfPagesInFlowView(PagedFlowView *) override { return ++countAsked, count; }
    kit::View *cellForPageAtIndex(PagedFlowView *flowView, int index) override
    {
        // Written down before a card is found, so the list shows the order of requests whether the
        // card is new or reused.
        requested << index;
        // Null means that nothing is waiting in the queue. A card that does come back has already
        // been taken out of its old place and reset to full size.
        kit::View *card = flowView->dequeueReusableCell();
        if (card) {
            ++reused;
        } else {
            ++made;
            card = new kit::View;
            card->setBackgroundColor(Qt::transparent);
            card->layer()->setCornerRadius(kit::Device::isPad() ? 8 : 4);
            card->setClipsToBounds(true);
        }
        if (labelled) {
            card->layer()->setBorderWidth(1);
            card->layer()->setBorderColor(QColor(255, 255, 255, 140));
            auto *title = new kit::Label(QRectF(0, 20, size.width(), 40));
            title->setText(QStringLiteral("Lesson %1").arg(index + 1));
            title->setTextColor(Qt::white);
            title->setTextAlignment(kit::TextAlignment::Center);
            card->addSubview(title);
        }
        return card;
    }
    QSizeF sizeForPageInFlowView(PagedFlowView *) override { return size; }
    void didScrollToPageAtIndex(PagedFlowView *, int index) override { settled << index; }
    void didTapPageAtIndex(PagedFlowView *, int index) override { taps << index; }
};

class Carousel : public ::testing::Test
{
protected:
    // The device class is shared by the whole process, so each test remembers it and TearDown()
    // puts it back.
    void SetUp() override { saved_ = kit::Device::current(); }
    void TearDown() override
    {
        // The window goes first because its carousel still points at cards_. Left to the members'
        // own order, cards_ would be destroyed before window_, as it is declared after it.
        window_.reset();
        clock_.advance(1);
        kit::Device::setCurrent(saved_);
    }

    // The carousel across the whole screen of the device, as the category screen has it, laid out.
    void open(Device device = Device::Phone, double minimumScale = 0.8, double minimumAlpha = 1.0)
    {
        // Must come before screenSize() is read, because the frames below are worked out from it.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        window_->setRootView(new kit::View);
        const QSizeF screen = kit::Device::screenSize();
        pageControl_ = new kit::PageControl(QRectF(0, screen.height() - 40, screen.width(), 20));
        flow_ = new PagedFlowView(QRectF(QPointF(0, 0), screen));
        // Source, delegate, page control and minimum values are all set before the carousel joins
        // the window, so the first build already uses them.
        flow_->setDataSource(&cards_);
        flow_->setDelegate(&cards_);
        flow_->setPageControl(pageControl_);
        flow_->setMinimumPageAlpha(minimumAlpha);
        flow_->setMinimumPageScale(minimumScale);
        window_->rootView()->addSubview(flow_);
        window_->rootView()->addSubview(pageControl_);
        // The cards are made in this layout pass. After open() the carousel has asked for the page
        // count exactly once.
        window_->layoutIfNeeded();
    }
    // A page is exactly as wide as a card, so this is also the distance between two pages.
    double w() const { return cards_.size.width(); }
    // Takes a position in pages: 1.5 with cards of 220 points moves the canvas to x = 330.
    void scrollTo(double pageOffset) { flow_->scrollView()->setContentOffset(QPointF(pageOffset * w(), 0)); }
    // The pages that have cards, and check that exactly these cards are in the scroll view.
    QList<int> pagesWithCards() const
    {
        QList<int> pages;
        // There is an entry for every page of the carousel, and it is null where the page has no
        // card at the moment.
        for (std::size_t i = 0; i < flow_->cells().size(); ++i)
            if (kit::View *card = flow_->cells()[i]) {
                pages << int(i);
                EXPECT_EQ(card->superview(), flow_->scrollView()) << "page " << i;
            }
        return pages;
    }
    // Both ends are included: range(0, 3) is four pages.
    static QList<int> range(int first, int last)
    {
        QList<int> pages;
        for (int i = first; i <= last; ++i)
            pages << i;
        return pages;
    }
    // A finger across the carousel, `dx` points in 0.3 s, then time for the page to land.
    void dragBy(double dx, double fromX = -1, double seconds = 0.3)
    {
        // Converted to window coordinates, because that is where the driver's finger moves.
        const QPointF centre = flow_->scrollView()->convertPoint(flow_->scrollView()->bounds().center(), nullptr);
        // Any negative fromX means the centre. A negative dx pulls the cards to the left, towards
        // the next page.
        const QPointF from(fromX < 0 ? centre.x() : fromX, centre.y());
        kit::testing::Driver(*window_).drag(from, from + QPointF(dx, 0), seconds, 10);
        clock_.advance(2);
    }

    // Declared first and so destroyed last: the window and everything animated in it are gone
    // before the clock.
    kit::testing::VirtualClock clock_;
    Device saved_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    Cards cards_;
    // Both views belong to the window's tree. These pointers are for looking at them and dangle
    // once window_ is reset.
    PagedFlowView *flow_ = nullptr;
    kit::PageControl *pageControl_ = nullptr;
};

// --- Which pages have cards.

struct RangeCase
{
    const char *name;
    int page;
    // First and last page that have a card, both included.
    int first;
    int last;
};
class CarouselRange : public Carousel, public ::testing::WithParamInterface<RangeCase>
{
};

// Eight pages on a phone: the one-page-wide scroll view sits in the middle of a 375-point carousel,
// so a little of each neighbour shows; one more page on each side has a card ready.
TEST_P(CarouselRange, CardsOnlyForThePagesInViewAndOneMoreEachSide)
{
    // In these rows the cards reach from two pages before the current one to three after it, cut
    // to the pages 0 to 7: page 4 gives 2 to 7, and page 0 gives 0 to 3.
    cards_.count = 8;
    open();
    scrollTo(GetParam().page);
    EXPECT_EQ(pagesWithCards(), range(GetParam().first, GetParam().last));
    EXPECT_EQ(flow_->visibleRangeLocation(), unsigned(GetParam().first));
    // The length counts both ends, so the first row, pages 0 to 3, has length 4.
    EXPECT_EQ(flow_->visibleRangeLength(), unsigned(GetParam().last - GetParam().first + 1));
}
INSTANTIATE_TEST_SUITE_P(Pages, CarouselRange, ::testing::Values(
    RangeCase{"first", 0, 0, 3},
    RangeCase{"third", 2, 0, 5},
    RangeCase{"middle", 4, 2, 7},
    RangeCase{"last", 7, 5, 7}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Carousel, CardsAreMadeAndDroppedOnlyWhenTheRangeChangesAndDroppedCardsAreReused)
{
    cards_.count = 8;
    open();
    EXPECT_EQ(flow_->dequeueReusableCell(), nullptr) << "nothing dropped yet";
    EXPECT_EQ(cards_.requested, range(0, 3));
    // A copy of the pointers, since the carousel changes its own list as cards come and go.
    const std::vector<kit::View *> first = flow_->cells();

    // Scrolling within the range asks for nothing.
    scrollTo(0.2);
    scrollTo(0.4);
    EXPECT_EQ(cards_.requested, range(0, 3));

    scrollTo(2);
    EXPECT_EQ(cards_.requested, range(0, 5)) << "only the pages that entered the range";
    // Pages 4 and 5 have entered and none has left, so there is nothing to queue.
    EXPECT_EQ(flow_->reusableCellsCount(), 0);

    // Pages 6 and 7 enter before 0 and 1 leave: the cards of 0 and 1 go to the queue.
    scrollTo(4);
    EXPECT_EQ(cards_.requested, range(0, 7));
    EXPECT_EQ(pagesWithCards(), range(2, 7));
    EXPECT_EQ(cards_.made, 8);
    EXPECT_EQ(flow_->reusableCellsCount(), 2);
    // A dropped card is detached but not deleted, which is why its old pointer may still be used
    // here.
    EXPECT_EQ(first[0]->superview(), nullptr);

    // Back again: pages 0 and 1 take the queued cards, and those of 6 and 7 wait in turn.
    scrollTo(2);
    EXPECT_EQ(pagesWithCards(), range(0, 5));
    EXPECT_EQ(cards_.made, 8);
    EXPECT_EQ(cards_.reused, 2);
    const QList<kit::View *> again{flow_->cells()[0], flow_->cells()[1]};
    // Which of the two cards goes to which page is left open; what matters is that both old ones
    // are back.
    EXPECT_TRUE(again.contains(first[0]) && again.contains(first[1]));
    // Two cards were taken from the queue and two others put into it, so the number is the same as
    // before.
    EXPECT_EQ(flow_->reusableCellsCount(), 2);
}

TEST_F(Carousel, ADroppedCardLeavesTheViewAtFullSize)
{
    cards_.count = 8;
    open();
    kit::View *card = flow_->cells()[3];
    // Makes sure the card is shrunk to begin with; otherwise full size at the end would not prove
    // a reset.
    ASSERT_NE(card->transform(), QTransform()) << "a neighbour is drawn smaller";
    scrollTo(6); // pages 0 to 3 leave, the last of them queued last
    ASSERT_EQ(flow_->reusableCellsCount(), 4);
    // The card queued last comes out first, and pages are dropped in rising order, so this is the
    // card of page 3.
    kit::View *dropped = flow_->dequeueReusableCell();
    EXPECT_EQ(dropped, card);
    EXPECT_EQ(dropped->superview(), nullptr);
    EXPECT_EQ(dropped->transform(), QTransform());
    // Once dequeued the card has neither a superview nor a place in the queue, so the test has to
    // delete it.
    delete dropped;
}

TEST_F(Carousel, WithoutPagesTheCarouselIsEmpty)
{
    cards_.count = 0;
    open();
    EXPECT_TRUE(flow_->cells().empty());
    EXPECT_TRUE(cards_.requested.isEmpty());
    EXPECT_EQ(flow_->visibleRangeLength(), 0u);
    EXPECT_EQ(flow_->scrollView()->contentSize().width(), 0);
    // With no pages even index 0 is out of range, and the call must leave the canvas where it is.
    flow_->scrollToPage(0);
    clock_.advance(1);
    EXPECT_EQ(flow_->scrollView()->contentOffset(), QPointF(0, 0));
}

// --- Appearance.

struct LookCase
{
    const char *name;
    double minimumAlpha;
    double minimumScale;
    // How far the canvas is scrolled, in pages; the card looked at is given separately by page.
    double offsetPages;
    int page;
    double scale;
    double alpha;
};
class CarouselLooks : public Carousel, public ::testing::WithParamInterface<LookCase>
{
};

// Scale and alpha fall evenly from 1 to their minimum over a distance of one page and stay there.
// Half a page off with a minimum scale of 0.8 gives 1 - 0.5 * 0.2 = 0.9, and with a minimum alpha
// of 0.5 it gives 0.75. Two pages away is no smaller than one.
TEST_P(CarouselLooks, CardsShrinkAndFadeWithTheirDistanceFromTheCentre)
{
    const LookCase &row = GetParam();
    open(Device::Phone, row.minimumScale, row.minimumAlpha);
    scrollTo(row.offsetPages);
    kit::View *card = flow_->cells()[std::size_t(row.page)];
    EXPECT_NEAR(card->transform().m11(), row.scale, 1e-9);
    EXPECT_NEAR(card->transform().m22(), row.scale, 1e-9);
    EXPECT_NEAR(card->alpha(), row.alpha, 1e-9);
    // The look is set directly on each scroll; an animation would lag behind the finger.
    EXPECT_FALSE(card->layer()->hasAnimations());
}
INSTANTIATE_TEST_SUITE_P(Distances, CarouselLooks, ::testing::Values(
    LookCase{"centre_full_size", 1.0, 0.8, 0, 0, 1.0, 1.0},
    LookCase{"neighbour_at_minimum", 1.0, 0.8, 0, 1, 0.8, 1.0},
    LookCase{"two_pages_away_at_minimum", 1.0, 0.8, 0, 2, 0.8, 1.0},
    LookCase{"half_a_page_off", 1.0, 0.8, 0.5, 0, 0.9, 1.0},
    LookCase{"half_a_page_off_fading", 0.5, 0.8, 0.5, 0, 0.9, 0.75},
    LookCase{"neighbour_faded", 0.4, 0.8, 0, 1, 0.8, 0.4}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Carousel, WithoutShrinkOrFadeCardsAreLeftAsTheyAre)
{
    // A minimum scale of 1, together with the default minimum alpha of 1, turns both effects off.
    open(Device::Phone, 1.0);
    kit::View *card = flow_->cells()[1];
    // A mark that any write to the card's alpha would wipe out.
    card->setAlpha(0.3);
    scrollTo(0.5);
    EXPECT_EQ(card->alpha(), 0.3);
    EXPECT_EQ(card->transform(), QTransform());
}

// --- The frosted layer.

void expectNear(const QRectF &a, const QRectF &b, const std::string &what)
{
    // The frames pass through several coordinate conversions, so the edges are compared with a
    // small tolerance instead of exactly.
    EXPECT_NEAR(a.left(), b.left(), 1e-6) << what;
    EXPECT_NEAR(a.top(), b.top(), 1e-6) << what;
    EXPECT_NEAR(a.right(), b.right(), 1e-6) << what;
    EXPECT_NEAR(a.bottom(), b.bottom(), 1e-6) << what;
}

// The union of the cards' shapes in the blurred view's coordinates.
QRectF cardsUnion(const PagedFlowView *flow, const kit::View *blurred, std::size_t pages)
{
    // Starts as a null rectangle, which united() ignores, so the first card alone sets the bounds.
    // Pages without a card are skipped.
    QRectF all;
    for (std::size_t i = 0; i < pages; ++i)
        if (const kit::View *card = flow->cells()[i])
            all = all.united(IOUtilities::getAbsoluteFrameInView(card, blurred));
    return all;
}

QPainterPath maskPath(const kit::View *view)
{
    auto *mask = qobject_cast<kit::ShapeLayer *>(view->layer()->mask());
    // Without a shape mask the path is empty, so a missing mask fails the caller's checks instead
    // of crashing.
    return mask ? mask->path() : QPainterPath();
}

TEST_F(Carousel, TheFrostedLayerIsMaskedToTheCardsOnEveryScroll)
{
    cards_.count = 8;
    open();
    flow_->loadBlurredImageWithCardsCount(9);
    kit::ImageView *blurred = flow_->blurredBackgroundImageView();
    ASSERT_TRUE(blurred);
    // The frosted layer lies beneath the cards.
    EXPECT_EQ(flow_->subviews().front(), flow_->paralaxScrollView());
    // 9 * 375 * 1.4 * 0.25 is 1181.25, cut to 1181. The width follows the count passed to the load
    // call, 9, and not the eight pages.
    EXPECT_EQ(flow_->paralaxScrollView()->contentSize(), QSizeF(int(9 * 375 * 1.4 * 0.25), 667));
    // The picture is as wide as its content but begins 100 points to the left of it.
    EXPECT_EQ(blurred->frame(), QRectF(-100, 0, int(9 * 375 * 1.4 * 0.25), 667));

    // At rest, between two pages, and at two places where cards have entered or left since the
    // step before. The mask has to follow each time.
    for (double offset : {0.0, 0.3, 2.0, 4.6}) {
        scrollTo(offset);
        const QPainterPath path = maskPath(blurred);
        ASSERT_FALSE(path.isEmpty()) << offset;
        expectNear(path.boundingRect(), cardsUnion(flow_, blurred, flow_->cells().size()), std::to_string(offset));
        kit::View *centre = flow_->cells()[std::size_t(std::floor(offset))];
        EXPECT_TRUE(path.contains(IOUtilities::getAbsoluteFrameInView(centre, blurred).center())) << offset;
        // Between two cards the picture stays sharp.
        const QRectF a = IOUtilities::getAbsoluteFrameInView(flow_->cells()[std::size_t(std::floor(offset)) + 1], blurred);
        // A shrunken card leaves free space around it: at scale 0.8 a card of 220 points is 176
        // wide, with 22 points open on each side. One point left of its edge is therefore outside
        // every card.
        EXPECT_FALSE(path.contains(QPointF(a.left() - 1, a.center().y()))) << offset;
        // Rounded: the very corner of a card is left out.
        EXPECT_FALSE(path.contains(a.topLeft() + QPointF(0.2, 0.2))) << offset;
    }
}

TEST_F(Carousel, InChatBotModeEveryBlurredPictureIsMaskedToTheCardsOfItsPages)
{
    cards_.count = 3;
    open();
    // The mode is switched on before the pictures are loaded, as in the other chatbot test.
    flow_->setIsShowingChatBots(true);
    flow_->loadChatBotBlurredImageViewsWithCardsCount(3);
    ASSERT_EQ(flow_->blurredBackgroundImageViews().size(), 3u);
    // The first picture starts visible and the last one transparent; which of them shows is a
    // matter of alpha.
    EXPECT_EQ(flow_->blurredBackgroundImageViews()[0]->alpha(), 1.0);
    EXPECT_EQ(flow_->blurredBackgroundImageViews()[2]->alpha(), 0.0);
    scrollTo(1.5);
    // Pictures that are transparent at the moment are masked too, so they already fit when they
    // fade in.
    for (kit::ImageView *blurred : flow_->blurredBackgroundImageViews()) {
        expectNear(maskPath(blurred).boundingRect(), cardsUnion(flow_, blurred, 3), "chatbot");
    }
}

TEST_F(Carousel, BlurredPicturesGoOnlyToBlurredViewsThatExist)
{
    open();
    flow_->setIsShowingChatBots(true);
    // Two views for three pictures: the third is kept in the list but has no view to go to.
    flow_->loadChatBotBlurredImageViewsWithCardsCount(2);
    QImage pixels(4, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    const kit::Image red(pixels);
    QList<kit::Image> images{red, red, red};
    flow_->setBlurredBackgroundImages(images);
    EXPECT_EQ(flow_->blurredBackgroundImageViews()[1]->image(), red);
    EXPECT_EQ(flow_->blurredBackgroundImages().size(), 3);

    flow_->setAlphaForBlurredBackgroundImageViewAtIndex(0.5, 1);
    // Index 2 is one past the last view and -1 lies before the first. Both calls must do nothing,
    // which is why view 0 is checked as well.
    flow_->setAlphaForBlurredBackgroundImageViewAtIndex(0.5, 2);
    flow_->setAlphaForBlurredBackgroundImageViewAtIndex(0.5, -1);
    EXPECT_EQ(flow_->blurredBackgroundImageViews()[0]->alpha(), 1.0);
    EXPECT_EQ(flow_->blurredBackgroundImageViews()[1]->alpha(), 0.5);
}

// --- Settling and programmatic scrolls.

TEST_F(Carousel, ADragSettlesOnAPageAndTellsTheDelegateOnlyOfAChange)
{
    open();
    // 150 of 220 points is more than half a page, so the canvas goes on to the next one.
    dragBy(-150);
    EXPECT_EQ(flow_->scrollView()->contentOffset().x(), w());
    EXPECT_EQ(flow_->currentPageIndex(), 1);
    EXPECT_EQ(pageControl_->currentPage(), 1);
    EXPECT_EQ(cards_.settled, QList<int>{1});

    // A short drag falls back onto the same page: nobody is told.
    dragBy(-30, -1, 1.0);
    EXPECT_EQ(flow_->scrollView()->contentOffset().x(), w());
    EXPECT_EQ(flow_->currentPageIndex(), 1);
    EXPECT_EQ(cards_.settled, QList<int>{1});

    dragBy(150);
    EXPECT_EQ(flow_->currentPageIndex(), 0);
    EXPECT_EQ(cards_.settled, (QList<int>{1, 0}));
}

TEST_F(Carousel, ADragPastTheFirstPageSettlesOnPageZero)
{
    open();
    // Pulls to the right on page 0, where there is nothing further. The canvas has to come back to
    // 0, and the page has not changed, so the delegate hears nothing.
    dragBy(120);
    EXPECT_EQ(flow_->scrollView()->contentOffset().x(), 0);
    EXPECT_EQ(flow_->currentPageIndex(), 0);
    EXPECT_TRUE(cards_.settled.isEmpty());
}

struct ScrollCase
{
    const char *name;
    int index;
    // Where the canvas should end, in pages; 0 for the indexes that must be refused.
    double offset;
};
class CarouselScrollTo : public Carousel, public ::testing::WithParamInterface<ScrollCase>
{
};

// The caller keeps the current page and the page control: a programmatic scroll touches neither.
TEST_P(CarouselScrollTo, SlidesToExistingPagesOnly)
{
    open();
    // The cast turns -1 into the largest unsigned number, so it is refused as lying beyond the
    // last page, just like 5.
    flow_->scrollToPage(static_cast<unsigned>(GetParam().index));
    // The slide is animated; a second is enough for it to finish.
    clock_.advance(1);
    EXPECT_EQ(flow_->scrollView()->contentOffset().x(), GetParam().offset * w());
    EXPECT_EQ(flow_->currentPageIndex(), 0);
    EXPECT_EQ(pageControl_->currentPage(), 0);
    EXPECT_TRUE(cards_.settled.isEmpty());
    const int page = int(GetParam().offset);
    // Each pass takes the card's drawn frame, so the size converges on full as the card comes to rest.
    EXPECT_NEAR(flow_->cells()[std::size_t(page)]->transform().m11(), 1.0, 0.005) << "the page reached is full size";
}
INSTANTIATE_TEST_SUITE_P(Indexes, CarouselScrollTo, ::testing::Values(
    ScrollCase{"last_page", 4, 4},
    ScrollCase{"middle_page", 2, 2},
    ScrollCase{"page_count", 5, 0},
    ScrollCase{"minus_one", -1, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Touches.

TEST_F(Carousel, ADragBesideTheCentreCardStillMovesTheCards)
{
    open();
    const QRectF centre = flow_->scrollView()->convertRect(flow_->scrollView()->bounds(), nullptr);
    // The card of 220 points in a carousel of 375 begins at 77.5, so x = 20 is clearly beside it.
    ASSERT_GT(centre.left(), 60) << "the finger starts on the left neighbour's area";
    // The carousel has to claim touches outside its scroll view's frame, or drags that begin there
    // would never reach the cards.
    EXPECT_TRUE(flow_->hitTest(QPointF(20, centre.center().y())));
    // From 360 to 210: the finger goes down to the right of the centre card, which ends at 297.5.
    dragBy(-150, 360);
    EXPECT_EQ(flow_->currentPageIndex(), 1);
    EXPECT_EQ(flow_->scrollView()->contentOffset().x(), w());
    dragBy(150, 20);
    EXPECT_EQ(flow_->currentPageIndex(), 0);
    EXPECT_EQ(flow_->scrollView()->contentOffset().x(), 0);
}

TEST_F(Carousel, TheDelegateHearsTapsOnTheCentreCardOnly)
{
    open();
    // Moves to page 1 first, so the tap has to report the current page and cannot pass with a
    // plain 0.
    dragBy(-150);
    kit::testing::Driver driver(*window_);
    const QRectF centre = flow_->scrollView()->convertRect(flow_->scrollView()->bounds(), nullptr);
    driver.tap(centre.center());
    clock_.advance(1);
    EXPECT_EQ(cards_.taps, QList<int>{1});
    driver.tap(QPointF(20, centre.center().y()));
    clock_.advance(1);
    EXPECT_EQ(cards_.taps, QList<int>{1}) << "a tap on a neighbour";
    // Points outside the carousel's own bounds are not claimed.
    EXPECT_EQ(flow_->hitTest(QPointF(-5, 10)), nullptr);
}

TEST_F(Carousel, AButtonOnTheCentreCardStillGetsItsTap)
{
    open();
    auto *button = new kit::Button(QRectF(20, 200, 180, 40));
    int pressed = 0;
    // The counter is captured by reference and lives on this stack, so the button must not be
    // pressed after the test has returned.
    button->addTarget(nullptr, [&pressed](kit::Control *) { ++pressed; }, kit::Control::TouchUpInside);
    flow_->cells()[0]->addSubview(button);
    kit::testing::Driver(*window_).tap(button);
    clock_.advance(1);
    EXPECT_EQ(pressed, 1);
    // One tap reaches both: the button fires and the carousel still reports the page.
    EXPECT_EQ(cards_.taps, QList<int>{0});
}

// --- Rebuilds.

TEST_F(Carousel, PagesAreRebuiltOnlyAfterReloadOrAChangeOfSize)
{
    open();
    EXPECT_FALSE(flow_->needsReload());
    EXPECT_EQ(cards_.countAsked, 1);
    flow_->setNeedsLayout();
    window_->layoutIfNeeded();
    EXPECT_EQ(cards_.countAsked, 1) << "a plain layout pass keeps the cards";
    // Of the five pages, 0 to 3 are in range at the start, so four cards exist.
    EXPECT_EQ(cards_.made, 4);

    cards_.count = 3;
    flow_->reloadData();
    // reloadData() just raises the flag; the questions and the rebuild wait for the next layout
    // pass.
    EXPECT_TRUE(flow_->needsReload());
    window_->layoutIfNeeded();
    EXPECT_FALSE(flow_->needsReload());
    EXPECT_EQ(cards_.countAsked, 2);
    EXPECT_EQ(pageControl_->numberOfPages(), 3);
    EXPECT_EQ(flow_->cells().size(), 3u);
    EXPECT_EQ(cards_.made, 4) << "the new pages take the old cards";

    cards_.size = QSizeF(200, 240);
    // The new frame is enough to cause a rebuild without reloadData(), and that rebuild also picks
    // up the new card size.
    flow_->setFrame(QRectF(0, 0, 375, 600));
    window_->layoutIfNeeded();
    EXPECT_FALSE(flow_->needsReload());
    EXPECT_EQ(cards_.countAsked, 3);
    EXPECT_EQ(flow_->pageSize(), QSizeF(200, 240));
    // Centred sideways, (375 - 200) / 2 = 87.5. From above, (600 - 240) / 2 = 180, and the scroll
    // view sits another 22 points lower.
    EXPECT_EQ(flow_->scrollView()->frame(), QRectF(87.5, 180 + 22, 200, 240));
}

// --- The chatbot dot.

TEST(PaginationDot, TellsItsDelegateOfATap)
{
    struct Recorder : PaginationDotViewDelegate
    {
        QList<int> tapped;
        void didTapPaginationDotView(PaginationDotView *dot) override { tapped << dot->chatBotId(); }
    } recorder;
    // The recorder and the clock come before the window, so both outlive the dot that uses them.
    kit::testing::VirtualClock clock;
    kit::Window window(Device::Phone);
    window.setRootView(new kit::View);
    auto *dot = new PaginationDotView;
    dot->setChatBotId(2);
    dot->setDelegate(&recorder);
    dot->loadView();
    dot->setFrame(QRectF(QPointF(100, 100), dot->frame().size()));
    window.rootView()->addSubview(dot);
    // Half of the dot's 20 points, which makes it a circle.
    EXPECT_EQ(dot->layer()->cornerRadius(), 10);
    EXPECT_EQ(dot->iconImageView()->alpha(), 0.2);
    // The tap has to arrive while the dot is drawn at twice its size.
    dot->setScale(2);
    kit::testing::Driver(window).tap(dot);
    clock.advance(1);
    EXPECT_EQ(recorder.tapped, QList<int>{2});
}

TEST(PaginationDot, IsTwiceAsLargeOnAPad)
{
    // This test stands outside the Carousel fixture, so it has to restore the shared device class
    // itself.
    const Device saved = kit::Device::current();
    kit::Device::setCurrent(Device::Pad);
    EXPECT_EQ(PaginationDotView().frame(), QRectF(0, 0, 40, 40));
    kit::Device::setCurrent(Device::Phone);
    // The size is taken when a dot is constructed, so a new one is made after each change of
    // device.
    EXPECT_EQ(PaginationDotView().frame(), QRectF(0, 0, 20, 20));
    kit::Device::setCurrent(saved);
}

// --- Looks.

// A sky over hills with a sun: enough shapes and colours to see the frost over them.
kit::Image landscape(const QSizeF &size)
{
    // Two pixels for each point. The painter is scaled by 2 to match, so all the drawing below is
    // in points, and the image is handed over with scale 2.
    QImage pixels(size.toSize() * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixels);
    painter.scale(2, 2);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(250, 180, 120));
    painter.fillRect(QRectF(QPointF(0, 0), size), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 220, 90));
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), 60, 60);
    painter.setBrush(QColor(40, 120, 60));
    // Both hills are ellipses centred below the bottom edge, so their upper parts alone show.
    painter.drawEllipse(QPointF(size.width() * 0.2, size.height() * 1.05), size.width() * 0.7, size.height() * 0.35);
    painter.setBrush(QColor(30, 90, 50));
    painter.drawEllipse(QPointF(size.width() * 0.9, size.height() * 1.1), size.width() * 0.6, size.height() * 0.4);
    // The painter has to let go of the pixels before they are passed on.
    painter.end();
    return kit::Image(pixels, 2);
}

class CarouselScreenshot : public Carousel, public ::testing::WithParamInterface<Device>
{
};

// Five cards over a picture: the centre card full size, its neighbours smaller, each card frosted
// (the blurred picture inside its rounded shape) with the sharp picture between them.
TEST_P(CarouselScreenshot, FiveFrostedCardsOverAPicture)
{
    // Needed ahead of open(), because the landscape is painted at this device's screen size.
    kit::Device::setCurrent(GetParam());
    const bool pad = GetParam() == Device::Pad;
    // Set before open(), as the first build already asks for the size.
    cards_.size = pad ? QSizeF(440, 520) : QSizeF(220, 260);
    cards_.labelled = true;
    const kit::Image picture = landscape(kit::Device::screenSize());
    open(GetParam());
    flow_->loadBlurredImageWithCardsCount(6);
    // The sharp picture lies where the category screen puts it: where its blurred copy lies.
    auto *background = new kit::ImageView(flow_->blurredBackgroundImageView()->frame());
    background->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    background->setImage(picture);
    // Index 0 puts the sharp picture at the very back, beneath the carousel.
    window_->rootView()->insertSubview(background, 0);
    flow_->setBlurredBackgroundImage(KVXUtilities::blurredImageWithRadius(picture, 60, QColor(0, 0, 0, 128), 1.0));
    // The same share of a page on both kinds of device, 300 of 440 or 150 of 220. Landing on page
    // 1 puts a neighbour on each side of the centre card.
    dragBy(-(pad ? 300 : 150));
    ASSERT_EQ(flow_->currentPageIndex(), 1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("carousel-") + kit::Device::name(GetParam()))));
}
INSTANTIATE_TEST_SUITE_P(Devices, CarouselScreenshot, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
