#pragma once

#include "kit/screens/ViewControllerAnimatedTransitioning.h"

#include <QRectF>

// The home screen's transition to and from a category screen: the screen grows out of the tapped
// pin and shrinks back into it. The home screen sets the pin's frame (in its own view) before each
// presentation. Main thread only.
class MainScreenCategoryAnimator : public kit::ViewControllerAnimatedTransitioning
{
public:
    static constexpr double kDuration = 0.5;

    QRectF tappedViewAbsoluteFrame() const { return tappedViewAbsoluteFrame_; }
    void setTappedViewAbsoluteFrame(const QRectF &frame) { tappedViewAbsoluteFrame_ = frame; }
    // Presenting (true) or dismissing; the home screen sets it when it hands the animator out.
    bool isPresenting() const { return presenting_; }
    void setPresenting(bool presenting) { presenting_ = presenting; }

    double transitionDuration(kit::ViewControllerContextTransitioning *context) override;
    void animateTransition(kit::ViewControllerContextTransitioning &context) override;

private:
    QRectF tappedViewAbsoluteFrame_;
    bool presenting_ = true;
};
