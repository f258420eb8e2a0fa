/*
 * Builds the home screen in code and keeps it current: a paged canvas of round pins, with arrows,
 * a page control and a tab bar over it. loadView reads the categories before buildLayout, which
 * makes a pin for each; viewDidLoad then adds labels, taps and delegates to those pins. Views and
 * records are joined by tags: position i in categoryList_ is added to a different base for the
 * button, name and completion label, and later updates find the views that way. Each appearance
 * while the tab is selected refreshes the screen and carries out requests left in flags, such as
 * opening the daily lesson popup.
 */
#include "home/MainViewController.h"

#include "home/LessonsProgressViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "periodic/PeriodicLessonViewController.h"
#include "progress/GameScore.h"
#include "progress/views/LeaderboardViewController.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "server/ABTestingManager.h"
#include "server/UserManager.h"
#include "settings/QuickLanguageSelectViewController.h"
#include "shell/AppLinks.h"
#include "shell/TabBarButton.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ImageViewIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/controls/PageControl.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/TabBar.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/services/UserActivity.h"
#include "kit/text/Label.h"

#include <QTimeZone>
#include <QtMath>

namespace {

// ---- The per-device layout ---------------------------------------------------------------------

// Measures of one device class, in points. Every page holds three pin places in a zigzag (two
// columns, three rows; odd pages mirrored), so the name labels of one column never meet.
struct Metrics
{
    double pin;              // a pin's circle
    double completionRoom;   // below the circle inside a category container, for the completion label
    double columnCentre[2];  // horizontal centres of the two columns, in a page
    double rowTop[3];        // tops of the three places of a page
    QRectF languageButton;
    // Measured from the top of the screen; the arrows are centred on the page control, so they
    // move with it.
    double pageControlTop;
    // Side of the square arrow picture; the next field is its distance from the left or right
    // screen edge.
    double arrow;
    double arrowInset;
    // From the pin table: gap to the name label, label overhang and height, font size, what the
    // chatbot title subtracts from the container's bottom before adding 17, the chatbot dot.
    double labelGap;
    double labelOverhang;
    double labelHeight;
    double fontSize;
    double chatBotTitleAmount;
    double chatBotDot;
};

// Worked out afresh on each call from the screen size. buildLayout places the pins with it and the
// functions that add labels call it again later, so both must see the same screen size to line up.
// On a screen 375 points wide the default language button starts at 375 - 56 = 319 and, being 40
// wide, leaves 16 points at the right.
Metrics metrics()
{
    const double width = kit::Device::screenSize().width();
    const double height = kit::Device::screenSize().height();
    // The lists fill Metrics by position, so a field added or moved in the struct has to be added
    // or moved in all three.
    if (IOUtilitiesGlobals::isPad())
        return {190, 25, {230, 538}, {120, 330, 560}, QRectF(width - 94, 36, 64, 64), height - kit::TabBar::height - 52, 36, 28,
                30, 40, 40, 24, 2, 21};
    if (IOUtilitiesGlobals::isPhone4())
        return {80, 25, {80, 240}, {60, 138, 214}, QRectF(width - 46, 18, 34, 34), height - kit::TabBar::height - 30, 24, 12,
                4, 15, 35, 18, 8, 11};
    // Used for each device that is neither a pad nor the small phone. The column centres are fixed
    // numbers, whereas the bottom and right-hand items follow the real screen size.
    return {100, 25, {100, 275}, {95, 245, 395}, QRectF(width - 56, 28, 40, 40), height - kit::TabBar::height - 36, 24, 14,
            10, 15, 35, 18, 6, 11};
}

// Places over the six pages: the periodic-lesson pin first, the fifteen categories, the chatbot.
constexpr int kPlacesPerPage = 3;
constexpr int kCategoryPlaces = 15;
constexpr int kPeriodicPlace = 0;
constexpr int kFirstCategoryPlace = 1;
// Comes to 16, so there are 17 places: five full pages and two places on the sixth.
constexpr int kChatBotPlace = kFirstCategoryPlace + kCategoryPlaces;

// Gives the top left corner of a pin's container on the canvas. Place 4 with the default measures
// and a page 375 wide: page 1, row 1, column 1 ^ 1 = 0, so x = 375 + 100 - 50 = 425 and y = 245.
QPointF placeOrigin(const Metrics &m, int place)
{
    const int page = place / kPlacesPerPage;
    const int row = place % kPlacesPerPage;
    // Rows 0 and 2 stand in the first column on even pages, row 1 in the second; odd pages mirror.
    const int column = (row % 2) ^ (page % 2);
    // The page step must equal the width viewDidLoad uses for the canvas and its content, or pins
    // would drift away from their pages.
    const double pageWidth = kit::Device::screenSize().width();
    return QPointF(page * pageWidth + m.columnCentre[column] - m.pin / 2, m.rowTop[row]);
}

const QColor kBackground(22, 52, 78);
const QColor kChatBotDot(242, 98, 56);

// Tilt ranges of the pins and their containers: recorded on the views, since no tilt sensor
// reaches the desktop.
constexpr char kTiltRangeProperty[] = "tiltRange";
constexpr double kPinTiltRange = 5;

// A pin: container on the canvas > circle > button (+ its activity indicator above it).
struct PinViews
{
    kit::View *container;
    kit::View *circle;
    kit::Button *button;
    kit::ActivityIndicatorView *indicator;
};

// Later code climbs from the button to its circle and container through superview(), so this
// nesting must stay as it is. The container is taller than the circle for pins with a completion
// label and exactly as tall for the chatbot.
PinViews makePin(kit::View *canvas, const Metrics &m, int place, double containerHeight, const QString &picture)
{
    PinViews pin;
    pin.container = new kit::View(QRectF(placeOrigin(m, place), QSizeF(m.pin, containerHeight)));
    canvas->addSubview(pin.container);
    pin.circle = new kit::View(QRectF(0, 0, m.pin, m.pin));
    pin.circle->setBackgroundColor(QColor(255, 255, 255, 40));
    pin.container->addSubview(pin.circle);
    pin.button = new kit::Button(QRectF(0, 0, m.pin, m.pin));
    // Together with the vertical setting this lets the picture take up the whole button, which
    // roundPin then cuts to a circle.
    pin.button->setContentHorizontalAlignment(kit::Control::ContentHorizontalAlignment::Fill);
    pin.button->setContentVerticalAlignment(kit::Control::ContentVerticalAlignment::Fill);
    // A missing picture leaves the pin empty.
    pin.button->setImage(kit::Image::named(picture));
    pin.circle->addSubview(pin.button);
    pin.indicator = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge);
    pin.indicator->setCenter(QPointF(m.pin / 2, m.pin / 2));
    pin.circle->addSubview(pin.indicator);
    return pin;
}

