#include "kit/render/LayerEffect.h"

#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"
#include "kit/render/LayerItem.h"
#include "kit/render/LayerPainter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The device's pixels as the painter's world transform reaches them: a group composed into its own
// picture draws its sublayers (and the groups among them) through a viewport moved by whole pixels.
QRect deviceArea(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    const QPoint moved = painter.viewTransformEnabled() ? painter.viewport().topLeft() - painter.window().topLeft() : QPoint();
    return QRect(-moved, QSize(device->width(), device->height()));
}

// Groups being drawn into Qt's own source picture: the groups within them are drawn there too.
int gGroupsInQtSource = 0;
// While a group is composed upright: what its drawing's transform adds to each sublayer's place on
// the device (the group's transform undone, the upright one done). Qt's source of a group within
// places its items by their places on the device and the group painter's transform alone, so
// the groups within draw theirs with it too. The groups within are composed exactly, once.
std::optional<QTransform> gUprightEffect;

// The largest upright picture of a turning group, in pixels (a full pad screen at scale 2 is 3.1
// million); a larger group is composed anew each frame.
constexpr qint64 kUprightMostPixels = 4'000'000;

// Whether two transforms scale, turn and project alike (a frame drawn piece by piece maps each
// piece with its own rounding).
bool sameLinearPart(const QTransform &a, const QTransform &b)
{
    const auto same = [](double x, double y) { return std::abs(x - y) <= 1e-6 * std::max(1.0, std::abs(y)); };
    return same(a.m11(), b.m11()) && same(a.m12(), b.m12()) && same(a.m21(), b.m21()) && same(a.m22(), b.m22())
        && same(a.m13(), b.m13()) && same(a.m23(), b.m23()) && same(a.m33(), b.m33());
}

// Pixels per point along a transform (the square root of its area's scale).
double scaleAlong(const QTransform &t) { return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21())); }

// Whether a widget's proxy (a text field) is shown within `item`: a proxy draws its widget without
// the painter's viewport.
bool holdsWidget(const QGraphicsItem *item)
{
    for (const QGraphicsItem *child : item->childItems())
        if (child->isVisible() && (child->isWidget() || holdsWidget(child)))
            return true;
    return false;
}

} // namespace

QRectF LayerEffect::boundingRectFor(const QRectF &rect) const
{
    // Qt asks with item coordinates for the scene, and a shadow's picture is padded in device
    // pixels; the reach is sized for the larger of the two (the device scale and any zoom above).
    const double zoom = Device::scale() * std::max(1.0, std::sqrt(std::abs(layer_.transformTo(nullptr).determinant())));
    return LayerPainter::withShadow(rect, layer_.presentation(), zoom);
}

void LayerEffect::refresh() { updateBoundingRect(); }

void LayerEffect::forget()
{
    composedRect_ = QRect();
    composedWhole_ = false;
    update();
}

bool LayerEffect::opacityOnly() const { return !layer_.presentation().hasVisibleShadow() && !layer_.mask(); }

