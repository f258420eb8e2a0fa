#pragma once

#include "kit/gestures/GestureRecognizer.h"

namespace kit {

// Recognises a quick stroke in one of the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
    Q_DECLARE_FLAGS(Directions, Direction)

    using GestureRecognizer::GestureRecognizer;

    Directions direction() const { return direction_; }
    void setDirection(Directions direction) { direction_ = direction; }

    // The stroke must cover this many points within kMaximumDuration seconds.
    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

    void touchesBegan(Touch &touch) override;
    void touchesMoved(Touch &touch) override;
    void touchesEnded(Touch &touch) override;

private:
    void judge(Touch &touch);

    Directions direction_ = Right;
    QPointF start_;
    double startTime_ = 0;
};

} // namespace kit

Q_DECLARE_OPERATORS_FOR_FLAGS(kit::SwipeGestureRecognizer::Directions)