// The label goes on the canvas, not into the container, so its frame is in canvas coordinates and
// may be wider than the pin. A container at x 50, 100 wide, with an overhang of 15 gives a label
// at x 35 that is 130 wide.
kit::Label *makePinLabel(const Metrics &m, const QRectF &container, double y, int tag, const QString &text)
{
    auto *label = new kit::Label(QRectF(container.x() - m.labelOverhang, y, container.width() + 2 * m.labelOverhang, m.labelHeight));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(KVXUtilities::regularFontWithSize(m.fontSize));
    IOUtilities::enableAutoshrinkWithScaleFactor(label, 0.3);
    label->setTag(tag);
    label->setText(text);
    return label;
}

// The picture fills the button and is cut to the circle that holds it.
void roundPin(kit::Button *button)
{
    button->imageView()->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    button->imageView()->setClipsToBounds(true);
    // The circle does the clipping, so a button that stands in no view is left with just its
    // picture mode set.
    kit::View *circle = button->superview();
    if (!circle)
        return;
    circle->setClipsToBounds(true);
    // Half the width turns the square into a circle: 50 for a pin of 100. Without the clipping
    // above, the picture's corners would still show.
    circle->layer()->setCornerRadius(circle->frame().width() / 2);
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

MainViewController::MainViewController()
    : resourcesDownloader_(std::make_unique<ResourcesDownloader>()), categoryAnimator_(std::make_shared<MainScreenCategoryAnimator>())
{
    abTestingManager_ = &ABTestingManager::sharedManager();
    setUserManager(&UserManager::sharedManager());
    resourcesDownloader_->setDelegate(this);
    observeLocalNotifications();
}

MainViewController::~MainViewController()
{
    // Cut before the members are destroyed, so the downloader cannot call back into a screen that
    // is being taken apart.
    if (resourcesDownloader_)
        resourcesDownloader_->setDelegate(nullptr);
}

void MainViewController::loadView()
{
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    root->setBackgroundColor(kBackground);
    root->setClipsToBounds(true);
    setView(root);
    // The layout builds as many pins as the course has categories: read them once, here.
    loadCategories();
    buildLayout(root);
}

// Makes and stacks the views; apart from the page control, taps are attached later in viewDidLoad.
// Order matters: background, canvas, then the controls inside the wrapper, and the tab bar last on
// the root, above them all.
void MainViewController::buildLayout(kit::View *root)
{
    const Metrics m = metrics();
    const QSizeF screen = kit::Device::screenSize();

    viewContentWrapper_ = new kit::View(QRectF(QPointF(), screen));
    root->addSubview(viewContentWrapper_);
    imageViewBackground_ = new kit::ImageView(QRectF(QPointF(), screen));
    imageViewBackground_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewBackground_->setClipsToBounds(true);
    imageViewBackground_->setImage(kit::Image::named(Util::getLessonBackgroundNameForCategory(0)));
    viewContentWrapper_->addSubview(imageViewBackground_);

    scrollLayout_ = new kit::ScrollView(QRectF(QPointF(), screen));
    scrollLayout_->setPagingEnabled(true);
    scrollLayout_->setShowsHorizontalScrollIndicator(false);
    scrollLayout_->setShowsVerticalScrollIndicator(false);
    viewContentWrapper_->addSubview(scrollLayout_);

    // The course decides how many category pins stand on the canvas; with no category at all the
    // canvas keeps its pages but carries no pin.
    const int categories = std::min<int>(int(categoryList_.size()), kCategoryPlaces);
    const double categoryHeight = m.pin + m.completionRoom;
    for (int i = 0; i < categories; ++i) {
        const PinViews pin = makePin(scrollLayout_, m, kFirstCategoryPlace + i, categoryHeight, QStringLiteral("category_%1.jpg").arg(i + 1));
        // Must match the "index" loadCategories writes into the record at the same position;
        // addPinControls finds the button by that number.
        pin.button->setTag(kPinTagBase + i);
        pin.indicator->setTag(kIndicatorTagBase + i);
        // Marks the first category's circle, which is where addTutorialHandIfNeeded puts the hand.
        if (i == 0)
            pin.circle->setTag(kHandTargetTag);
    }

    // Built even when there are no categories, so the members that point at it are set; it is then
    // hidden further down.
    const PinViews periodic = makePin(scrollLayout_, m, kPeriodicPlace, categoryHeight, QStringLiteral("daily_lesson_pin_image.jpg"));
    buttonPeriodicLessonPin_ = periodic.button;
    periodic.indicator->setTag(kPeriodicIndicatorTag);
    // The weekday and day stand on a shade of the picture, so they read on a light one too.
    auto *shade = new kit::View(QRectF(0, 0, m.pin, m.pin));
    shade->setBackgroundColor(QColor(0, 0, 0, 90));
    // The shade covers the whole button and would otherwise take the taps meant for the pin. The
    // labels on top are switched off for the same reason.
    shade->setUserInteractionEnabled(false);
    periodic.circle->insertSubviewAbove(shade, periodic.button);
    // Text places are fractions of the pin: on one of 100 points the weekday runs from 17 to 37
    // and the day number from 36 to 82.
    labelPeriodicLessonDayString_ = new kit::Label(QRectF(0, m.pin * 0.17, m.pin, m.pin * 0.2));
    labelPeriodicLessonDayString_->setFont(KVXUtilities::regularFontWithSize(m.pin * 0.14));
    labelPeriodicLessonDayNumber_ = new kit::Label(QRectF(0, m.pin * 0.36, m.pin, m.pin * 0.46));
    labelPeriodicLessonDayNumber_->setFont(KVXUtilities::regularFontWithSize(m.pin * 0.4));
    for (kit::Label *label : {labelPeriodicLessonDayString_, labelPeriodicLessonDayNumber_}) {
        label->setTextColor(Qt::white);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setUserInteractionEnabled(false);
        // Inserted above the shade rather than just above the button, or the shade would darken
        // the text too.
        periodic.circle->insertSubviewAbove(label, shade);
    }

    const PinViews chatBot = makePin(scrollLayout_, m, kChatBotPlace, m.pin, QStringLiteral("chat_bot_1.jpg"));
    viewChatBotPin_ = chatBot.container;
    buttonChatBotPin_ = chatBot.button;
    activityIndicatorViewChatBot_ = chatBot.indicator;
    // Starts invisible. addChatBotPin copies this alpha to the title and the dot, and
    // updateChatBotPinState later fades the three together.
    viewChatBotPin_->setAlpha(0);
    if (categories == 0) {
        periodic.container->setHidden(true);
        chatBot.container->setHidden(true);
    }

    viewChooseLanguageButton_ = new kit::View(m.languageButton);
    imageViewTargetFlag_ = new kit::ImageView(QRectF(QPointF(), m.languageButton.size()));
    imageViewTargetFlag_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    viewChooseLanguageButton_->addSubview(imageViewTargetFlag_);
    viewContentWrapper_->addSubview(viewChooseLanguageButton_);

    const double pageControlHeight = 20;
    pageController_ = new kit::PageControl(QRectF(0, m.pageControlTop, screen.width(), pageControlHeight));
    pageController_->setNumberOfPages(kNumberOfPages);
    pageController_->addTarget(this, [this](kit::Control *) { pageControlValueDidChange(); }, kit::Control::ValueChanged);
    viewContentWrapper_->addSubview(pageController_);

    const kit::Image arrow = kit::Image::named(QStringLiteral("arrow")).imageFlippedForRightToLeftLayoutDirection();
    // Centres the arrow on the page control. A 24 point arrow against a height of 20 gives (20 -
    // 24) / 2 = -2, so it starts two points higher.
    const double arrowTop = m.pageControlTop + (pageControlHeight - m.arrow) / 2;
    imageLeftArrow_ = new kit::ImageView(QRectF(m.arrowInset, arrowTop, m.arrow, m.arrow));
    imageRightArrow_ = new kit::ImageView(QRectF(screen.width() - m.arrowInset - m.arrow, arrowTop, m.arrow, m.arrow));
    for (kit::ImageView *view : {imageLeftArrow_, imageRightArrow_}) {
        view->setImage(arrow);
        view->setContentMode(kit::View::ContentMode::ScaleAspectFit);
        viewContentWrapper_->addSubview(view);
    }
    // The canvas opens on its first page.
    imageLeftArrow_->setHidden(true);

    tabBar_ = new kit::TabBar(QRectF(0, screen.height() - kit::TabBar::height, screen.width(), kit::TabBar::height));
    tabBarItemCategories_ = new TabBarButton;
    tabBarItemLessons_ = new TabBarButton;
    tabBarItemProfile_ = new TabBarButton;
    tabBarItemLeaderboard_ = new TabBarButton;
    tabBar_->setItems({tabBarItemCategories_, tabBarItemLessons_, tabBarItemProfile_, tabBarItemLeaderboard_});
    root->addSubview(tabBar_);
}

// ---- Load --------------------------------------------------------------------------------------

void MainViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    // The base would update on every appearance; this screen updates itself in viewDidAppear.
    setUpdateViewsOnAppear(false);

    const QSizeF size = view()->bounds().size();
    const double width = kit::Device::screenSize().width();
    // The content is as tall as the canvas itself, so it scrolls sideways only. The width is set
    // here because buildLayout makes the canvas just one screen wide.
    scrollLayout_->setContentSize(QSizeF(kNumberOfPages * width, size.height()));
    scrollLayout_->setFrame(QRectF(scrollLayout_->frame().topLeft(), QSizeF(width, size.height())));
    lastOffset_ = 0;
    // Has to be cleared before the pins get their controls: setMotionEffect does nothing while a
    // category is selected.
    selCategory_.reset();
    lastAngles_ = {0, 0};

    // The categories were read as the view was made.
    addPinControls();

    // Comes after the pins are set up, as it needs them to scroll to. The button is kept for
    // updateViewsAnimated, which opens the category once the screen has appeared.
    if (fromLastPlayedCategory_)
        lastPlayedCategoryPinButton_ = scrollToCategoryWithId(Util::getLastPlayedCategoryId());

    IOUtilities::setTapAction(viewChooseLanguageButton_, [this](kit::GestureRecognizer &) { onChooseLanguageTap(); });
    imageViewTargetFlag_->setClipsToBounds(true);
    imageViewTargetFlag_->layer()->setBorderColor(Qt::white);
    imageViewTargetFlag_->layer()->setBorderWidth(1);
    // Half the width makes the flag round; it relies on the clipping switched on above and on the
    // frame being square.
    imageViewTargetFlag_->layer()->setCornerRadius(imageViewTargetFlag_->frame().width() / 2);
    imageViewTargetFlag_->setImage(targetFlagImage());

    createResourcesDownloadProgressAlert();

    // One picture for both arrows: the right one is the left one turned round.
    imageRightArrow_->setTransform(QTransform().rotate(180));
    IOUtilities::setTapAction(imageLeftArrow_, [this](kit::GestureRecognizer &) { onLeftArrowTap(); });
    IOUtilities::setTapAction(imageRightArrow_, [this](kit::GestureRecognizer &) { onRightArrowTap(); });

    periodicLessonViewController_ = std::make_shared<PeriodicLessonViewController>();
    periodicLessonViewController_->setMainViewController(this);
    addChildViewController(periodicLessonViewController_);

    tabBar_->setDelegate(this);
    tabBar_->setSelectedItem(tabBarItemCategories_);
    // Clear tint over a black fill at a quarter alpha: the canvas shows through the bar.
    tabBar_->setBarTintColor(Qt::transparent);
    tabBar_->setBackgroundColor(QColor(0, 0, 0, 64));
    // Set here so that the first viewDidAppear already updates the screen, which it does only for
    // the selected tab.
    isSelected_ = true;
    lastSelectedTabBarButton_ = tabBarItemCategories_;
    // The four style numbers are the same ones tabBarItem takes to find a button, so the two must
    // be changed together.
    tabBarItemCategories_->setStyle(0);
    tabBarItemLessons_->setStyle(1);
    tabBarItemProfile_->setStyle(2);
    tabBarItemLeaderboard_->setStyle(3);

    addTutorialHandIfNeeded();
    // Needs the chatbot title that addPinControls creates; called earlier it would return without
    // doing anything.
    updateChatBotPinState();
}

