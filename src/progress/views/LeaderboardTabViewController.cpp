// The tab container's layout is built in code: the tab bar on top (three buttons with rounded top
// corners and the white underline), the scroll area of the three lists below it.
#include "progress/views/LeaderboardTabViewController.h"

#include "progress/CountryInfo.h"
#include "progress/views/LeaderboardTableViewController.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/gestures/SwipeGestureRecognizer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

#include <QPainterPath>

namespace {

const QColor kUnfocused(255, 255, 255, 51); // white at alpha 0.2
const QColor kFocused(255, 255, 255, 102);  // white at alpha 0.4

struct Metrics
{
    double tabBar;    // the tab bar's height, underline included
    double side;      // left and right inset of the tab bar
    double gap;       // between two tab buttons
    double line;      // the underline's height
    double fontSize;
};

// The tablet is tested first, then the small phone; the last set serves the remaining devices.
Metrics metrics()
{
    if (IOUtilitiesGlobals::isPad())
        return {54, 24, 4, 3, 18};
    if (IOUtilitiesGlobals::isPhone4())
        return {36, 8, 2, 2, 11};
    return {40, 8, 2, 2, 12};
}

// Rounded top corners only, as a mask of the button's own layer.
void maskTopCorners(kit::Button *button, double radius)
{
    // The mask is cut for the button's present size, so the frame has to be final before the call,
    // and a button resized later needs a new mask.
    const QRectF r = button->bounds();
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    // The corner itself is the control point, which bends the edge into the top side over the
    // length of radius.
    path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    auto *mask = new kit::ShapeLayer;
    mask->setFrame(r);
    mask->setPath(path);
    mask->setFillColor(Qt::black);
    button->layer()->setMask(mask);
}

// The list types of the tabs: country 1, global 2, friends 0.
int listTypeOfTab(int tab)
{
    switch (tab) {
    case LeaderboardTabViewController::GlobalTab: return 2;
    case LeaderboardTabViewController::FriendsTab: return 0;
    default: return 1;
    }
}

// The reverse of listTypeOfTab. An unknown list type falls back to the country tab, just as an
// unknown tab falls back to list type 1.
int tabOfListType(int listType)
{
    switch (listType) {
    case 0: return LeaderboardTabViewController::FriendsTab;
    case 2: return LeaderboardTabViewController::GlobalTab;
    default: return LeaderboardTabViewController::CountryTab;
    }
}

} // namespace

// The type is kept for loadViews(), where 1 restricts the lists to all time. It is separate from
// leaderboardType_, which is handed on to the lists.
LeaderboardTabViewController::LeaderboardTabViewController(int type)
    : type_(type)
{
    setLoadViewsOnLoad(true);
}

LeaderboardTabViewController::~LeaderboardTabViewController() = default;

// May be called before the lists exist: configureList() skips null ones, and makeList() applies
// the stored type when it creates them.
void LeaderboardTabViewController::setLeaderboardType(int type)
{
    leaderboardType_ = type;
    configureList(country_.get(), 1);
    configureList(global_.get(), 2);
    configureList(friends_.get(), 0);
}

// The scope numbers match the list types: 1 country, 2 global, 0 friends. The category goes back
// to 0 on each call, so a new type starts from the first category.
void LeaderboardTabViewController::configureList(LeaderboardTableViewController *list, int scope) const
{
    if (!list)
        return;
    list->setLeaderboardType(leaderboardType_);
    list->setLeaderboardScope(scope);
    list->setLeaderboardCategory(0);
}

// Reaches the country list alone. The global and friends lists get their permission when their tab
// is tapped, so they load nothing from the web before they are wanted. If the lists are not built
// yet, loadViews() hands the stored flag on.
void LeaderboardTabViewController::setCanLoadWebData(bool can)
{
    canLoadWebData_ = can;
    if (country_)
        country_->setCanLoadDataFromWeb(can);
}

// Stored as well as passed on, so that lists created later receive it in makeList().
void LeaderboardTabViewController::setLeaderboardViewController(FriendsLeaderboardHost *host)
{
    leaderboardViewController_ = host;
    for (LeaderboardTableViewController *list : {country_.get(), global_.get(), friends_.get()})
        if (list)
            list->setLeaderboardViewController(host);
}

void LeaderboardTabViewController::loadView()
{
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    root->setBackgroundColor(Qt::transparent);
    setView(root);
}

void LeaderboardTabViewController::viewDidLoad()
{
    setLoadViewsOnLoad(true);
    BaseViewController::viewDidLoad();
}

