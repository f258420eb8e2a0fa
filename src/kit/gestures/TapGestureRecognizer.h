#pragma once

#include "kit/foundation/Clock.h"
#include "kit/gestures/GestureRecognizer.h"

namespace kit {

// Recognises one or more quick taps on the same spot.
class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }

    // A finger that moves further than this (points) is not tapping.
    static constexpr double kAllowableMovement = 10;
    // The longest wait between two taps of a multiple tap, in seconds.
    static constexpr double kTapInterval = 0.35;

    void touchesBegan(Touch &touch) override;
    void touchesMoved(Touch &touch) override;
    void touchesEnded(Touch &touch) override;

protected:
    void reset() override;

private:
    void cancelWait();

    int tapsRequired_ = 1;
    int taps_ = 0;
    QPointF start_;
    Clock::Token wait_ = 0;
};

} // namespace kit
