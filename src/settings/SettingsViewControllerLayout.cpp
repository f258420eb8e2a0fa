// The settings screen's views, built in code per device: the title bar with the back button, the
// top section (picture, name, connect button) and the list below it down to the bottom.

#include "settings/SettingsViewController.h"
#include "settings/SettingsTitleBar.h"

#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"

#include <algorithm>

namespace {


// Where things sit, per device.
struct SettingsMetrics
{
    double header;
    double topSection;
    double picture;
    double side;          // the top section's left inset
    double connectWidth;
    double connectHeight;
    double titleFont;
    double nameFont;
    double connectFont;

    // Values fill the fields in declaration order, so a new or moved field has to be matched in
    // all three rows. The pad is tested first, then the 3.5-inch phone, and any other device gets
    // the last row.
    static SettingsMetrics current()
    {
        if (IOUtilitiesGlobals::isPad())
            return {60, 170, 110, 40, 300, 48, 28, 26, 20};
        if (IOUtilitiesGlobals::isPhone4())
            return {44, 88, 60, 14, 170, 30, 19, 17, 14};
        return {44, 104, 72, 16, 190, 34, 20, 19, 15};
    }
};

// Builds a white one-line label in the light font and adds it to the parent at once, so the caller
// only keeps the pointer. Text too wide for the frame shrinks to at most half size: a 19-point
// name can go down to 9.5.
kit::Label *makeSettingsLabel(kit::View *parent, const QRectF &frame, double size)
{
    auto *label = new kit::Label(frame);
    label->setFont(KVXUtilities::lightFontWithSize(size));
    label->setTextColor(Qt::white);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    parent->addSubview(label);
    return label;
}

} // namespace

void SettingsViewController::loadView()
{
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    root->setBackgroundColor(SettingsTitleBar::screenColor());
    root->setClipsToBounds(true);
    // The root has to be set before the layout runs, because the builders size and attach
    // everything through view().
    setView(root);
    loadLayout();
}

// The order matters twice: the background goes in first so that it lies behind the rest, and the
// table comes last because it starts at the bottom edge of the top section.
void SettingsViewController::loadLayout()
{
    // No picture of its own: the screen's colour shows through the background view.
    imageViewBackground_ = new kit::ImageView(view()->bounds());
    imageViewBackground_->setBackgroundColor(SettingsTitleBar::screenColor());
    view()->addSubview(imageViewBackground_);
    loadHeader();
    loadTopSection();
    loadTable();
}

void SettingsViewController::loadHeader()
{
    const SettingsMetrics m = SettingsMetrics::current();
    // The shared title bar builds its views inside view() and hands them back. The members filled
    // from it are QPointers, which turn null when the view they point to is destroyed.
    const SettingsTitleBar bar = SettingsTitleBar::make(view(), m.header, QStringLiteral("back_white"), KVXUtilities::lightFontWithSize(m.titleFont),
                                                        this, [this] { onConfirmClick(); });
    viewHeader_ = bar.bar;
    buttonBack_ = bar.button;
    lblSettingDesc_ = bar.title;
    lblSettingDesc_->setMinimumScaleFactor(0.5);
    labelsFontLight_ << lblSettingDesc_;
    imageViewSeparator_ = bar.separator;
}

void SettingsViewController::loadTopSection()
{
    const SettingsMetrics m = SettingsMetrics::current();
    const double width = view()->bounds().width();
    viewTopSection_ = new kit::View(QRectF(0, m.header, width, m.topSection));
    view()->addSubview(viewTopSection_);

    // Centres the picture vertically: on a regular phone (104 - 72) / 2 leaves 16 above and below,
    // the same as the left inset.
    const double pictureTop = (m.topSection - m.picture) / 2;
    imageViewProfilePicture_ = new kit::ImageView(QRectF(m.side, pictureTop, m.picture, m.picture));
    imageViewProfilePicture_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewProfilePicture_->layer()->setBorderWidth(2);
    imageViewProfilePicture_->layer()->setBorderColor(IOUtilities::whiteColorWithAlpha(0.8));
    viewTopSection_->addSubview(imageViewProfilePicture_);

    // The text column starts after the inset, the picture and a second inset: 16 * 2 + 72 = 104 on
    // a regular phone. It ends one inset before the right edge, so a 320-wide screen leaves 200
    // for the text.
    const double x = m.side * 2 + m.picture;
    const double textWidth = width - x - m.side;
    const double gap = m.connectHeight / 4;
    // Name, gap and button are centred as one block, the name's line taking 1.5 times its font
    // size. On a regular phone that is 28.5 + 8.5 + 34 = 71, so the block starts at (104 - 71) / 2
    // = 16.5.
    const double blockTop = (m.topSection - (m.nameFont * 1.5 + gap + m.connectHeight)) / 2;
    lblUserName_ = makeSettingsLabel(viewTopSection_, QRectF(x, blockTop, textWidth, m.nameFont * 1.5), m.nameFont);
    labelsFontLight_ << lblUserName_;

    // Placed from the name label's frame, so the label must exist first. The width is capped by
    // the text column, which keeps the button on narrow screens within the right inset.
    buttonConnect_ = new kit::Button(QRectF(x, lblUserName_->frame().bottom() + gap, std::min(m.connectWidth, textWidth), m.connectHeight));
    buttonConnect_->setTitleColor(Qt::white);
    buttonConnect_->setTitleColor(IOUtilities::whiteColorWithAlpha(0.5), kit::Control::Highlighted);
    buttonConnect_->titleLabel()->setFont(KVXUtilities::lightFontWithSize(m.connectFont));
    buttonConnect_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    buttonConnect_->titleLabel()->setMinimumScaleFactor(0.5);
    buttonConnect_->setTitleEdgeInsets(QMarginsF(8, 0, 8, 0));
    buttonConnect_->addTarget(this, [this](kit::Control *) { onConnectButtonTap(); }, kit::Control::TouchUpInside);
    viewTopSection_->addSubview(buttonConnect_);

    // The dividing line takes the section's last point of height, inside its frame, so the table
    // can begin directly below without covering it.
    auto *line = new kit::View(QRectF(0, m.topSection - 1, width, 1));
    line->setBackgroundColor(SettingsTitleBar::separatorColor());
    viewTopSection_->addSubview(line);
}

void SettingsViewController::loadTable()
{
    const QSizeF screen = view()->bounds().size();
    const double top = viewTopSection_->frame().bottom();
    // The list gets whatever height remains: on a regular phone it starts at 44 + 104 = 148,
    // leaving 420 of a 568-high screen.
    tableViewContent_ = new kit::TableView(QRectF(0, top, screen.width(), screen.height() - top), kit::TableView::Style::Grouped);
    tableViewContent_->setBackgroundColor(Qt::transparent);
    tableViewContent_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    tableViewContent_->registerClass(QStringLiteral("SettingsCell"), [](const QString &identifier) { return new Cell(identifier); });
    view()->addSubview(tableViewContent_);
}
