// The friends popup's search face: the search field with its icon and clear button, the search,
// the result rows and the empty-result label, and a found person's profile over the host screen.

#include "settings/FriendsConnectViewController.h"

#include "progress/profile/FriendsLeaderboardHost.h"
#include "server/Friend.h"
#include "server/UserManager.h"
#include "settings/FriendTableViewCell.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableView.h"
#include "kit/text/Label.h"

// The field and the search view already exist when this runs; the two steps only dress the field
// and fill the view around it.
void FriendsConnectViewController::loadSearch()
{
    loadSearchBar();
    loadSearchResultsTable();
}

void FriendsConnectViewController::loadSearchBar()
{
    kit::TextField *field = textFieldSearch_;
    // The full width is recorded at loading, while the field still has it. The narrower width used
    // beside the button comes from searchBarWidthBesideButton().
    initialSearchBarWidth_ = field->bounds().width();
    const double height = field->bounds().height();
    // Black at 20 percent: 0.2 * 255 gives an alpha of 51.
    field->setBackgroundColor(QColor(0, 0, 0, qRound(0.2 * 255)));
    field->setTextColor(Qt::white);
    field->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 16)));
    field->setReturnKeyType(kit::TextInputTraits::ReturnKeyType::Search);
    field->setAutocorrectionType(kit::TextInputTraits::AutocorrectionType::No);

    // The icon sits in a square as high as the field, which centres it and keeps the text clear of
    // it. On a phone with a field 44 high, the 14 point icon is inset by (44 - 14) / 2 = 15 on
    // each side.
    auto *left = new kit::View(QRectF(0, 0, height, height));
    const double icon = IOUtilitiesGlobals::getValueByDeviceForPad(24, 14);
    // The art is drawn dark; on the dark field it shows in white.
    auto *magnifier = new kit::ImageView(QRectF((height - icon) / 2, (height - icon) / 2, icon, icon));
    magnifier->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("search_icon"))).tinted(Qt::white));
    magnifier->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    left->addSubview(magnifier);
    field->setLeftView(left);
    field->setLeftViewMode(kit::TextField::ViewMode::Always);

    auto *clear = new kit::Button(QRectF(0, 0, height, height));
    clear->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("search_close"))));
    clear->addTarget(this, [this](kit::Control *) { onSearchClearTap(); }, kit::Control::TouchUpInside);
    field->setRightView(clear);
    // The clear button shows only during editing. It is a button of this class with its own
    // action, so onSearchClearTap() has to empty both the text and the results.
    field->setRightViewMode(kit::TextField::ViewMode::WhileEditing);
    field->layer()->setCornerRadius(4);
    // Text changes arrive through this target, while the start of editing, clearing and Return
    // arrive through the delegate; the search face needs both.
    field->addTarget(this, [this](kit::Control *) { textFieldEditingChanged(); }, kit::Control::EditingChanged);
    field->setDelegate(this);

    // The search button takes the row's right end while the search face shows.
    kit::View *search = viewSearch_;
    const QRectF row = field->frame();
    const double buttonWidth = IOUtilitiesGlobals::getValueByDeviceForPad(120, 80);
    // The button is aligned to the right end of the field at its full width. For a phone field
    // from x = 10 to x = 310, the button covers 230 to 310.
    auto *button = new kit::Button(QRectF(row.right() - buttonWidth, row.top(), buttonWidth, row.height()));
    button->setBackgroundColor(KVXUtilities::getCyanColor());
    button->layer()->setCornerRadius(4);
    button->setTitleColor(Qt::white);
    button->titleLabel()->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 16)));
    button->addTarget(this, [this](kit::Control *) { onSearchTap(); }, kit::Control::TouchUpInside);
    search->addSubview(button);
    buttonSearch_ = button;
    // No text has been typed yet; textFieldEditingChanged() enables the button once the query is
    // long enough.
    setButtonEnabled(button, false);
}

