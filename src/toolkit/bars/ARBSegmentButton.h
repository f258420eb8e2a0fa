#pragma once

#include "kit/controls/Button.h"

// A step of the step bar: a small disc whose touch area reaches 44 points beyond its edges on
// every side, so that it is easy to hit.
class ARBSegmentButton : public kit::Button
{
    Q_OBJECT
public:
    static constexpr double kTouchMargin = 44;

    explicit ARBSegmentButton(const QRectF &frame = QRectF()) : kit::Button(frame) {}

    // Stored for the owner; the hit test always uses kTouchMargin.
    int touchAreaSize() const { return touchAreaSize_; }
    void makeTouchArea(int size) { touchAreaSize_ = size; }

    bool pointInside(const QPointF &point) const override
    {
        return bounds().adjusted(-kTouchMargin, -kTouchMargin, kTouchMargin, kTouchMargin).contains(point);
    }

private:
    int touchAreaSize_ = 0;
};