void MainViewController::loadCategories()
{
    const SQLRows rows = MultiLang::localizedAllCategoryList();
    QList<CategoryRecord> list;
    list.reserve(rows.size());
    for (int i = 0; i < int(rows.size()); ++i) {
        const SQLRow &row = rows[i];
        // "index" holds the view tag, not the bare position: the third row gets kPinTagBase + 2.
        // Values are kept as strings, so readers convert them back.
        list.append({{QStringLiteral("index"), QString::number(kPinTagBase + i)},
                     {QStringLiteral("category_id"), row.value(QStringLiteral("id"))},
                     {QStringLiteral("name"), row.value(QStringLiteral("name"))}});
    }
    categoryList_ = list;
}

// Meant to run once per loaded view: it adds labels and tap handlers without removing earlier
// ones, so a second run would double them. Later changes go through updateLabels and
// updatePinsCompletion.
void MainViewController::addPinControls()
{
    // Leaves the daily lesson and chatbot pins without controls too. chatBotTitleLabel_ then stays
    // null, which updateChatBotPinState takes as the sign to do nothing.
    if (categoryList_.isEmpty())
        return;
    const Metrics m = metrics();
    for (const CategoryRecord &record : std::as_const(categoryList_)) {
        const int tag = record.value(QStringLiteral("index")).toInt();
        const int position = tag - kPinTagBase;
        // A course with more categories than the canvas has places: the rest get no pin.
        auto *pin = qobject_cast<kit::Button *>(view()->viewWithTag(tag));
        // Both levels above the button are used below, so a pin without a circle or container is
        // skipped rather than dereferenced.
        if (!pin || !pin->superview() || !pin->superview()->superview())
            continue;
        kit::View *circle = pin->superview();
        kit::View *container = circle->superview();
        roundPin(pin);
        pin->addTarget(this, [this, pin](kit::Control *) { onPinTap(pin); }, kit::Control::TouchUpInside);

        const QRectF c = container->frame();
        kit::Label *name = makePinLabel(m, c, c.bottom() + m.labelGap, kNameTagBase + position, record.value(QStringLiteral("name")));
        // The name acts as a second tap area for the pin and hands itself to onPinTap, so that
        // function has to cope with a label as well as a button.
        IOUtilities::setTapAction(name, [this, name](kit::GestureRecognizer &) { onPinTap(name); });
        // A low index keeps the label near the bottom of the canvas's stack, so its wide, mostly
        // empty frame is less likely to cover a neighbouring pin.
        scrollLayout_->insertSubview(name, 1);

        // Starts five points above the circle's lower edge. For a pin of 100 it runs from 95 to
        // 125, which is just the container's height of 100 + 25.
        auto *completion = new kit::Label(QRectF(0, circle->frame().height() - 5, c.width(), 30));
        completion->setTextColor(Qt::white);
        completion->setTextAlignment(kit::TextAlignment::Center);
        completion->setFont(KVXUtilities::regularFontWithSize(m.fontSize));
        IOUtilities::enableAutoshrinkWithScaleFactor(completion, 0.3);
        completion->setTag(kCompletionTagBase + position);
        completion->setText(GameScore::completionOfCategory(record.value(QStringLiteral("category_id")).toInt()));
        container->addSubview(completion);

        setMotionEffect(container, pin);
    }
    addPeriodicLessonPin();
    addChatBotPin();
}

