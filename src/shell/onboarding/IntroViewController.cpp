/*
 * Runs the paged intro: one horizontal scroll view holds the pages, and its offset drives a
 * pictured device, its cards and the score. The constructor publishes the layout, then the first
 * use of the view runs loadView and initView, whose build methods fill the shared members. After
 * that scrollViewDidScroll decides: between two pages scrollBetweenPages places everything by
 * progress, and on a whole page pageSettled starts the looping animations, fades the buttons and
 * reports the page. The buttons only set the scroll offset and leave the rest to that path.
 */
#include "shell/onboarding/IntroViewController.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/physics/DynamicAnimator.h"
#include "kit/physics/DynamicBehaviors.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/CGGeometryIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/LayerIOUtilities.h"

#include <QtGlobal>
#include <cmath>
#include <numbers>

namespace {

// Seconds after page 4 settles before its cards start flashing, and between two flashes.
constexpr double kFlashDelay = 1.1;
// Equal to one cycle of the card animations (1.4 s), so every switch falls at the same point of
// the cycle; another value would make the cards change at a drifting moment of their movement.
constexpr double kFlashInterval = 1.4;
constexpr double kButtonFade = 0.2;
constexpr double kButtonAlpha = 0.6;

// The one layout shared by the cards and animations, which have no link to the controller. Before
// a controller sets it, it is made from the screen size. setCurrent assigns into the same object,
// so references from current() see the new values, and a second controller changes the layout for
// everyone.
IntroLayout &runningLayout()
{
    static IntroLayout layout = IntroLayout::forFrame(QRectF(QPointF(), kit::Device::screenSize()));
    return layout;
}

// Changes x only: y belongs to the vertical conveyor, which leaves the model one step up after it
// has run.
void setLayerX(kit::Layer *layer, double x)
{
    if (layer)
        layer->setPosition(QPointF(x, layer->position().y()));
}

// Null entries are skipped, so callers can pass their members without checking them.
void setLayerOpacity(std::initializer_list<kit::Layer *> layers, double opacity)
{
    for (kit::Layer *layer : layers) {
        if (layer)
            layer->setOpacity(opacity);
    }
}

void removeLayerAnimations(std::initializer_list<kit::Layer *> layers)
{
    for (kit::Layer *layer : layers) {
        if (layer)
            layer->removeAllAnimations();
    }
}

// The block holds the button weakly and checks it again, as it must not touch a button deleted
// before it runs.
void fadeButton(kit::Button *button, double alpha)
{
    if (button)
        kit::View::animateWithDuration(kButtonFade, [button = QPointer<kit::Button>(button), alpha] {
            if (button)
                button->setAlpha(alpha);
        });
}

} // namespace

// ---- Layout ----

IntroLayout IntroLayout::forFrame(const QRectF &frame)
{
    IntroLayout layout;
    layout.edgeMargin = IOUtilitiesGlobals::getValueByDeviceForPad(20, 10);
    layout.screen = frame.size();
    layout.titleSideInset = IOUtilitiesGlobals::getValueByDeviceForPad(40, 0);
    layout.headSize = CGGeometryIOUtilities::getSizeByDeviceForPad(QSizeF(392, 600), QSizeF(196, 300));
    layout.headDrop = IOUtilitiesGlobals::getValueByDeviceForPad(300, 150);
    layout.bubbleSize = IOUtilitiesGlobals::getValueByDeviceForPad(110, 55);
    layout.bubbleSideMargin = 20;
    layout.bubbleTop = IOUtilitiesGlobals::getValueByDeviceForPad(150, 100, 60);
    layout.courseIconSize = IOUtilitiesGlobals::getValueByDeviceForPad(160, 80);
    layout.deviceSize = CGGeometryIOUtilities::getSizeByDeviceForPad(QSizeF(130, 190), QSizeF(70, 142));
    layout.deviceScreenInset = CGGeometryIOUtilities::getPointByDeviceForPad(QPointF(12, 22), QPointF(10, 24));
    // The card is the device less its inset on both sides: on a phone 70 - 20 = 50 by 142 - 48 =
    // 94, on a pad 130 - 24 = 106 by 190 - 44 = 146.
    layout.cardSize = QSizeF(layout.deviceSize.width() - 2 * layout.deviceScreenInset.x(),
                             layout.deviceSize.height() - 2 * layout.deviceScreenInset.y());
    // Card width plus one gap, 60 on a phone and 118 on a pad. It has to equal the horizontal step
    // in CardCloneLayer::build, or the cards dragged between pages would not line up with their
    // copies.
    layout.cardStep = int(layout.cardSize.width() + layout.deviceScreenInset.x());
    layout.green = QColor::fromRgbF(0.251f, 0.749f, 0.345f, 1);
    layout.red = QColor::fromRgbF(0.906f, 0.298f, 0.235f, 1);
    return layout;
}

