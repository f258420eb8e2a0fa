#pragma once

#include <memory>

namespace kit {

class ViewController;
class ViewControllerAnimatedTransitioning;

// Chooses the animator of a controller's modal presentation and dismissal; null answers mean the
// controller's own transition style (cover vertical or cross dissolve).
class ViewControllerTransitioningDelegate
{
public:
    virtual ~ViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning>
    animationControllerForPresented(ViewController * /*presented*/, ViewController * /*presenting*/,
                                    ViewController * /*source*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissed(ViewController * /*dismissed*/)
    {
        return nullptr;
    }
};

} // namespace kit
