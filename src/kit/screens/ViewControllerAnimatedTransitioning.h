#pragma once

namespace kit {

class ViewControllerContextTransitioning;

// An animator for a modal presentation or dismissal: says how long it takes and runs it inside the
// transition's container view, then calls completeTransition on the context.
class ViewControllerAnimatedTransitioning
{
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(ViewControllerContextTransitioning *context) = 0;
    virtual void animateTransition(ViewControllerContextTransitioning &context) = 0;
    // After the transition completed (or was cancelled), for the animator's own clean-up.
    virtual void animationEnded(bool /*transitionCompleted*/) {}
};

} // namespace kit
