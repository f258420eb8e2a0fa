/*
 * Merges a circle and a full-width band into one outline that both clips the view and answers its
 * hit tests, so touches match what is visible.
 */
#include "conversations/ConversationControlsBarView.h"

#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/layers/ShapeLayer.h"

double ConversationControlsBarView::bumpDiameter() { return IOUtilitiesGlobals::getValueByDeviceForPad(146, 92); }

double ConversationControlsBarView::stripHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(104, 65); }

ConversationControlsBarView::ConversationControlsBarView(const QRectF &frame)
    : kit::View(frame)
{
    // Measured only here, so the frame passed in must already have its final size.
    const QRectF box = bounds();
    const double diameter = bumpDiameter();
    const double strip = stripHeight();
    QPainterPath bump;
    // Centred horizontally: a width of 400 and a diameter of 92 give x = 154.
    bump.addEllipse(QRectF((box.width() - diameter) / 2, 0, diameter, diameter));
    QPainterPath band;
    band.addRect(QRectF(0, box.height() - strip, box.width(), strip));
    // A real union is needed: under QPainterPath's default odd-even fill, merely adding both
    // shapes to one path would leave their overlap as a hole.
    maskPath_ = bump.united(band);

    maskLayer_ = new kit::ShapeLayer;
    maskLayer_->setFrame(box);
    maskLayer_->setFillColor(Qt::white);
    maskLayer_->setPath(maskPath_);
    layer()->setMask(maskLayer_);
}
