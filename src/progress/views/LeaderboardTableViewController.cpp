// One leaderboard list: its filter, loading, rows and the profile popups opened from them. The
// header above the list is built and driven in LeaderboardTableViewControllerHeader.cpp.
#include "progress/views/LeaderboardTableViewController.h"

#include "progress/LeaderboardUser.h"
#include "progress/profile/FriendsLeaderboardHost.h"
#include "progress/views/LeaderboardTableViewCell.h"
#include "server/ProfilePictureUser.h"
#include "server/UserManager.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/gestures/SwipeGestureRecognizer.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/TableView.h"
#include "kit/views/View.h"

const QString LeaderboardTableViewController::kCellIdentifier = QStringLiteral("LeaderboardCell");
const QString LeaderboardTableViewController::kCellIdentifierPad = QStringLiteral("LeaderboardCellPad");
const QString LeaderboardTableViewController::kReloadAnimationKey = QStringLiteral("UITableViewReloadDataAnimationKey");

namespace {

// Even rows are lifted a little from the background.
const QColor kStripe(255, 255, 255, qRound(0.06 * 255));
// In seconds. Freshly loaded rows fade in over this time; a change of period uses the push from
// animateTableCellsInDirection() instead.
constexpr double kCrossDissolve = 0.35;

} // namespace

LeaderboardTableViewController::LeaderboardTableViewController(int type, double height)
    : type_(type)
    , height_(height)
{
    setUserManager(&UserManager::sharedManager());
    setLoadViewsOnLoad(true);
    // Asking for the view here puts the header and the table in place before the constructor
    // returns, which setters such as setIsLearningUnitCompleteStyle() count on. buildViews() reads
    // height_, so that has to be set first. canLoadDataFromWeb_ is still false at this point, so
    // building the views sends no request.
    view();
    QRectF frame = view()->frame();
    frame.setHeight(height);
    view()->setFrame(frame);
}

LeaderboardTableViewController::~LeaderboardTableViewController()
{
    // The popup lives in another screen's view: it must not call back into a list that is gone.
    if (currentZentraUserProfileView_)
        currentZentraUserProfileView_->setDelegate(nullptr);
}

void LeaderboardTableViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Only the owner decides when the list loads; appearing never does.
    setUpdateDataOnAppear(false);
}

void LeaderboardTableViewController::loadViews()
{
    // The order matters: setUpHeader() hangs the swipe recognisers on the container made by
    // buildViews() and moves the labels made there. It also picks the visible month, which the
    // filter needs before updateData() below may ask for rows.
    buildViews();
    setUpHeader();

    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // Both identifiers build the same cell class. The identifier handed to the constructor tells
    // the phone cell from the pad cell, and cellForRowAtIndexPath() picks between them.
    tableView_->registerClass(kCellIdentifier, [](const QString &id) { return new LeaderboardTableViewCell(id); });
    tableView_->registerClass(kCellIdentifierPad, [](const QString &id) { return new LeaderboardTableViewCell(id); });

    indicatorLoading_ = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge);
    indicatorLoading_->setHidesWhenStopped(true);
    // As the table's background the indicator sits behind the rows, so it shows while the list is
    // empty and needs no layout of its own.
    tableView_->setBackgroundView(indicatorLoading_);
    view()->setBackgroundColor(Qt::transparent);
    KVXUtilities::setRegularFont(labelsFontRegular_);
    KVXUtilities::setRegularFont(buttonsFontRegular_);

    // Starts a request only if the owner has already allowed loading and no rows are held, so
    // rebuilding the views with rows in memory does not fetch them again.
    updateData();
    updateViewsAnimated(false);
}

void LeaderboardTableViewController::buildViews()
{
    kit::View *root = view();
    root->setFrame(QRectF(0, 0, kit::Device::screenSize().width(), height_));
    // The header comes first because its bottom edge is where the list begins.
    buildHeader();

    // The list fills the rest; its container takes the swipes that step through the periods.
    const double top = viewTableActions_->frame().bottom();
    // With a phone header of 60 points and a height of 400 the list gets 340. A height smaller
    // than the header gives an empty container instead of a negative one.
    viewWrapperTableView_ = new kit::View(QRectF(0, top, root->bounds().width(), std::max(0.0, height_ - top)));
    viewWrapperTableView_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    viewWrapperTableView_->setBackgroundColor(Qt::transparent);
    root->addSubview(viewWrapperTableView_);

    tableView_ = new kit::TableView(viewWrapperTableView_->bounds());
    tableView_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    tableView_->setBackgroundColor(Qt::transparent);
    tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    tableView_->setRowHeight(IOUtilitiesGlobals::getValueByDeviceForPad(80, 60, 52));
    viewWrapperTableView_->addSubview(tableView_);
    // Leaderboard rows are never deleted: the list's own sideways swipes (which would reveal a
    // delete button) stand aside, so a swipe reaches the header's recognisers on the container.
    for (kit::GestureRecognizer *recognizer : tableView_->gestureRecognizers())
        if (qobject_cast<kit::SwipeGestureRecognizer *>(recognizer))
            recognizer->setEnabled(false);
}

