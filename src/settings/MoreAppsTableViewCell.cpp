/*
 * Draws one row for another app, with its icon, its name and a button that leads to it. The
 * constructor builds and places the views once from the screen width and the row height;
 * setAppInfo() then refills them for each app the row shows, so a reused row needs no new layout.
 * A tap on the button passes the app's id to the delegate together with the spinner and the
 * button, and the delegate does the rest.
 */
#include "settings/MoreAppsTableViewCell.h"

#include "store/AppInfo.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"

MoreAppsTableViewCell::MoreAppsTableViewCell(const QString &reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier)
{
    const bool pad = IOUtilitiesGlobals::isPad();
    const double width = kit::Device::screenSize().width();
    const double height = rowHeight();
    setFrame(QRectF(0, 0, width, height));
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    // The row draws its own name: the built-in title slot stays empty.
    setTextLabel(nullptr);
    kit::View *content = contentView();
    content->setFrame(QRectF(0, 0, width, height));

    const double inset = pad ? 30 : 14;
    // The icon is a square with equal space above and below: a height of 100 less 30 gives 70,
    // placed at y 15; a height of 80 less 24 gives 56, at y 12.
    const double icon = height - (pad ? 30 : 24);
    imageViewIcon_ = new kit::ImageView(QRectF(inset, (height - icon) / 2, icon, icon));
    imageViewIcon_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    content->addSubview(imageViewIcon_);

    const QSizeF button = pad ? QSizeF(120, 44) : QSizeF(80, 32);
    // Placed from the right edge: on a screen 320 wide with inset 14 and a button 80 wide, x is
    // 320 - 14 - 80 = 226.
    buttonRedirect_ = new kit::Button(QRectF(QPointF(width - inset - button.width(), (height - button.height()) / 2), button));
    buttonRedirect_->setTitleColor(Qt::white);
    buttonRedirect_->setTitleColor(QColor(255, 255, 255, 140), kit::Control::Highlighted);
    buttonRedirect_->titleLabel()->setFont(KVXUtilities::regularFontWithSize(pad ? 20 : 15));
    buttonRedirect_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    buttonRedirect_->titleLabel()->setMinimumScaleFactor(0.5);
    buttonRedirect_->setTitleEdgeInsets(QMarginsF(6, 0, 6, 0));
    kit::Layer *layer = buttonRedirect_->layer();
    layer->setBackgroundColor(buttonColor());
    layer->setCornerRadius(4);
    layer->setShadowColor(Qt::black);
    layer->setShadowOffset(QSizeF(0, 0.5));
    layer->setShadowRadius(0.5);
    layer->setShadowOpacity(0.3);
    // Connected once here and not in setAppInfo(), where each reuse would add another handler and
    // a single tap would fire several times.
    buttonRedirect_->addTarget(this, [this](kit::Control *) { onRedirectClick(); }, kit::Control::TouchUpInside);
    content->addSubview(buttonRedirect_);

    activityIndicatorLoading_ = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::White);
    // Needs the button's final frame, so that the spinner sits on the middle of the button.
    activityIndicatorLoading_->setCenter(buttonRedirect_->center());
    content->addSubview(activityIndicatorLoading_);

    // The name takes what is left between icon and button, one inset from each. With inset 14,
    // icon 56 and the button at 226 it starts at 84 and is 226 - 14 - 84 = 128 wide; longer names
    // shrink to at most half size.
    const double textLeft = imageViewIcon_->frame().right() + inset;
    labelAppName_ = new kit::Label(QRectF(textLeft, 0, buttonRedirect_->frame().left() - inset - textLeft, height));
    labelAppName_->setTextColor(Qt::white);
    labelAppName_->setFont(KVXUtilities::regularFontWithSize(pad ? 24 : 18));
    labelAppName_->setAdjustsFontSizeToFitWidth(true);
    labelAppName_->setMinimumScaleFactor(0.5);
    content->addSubview(labelAppName_);
}

MoreAppsTableViewCell::~MoreAppsTableViewCell() = default;

double MoreAppsTableViewCell::rowHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(100, 80); }

// Sets image, name and id every time, even for a language without info, which gets an empty icon
// and name; otherwise a reused row would keep those of the previous app.
void MoreAppsTableViewCell::setAppInfo(const AppInfo &appInfo)
{
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(appInfo.language());
    imageViewIcon_->setImage(info ? kit::Image::named(info->countryAppIconName) : kit::Image());
    labelAppName_->setText(info ? MultiLang::localizedStringForKey(info->languageNameKey) : QString());
    appId_ = appInfo.appId();

    IOUtilities::setRoundedWithRadius(imageViewIcon_, IOUtilitiesGlobals::getValueByDeviceForPad(17, 13));
    // ScaleAspectFill can draw beyond the frame, so clipping is needed to hold the image inside
    // the rounded corners.
    imageViewIcon_->setClipsToBounds(true);
    buttonRedirect_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("FREE_BUTTON")));
    setBackgroundColor(Qt::transparent);
    KVXUtilities::setRegularFont(labelAppName_);
    KVXUtilities::setRegularFont(buttonRedirect_->titleLabel());
}

// Does nothing without a delegate. The row neither starts the spinner nor changes the button
// itself; it hands both over so that the delegate can show progress on the tapped row.
void MoreAppsTableViewCell::onRedirectClick()
{
    if (delegate_)
        delegate_->onApplicationRedirect(QString::number(appId_), activityIndicatorLoading_, buttonRedirect_);
}
