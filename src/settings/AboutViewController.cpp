/*
 * Shows a title bar with a close button above a list of one row, and presents the licence screen
 * when that row is tapped. loadView builds the views and registers the cell class; viewDidLoad
 * then fills in the title and connects the list, which from there on asks this object for its row
 * count, height and cell. The destructor cuts that connection again.
 */
#include "settings/AboutViewController.h"

#include "settings/NuanceEULAViewController.h"
#include "settings/SettingsTitleBar.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"

#include "kit/foundation/Device.h"

namespace {

using G = IOUtilitiesGlobals;

// Used both to register the cell class in loadView and to dequeue in cellForRowAtIndexPath; the
// two must agree.
const QString kCellIdentifier = QStringLiteral("Cell");

// A row's title, kept off the row's edges.
class RowLabel : public kit::Label
{
public:
    using kit::Label::Label;
    // Narrows the bounds before the base class measures, so the text is fitted to the space
    // between the insets. On a phone a row 320 wide leaves 320 - 2 * 15 = 290 points.
    QRectF textRectForBounds(const QRectF &bounds, int numberOfLines) const override
    {
        const double side = G::getValueByDeviceForPad(30, 15);
        return kit::Label::textRectForBounds(bounds.adjusted(side, 0, -side, 0), numberOfLines);
    }
};

} // namespace

AboutViewController::AboutViewController() = default;

AboutViewController::~AboutViewController()
{
    // The list may outlive the screen by a turn: it must not call back into it.
    if (tableView_) {
        // tableView_ is assigned in loadView, hence the check for a screen destroyed before its
        // view was loaded.
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

// The screen's outlets for the device: the background, the settings screens' title bar with the
// close button, and the list below.
void AboutViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    const double width = screen.width();
    auto *root = new kit::View(QRectF(QPointF(), screen));
    root->setBackgroundColor(SettingsTitleBar::screenColor());

    imageViewBackground_ = new kit::ImageView(root->bounds());
    imageViewBackground_->setBackgroundColor(SettingsTitleBar::screenColor());
    imageViewBackground_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewBackground_->setClipsToBounds(true);
    root->addSubview(imageViewBackground_);

    const double header = G::getValueByDeviceForPad(60, 44);
    // Made after the background is added, so the bar lies above it. The returned views are kept
    // below, as viewDidLoad still has to set the title's text.
    const SettingsTitleBar bar = SettingsTitleBar::make(root, header, QStringLiteral("quit_btn"),
                                                        KVXUtilities::regularFontWithSize(G::getValueByDeviceForPad(30, 21, 19)), this,
                                                        [this] { onCloseClick(); });
    btnClose_ = bar.button;
    lblTitle_ = bar.title;
    imageViewSeparator_ = bar.separator;

    // Takes what the bar leaves: on a phone 568 points high that is 568 - 44 = 524.
    tableView_ = new kit::TableView(QRectF(0, header, width, screen.height() - header));
    // Lets the background behind the list show through.
    tableView_->setBackgroundColor(Qt::transparent);
    tableView_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    // Must happen before the list asks for its first cell, since cellForRowAtIndexPath uses the
    // dequeued cell without a null check.
    tableView_->registerClass<kit::TableViewCell>(kCellIdentifier);
    root->addSubview(tableView_);
    setView(root);
}

void AboutViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    QRectF frame = view()->frame();
    frame.setHeight(kit::Device::screenSize().height());
    view()->setFrame(frame);

    lblTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("SETTING_ABOUT")));
    // A translation too long for the bar shrinks to fit, down to half the font size at the least.
    lblTitle_->setAdjustsFontSizeToFitWidth(true);
    lblTitle_->setMinimumScaleFactor(0.5);
    KVXUtilities::setLightFont(lblTitle_);

    // Connected last, when the title and the frame are ready, as the list may call back from here
    // on.
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
}

// One row whatever the section. A second row would need changes in cellForRowAtIndexPath and
// didSelectRowAtIndexPath too, as both treat every row alike.
int AboutViewController::numberOfRowsInSection(kit::TableView *, int) { return 1; }

double AboutViewController::heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &)
{
    return G::getValueByDeviceForPad(70, 50);
}

kit::TableViewCell *AboutViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    kit::TableViewCell *cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A cell used for the first time has a plain label, so the cast gives null and a RowLabel
    // replaces it. A reused cell already has one and keeps it; the styling below runs either way.
    auto *label = dynamic_cast<RowLabel *>(cell->textLabel());
    if (!label) {
        label = new RowLabel;
        label->setUserInteractionEnabled(false);
        cell->setTextLabel(label);
    }
    // Odd rows get a faint white tint of 2 percent. Row 0, the only one here, stays transparent.
    cell->setBackgroundColor(indexPath.row % 2 == 1 ? QColor::fromRgbF(1, 1, 1, 0.02f) : QColor(Qt::transparent));
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    label->setTextColor(Qt::white);
    label->setFont(KVXUtilities::fontWithStyle(6, G::getValueByDeviceForPad(24, 18)));
    // The side follows the learner's mother tongue, so a right-to-left language starts at the
    // right edge.
    label->setTextAlignment(MultiLang::isMotherRTL() ? kit::TextAlignment::Right : kit::TextAlignment::Left);
    label->setText(kSpeechLicenceEntry);
    return cell;
}

void AboutViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    // Clears the selection at once, so the row is not still selected when the presented screen
    // closes.
    table->deselectRowAtIndexPath(indexPath, false);
    presentViewController(std::make_shared<NuanceEULAViewController>(), true);
}

void AboutViewController::onCloseClick() { dismissViewController(true); }
