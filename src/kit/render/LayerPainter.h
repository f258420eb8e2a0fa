#pragma once

#include <QImage>
#include <QPoint>
#include <QRectF>

class QPainter;

namespace kit {

class Layer;
struct LayerState;

// The drawing shared by the scene items and by direct rendering of a layer tree (masks,
// replicated instances, images of one view).
class LayerPainter
{
public:
    // Background, contents image, the kind's own drawing and the border, in layer coordinates.
    static void paintContent(QPainter &painter, const Layer &layer, const LayerState &state);
    // The same; `clip` false draws the contents picture and the kind's drawing unclipped (for a
    // layer known to draw inside its bounds).
    static void paintContent(QPainter &painter, const Layer &layer, const LayerState &state, bool clip);
    // Where the contents picture is drawn, in layer coordinates (null without one).
    static QRectF contentsRect(const Layer &layer, const LayerState &state);
    // The layer and its sublayers, the painter being in the superlayer's coordinates.
    static void paintTree(QPainter &painter, const Layer &layer);
    // The sublayers (every instance, for a replicator), the painter in the layer's coordinates.
    static void paintSublayers(QPainter &painter, const Layer &layer, const LayerState &state);
    // Draws `source` (the layer and its sublayers, in device pixels at `offset`) with shadow,
    // mask and opacity; the painter is in device pixels, `toDevice` maps layer to device. The mask
    // cuts `source` itself. `ontoClear`: the painter's device is transparent where the group goes
    // (a group's own picture), so shadow and group are drawn onto it straight.
    static void composite(QPainter &painter, QImage &source, QPoint offset, const Layer &layer, const LayerState &state,
                          const QTransform &toDevice, bool ontoClear = false);
    // Whether the layer must be drawn as a group (shadow, mask, opacity over sublayers).
    static bool needsGroup(const Layer &layer, const LayerState &state);
    // `rect` grown by the reach of the shadow, its offset and blur multiplied by `zoom`.
    static QRectF withShadow(const QRectF &rect, const LayerState &state, double zoom = 1);
    // Everything the layer and its sublayers draw, in its own coordinates.
    static QRectF visualRect(const Layer &layer, const LayerState &state);
};

} // namespace kit
