#include "kit/render/LayerEffect.h"

#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"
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
    composed_ = QImage();
    updateBoundingRect();
}

void LayerEffect::draw(QPainter *painter)
{
    const QTransform toDevice = painter->worldTransform();
    // Nothing below this layer changed and it is drawn the same way: the composed picture stands.
    if (composed_.isNull() || layer_.drawGeneration_ != generation_ || toDevice != sourceTransform_) {
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (source.isNull())
            return;
        composed_ = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        composed_.fill(Qt::transparent);
        QPainter composer(&composed_);
        LayerState opaque = layer_.presentation();
        opaque.opacity = 1; // opacity is applied when the composed picture is drawn
        LayerPainter::composite(composer, source.toImage(), QPoint(), layer_, opaque,
                                toDevice * QTransform::fromTranslate(-offset.x(), -offset.y()));
        composer.end();
        generation_ = layer_.drawGeneration_;
        sourceTransform_ = toDevice;
        offset_ = offset;
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * layer_.presentation().opacity);
    painter->drawImage(offset_, composed_);
    painter->restore();
}

} // namespace kit
