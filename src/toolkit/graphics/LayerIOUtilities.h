#pragma once

#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <optional>

// Layer constructors, opacity fades and outlines. Main thread only.
namespace IOUtilities {

// A new layer of the class asked for whose top-left corner is at `position`: anchor point (0, 0),
// bounds of `size` at the origin (kit draws every layer at the screen's scale). The caller adds it
// to a superlayer.
template <class L = kit::Layer>
L *layerAtPosition(const QPointF &position, const QSizeF &size = QSizeF(0, 0))
{
    auto *layer = new L();
    layer->setAnchorPoint(QPointF(0, 0));
    layer->setPosition(position);
    layer->setBounds(QRectF(QPointF(), size));
    return layer;
}

template <class L = kit::Layer>
L *layerWithSize(const QSizeF &size)
{
    return layerAtPosition<L>(QPointF(0, 0), size);
}

// A 0.3 s "opacity" animation (key "opacity") from 0 to 1 (fromHidden) or 1 to 0; the layer's
// opacity is set to the end value.
void fadeFromHidden(kit::Layer *layer, bool fromHidden);
void fadeIn(kit::Layer *layer);
void fadeOut(kit::Layer *layer);

// A 1-point border for laying out; red unless said, the colour's own alpha unless one is given.
void outline(kit::Layer *layer);
void outlineWithColor(kit::Layer *layer, const QColor &colour, std::optional<double> alpha = {});

} // namespace IOUtilities