QImage &LayerEffect::Canvas::cleared(const QSize &size)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (bytes > capacity) {
        image = QImage();
        // A quarter to spare, for a group that grows a little frame by frame.
        capacity = bytes + bytes / 4;
        memory.reset(new uchar[size_t(capacity)]);
    }
    if (image.size() != size)
        image = QImage(memory.get(), size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void LayerEffect::preparePicture(const QTransform &toDevice, const QRect &device)
{
    if (!opacityOnly() || !source())
        return;
    const QRect area = wholeDeviceRect(toDevice) & device;
    if (!area.isEmpty() && composed_.image.size() != area.size()) {
        composed_.cleared(area.size());
        // The picture composed before is gone with it.
        composedRect_ = QRect();
    }
}

bool LayerEffect::reusable(const QTransform &toDevice, const QRect &visible, QPoint *shift) const
{
    if (composedRect_.isEmpty() || layer_.drawGeneration_ != generation_)
        return false;
    if (toDevice == sourceTransform_ && composedRect_.contains(visible))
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

QRect LayerEffect::wholeDeviceRect(const QTransform &toDevice) const
{
    return boundingRectFor(toDevice.mapRect(sourceBoundingRect(Qt::LogicalCoordinates))).toAlignedRect();
}

QRect LayerEffect::visibleDeviceRect(const QPainter &painter, QRect *whole) const
{
    const QTransform toDevice = painter.worldTransform();
    QRect rect = wholeDeviceRect(toDevice);
    *whole = rect;
    if (painter.device())
        rect &= deviceArea(painter);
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

void LayerEffect::drawGroup(QImage &into, const QPainter &painter, const QTransform &drawing, const QRect &area)
{
    QPainter groupPainter(&into);
    groupPainter.setRenderHints(painter.renderHints());
    // Drawn with the world transform of a draw onto the device, moved by the area's whole pixels
    // through the viewport: each sublayer lands on the pixels it has there, and sees the same
    // transform (its store is placed the same way, and the groups within compose alike).
    groupPainter.setWindow(0, 0, area.width(), area.height());
    groupPainter.setViewport(-area.x(), -area.y(), area.width(), area.height());
    groupPainter.setWorldTransform(drawing);
    drawSource(&groupPainter);
}

void LayerEffect::compose(const QPainter &painter, const QRect &visible, const QRect &whole)
{
    const QTransform toDevice = painter.worldTransform();
    const QRect device = painter.device() ? deviceArea(painter) : whole;
    // A group scaled far beyond the screen (a zoom into one point) is drawn only where it can
    // show; the whole of it would need a picture many times the screen's size.
    const bool clipped = qint64(whole.width()) * whole.height() > 4 * qint64(visible.width()) * visible.height();
    const bool plain = opacityOnly();
    // Only for its opacity, the group's picture is its drawing as far as the device shows it;
    // a shadow or a mask takes the whole group (a shadow falls from parts beyond the device).
    const QRect area = clipped ? visible : plain ? whole & device : whole;
    if (gGroupsInQtSource > 0 || holdsWidget(layer_.item_.get())) {
        // A text widget's proxy draws only into Qt's own source picture, and the groups within it
        // go there too (Qt places them by a transform of its own).
        ++gGroupsInQtSource;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        --gGroupsInQtSource;
        composedRect_ = QRect();
        if (pixmap.isNull())
            return;
        QImage source = pixmap.toImage();
        const QRect rect(offset, source.size());
        compositeOnto(composed_, source, toDevice, rect);
        composed(toDevice, rect, device.adjusted(1, 1, -1, -1).contains(rect));
        return;
    }
    const QTransform drawing = gUprightEffect ? toDevice * *gUprightEffect : toDevice;
    if (plain) {
        drawGroup(composed_.cleared(area.size()), painter, drawing, area);
    } else {
        QImage &source = source_.cleared(area.size());
        drawGroup(source, painter, drawing, area);
        compositeOnto(composed_, source, toDevice, area);
    }
    // The group lay inside the device with room to spare: nothing of it was cut off.
    composed(toDevice, area, !clipped && device.adjusted(1, 1, -1, -1).contains(whole));
}

void LayerEffect::compositeOnto(Canvas &into, QImage &source, const QTransform &toDevice, const QRect &area)
{
    LayerState opaque = layer_.presentation();
    opaque.opacity = 1; // opacity is applied when the picture is drawn
    QPainter composer(&into.cleared(area.size()));
    LayerPainter::composite(composer, source, QPoint(), layer_, opaque, toDevice * QTransform::fromTranslate(-area.x(), -area.y()), true);
}

void LayerEffect::composed(const QTransform &toDevice, const QRect &rect, bool whole)
{
    generation_ = layer_.drawGeneration_;
    sourceTransform_ = toDevice;
    composedRect_ = rect;
    composedWhole_ = whole;
    ++compositions_;
}

bool LayerEffect::turnedByAnimation() const
{
    // Its last frame presents the model's own transform: drawn exactly there.
    for (const Layer *layer = &layer_; layer; layer = layer->superlayer_)
        if (layer->presentation_ && !sameLinearPart(layer->presentation_->transform, layer->model_.transform))
            return true;
    return false;
}

bool LayerEffect::composeUpright(const QPainter &painter, double scale)
{
    const QTransform upright = QTransform::fromScale(scale, scale);
    const QRect whole = wholeDeviceRect(upright);
    if (whole.isEmpty() || qint64(whole.width()) * whole.height() > kUprightMostPixels)
        return false;
    // The kept pixels serve a group whose drawing changes while it turns (a card whose face is
    // coloured as it flies off).
    const bool plain = opacityOnly();
    QImage &source = plain ? upright_.cleared(whole.size()) : source_.cleared(whole.size());
    gUprightEffect = painter.worldTransform().inverted() * upright;
    drawGroup(source, painter, upright, whole);
    gUprightEffect.reset();
    if (!plain)
        compositeOnto(upright_, source, upright, whole);
    uprightRect_ = whole;
    uprightScale_ = scale;
    uprightGeneration_ = layer_.drawGeneration_;
    ++compositions_;
    return true;
}

bool LayerEffect::drawTurning(QPainter &painter, double opacity)
{
    const QTransform toDevice = painter.worldTransform();
    // A proxy draws only into Qt's source picture; a group drawn there is composed as it stands.
    if (gUprightEffect || gGroupsInQtSource > 0 || !toDevice.isInvertible() || holdsWidget(layer_.item_.get()))
        return false;
    // Sharp at the largest of its scale now, where the motion ends (a card growing as it turns)
    // and the device's (a group growing by a finger to its own size).
    const double now = scaleAlong(toDevice);
    const double scale = std::max({now, Device::scale() * scaleAlong(layer_.transformTo(nullptr)), Device::scale()});
    const bool current = !upright_.image.isNull() && uprightGeneration_ == layer_.drawGeneration_ && now <= uprightScale_ * (1 + 1e-6);
    if (!current && !composeUpright(painter, scale))
        return false;
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / uprightScale_, 1 / uprightScale_) * toDevice);
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(uprightRect_.topLeft()), upright_.image);
    painter.restore();
    // The picture stands in for the group while it turns; where it stops, the group is composed.
    LayerItem::drawExactlyNextFrame(*layer_.item_);
    return true;
}