const IntroLayout &IntroLayout::current() { return runningLayout(); }

double IntroLayout::phoneValue(double value) { return IOUtilitiesGlobals::getValueByDeviceForPhone(value); }

void IntroLayout::setCurrent(const IntroLayout &layout) { runningLayout() = layout; }

// ---- Creation ----

IntroViewController::IntroViewController(const QRectF &frame)
    : layout_(IntroLayout::forFrame(frame))
    , frame_(frame)
{
    // Must come before the first use of view(): the cards made while the view loads take their
    // size from IntroLayout::current(), not from layout_.
    IntroLayout::setCurrent(layout_);
    wordBubbleColors_ = {
        IOUtilities::colorWith8BitRed(149, 110, 141, 1), IOUtilities::colorWith8BitRed(34, 147, 76, 1),
        IOUtilities::colorWith8BitRed(189, 67, 80, 1),   IOUtilities::colorWith8BitRed(28, 137, 158, 1),
        IOUtilities::colorWith8BitRed(171, 90, 41, 1),   IOUtilities::colorWith8BitRed(179, 18, 106, 1),
        IOUtilities::colorWith8BitRed(75, 142, 102, 1),  IOUtilities::colorWith8BitRed(168, 126, 40, 1),
    };
    // The first use of the view builds every page, now that the layout values exist.
    view()->setFrame(frame);
}

IntroViewController::~IntroViewController()
{
    // The repeating timer's callback uses this controller, so it is stopped before the members go.
    if (thirdCardColorTimer_)
        thirdCardColorTimer_->invalidate();
}

void IntroViewController::loadView()
{
    kit::ViewController::loadView();
    // The size must be set before initView, which measures the pages from the view's bounds. The
    // origin stays at zero here; the constructor sets the full frame afterwards.
    view()->setFrame(QRectF(QPointF(), frame_.size()));
    // The intro's pages run left to right in every language: their pictures and animations are
    // drawn in that order; the texts keep their own alignment.
    view()->setSemanticContentAttribute(kit::View::SemanticContentAttribute::ForceLeftToRight);
    initView();
}

void IntroViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    // Page 0 has no case in animateViewsAtPage, so no card starts to move here.
    animateViewsAtPage(0);
    lastPage_ = 0;
    // Reported directly, because reportPagesUpTo(0) returns at once when lastPage_ is 0. Each
    // appearance of the view therefore starts the count afresh.
    UserManager::sharedManager().updateInstallationAnalyticsFromIntroPage(analyticsNumberForPage(0));
}

// The last page has the fixed number 10, whatever its index; the other pages are reported under
// their own index.
int IntroViewController::analyticsNumberForPage(int page) { return page == kPageCount - 1 ? 10 : page; }

void IntroViewController::initView()
{
    kit::View *root = view();
    const QRectF bounds = root->bounds();

    // The order of adding is the stacking order: the background stays still behind the scroll
    // view, and the dots and arrow buttons lie above it, so they do not move with the pages.
    auto *background = new kit::ImageView(bounds);
    background->setImage(kit::Image::named(QStringLiteral("lesson_background_1.jpg")));
    root->addSubview(background);

    auto *scroll = new kit::ScrollView(root->frame());
    scroll->setPagingEnabled(true);
    scroll->setContentSize(QSizeF(kPageCount * layout_.screen.width(), bounds.height()));
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setDecelerationRate(kit::ScrollView::kDecelerationRateFast);
    scroll->setDelegate(this);
    root->addSubview(scroll);
    scrollViewContent_ = scroll;

    QRectF dotsFrame = root->frame().adjusted(layout_.edgeMargin, layout_.edgeMargin, -layout_.edgeMargin, -layout_.edgeMargin);
    dotsFrame.setHeight(20);
    auto *dots = new kit::PageControl(dotsFrame);
    dots->setNumberOfPages(kPageCount);
    // The dots only show the page that pageSettled sets; a tap on them must not change the page
    // without the scroll view.
    dots->setUserInteractionEnabled(false);
    root->addSubview(dots);
    pageControlContent_ = dots;

    const double buttonY = IOUtilitiesGlobals::getValueByDeviceForPad(10, 0);
    const kit::Image arrow = kit::Image::named(QStringLiteral("back_white.png")).imageFlippedForRightToLeftLayoutDirection();
    auto *back = IOUtilities::buttonWithFrame(QRectF(0, buttonY, 40, 35));
    back->setImage(arrow, kit::Control::Normal);
    // Hidden at first, since going back is possible only from page 3 on; pageSettled fades it in
    // there.
    back->setAlpha(0);
    back->addTarget(this, [this](kit::Control *) { moveToPreviousPage(); }, kit::Control::TouchUpInside);
    root->addSubview(back);
    buttonBackPage_ = back;
    auto *next = IOUtilities::buttonWithFrame(QRectF(layout_.screen.width() - 50, buttonY, 40, 35));
    next->setImage(arrow, kit::Control::Normal);
    next->setAlpha(kButtonAlpha);
    // Both buttons use the same arrow picture; half a turn makes this one point the other way.
    next->setTransform(QTransform().rotateRadians(std::numbers::pi));
    next->addTarget(this, [this](kit::Control *) { moveToNextPage(); }, kit::Control::TouchUpInside);
    root->addSubview(next);
    buttonNextPage_ = next;

    // The build methods add their views to scrollViewContent_, so it has to exist by now.
    // buildDevice must also run before buildScore, which takes its top and width from the device's
    // frame.
    buildTitles();
    buildWordPages();
    buildDevice();
    buildScore();
    buildCategoryPages();
    buildNotificationPage();
    buildLastPage();
}

