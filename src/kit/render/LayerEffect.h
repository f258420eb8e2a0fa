#pragma once

#include <QGraphicsEffect>
#include <QImage>
#include <QTransform>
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
    // How many times the group's picture was composed (for tests).
    int compositions() const { return compositions_; }

protected:
    void draw(QPainter *painter) override;

private:
    // Where the layer's group meets the painter's device and clip, in device pixels; `whole` gets
    // the group's whole extent.
    QRect visibleDeviceRect(const QPainter &painter, QRect *whole) const;
    // Whether the composed picture shows the group drawn with `toDevice` over `visible`: nothing
    // in the group changed, and it is drawn as when it was composed, or it was composed whole and
    // only moved by whole device pixels (`shift`).
    bool reusable(const QTransform &toDevice, const QRect &visible, QPoint *shift) const;
    // Makes Qt place the group's children in the scene again before it next draws them.
    void replaceChildren();

    Layer &layer_;
    quint64 generation_ = 0;
    QTransform sourceTransform_;
    // Where the group was drawn last (composed or not).
    std::optional<QTransform> lastDrawn_;
    QRect visibleRect_;
    QPoint offset_;
    QImage composed_;
    // Composed from the visible part only (a group zoomed far beyond the screen).
    bool clippedSource_ = false;
    // The composed picture holds the whole group (none of it lay outside the device).
    bool composedWhole_ = false;
    int compositions_ = 0;
};

} // namespace kit
