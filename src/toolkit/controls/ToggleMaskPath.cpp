/*
 * Turns circles into one outline: each circle becomes 64 points on its edge, the hull of all the
 * points is taken, and its corners are divided by the content's size. Two circles side by side
 * thus give one shape that also covers the space between them.
 */
#include "toolkit/controls/ToggleMaskPath.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Enough corners that the hull's flat edges stay under a tenth of a point from the circle at pad sizes.
constexpr int kCornersPerCircle = 64;

// Twice the signed area of the triangle o, a, b: its sign gives the turn at a, and 0 means the
// three lie on one line. For (0,0), (1,0), (1,1) it is 1.
double cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Andrew's monotone chain; the corners come out in one turning direction without repeats.
std::vector<QPointF> convexHull(std::vector<QPointF> points)
{
    // The chain needs the points ordered by x, with y deciding between equal x.
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    if (points.size() < 3)
        return points;
    std::vector<QPointF> hull(2 * points.size());
    size_t k = 0;
    for (const QPointF &p : points) {
        // Drops the last corner while it does not turn the positive way; the `<=` also removes
        // repeated points and points on a straight edge.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // Walks back from the last point but one to build the other side. `lower` keeps the first
    // chain from being popped. The square (0,0), (0,1), (1,0), (1,1) gives (0,0), (1,0), (1,1)
    // first, then (0,1) and (0,0) again.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The way back ends on the starting point, so that repeated last entry is cut off.
    hull.resize(k - 1);
    return hull;
}

} // namespace

namespace ToggleMaskPath {

std::vector<std::vector<double>> relativeHullOfCircles(const QList<QRectF> &circles, const QSizeF &size)
{
    std::vector<std::vector<double>> coordinates;
    // Both sides are divisors below, so an empty size has to stop here.
    if (size.width() <= 0 || size.height() <= 0)
        return coordinates;
    std::vector<QPointF> points;
    for (const QRectF &circle : circles) {
        // The radius comes from the width alone; the rectangle's height only affects the centre.
        const double radius = circle.width() / 2;
        for (int i = 0; i < kCornersPerCircle; ++i) {
            const double angle = 2 * std::numbers::pi * i / kCornersPerCircle;
            points.emplace_back(circle.center().x() + radius * std::cos(angle),
                                circle.center().y() + radius * std::sin(angle));
        }
    }
    // In a size of 96 by 64, the corner (64, 32) becomes (0.667, 0.5). Nothing is clamped: a
    // circle that reaches outside the size gives fractions below 0 or above 1.
    for (const QPointF &corner : convexHull(points))
        coordinates.push_back({corner.x() / size.width(), corner.y() / size.height()});
    return coordinates;
}

} // namespace ToggleMaskPath
