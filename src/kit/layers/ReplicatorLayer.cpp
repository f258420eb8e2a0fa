/*
 * Holds the settings for repeating sublayers and works out the area that all the copies cover. The
 * count and alpha offset are not LayerState fields, so their setters report the change through
 * contentChanged() themselves.
 */
#include "kit/layers/ReplicatorLayer.h"

#include "kit/render/LayerPainter.h"

namespace kit {

void ReplicatorLayer::setInstanceCount(int count)
{
    instanceCount_ = std::max(0, count);
    contentChanged();
}

void ReplicatorLayer::setInstanceAlphaOffset(double offset)
{
    alphaOffset_ = offset;
    contentChanged();
}

QRectF ReplicatorLayer::contentExtent(const LayerState &state) const
{
    QRectF one;
    for (const Layer *sub : sublayers()) {
        const LayerState &s = sub->presentation();
        if (!s.hidden)
            one |= sub->toSuperlayer(s, true).mapRect(LayerPainter::visualRect(*sub, s));
    }
    QRectF all = state.bounds;
    // No visible sublayer has any size, so there is nothing to repeat.
    if (one.isNull())
        return all;
    const QPointF anchor = state.anchorInBounds();
    const QTransform step = QTransform::fromTranslate(-anchor.x(), -anchor.y()) * state.instanceTransform
        * QTransform::fromTranslate(anchor.x(), anchor.y());
    QTransform instance;
    for (int i = 0; i < instanceCount_; ++i) {
        all |= instance.mapRect(one);
        // Copy i is placed by the step applied i times, the first by identity. A step of 20 to the
        // right with 3 copies of a rect spanning x 0 to 10 covers 0 to 50.
        instance = instance * step;
    }
    return all;
}

} // namespace kit
