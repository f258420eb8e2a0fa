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

QRect LayerEffect::visibleDeviceRect(const QPainter &painter, QRect *whole) const
{
    const QTransform toDevice = painter.worldTransform();
    QRect rect = toDevice.mapRect(boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates))).toAlignedRect();
    *whole = rect;
    if (const QPaintDevice *device = painter.device())
        rect &= QRect(0, 0, device->width(), device->height());
    if (painter.hasClipping())
        rect &= toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect();
    return rect;
}

void LayerEffect::draw(QPainter *painter)
{
    const QTransform toDevice = painter->worldTransform();
    // A group scaled far beyond the screen (a zoom into one point) is drawn only where it can show;
    // the whole of it would need a picture many times the screen's size.
    QRect whole;
    QRect visible = visibleDeviceRect(*painter, &whole);
    if (visible.isEmpty())
        return;
    // Nothing below this layer changed and it is drawn the same way: the composed picture stands.
    if (composed_.isNull() || layer_.drawGeneration_ != generation_ || toDevice != sourceTransform_ || visible != visibleRect_) {
        QImage source;
        QPoint offset;
        if (qint64(whole.width()) * whole.height() <= 4 * qint64(visible.width()) * visible.height()) {
            // The usual case: the whole group, as Qt draws it.
            const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
            if (pixmap.isNull())
                return;
            source = pixmap.toImage();
        } else {
            source = QImage(visible.size(), QImage::Format_ARGB32_Premultiplied);
            source.fill(Qt::transparent);
            QPainter sourcePainter(&source);
            sourcePainter.setRenderHints(painter->renderHints());
            sourcePainter.setWorldTransform(toDevice * QTransform::fromTranslate(-visible.x(), -visible.y()));
            drawSource(&sourcePainter);
            offset = visible.topLeft();
        }
        composed_ = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        composed_.fill(Qt::transparent);
        QPainter composer(&composed_);
        LayerState opaque = layer_.presentation();
        opaque.opacity = 1; // opacity is applied when the composed picture is drawn
        LayerPainter::composite(composer, source, QPoint(), layer_, opaque,
                                toDevice * QTransform::fromTranslate(-offset.x(), -offset.y()));
        composer.end();
        generation_ = layer_.drawGeneration_;
        sourceTransform_ = toDevice;
        visibleRect_ = visible;
        offset_ = offset;
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * layer_.presentation().opacity);
    painter->drawImage(offset_, composed_);
    painter->restore();
}

} // namespace kit