void MainViewController::addPeriodicLessonPin()
{
    kit::Button *pin = buttonPeriodicLessonPin_;
    kit::View *container = pin->superview()->superview();
    const Metrics m = metrics();
    pin->addTarget(this, [this](kit::Control *) { onPeriodicLessonPinTap(); }, kit::Control::TouchUpInside);
    roundPin(pin);
    // Fills in the weekday and day now, so the pin is not blank before the first update.
    updatePeriodicLessonPinDay();

    const QRectF c = container->frame();
    // Placed two points lower than the category names. The tag lets updateLabels find the label
    // again when the language changes.
    kit::Label *label = makePinLabel(m, c, c.bottom() + m.labelGap + 2, kPeriodicLabelTag,
                                     MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON")));
    IOUtilities::setTapAction(label, [this](kit::GestureRecognizer &) { onPeriodicLessonPinTap(); });
    scrollLayout_->insertSubview(label, 1);
    setMotionEffect(container, pin);

    // Medium weekday over a thin day number, each at the size the layout gave it.
    KVXUtilities::setFontWithStyle(labelPeriodicLessonDayString_, 8);
    KVXUtilities::setFontWithStyle(labelPeriodicLessonDayNumber_, 12);
}

// Also called on each update after an appearance, so a screen kept open past midnight shows the
// new day when it comes back.
void MainViewController::updatePeriodicLessonPinDay()
{
    if (!labelPeriodicLessonDayString_ || !labelPeriodicLessonDayNumber_)
        return;
    const QDateTime now = kit::Clock::shared().currentDateTime();
    const QLocale locale = MultiLang::motherLanguageLocale();
    dateFormatter_.setLocale(locale);
    // The formatter is kept between calls, so locale and zone are set each time to follow a change
    // of language or system time zone.
    dateFormatter_.setTimeZone(QTimeZone::systemTimeZone());
    dateFormatter_.setDateFormat(kit::DateFormatter::dateFormatFromTemplate(QStringLiteral("EEEE"), locale));
    // Some languages write weekdays in lower case, such as French "mardi", which becomes "Mardi"
    // here.
    labelPeriodicLessonDayString_->setText(Util::uppercaseFirstLetter(dateFormatter_.stringFromDate(now)));
    // The same formatter is switched to two digits, so this must follow the weekday's text: the
    // fifth shows as 05.
    dateFormatter_.setDateFormat(QStringLiteral("dd"));
    labelPeriodicLessonDayNumber_->setText(dateFormatter_.stringFromDate(now));
}

void MainViewController::addChatBotPin()
{
    const Metrics m = metrics();
    kit::Button *pin = buttonChatBotPin_;
    kit::View *container = pin->superview()->superview();
    pin->addTarget(this, [this](kit::Control *) { onChatBotPinTap(); }, kit::Control::TouchUpInside);
    roundPin(pin);

    const QRectF c = container->frame();
    // With the default measures the title starts 17 - 6 = 11 points below the container's bottom,
    // and on a pad 17 - 2 = 15.
    chatBotTitleLabel_ = makePinLabel(m, c, c.bottom() - m.chatBotTitleAmount + 17, kChatBotTitleTag, QStringLiteral("Chatbot"));
    IOUtilities::setTapAction(chatBotTitleLabel_, [this](kit::GestureRecognizer &) { onChatBotPinTap(); });
    scrollLayout_->insertSubview(chatBotTitleLabel_, 1);
    setMotionEffect(container, pin);

    const double d = m.chatBotDot;
    const QRectF pinFrame = viewChatBotPin_->frame();
    // Centred under the pin. For a dot of 11 the top is 15 - 11 = 4 points below the pin's bottom
    // and its lower edge 15 points below.
    chatBotDotView_ = new kit::View(QRectF(pinFrame.x() + pinFrame.width() / 2 - d / 2, pinFrame.y() + pinFrame.height() - d + 15, d, d));
    chatBotDotView_->setBackgroundColor(kChatBotDot);
    IOUtilities::setRounded(chatBotDotView_);
    // The dot and the title lie on the canvas, not inside the pin's container, so the container's
    // alpha does not reach them and each needs its own.
    scrollLayout_->addSubview(chatBotDotView_);
    // Hidden until the A/B tests say otherwise.
    chatBotTitleLabel_->setAlpha(viewChatBotPin_->alpha());
    chatBotDotView_->setAlpha(viewChatBotPin_->alpha());
}

void MainViewController::setMotionEffect(kit::View *container, kit::View *pin)
{
    // Tilting only while no category is open: the grow transition measures the pin's frame.
    if (selCategory_ || !container || !pin)
        return;
    pin->setProperty(kTiltRangeProperty, kPinTiltRange);
    container->setProperty(kTiltRangeProperty, IOUtilitiesGlobals::getValueByDeviceForPad(20, 15));
    // The container swings about a point below its bottom edge; setting the anchor moves it, so its
    // frame is put back.
    const QRectF frame = container->frame();
    // The second value is a share of the height measured from the top: for a container of 125 the
    // swing point lies at 150, which is 25 points below its bottom edge.
    container->layer()->setAnchorPoint(QPointF(0.5, 1.2));
    container->setFrame(frame);
}

// ---- The chatbot pin ---------------------------------------------------------------------------

bool MainViewController::shouldShowChatBotPin() const
{
    const QString mother = QString::number(MultiLang::getMotherLanguage());
    // Without this first list the answer is no at once; the second pair of tests is not looked at.
    const std::optional<QStringList> languages = abTestingManager_->getArrayForABTestWithId(17);
    if (!languages)
        return false;
    // Tests work in pairs: one says whether the rule is active, the other lists the mother
    // languages it covers, as strings. The pin shows if either pair matches, so a language missing
    // here can still be let in by 18 and 19.
    if (abTestingManager_->isActiveABTestWithId(16) && languages->contains(mother))
        return true;
    const std::optional<QStringList> fallback = abTestingManager_->getArrayForABTestWithId(19);
    if (!fallback)
        return false;
    return abTestingManager_->isActiveABTestWithId(18) && fallback->contains(mother);
}

void MainViewController::updateChatBotPinState()
{
    // Without categories the chatbot pin is not built.
    if (!chatBotTitleLabel_)
        return;
    const bool show = shouldShowChatBotPin();
    // Pin, dot and title change together so that none is left alone on the canvas. The cast gives
    // the list a single element type, since the title is a Label and the others are plain views.
    for (kit::View *view : {viewChatBotPin_, chatBotDotView_, static_cast<kit::View *>(chatBotTitleLabel_)}) {
        if (show)
            IOUtilities::fadeInIfNeeded(view);
        else
            IOUtilities::fadeOutIfNeeded(view);
    }
}

// ---- The tutorial hand -------------------------------------------------------------------------

bool MainViewController::shouldShowTutorialHand() const
{
    // Both must hold: a total of 14 still shows the hand, 15 does not. updateViewsAnimated asks
    // again and removes the hand once this turns false.
    return Util::isFirstTime(0) && UserManager::sharedManager().getTotalScore() <= 14;
}

void MainViewController::addTutorialHandIfNeeded()
{
    // Missing when no category pin was built, and then there is nothing to point at.
    kit::View *target = view()->viewWithTag(kHandTargetTag);
    if (!target || !target->superview() || !shouldShowTutorialHand())
        return;
    // The container's frame is used because the circle's own frame is relative to the container,
    // while the hand is placed on the canvas.
    const QRectF v = target->superview()->frame();
    // For the first category on a default phone the container is at 225, 245 and measures 100 by
    // 125, so the hand's corner lands at x = 225 + 50 - 10 = 265 and y = 245 + 62.5 - 20 = 287.5.
    auto *hand = new kit::ImageView(QRectF(v.x() + v.width() / 2 - 10, v.y() + v.height() / 2 - 20, 60, 87));
    hand->setImage(kit::Image::named(QStringLiteral("tutorial_hand")));
    hand->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    scrollLayout_->addSubview(hand);
    tutorialHand_ = hand;
    // Moves the hand ten points down and back, repeating until it is discarded in
    // updateViewsAnimated. User interaction stays allowed so the endless animation does not hold
    // up taps.
    kit::View::animateWithDuration(0.7, 0,
                                   kit::AnimationOption::CurveEaseIn | kit::AnimationOption::Autoreverse | kit::AnimationOption::Repeat
                                       | kit::AnimationOption::AllowUserInteraction,
                                   [hand] { hand->setTransform(QTransform::fromTranslate(0, 10)); });
}

// ---- Updates -----------------------------------------------------------------------------------

void MainViewController::viewWillAppear(bool animated)
{
    SuperViewController::viewWillAppear(animated);
    loadUserActivity();
}

void MainViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    // While another tab is selected this screen is not refreshed, and requests left in flags wait
    // for a later appearance.
    if (isSelected_) {
        isPresented_ = true;
        updateViewsAnimated(false);
    }
}

