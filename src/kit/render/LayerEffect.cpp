#include "kit/render/LayerEffect.h"

#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"
#include "kit/render/LayerItem.h"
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

void LayerEffect::refresh() { updateBoundingRect(); }

void LayerEffect::forget()
{
    composed_ = QImage();
    update();
}

bool LayerEffect::reusable(const QTransform &toDevice, const QRect &visible, QPoint *shift) const
{
    if (composed_.isNull() || layer_.drawGeneration_ != generation_)
        return false;
    if (toDevice == sourceTransform_ && visible == visibleRect_)
        return true;
    // Moved: only a picture of the whole group can stand for it elsewhere.
    if (!composedWhole_)
        return false;
    if (toDevice.m11() != sourceTransform_.m11() || toDevice.m12() != sourceTransform_.m12() || toDevice.m21() != sourceTransform_.m21()
        || toDevice.m22() != sourceTransform_.m22() || toDevice.m13() != sourceTransform_.m13() || toDevice.m23() != sourceTransform_.m23()
        || toDevice.m33() != sourceTransform_.m33())
        return false;
    // Only a move by whole pixels draws the same pixels; a fraction of one draws new ones.
    const double dx = toDevice.dx() - sourceTransform_.dx();
    const double dy = toDevice.dy() - sourceTransform_.dy();
    constexpr double kExact = 1e-6;
    if (std::abs(dx - std::round(dx)) > kExact || std::abs(dy - std::round(dy)) > kExact)
        return false;
    *shift = QPoint(int(std::lround(dx)), int(std::lround(dy)));
    return true;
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

void LayerEffect::replaceChildren()
{
    // A changed transform is what makes Qt work a child's place out again (and its children's).
    for (QGraphicsItem *child : layer_.item_->childItems()) {
        const QTransform transform = child->transform();
        child->setTransform(QTransform::fromTranslate(1, 0) * transform);
        child->setTransform(transform);
    }
}

void LayerEffect::draw(QPainter *painter)
{
    const QTransform toDevice = painter->worldTransform();
    // Qt keeps every item's place in the scene and works the group's children's places out again
    // only when it draws them after the group moved. A frame that shows a moved group from a kept
    // picture (ours below, or Qt's own source picture, which it only shifts) or not at all leaves
    // them at the old place, and there they would show once drawn again (when the group is
    // composed anew, or drawn directly once it is no group any more). A group drawn for the first
    // time had its children drawn by themselves, in place, just before.
    if (lastDrawn_ != toDevice) {
        if (lastDrawn_)
            replaceChildren();
        lastDrawn_ = toDevice;
    }
    // A group scaled far beyond the screen (a zoom into one point) is drawn only where it can show;
    // the whole of it would need a picture many times the screen's size.
    QRect whole;
    QRect visible = visibleDeviceRect(*painter, &whole);
    if (visible.isEmpty())
        return;
    // Nothing below this layer changed and it only moved by whole pixels, or faded: the composed
    // picture stands, moved along.
    QPoint shift;
    if (!reusable(toDevice, visible, &shift)) {
        shift = QPoint();
        QImage source;
        QPoint offset;
        clippedSource_ = qint64(whole.width()) * whole.height() > 4 * qint64(visible.width()) * visible.height();
        if (!clippedSource_) {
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
        LayerState opaque = layer_.presentation();
        opaque.opacity = 1; // opacity is applied when the composed picture is drawn
        if (!opaque.hasVisibleShadow() && !layer_.mask()) {
            // A group only for its opacity: the composition would copy the source as it is.
            composed_ = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        } else {
            composed_ = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
            composed_.fill(Qt::transparent);
            QPainter composer(&composed_);
            LayerPainter::composite(composer, source, QPoint(), layer_, opaque,
                                    toDevice * QTransform::fromTranslate(-offset.x(), -offset.y()));
            composer.end();
        }
        generation_ = layer_.drawGeneration_;
        sourceTransform_ = toDevice;
        visibleRect_ = visible;
        offset_ = offset;
        // The group lay inside the device with room to spare: nothing of it was cut off.
        const QRect device = painter->device() ? QRect(0, 0, painter->device()->width(), painter->device()->height()) : QRect();
        composedWhole_ = !clippedSource_ && device.adjusted(1, 1, -1, -1).contains(QRect(offset, composed_.size()));
        ++compositions_;
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * layer_.presentation().opacity);
    painter->drawImage(offset_ + shift, composed_);
    painter->restore();
}

} // namespace kit
