#include "toolkit/ToggleMaskPath.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Enough corners that the hull's flat edges stay under a tenth of a point from the circle at pad sizes.
constexpr int kCornersPerCircle = 64;

double cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Andrew's monotone chain; the corners come out in one turning direction without repeats.
std::vector<QPointF> convexHull(std::vector<QPointF> points)
{
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    if (points.size() < 3)
        return points;
    std::vector<QPointF> hull(2 * points.size());
    size_t k = 0;
    for (const QPointF &p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Closed path of fractions of a size; an entry that is not exactly (x, y) is skipped.
QPainterPath relativePath(const QList<QList<double>> &coordinates, const QSizeF &size)
{
    QPainterPath path;
    for (qsizetype i = 0; i < coordinates.size(); ++i) {
        const QList<double> &entry = coordinates[i];
        if (entry.size() != 2)
            continue;
        const QPointF point(entry[0] * size.width(), entry[1] * size.height());
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

namespace ToggleMaskPath {

QList<QList<double>> relativeHullOfCircles(const QList<QRectF> &circles, const QSizeF &size)
{
    QList<QList<double>> coordinates;
    if (size.width() <= 0 || size.height() <= 0)
        return coordinates;
    std::vector<QPointF> points;
    for (const QRectF &circle : circles) {
        const double radius = circle.width() / 2;
        for (int i = 0; i < kCornersPerCircle; ++i) {
            const double angle = 2 * std::numbers::pi * i / kCornersPerCircle;
            points.emplace_back(circle.center().x() + radius * std::cos(angle),
                                circle.center().y() + radius * std::sin(angle));
        }
    }
    for (const QPointF &corner : convexHull(points))
        coordinates.append({corner.x() / size.width(), corner.y() / size.height()});
    return coordinates;
}

QPainterPath pathAroundCircles(const QList<QRectF> &circles, const QSizeF &size)
{
    return relativePath(relativeHullOfCircles(circles, size), size);
}

} // namespace ToggleMaskPath