// An animated update goes no further than the base class; the work below belongs to the plain
// update that viewDidAppear asks for.
void MainViewController::updateViewsAnimated(bool animated)
{
    SuperViewController::updateViewsAnimated(animated);
    if (animated)
        return;
    // Set here rather than in viewDidLoad, so the scroll to the last played category during
    // loading happens before this delegate is attached on first appearance.
    scrollLayout_->setDelegate(this);
    IOUtilities::transitionWithImage(imageViewTargetFlag_, targetFlagImage());
    updatePeriodicLessonPinDay();

    if (openPeriodicLessonPopup_) {
        Util::showIndicator(view(), false);
        // Cleared before the popup is shown, so another update does not open it a second time.
        openPeriodicLessonPopup_ = false;
        if (!periodicLessonViewController_ || !periodicLessonViewController_->isPeriodicLessonPopupOpened())
            showPeriodicLessonPopup();
    } else {
        Util::hideIndicator();
    }
    if (fromLastPlayedCategory_) {
        // Cleared before the tap is played, so the category opens once and not again when the user
        // comes back to this screen.
        fromLastPlayedCategory_ = false;
        onPinTap(lastPlayedCategoryPinButton_);
    }
    if (tutorialHand_ && !shouldShowTutorialHand()) {
        IOUtilities::discard(tutorialHand_);
        // Without this the next update would find the old pointer and try to discard the hand
        // again.
        tutorialHand_ = nullptr;
    }
    updateChatBotPinState();
}