void LeaderboardTableViewController::setLeaderboardType(int type)
{
    // Hiding is one-way: going back to type 0 leaves the right button hidden. The null check
    // covers a call made before the header exists.
    leaderboardType_ = type;
    if (type == 1 && buttonRight_)
        buttonRight_->setHidden(true);
}

void LeaderboardTableViewController::setIsLearningUnitCompleteStyle(bool style)
{
    // The flag is read when an answer arrives, in takeInAnswer(), so it has to be set before the
    // load; rows already held are not cut down afterwards. The views must exist by now, because
    // the buttons and the table are used unchecked.
    isLearningUnitCompleteStyle_ = style;
    buttonLeft_->setHidden(true);
    buttonRight_->setHidden(true);
    tableView_->setScrollEnabled(false);
    indicatorLoading_->startAnimating();
}

// ---- Loading -----------------------------------------------------------------------------------

LeaderboardFilter LeaderboardTableViewController::getCurrentLeaderboardFilter() const
{
    LeaderboardFilter filter;
    // These three values come from the owner's setters. type_ plays no part in the filter, so the
    // owner keeps the scope in step with it.
    filter.setCategory(leaderboardCategory_);
    filter.setType(leaderboardType_);
    filter.setScope(leaderboardScope_);
    // Only the friends list covers all languages; on the other lists "all time" is about dates.
    const bool allLanguages = leaderboardScope_ == 0 && isOnAllTime_;
    // 0 stands for all languages.
    filter.setTargetLanguage(allLanguages ? 0 : int(MultiLang::getTargetLanguage()));
    // Month indexes count from 0 and QDate months from 1, so index 4 in 2016 becomes 1 May 2016.
    // On all time the date stays unset, because the visible month is then a placeholder one past
    // today's.
    if (leaderboardScope_ != 0 && !isOnAllTime_)
        filter.setDate(QDate(currentVisibleYear_, currentVisibleMonthIndex_ + 1, 1));
    return filter;
}

void LeaderboardTableViewController::updateData()
{
    BaseViewController::updateData();
    // A missing list means "not loaded", while an empty one is a valid answer. A leaderboard
    // without entries is therefore not requested again until reloadTableData() or a step clears
    // it.
    if (!leaderboardEntries_ && canLoadDataFromWeb_) {
        indicatorLoading_->startAnimating();
        loadDataFromWeb();
    }
}

void LeaderboardTableViewController::loadDataFromWeb()
{
    // From here until the answer numberOfRowsInSection() reports 0 rows.
    isWebDataLoaded_ = false;
    const LeaderboardFilter filter = getCurrentLeaderboardFilter();
    // The answer can arrive after the controller has been destroyed, so the callbacks hold a weak
    // pointer. The failure callback is not told which filter it belongs to, which is why it
    // carries its own copy.
    QPointer<LeaderboardTableViewController> self(this);
    userManager()->loadLeaderboardWithFilter(
        filter,
        [self](const LeaderboardFilter &answered, const QList<LeaderboardEntry> &entries) {
            if (self)
                self->takeInAnswer(answered, entries);
        },
        [self, filter](const QString &, const std::optional<RequestError> &) {
            if (self)
                self->takeInFailure(filter);
        });
}

void LeaderboardTableViewController::takeInAnswer(const LeaderboardFilter &filter, const QList<LeaderboardEntry> &entries)
{
    // The learner has moved on to another period, language or table state: the newer request's
    // answer follows, and the indicator keeps turning until it does.
    if (!(filter == getCurrentLeaderboardFilter()))
        return;
    // The result screens keep at most four rows, chosen here once, so the row methods need not
    // know about the style.
    leaderboardEntries_ = isLearningUnitCompleteStyle_ ? compactSelection(entries) : entries;
    // The list's views may have gone with a host that kept this controller a moment longer.
    if (indicatorLoading_)
        indicatorLoading_->stopAnimating();
    // Must be set before the reload, or the table would still be told that it has 0 rows.
    isWebDataLoaded_ = true;
    reloadTableDataAnimated(true);
}

