#pragma once

#include <QGraphicsEffect>
#include <QImage>
#include <QTransform>
#include <memory>
#include <optional>

namespace kit {

class Layer;

// Draws a layer with its sublayers as one group: shadow, mask and group opacity.
class LayerEffect : public QGraphicsEffect
{
public:
    explicit LayerEffect(Layer &layer) : layer_(layer) {}

    QRectF boundingRectFor(const QRectF &rect) const override;
    // The layer's values changed: its extent is asked again. The composed picture stays while the
    // layer's drawing generation does (a layer only moved or faded keeps it).
    void refresh();
    // Something in the group is drawn anew though none of its values changed (a sublayer's
    // picture placed at a whole pixel while moving, now drawn exactly): compose it again.
    void forget();
    // Readies the picture a group only for its opacity is composed into, for the group placed by
    // `toDevice` on a device of `device` pixels: a screen about to fade in is composed in its first
    // frame without a new picture of the screen's size to map and clear.
    void preparePicture(const QTransform &toDevice, const QRect &device);
    // How many times the group's picture was composed (for tests), upright pictures included.
    int compositions() const { return compositions_; }
    // Whether the group is drawn from its upright picture now (for tests).
    bool drawsUpright() const { return !upright_.image.isNull(); }

protected:
    void draw(QPainter *painter) override;

private:
    // The group's whole extent drawn with `toDevice`, with its shadow's reach, in device pixels.
    QRect wholeDeviceRect(const QTransform &toDevice) const;
    // Where the layer's group meets the painter's device and clip, in device pixels; `whole` gets
    // the group's whole extent.
    QRect visibleDeviceRect(const QPainter &painter, QRect *whole) const;
    // Whether the composed picture shows the group drawn with `toDevice` over `visible`: nothing
    // in the group changed, and it is drawn as when it was composed over at least `visible`, or it
    // was composed whole and only moved by whole device pixels (`shift`).
    bool reusable(const QTransform &toDevice, const QRect &visible, QPoint *shift) const;
    // Composes the group drawn with the painter's transform, of which `visible` shows and `whole`
    // is the whole extent.
    void compose(const QPainter &painter, const QRect &visible, const QRect &whole);
    // The group's sublayers drawn over `area` of the device into `into` (of the area's size,
    // cleared), the group painter's world transform `drawing` (the painter's, or the upright one).
    void drawGroup(QImage &into, const QPainter &painter, const QTransform &drawing, const QRect &area);
    // Turning or scaling frame after frame: draws the group from a picture of it composed once
    // upright (at the largest of its scale now, where it ends and the device's) through the
    // painter's transform, which the next frame replaces by an exact composition if the group
    // stands still then. False where there is none (a group too large, one drawn through Qt's
    // source picture, one within a group composed upright).
    bool drawTurning(QPainter &painter, double opacity);
    // Composes the upright picture at `scale` device pixels per point; false for a group too large.
    bool composeUpright(const QPainter &painter, double scale);
    // An animation turns or scales the group, or a layer above it, away from where it ends.
    bool turnedByAnimation() const;
    // A group only for its opacity: its picture is its sublayers' drawing as it is.
    bool opacityOnly() const;
    struct Canvas;
    // The group's shadow and mask applied to `source` (its sublayers drawn over `area` of the device
    // the group is drawn onto with `toDevice`), at full opacity, into `into`.
    void compositeOnto(Canvas &into, QImage &source, const QTransform &toDevice, const QRect &area);
    // The composed picture covers `rect` of the device drawn onto with `toDevice`; `whole`: it holds
    // the whole group.
    void composed(const QTransform &toDevice, const QRect &rect, bool whole);
    // Makes Qt place the group's children in the scene again before it next draws them.
    void replaceChildren();

    Layer &layer_;
    quint64 generation_ = 0;
    QTransform sourceTransform_;
    // Where the group was drawn last (composed or not).
    std::optional<QTransform> lastDrawn_;
    // The device pixels the composed picture covers where it was composed (empty: none to reuse).
    QRect composedRect_;
    // Pixels kept between compositions, grown as needed: a new picture of a screen's size costs
    // more to map and clear than the group costs to draw, and a group whose size changes a little
    // from frame to frame (a card turning) keeps the memory it had.
    struct Canvas
    {
        std::unique_ptr<uchar[]> memory;
        qsizetype capacity = 0;
        QImage image;
        // `image` made `size` over the kept memory, and cleared.
        QImage &cleared(const QSize &size);
    };
    // The composed picture.
    Canvas composed_;
    // What a group with a shadow or a mask draws, before them.
    Canvas source_;
    // The composed picture holds the whole group (none of it lay outside the device).
    bool composedWhole_ = false;
    // The group composed upright at `uprightScale_` (device pixels per point), for a motion that
    // turns or scales it; `uprightRect_` is where it lies in that scale's pixels. Let go at rest.
    Canvas upright_;
    QRect uprightRect_;
    double uprightScale_ = 0;
    quint64 uprightGeneration_ = 0;
    // The frame the group was last drawn in, its device transform's linear part then, and the
    // last frame that part changed in; `turning_`: it changed in this frame and the one before,
    // or an animation turns it.
    quint64 frame_ = ~quint64(0);
    std::optional<QTransform> lastLinear_;
    std::optional<quint64> linearChangedAt_;
    bool turning_ = false;
    int compositions_ = 0;
};

} // namespace kit
