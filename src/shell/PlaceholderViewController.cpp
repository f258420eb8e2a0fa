/*
 * Puts a bar with a title and a close button over the placeholder scene when the view is loaded.
 * The title's text is looked up from its key at that point, and a press on the button goes through
 * the virtual closeTapped(), so a subclass can add its own steps before the dismissal.
 */
#include "shell/PlaceholderViewController.h"

#include "shell/PlaceholderView.h"
#include "store/MultiLang.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/text/Label.h"

PlaceholderViewController::PlaceholderViewController(const QString &titleKey) : titleKey_(titleKey) {}

void PlaceholderViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    auto *view = new PlaceholderView(QRectF(QPointF(), screen));

    auto *bar = new kit::View(QRectF(0, 0, screen.width(), 64));
    bar->setBackgroundColor(QColor(0, 0, 0, 90));
    view->addSubview(bar);

    // The 56 points at each side clear the button, which ends at 8 + 44 = 52, and keep the title
    // centred on the screen.
    titleLabel_ = new kit::Label(QRectF(56, 20, screen.width() - 112, 44));
    titleLabel_->setTextColor(Qt::white);
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    titleLabel_->setFont(KVXUtilities::fontWithStyle(8, 17)); // medium
    titleLabel_->setText(MultiLang::localizedStringForKey(titleKey_));
    bar->addSubview(titleLabel_);

    closeButton_ = new kit::Button(QRectF(8, 20, 44, 44));
    closeButton_->setTitle(QStringLiteral("\u2715"));
    closeButton_->setTitleColor(Qt::white);
    closeButton_->addTarget(this, [this](kit::Control *) { closeTapped(); }, kit::Control::TouchUpInside);
    closeButton_->setHidden(!showsCloseButton_);
    bar->addSubview(closeButton_);

    setView(view);
}

void PlaceholderViewController::closeTapped() { dismissViewController(true); }

void PlaceholderViewController::setTitleKey(const QString &key)
{
    titleKey_ = key;
    // Before loadView() there is no label; the stored key is enough, since loadView() looks it up.
    if (titleLabel_)
        titleLabel_->setText(MultiLang::localizedStringForKey(key));
}