// Builds the tab bar, then the scroll area, then the lists, and selects the current tab at the
// end. The selection needs the buttons, the underline and the lists, so it cannot move further up.
void LeaderboardTabViewController::loadViews()
{
    const Metrics m = metrics();
    kit::View *root = view();
    const double width = root->bounds().width();
    const double screenWidth = kit::Device::screenSize().width();

    viewTabButtonsWrapper_ = new kit::View(QRectF(0, 0, width, m.tabBar));
    viewTabButtonsWrapper_->setAutoresizingMask(kit::View::FlexibleWidth);
    root->addSubview(viewTabButtonsWrapper_);
    // Three buttons share what is left after two side insets and two gaps. At a width of 320 with
    // insets of 8 and gaps of 2 a button is 100 wide, and the buttons start at 8, 110 and 212,
    // ending at 312.
    const double buttonWidth = (width - 2 * m.side - 2 * m.gap) / 3;
    const double buttonHeight = m.tabBar - m.line;
    // The tab values serve as positions on the bar and as indexes into buttons_, so they have to
    // start at 0 and run without holes in the order country, global, friends.
    for (int tab = CountryTab; tab <= FriendsTab; ++tab) {
        auto *button = IOUtilities::buttonWithFrame(QRectF(m.side + tab * (buttonWidth + m.gap), 0, buttonWidth, buttonHeight));
        button->setTitleColor(Qt::white);
        button->setTitleColor(QColor(255, 255, 255, 140), kit::Control::Highlighted);
        button->titleLabel()->setFont(kit::Font::systemFont(m.fontSize));
        button->setBackgroundColor(kUnfocused);
        IOUtilities::enableAutoshrinkWithScaleFactor(button, 0.3);
        maskTopCorners(button, 4);
        viewTabButtonsWrapper_->addSubview(button);
        buttons_ << button;
        buttonsFontRegular_ << button;
    }
    buttonCountry_ = buttons_[CountryTab];
    buttonGlobal_ = buttons_[GlobalTab];
    buttonFriends_ = buttons_[FriendsTab];
    // A country name can be long, so it may wrap onto a second line before the text has to shrink.
    buttonCountry_->titleLabel()->setNumberOfLines(2);
    buttonCountry_->addTarget(this, [this](kit::Control *) { onButtonCountryTap(); }, kit::Control::TouchUpInside);
    buttonGlobal_->addTarget(this, [this](kit::Control *) { onButtonGlobalTap(); }, kit::Control::TouchUpInside);
    buttonFriends_->addTarget(this, [this](kit::Control *) { onButtonFriendsTap(); }, kit::Control::TouchUpInside);
    // Fills the strip below the buttons that buttonHeight left free, and starts under the first
    // tab.
    viewWhiteLine_ = new kit::View(QRectF(m.side, buttonHeight, buttonWidth, m.line));
    viewWhiteLine_->setBackgroundColor(Qt::white);
    viewTabButtonsWrapper_->addSubview(viewWhiteLine_);

    scrollViewLeaderboardTables_ = new kit::ScrollView(QRectF(0, m.tabBar, width, root->bounds().height() - m.tabBar));
    scrollViewLeaderboardTables_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    // The tabs move between the lists; a sideways swipe belongs to the list's own period header.
    scrollViewLeaderboardTables_->setScrollEnabled(false);
    scrollViewLeaderboardTables_->setShowsHorizontalScrollIndicator(false);
    root->addSubview(scrollViewLeaderboardTables_);

    const double height = scrollViewLeaderboardTables_->bounds().height();
    // Three pages side by side, one screen wide each. switchToTableViewType() finds a page as a
    // third of this width times the tab, so the width and the order of the lists below belong
    // together.
    viewWrapperLeaderboardTables_ = new kit::View(QRectF(0, 0, 3 * screenWidth, height));
    viewWrapperLeaderboardTables_->setAutoresizingMask(kit::View::FlexibleHeight);
    scrollViewLeaderboardTables_->addSubview(viewWrapperLeaderboardTables_);

    // Created in the order of the tabs. The members keep the lists alive, and showAllTimeOnly()
    // and applyLock() rely on the country list being there.
    country_ = makeList(1, 1, height);
    global_ = makeList(2, 2, height);
    friends_ = makeList(0, 0, height);
    selectedLeaderboardTab_ = CountryTab;

    if (type_ == 1)
        showAllTimeOnly();

    scrollViewLeaderboardTables_->setContentSize(viewWrapperLeaderboardTables_->bounds().size());
    const QList<LeaderboardTableViewController *> lists{country_.get(), global_.get(), friends_.get()};
    for (int i = 0; i < lists.size(); ++i) {
        kit::View *list = lists[i]->view();
        list->setFrame(QRectF(i * screenWidth, 0, screenWidth, height));
    }

    // Allowed only now that the streak lists stand on all time: nothing loads before the owner
    // or a tab asks for a reload.
    country_->setCanLoadDataFromWeb(canLoadWebData_);

    for (kit::Button *button : buttonsFontRegular_)
        KVXUtilities::setRegularFont(button);
    // The lock may have been requested before there were views; it was then just remembered and
    // takes effect here.
    if (isLocked_)
        applyLock();
    updateViewsAnimated(false);
}