void FriendsConnectViewController::loadSearchResultsTable()
{
    kit::View *search = viewSearch_;
    const double top = textFieldSearch_->frame().bottom() + IOUtilitiesGlobals::getValueByDeviceForPad(24, 15);
    const double corner = IOUtilitiesGlobals::getValueByDeviceForPad(8, 4);
    // The table fills the rest of the view below the field, less a small strip at the bottom. On a
    // phone with a view 400 high and the field ending at 60, top is 75 and the height is 400 - 75
    // - 4 = 321.
    auto *table = new kit::TableView(QRectF(0, top, search->bounds().width(), search->bounds().height() - top - corner));
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    table->setRowHeight(IOUtilitiesGlobals::getValueByDeviceForPad(70, 44));
    // cellForRowAtIndexPath() casts the dequeued cell without a check, so the class registered
    // under this identifier must stay FriendTableViewCell.
    table->registerClass(friendCellIdentifier(), [](const QString &identifier) { return new FriendTableViewCell(identifier); });
    table->setDataSource(this);
    table->setDelegate(this);
    search->addSubview(table);
    tableViewSearchResults_ = table;

    const double margin = textFieldSearch_->frame().left();
    auto *noResults = new kit::Label(QRectF(margin, top + margin, search->bounds().width() - 2 * margin, IOUtilitiesGlobals::getValueByDeviceForPad(50, 36)));
    noResults->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 16)));
    noResults->setTextColor(QColor(255, 255, 255, qRound(0.7 * 255)));
    noResults->setTextAlignment(kit::TextAlignment::Center);
    noResults->setAdjustsFontSizeToFitWidth(true);
    // Two switches control this label: the hidden flag, cleared only when a search finds nobody,
    // and the alpha, set in numberOfRowsInSection(). It is seen only when both allow it, so an
    // empty table before the first search shows no message.
    noResults->setHidden(true);
    search->addSubview(noResults);
    labelNoResults_ = noResults;
    labelsFontRegular_ << labelTitle_ << labelNoResults_;
}

double FriendsConnectViewController::searchBarWidthBesideButton() const
{
    // Both frames are taken as lying in one coordinate system. With a phone field starting at 10
    // and the button at 230, the width is 230 - 10 - 5 = 215.
    return buttonSearch_->frame().left() - textFieldSearch_->frame().left() - IOUtilitiesGlobals::getValueByDeviceForPad(10, 5);
}

// ---- The search field ------------------------------------------------------------------------------

void FriendsConnectViewController::textFieldDidBeginEditing(kit::TextField &)
{
    // Tapping the field on the main face is what opens the search face; there is no separate
    // button for it here.
    setCurrentPopupScreen(SearchScreen);
}

void FriendsConnectViewController::textFieldEditingChanged()
{
    // The minimum length is enforced here and, through the button's state, for the Return key;
    // search() itself refuses only an empty query. Two characters leave the button off, three turn
    // it on.
    setButtonEnabled(buttonSearch_, textFieldSearch_->text().size() >= kShortestQuery);
    // The message speaks of the previous query, so any edit takes it away.
    labelNoResults_->setHidden(true);
}

bool FriendsConnectViewController::textFieldShouldClear(kit::TextField &)
{
    // Only the results are dropped here; returning true lets the field empty its own text.
    clearSearchResults();
    return true;
}

bool FriendsConnectViewController::textFieldShouldReturn(kit::TextField &)
{
    // A query that is too short makes Return do nothing but is not reported as an error.
    if (buttonSearch_->isEnabled())
        search();
    return true;
}

void FriendsConnectViewController::onSearchClearTap()
{
    textFieldSearch_->setText(QString());
    clearSearchResults();
}

void FriendsConnectViewController::onSearchTap() { search(); }

void FriendsConnectViewController::onBackTap()
{
    // Editing ends before the face changes, so the keyboard does not stay up over the main face.
    endEditing();
    setCurrentPopupScreen(MainScreen);
}

void FriendsConnectViewController::clearSearchResults()
{
    // The list and the table change together, because the rows are counted and filled from
    // friends_. The reload also makes numberOfRowsInSection() fade the empty table out.
    friends_.clear();
    tableViewSearchResults_->reloadData();
}

// ---- Searching -------------------------------------------------------------------------------------

void FriendsConnectViewController::search()
{
    const QString query = textFieldSearch_->text();
    // One search runs at a time. A call made meanwhile is dropped, not queued, and both callbacks
    // below reset the flag so that the next search can start.
    if (query.isEmpty() || isSearching_)
        return;
    isSearching_ = true;
    const QPointer<FriendsConnectViewController> self(this);
    userManager()->searchFriendsWithQuery(
        query,
        [self](const QList<Friend> &found) {
            if (!self)
                return;
            // A new result replaces the old one entirely. A failed search does not reach this
            // point, so the earlier rows stay.
            self->friends_.clear();
            // The found people are copied because the list is only lent to the callback. Each copy
            // is held by a shared pointer, so a row and friends_ refer to the same object.
            for (const Friend &person : found)
                self->friends_ << std::make_shared<Friend>(person);
            if (self->friends_.isEmpty())
                self->labelNoResults_->setHidden(false);
            // The reload comes after friends_ is complete, since it asks for the row count and
            // with it decides whether the table or the label fades in.
            self->tableViewSearchResults_->reloadData();
            self->isSearching_ = false;
        },
        [self](const QString &key, const std::optional<RequestError> &) {
            // The alert does not need the popup and shows even if the popup is gone.
            KVXUtilities::alertViewWithLocalizedMessage(key)->show();
            if (self)
                self->isSearching_ = false;
        });
}

