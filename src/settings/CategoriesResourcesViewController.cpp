// The category resources screen: a header with Back, the list of categories, and the progress
// alert of a download.

#include "settings/CategoriesResourcesViewController.h"
#include "settings/SettingsTitleBar.h"

#include "server/ResourcesDownloader.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ResourcesDownloadProgressAlert.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/screens/AlertView.h"
#include "kit/text/Font.h"

namespace {

// Registration, dequeuing and the fallback construction share this identifier, so a reused cell is
// found under the name it was made with.
const QString kResourceCellIdentifier = QStringLiteral("CategoriesResources");

// A row: the category's name in a label inset from both edges.
class CategoryCell : public kit::TableViewCell
{
public:
    explicit CategoryCell(const QString &identifier)
        : kit::TableViewCell(Style::Default, identifier)
    {
        // The label is handed to setTextLabel below, and the pointer is kept in the field so that
        // callers reach it with its own type.
        name = new kit::Label();
        name->setTextColor(Qt::white);
        name->setBackgroundColor(Qt::transparent);
        name->setAdjustsFontSizeToFitWidth(true);
        // A long name shrinks to 60 percent at the least: 17 points on a phone can go down to
        // 10.2, 24 on a pad to 14.4.
        name->setMinimumScaleFactor(0.6);
        setTextLabel(name);
    }
    void layoutSubviews() override
    {
        // The base class lays out first, so the frame set below is the one that stays.
        kit::TableViewCell::layoutSubviews();
        const double inset = IOUtilitiesGlobals::isPad() ? 30 : 15;
        // The inset is taken off both sides: with a content view 320 wide on a phone, the label
        // starts at 15 and is 290 wide.
        name->setFrame(QRectF(inset, 0, contentView()->bounds().width() - 2 * inset, contentView()->bounds().height()));
    }
    kit::Label *name = nullptr;
};

} // namespace

// The downloader exists from construction on, so resourcesDownloader() can be dereferenced before
// the view is loaded.
CategoriesResourcesViewController::CategoriesResourcesViewController()
    : resourcesDownloader_(std::make_unique<ResourcesDownloader>())
{
}

// The destructor has to be defined here, where ResourcesDownloader is a complete type: the header
// only declares it, and unique_ptr needs the full type to delete it.
CategoriesResourcesViewController::~CategoriesResourcesViewController()
{
    // The alert would outlive the screen (kit keeps a shown alert) and cover the next one.
    if (progressAlert_ && progressAlert_->isVisible())
        progressAlert_->dismissWithClickedButtonIndex(0, false);
}

void CategoriesResourcesViewController::loadView()
{
    // The view is as high as the screen.
    const QSizeF screen = kit::Device::screenSize();
    const bool pad = IOUtilitiesGlobals::isPad();
    const double header = pad ? 60 : 44;
    auto *root = new kit::View(QRectF(QPointF(), screen));
    root->setBackgroundColor(SettingsTitleBar::screenColor());
    root->setClipsToBounds(true);
    setView(root);
    imageViewBackground_ = root;

    const SettingsTitleBar bar = SettingsTitleBar::make(root, header, QStringLiteral("back_white"),
                                                        KVXUtilities::lightFontWithSize(pad ? 28 : 20), this, [this] { onCloseClick(); });
    buttonBack_ = bar.button;
    labelTitle_ = bar.title;
    imageViewSeparator_ = bar.separator;

    // The table takes what the header leaves: on a phone screen 568 high it starts at 44 and is
    // 524 high.
    auto *table = new kit::TableView(QRectF(0, header, screen.width(), screen.height() - header));
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    // The factory builds the same type as the fallback in cellForRowAtIndexPath, whose cast
    // expects a CategoryCell.
    table->registerClass(kResourceCellIdentifier, [](const QString &identifier) { return new CategoryCell(identifier); });
    root->addSubview(table);
    tableView_ = table;
}

void CategoriesResourcesViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    // The title names the screen as the settings row that opens it does.
    labelTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("SETTING_CATEGORY_RESOURCES")));
    // The list has to be filled before reloadData, since the row count and the cells are read from
    // it.
    categoryList_ = MultiLang::localizedAllCategoryList();
    // Built before a tap can arrive, because didSelectRowAtIndexPath uses progressAlert_ without a
    // null check.
    createResourcesDownloadProgressAlert();
    tableView_->reloadData();
}

