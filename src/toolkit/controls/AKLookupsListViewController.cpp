#include "toolkit/controls/AKLookupsListViewController.h"

#include "toolkit/controls/DropdownCell.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"

namespace {

// English and American English: one language when a list disables the other side's choice.
bool isEnglish(qint64 id)
{
    return id == 1 || id == 19;
}

} // namespace

AKLookupsListViewController::AKLookupsListViewController(kit::ViewController *host) : AKDropdownViewController(host) {}

AKLookupsListViewController::~AKLookupsListViewController() = default;

void AKLookupsListViewController::viewDidLoad()
{
    AKDropdownViewController::viewDidLoad();
    auto *table = new kit::TableView(contentView()->bounds(), kit::TableView::Style::Plain);
    table->registerClass<DropdownCell>(kCellIdentifier);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setScrollEnabled(false);
    table->setBackgroundColor(IOUtilities::blackColorWithAlpha(0.1));
    table->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    table->setSeparatorColor(Qt::transparent);
    table->setRowHeight(IOUtilitiesGlobals::getValueByDeviceForPad(88, 44));
    table->layer()->setCornerRadius(4);
    contentView()->addSubview(table);
    tableView_ = table;
}

void AKLookupsListViewController::setListDelegate(AKLookupsListDelegate *delegate)
{
    listDelegate_ = delegate;
    setDelegate(delegate);
}

bool AKLookupsListViewController::isSameItem(const AKLookupsItem &item, const AKLookupsItem &other)
{
    return item && other && item->lookupId() == other->lookupId();
}

bool AKLookupsListViewController::isDisabledBy(const AKLookupsItem &item, const AKLookupsItem &disabled)
{
    return isSameItem(item, disabled) || (item && disabled && isEnglish(item->lookupId()) && isEnglish(disabled->lookupId()));
}

int AKLookupsListViewController::selectedRow() const
{
    for (int row = 0; row < items_.size(); ++row)
        if (isSameItem(items_[row], selectedListItem_))
            return row;
    return -1;
}

void AKLookupsListViewController::showDropdownViewBelowView(kit::View *anchor)
{
    if (dataSource_) {
        selectedListItem_ = dataSource_->lookupsSelectedItem(this);
        items_ = dataSource_->lookupsItems(this);
    }
    view(); // the table exists from here on
    // Before the opening, so that the scroll to the chosen row inside it sees the new rows.
    tableView_->reloadData();
    AKDropdownViewController::showDropdownViewBelowView(anchor);
}

double AKLookupsListViewController::contentHeight() const
{
    return items_.size() * kItemHeight;
}

void AKLookupsListViewController::contentViewAppearingAction()
{
    // The offset jumps (the sliding panel moves it); a chosen item that is not listed leaves the top.
    kit::View::performWithoutAnimation([this] {
        tableView_->layoutIfNeeded();
        tableView_->setContentOffset(tableView_->minimumContentOffset(), false);
        const int row = selectedRow();
        if (row >= 0)
            tableView_->scrollToRowAtIndexPath(kit::IndexPath{0, row}, kit::TableView::ScrollPosition::Middle, false);
    });
}

void AKLookupsListViewController::contentViewAppearedAction()
{
    // The reckoning of 53 points an item against the screen's room can say "fits" while the rows do
    // not: the pad's rows are 88 points high, and a host shorter than the screen cuts the window.
    const bool rowsFit = tableView_->contentSize().height() <= tableView_->bounds().height();
    tableView_->setScrollEnabled(!isContentFits() || !rowsFit);
    tableView_->flashScrollIndicators();
}

int AKLookupsListViewController::numberOfRowsInSection(kit::TableView *, int)
{
    return int(items_.size());
}

kit::TableViewCell *AKLookupsListViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    auto *cell = static_cast<DropdownCell *>(table->dequeueReusableCellWithIdentifier(kCellIdentifier));
    const AKLookupsItem item = indexPath.row < items_.size() ? items_[indexPath.row] : nullptr;
    cell->setIsSelected(isSameItem(item, selectedListItem_));
    cell->setIsDisabled(isDisabledBy(item, disabledItem_));
    cell->setLanguageName(item ? item->lookupTitle() : QString());
    cell->setFlagImage(item ? item->lookupImage() : kit::Image());
    cell->drawContents();
    return cell;
}

double AKLookupsListViewController::heightForFooterInSection(kit::TableView *, int)
{
    return 0.001;
}

void AKLookupsListViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= items_.size())
        return;
    if (listDelegate_)
        listDelegate_->lookups(this, items_[indexPath.row]);
}