void IntroViewController::buildTitles()
{
    // Only the keys are static; the texts are looked up again for each controller. Pages 6 and 7
    // have no entry, so value() gives them an empty string and their title labels stay blank.
    static const QHash<int, QString> titleKeys = {
        {0, QStringLiteral("INTRO_1_TITLE")}, {1, QStringLiteral("INTRO_2_TITLE")}, {2, QStringLiteral("INTRO_3_TITLE")},
        {3, QStringLiteral("INTRO_4_TITLE")}, {4, QStringLiteral("INTRO_5_TITLE")}, {5, QStringLiteral("INTRO_6_TITLE")},
        {8, QStringLiteral("INTRO_7_TITLE")}, {9, QStringLiteral("INTRO_LAST_SCREEN_TITLE")},
    };
    static const QHash<int, QString> descriptionKeys = {
        {2, QStringLiteral("INTRO_3_SUBTITLE")},
        {3, QStringLiteral("INTRO_4_SUBTITLE")},
        {4, QStringLiteral("INTRO_5_SUBTITLE")},
        {8, QStringLiteral("INTRO_7_SUBTITLE")},
    };
    for (auto it = titleKeys.cbegin(); it != titleKeys.cend(); ++it)
        pagesTitles_.insert(it.key(), MultiLang::localizedStringForKey(it.value()));
    for (auto it = descriptionKeys.cbegin(); it != descriptionKeys.cend(); ++it)
        pagesDescriptions_.insert(it.key(), MultiLang::localizedStringForKey(it.value()));
    pagesDescriptions_.insert(0, QStringLiteral(""));
    pagesDescriptions_.insert(1, QStringLiteral(""));

    const double width = layout_.screen.width();
    const double inset = layout_.titleSideInset;
    const double titleY = IOUtilitiesGlobals::getValueByDeviceForPad(60, 60, 30);
    const double descriptionY = IOUtilitiesGlobals::getValueByDeviceForPad(150, 110, 70);
    for (int page = 0; page < kPageCount; ++page) {
        const double offset = page * width;
        // The title is centred in its page with equal margins: with an inset of 40 on a page 768
        // wide it starts at 60 and is 768 - 40 - 80 = 648 wide, ending 60 before the page's edge.
        auto *title = new kit::Label(QRectF(offset + 20 + inset, titleY, width - 40 - 2 * inset, IntroLayout::phoneValue(40)));
        title->setText(pagesTitles_.value(page));
        title->setFont(KVXUtilities::regularFontWithSize(IntroLayout::phoneValue(22)));
        title->setTextColor(Qt::white);
        title->setTextAlignment(kit::TextAlignment::Center);
        // A one-line title longer than the page (a long translation) shrinks rather than lose its end.
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumScaleFactor(0.5);
        scrollViewContent_->addSubview(title);

        auto *description = new kit::Label(QRectF(offset + 20, descriptionY, width - 40, IntroLayout::phoneValue(60)));
        description->setText(pagesDescriptions_.value(page));
        description->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(32, 18)));
        description->setNumberOfLines(3);
        description->setTextColor(Qt::white);
        description->setTextAlignment(kit::TextAlignment::Center);
        scrollViewContent_->addSubview(description);

        // The title of page 5 may take two lines, unlike the others, and is kept in a member, as
        // is that of page 9, so that it can be reached after the pages are built.
        if (page == 5) {
            title->setNumberOfLines(2);
            labelCategoriesTitle_ = title;
        } else if (page == 9) {
            lastScreenHeaderTextLabel_ = title;
        }
    }
}

// ---- The device and the score (pages 2 to 4) ----

