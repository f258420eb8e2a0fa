/*
 * Builds a round badge from two stacked subviews, a coloured disc and a smaller check-mark image,
 * and animates its scale and alpha. The constructor makes both and leaves the badge invisible
 * until animateAppear is called.
 */
#include "toolkit/controls/CheckButtonView.h"

#include "store/Util.h"
#include "toolkit/foundation/CGGeometryIOUtilities.h"
#include "toolkit/controls/ImageViewIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

CheckButtonView::CheckButtonView(double size, double borderWidth, const QColor &colour)
    : kit::View(QRectF(0, 0, size + borderWidth, size + borderWidth)), buttonSize_(size), borderSize_(borderWidth), borderColor_(colour)
{
    commonInit();
}

void CheckButtonView::commonInit()
{
    // The disc goes in first so that the image covers its middle and only the rim shows. With size
    // 24 and border 4 the disc is 28 wide and the image starts at 2, leaving a ring of 2.
    makeBorder();
    makeImageView();
    setAlpha(0);
}

void CheckButtonView::makeBorder()
{
    const double side = buttonSize_ + borderSize_;
    border_ = new kit::View(QRectF(0, 0, side, side));
    border_->setBackgroundColor(borderColor_);
    IOUtilities::setRounded(border_);
    addSubview(border_);
}

void CheckButtonView::makeImageView()
{
    const QRectF frame = CGRectCenterInSize(bounds().size(), QSizeF(buttonSize_, buttonSize_));
    imageView_ = IOUtilities::imageViewWithImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("connected-checkmark"))), frame);
    IOUtilities::setRounded(imageView_);
    addSubview(imageView_);
}

void CheckButtonView::animateAppear(bool appear, double duration)
{
    // Hiding also starts from a tenth and grows while it fades out. The alpha is not reset first,
    // so a badge already visible just replays the growth.
    setTransform(QTransform::fromScale(0.1, 0.1));
    kit::View::animateWithDuration(duration, 0, kit::AnimationOption::CurveEaseOut, [this, appear] {
        setTransform(QTransform());
        setAlpha(appear ? 1 : 0);
    });
}

void CheckButtonView::setBorderColor(const QColor &colour)
{
    borderColor_ = colour;
    if (border_)
        border_->setBackgroundColor(colour);
}
