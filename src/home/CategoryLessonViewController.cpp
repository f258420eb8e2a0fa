/*
 * Shows a category's units, or the chatbots, as a carousel of cards over a picture that moves or
 * cross-fades with it. loadView makes the bare views, viewDidLoad creates the page controllers,
 * and viewWillAppear sizes the pictures and adds their blurred copies. In a category the pages
 * stand in the order lessons, conversation, vocabularies, and their position in m_lessonVCArray is
 * the index that the carousel, the dots and the tab highlighting work with. passCompleteLesson_
 * carries the page to scroll to, or -1 for none, between loading, appearing and the return from a
 * unit. That return refreshes pages, opens lessons and may lead to the rating prompt.
 */
#include "home/CategoryLessonViewController.h"

#include "home/ChatBotItemViewController.h"
#include "home/ConversationItemViewController.h"
#include "home/LessonItemViewController.h"
#include "home/VocabularyItemViewController.h"
#include "progress/GameScore.h"
#include "server/ABTestingManager.h"
#include "server/UserManager.h"
#include "shell/AppLinks.h"
#include "shell/RFRateMe.h"
#include "store/MultiLang.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/ImageKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/controls/PageControl.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/images/ImageView.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/services/CrashReporter.h"
#include "kit/services/UserActivity.h"
#include "kit/text/Label.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainterPath>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace {

// The header's and the tab bar's heights.
double headerHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(80, 64, 60); }
double tabBarHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(84, 60, 52); }

// The tilt range a view follows the device's motion with, recorded as the home screen records its
// pins' (the desktop has no tilt sensor, so nothing moves).
constexpr char kTiltRangeProperty[] = "tiltRange";
constexpr double kBackgroundTiltRange = 20;

// The carousel's card of a page. The page's view belongs to its controller, so a card that the
// carousel lets go of (it deletes its queued cards on a rebuild) hands the view back first.
class PageCard : public kit::View
{
public:
    using kit::View::View;
    ~PageCard() override { releasePageViews(); }
    void releasePageViews()
    {
        // The loop runs over a copy of the list, because removing a view changes the card's own
        // children.
        const auto held = subviews();
        for (kit::View *view : held)
            view->removeFromSuperview();
    }
};

// The pages' unit ids, for the reports of a page index out of range.
QVariantList idList(const std::vector<std::shared_ptr<SuperViewController>> &pages)
{
    QVariantList ids;
    for (const auto &page : pages)
        ids << page->getLessonId();
    return ids;
}

QPainterPath rectanglesPath(const QList<QRectF> &rectangles)
{
    QPainterPath path;
    // With the winding rule, overlapping rectangles stay filled. The default odd-even rule would
    // cut a hole where two of them meet.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF &rectangle : rectangles)
        path.addRect(rectangle);
    return path;
}

// The rectangles are in the coordinates of the masked view. What they cover stays visible and the
// rest of the view is hidden; the white matters just for being opaque.
kit::ShapeLayer *whiteMask(const QRectF &frame, const QList<QRectF> &rectangles)
{
    auto *mask = new kit::ShapeLayer;
    mask->setFrame(frame);
    mask->setFillColor(Qt::white);
    mask->setPath(rectanglesPath(rectangles));
    return mask;
}

} // namespace

CategoryLessonViewController::Metrics CategoryLessonViewController::metrics()
{
    Metrics m;
    // The width is also the distance between two pages. didScroll and currentPage divide the
    // carousel's offset by it and scrollToPage multiplies by it, so the card size and this
    // arithmetic must change together.
    const double pageWidth = IOUtilitiesGlobals::getValueByDeviceForPad(440, 220);
    const double pageHeight = IOUtilitiesGlobals::getValueByDeviceForPad(520, 260);
    m.pageSize = QSizeF(pageWidth, pageHeight);
    m.dotsGap = IOUtilitiesGlobals::getValueByDeviceForPad(32, 16);
    // Below the tab bar's top on phones, above it on pads.
    m.dotsOffset = IOUtilitiesGlobals::getValueByDeviceForPhone(10) * (IOUtilitiesGlobals::isPad() ? -1 : 1);
    m.pageCornerRadius = IOUtilitiesGlobals::getValueByDeviceForPad(8, 4);
    return m;
}

CategoryLessonViewController::CategoryLessonViewController()
    : abTestingManager_(&ABTestingManager::sharedManager())
    , userDefaultsManager_(&UserDefaultsManager::sharedManager())
    , userManager_(&UserManager::sharedManager())
    , metrics_(metrics())
{
}

// Both pointers are cleared here because the carousel would otherwise call back into an object
// whose members are already destroyed.
CategoryLessonViewController::~CategoryLessonViewController()
{
    // The carousel outlives this body (it goes with the view) and must not ask for pages.
    if (thirdScrollView_) {
        thirdScrollView_->setDataSource(nullptr);
        thirdScrollView_->setDelegate(nullptr);
    }
}

// ---- Layout --------------------------------------------------------------------------------------

void CategoryLessonViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    const double w = screen.width();
    const double h = screen.height();
    auto *view = new kit::View(QRectF(QPointF(), screen));

    // The background layer: the category's picture (or each chatbot's), moved in step with the cards.
    firstScrollView_ = new kit::ScrollView(QRectF(QPointF(), screen));
    firstScrollView_->setShowsHorizontalScrollIndicator(false);
    firstScrollView_->setShowsVerticalScrollIndicator(false);
    // The layer never scrolls by touch. didScroll sets its offset from the carousel's, and a drag
    // of its own would break that link.
    firstScrollView_->setScrollEnabled(false);
    firstScrollView_->setUserInteractionEnabled(false);
    firstScrollView_->setBackgroundColor(QColor(24, 30, 46));
    view->addSubview(firstScrollView_);

    // Full screen, so that its frosted layer lies exactly over the background layer.
    thirdScrollView_ = new PagedFlowView(QRectF(QPointF(), screen));
    // Transparent, so that the background layer added before it shows between and behind the
    // cards.
    thirdScrollView_->setBackgroundColor(Qt::transparent);
    view->addSubview(thirdScrollView_);

    const double headerH = headerHeight();
    header_ = new kit::View(QRectF(0, 0, w, headerH));
    header_->setBackgroundColor(Qt::transparent);
    view->addSubview(header_);
    // The top 20 points stay free of controls: a header 64 points high leaves a row of 44 for the
    // button and the title.
    const double statusBar = 20;
    const double side = IOUtilitiesGlobals::getValueByDeviceForPad(60, 44);
    btnBack_ = new kit::Button(QRectF(IOUtilitiesGlobals::getValueByDeviceForPad(16, 6), statusBar, side, headerH - statusBar));
    btnBack_->setTitle(QStringLiteral("\u2715"));
    btnBack_->setTitleColor(Qt::white);
    btnBack_->titleLabel()->setFont(KVXUtilities::fontWithStyle(0, IOUtilitiesGlobals::getValueByDeviceForPad(28, 20)));
    btnBack_->addTarget(this, [this](kit::Control *) { onBackClick(); }, kit::Control::TouchUpInside);
    header_->addSubview(btnBack_);
    // The same margin is left on both sides, so the title is centred on the screen and not on the
    // space beside the button. On a screen 375 wide with a side of 44 it starts at 60 and is 255
    // wide.
    lblCategory_ = new kit::Label(QRectF(side + 16, statusBar, w - 2 * (side + 16), headerH - statusBar));
    lblCategory_->setTextColor(Qt::white);
    lblCategory_->setTextAlignment(kit::TextAlignment::Center);
    lblCategory_->setFont(KVXUtilities::fontWithStyle(6, IOUtilitiesGlobals::getValueByDeviceForPad(30, 21, 19)));
    header_->addSubview(lblCategory_);

    const double tabH = tabBarHeight();
    tabBar_ = new kit::View(QRectF(0, h - tabH, w, tabH));
    tabBar_->setBackgroundColor(Qt::transparent);
    view->addSubview(tabBar_);
    // Each third of the bar: the indicator (+10) holding a marker line (+20) and the text, under a
    // transparent button over the whole third that takes the taps.
    kit::Label **labels[] = {&lessonTabBarLabel_, &conversationTabBarLabel_, &vocabularyTabBarLabel_};
    const double third = w / 3;
    const double labelH = IOUtilitiesGlobals::getValueByDeviceForPad(24, 16, 14);
    const double top = (tabH - labelH) / 2;
    for (int i = 0; i < 3; ++i) {
        const QRectF cell(third * i, 0, third, tabH);
        auto *indicator = new kit::View(cell);
        // highlightButton finds the indicator as the button's tag plus 10, and loadCategoryPages
        // disables the marker as the tab's tag plus 20. The loop numbers the tabs upwards from
        // kLessonsTabTag, so the three tab constants must follow one another in the order of the
        // labels.
        indicator->setTag(kLessonsTabTag + 10 + i);
        indicator->setUserInteractionEnabled(false);
        indicator->setAlpha(0.5);
        // On a screen 375 wide a third is 125, so the marker is 50 wide and starts 37.5 points
        // into its cell.
        const double markerWidth = third * 0.4;
        auto *marker = new kit::Button(QRectF((third - markerWidth) / 2, 0, markerWidth, 3));
        marker->setTag(kLessonsTabTag + 20 + i);
        marker->setBackgroundColor(Qt::white);
        marker->setUserInteractionEnabled(false);
        indicator->addSubview(marker);
        auto *label = new kit::Label(QRectF(4, top, third - 8, labelH));
        label->setTextColor(Qt::white);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setFont(KVXUtilities::fontWithStyle(0, IOUtilitiesGlobals::getValueByDeviceForPad(17, 12, 11)));
        indicator->addSubview(label);
        *labels[i] = label;
        labelsFontRegular_ << label;
        tabBar_->addSubview(indicator);

        auto *button = new kit::Button(cell);
        button->setTag(kLessonsTabTag + i);
        button->addTarget(
            this,
            [this, i](kit::Control *control) {
                // The cast holds because the action is registered on this button alone, so the
                // sender is a kit::Button.
                auto *tapped = static_cast<kit::Button *>(control);
                if (i == 0)
                    showLessons(tapped);
                else if (i == 1)
                    showConversation(tapped);
                else
                    showVocabulary(tapped);
            },
            kit::Control::TouchUpInside);
        tabBar_->addSubview(button);
        buttonsTabBar_ << button;
    }

    const QSizeF dots = kit::PageControl::sizeForNumberOfPages(1);
    // Just the height is taken from the one-page size. The control spans the whole width, so its
    // frame need not change with the number of pages.
    pageControl_ = new kit::PageControl(QRectF(0, h - tabH - dots.height() - IOUtilitiesGlobals::getValueByDeviceForPad(24, 8, 2), w, dots.height()));
    pageControl_->setHidesForSinglePage(true);
    pageControl_->setPageIndicatorTintColor(QColor(255, 255, 255, 90));
    pageControl_->setCurrentPageIndicatorTintColor(Qt::white);
    pageControl_->addTarget(this, [this](kit::Control *) { pageControlValueDidChange(); }, kit::Control::ValueChanged);
    view->addSubview(pageControl_);

    setView(view);
}

void CategoryLessonViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    kit::CrashReporter::shared().leaveBreadcrumb(QStringLiteral("category '%1'").arg(getCategoryId()));

    thirdScrollView_->setDelegate(this);
    thirdScrollView_->setDataSource(this);
    thirdScrollView_->setPageControl(pageControl_);
    thirdScrollView_->setMinimumPageAlpha(1.0);
    thirdScrollView_->setMinimumPageScale(0.8);
    // Must be reset before the pages are made: loadCategoryPages stores the first uncompleted
    // lesson just while this value is negative.
    passCompleteLesson_ = -1;
    view()->setBackgroundColor(Qt::transparent);
    lblCategory_->setAdjustsFontSizeToFitWidth(true);
    lblCategory_->setMinimumScaleFactor(0.5);
    m_lessonVCArray.clear();

    if (shouldShowChatBots_) {
        items_ = kChatBotsCount;
        loadChatBotPages();
        tabBar_->setHidden(true);
        for (kit::View *button : buttonsTabBar_)
            button->setHidden(true);
        // The dots tell the chatbot shown.
        pageControl_->setHidden(true);
        loadChatBotDots();
    } else {
        lessonTabBarLabel_->setText(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_LESSON")));
        conversationTabBarLabel_->setText(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_DIALOGUE")));
        vocabularyTabBarLabel_->setText(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_VOCABULARY")));
        loadCategoryPages();
        // Comes after the pages, because the choice of tab depends on the number of pages and on
        // which tabs were disabled for want of content.
        highlightButtonByIndex(0);
        // Left without a size here. viewWillAppear gives the frame, which depends on items_ and
        // the screen, before the blurred copy is made from it.
        background_ = new kit::ImageView(QRectF());
        firstScrollView_->addSubview(background_);
    }

    thirdScrollView_->setIsShowingChatBots(shouldShowChatBots_);
    // The picture tilts with the device, horizontally and vertically by -20 to +20 points.
    if (background_)
        background_->setProperty(kTiltRangeProperty, kBackgroundTiltRange);
    // Needs items_, which both branches above have set by now.
    if (shouldShowChatBots_)
        thirdScrollView_->loadChatBotBlurredImageViewsWithCardsCount(items_);
    else
        thirdScrollView_->loadBlurredImageWithCardsCount(items_);
    KVXUtilities::setLightFont(lblCategory_);
    for (kit::Label *label : labelsFontRegular_)
        KVXUtilities::setRegularFont(label);
    // The first cards now, so that their pages appear with the screen.
    thirdScrollView_->layoutIfNeeded();
}

// The list has the order in which loadCategoryPages makes the lesson pages. A position in it is
// therefore also a page index, and its size is the index of the first page after the lessons.
QList<int> CategoryLessonViewController::lessonIds() const
{
    QList<int> ids;
    for (const SQLRow &row : MultiLang::getLessonsOfCategory(getCategoryId()))
        ids << row.value(QStringLiteral("id")).toInt();
    return ids;
}

// Returns a position in lessonIds, not a lesson id, for the user's present difficulty level. With
// two completed lessons followed by an open one it gives 2; it gives nothing when every lesson is
// completed or the category has none.
std::optional<int> CategoryLessonViewController::firstUncompletedLesson() const
{
    const int difficulty = userManager_->getDifficultyLevel();
    const QList<int> lessons = lessonIds();
    for (int i = 0; i < lessons.size(); ++i)
        if (!GameScore::isLessonCompleted(lessons[i], difficulty))
            return i;
    return std::nullopt;
}

void CategoryLessonViewController::loadCategoryPages()
{
    const int category = getCategoryId();
    const QList<int> lessons = lessonIds();
    // A category has at most one conversation, which carries the category's id.
    QList<int> conversations;
    if (MultiLang::getConversationResourceItem(category))
        conversations << category;
    const int vocabularies = int(MultiLang::getVocabulariesOfCategory(category).size());
    // items_ sizes the parallax layers and counts one place for vocabulary, while total, which the
    // pages receive, uses the actual number of vocabularies. With five lessons, one conversation
    // and one vocabulary both are 7.
    items_ = int(lessons.size() + conversations.size()) + 1;
    const int total = int(lessons.size() + conversations.size()) + vocabularies;
    const int difficulty = userManager_->getDifficultyLevel();

    // The lessons up to the first one not completed are open; the later ones wait for it unless
    // A/B test 6 opens them all.
    bool locked = false;
    for (int i = 0; i < lessons.size(); ++i) {
        auto page = std::make_shared<LessonItemViewController>();
        page->setCategoryId(category);
        page->setContents(int(lessons.size()), lessons[i], locked, i, total);
        addPage(page);
        // Tested after the page got its state, so the first uncompleted lesson itself stays open.
        // Unless the test opens everything, a completed lesson behind it is locked too: done,
        // undone, done gives the flags false, false, true.
        if (!GameScore::isLessonCompleted(lessons[i], difficulty)) {
            locked = !abTestingManager_->isActiveABTestWithId(6);
            // Later uncompleted lessons do not replace the first one. If all are completed the
            // value stays -1 and viewDidAppear does not scroll.
            if (passCompleteLesson_ < 0) {
                qInfo("First uncomplete lesson: %ld", long(i));
                passCompleteLesson_ = i;
            }
        }
    }
    for (int i = 0; i < conversations.size(); ++i) {
        auto page = std::make_shared<ConversationItemViewController>();
        page->setCategoryId(category);
        page->setContents(int(conversations.size()), conversations[i], i, total);
        page->setLessonCount(int(lessons.size()));
        addPage(page);
    }
    // Used on a tab's button and on its marker line. Disabling the button does more than stop
    // taps: highlightButtonByIndex reads isEnabled to learn whether the category has such a page.
    // A tag that is not found is ignored.
    const auto disable = [this](int tag) {
        kit::View *tagged = view()->viewWithTag(tag);
        if (auto *control = qobject_cast<kit::Control *>(tagged))
            control->setEnabled(false);
        else if (tagged)
            tagged->setUserInteractionEnabled(false);
    };
    if (conversations.isEmpty()) {
        disable(kConversationTabTag);
        disable(kConversationTabTag + 20);
    }
    for (int i = 0; i < vocabularies; ++i) {
        auto page = std::make_shared<VocabularyItemViewController>();
        // The number given is one-based and continues after the other units: with five lessons and
        // one conversation the first vocabulary is number 7.
        page->setContents(category, int(lessons.size() + conversations.size()) + i + 1);
        addPage(page);
    }
    if (vocabularies == 0) {
        disable(kVocabularyTabTag);
        disable(kVocabularyTabTag + 20);
    }
}

void CategoryLessonViewController::loadChatBotPages()
{
    // Chatbot ids start at 1 while pages and picture views are indexed from 0, so page i shows
    // chatbot i + 1. The picture is stored at the page's index, which is how didScroll finds it.
    for (int i = 0; i < items_; ++i) {
        auto page = std::make_shared<ChatBotItemViewController>();
        page->setChatBotId(i + 1);
        page->setIndex(i + 1);
        page->setTotal(items_);
        addPage(page);
        auto *background = new kit::ImageView(view()->bounds());
        background->setImage(getBackgroundImageForChatBotWithId(i + 1));
        background->setContentMode(kit::View::ContentMode::ScaleAspectFill);
        background->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        // All pictures lie on the same frame, one over the other. Just the first is visible at the
        // start, and didScroll then fades between neighbours.
        background->setAlpha(i == 0 ? 1 : 0);
        firstScrollView_->addSubview(background);
        chatBotBackgroundImageViews_.push_back(background);
    }
}

void CategoryLessonViewController::loadChatBotDots()
{
    const double side = PaginationDotView::getSize();
    const double gap = metrics_.dotsGap;
    const int n = items_;
    // Half of what the row leaves free goes before the first dot, which centres the row. For
    // example, three dots of 40 with gaps of 16 take 152 of 375 points, so they start at 111.5,
    // 167.5 and 223.5.
    const double free = view()->bounds().width() - (side * n + gap * (n - 1));
    // The tab bar is hidden for chatbots but keeps its frame, which still serves to place the
    // dots.
    const double y = tabBar_->frame().top() + metrics_.dotsOffset;
    for (int i = 0; i < n; ++i) {
        auto *dot = new PaginationDotView;
        dot->setFrame(QRectF(QPointF(free * 0.5 + i * (side + gap), y), dot->frame().size()));
        dot->setDelegate(this);
        dot->setChatBotId(i + 1);
        dot->loadView();
        view()->addSubview(dot);
        paginationDotsViews_.push_back(dot);
    }
}

void CategoryLessonViewController::addPage(const std::shared_ptr<SuperViewController> &page)
{
    // The page is registered as a child before its view loads, and told that the move is complete
    // afterwards, as view controller containment expects. The order of the calls to this method
    // fixes the page indices.
    addChildViewController(page);
    // Loaded now; the carousel puts it into its card when the page comes near.
    page->view();
    page->didMoveToParentViewController(this);
    m_lessonVCArray.push_back(page);
}

// ---- Appearance ----------------------------------------------------------------------------------

void CategoryLessonViewController::viewWillAppear(bool animated)
{
    SuperViewController::viewWillAppear(animated);
    const QSizeF screen = kit::Device::screenSize();
    const double h = screen.height();
    // Chatbot pages on a phone keep their backgrounds still: the layer is one screen wide.
    const int e = shouldShowChatBots_ && !IOUtilitiesGlobals::isPad() ? int(screen.width()) : PagedFlowView::paralaxContentWidth(items_);
    // Just the height is set anew; the layer keeps its place and width, and the content size below
    // gives the width it can travel.
    const QRectF layer = firstScrollView_->frame();
    firstScrollView_->setFrame(QRectF(layer.topLeft(), QSizeF(layer.width(), int(h))));
    firstScrollView_->setContentSize(QSizeF(e, int(h)));

    if (shouldShowChatBots_) {
        lblCategory_->setText(QStringLiteral("Chatbot"));
    } else {
        // The picture reaches past the screen's right edge at the last page's overscroll too: the
        // layer's width alone leaves a bare strip there (and on every page of a short category).
        // The carousel's frosted copy lies on the same frame.
        const double reach = 100 + screen.width() + kParallaxFactor * ((items_ - 1) * metrics_.pageSize.width() + kOverscroll);
        // The frame begins 100 points left of the screen, so the picture still covers the left
        // edge when the first page is pulled back, and reach starts with the same 100 to make up
        // for it. For seven items with pages 220 wide, the furthest carousel offset is 1320 plus
        // kOverscroll, and the picture has to cover kParallaxFactor times that besides the screen
        // itself.
        background_->setFrame(QRectF(-100, 0, std::max(e, int(std::ceil(reach))), int(h)));
        if (kit::ImageView *frosted = thirdScrollView_->blurredBackgroundImageView())
            frosted->setFrame(background_->frame());
        const std::optional<SQLRow> categoryItem = MultiLang::localizedCategoryItem(getCategoryId());
        qInfo("categoryItem: %s", qPrintable(categoryItem ? QStringLiteral("{id = %1; name = %2;}")
                                                                  .arg(categoryItem->value(QStringLiteral("id")), categoryItem->value(QStringLiteral("name")))
                                                            : QStringLiteral("(null)")));
        // The title and the picture are loaded on the first appearance. Later ones find the image
        // and keep both.
        if (categoryImage_.isNull()) {
            if (categoryItem)
                lblCategory_->setText(categoryItem->value(QStringLiteral("name")));
            categoryImage_ = getCategoryBackgroundImage();
            background_->setImage(categoryImage_);
        }
        background_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
        background_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    }

    if (shouldShowChatBots_) {
        // The return leaves out nothing: the activity is loaded on this path as well. It must
        // follow the title, which it copies from the label.
        if (!chatBotBlurredLoaded_) {
            loadChatBotBlurredBackgrounds();
            loadUserActivity();
            return;
        }
    } else if (!blurredBackgroundImageView_) {
        // Runs after the frame and the picture are set, since the blurred copy takes both. If the
        // blur failed, the pointer is still null and the next appearance tries again.
        loadBlurredBackgrounds();
    }
    loadUserActivity();
}

void CategoryLessonViewController::loadBlurredBackgrounds()
{
    const int category = getCategoryId();
    const kit::Image image = KVXUtilities::blurredImageCachedAt(Util::getBlurredImagePathForCategory(category), categoryImage_);
    // A failed blur leaves the picture sharp everywhere.
    if (image.isNull())
        return;
    // The blurred picture is used twice: the carousel gets it for its own frosted layer, and the
    // view made below covers the strips behind the header and the tab bar.
    thirdScrollView_->setBlurredBackgroundImage(image);
    blurredBackgroundImageView_ = new kit::ImageView(background_->frame());
    blurredBackgroundImageView_->setImage(image);
    blurredBackgroundImageView_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    blurredBackgroundImageView_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    // Frosted under the header and the tab bar, however far the layer has moved.
    const double width = blurredBackgroundImageView_->bounds().width();
    const QRectF bar = tabBar_->frame();
    // The strips run 100 points past both ends of the picture, so moving the layer sideways never
    // uncovers their ends. The extra point lies outside the screen: with a header of 64 the upper
    // strip goes from -1 to 64.
    blurredBackgroundImageView_->layer()->setMask(
        whiteMask(blurredBackgroundImageView_->bounds(),
                  {QRectF(-100, -1, width + 200, header_->frame().height() + 1), QRectF(-100, bar.top(), width + 200, bar.height() + 1)}));
    firstScrollView_->addSubview(blurredBackgroundImageView_);
}

void CategoryLessonViewController::loadChatBotBlurredBackgrounds()
{
    // Set before the work starts, so unlike the category's picture the chatbots' are not blurred
    // again on a later appearance, whatever the result.
    chatBotBlurredLoaded_ = true;
    QList<kit::Image> images;
    for (int k = 1; k <= items_; ++k) {
        const kit::Image image = KVXUtilities::blurredImageCachedAt(Util::getBlurredImagePathForChatBotWithId(k, false), getBackgroundImageForChatBotWithId(k));
        if (!image.isNull())
            images << image;
        // The copy must lie exactly over its sharp picture, so it takes that view's frame, and the
        // whole view's bounds if there is no such picture.
        const QRectF frame = std::size_t(k - 1) < chatBotBackgroundImageViews_.size() ? chatBotBackgroundImageViews_[std::size_t(k - 1)]->frame()
                                                                                      : view()->bounds();
        auto *blurred = new kit::ImageView(frame);
        blurred->setImage(image);
        blurred->setAlpha(k == 1 ? 1 : 0);
        blurred->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        blurred->setContentMode(kit::View::ContentMode::ScaleAspectFill);
        const double width = blurred->bounds().width();
        // Here just the header gets a strip, because the tab bar is hidden while chatbots are
        // shown.
        blurred->layer()->setMask(whiteMask(blurred->bounds(), {QRectF(-100, -1, width + 200, header_->frame().height() + 1)}));
        blurredBackgroundImageViews_.push_back(blurred);
        firstScrollView_->addSubview(blurred);
    }
    thirdScrollView_->setBlurredBackgroundImages(images);
}

void CategoryLessonViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    if (getCategoryId() == 1)
        Util::updateFirstTime(0);
    // No lesson is waiting to be shown, so the carousel stays on its page.
    if (passCompleteLesson_ == -1) {
        qInfo("Animate to: %ld", long(passCompleteLesson_));
        return;
    }
    qInfo("scroll to: %ld", long(passCompleteLesson_));
    scrollCarouselTo(passCompleteLesson_);
    qInfo("Animate to: %ld", long(passCompleteLesson_));
}

void CategoryLessonViewController::viewDidDisappear(bool animated)
{
    SuperViewController::viewDidDisappear(animated);
    // Forgets the target, so the next appearance does not scroll back to a lesson the user has
    // already left. A unit that ends with state 1 may set a new one.
    passCompleteLesson_ = -1;
}

void CategoryLessonViewController::loadUserActivity()
{
    const int category = getCategoryId();
    kit::UserActivity activity(QStringLiteral("com.kvxlabs.activity.category"));
    activity.title = lblCategory_->text();
    activity.userInfo = {{QStringLiteral("categoryId"), category}};
    // Derived from userInfo, so an entry added there becomes a required key without further
    // change.
    activity.requiredUserInfoKeys = activity.userInfo.keys();
    activity.contentAttributeSet = Util::getSearchableItemAttributeSetForCategoryWithId(category, true);
    activity.eligibleForHandoff = true;
    activity.eligibleForSearch = true;
    activity.eligibleForPublicIndexing = true;
    activity.webpageURL = QUrl(AppLinks::webPageURL(QStringLiteral("home/%1").arg(category)));
    // Comes last, so that the activity is complete when it becomes the current one.
    activity.becomeCurrent();
}

// ---- The carousel --------------------------------------------------------------------------------

int CategoryLessonViewController::numberOfPagesInFlowView(PagedFlowView *) { return int(m_lessonVCArray.size()); }

QSizeF CategoryLessonViewController::sizeForPageInFlowView(PagedFlowView *) { return metrics_.pageSize; }

// Gives the carousel a card holding the view of the page at the index. A recycled card first lets
// go of its former page, whose view stays alive with its controller and can be put into another
// card later. An index outside the pages yields an empty card and a report.
kit::View *CategoryLessonViewController::cellForPageAtIndex(PagedFlowView *flowView, int index)
{
    kit::View *card = flowView->dequeueReusableCell();
    // PageCard does not declare Q_OBJECT, so qobject_cast could not tell it from a plain
    // kit::View. When nothing was dequeued the cast gives null too, and deleting a null pointer
    // does nothing.
    if (auto *reused = dynamic_cast<PageCard *>(card))
        reused->releasePageViews();
    else {
        delete card;
        card = new PageCard(QRectF(QPointF(), metrics_.pageSize));
    }
    card->layer()->setCornerRadius(metrics_.pageCornerRadius);
    card->setBackgroundColor(Qt::transparent);
    card->setClipsToBounds(true);
    if (index >= 0 && std::size_t(index) < m_lessonVCArray.size()) {
        kit::View *page = m_lessonVCArray[std::size_t(index)]->view();
        // The page may have been loaded at another size, so it is fitted to the card each time it
        // is put in.
        page->setFrame(QRectF(QPointF(), metrics_.pageSize));
        card->addSubview(page);
    } else {
        Util::logFlurryEventFromMethod(QStringLiteral("flowView:cellForPageAtIndex:"), this, index, idList(m_lessonVCArray));
    }
    return card;
}

void CategoryLessonViewController::didScroll(PagedFlowView *, kit::ScrollView *scrollView)
{
    // At most 100 points past either end (once there are pages to scroll).
    const double maximum = scrollView->contentSize().width() - scrollView->bounds().width() + kOverscroll;
    // After clamping, x is set to the corrected value too, so the layers and fades below follow
    // the allowed position. With content 1540 wide, a scroll view of 220 and an overscroll of 100,
    // the limit is 1420.
    double x = scrollView->contentOffset().x();
    if (scrollView->contentSize().width() > 0) {
        if (x < -kOverscroll) {
            scrollView->setContentOffset(QPointF(-kOverscroll, 0));
            x = -kOverscroll;
        } else if (x > maximum) {
            scrollView->setContentOffset(QPointF(maximum, 0));
            x = maximum;
        }
    }

    if (!shouldShowChatBots_) {
        // The sharp and the frosted layer get the same offset. If one lagged, the blurred picture
        // behind the cards would no longer match its surroundings.
        const QPointF layer(x * kParallaxFactor, 0);
        firstScrollView_->setContentOffset(layer);
        if (kit::ScrollView *frosted = thirdScrollView_->paralaxScrollView())
            frosted->setContentOffset(layer);
        return;
    }

    // Between two chatbots both show, each by its share of the way.
    const double pageWidth = metrics_.pageSize.width();
    // o is the page to the left and t the share of the way to the next. At x = 275 with pages 220
    // wide, p is 1.25, so o is 1 and t is 0.25: page 1 shows at 0.75 and page 2 at 0.25, their
    // dots have the scales 1.75 and 1.25, and the icons the alphas 0.65 and 0.35.
    const double p = x / pageWidth;
    // fmod keeps the sign of its argument, so a negative p is raised by one first. Pulled back to
    // x = -55 with a width of 220, p is -0.25 and t becomes 0.75, matching o = -1.
    const double t = p > 0 ? std::fmod(p, 1.0) : std::fmod(p + 1, 1.0);
    const int o = int(std::floor(p));
    const double u = 0.8 - 0.6 * t;
    const int dots = int(paginationDotsViews_.size());
    const auto setAlpha = [](const std::vector<kit::ImageView *> &views, int index, double alpha) {
        if (index >= 0 && std::size_t(index) < views.size())
            views[std::size_t(index)]->setAlpha(alpha);
    };
    // Past the last page just this block applies, and the last chatbot fades with nothing coming
    // in.
    if (o >= 0 && o < dots) {
        setAlpha(chatBotBackgroundImageViews_, o, 1 - t);
        setAlpha(blurredBackgroundImageViews_, o, 1 - t);
        paginationDotsViews_[std::size_t(o)]->setScale(2 - t);
        paginationDotsViews_[std::size_t(o)]->setIconAlpha(u);
        thirdScrollView_->setAlphaForBlurredBackgroundImageViewAtIndex(1 - t, o);
    }
    // Accepts -1 for o, so that the first chatbot also fades while it is pulled back before the
    // start.
    if (o >= -1 && o + 1 < dots) {
        setAlpha(chatBotBackgroundImageViews_, o + 1, t);
        setAlpha(blurredBackgroundImageViews_, o + 1, t);
        paginationDotsViews_[std::size_t(o + 1)]->setScale(t + 1);
        paginationDotsViews_[std::size_t(o + 1)]->setIconAlpha(1 - u);
        thirdScrollView_->setAlphaForBlurredBackgroundImageViewAtIndex(t, o + 1);
    }
    // Exactly on a page, every sharp picture but its own is hidden. The blocks above touch two
    // neighbours at a time, so a fast scroll that skips positions could leave a page further away
    // partly visible.
    if (t == 0) {
        for (kit::ImageView *background : chatBotBackgroundImageViews_)
            background->setAlpha(0);
        setAlpha(chatBotBackgroundImageViews_, o, 1);
    }
}

void CategoryLessonViewController::didScrollToPageAtIndex(PagedFlowView *, int index)
{
    qInfo("Scrolled to page # %ld", long(index));
    highlightButtonByIndex(index);
}

void CategoryLessonViewController::didTapPaginationDotView(PaginationDotView *dot)
{
    // Chatbot ids start at 1 and pages at 0.
    thirdScrollView_->scrollToPage(unsigned(dot->chatBotId() - 1));
}

void CategoryLessonViewController::scrollCarouselTo(int page)
{
    thirdScrollView_->scrollToPage(unsigned(page));
    // The page control is kept in step because viewWillDismissWithState reads from it which page
    // to refresh.
    if (page >= 0 && std::size_t(page) < m_lessonVCArray.size())
        pageControl_->setCurrentPage(page);
}

int CategoryLessonViewController::currentPage() const
{
    const double width = metrics_.pageSize.width();
    const int last = int(m_lessonVCArray.size()) - 1;
    if (width <= 0 || last < 0)
        return 0;
    // Rounds to the nearest page: an offset of 340 with a width of 220 is 1.55 pages and gives 2.
    // The clamp keeps an overscrolled offset within the pages.
    return std::clamp(int(std::lround(thirdScrollView_->scrollView()->contentOffset().x() / width)), 0, last);
}

void CategoryLessonViewController::scrollToPage(int page, bool animated)
{
    // An index outside the pages is ignored, which leaves the carousel and the page control as
    // they were.
    if (page < 0 || std::size_t(page) >= m_lessonVCArray.size())
        return;
    if (animated)
        thirdScrollView_->scrollToPage(unsigned(page));
    else
        thirdScrollView_->scrollView()->setContentOffset(QPointF(metrics_.pageSize.width() * page, 0));
    pageControl_->setCurrentPage(page);
}

// ---- The tab bar ---------------------------------------------------------------------------------

kit::Button *CategoryLessonViewController::tabButton(int tag)
{
    // Null when there is no such view or it is not a button; highlightButton accepts that.
    return qobject_cast<kit::Button *>(view()->viewWithTag(tag));
}

void CategoryLessonViewController::highlightButton(kit::Button *button)
{
    if (!button)
        return;
    button->setSelected(true);
    if (kit::View *indicator = view()->viewWithTag(button->tag() + 10))
        indicator->setAlpha(1.0);
    // The other two tabs are reset here, so one tab at a time is selected with its indicator at
    // full strength. The loop relies on the tab constants being consecutive.
    for (int tag = kLessonsTabTag; tag <= kVocabularyTabTag; ++tag) {
        if (tag == button->tag())
            continue;
        if (kit::Button *other = tabButton(tag))
            other->setSelected(false);
        if (kit::View *indicator = view()->viewWithTag(tag + 10))
            indicator->setAlpha(0.5);
    }
}

void CategoryLessonViewController::highlightButtonByIndex(int index)
{
    const int n = int(m_lessonVCArray.size());
    kit::Button *vocabulary = tabButton(kVocabularyTabTag);
    kit::Button *conversation = tabButton(kConversationTabTag);
    // Counts from the end. With five lessons, a conversation and a vocabulary, page 6 belongs to
    // vocabulary, page 5 to conversation and the rest to lessons. The isEnabled tests are needed
    // because without a conversation the last page but one is a lesson.
    if (vocabulary && vocabulary->isEnabled() && index == n - 1)
        highlightButton(vocabulary);
    else if (conversation && conversation->isEnabled() && index == n - 2)
        highlightButton(conversation);
    else
        highlightButton(tabButton(kLessonsTabTag));
}

void CategoryLessonViewController::showLessons(kit::Button *button)
{
    // Asks for the progress again, since lessons may have been completed after the pages were
    // loaded. When none is left to do it goes to the first lesson.
    passCompleteLesson_ = firstUncompletedLesson().value_or(0);
    highlightButton(button);
    scrollCarouselTo(passCompleteLesson_);
    highlightButtonByIndex(passCompleteLesson_);
}

void CategoryLessonViewController::showConversation(kit::Button *button)
{
    // The lessons come first, so their number is the index of the conversation's page. The tab is
    // disabled when the category has none, so a tap cannot lead to another kind of page.
    const int page = int(lessonIds().size());
    highlightButton(button);
    scrollCarouselTo(page);
    highlightButtonByIndex(page);
}

void CategoryLessonViewController::showVocabulary(kit::Button *button)
{
    // Vocabulary closes the list, so the tab leads to the last page.
    const int page = int(m_lessonVCArray.size()) - 1;
    highlightButton(button);
    scrollCarouselTo(page);
    highlightButtonByIndex(page);
}

void CategoryLessonViewController::pageControlValueDidChange()
{
    const int page = pageControl_->currentPage();
    // The control already holds the new page after the user's change, so the carousel is scrolled
    // directly and not through scrollCarouselTo, which would set it again.
    thirdScrollView_->scrollToPage(unsigned(page));
    highlightButtonByIndex(page);
    qInfo("Page control: %ld", long(page));
}

void CategoryLessonViewController::onBackClick()
{
    // The delegate hears of the dismissal before it starts. State 0 is the value for which this
    // class's own viewWillDismissWithState changes no page.
    if (delegate_)
        delegate_->viewWillDismissWithState(0);
    dismissViewController(true);
}

// ---- After a unit ----------------------------------------------------------------------------------

void CategoryLessonViewController::viewWillDismissWithState(qint32 state)
{
    qInfo("Called with %ld", long(state));
    qInfo("passCompleteLesson: %ld", long(passCompleteLesson_));
    passCompleteLesson_ = -1;
    // Nothing was finished, so no page is refreshed and the rating prompt is not considered
    // either.
    if (state == 0)
        return;

    const int n = int(m_lessonVCArray.size());
    // The page control tells which unit the user came back from. Its page is refreshed together
    // with the last one.
    const int current = pageControl_->currentPage();
    if (current >= 0 && current < n) {
        m_lessonVCArray[std::size_t(current)]->updateViewsAnimated(false);
        m_lessonVCArray[std::size_t(n - 1)]->updateViewsAnimated(false);
    } else {
        Util::logFlurryEventFromMethod(QStringLiteral("viewWillDismissWithState:"), this, current, idList(m_lessonVCArray), 1);
    }

    if (state == 1) {
        // Reads the stored scores, so the result of the finished lesson must be saved before this
        // call. If lesson 1 of done, undone, done, undone was just completed, next is 3: the loop
        // opens the waiting lesson 2, and the block after it opens lesson 3.
        const std::optional<int> next = firstUncompletedLesson();
        // Every lesson up to the next one to do is open: completed ones that waited behind the
        // lesson just finished open with it (all of them when none is left to do).
        for (int i = 0; i < n && (!next || i < *next); ++i)
            if (auto *before = qobject_cast<LessonItemViewController *>(m_lessonVCArray[std::size_t(i)].get()); before && before->isLocked())
                before->unlockLesson();
        if (next) {
            qInfo("First uncomplete lesson: %ld", long(*next));
            passCompleteLesson_ = *next;
            // The cast gives null for a page that is not a lesson, which is then reported like an
            // index beyond the pages.
            auto *lesson = *next < n ? qobject_cast<LessonItemViewController *>(m_lessonVCArray[std::size_t(*next)].get()) : nullptr;
            if (lesson)
                lesson->unlockLesson();
            else
                Util::logFlurryEventFromMethod(QStringLiteral("viewWillDismissWithState:"), this, *next, idList(m_lessonVCArray), 2);
        }
        // Read when it fires: a disappearance meanwhile (-1) leaves the carousel where it is.
        kit::after(1.0, [this] { scrollCarouselTo(passCompleteLesson_); }, this);
    }
    showRateAlert();
}

void CategoryLessonViewController::showRateAlert()
{
    kit::UserDefaults &defaults = kit::UserDefaults::standard();
    if (defaults.boolForKey(QStringLiteral("RFRateCompleted")))
        return;
    const int completed = userDefaultsManager_->getIntegerForUserDefault(UserDefaultsManager::RatingCompletedUnits);
    const bool refused = defaults.boolForKey(QStringLiteral("RFNoThanks"));
    const QString startDate = defaults.stringForKey(QStringLiteral("RFStartDate"));
    bool ask = false;
    if (!startDate.isEmpty()) {
        // A user who has refused before is asked after 5 completed units, others after 3. If a
        // reminder was requested, more than 3 days or more than 1 day must also have passed: with
        // three units and no refusal, one day is not enough but two are.
        ask = completed >= (refused ? 5 : 3);
        if (ask && defaults.boolForKey(QStringLiteral("RFRemindMeLater"))) {
            // A day that cannot be read must not silence the prompt for good.
            const std::optional<qint64> days = RFRateMe::daysSince(startDate);
            ask = !days || *days > (refused ? 3 : 1);
        }
    } else {
        // Without a start date there are no days to count, so the number of units decides alone.
        ask = completed >= 3;
    }
    if (!ask)
        return;
    showCategoryCompleteRateAlert();
    // Counting starts again with each prompt, so the next one needs new completed units. When the
    // prompt is not due, the method returns earlier and the count is kept.
    userDefaultsManager_->setInteger(0, UserDefaultsManager::RatingCompletedUnits);
}

void CategoryLessonViewController::showCategoryCompleteRateAlert()
{
    // After a completed lesson this fires half a second before the carousel scrolls on, which is
    // scheduled for one second.
    kit::after(0.5, [] { RFRateMe::showRateAlert(); }, this);
}
