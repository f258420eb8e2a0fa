#pragma once

#include <QGraphicsEffect>
#include <QImage>

namespace kit {

class Layer;

// Draws a layer with its sublayers as one group: shadow, mask and group opacity.
class LayerEffect : public QGraphicsEffect
{
public:
    explicit LayerEffect(Layer &layer) : layer_(layer) {}

    QRectF boundingRectFor(const QRectF &rect) const override;
    // The layer's values changed: the next draw composes again.
    void refresh();

protected:
    void draw(QPainter *painter) override;

private:
    // Where the layer's group meets the painter's device and clip, in device pixels; `whole` gets
    // the group's whole extent.
    QRect visibleDeviceRect(const QPainter &painter, QRect *whole) const;

    Layer &layer_;
    quint64 generation_ = 0;
    QTransform sourceTransform_;
    QRect visibleRect_;
    QPoint offset_;
    QImage composed_;
};

} // namespace kit
