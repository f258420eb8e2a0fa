#pragma once

#include "kit/layers/Layer.h"

namespace kit {

// A layer filled with a linear gradient between unit-coordinate start and end points.
class GradientLayer : public Layer
{
    Q_OBJECT
public:
    using Layer::Layer;

    QList<QColor> colors() const { return model().colors; }
    void setColors(const QList<QColor> &colours) { assign(LayerKey::Colors, &LayerState::colors, colours); }
    // Stop positions 0..1, one per colour; empty spreads the colours evenly.
    QList<double> locations() const { return model().locations; }
    void setLocations(const QList<double> &locations) { assign(LayerKey::Locations, &LayerState::locations, locations); }
    QPointF startPoint() const { return model().startPoint; }
    void setStartPoint(const QPointF &point) { assign(LayerKey::StartPoint, &LayerState::startPoint, point); }
    QPointF endPoint() const { return model().endPoint; }
    void setEndPoint(const QPointF &point) { assign(LayerKey::EndPoint, &LayerState::endPoint, point); }

protected:
    void drawContent(QPainter &painter, const LayerState &state) const override;
};

} // namespace kit