void IntroViewController::buildDevice()
{
    kit::View *root = view();
    const QSizeF device = layout_.deviceSize;
    const QPointF centre = root->frame().center();
    QRectF wrapperFrame(QPointF(centre.x() - device.width() / 2, centre.y() - device.height() / 2), device);
    // This shift has to precede the mask below, whose height is measured from the wrapper's top.
    if (!IOUtilitiesGlobals::isPad() && IOUtilitiesGlobals::isPhone4())
        wrapperFrame.translate(0, -20);
    // The wrapper starts one page to the right, out of sight on page 0. This is the place
    // scrollBetweenPages gives it at offset 0, so the first drag causes no jump.
    wrapperFrame.translate(layout_.screen.width(), 0);
    auto *wrapper = new kit::View(wrapperFrame);
    viewDeviceWrapper_ = wrapper;

    auto *deviceView = new kit::View(QRectF(QPointF(), device));
    wrapper->addSubview(deviceView);
    viewDevice_ = deviceView;
    const QString outline = IOUtilitiesGlobals::isPad() ? QStringLiteral("intro_ipad_frame") : QStringLiteral("intro_iphone_frame");
    auto *outlineView = new kit::ImageView(QRectF(QPointF(), device));
    outlineView->setImage(kit::Image::named(outline));
    deviceView->addSubview(outlineView);

    // Cards outside the screen area are cut off above the outline; beside it they show.
    deviceMaskLayerPosition_ = QPointF(wrapperFrame.width() / 2 - centre.x(), 0);
    auto *mask = IOUtilities::layerAtPosition(deviceMaskLayerPosition_,
                                              QSizeF(layout_.screen.width(), layout_.screen.height() - wrapperFrame.y()));
    mask->setBackgroundColor(Qt::white);
    deviceView->layer()->setMask(mask);
    deviceMaskLayer_ = mask;

    initFirstVerticalCards();
    initHorizontalCards();
    initThirdVerticalCards();
    scrollViewContent_->addSubview(wrapper);
}

void IntroViewController::initFirstVerticalCards()
{
    kit::Layer *deviceLayer = viewDevice_->layer();
    const QPointF inset = layout_.deviceScreenInset;
    firstCardLayerPosition_ = inset;
    cardLayerFirst_ = CardLayer::layerAtPosition(firstCardLayerPosition_);
    cardLayerFirst_->setOpacity(0.5);
    // Index 0 puts the card beneath the outline picture, which then frames it.
    deviceLayer->insertSublayer(cardLayerFirst_, 0);

    // One step below the first card: on a phone 2 * 24 + 94 = 142, which is 24 + 118. The two then
    // read as one unbroken column.
    firstReplicatedCardLayerPosition_ = QPointF(inset.x(), 2 * inset.y() + layout_.cardSize.height());
    cardLayerFirstReplicated_ = CardLayer::layerAtPosition(firstReplicatedCardLayerPosition_);
    CardCloneLayer *column = CardCloneLayer::cloneForLayer(cardLayerFirstReplicated_, deviceLayer);
    // The column carries the 0.5 and its card stays at 1, so when scrollBetweenPages later fades
    // the card, the two opacities multiply and the copies stay half as strong as the value set.
    column->setOpacity(0.5);
    column->build();
}

void IntroViewController::initHorizontalCards()
{
    kit::Layer *deviceLayer = viewDevice_->layer();
    const QPointF inset = layout_.deviceScreenInset;
    secondCardLayerPosition_ = inset;
    cardLayerSecond_ = CardLayer::layerAtPosition(secondCardLayerPosition_);
    cardLayerSecond_->setOpacity(0);
    CardCloneLayer::cloneForLayer(cardLayerSecond_, deviceLayer)->build();

    // A grid of four columns on either side of the screen.
    auto grid = [deviceLayer](CardLayer *card) {
        card->setOpacity(0);
        // A clone can itself be cloned: the inner one repeats the card downwards, the outer one
        // repeats that column to the right, which gives 16 cards from one layer. The inner one has
        // no parent because the outer build() takes it in. Moving or fading the single card
        // therefore changes the whole grid.
        CardCloneLayer *column = CardCloneLayer::cloneForLayer(card);
        column->build();
        CardCloneLayer *columns = CardCloneLayer::cloneForLayer(column, deviceLayer);
        columns->setOrientation(0);
        columns->build();
    };
    // Four steps left of the screen card: on a phone 50 - 280 = -230, so the columns start at
    // -230, -170, -110 and -50. The last one ends at 0, one gap of 10 before the screen card.
    secondLeftCardLayerPosition_ = QPointF(5 * inset.x() - 4 * layout_.deviceSize.width(), inset.y());
    cardLayerSecondReplicatedLeft_ = CardLayer::layerAtPosition(secondLeftCardLayerPosition_);
    grid(cardLayerSecondReplicatedLeft_);
    // One step right of the screen card, 20 + 50 = 70 on a phone, with the other columns at 130,
    // 190 and 250.
    secondRightCardLayerPosition_ = QPointF(2 * inset.x() + layout_.cardSize.width(), inset.y());
    cardLayerSecondReplicatedRight_ = CardLayer::layerAtPosition(secondRightCardLayerPosition_);
    grid(cardLayerSecondReplicatedRight_);
}

