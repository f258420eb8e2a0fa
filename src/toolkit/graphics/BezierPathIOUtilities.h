#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <vector>

namespace kit {
class Layer;
}

// Closed paths from points given as fractions of a size (the shaped masks of the lesson screens
// and of the language toggle), and stroking a path into a layer.
namespace IOUtilities {

// Each entry is (x, y) in fractions of `size` (values outside 0-1 allowed); entries that are not
// exactly two numbers are skipped. The first point moves, the next ones draw lines, and the path
// is closed (also when empty).
QPainterPath bezierPathWithRelativeCoordinates(const std::vector<std::vector<double>> &coordinates, QSizeF size);
// Adds to `layer` a new shape sublayer with this path stroked in `colour`, unfilled.
void drawInLayer(const QPainterPath &path, kit::Layer *layer, const QColor &colour);
// The same in red: a layout aid.
void drawInLayer(const QPainterPath &path, kit::Layer *layer);

} // namespace IOUtilities
