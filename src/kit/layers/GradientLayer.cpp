/*
 * Fills a layer's outline with a linear gradient whose unit-coordinate end points are scaled to
 * the bounds; without colours or with empty bounds it draws nothing.
 */
#include "kit/layers/GradientLayer.h"

#include <QLinearGradient>
#include <QPainter>

namespace kit {

void GradientLayer::drawContent(QPainter &painter, const LayerState &state) const
{
    if (state.colors.isEmpty() || state.bounds.isEmpty())
        return;
    const QRectF &b = state.bounds;
    auto at = [&b](const QPointF &unit) { return QPointF(b.x() + unit.x() * b.width(), b.y() + unit.y() * b.height()); };
    QLinearGradient gradient(at(state.startPoint), at(state.endPoint));
    const qsizetype count = state.colors.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Colours beyond the given locations are spaced evenly: three without locations land at 0,
        // 0.5 and 1. A single colour takes 0, which avoids dividing by zero.
        const double stop = i < state.locations.size() ? state.locations[i] : (count == 1 ? 0.0 : double(i) / double(count - 1));
        gradient.setColorAt(std::clamp(stop, 0.0, 1.0), state.colors[i]);
    }
    painter.fillPath(state.outline(), gradient);
}

} // namespace kit