void LeaderboardTableViewController::takeInFailure(const LeaderboardFilter &filter)
{
    // A failure is an answer too: one for a state already left must not stop the indicator of the
    // request that replaced it.
    if (!(filter == getCurrentLeaderboardFilter()))
        return;
    // Silent: the list stays empty until the next reload or period change.
    if (indicatorLoading_)
        indicatorLoading_->stopAnimating();
    // leaderboardEntries_ stays unset after a failure, so the next updateData() tries again.
    isWebDataLoaded_ = true;
}

QList<LeaderboardEntry> LeaderboardTableViewController::compactSelection(const QList<LeaderboardEntry> &entries)
{
    // Before the learner's row is met, the first three others are taken and the rest skipped;
    // after it, rows are added until there are four. Learner ranked 2nd: rows 1, 2, 3, 4. Learner
    // ranked 10th: rows 1, 2, 3, 10. Learner absent: rows 1, 2, 3. Shorter lists give what they
    // have.
    QList<LeaderboardEntry> taken;
    bool metMe = false;
    for (const LeaderboardEntry &entry : entries) {
        if (!metMe) {
            if (entry.isPlayerMe()) {
                taken << entry;
                metMe = true;
            } else if (taken.size() < 3) {
                taken << entry;
            }
        } else {
            // With the learner in 4th place or lower the list already holds four rows here, so
            // nothing that follows is added.
            if (taken.size() > 3)
                break;
            taken << entry;
        }
    }
    return taken;
}

void LeaderboardTableViewController::reloadTableData()
{
    // updateData() loads only while the entries are unset, so they are cleared first. If the owner
    // has not allowed loading, the list simply stays empty.
    leaderboardEntries_.reset();
    tableView_->reloadData();
    updateData();
}

void LeaderboardTableViewController::reloadTableDataAnimated(bool animated)
{
    if (!tableView_)
        return;
    if (!animated) {
        tableView_->reloadData();
        return;
    }
    // The rows are swapped inside the transition, so the old and the new content blend. The table
    // is checked again there because it is held weakly.
    kit::View::transitionWithView(tableView_, kCrossDissolve, kit::AnimationOption::TransitionCrossDissolve,
                                  [this] {
        if (tableView_)
            tableView_->reloadData();
    });
}

// ---- Rows --------------------------------------------------------------------------------------

int LeaderboardTableViewController::numberOfRowsInSection(kit::TableView *, int)
{
    // Both conditions count: a running load hides rows that are still held, and a step clears the
    // rows while the flag may still be true from the previous load.
    return isWebDataLoaded_ && leaderboardEntries_ ? int(leaderboardEntries_->size()) : 0;
}

kit::TableViewCell *LeaderboardTableViewController::cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath)
{
    const QString identifier = IOUtilitiesGlobals::isPad() ? kCellIdentifierPad : kCellIdentifier;
    auto *cell = qobject_cast<LeaderboardTableViewCell *>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = new LeaderboardTableViewCell(identifier);
    // The table can ask for a row after the entries were cleared; it then gets a plain cell
    // instead of a read past the end.
    if (!leaderboardEntries_ || leaderboardEntries_->isEmpty())
        return cell;
    const int row = indexPath.row;
    // A row outside the list falls back to the first entry, which exists because the empty case
    // has returned above.
    const LeaderboardEntry &entry = row >= 0 && row < leaderboardEntries_->size() ? leaderboardEntries_->at(row) : leaderboardEntries_->first();
    // Country names may take two lines; the player branch below narrows this to one. Cells are
    // reused, so the value is set again for each row.
    cell->setUserNameLabelNumberOfLines(2);

    if (type_ == 3) {
        cell->setType(1);
    } else {
        if (type_ == 1)
            cell->hideImageViewCountryFlag();
        if (type_ == 1 || type_ == 2)
            cell->hideLearningLittleFlags();
        cell->setUserNameLabelNumberOfLines(1);
        cell->setType(0);
        // The small flags come from the player's stored progress, which has to be loaded before it
        // is read. A player that cannot be found gets an empty list, which clears the flags a
        // reused cell still shows from another row.
        if (std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(entry.leaderboardPlayerId())) {
            player->loadProgress();
            cell->setLittleFlagsFromProgresses(player->progresses());
        } else {
            cell->setLittleFlagsFromProgresses({});
        }
    }
    // Rows 0, 2 and 4 are lifted and rows 1, 3 and 5 are transparent. Both colours are set
    // explicitly because a reused cell keeps its last one.
    cell->setBackgroundColor(row % 2 == 0 ? kStripe : QColor(Qt::transparent));
    cell->setLeaderboardType(leaderboardType_);
    cell->setLeaderboardEntry(entry);
    return cell;
}

