#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <vector>

// The outline a toggle's content is cut to: the convex hull of its round places, given as points
// in fractions of the content's size (the form the relative-path helper takes).
namespace ToggleMaskPath {

// The hull's corners as (x, y) fractions of `size`, in order around it; empty for an empty size.
std::vector<std::vector<double>> relativeHullOfCircles(const QList<QRectF> &circles, const QSizeF &size);

} // namespace ToggleMaskPath
