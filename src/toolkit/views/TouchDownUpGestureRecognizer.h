#pragma once

#include "kit/gestures/GestureRecognizer.h"

#include <QDateTime>

// Tells a long enough press from a short one: it begins on touch down and, on touch up, ends
// recognised when the finger stayed down at least minimumPressDuration, else is cancelled. The
// action runs on both; the target reads the state.
class TouchDownUpGestureRecognizer : public kit::GestureRecognizer
{
    Q_OBJECT
public:
    using kit::GestureRecognizer::GestureRecognizer;

    // Seconds; 0 until set, so every press is recognised.
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    // When the last accepted touch down happened (kit's clock).
    QDateTime touchDownStartDate() const { return touchDownStartDate_; }
    void setTouchDownStartDate(const QDateTime &date) { touchDownStartDate_ = date; }

    void touchesBegan(kit::Touch &touch) override;
    void touchesEnded(kit::Touch &touch) override;

protected:
    bool isContinuous() const override { return true; }

private:
    double minimumPressDuration_ = 0;
    QDateTime touchDownStartDate_;
};
