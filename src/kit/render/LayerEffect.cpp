#include "kit/render/LayerEffect.h"

#include "kit/Device.h"
#include "kit/Layer.h"
#include "kit/render/LayerPainter.h"

#include <QPainter>
#include <cmath>

namespace kit {

QRectF LayerEffect::boundingRectFor(const QRectF &rect) const
{
    // Qt asks with item coordinates for the scene and with device pixels when padding the source
    // picture; the reach is sized for the larger of the two (the device scale and any zoom above).
    const double zoom = Device::scale() * std::max(1.0, std::sqrt(std::abs(layer_.transformTo(nullptr).determinant())));
    return LayerPainter::withShadow(rect, layer_.presentation(), zoom);
}

void LayerEffect::refresh()
{
    sourceKey_ = 0;
    updateBoundingRect();
}

void LayerEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    const QTransform toDevice = painter->worldTransform();
    // An unchanged source under an unchanged transform composes to the same picture: keep it.
    if (source.cacheKey() != sourceKey_ || toDevice != sourceTransform_) {
        composed_ = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        composed_.fill(Qt::transparent);
        QPainter composer(&composed_);
        LayerState opaque = layer_.presentation();
        opaque.opacity = 1; // opacity is applied when the composed picture is drawn
        LayerPainter::composite(composer, source.toImage(), QPoint(), layer_, opaque,
                                toDevice * QTransform::fromTranslate(-offset.x(), -offset.y()));
        composer.end();
        sourceKey_ = source.cacheKey();
        sourceTransform_ = toDevice;
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * layer_.presentation().opacity);
    painter->drawImage(offset, composed_);
    painter->restore();
}

} // namespace kit