// ---- The result table ------------------------------------------------------------------------------

int FriendsConnectViewController::numberOfRowsInSection(kit::TableView *, int)
{
    // The table and the empty-result label take turns: whichever has something to show.
    const int rows = int(friends_.size());
    // With 0 rows the table goes to alpha 0 and the label to 1; with 5 rows it is the other way
    // round.
    const double tableAlpha = rows == 0 ? 0 : 1;
    // The table can ask for its row count at any time, so a fade starts only when the alpha has to
    // change. The pointer is tested because the table gets its data source before
    // tableViewSearchResults_ is set.
    if (tableViewSearchResults_ && tableViewSearchResults_->alpha() != tableAlpha) {
        const QPointer<kit::TableView> table = tableViewSearchResults_;
        const QPointer<kit::Label> label = labelNoResults_;
        kit::View::animateWithDuration(kFadeDuration, [table, label, tableAlpha] {
            if (table)
                table->setAlpha(tableAlpha);
            if (label)
                label->setAlpha(1 - tableAlpha);
        });
    }
    return rows;
}

kit::TableViewCell *FriendsConnectViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    auto *cell = static_cast<FriendTableViewCell *>(table->dequeueReusableCellWithIdentifier(friendCellIdentifier()));
    // value() yields a null model for a row outside the list instead of failing. A reused cell
    // gets its new model and index before loadView() is called.
    cell->setFriendModel(friends_.value(indexPath.row));
    cell->setIndex(indexPath.row);
    cell->loadView();
    return cell;
}

double FriendsConnectViewController::heightForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &)
{
    return table->rowHeight();
}

void FriendsConnectViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    openProfileOfFriend(indexPath.row);
}

// ---- A found person's profile ----------------------------------------------------------------------

void FriendsConnectViewController::openProfileOfFriend(int row)
{
    // The list can be emptied or replaced by a search, so the row is checked before at(), which
    // requires a valid index.
    if (row < 0 || row >= friends_.size())
        return;
    const QPointer<FriendsConnectViewController> self(this);
    // The count is copied at the time of the request and compared on arrival. If it was 2 here and
    // a hide has made it 3, the profile is dropped.
    const int generation = profileGeneration_;
    userManager()->loadProfileForUser(
        friends_.at(row).get(),
        [self, generation](const ZentraUser &user) {
            if (self && self->profileGeneration_ == generation)
                self->showProfile(user);
        },
        [](const QString &key, const std::optional<RequestError> &) { KVXUtilities::alertViewWithLocalizedMessage(key)->show(); });
}

void FriendsConnectViewController::showProfile(const ZentraUser &user)
{
    // The profile goes into the host screen's view, not into the popup. Without a host nothing
    // opens, and a profile already open stays.
    kit::View *host = leaderboardViewController_ ? leaderboardViewController_->popupHostView() : nullptr;
    if (!host)
        return;
    // Only one profile is kept open, so the earlier one goes before the new one is made.
    removeProfileView();
    auto *profile = new ZentraUserProfileView;
    // The view starts transparent so that it can be filled and added before fadeIn() brings it up.
    profile->setAlpha(0);
    profile->setDelegate(this);
    // No host given: a follow from this popup's profile shows when the popup itself hides.
    profile->setZentraUser(user);
    profile->loadView();
    host->addSubview(profile);
    IOUtilities::fadeIn(profile);
    currentZentraUserProfileView_ = profile;
}

void FriendsConnectViewController::removeProfileView()
{
    if (currentZentraUserProfileView_) {
        // The delegate is cut first, so a view being discarded cannot report its closing back to
        // this popup.
        currentZentraUserProfileView_->setDelegate(nullptr);
        IOUtilities::discard(currentZentraUserProfileView_);
    }
    currentZentraUserProfileView_ = nullptr;
}

void FriendsConnectViewController::zentraUserProfileViewDidClose(ZentraUserProfileView *profile)
{
    // The pointer is dropped only when it names the view that closed; the closing view itself is
    // discarded in either case.
    if (profile == currentZentraUserProfileView_)
        currentZentraUserProfileView_ = nullptr;
    IOUtilities::discard(profile);
}
