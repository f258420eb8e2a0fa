/*
 * Keeps a stack of child screens and shows the top one's view under a bar with its title and a
 * Back label. Push and pop change stack_ first and then call show, which places the two views,
 * runs the slide when animated and finishes the appearance and parent changes at its end. While
 * moving_ is set, further pushes and pops are ignored. Before the view is loaded the same calls
 * just update the stack and the parent links, and loadView attaches whichever screen is then on
 * top.
 */
#include "kit/screens/NavigationController.h"

#include "kit/gestures/Touch.h"
#include "kit/render/LayerItem.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QPainter>

namespace kit {

namespace {
// The bar over the stack: the top screen's title, and "Back" while there is something to go back to.
class NavigationBar : public View
{
public:
    explicit NavigationBar(NavigationController *owner) : owner_(owner) { setBackgroundColor(QColor(247, 247, 247)); }

    void draw(QPainter &painter, const QRectF &rect) override
    {
        painter.setPen(QColor(0, 0, 0, 76));
        painter.drawLine(QPointF(0, rect.height() - 0.5), QPointF(rect.width(), rect.height() - 0.5));
        QFont font = painter.font();
        font.setPixelSize(17);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRectF line(0, 20, rect.width(), 44);
        if (ViewController *top = owner_->topViewController())
            painter.drawText(line, Qt::AlignCenter, top->title());
        if (owner_->viewControllers().size() > 1) {
            font.setWeight(QFont::Normal);
            painter.setFont(font);
            painter.setPen(QColor(0, 122, 255));
            painter.drawText(line.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("‹ Back"));
        }
    }

