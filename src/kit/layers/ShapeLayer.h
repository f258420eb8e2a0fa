#pragma once

#include "kit/layers/Layer.h"

namespace kit {

// A layer that fills and strokes a path; stroke start and end draw a part of the path (progress rings).
class ShapeLayer : public Layer
{
    Q_OBJECT
public:
    using Layer::Layer;

    QPainterPath path() const { return model().path; }
    void setPath(const QPainterPath &path) { assign(LayerKey::Path, &LayerState::path, path); }
    // An invalid colour fills nothing (the platform's nil); black by default.
    QColor fillColor() const { return model().fillColor; }
    void setFillColor(const QColor &colour) { assign(LayerKey::FillColor, &LayerState::fillColor, colour); }
    // Even-odd leaves holes where the path crosses itself or nests; non-zero (winding) by default.
    Qt::FillRule fillRule() const { return fillRule_; }
    void setFillRule(Qt::FillRule rule);
    QColor strokeColor() const { return model().strokeColor; }
    void setStrokeColor(const QColor &colour) { assign(LayerKey::StrokeColor, &LayerState::strokeColor, colour); }
    double lineWidth() const { return model().lineWidth; }
    void setLineWidth(double width) { assign(LayerKey::LineWidth, &LayerState::lineWidth, width); }
    double strokeStart() const { return model().strokeStart; }
    void setStrokeStart(double start) { assign(LayerKey::StrokeStart, &LayerState::strokeStart, start); }
    double strokeEnd() const { return model().strokeEnd; }
    void setStrokeEnd(double end) { assign(LayerKey::StrokeEnd, &LayerState::strokeEnd, end); }
    // Dash and gap lengths in points; empty draws a solid line.
    QList<double> lineDashPattern() const { return dashPattern_; }
    void setLineDashPattern(const QList<double> &pattern);
    Qt::PenCapStyle lineCap() const { return lineCap_; }
    void setLineCap(Qt::PenCapStyle cap);
    Qt::PenJoinStyle lineJoin() const { return lineJoin_; }
    void setLineJoin(Qt::PenJoinStyle join);

protected:
    void drawContent(QPainter &painter, const LayerState &state) const override;
    QRectF contentExtent(const LayerState &state) const override;

private:
    Qt::FillRule fillRule_ = Qt::WindingFill;
    QList<double> dashPattern_;
    Qt::PenCapStyle lineCap_ = Qt::FlatCap;
    Qt::PenJoinStyle lineJoin_ = Qt::MiterJoin;
};

} // namespace kit
