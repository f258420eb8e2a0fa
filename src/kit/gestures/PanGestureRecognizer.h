#pragma once

#include "kit/gestures/GestureRecognizer.h"

namespace kit {

// Recognises a finger dragging across the view: translation and velocity while it moves.
class PanGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;

    // The distance (points) a finger travels before the pan begins.
    static constexpr double kHysteresis = 10;

    // How far the finger moved since the gesture began, in `view`'s coordinates.
    QPointF translationInView(const View *view) const;
    // Makes the current position read as `translation` (apps reset it to zero while dragging).
    void setTranslation(const QPointF &translation, const View *view);
    // Points per second, from the last movement.
    QPointF velocityInView(const View *view) const;

    void touchesBegan(Touch &touch) override;
    void touchesMoved(Touch &touch) override;
    void touchesEnded(Touch &touch) override;

protected:
    bool isContinuous() const override { return true; }
    void reset() override;

private:
    QPointF toView(const QPointF &windowVector, const View *view) const;

    QPointF start_;     // window coordinates
    QPointF current_;
    QPointF velocity_;  // window points per second
    double lastTime_ = 0;
};

} // namespace kit