void CategoriesResourcesViewController::createResourcesDownloadProgressAlert()
{
    // A second call keeps the existing alert, so the label and bar pointers go on matching the
    // alert that is shown.
    if (progressAlert_)
        return;
    // The Cancel handler holds a guarded pointer, not a bare this, because it may run after the
    // screen is gone.
    QPointer<CategoriesResourcesViewController> self(this);
    ResourcesDownloadProgressAlert built = ResourcesDownloadProgressAlert::make(kit::Font::boldSystemFont(18), nullptr, [self] {
        // The alert closes itself after the tap, with or without the screen.
        if (self)
            self->resourcesDownloader_->cancelDownload();
    });
    progressAlert_ = built.alert;
    progressViewLabel_ = built.label;
    progressBar_ = built.bar;
}

void CategoriesResourcesViewController::onCloseClick() { dismissViewController(true); }

// ---- The list ----

int CategoriesResourcesViewController::numberOfRowsInSection(kit::TableView *, int) { return int(categoryList_.size()); }

kit::TableViewCell *CategoriesResourcesViewController::cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath)
{
    // The cast gives null both for an empty queue and for a cell of another type, and either way a
    // new cell is made.
    auto *cell = dynamic_cast<CategoryCell *>(tableView->dequeueReusableCellWithIdentifier(kResourceCellIdentifier));
    if (!cell)
        cell = new CategoryCell(kResourceCellIdentifier);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    cell->name->setText(categoryList_.value(indexPath.row).value(QStringLiteral("name")));
    // Alignment and font are set on each pass along with the text, so a reused cell carries
    // nothing over from its former row.
    cell->name->setTextAlignment(MultiLang::isMotherRTL() ? kit::TextAlignment::Right : kit::TextAlignment::Left);
    cell->name->setFont(KVXUtilities::fontWithStyle(6, IOUtilitiesGlobals::isPad() ? 24 : 17));
    // Odd rows get a faint white stripe. Even rows are set transparent explicitly, or a cell
    // reused from row 1 for row 2 would keep its stripe.
    cell->setBackgroundColor(indexPath.row % 2 == 1 ? QColor::fromRgbF(1, 1, 1, 0.04) : QColor(Qt::transparent));
    // The category that ships with the app has nothing to download.
    const bool enabled = !(indexPath.row == 0 && ResourcesDownloader::isResourcesDefaultAvailableForCategory(1));
    // Both flags are written for enabled rows too. A cell that once showed the disabled first row
    // would otherwise stay dimmed and dead to taps elsewhere in the list.
    cell->name->setEnabled(enabled);
    cell->setUserInteractionEnabled(enabled);
    return cell;
}

double CategoriesResourcesViewController::heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &)
{
    return IOUtilitiesGlobals::isPad() ? kRowHeightPad : kRowHeightPhone;
}

void CategoriesResourcesViewController::didSelectRowAtIndexPath(kit::TableView *, const kit::IndexPath &indexPath)
{
    // A row outside the list returns before the alert is shown, so no alert is left up without a
    // download to close it.
    if (indexPath.row < 0 || indexPath.row >= categoryList_.size())
        return;
    // The download goes by the id stored in the row's record, not by the row's position in the
    // list.
    const int categoryId = categoryList_.at(indexPath.row).value(QStringLiteral("id")).toInt();
    // Shown before the download starts: a completion arriving first would find nothing visible to
    // dismiss, and the alert would then stay up.
    progressAlert_->show();
    // Both callbacks check this pointer, so a late report does nothing once the screen has been
    // destroyed.
    QPointer<CategoriesResourcesViewController> self(this);
    resourcesDownloader_->downloadResourcesForCategory(
        categoryId,
        [self](float fraction) {
            if (self && self->progressBar_)
                self->progressBar_->setProgress(fraction, true);
        },
        [self](bool) {
            // Whatever the result: the downloader has reported and shown a failure itself.
            if (!self)
                return;
            // After a tap on Cancel the alert closes itself, so it is dismissed here just when it
            // is still up.
            if (self->progressAlert_->isVisible())
                self->progressAlert_->dismissWithClickedButtonIndex(0, true);
            // The same alert serves the next download, which would otherwise open with the bar at
            // the last fraction.
            if (self->progressBar_)
                self->progressBar_->setProgress(0);
        });
}

kit::Label *CategoriesResourcesViewController::nameLabelForRow(int row) const
{
    // Gives null before the view is loaded, as tableView_ is still empty then, and also when the
    // table returns no cell for the row.
    auto *cell = dynamic_cast<CategoryCell *>(tableView_ ? tableView_->cellForRowAtIndexPath(kit::IndexPath{0, row}) : nullptr);
    return cell ? cell->name : nullptr;
}
