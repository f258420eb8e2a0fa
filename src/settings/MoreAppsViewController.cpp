/*
 * Builds a title bar above a table and fills the table with the app list UserManager delivers.
 * loadView has to run before viewDidLoad, which uses the table and title label made there. Each
 * delivery goes through setAppsInfo, which filters it into appsInfo_ and reloads; row count and
 * cell contents are then read from that one list. The cells get this screen as their delegate, so
 * a store button's tap comes back to onApplicationRedirect.
 */
#include "settings/MoreAppsViewController.h"
#include "settings/SettingsTitleBar.h"

#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/services/StorePage.h"

namespace {


// Registration, dequeuing and the fallback cell all take the identifier from here; if they
// differed, the table would not find the registered class.
QString cellIdentifier() { return Util::getNibByDevice(QStringLiteral("MoreAppsTableViewCell")); }

} // namespace

MoreAppsViewController::MoreAppsViewController() = default;
MoreAppsViewController::~MoreAppsViewController() = default;

void MoreAppsViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    const double width = screen.width();
    const double header = IOUtilitiesGlobals::getValueByDeviceForPad(60, 44);
    auto *root = new kit::View(QRectF(QPointF(), screen));
    root->setBackgroundColor(SettingsTitleBar::screenColor());
    root->setClipsToBounds(true);
    setView(root);

    background_ = new kit::ImageView(root->bounds());
    background_->setBackgroundColor(SettingsTitleBar::screenColor());
    root->addSubview(background_);

    const SettingsTitleBar bar = SettingsTitleBar::make(root, header, QStringLiteral("back_white"),
                                                        KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(28, 20)), this,
                                                        [this] { onCloseClick(); });
    viewHeader_ = bar.bar;
    buttonClose_ = bar.button;
    labelHeaderTitle_ = bar.title;

    // The table takes what the header leaves: with a 44 header on a screen 568 high, it starts at
    // 44 and is 524 high.
    tableViewApps_ = new kit::TableView(QRectF(0, header, width, screen.height() - header));
    tableViewApps_->setBackgroundColor(Qt::transparent);
    tableViewApps_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    tableViewApps_->registerClass(cellIdentifier(), [](const QString &identifier) { return new MoreAppsTableViewCell(identifier); });
    root->addSubview(tableViewApps_);
}

void MoreAppsViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    view()->setFrame(QRectF(view()->frame().topLeft(), QSizeF(view()->frame().width(), kit::Device::screenSize().height())));
    // Set before the apps are requested, because the stored list can arrive at once and its reload
    // needs a data source.
    tableViewApps_->setDataSource(this);
    tableViewApps_->setDelegate(this);
    labelHeaderTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("SETTING_MORE_APPS")));
    KVXUtilities::setLightFont(labelHeaderTitle_);
    // Twice: the stored list at once, the fresh one when the server answers; a screen gone by then
    // hears nothing.
    QPointer<MoreAppsViewController> self(this);
    UserManager::sharedManager().loadAppsInfoWithSuccess([self](const QList<AppInfo> &apps) {
        if (self)
            self->setAppsInfo(apps);
    });
}

void MoreAppsViewController::setAppsInfo(const QList<AppInfo> &apps)
{
    // A stored app of a language no longer offered is not shown.
    appsInfo_.clear();
    // Order is kept but positions may shift: if the second of three apps is dropped, the third
    // becomes row 1, so rows index appsInfo_ and not the delivered list.
    for (const AppInfo &app : apps)
        if (MultiLang::isTargetLanguageActive(app.language()))
            appsInfo_ << app;
    // Before loadView there is no table; the list is still kept for it to read later.
    if (tableViewApps_)
        tableViewApps_->reloadData();
}

void MoreAppsViewController::onCloseClick() { dismissViewController(true); }

void MoreAppsViewController::onApplicationRedirect(const QString &appId, kit::ActivityIndicatorView *, kit::Button *)
{
    // The page name is the decimal id behind a prefix, so "123" opens as "id123".
    kit::StorePage::open(QStringLiteral("id") + appId);
}

int MoreAppsViewController::numberOfRowsInSection(kit::TableView *, int) { return int(appsInfo_.size()); }

kit::TableViewCell *MoreAppsViewController::cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath)
{
    kit::TableViewCell *dequeued = tableView->dequeueReusableCellWithIdentifier(cellIdentifier());
    auto *cell = qobject_cast<MoreAppsTableViewCell *>(dequeued);
    if (!cell) {
        // The table makes this class for the identifier; anything else is a broken registration.
        Util::logFlurryEventFromMethod(QStringLiteral("tableView:cellForRowAtIndexPath:"), this, 1);
        // The cast also fails on null, and deleting null does nothing, so one branch covers both
        // cases.
        delete dequeued;
        cell = new MoreAppsTableViewCell(cellIdentifier());
    }
    if (indexPath.row >= 0 && indexPath.row < appsInfo_.size())
        cell->setAppInfo(appsInfo_.at(indexPath.row));
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    cell->setDelegate(this);
    // Odd rows get a faint white stripe. Even rows are set to transparent explicitly, since a
    // reused cell may still carry the stripe of its former row.
    cell->setBackgroundColor(indexPath.row % 2 == 1 ? QColor::fromRgbF(1, 1, 1, 0.02) : QColor(Qt::transparent));
    return cell;
}

double MoreAppsViewController::heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) { return MoreAppsTableViewCell::rowHeight(); }