void MainViewController::updateTexts()
{
    SuperViewController::updateTexts();
    updateLabels();
}

void MainViewController::updateLabels()
{
    // Names depend on the language, so the list is read again. Pins are not rebuilt: the texts are
    // put on the labels already there, matched by position.
    loadCategories();
    // Categories beyond the canvas's places have no label, so the lookup gives null and they are
    // passed over.
    for (int i = 0; i < int(categoryList_.size()); ++i)
        if (auto *label = qobject_cast<kit::Label *>(scrollLayout_->viewWithTag(kNameTagBase + i)))
            label->setText(categoryList_[i].value(QStringLiteral("name")));
    if (auto *label = qobject_cast<kit::Label *>(scrollLayout_->viewWithTag(kPeriodicLabelTag)))
        IOUtilities::transitionWithText(label, MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON")));
    if (progressViewLabel_)
        progressViewLabel_->setText(MultiLang::localizedStringForKey(QStringLiteral("IAP_PLEASE_WAIT")));
    for (TabBarButton *item : {tabBarItemCategories_, tabBarItemLessons_, tabBarItemProfile_, tabBarItemLeaderboard_})
        item->updateLocalization();
}

// Refreshes what depends on the user's progress and target language without touching names or
// positions.
void MainViewController::updateProgress()
{
    SuperViewController::updateProgress();
    IOUtilities::transitionWithImage(imageViewTargetFlag_, targetFlagImage());
    updatePinsCompletion();
    updateChatBotPinState();
}

void MainViewController::updatePinsCompletion()
{
    // Category ids follow the list's order: position i is category i + 1.
    for (int i = 0; i < int(categoryList_.size()); ++i)
        if (auto *label = qobject_cast<kit::Label *>(scrollLayout_->viewWithTag(kCompletionTagBase + i)))
            label->setText(GameScore::completionOfCategory(i + 1));
}

kit::Image MainViewController::targetFlagImage() const
{
    // Without information on the target language an empty image is returned, so the flag is shown
    // blank instead of keeping an old one.
    const std::optional<LanguageInfo> info = Util::getInfoForTargetLanguage();
    return info ? kit::Image::named(info->countryFlagImageName) : kit::Image();
}

// Called on each appearance, so the home activity becomes current again after another screen has
// set its own. All fields are filled in before that happens.
void MainViewController::loadUserActivity()
{
    kit::UserActivity activity(QStringLiteral("com.kvxlabs.activity.home"));
    activity.title = QStringLiteral("Zentra");
    activity.contentAttributeSet = Util::getSearchableItemAttributeSetForApplication();
    activity.eligibleForHandoff = true;
    activity.eligibleForSearch = true;
    activity.eligibleForPublicIndexing = true;
    activity.webpageURL = QUrl(AppLinks::webPageURL(QStringLiteral("home")));
    userActivity_ = activity;
    activity.becomeCurrent();
}

// Turns a style number back into its button, using the numbers given out in viewDidLoad. Other
// numbers give null, so callers have to check.
TabBarButton *MainViewController::tabBarItem(int style) const
{
    switch (style) {
    case 0: return tabBarItemCategories_;
    case 1: return tabBarItemLessons_;
    case 2: return tabBarItemProfile_;
    case 3: return tabBarItemLeaderboard_;
    default: return nullptr;
    }
}
