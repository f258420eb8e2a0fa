/*
 * Holds the container and the two controllers of one transition and reports its end a single time.
 * The view and frame lookups answer from the stored pointers, and completeTransition passes the
 * result to the callback given at construction.
 */
#include "kit/screens/ViewControllerContextTransitioning.h"

#include "kit/views/View.h"
#include "kit/screens/ViewController.h"

namespace kit {

ViewControllerContextTransitioning::ViewControllerContextTransitioning(View *container, ViewController *from,
                                                                       ViewController *to, bool animated,
                                                                       std::function<void(bool)> done)
    : container_(container), from_(from), to_(to), animated_(animated), done_(std::move(done))
{
}

View *ViewControllerContextTransitioning::viewForKey(Key key) const
{
    ViewController *controller = viewControllerForKey(key);
    return controller ? controller->view() : nullptr;
}

QRectF ViewControllerContextTransitioning::finalFrameForViewController(const ViewController *controller) const
{
    // Another controller than the to-controller, or a null container, gets an empty rect.
    return controller == to_ && container_ ? container_->bounds() : QRectF();
}

QRectF ViewControllerContextTransitioning::initialFrameForViewController(const ViewController *controller) const
{
    return controller == from_ && container_ ? container_->bounds() : QRectF();
}

void ViewControllerContextTransitioning::completeTransition(bool didComplete)
{
    if (completed_)
        return;
    // Set before the callback runs, so a nested call made from inside it returns at once.
    completed_ = true;
    // The transition's end may release this context; run it from a copy.
    auto done = std::move(done_);
    if (done)
        done(didComplete);
}

} // namespace kit
