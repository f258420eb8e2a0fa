#pragma once

#include <QGraphicsItem>

namespace kit {

class Layer;
class LayerEffect;

// The scene item that draws one layer's presentation values; the scene is the render tree.
class LayerItem : public QGraphicsItem
{
public:
    explicit LayerItem(Layer &layer);

    QRectF boundingRect() const override { return rect_; }
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Copies the layer's presentation values onto the item (transform, visibility, effects) and
    // draws it again; also when something it draws outside the scene (mask, replicas) changed.
    void sync();
    void syncOrder();

private:
    Layer &layer_;
    QRectF rect_;
    QPainterPath shape_; // asked for often while clipping children; kept from the last sync
    LayerEffect *effect_ = nullptr;
};

} // namespace kit
