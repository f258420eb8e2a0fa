#include "toolkit/graphics/BezierPathIOUtilities.h"

#include "kit/layers/ShapeLayer.h"

namespace IOUtilities {

QPainterPath bezierPathWithRelativeCoordinates(const std::vector<std::vector<double>> &coordinates, QSizeF size)
{
    QPainterPath path;
    bool started = false;
    for (const std::vector<double> &entry : coordinates) {
        if (entry.size() != 2)
            continue;
        const QPointF point(entry[0] * size.width(), entry[1] * size.height());
        // A line needs a current point: when the first entry was malformed the first good one
        // starts the path, rather than leaving the whole shape undrawn.
        if (!started)
            path.moveTo(point);
        else
            path.lineTo(point);
        started = true;
    }
    path.closeSubpath();
    return path;
}

void drawInLayer(const QPainterPath &path, kit::Layer *layer, const QColor &colour)
{
    if (!layer)
        return;
    auto *shape = new kit::ShapeLayer;
    shape->setPath(path);
    shape->setStrokeColor(colour);
    shape->setFillColor(QColor());
    layer->addSublayer(shape);
}

void drawInLayer(const QPainterPath &path, kit::Layer *layer) { drawInLayer(path, layer, QColor(Qt::red)); }

} // namespace IOUtilities