void LeaderboardTableViewController::didSelectRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (!leaderboardEntries_ || indexPath.row < 0 || indexPath.row >= leaderboardEntries_->size())
        return;
    // Result screens have no screen to show a profile over, and countries have no profile.
    if (!leaderboardViewController_ || type_ == 3)
        return;
    openProfileForEntry(leaderboardEntries_->at(indexPath.row));
}

void LeaderboardTableViewController::openProfileForEntry(const LeaderboardEntry &entry)
{
    const std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(entry.leaderboardPlayerId());
    if (!player)
        return;
    ProfilePictureUser person;
    person.setZentraUserId(player->zentraUserId());
    person.setFacebookId(player->facebookId());
    person.setGoogleId(player->googleId());
    person.setCountry(player->country());
    person.setName(player->name());
    person.setHasPicture(player->hasPicture());
    // Remembered from the stored player and put back on the loaded profile below, so the popup's
    // idea of who is the learner comes from here and not from the answer.
    const bool isMe = player->isMe();
    QPointer<LeaderboardTableViewController> self(this);
    userManager()->loadProfileForUser(
        &person,
        [self, isMe](const ZentraUser &loaded) {
            // The list or its host may have gone while the profile was loading; no popup is opened
            // then.
            if (!self || !self->leaderboardViewController_)
                return;
            kit::View *host = self->leaderboardViewController_->popupHostView();
            if (!host)
                return;
            // Two quick taps give two answers. The second popup replaces the first instead of
            // covering it.
            self->removeCurrentProfileView();
            auto *popup = new ZentraUserProfileView;
            // Starts invisible so that fadeIn() below has something to fade from. The delegate,
            // host and user are all set before loadView() builds the content.
            popup->setAlpha(0);
            popup->setDelegate(self);
            popup->setLeaderboardViewController(self->leaderboardViewController_);
            ZentraUser user = loaded;
            user.setIsMe(isMe);
            popup->setZentraUser(user);
            popup->loadView();
            host->addSubview(popup);
            IOUtilities::fadeIn(popup);
            self->currentZentraUserProfileView_ = popup;
        },
        [self](const QString &key, const std::optional<RequestError> &) {
            if (self)
                KVXUtilities::alertViewWithLocalizedMessage(key)->show();
        });
}

void LeaderboardTableViewController::removeCurrentProfileView()
{
    if (!currentZentraUserProfileView_)
        return;
    // The member and the delegate are cleared before the popup is taken down, so a close reported
    // during the removal cannot lead back here. deleteLater() is needed because the popup may be
    // the caller, through zentraUserProfileViewDidClose(), and must survive until its own method
    // has returned.
    ZentraUserProfileView *popup = currentZentraUserProfileView_;
    currentZentraUserProfileView_ = nullptr;
    popup->setDelegate(nullptr);
    popup->removeFromSuperview();
    popup->deleteLater();
}

void LeaderboardTableViewController::zentraUserProfileViewDidClose(ZentraUserProfileView *popup)
{
    if (popup == currentZentraUserProfileView_) {
        removeCurrentProfileView();
        return;
    }
    // A popup that is no longer the current one is still taken off the screen, without touching
    // the one that replaced it.
    popup->removeFromSuperview();
    popup->deleteLater();
}

void LeaderboardTableViewController::unloadViews()
{
    BaseViewController::unloadViews();
    // The popup sits in the host's view, outside this list's own views, so it has to be removed
    // separately.
    removeCurrentProfileView();
}

void LeaderboardTableViewController::animationDidStop(kit::Animation &, bool)
{
    // The step has cleared the rows, so this loads the period visible now. Both arguments are
    // ignored: a push cut short by another step loads as well, and takeInAnswer() drops answers
    // for periods already left.
    updateData();
}