    void touchesEnded(Touch &touch) override
    {
        // A touch ending in the left 90 points counts as Back, whatever its height, under the same
        // condition that draws the label. popViewController ignores it while a slide runs.
        if (touch.locationInView(this).x() < 90 && owner_->viewControllers().size() > 1)
            owner_->popViewController(true);
    }

private:
    NavigationController *owner_;
};
} // namespace

NavigationController::NavigationController(const Ptr &rootViewController)
{
    forwardsChildAppearance_ = true;
    if (rootViewController)
        setViewControllers({rootViewController});
}

void NavigationController::loadView()
{
    ViewController::loadView();
    view()->setClipsToBounds(true);
    bar_ = new NavigationBar(this);
    view()->addSubview(bar_);
    bar_->setHidden(barHidden_);
    // Screens stacked before the view existed were merely recorded, so the top one's view is
    // attached here, at index 0 to lie under the bar.
    if (!stack_.empty()) {
        stack_.back()->view()->setFrame(contentFrame());
        view()->insertSubview(stack_.back()->view(), 0);
    }
}

View *NavigationController::navigationBar()
{
    view();
    return bar_;
}

QRectF NavigationController::contentFrame()
{
    const QRectF all = view()->bounds();
    return barHidden_ ? all : all.adjusted(0, barHeight, 0, 0);
}

void NavigationController::viewWillLayoutSubviews()
{
    if (bar_)
        bar_->setFrame(QRectF(0, 0, view()->bounds().width(), barHeight));
    // During a slide the animation owns the frames; finish in show recomputes them from
    // contentFrame, which picks up a resize or a bar change made meanwhile.
    if (!moving_ && !stack_.empty() && stack_.back()->isViewLoaded())
        stack_.back()->view()->setFrame(contentFrame());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    barHidden_ = hidden;
    if (bar_)
        bar_->setHidden(hidden);
    if (isViewLoaded()) {
        viewWillLayoutSubviews();
        view()->setNeedsLayout();
    }
}

ViewController *NavigationController::visibleViewController() const
{
    ViewController *top = topViewController();
    if (!top)
        return nullptr;
    ViewController *shown = presentedViewController() ? presentedViewController() : top;
    while (shown->presentedViewController())
        shown = shown->presentedViewController();
    return shown;
}

void NavigationController::setViewControllers(const std::vector<Ptr> &controllers)
{
    const Ptr oldTop = stack_.empty() ? nullptr : stack_.back();
    // Going from [A, B] to [A, C], B is detached, C is adopted, A keeps its parent untouched, and
    // C's view then takes the place of B's.
    for (const Ptr &c : stack_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParentViewController(nullptr);
            if (c->isViewLoaded())
                c->view()->removeFromSuperview();
            c->removeFromParentViewController();
        }
    for (const Ptr &c : controllers)
        if (c->parentViewController() != this) {
            addChildViewController(c);
            c->didMoveToParentViewController(this);
        }
    stack_ = controllers;
    if (isViewLoaded() && !stack_.empty() && stack_.back() != oldTop) {
        // The old top may still be in the stack, now lower down, in which case the first loop did
        // not take its view away.
        if (oldTop && oldTop->isViewLoaded())
            oldTop->view()->removeFromSuperview();
        stack_.back()->view()->setFrame(contentFrame());
        view()->insertSubview(stack_.back()->view(), 0);
    }
    if (bar_)
        bar_->setNeedsDisplay();
}

void NavigationController::show(const Ptr &from, const Ptr &to, bool forward, bool animated, std::function<void()> done)
{
    // Read once and captured, so that appearance transitions begun here are also ended if the
    // visibility changes during the slide.
    const bool onScreen = isVisible();
    to->view();
    if (onScreen) {
        from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    const QRectF frame = contentFrame();
    View *toView = to->view();
    toView->setFrame(frame);
    if (forward)
        view()->insertSubviewAbove(toView, from->view());
    else
        view()->insertSubviewBelow(toView, from->view());
    // The callers have already changed stack_, so the bar draws the new top's title.
    if (bar_)
        bar_->setNeedsDisplay();
    // Capturing the shared pointers keeps both screens alive through the slide, even a popped one
    // that the stack has let go. done runs last, so the parent change completes after the
    // appearance calls.
    auto finish = [this, from, to, onScreen, done = std::move(done)] {
        moving_ = false;
        if (from->isViewLoaded()) {
            from->view()->removeFromSuperview();
            from->view()->setFrame(contentFrame());
        }
        to->view()->setFrame(contentFrame());
        if (onScreen) {
            from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        done();
    };
    if (!animated) {
        finish();
        return;
    }
    // The new screen slides in from the right over the old one, which drifts a third of the way
    // left (going back, the reverse). Only the animation's end is waited for: frames are final now.
    moving_ = true;
    // With a width of 375, a push moves the new screen from 375 to 0 and the old from 0 to -112.5;
    // going back brings the lower screen from -112.5 to 0 and sends the old one to 375.
    const double w = frame.width();
    View *fromView = from->view();
    View::performWithoutAnimation([&] { toView->setFrame(frame.translated(forward ? w : -w * 0.3, 0)); });
    animateBuiltIn(pushDuration, [fromView, toView, frame, w, forward] {
        toView->setFrame(frame);
        fromView->setFrame(frame.translated(forward ? -w * 0.3 : w, 0));
    }, finish);
    if (Window *window = view()->window())
        LayerItem::prepareStores(toView->layer()->graphicsItem(), window->scale());
}

void NavigationController::pushViewController(const Ptr &controller, bool animated)
{
    // A push during a slide is dropped, not queued, and so is a screen that already has a parent.
    if (!controller || controller->parentViewController() || moving_)
        return;
    if (stack_.empty() || !isViewLoaded()) {
        addChildViewController(controller);
        stack_.push_back(controller);
        controller->didMoveToParentViewController(this);
        if (isViewLoaded()) {
            controller->view()->setFrame(contentFrame());
            view()->insertSubview(controller->view(), 0);
        }
        return;
    }
    const Ptr from = stack_.back();
    addChildViewController(controller);
    stack_.push_back(controller);
    show(from, controller, true, animated, [this, controller] { controller->didMoveToParentViewController(this); });
}

NavigationController::Ptr NavigationController::popViewController(bool animated)
{
    if (stack_.size() < 2 || moving_)
        return nullptr;
    const Ptr popped = stack_.back();
    // The stack shrinks before show runs, so its back is already the screen to reveal. The popped
    // screen stays a child until the slide ends.
    stack_.pop_back();
    popped->willMoveToParentViewController(nullptr);
    if (!isViewLoaded()) {
        popped->removeFromParentViewController();
        return popped;
    }
    show(popped, stack_.back(), false, animated, [popped] { popped->removeFromParentViewController(); });
    return popped;
}

std::vector<NavigationController::Ptr> NavigationController::popToRootViewController(bool animated)
{
    std::vector<Ptr> popped;
    if (stack_.size() < 2 || moving_)
        return popped;
    // The screens between the root and the top leave without being seen.
    while (stack_.size() > 2) {
        // From [R, A, B, T] the loop takes B and then A, inserting in front, so popped reads [A,
        // B]; the single pop below adds T, and one transition leads from T straight to R.
        const Ptr middle = stack_[stack_.size() - 2];
        stack_.erase(stack_.end() - 2);
        middle->willMoveToParentViewController(nullptr);
        middle->removeFromParentViewController();
        popped.insert(popped.begin(), middle);
    }
    if (Ptr top = popViewController(animated))
        popped.push_back(top);
    return popped;
}

} // namespace kit