void IntroViewController::initThirdVerticalCards()
{
    kit::Layer *deviceLayer = viewDevice_->layer();
    const QPointF inset = layout_.deviceScreenInset;
    auto withPicture = [this](CardLayer *card, const QString &name) {
        // The picture goes above the card's background layer, so the colour flash plays behind it.
        kit::Layer *picture = IOUtilities::layerWithSize(layout_.cardSize);
        picture->setContents(kit::Image::named(Util::getImageByDevice(name)).pixels());
        card->addSublayer(picture);
    };
    thirdCardLayerPosition_ = inset;
    cardLayerThirdGreen_ = CardLayer::layerAtPosition(thirdCardLayerPosition_);
    cardLayerThirdGreen_->setOpacity(0);
    withPicture(cardLayerThirdGreen_, QStringLiteral("intro_card_correct.png"));
    deviceLayer->insertSublayer(cardLayerThirdGreen_, 0);
    // Red and green share one place, and their opacities decide which is seen. Each insertion at
    // index 0 goes beneath the one before, so green lies above red and the question mark column
    // beneath both.
    cardLayerThirdRed_ = CardLayer::layerAtPosition(thirdCardLayerPosition_);
    cardLayerThirdRed_->setOpacity(0);
    withPicture(cardLayerThirdRed_, QStringLiteral("intro_card_wrong.png"));
    deviceLayer->insertSublayer(cardLayerThirdRed_, 0);

    thirdReplicatedCardLayerPosition_ = QPointF(inset.x(), 2 * inset.y() + layout_.cardSize.height());
    cardLayerThirdReplicated_ = CardLayer::layerAtPosition(thirdReplicatedCardLayerPosition_);
    cardLayerThirdReplicated_->setOpacity(0);
    withPicture(cardLayerThirdReplicated_, QStringLiteral("intro_card_question_mark.png"));
    CardCloneLayer::cloneForLayer(cardLayerThirdReplicated_, deviceLayer)->build();
}

void IntroViewController::buildScore()
{
    const double width = layout_.screen.width();
    const QRectF device = viewDeviceWrapper_->frame();
    // The score fills page 4 beside the device: on a phone page 375 wide it starts at 70 + 40 =
    // 110 and is 375 - 110 - 10 = 255 wide, leaving 10 at the right. Only the device's size and
    // top are used, as its x changes while scrolling.
    const double scoreWidth = width - (device.width() + 40) - 10;
    auto *wrapper = new kit::View(QRectF(device.width() + 40 + 4 * width, device.y(), scoreWidth,
                                         layout_.screen.height() - device.y()));
    // Invisible until slideDeviceAside raises it along with the progress from page 3 to page 4.
    wrapper->setAlpha(0);
    scrollViewContent_->addSubview(wrapper);
    viewScoreWrapper_ = wrapper;

    const double m = IntroLayout::phoneValue(10);
    const double n = IntroLayout::phoneValue(20);
    const double c = IntroLayout::phoneValue(57);
    auto *cup = new kit::ImageView(QRectF(m * IOUtilitiesGlobals::getValueByDeviceForPad(6, 1), m, c, c));
    cup->setImage(kit::Image::named(QStringLiteral("intro_cup")));
    cup->setAlpha(0.6);
    wrapper->addSubview(cup);

    // The label takes half of the room right of the cup; its points text, which is just as wide
    // and sits outside its frame, needs the other half.
    labelScore_ = ScoreLabel::labelWithFrame(QRectF(m + c, 2 * n - 4, (scoreWidth - (m + c)) / 2, 2 * n));
    wrapper->addSubview(labelScore_);

    const QSizeF board = CGGeometryIOUtilities::getSizeByDeviceForPad(QSizeF(394, 476), QSizeF(197, 238));
    auto *leaderboard = new kit::ImageView(QRectF(QPointF(scoreWidth / 2 - board.width() / 2, 2 * m + c), board));
    leaderboard->setImage(kit::Image::named(QStringLiteral("intro_leaderboard")));
    wrapper->addSubview(leaderboard);
}

// ---- Scroll view ----

void IntroViewController::scrollViewWillBeginDragging(kit::ScrollView *scrollView)
{
    scrollView->setScrollEnabled(true);
    // The start of the drag is what scrollViewDidScroll compares with to tell a drag back from a
    // drag forward.
    lastOffset_ = scrollView->contentOffset().x();
}

void IntroViewController::scrollViewDidEndDecelerating(kit::ScrollView *scrollView) { scrollView->setScrollEnabled(true); }

void IntroViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    const double x = scrollView->contentOffset().x();
    // The word pages are left for good: dragging back below page 2 stops the scroll view at once.
    if (x < 2 * layout_.screen.width() && lastOffset_ - x > 0) {
        scrollView->setScrollEnabled(false);
        return;
    }
    scrollView->setScrollEnabled(true);
    if (x == lastOffset_)
        return;
    // Movement stops the flashing; settling on page 4 schedules it again.
    if (thirdCardColorTimer_)
        thirdCardColorTimer_->invalidate();

    const double width = view()->frame().width();
    if (width <= 0)
        return;
    // The floor gives the left one of two visible pages: at width 375, offset 1200 is 3.2, so page
    // 3 with progress 0.2. Only an exact multiple such as 1125 counts as settled.
    const int page = int(std::floor(x / width));
    if (x / width != std::floor(x / width))
        scrollBetweenPages(page, x);
    else
        pageSettled(page);
}

void IntroViewController::scrollBetweenPages(int page, double offsetX)
{
    const double width = view()->frame().width();
    // Progress runs from 0 on the given page to 1 on the next and is the same measure in both
    // directions, so dragging back undoes each placement. No step depends on the previous event,
    // which matters because offsets can be skipped in a fast scroll.
    const double progress = (offsetX - double(qint64(page * width))) / width;
    const double shift = progress * layout_.cardStep;
    const double middle = view()->frame().center().x() - layout_.deviceSize.width() / 2;
    kit::View *wrapper = viewDeviceWrapper_;
    auto setWrapperX = [wrapper](double x) {
        if (wrapper)
            wrapper->setFrame(QRectF(QPointF(x, wrapper->frame().y()), wrapper->frame().size()));
    };
    switch (page) {
    case 0:
        scrollWordPages(offsetX);
        // The wrapper lives in the scrolled content, so adding the offset holds it still on the
        // screen, here one page to the right and out of sight.
        setWrapperX(middle + width + offsetX);
        break;
    case 1:
        // The offset and the progress cancel out, leaving middle + 2 * width: the device rests in
        // the middle of page 2 and comes in with it. At width 375 and offset 600 this is 152.5 +
        // 375 + 600 - 225 = 902.5.
        setWrapperX(middle + width + offsetX - progress * width);
        break;
    case 2:
        setWrapperX(middle + offsetX);
        // Running animations would cover the values set below, so they go first. Once page 2 has
        // settled, the models already stand at the end of their step: on a phone the column's
        // first card is at y 24, where the single card began, so the device still shows a card.
        removeLayerAnimations({cardLayerFirst_, cardLayerFirstReplicated_, cardLayerSecond_, cardLayerSecondReplicatedLeft_,
                               cardLayerSecondReplicatedRight_});
        setLayerX(cardLayerFirst_, firstCardLayerPosition_.x() - shift);
        setLayerX(cardLayerFirstReplicated_, firstReplicatedCardLayerPosition_.x() - shift);
        setLayerOpacity({cardLayerFirst_, cardLayerFirstReplicated_}, 1 - progress);
        // The next cards follow one step behind. On a phone at progress 0.5 the first card is at
        // 10 - 30 = -20 and this one at 60 + 10 - 30 = 40, which keeps the gap of 10 between them.
        setLayerX(cardLayerSecond_, layout_.cardStep + secondCardLayerPosition_.x() - shift);
        setLayerX(cardLayerSecondReplicatedLeft_, layout_.cardStep + secondLeftCardLayerPosition_.x() - shift);
        setLayerX(cardLayerSecondReplicatedRight_, layout_.cardStep + secondRightCardLayerPosition_.x() - shift);
        setLayerOpacity({cardLayerSecond_, cardLayerSecondReplicatedLeft_, cardLayerSecondReplicatedRight_}, 0.5 * progress);
        break;
    case 3:
        slideDeviceAside(offsetX, progress, shift);
        break;
    case 5:
    case 6:
        holdCategoriesControls(offsetX);
        break;
    // From page 4 on the device gets no new place, so it leaves the screen together with its page.
    default:
        break;
    }
}

