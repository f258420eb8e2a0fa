#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

// The outline that a toggle's content is cut to: the convex hull of its round places, as a closed
// path of points given in fractions of the content's size.
namespace ToggleMaskPath {

// The hull's corners as (x, y) fractions of `size`, clockwise on screen.
QList<QList<double>> relativeHullOfCircles(const QList<QRectF> &circles, const QSizeF &size);
// That hull as a closed path in `size`.
QPainterPath pathAroundCircles(const QList<QRectF> &circles, const QSizeF &size);

} // namespace ToggleMaskPath