// Type, scope and host are set before the list's view is asked for, so they are in place when the
// view is built. The view is added between addChildViewController and
// didMoveToParentViewController, the usual order for a child controller. loadViews() gives it its
// final frame.
std::shared_ptr<LeaderboardTableViewController> LeaderboardTabViewController::makeList(int listType, int scope, double height)
{
    auto list = std::make_shared<LeaderboardTableViewController>(listType, height);
    configureList(list.get(), scope);
    list->setLeaderboardViewController(leaderboardViewController_);
    addChildViewController(list);
    kit::View *listView = list->view();
    listView->setAutoresizingMask(kit::View::FlexibleHeight);
    viewWrapperLeaderboardTables_->addSubview(listView);
    list->didMoveToParentViewController(this);
    return list;
}

// Streak leaderboards are shown for all time only (the friends list for the current target
// language): no header buttons, no swipes, and the country and global lists stepped to all time
// through their right button.
void LeaderboardTabViewController::showAllTimeOnly()
{
    // The step to all time gives the right button its disabled look, which shows it again: the
    // buttons are made transparent after it.
    for (LeaderboardTableViewController *list : {country_.get(), global_.get()})
        if (kit::Button *right = list->buttonRight())
            right->sendActionsForControlEvents(kit::Control::TouchUpInside);
    for (LeaderboardTableViewController *list : {country_.get(), global_.get(), friends_.get()}) {
        for (kit::Button *button : {list->buttonRight(), list->buttonLeft()})
            if (button)
                button->setAlpha(0);
        // Without this a sideways swipe could still change the period although the buttons are
        // invisible.
        for (kit::SwipeGestureRecognizer *swipe : {list->leftSwipeGestureRecognizer(), list->rightSwipeGestureRecognizer()})
            if (swipe)
                swipe->setEnabled(false);
    }
}

// Does its own part just for a call without animation and once the buttons exist. It takes the
// country name from the current user, then selects the current tab again, which puts the scroll
// offset, the underline and the button colours back in line.
void LeaderboardTabViewController::updateViewsAnimated(bool animated)
{
    BaseViewController::updateViewsAnimated(animated);
    if (animated || !buttonCountry_)
        return;
    const User *user = UserManager::sharedManager().currentUser();
    CountryInfo country;
    country.setCode(user ? user->country() : QString());
    buttonCountry_->setTitle(country.getLocalizedName().toUpper());
    switchToTableViewType(listTypeOfTab(selectedLeaderboardTab_), false);
}

// The country button is left out, since its title depends on the user and is set in
// updateViewsAnimated(). The buttons are created together, so testing one of them is enough.
void LeaderboardTabViewController::updateTexts()
{
    BaseViewController::updateTexts();
    if (!buttonGlobal_)
        return;
    IOUtilities::transitionWithText(buttonGlobal_, MultiLang::localizedStringForKey(QStringLiteral("LEADERBOARD_GLOBAL")).toUpper());
    IOUtilities::transitionWithText(buttonFriends_, MultiLang::localizedStringForKey(QStringLiteral("LEADERBOARD_FRIENDS")).toUpper());
}

// Dims the tab being left before selectedLeaderboardTab_ changes, then highlights the new one.
// That order also works when both are the same tab, as in a refresh: the button is dimmed first
// and ends up highlighted.
void LeaderboardTabViewController::switchToTableViewType(int listType, bool animated)
{
    if (!scrollViewLeaderboardTables_)
        return;
    const int tab = tabOfListType(listType);
    const double duration = animated ? kSwitchDuration : 0;
    kit::Button *leaving = buttonForTab(selectedLeaderboardTab_);
    kit::View::animateWithDuration(duration, [leaving] { leaving->setBackgroundColor(kUnfocused); });

    // With a screen width of 320 the wrapper is 960 wide, so tab 2 scrolls to 640.
    const QPointF offset(viewWrapperLeaderboardTables_->bounds().width() * tab / 3, 0);
    kit::ScrollView *scroll = scrollViewLeaderboardTables_;
    if (animated) {
        // The offset is the bounds' origin: it slides like any animated bounds.
        QRectF to = scroll->bounds();
        // Moves the rectangle without changing its size; setTopLeft would keep the lower right
        // corner and resize it.
        to.moveTopLeft(offset);
        kit::View::animateWithDuration(duration, [scroll, to] { scroll->setBounds(to); });
    } else {
        scroll->setContentOffset(offset, false);
    }
    selectedLeaderboardTab_ = tab;
    kit::Button *focused = buttonForTab(tab);
    kit::View *line = viewWhiteLine_;
    kit::View::animateWithDuration(duration, [focused, line] {
        // Only x changes: the underline keeps its height, width and place below the buttons, which
        // are equally wide.
        line->setFrame(QRectF(QPointF(focused->frame().x(), line->frame().y()), line->frame().size()));
        focused->setBackgroundColor(kFocused);
    });
    listForTab(tab)->updateTexts();
}

