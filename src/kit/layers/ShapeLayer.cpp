/*
 * Fills a path and strokes all or part of it, optionally dashed. Path, colours, line width and
 * stroke range come from the LayerState passed in, so they can be animated; fill rule, dashes, cap
 * and join are members, and their setters call contentChanged(). A partial stroke is cut out by
 * trimmed() before it is drawn.
 */
#include "kit/layers/ShapeLayer.h"

#include <QPainter>
#include <cmath>

namespace kit {

namespace {
// The part of `path` between the fractions `start` and `end` of its length, as open polylines.
QPainterPath trimmed(const QPainterPath &path, double start, double end)
{
    const QList<QPolygonF> pieces = path.toSubpathPolygons();
    double total = 0;
    for (const QPolygonF &piece : pieces)
        for (qsizetype i = 1; i < piece.size(); ++i)
            total += QLineF(piece[i - 1], piece[i]).length();
    const double from = start * total;
    const double to = end * total;
    QPainterPath out;
    // Runs on across subpaths, so the fractions refer to the combined length of them all.
    double walked = 0;
    for (const QPolygonF &piece : pieces) {
        bool drawing = false;
        for (qsizetype i = 1; i < piece.size(); ++i) {
            const QLineF segment(piece[i - 1], piece[i]);
            const double length = segment.length();
            const double a = walked;
            const double b = walked + length;
            walked = b;
            // Skipping zero-length segments also protects the divisions by length below.
            if (b < from || a > to || length <= 0) {
                drawing = false;
                continue;
            }
            // Cuts the segment where the range begins or ends inside it. With segments of 10 and
            // 30 and the range 0.5 to 0.75, from is 20 and to is 30: the first is skipped, the
            // second is drawn from 1/3 to 2/3 of its length.
            const QPointF p0 = segment.pointAt(std::max(0.0, (from - a) / length));
            const QPointF p1 = segment.pointAt(std::min(1.0, (to - a) / length));
            if (!drawing)
                out.moveTo(p0);
            out.lineTo(p1);
            drawing = true;
        }
    }
    return out;
}
} // namespace

void ShapeLayer::setFillRule(Qt::FillRule rule)
{
    fillRule_ = rule;
    contentChanged();
}

void ShapeLayer::setLineDashPattern(const QList<double> &pattern)
{
    dashPattern_ = pattern;
    contentChanged();
}

void ShapeLayer::setLineCap(Qt::PenCapStyle cap)
{
    lineCap_ = cap;
    contentChanged();
}

void ShapeLayer::setLineJoin(Qt::PenJoinStyle join)
{
    lineJoin_ = join;
    contentChanged();
}

void ShapeLayer::drawContent(QPainter &painter, const LayerState &state) const
{
    if (state.path.isEmpty())
        return;
    QPainterPath path = state.path;
    path.setFillRule(fillRule_);
    // The fill covers the whole path whatever the stroke range, and comes first so that the stroke
    // lies on top.
    if (state.fillColor.isValid() && state.fillColor.alpha() > 0)
        painter.fillPath(path, state.fillColor);
    const double start = std::clamp(state.strokeStart, 0.0, 1.0);
    const double end = std::clamp(state.strokeEnd, 0.0, 1.0);
    if (!state.strokeColor.isValid() || state.strokeColor.alpha() == 0 || state.lineWidth <= 0 || end <= start)
        return;
    QPen pen(state.strokeColor, state.lineWidth, Qt::SolidLine, lineCap_, lineJoin_);
    if (!dashPattern_.isEmpty()) {
        // Qt measures dashes in line widths, the platform in points.
        QList<qreal> dashes;
        // A pattern of {6, 3} at line width 2 becomes {3, 1.5}. The width is above zero here
        // because of the return above; the minimum keeps a zero entry from vanishing.
        for (double d : dashPattern_)
            dashes << std::max(d, 0.01) / state.lineWidth;
        if (dashes.size() % 2)
            dashes << dashes; // an odd list repeats to give every dash its gap
        pen.setDashPattern(dashes);
    }
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A full stroke uses the original path, which keeps its curves and closed corners; trimming
    // would turn it into open polylines.
    painter.drawPath(start <= 0 && end >= 1 ? state.path : trimmed(state.path, start, end));
    painter.restore();
}

QRectF ShapeLayer::contentExtent(const LayerState &state) const
{
    if (state.path.isEmpty())
        return state.bounds;
    // Miter joins may reach further than half the line width; allow for it.
    const double reach = state.lineWidth * 2 + 1;
    return state.bounds | state.path.controlPointRect().adjusted(-reach, -reach, reach, reach);
}

} // namespace kit
