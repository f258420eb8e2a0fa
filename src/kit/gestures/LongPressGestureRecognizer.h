#pragma once

#include "kit/foundation/Clock.h"
#include "kit/gestures/GestureRecognizer.h"

namespace kit {

// Recognises a finger held still for a minimum time (on kit's clock); continuous once it begins.
class LongPressGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumDuration_; }
    void setMinimumPressDuration(double seconds) { minimumDuration_ = seconds; }
    // Points the finger may wander before the press fails.
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }

    void touchesBegan(Touch &touch) override;
    void touchesMoved(Touch &touch) override;
    void touchesEnded(Touch &touch) override;

protected:
    bool isContinuous() const override { return true; }
    void reset() override;

private:
    void cancelWait();

    double minimumDuration_ = 0.5;
    double allowableMovement_ = 10;
    QPointF start_;
    Clock::Token wait_ = 0;
};

} // namespace kit