void IntroViewController::slideDeviceAside(double offsetX, double progress, double shift)
{
    // The device slides from the middle of the screen to near its left edge; the mask stays put.
    const double middle = view()->frame().center().x() - layout_.deviceSize.width() / 2;
    // The full way goes from the middle to phoneValue(20): if that is 20 on a screen 375 wide, it
    // is 152 - 20 = 132.
    const double travel = progress * (std::trunc(middle) - std::trunc(IntroLayout::phoneValue(20)));
    if (viewDeviceWrapper_) {
        const QRectF frame = viewDeviceWrapper_->frame();
        viewDeviceWrapper_->setFrame(QRectF(QPointF(middle + offsetX - travel, frame.y()), frame.size()));
    }
    // The mask is inside the device, so it has to move right by as much as the device moves left
    // in order to stand still on the screen.
    setLayerX(deviceMaskLayer_, deviceMaskLayerPosition_.x() + travel);

    removeLayerAnimations({cardLayerSecond_, cardLayerSecondReplicatedLeft_, cardLayerSecondReplicatedRight_});
    setLayerX(cardLayerSecond_, secondCardLayerPosition_.x() - shift);
    setLayerX(cardLayerSecondReplicatedLeft_, secondLeftCardLayerPosition_.x() - shift);
    setLayerX(cardLayerSecondReplicatedRight_, secondRightCardLayerPosition_.x() - shift);
    setLayerOpacity({cardLayerSecond_, cardLayerSecondReplicatedLeft_, cardLayerSecondReplicatedRight_}, 0.5 * (1 - progress));

    // The three cards come in at one place, at the green card's y. Before page 4 first settles
    // that is 24 on a phone; afterwards the conveyor has left it at 24 - 118 = -94, and the
    // column's second copy, 118 lower, is the one at 24.
    const QPointF arrival(layout_.cardStep + thirdCardLayerPosition_.x() - shift, cardLayerThirdGreen_->position().y());
    for (CardLayer *card : {cardLayerThirdGreen_, cardLayerThirdRed_, cardLayerThirdReplicated_}) {
        card->setPosition(arrival);
        card->removeAllAnimations();
    }
    setLayerOpacity({cardLayerThirdGreen_, cardLayerThirdReplicated_}, progress);
    // Page 4 thus opens with the green card; the red one waits for switchThirdCard.
    setLayerOpacity({cardLayerThirdRed_}, 0);
    if (viewScoreWrapper_)
        viewScoreWrapper_->setAlpha(progress);
}

void IntroViewController::pageSettled(int page)
{
    qInfo("%s", qPrintable(QStringLiteral("BUG: %1:%2 currentPage: %3")
                               .arg(QString::fromLatin1(metaObject()->className()), QStringLiteral("scrollViewDidScroll:"))
                               .arg(page)));
    if (pageControlContent_)
        pageControlContent_->setCurrentPage(page);
    reportPagesUpTo(page);

    // Back is offered only above page 2, matching the limit in moveToPreviousPage. A button
    // already at 0 is not faded again.
    if (page > 2)
        fadeButton(buttonBackPage_, kButtonAlpha);
    else if (buttonBackPage_ && buttonBackPage_->alpha() != 0)
        fadeButton(buttonBackPage_, 0);
    if (page != kPageCount - 1)
        fadeButton(buttonNextPage_, kButtonAlpha);
    else if (buttonNextPage_ && buttonNextPage_->alpha() != 0)
        fadeButton(buttonNextPage_, 0);

    // Runs before the switch, so the opacities set there are the last word for the layers it
    // names.
    animateViewsAtPage(page);
    switch (page) {
    case 1:
        wordPageOneSettled();
        setLayerOpacity({cardLayerSecond_, cardLayerSecondReplicatedLeft_, cardLayerSecondReplicatedRight_, cardLayerThirdGreen_,
                         cardLayerThirdRed_, cardLayerThirdReplicated_},
                        0);
        break;
    case 2:
        wordPagesLeft();
        break;
    case 3:
        setLayerOpacity({cardLayerFirst_, cardLayerFirstReplicated_, cardLayerThirdGreen_, cardLayerThirdRed_, cardLayerThirdReplicated_}, 0);
        // The single second card is left out on purpose of this list: its opacity comes from the
        // pulse animateViewsAtPage has just started, between the same 0.5 and 1.
        setLayerOpacity({cardLayerSecondReplicatedLeft_, cardLayerSecondReplicatedRight_}, 0.5);
        break;
    case 4:
        setLayerOpacity({cardLayerFirst_, cardLayerFirstReplicated_, cardLayerSecond_, cardLayerSecondReplicatedLeft_,
                         cardLayerSecondReplicatedRight_},
                        0);
        break;
    case 5:
    case 6:
        holdCategoriesControls(scrollViewContent_ ? scrollViewContent_->contentOffset().x() : 0);
        break;
    case 8:
        notificationPageSettled();
        break;
    case 9:
        lastPageSettled();
        break;
    default:
        break;
    }
}

void IntroViewController::reportPagesUpTo(int page)
{
    // lastPage_ is the furthest page reported, so going back or settling again reports nothing.
    // Pages passed without settling are made up for: from 2 to 5 the loop reports 3, 4 and 5.
    if (page <= lastPage_)
        return;
    for (int reported = lastPage_ + 1; reported <= page; ++reported)
        UserManager::sharedManager().updateInstallationAnalyticsFromIntroPage(analyticsNumberForPage(reported));
    lastPage_ = page;
}

// ---- Paging ----

void IntroViewController::onNextPageButtonTap(kit::Button *) { moveToNextPage(); }

