#pragma once

#include "kit/screens/ViewControllerAnimatedTransitioning.h"

// A horizontal push for a modal presentation and its dismissal: presenting, the new screen comes
// in from the right while the old one leaves to the left; dismissing, the screen underneath comes
// back from the left while the dismissed one leaves to the right. No state.
class TransitionAnimator : public kit::ViewControllerAnimatedTransitioning
{
public:
    static constexpr double kDuration = 0.3;

    double transitionDuration(kit::ViewControllerContextTransitioning *context) override;
    void animateTransition(kit::ViewControllerContextTransitioning &context) override;
};
