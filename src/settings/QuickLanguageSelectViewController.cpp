#include "settings/QuickLanguageSelectViewController.h"

#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

QuickLanguageSelectViewController::QuickLanguageSelectViewController() = default;
QuickLanguageSelectViewController::~QuickLanguageSelectViewController() = default;

void QuickLanguageSelectViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    auto *view = new kit::View(QRectF(QPointF(), screen));
    view->setBackgroundColor(QColor(0, 0, 0, 150));
    IOUtilities::setTapAction(view, [this](kit::GestureRecognizer &) { hide(); });

    const double width = IOUtilitiesGlobals::getValueByDeviceForPad(360, 260);
    const double flag = IOUtilitiesGlobals::getValueByDeviceForPad(96, 64);
    const double height = flag + IOUtilitiesGlobals::getValueByDeviceForPad(110, 84);
    auto *panel = new kit::View(QRectF((screen.width() - width) / 2, (screen.height() - height) / 2, width, height));
    panel->setBackgroundColor(QColor(40, 34, 44, 235));
    panel->layer()->setCornerRadius(6);
    view->addSubview(panel);
    panel_ = panel;

    auto *image = new kit::ImageView(QRectF((width - flag) / 2, 24, flag, flag));
    image->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    image->layer()->setCornerRadius(flag / 2);
    image->layer()->setBorderWidth(1);
    image->layer()->setBorderColor(Qt::white);
    panel->addSubview(image);
    imageViewTargetFlag_ = image;

    auto *name = new kit::Label(QRectF(10, 24 + flag + 16, width - 20, 30));
    name->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 18)));
    name->setTextColor(Qt::white);
    name->setTextAlignment(kit::TextAlignment::Center);
    name->setAdjustsFontSizeToFitWidth(true);
    panel->addSubview(name);
    labelTargetLanguage_ = name;
    setView(view);
    updateTargetLanguage();
}

void QuickLanguageSelectViewController::updateTargetLanguage()
{
    const auto info = Util::getInfoForTargetLanguage();
    // A language without a flag leaves the picture empty.
    imageViewTargetFlag_->setImage(info ? kit::Image::named(info->countryFlagImageName) : kit::Image());
    labelTargetLanguage_->setText(info ? MultiLang::localizedStringForKey(info->languageNameKey) : QString());
}

void QuickLanguageSelectViewController::show()
{
    kit::View *v = view();
    updateTargetLanguage();
    kit::View::animateWithDuration(kFadeDuration, [v] { v->setAlpha(1); });
}

void QuickLanguageSelectViewController::hide()
{
    kit::View *v = view();
    kit::View::animateWithDuration(kFadeDuration, [v] { v->setAlpha(0); });
}