// A tap on the selected tab does nothing, not even a reload. No web permission is granted here,
// because this list follows setCanLoadWebData().
void LeaderboardTabViewController::onButtonCountryTap()
{
    if (selectedLeaderboardTab_ == CountryTab)
        return;
    switchToTableViewType(1, true);
    country_->reloadTableData();
}

void LeaderboardTabViewController::onButtonGlobalTap()
{
    if (selectedLeaderboardTab_ == GlobalTab)
        return;
    switchToTableViewType(2, true);
    // Has to precede the reload, so that the reload may already fetch from the web. The permission
    // stays on from then on, independent of canLoadWebData_.
    global_->setCanLoadDataFromWeb(true);
    global_->reloadTableData();
}

void LeaderboardTabViewController::onButtonFriendsTap()
{
    if (selectedLeaderboardTab_ == FriendsTab)
        return;
    switchToTableViewType(0, true);
    friends_->setCanLoadDataFromWeb(true);
    friends_->reloadTableData();
}

// Before the views are loaded this just sets the flag, and loadViews() applies the lock.
void LeaderboardTabViewController::lockOnCountriesLeaderboard()
{
    isLocked_ = true;
    if (viewTabButtonsWrapper_)
        applyLock();
}

// Stops the country list's swipes, hides the tab bar and gives its space to the lists. With the
// bar hidden its buttons cannot change the tab.
void LeaderboardTabViewController::applyLock()
{
    for (kit::SwipeGestureRecognizer *swipe : {country_->leftSwipeGestureRecognizer(), country_->rightSwipeGestureRecognizer()})
        if (swipe)
            swipe->setEnabled(false);
    // The bar's height may be given away once; without this check a second call would push the
    // scroll area up beyond its place.
    if (viewTabButtonsWrapper_->isHidden())
        return;
    viewTabButtonsWrapper_->setHidden(true);
    const double by = viewTabButtonsWrapper_->frame().height();
    QRectF frame = scrollViewLeaderboardTables_->frame();
    // setTop moves the upper edge and leaves the lower one, so the area grows. With a bar of 40
    // and a root 568 high, the top goes from 40 to 0 and the height from 528 to 568.
    frame.setTop(frame.top() - by);
    scrollViewLeaderboardTables_->setFrame(frame);
    // The lists follow the area they fill.
    QRectF wrapper = viewWrapperLeaderboardTables_->frame();
    // The lists have a flexible height and stretch with the wrapper; the content size is set again
    // to match it.
    wrapper.setHeight(frame.height());
    viewWrapperLeaderboardTables_->setFrame(wrapper);
    scrollViewLeaderboardTables_->setContentSize(wrapper.size());
}

LeaderboardTableViewController *LeaderboardTabViewController::getCurrentActiveTable()
{
    // Called for its effect: asking for the view loads it if needed, and with it the lists that
    // are looked up next.
    view();
    return listForTab(selectedLeaderboardTab_);
}

void LeaderboardTabViewController::reloadCurrentActiveTable()
{
    if (LeaderboardTableViewController *list = getCurrentActiveTable())
        list->reloadTableData();
}

// A list that is not on screen is left alone, as a tap on the friends tab reloads it anyway.
void LeaderboardTabViewController::updateFriendsLeaderboard()
{
    if (selectedLeaderboardTab_ == FriendsTab && friends_)
        friends_->reloadTableData();
}

// Passes the unloading on to the lists, which are controllers of their own. The list objects
// themselves are kept.
void LeaderboardTabViewController::unloadViews()
{
    BaseViewController::unloadViews();
    for (LeaderboardTableViewController *list : {country_.get(), global_.get(), friends_.get()})
        if (list)
            list->unloadViews();
}

kit::Button *LeaderboardTabViewController::buttonForTab(int tab) const
{
    // value() returns a null pointer for an index outside the list, where at() would assert.
    return buttons_.value(tab);
}

// Falls back to the country list for other values, in agreement with tabOfListType(). The result
// is null while the lists have not been created.
LeaderboardTableViewController *LeaderboardTabViewController::listForTab(int tab) const
{
    switch (tab) {
    case GlobalTab: return global_.get();
    case FriendsTab: return friends_.get();
    default: return country_.get();
    }
}
