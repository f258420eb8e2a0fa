/*
 * Shows a round, half-transparent dot with a faint chatbot icon, and hands a tap on to the
 * delegate if one is set. loadView picks the icon by chatBotId_, so a later id change leaves the
 * picture as it was.
 */
#include "home/PaginationDotView.h"

#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/images/ImageView.h"

double PaginationDotView::getSize()
{
    return IOUtilitiesGlobals::getValueByDeviceForPhone(20);
}

PaginationDotView::PaginationDotView()
    : kit::View(QRectF(0, 0, getSize(), getSize()))
{
}

void PaginationDotView::loadView()
{
    setBackgroundColor(QColor(0, 0, 0, 128));
    IOUtilities::setRounded(this);
    IOUtilities::setTapAction(this, [this](kit::GestureRecognizer &) { onDotTap(); });
    iconImageView_ = new kit::ImageView(QRectF(QPointF(0, 0), bounds().size()));
    iconImageView_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("chat_bot_icon_%1").arg(chatBotId_))));
    iconImageView_->setAlpha(0.2);
    addSubview(iconImageView_);
}

void PaginationDotView::setScale(double scale)
{
    setTransform(QTransform::fromScale(scale, scale));
}

// Does nothing before loadView, which then starts the icon at 0.2.
void PaginationDotView::setIconAlpha(double alpha)
{
    if (iconImageView_)
        iconImageView_->setAlpha(alpha);
}

void PaginationDotView::onDotTap()
{
    if (delegate_)
        delegate_->didTapPaginationDotView(this);
}