int IntroViewController::visiblePage() const
{
    const double width = viewIfLoaded() ? viewIfLoaded()->frame().width() : 0;
    if (width <= 0 || !scrollViewContent_)
        return 0;
    // In the middle of a scroll this is the left page: at 3.4 it gives 3, so a tap on next still
    // aims for page 4 and does not skip to 5.
    return int(std::floor(scrollViewContent_->contentOffset().x() / width));
}

void IntroViewController::moveToPreviousPage()
{
    const int page = visiblePage();
    // Page 2 is the lowest target, because the word pages before it are not shown again.
    if (page > 2)
        moveToPage(page - 1);
}

void IntroViewController::moveToNextPage()
{
    const int page = visiblePage();
    if (page < kPageCount - 1)
        moveToPage(page + 1);
}

void IntroViewController::moveToPage(int page)
{
    if (scrollViewContent_)
        scrollViewContent_->setContentOffset(QPointF(page * layout_.screen.width(), 0), true);
}

void IntroViewController::centerNextButton(kit::Button *button, int page)
{
    // Moves the frame from screen coordinates to those of the given page in the scrolled content.
    // It adds to the present frame, so it must be called once per button.
    if (button)
        button->setFrame(button->frame().translated(page * layout_.screen.width(), 0));
}

QSizeF IntroViewController::getSizeByDevice(const QSizeF &pad, const QSizeF &phone) const
{
    return CGGeometryIOUtilities::getSizeByDeviceForPad(pad, phone);
}

QPointF IntroViewController::getOriginByDevice(const QPointF &pad, const QPointF &phone) const
{
    return CGGeometryIOUtilities::getPointByDeviceForPad(pad, phone);
}

// ---- Card animations ----

void IntroViewController::animateViewsAtPage(int page)
{
    auto conveyor = [](CardLayer *card, const QPointF &from, int orientation) {
        PositionAnimation animation = PositionAnimation::animationForLayer(card);
        animation.setOrientation(orientation);
        animation.setFromPoint(from);
        animation.build();
    };
    switch (page) {
    case 2:
        // Both parts of the column start together from their stored positions, not from the
        // present ones, so settling on the page again does not add up steps.
        conveyor(cardLayerFirst_, firstCardLayerPosition_, 1);
        conveyor(cardLayerFirstReplicated_, firstReplicatedCardLayerPosition_, 1);
        OpacityAnimation::animationForLayer(cardLayerFirst_);
        break;
    case 3:
        conveyor(cardLayerSecond_, secondCardLayerPosition_, 0);
        conveyor(cardLayerSecondReplicatedLeft_, secondLeftCardLayerPosition_, 0);
        conveyor(cardLayerSecondReplicatedRight_, secondRightCardLayerPosition_, 0);
        OpacityAnimation::animationForLayer(cardLayerSecond_);
        break;
    case 4:
        conveyor(cardLayerThirdGreen_, thirdCardLayerPosition_, 1);
        conveyor(cardLayerThirdRed_, thirdCardLayerPosition_, 1);
        conveyor(cardLayerThirdReplicated_, thirdReplicatedCardLayerPosition_, 1);
        // The score changes start after this delay plus the timer's interval, while the conveyors
        // and colour flashes below start at once.
        kit::after(kFlashDelay, [this] { startFlashing(); }, this);
        ColorAnimation::animationForLayer(cardLayerThirdGreen_->backgroundLayer(), QStringLiteral("greenAnimation"));
        ColorAnimation::animationForLayer(cardLayerThirdRed_->backgroundLayer(), QStringLiteral("redAnimation"));
        break;
    default:
        break;
    }
}

void IntroViewController::startFlashing()
{
    // Settling on page 4 twice within the delay schedules two starts: the earlier timer must not
    // be left running unheld, or it would flash for ever.
    if (thirdCardColorTimer_)
        thirdCardColorTimer_->invalidate();
    thirdCardColorTimer_ = kit::Timer::scheduledTimer(kFlashInterval, true, [this] { switchThirdCard(); }, this);
}

void IntroViewController::switchThirdCard()
{
    setLayerOpacity({cardLayerThirdGreen_, cardLayerThirdRed_}, 0);
    // The amount is 1 to 10, as 0 would show a card without changing the score.
    const int amount = int(IOUtilities::getRandomNumberBelow(10)) + 1;
    const bool wrong = IOUtilities::getRandomNumberBelow(2) == 1;
    // A red card needs a score above 50, so even the largest loss leaves it above about 40.
    // Without a label the green card is shown and nothing is counted, so the other branch can use
    // the label unchecked.
    if (!wrong || !labelScore_ || labelScore_->currentScore() <= 50) {
        setLayerOpacity({cardLayerThirdGreen_}, 1);
        if (labelScore_)
            labelScore_->addScore(amount);
    } else {
        setLayerOpacity({cardLayerThirdRed_}, 1);
        labelScore_->addScore(-amount);
    }
}
