#include "kit/render/LayerItem.h"

#include "kit/layers/Layer.h"
#include "kit/render/LayerEffect.h"
#include "kit/render/LayerPainter.h"

#include <QPainter>

namespace kit {

LayerItem::LayerItem(Layer &layer) : layer_(layer)
{
    // Hit testing walks the view tree, never the scene.
    setAcceptedMouseButtons(Qt::NoButton);
}

QPainterPath LayerItem::shape() const { return shape_; }

void LayerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LayerState &state = layer_.presentation();
    LayerPainter::paintContent(*painter, layer_, state);
    if (layer_.drawsSublayers()) {
        painter->save();
        if (state.masksToBounds)
            painter->setClipPath(state.outline(), Qt::IntersectClip);
        LayerPainter::paintSublayers(*painter, layer_, state);
        painter->restore();
    }
}

void LayerItem::sync()
{
    const LayerState &state = layer_.presentation();
    const QRectF extent = layer_.contentExtent(state);
    if (extent != rect_) {
        prepareGeometryChange();
        rect_ = extent;
    }
    shape_ = state.masksToBounds ? state.outline() : QPainterPath();
    if (!state.masksToBounds)
        shape_.addRect(rect_);
    setTransform(layer_.toSuperlayer(state, true));
    setVisible(!state.hidden);
    setFlag(ItemClipsChildrenToShape, state.masksToBounds);
    syncOrder();
    const bool group = LayerPainter::needsGroup(layer_, state);
    if (group && !effect_) {
        effect_ = new LayerEffect(layer_);
        setGraphicsEffect(effect_);
    } else if (!group && effect_) {
        setGraphicsEffect(nullptr); // deletes the effect
        effect_ = nullptr;
    }
    setOpacity(effect_ ? 1.0 : state.opacity);
    if (effect_)
        effect_->refresh();
    update();
}

void LayerItem::syncOrder()
{
    // z position orders siblings first; their order in the superlayer breaks ties.
    setZValue(layer_.presentation().zPosition * 1e6 + layer_.orderIndex_);
}

} // namespace kit
