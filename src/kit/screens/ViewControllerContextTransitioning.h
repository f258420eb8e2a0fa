#pragma once

#include <QRectF>
#include <functional>

namespace kit {

class View;
class ViewController;

// What an animator gets for one modal transition: the container view it animates in, the two
// controllers and their views, and the call that ends the transition. Made by kit, never by the app.
class ViewControllerContextTransitioning
{
public:
    enum class Key { From, To };

    ViewControllerContextTransitioning(View *container, ViewController *from, ViewController *to, bool animated,
                                       std::function<void(bool completed)> done);

    View *containerView() const { return container_; }
    ViewController *viewControllerForKey(Key key) const { return key == Key::From ? from_ : to_; }
    ViewController *fromViewController() const { return from_; }
    ViewController *toViewController() const { return to_; }
    View *viewForKey(Key key) const;
    View *fromView() const { return viewForKey(Key::From); }
    View *toView() const { return viewForKey(Key::To); }
    // Where the to-controller's view ends up (the container's bounds), and where the from-view starts.
    QRectF finalFrameForViewController(const ViewController *controller) const;
    QRectF initialFrameForViewController(const ViewController *controller) const;
    bool isAnimated() const { return animated_; }

    // Ends the transition: true keeps the new state, false rolls it back. Only the first call counts.
    void completeTransition(bool didComplete);
    // Asks the transition to end as not completed; the animator reads this when its animation ends.
    void cancelInteractiveTransition() { cancelled_ = true; }
    bool transitionWasCancelled() const { return cancelled_; }
    bool isCompleted() const { return completed_; }

private:
    View *container_;
    ViewController *from_;
    ViewController *to_;
    bool animated_;
    bool cancelled_ = false;
    bool completed_ = false;
    std::function<void(bool)> done_;
};

} // namespace kit
