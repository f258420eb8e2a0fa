#pragma once

#include "kit/views/View.h"

#include <QPainterPath>

namespace kit {
class ShapeLayer;
}

// The strip along the bottom of the conversation controls with a round bump in its middle: the
// view is masked to that shape, and only points inside it belong to the bar. Main thread only.
class ConversationControlsBarView : public kit::View
{
    Q_OBJECT
public:
    explicit ConversationControlsBarView(const QRectF &frame);

    // Diameter of the bump and height of the strip for the device.
    static double bumpDiameter();
    static double stripHeight();

    // The bar's shape in its own coordinates: the bump touching the top edge, united with the
    // full-width strip along the bottom edge.
    QPainterPath maskPath() const { return maskPath_; }
    bool isPointInside(const QPointF &point) const { return maskPath_.contains(point); }
    bool pointInside(const QPointF &point) const override { return isPointInside(point); }

private:
    QPainterPath maskPath_;
    kit::ShapeLayer *maskLayer_ = nullptr;
};