void LayerEffect::draw(QPainter *painter)
{
    const QTransform toDevice = painter->worldTransform();
    // Qt keeps every item's place in the scene and works the group's children's places out again
    // only when it draws them after the group moved. A frame that shows a moved group from its
    // kept picture or not at all leaves them at the old place, and there they would show once
    // drawn again (when the group is composed anew, or drawn directly once it is no group any
    // more). A group drawn for the first time had its children drawn by themselves, in place,
    // just before.
    if (lastDrawn_ != toDevice) {
        if (lastDrawn_)
            replaceChildren();
        lastDrawn_ = toDevice;
    }
    // Turning (or scaling) in this frame and the one before: a motion, not one jump.
    const quint64 frame = LayerItem::frameNumber();
    if (frame != frame_) {
        const bool changed = lastLinear_ && !sameLinearPart(*lastLinear_, toDevice);
        turning_ = (changed && linearChangedAt_ && *linearChangedAt_ + 1 == frame) || turnedByAnimation();
        if (changed)
            linearChangedAt_ = frame;
        lastLinear_ = toDevice;
        frame_ = frame;
    }
    // Nothing of a group at no opacity shows (a control faded out, a screen about to fade in).
    const double opacity = painter->opacity() * layer_.presentation().opacity;
    if (opacity <= 0)
        return;
    QRect whole;
    const QRect visible = visibleDeviceRect(*painter, &whole);
    if (visible.isEmpty())
        return;
    if (turning_ && drawTurning(*painter, opacity))
        return;
    // At rest (or moving without turning) the group is composed as it stands.
    if (upright_.memory)
        upright_ = Canvas();
    // Nothing below this layer changed and it only moved by whole pixels, or faded: the composed
    // picture stands, moved along.
    QPoint shift;
    if (!reusable(toDevice, visible, &shift)) {
        shift = QPoint();
        compose(*painter, visible, whole);
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(opacity);
    painter->drawImage(composedRect_.topLeft() + shift, composed_.image);
    painter->restore();
}

} // namespace kit
