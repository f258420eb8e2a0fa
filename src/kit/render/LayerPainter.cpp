/*
 * Draws a layer tree recursively with a QPainter, reading each layer's presentation values and
 * keeping nothing between calls. paintTree enters the layer's coordinates and then either draws
 * straight onto the painter or, where needsGroup asks for it, into an image of its own that
 * composite puts back with shadow, mask and opacity. Both ways run through paintSelf, which draws
 * the layer's own content and then its sublayers, each of them by paintTree again. The group image
 * is sized by visualRect, so whatever that rectangle leaves out is cut off.
 */
#include "kit/render/LayerPainter.h"

#include "kit/layers/Layer.h"
#include "kit/layers/ReplicatorLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// Qt's own fast gaussian-like blur (exported by QtWidgets, used by its drop-shadow effect).
Q_DECL_IMPORT void qt_blurImage(QImage &blurImage, qreal radius, bool quality, int transposed = 0);

namespace kit {

namespace {

// Sizes the picture first and then places it on each axis. A 100x50 image in 200x200 bounds
// becomes 200x100 at y 50 with ResizeAspect, and 400x200 at x -100 with ResizeAspectFill.
// Gravities that don't resize keep the image's own size.
QRectF placeContents(const QSizeF &image, const QRectF &bounds, ContentsGravity gravity)
{
    if (image.isEmpty())
        return {};
    QSizeF size = image;
    switch (gravity) {
    case ContentsGravity::Resize: return bounds;
    case ContentsGravity::ResizeAspect: size = image.scaled(bounds.size(), Qt::KeepAspectRatio); break;
    case ContentsGravity::ResizeAspectFill: size = image.scaled(bounds.size(), Qt::KeepAspectRatioByExpanding); break;
    default: break;
    }
    // Centred unless the gravity names an edge. The start is negative for a picture larger than
    // the bounds, which then sticks out equally on both sides.
    double x = bounds.x() + (bounds.width() - size.width()) / 2;
    double y = bounds.y() + (bounds.height() - size.height()) / 2;
    switch (gravity) {
    case ContentsGravity::Left: case ContentsGravity::TopLeft: case ContentsGravity::BottomLeft: x = bounds.left(); break;
    case ContentsGravity::Right: case ContentsGravity::TopRight: case ContentsGravity::BottomRight: x = bounds.right() - size.width(); break;
    default: break;
    }
    // A switch of its own, because a corner gravity fixes both axes.
    switch (gravity) {
    case ContentsGravity::Top: case ContentsGravity::TopLeft: case ContentsGravity::TopRight: y = bounds.top(); break;
    case ContentsGravity::Bottom: case ContentsGravity::BottomLeft: case ContentsGravity::BottomRight: y = bounds.bottom() - size.height(); break;
    default: break;
    }
    return {QPointF(x, y), size};
}

// Sublayers in drawing order: z position first, then their order in the superlayer.
std::vector<const Layer *> drawingOrder(const Layer &layer)
{
    std::vector<const Layer *> order(layer.sublayers().begin(), layer.sublayers().end());
    // The sort must be stable: sublayers of equal z position keep their superlayer order.
    std::stable_sort(order.begin(), order.end(), [](const Layer *a, const Layer *b) {
        return a->presentation().zPosition < b->presentation().zPosition;
    });
    return order;
}

// The determinant is the factor by which areas grow, so its root is a mean length scale: 2 by 8
// gives 4. The absolute value keeps mirrored transforms valid.
double scaleOf(const QTransform &t) { return std::sqrt(std::abs(t.determinant())); }

void paintSelf(QPainter &painter, const Layer &layer, const LayerState &state)
{
    LayerPainter::paintContent(painter, layer, state);
    painter.save();
    // Limits the sublayers only, since paintContent clips for itself. The border is already drawn
    // by then, so sublayers lie over it.
    if (state.masksToBounds)
        painter.setClipPath(state.outline(), Qt::IntersectClip);
    LayerPainter::paintSublayers(painter, layer, state);
    painter.restore();
}

} // namespace

void LayerPainter::paintContent(QPainter &painter, const Layer &layer, const LayerState &state)
{
    paintContent(painter, layer, state, state.masksToBounds);
}

QRectF LayerPainter::contentsRect(const Layer &layer, const LayerState &state)
{
    return state.contents.isNull() ? QRectF() : placeContents(state.contents.deviceIndependentSize(), state.bounds, layer.gravity_);
}

void LayerPainter::paintContent(QPainter &painter, const Layer &layer, const LayerState &state, bool clip)
{
    if (state.backgroundColor.isValid() && state.backgroundColor.alpha() > 0) {
        if (state.cornerRadius > 0)
            painter.fillPath(state.outline(), state.backgroundColor);
        else
            painter.fillRect(state.bounds, state.backgroundColor); // far cheaper than a path
    }
    // The clip spans the contents picture and the kind's own drawing, and is lifted before the
    // border is stroked.
    if (clip) {
        painter.save();
        if (state.cornerRadius > 0)
            painter.setClipPath(state.outline(), Qt::IntersectClip);
        else
            painter.setClipRect(state.bounds, Qt::IntersectClip);
    }
    if (!state.contents.isNull())
        painter.drawImage(contentsRect(layer, state), state.contents);
    layer.drawContent(painter, state);
    if (clip)
        painter.restore();
    if (state.borderWidth > 0 && state.borderColor.isValid() && state.borderColor.alpha() > 0) {
        // The border lies inside the bounds, as on the phone platform.
        const double inset = state.borderWidth / 2;
        // A pen is centred on its path, so the path moves in by half the width: a border of 4 on
        // bounds 0 to 100 runs along 2 to 98 and covers 0 to 4 and 96 to 100. The radius shrinks
        // by the same 2 to keep the outer corner round as given.
        const QRectF edge = state.bounds.adjusted(inset, inset, -inset, -inset);
        const double radius = std::max(0.0, state.cornerRadius - inset);
        painter.save();
        painter.setPen(QPen(state.borderColor, state.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(edge, radius, radius);
        painter.restore();
    }
}

void LayerPainter::paintSublayers(QPainter &painter, const Layer &layer, const LayerState &state)
{
    const auto order = drawingOrder(layer);
    const auto *replicator = dynamic_cast<const ReplicatorLayer *>(&layer);
    if (!replicator) {
        for (const Layer *sub : order)
            paintTree(painter, *sub);
        return;
    }
    // Each instance is the previous one moved by the instance transform about the anchor point.
    const QPointF anchor = state.anchorInBounds();
    // Qt applies the left factor first: the anchor goes to the origin, the instance transform acts
    // there, and the anchor goes back.
    const QTransform step = QTransform::fromTranslate(-anchor.x(), -anchor.y()) * state.instanceTransform
        * QTransform::fromTranslate(anchor.x(), anchor.y());
    QTransform instance;
    // setOpacity replaces the painter's value instead of multiplying it, so the opacity inherited
    // from above is kept here and multiplied in for each instance.
    const double baseOpacity = painter.opacity();
    for (int i = 0; i < replicator->instanceCount(); ++i) {
        // With an offset of -0.25 the instances get 1, 0.75, 0.5 and 0.25; a fifth gets 0 and
        // isn't drawn.
        const double alpha = std::clamp(1.0 + i * replicator->instanceAlphaOffset(), 0.0, 1.0);
        if (alpha > 0) {
            painter.save();
            painter.setTransform(instance, true);
            painter.setOpacity(baseOpacity * alpha);
            for (const Layer *sub : order)
                paintTree(painter, *sub);
            painter.restore();
        }
        instance = instance * step;
    }
}

void LayerPainter::paintTree(QPainter &painter, const Layer &layer)
{
    const LayerState &state = layer.presentation();
    if (state.hidden || state.opacity <= 0)
        return;
    painter.save();
    painter.setTransform(layer.toSuperlayer(state, true), true);
    if (needsGroup(layer, state)) {
        const QTransform toDevice = painter.transform();
        // Rounded outward to whole pixels and cut to the device, so the image is never larger than
        // the device, and a group wholly outside it is skipped.
        const QRect device = toDevice.mapRect(visualRect(layer, state)).toAlignedRect()
            & QRect(0, 0, painter.device()->width(), painter.device()->height());
        if (!device.isEmpty()) {
            QImage group(device.size(), QImage::Format_ARGB32_Premultiplied);
            group.fill(Qt::transparent);
            QPainter groupPainter(&group);
            groupPainter.setRenderHints(painter.renderHints());
            // The same mapping as on the device, moved so that the rectangle's top left pixel
            // becomes pixel 0, 0 of the image. The layer's opacity is left out here, as composite
            // applies it.
            groupPainter.setTransform(toDevice * QTransform::fromTranslate(-device.x(), -device.y()));
            paintSelf(groupPainter, layer, state);
            groupPainter.end();
            // composite places the image in device pixels; the restore below brings the old
            // transform back.
            painter.setTransform(QTransform());
            composite(painter, group, device.topLeft(), layer, state, toDevice);
        }
    } else {
        // Handing the opacity down is enough here, since a translucent layer with sublayers has
        // gone the group way.
        painter.setOpacity(painter.opacity() * state.opacity);
        paintSelf(painter, layer, state);
    }
    painter.restore();
}

void LayerPainter::composite(QPainter &painter, QImage &source, QPoint offset, const Layer &layer, const LayerState &state,
                             const QTransform &toDevice, bool ontoClear)
{
    const QTransform toImage = toDevice * QTransform::fromTranslate(-offset.x(), -offset.y());
    if (source.format() != QImage::Format_ARGB32_Premultiplied)
        source.convertTo(QImage::Format_ARGB32_Premultiplied);
    const double opacity = painter.opacity() * state.opacity;
    QImage composed;
    if (state.hasVisibleShadow()) {
        QImage shadow(source.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        QPainter shadowPainter(&shadow);
        if (state.shadowPath) {
            shadowPainter.setRenderHint(QPainter::Antialiasing);
            shadowPainter.setTransform(toImage);
            shadowPainter.fillPath(*state.shadowPath, state.shadowColor);
        } else {
            shadowPainter.drawImage(0, 0, source);
            // Keeps the shadow colour in proportion to the alpha already drawn: a half transparent
            // pixel casts half the shadow.
            shadowPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            shadowPainter.fillRect(shadow.rect(), state.shadowColor);
        }
        shadowPainter.end();
        // The radius is in layer units and the image in pixels: a radius of 4 at scale 2 blurs
        // with 12.
        if (state.shadowRadius > 0)
            qt_blurImage(shadow, state.shadowRadius * scaleOf(toDevice) * 1.5, true);
        // Subtracting the mapped origin drops the translation, leaving only scale and turn: an
        // offset of (0, 3) at scale 2 shifts by (0, 6).
        const QPointF shift = toDevice.map(QPointF(state.shadowOffset.width(), state.shadowOffset.height()))
            - toDevice.map(QPointF(0, 0));
        // A fade or a mask has to act on shadow and group as one picture, so either of them rules
        // this shortcut out.
        if (ontoClear && opacity >= 1 && !layer.mask()) {
            // Onto a clear picture, the shadow and the group over it show what a picture of the
            // two composed first shows.
            painter.save();
            painter.setOpacity(state.shadowOpacity);
            painter.drawImage(QPointF(offset) + shift, shadow);
            painter.setOpacity(1);
            painter.drawImage(offset, source);
            painter.restore();
            return;
        }
        composed = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        composed.fill(Qt::transparent);
        QPainter composer(&composed);
        composer.setOpacity(state.shadowOpacity);
        composer.drawImage(shift, shadow);
        composer.setOpacity(1);
        composer.drawImage(0, 0, source);
    }
    // The group with its shadow, cut by the mask in place.
    QImage &result = composed.isNull() ? source : composed;
    if (const Layer *mask = layer.mask()) {
        // The mask draws into its own image first: composing each of its strokes would erase too much.
        QImage alpha(result.size(), QImage::Format_ARGB32_Premultiplied);
        alpha.fill(Qt::transparent);
        QPainter maskPainter(&alpha);
        maskPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Places the mask in the layer's coordinates, pixel for pixel over the group.
        maskPainter.setTransform(toImage);
        paintTree(maskPainter, *mask);
        maskPainter.end();
        QPainter masker(&result);
        // Multiplies the group by the mask's alpha; the mask's colours don't count, and where it
        // draws nothing the group is erased.
        masker.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        masker.drawImage(0, 0, alpha);
    }
    painter.save();
    painter.setOpacity(opacity);
    painter.drawImage(offset, result);
    painter.restore();
}

bool LayerPainter::needsGroup(const Layer &layer, const LayerState &state)
{
    // Fading overlapping sublayers one by one would let them show through each other: two at half
    // opacity cover 0.75 where they overlap, while a group faded once stays at 0.5.
    return layer.mask() || state.hasVisibleShadow() || (state.opacity < 1 && !layer.sublayers().empty());
}

QRectF LayerPainter::withShadow(const QRectF &rect, const LayerState &state, double zoom)
{
    if (!state.hasVisibleShadow())
        return rect;
    // For radius 4 and offset (0, 2), a 100x50 rectangle at the origin grows to x -12 to 112 and y
    // -10 to 64.
    const double reach = state.shadowRadius * 3 * zoom;
    const QRectF path = state.shadowPath ? state.shadowPath->boundingRect() : QRectF();
    const QRectF from = path.isNull() ? rect : QRectF(rect.topLeft() + path.topLeft() * zoom, path.size() * zoom) | rect;
    const QRectF cast = from.translated(state.shadowOffset.width() * zoom, state.shadowOffset.height() * zoom)
                            .adjusted(-reach, -reach, reach, reach);
    return rect | cast;
}

QRectF LayerPainter::visualRect(const Layer &layer, const LayerState &state)
{
    QRectF rect = layer.contentExtent(state);
    // Clipped sublayers can't reach beyond the bounds, so they are left out. Others count with
    // their own shadows and sublayers, a turned one by its bounding box.
    if (!state.masksToBounds && !layer.drawsSublayers()) {
        for (const Layer *sub : layer.sublayers()) {
            const LayerState &s = sub->presentation();
            if (!s.hidden)
                rect |= sub->toSuperlayer(s, true).mapRect(visualRect(*sub, s));
        }
    }
    return withShadow(rect, state);
}

} // namespace kit
