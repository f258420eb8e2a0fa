/*
 * Loads a screen's view on first use, steps it through four appearance states, keeps the tree of
 * child screens, and runs presentations and dismissals. Presenting checks the request, makes a
 * slot view in the window, links the two controllers, begins the hooks and animates; a finish
 * callback then settles the new state or rolls it back. Dismissing takes the same path in reverse
 * for the whole chain of presented screens. The presenter holds its presented controller by shared
 * pointer, and a counter shared by all controllers keeps two runs from overlapping.
 */
#include "kit/screens/ViewController.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/screens/NavigationController.h"
#include "kit/screens/TabBarController.h"
#include "kit/render/LayerItem.h"
#include "kit/views/View.h"
#include "kit/screens/ViewControllerAnimatedTransitioning.h"
#include "kit/screens/ViewControllerContextTransitioning.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"
#include "kit/views/Window.h"

#include <QDebug>
#include <algorithm>
#include <list>
#include <utility>

namespace kit {

namespace {
// Raised by attachPresented() and runDismissal(), lowered when Transition::end() calls
// transitionEnded(). While it is above zero new presentations and dismissals are refused and
// afterTransitions() queues its work, so a run that never ended would block both for good.
int runningTransitions = 0;

// Work waiting for the running transitions to end (ViewController::afterTransitions).
struct TransitionWaiter
{
    std::function<void()> fn;
    QPointer<const QObject> owner;
    // Tells a waiter without an owner, which still runs, from one whose owner has been destroyed,
    // which is dropped: the pointer is null in both cases.
    bool hasOwner;
};
std::vector<TransitionWaiter> &transitionWaiters()
{
    static std::vector<TransitionWaiter> waiters;
    return waiters;
}

// Waiters run on the next turn, never inside the ending transition: its appearance hooks and
// completion come first, and may start the next transition.
void post(TransitionWaiter waiter)
{
    if (waiter.hasOwner && !waiter.owner)
        return;
    DispatchQueue::main().async(std::move(waiter.fn), waiter.hasOwner ? waiter.owner.data() : nullptr);
}

void transitionEnded()
{
    if (--runningTransitions > 0)
        return;
    std::vector<TransitionWaiter> waiting;
    // Swapped out first, so a waiter added from now on goes into an empty list and not the one
    // being walked.
    waiting.swap(transitionWaiters());
    for (TransitionWaiter &waiter : waiting)
        post(std::move(waiter));
}

// A custom transition in flight: its context and animator live until it completes.
struct Running
{
    std::shared_ptr<ViewControllerContextTransitioning> context;
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
};
std::list<Running> &runningCustom()
{
    static std::list<Running> list;
    return list;
}

void forget(ViewControllerContextTransitioning *context)
{
    // Not at once: the context is still on the stack of its completeTransition call.
    Clock::shared().schedule(0, [context] {
        runningCustom().remove_if([context](const Running &r) { return r.context.get() == context; });
    });
}

bool covers(ViewController::ModalPresentationStyle style)
{
    // Under the other styles the screens below stay visible, so they are neither hidden nor told
    // that they disappear.
    return style == ViewController::ModalPresentationStyle::FullScreen;
}
} // namespace

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // The presented controller may be held elsewhere and outlive this one, so its link back must
    // not be left dangling.
    if (presented_ && presented_->presenting_ == this)
        presented_->presenting_ = nullptr;
    // The children go first, while this screen's views still stand: their views lie inside them,
    // and what a child does as it goes may reach into views it shows. (One held elsewhere as well
    // stays, without its parent.)
    std::vector<Ptr> children;
    children.swap(children_);
    // With the parent cleared, windowHook() returns early for a child whose view is taken down,
    // and nothing in the child reaches back into this half-destroyed controller.
    for (const Ptr &child : children)
        child->parent_ = nullptr;
    children.clear();
    if (view_) {
        // The observers go first, since removing the view would otherwise call hooks on a
        // controller that is being destroyed.
        view_->setLayoutObserver(nullptr);
        view_->setWindowObserver(nullptr);
        view_->removeFromSuperview();
        delete view_.data();
    }
    if (slot_)
        delete slot_.data();
}

View *ViewController::view()
{
    // Loading happens on first use. If an override of loadView() sets no view, a plain one of
    // screen size stands in, so viewDidLoad() finds a view in place and can call view() without
    // loading again.
    if (!view_) {
        loadView();
        if (!view_)
            setView(new View(QRectF(QPointF(), Device::screenSize(Device::current()))));
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() { setView(new View(QRectF(QPointF(), Device::screenSize(Device::current())))); }

void ViewController::setView(View *view)
{
    // Must come before the deletion below, which would otherwise destroy the very view being set.
    if (view_ == view)
        return;
    if (view_) {
        view_->setLayoutObserver(nullptr);
        view_->setWindowObserver(nullptr);
        view_->removeFromSuperview();
        delete view_.data();
    }
    view_ = view;
    if (view) {
        view->setLayoutObserver([this](bool laidOut) { layoutHook(laidOut); });
        view->setWindowObserver([this](bool inWindow) { windowHook(inWindow); });
    }
}

void ViewController::windowHook(bool inWindow)
{
    // A child's view added to (or taken from) a parent on screen appears (or disappears) with it.
    if (!parent_ || parent_->forwardsChildAppearance_ || parent_->appearance_ != Appearance::Appeared)
        return;
    // True when the view enters a window while the child counts as disappeared, or leaves it in
    // any other state. A notice that matches the present state, such as entering when already
    // appeared, sends nothing.
    if (inWindow == (appearance_ == Appearance::Disappeared)) {
        beginAppearanceTransition(inWindow, false);
        endAppearanceTransition();
    }
}

void ViewController::layoutHook(bool laidOut)
{
    if (laidOut)
        viewDidLayoutSubviews();
    else
        viewWillLayoutSubviews();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // A begin in the direction already taken is ignored, but one in the opposite direction turns a
    // running transition round: Appearing becomes Disappearing and viewWillDisappear is sent with
    // no viewDidAppear before it. Rollbacks depend on this.
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing)
            return;
        // Loaded before the state changes, so viewWillAppear() finds the view ready.
        view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing)
            return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // A copy, because a hook may add or remove children. Only children whose views lie inside this
    // one follow along; the view of a tab not being shown is outside, so that child hears nothing.
    const auto children = children_;
    for (const Ptr &child : children)
        if (child->isViewLoaded() && view_ && child->view_->isDescendantOf(view_))
            child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // No begin came before this end, so neither this screen nor its children get a hook.
        return;
    }
    const auto children = children_;
    // Picked by state and not by place in the view tree, as a child's view may have been moved out
    // since the begin call and still needs its matching end.
    for (const Ptr &child : children)
        if (child->appearance_ == Appearance::Appearing || child->appearance_ == Appearance::Disappearing)
            child->endAppearanceTransition();
}

void ViewController::addChildViewController(const Ptr &child)
{
    if (!child || child.get() == this || child->parent_ == this)
        return;
    // Leaves the old parent first, so that a child is never in the lists of two parents.
    if (child->parent_)
        child->removeFromParentViewController();
    // Only the "will move" notice is sent here. The caller sends didMoveToParentViewController()
    // once its own work is done, as TabBarController::setViewControllers() does. Removal is the
    // other way round: the caller sends the "will move" and the method the "did".
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController()
{
    if (!parent_)
        return;
    auto &siblings = parent_->children_;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const Ptr &p) { return p.get() == this; });
    // The parent's list may hold the last reference; without this copy, erasing it could destroy
    // the controller before the lines below use it.
    Ptr keep = it != siblings.end() ? *it : nullptr;
    if (it != siblings.end())
        siblings.erase(it);
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

NavigationController *ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller gets the one around it and not
    // itself.
    for (ViewController *c = parent_; c; c = c->parent_)
        if (auto *navigation = qobject_cast<NavigationController *>(c))
            return navigation;
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *c = parent_; c; c = c->parent_)
        if (auto *tabs = qobject_cast<TabBarController *>(c))
            return tabs;
    return nullptr;
}

ViewController *ViewController::topLevel()
{
    ViewController *c = this;
    while (c->parent_)
        c = c->parent_;
    return c;
}

const ViewController *ViewController::topLevel() const
{
    const ViewController *c = this;
    while (c->parent_)
        c = c->parent_;
    return c;
}

// presentViewController() links the tops of parent chains, so a child has to ask its top
// controller who presented it.
ViewController *ViewController::presentingViewController() const { return topLevel()->presenting_; }

Window *ViewController::hostWindow() const
{
    const ViewController *c = topLevel();
    // Goes down through the presenters to the bottom screen, whose window is the answer. From a
    // child of an alert over a sheet over the root, the steps are alert, sheet, root.
    while (c->presenting_)
        c = c->presenting_->topLevel();
    return c->window_;
}

bool ViewController::isTransitionRunning() { return runningTransitions > 0; }

void ViewController::afterTransitions(std::function<void()> fn, const QObject *owner)
{
    if (!fn)
        return;
    TransitionWaiter waiter{std::move(fn), owner, owner != nullptr};
    // With nothing running the work is still posted and not called here, so callers see the same
    // order of events in both cases.
    if (runningTransitions > 0)
        transitionWaiters().push_back(std::move(waiter));
    else
        post(std::move(waiter));
}

View *ViewController::homeView() const
{
    // A presented controller lives in its slot and a window's own controller in the window's view.
    // A controller with neither has no home, and putViewHome() then leaves its view alone.
    if (slot_)
        return slot_;
    if (window_)
        return window_->view();
    return nullptr;
}

void ViewController::putViewHome()
{
    View *home = homeView();
    if (!home || !view_)
        return;
    // In the window the view goes to index 0, below whatever else the window's view holds; a slot
    // is there for this one view, so it is simply added.
    if (view_->superview() != home) {
        if (slot_)
            home->addSubview(view_);
        else
            home->insertSubview(view_, 0);
    }
    view_->setFrame(home->bounds());
}

namespace {
// The home of a controller hides while a full-screen presentation covers it.
void setCovered(ViewController *c, bool covered, View *slot)
{
    // A presented screen is hidden together with its slot. One without a slot hides its own view,
    // but only if loaded, so that hiding never causes a load.
    if (slot)
        slot->setHidden(covered);
    else if (c->viewIfLoaded())
        c->viewIfLoaded()->setHidden(covered);
}
} // namespace

void ViewController::presentViewController(const Ptr &controller, bool animated, Completion completion)
{
    // A child may ask, but the top of its parent chain becomes the presenter and holds the link.
    ViewController *presenter = topLevel();
    if (!controller || controller.get() == presenter) {
        qWarning("kit: presentViewController: nothing to present");
        return;
    }
    // Like the other refusals here, this returns before any state has changed, and the completion
    // is not called.
    if (controller->presenting_ || controller->parent_ || controller->window_) {
        qWarning("kit: presentViewController: the controller is already shown");
        return;
    }
    if (presenter->presented_) {
        qWarning("kit: presentViewController: the presenter is already presenting");
        return;
    }
    if (runningTransitions > 0) {
        qWarning("kit: presentViewController: another presentation or dismissal is running");
        return;
    }
    if (!hostWindow()) {
        qWarning("kit: presentViewController: the presenter is not in a window");
        return;
    }
    // Over the current context covers the nearest controller that defines one, else the presenter.
    QRectF area = hostWindow()->bounds();
    if (controller->presentationStyle_ == ModalPresentationStyle::OverCurrentContext) {
        ViewController *context = presenter;
        // Starts from the controller that was asked, not from the presenter, so a child that
        // defines a context limits the presentation to its own area.
        for (ViewController *c = this; c; c = c->parent_)
            if (c->definesContext_) {
                context = c;
                break;
            }
        area = context->view()->convertRect(context->view()->bounds(), nullptr);
    }
    // The slot holds the presented screen's view until settleDismissal() or rollBackPresentation()
    // deletes it.
    auto *slot = new View(area);
    controller->slot_ = slot;
    presenter->runPresentation(controller, animated, std::move(completion));
}

// The hooks of one presentation or dismissal: the screens it brings on and those it takes off.
struct ViewController::Transition
{
    std::vector<ViewController *> appearing;
    std::vector<ViewController *> disappearing;

    void beginHooks(bool animated) const
    {
        for (ViewController *c : disappearing)
            c->beginAppearanceTransition(false, animated);
        for (ViewController *c : appearing)
            c->beginAppearanceTransition(true, animated);
    }
    // A run that cannot complete turns every screen round, always as an animated transition.
    void reverseHooks() const
    {
        for (ViewController *c : appearing)
            c->beginAppearanceTransition(false, true);
        for (ViewController *c : disappearing)
            c->beginAppearanceTransition(true, true);
    }
    // The run is over, completed or rolled back: it stops counting as running, then the hooks end.
    void end() const
    {
        // Counted down before the hooks run, so a viewDidAppear() or viewDidDisappear() that
        // presents another screen is not refused as overlapping.
        transitionEnded();
        for (ViewController *c : appearing)
            c->endAppearanceTransition();
        for (ViewController *c : disappearing)
            c->endAppearanceTransition();
    }
};

namespace {
// Hands a run to an app's animator; finish runs when the animator completes the transition.
void runWithAnimator(const std::shared_ptr<ViewControllerAnimatedTransitioning> &animator, View *container,
                     ViewController *from, ViewController *to, const std::function<void(bool)> &finish)
{
    // Built in two steps because the callback needs the context's address, which exists only after
    // the first. It captures a raw pointer: a shared one would make the context own itself through
    // its callback and never be freed.
    auto context = std::make_shared<ViewControllerContextTransitioning>(container, from, to, true, nullptr);
    auto *raw = context.get();
    *context = ViewControllerContextTransitioning(container, from, to, true,
                                                  [raw, animator, finish](bool completed) {
                                                      // The state is settled or rolled back before the
                                                      // animator hears that the transition ended.
                                                      finish(completed);
                                                      animator->animationEnded(completed);
                                                      forget(raw);
                                                  });
    // Stored before the animation starts, since the local pointer to the context goes when this
    // function returns, while the animator may still be using it.
    runningCustom().push_back({context, animator});
    animator->animateTransition(*context);
}
} // namespace

std::vector<ViewController *> ViewController::screensSeenThrough()
{
    std::vector<ViewController *> screens;
    for (ViewController *c = this; c;) {
        screens.push_back(c);
        // A full-screen screen ends the walk, as nothing shows through it. With an over-context
        // alert on a full-screen sheet on the root, the alert yields alert and sheet, but not the
        // root.
        if (!c->presenting_ || covers(c->presentationStyle_))
            break;
        c = c->presenting_;
    }
    return screens;
}

void ViewController::putViewHomeIfAway()
{
    // An app's animator may have moved the view into its own container. A view still at home is
    // left untouched, frame included.
    if (view_ && view_->superview() != homeView())
        putViewHome();
}

void ViewController::runPresentation(const Ptr &controller, bool animated, Completion completion)
{
    Window *window = hostWindow();
    // The finish callback holds this reference so the presenter lives until the animation is over.
    // Locking the weak pointer gives null for a controller not held by a shared pointer.
    Ptr keepSelf = weak_from_this().lock();
    View *slot = controller->slot_;
    View *toView = attachPresented(controller, window, slot);

    // Screens a full-screen presentation takes away: this one and those shown through it.
    std::vector<ViewController *> covered;
    if (covers(controller->presentationStyle_))
        covered = screensSeenThrough();
    const bool shown = window->controllersShown();
    Transition run;
    // Screens that have already gone, or are going, get no second round of hooks.
    for (ViewController *c : covered)
        if (c->appearance_ == Appearance::Appeared || c->appearance_ == Appearance::Appearing)
            run.disappearing.push_back(c);
    if (shown)
        run.appearing.push_back(controller.get());
    run.beginHooks(animated);

    // Both outcomes come through here. A completed run settles the views, ends the hooks and then
    // calls the completion, which therefore sees the final state; a cancelled one rolls back and
    // the completion is not called.
    auto finish = [this, keepSelf, controller, slot, covered, run, shown,
                   completion = std::move(completion)](bool completed) {
        if (!completed) {
            rollBackPresentation(controller, slot, covered, run, shown);
            return;
        }
        settlePresentation(controller, slot, covered);
        run.end();
        if (completion)
            completion();
    };
    animatePresentation(controller, window, slot, toView, animated, finish);
}

View *ViewController::attachPresented(const Ptr &controller, Window *window, View *slot)
{
    // Linked before view() is called below, so that a viewDidLoad() run by that call can already
    // ask for its presenter. The counter goes up early too, and a presentation tried from there is
    // refused.
    controller->presenting_ = this;
    presented_ = controller;
    controller->beingPresented_ = true;
    ++runningTransitions;
    window->insertPresentationView(slot);
    View *toView = controller->view();
    toView->setFrame(slot->bounds());
    toView->setHidden(false);
    return toView;
}

void ViewController::animatePresentation(const Ptr &controller, Window *window, View *slot, View *toView, bool animated,
                                         const std::function<void(bool)> &finish)
{
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    if (animated && controller->transitioningDelegate_)
        animator = controller->transitioningDelegate_->animationControllerForPresented(controller.get(), this, this);
    if (animator) {
        // The presented view is not added to the slot here; the animator gets the slot as its
        // container, and settlePresentation() puts the view there if it is missing at the end.
        runWithAnimator(animator, slot, this, controller.get(), finish);
        LayerItem::prepareStores(slot->layer()->graphicsItem(), window->scale());
        return;
    }
    slot->addSubview(toView);
    // Laid out before the animation block opens, so that this first layout is not among the
    // changes being animated.
    toView->setNeedsLayout();
    toView->layoutIfNeeded();
    if (animated) {
        animateModal(toView, controller->transitionStyle_, true, slot->bounds().height(), [finish] { finish(true); });
        LayerItem::prepareStores(toView->layer()->graphicsItem(), window->scale());
    } else {
        // Runs inside this call, so an unanimated presentation has called its completion before
        // presentViewController() returns.
        finish(true);
    }
}

void ViewController::settlePresentation(const Ptr &controller, View *slot, const std::vector<ViewController *> &covered)
{
    if (controller->view_ && controller->view_->superview() != slot) {
        slot->addSubview(controller->view_);
        controller->view_->setFrame(slot->bounds());
    }
    // Hidden only now, because until the animation ends these screens can still be seen behind the
    // incoming one.
    for (ViewController *c : covered) {
        c->putViewHomeIfAway();
        setCovered(c, true, c->slot_);
    }
    controller->beingPresented_ = false;
}

void ViewController::rollBackPresentation(const Ptr &controller, View *slot, const std::vector<ViewController *> &covered,
                                          const Transition &run, bool shown)
{
    // Rolled back: the presented screen leaves, the screens below stay.
    if (shown)
        run.reverseHooks();
    for (ViewController *c : covered)
        c->putViewHomeIfAway();
    // The view belongs to its controller and may be presented again, so it is taken out before the
    // slot is destroyed.
    if (controller->view_)
        controller->view_->removeFromSuperview();
    delete slot;
    controller->slot_ = nullptr;
    controller->presenting_ = nullptr;
    controller->beingPresented_ = false;
    // This may drop the presenter's reference, but the finish callback still holds the controller,
    // which the end hooks below need.
    presented_.reset();
    run.end();
}

void ViewController::dismissViewController(bool animated, Completion completion)
{
    ViewController *top = topLevel();
    // A controller that presents something dismisses that; otherwise it is dismissed by its own
    // presenter. With a sheet over the root, asking either one makes the root the base.
    ViewController *base = top->presented_ ? top : top->presenting_;
    if (!base || !base->presented_)
        return;
    if (runningTransitions > 0 || base->presented_->beingDismissed_) {
        qWarning("kit: dismissViewController: another presentation or dismissal is running");
        return;
    }
    base->runDismissal(animated, std::move(completion));
}

void ViewController::runDismissal(bool animated, Completion completion)
{
    Window *window = hostWindow();
    Ptr keepSelf = weak_from_this().lock();
    // Runs from the nearest presented screen to the topmost, and all of them go together. For a
    // sheet with an alert on it the chain is sheet, alert: the sheet's slot is hidden at once and
    // the alert is animated. The shared pointers keep them alive until the finish callback is
    // released.
    std::vector<Ptr> chain;
    for (Ptr c = presented_; c; c = c->presented_)
        chain.push_back(c);
    ViewController *top = chain.back().get();
    ++runningTransitions;
    for (const Ptr &c : chain)
        c->beingDismissed_ = true;

    // Screens shown again: this one and those seen through it.
    const std::vector<ViewController *> revealed = screensSeenThrough();
    const bool shown = window && window->controllersShown();
    Transition run;
    // Walked backwards, so the topmost screen is told first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->appearance_ == Appearance::Appeared || (*it)->appearance_ == Appearance::Appearing)
            run.disappearing.push_back(it->get());
    if (shown)
        for (ViewController *c : revealed)
            if (c->appearance_ == Appearance::Disappeared || c->appearance_ == Appearance::Disappearing)
                run.appearing.push_back(c);
    run.beginHooks(animated);
    // The screens below must be visible before the animation starts, as they show behind the one
    // leaving. What was hidden is remembered for a rollback.
    const std::vector<bool> wasCovered = uncoverRevealed(revealed);
    // Screens between this one and the top leave at once; only the top one is animated.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        if (chain[i]->slot_)
            chain[i]->slot_->setHidden(true);

    auto finish = [this, keepSelf, chain, revealed, wasCovered, run,
                   completion = std::move(completion)](bool completed) {
        if (!completed) {
            rollBackDismissal(chain, revealed, wasCovered, run);
            return;
        }
        // The views are put right and the links cut before the hooks end, so a hook or the
        // completion can present again from here.
        settleDismissal(chain, revealed);
        run.end();
        if (completion)
            completion();
    };
    animateDismissal(top, animated, finish);
}

std::vector<bool> ViewController::uncoverRevealed(const std::vector<ViewController *> &revealed)
{
    std::vector<bool> wasCovered;
    for (ViewController *c : revealed) {
        View *home = c->slot_ ? c->slot_.data() : c->view_.data();
        // Read before the next line shows the screen again. The list stays in step with the
        // revealed screens by index, as rollBackDismissal() relies on.
        wasCovered.push_back(home && home->isHidden());
        setCovered(c, false, c->slot_);
        c->putViewHome();
    }
    return wasCovered;
}

void ViewController::animateDismissal(ViewController *top, bool animated, const std::function<void(bool)> &finish)
{
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    if (animated && top->transitioningDelegate_)
        animator = top->transitioningDelegate_->animationControllerForDismissed(top);
    if (animator) {
        // The roles are swapped compared with presenting: the top screen is the one left and this
        // controller the one returned to.
        runWithAnimator(animator, top->slot_, top, this, finish);
        return;
    }
    if (animated && top->view_)
        animateModal(top->view_, top->transitionStyle_, false, top->slot_ ? top->slot_->bounds().height() : 0,
                       [finish] { finish(true); });
    else
        finish(true);
}

void ViewController::settleDismissal(const std::vector<Ptr> &chain, const std::vector<ViewController *> &revealed)
{
    for (ViewController *c : revealed)
        c->putViewHome();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Ptr &c = *it;
        if (c->view_) {
            c->view_->removeFromSuperview();
            // A cross dissolve leaves the view at alpha 0, and it would stay invisible if the same
            // controller were presented again.
            c->view_->setAlpha(1);
        }
        delete c->slot_.data();
        c->slot_ = nullptr;
        c->presenting_ = nullptr;
        c->beingDismissed_ = false;
        // Safe to cut while walking from the top down, since the chain holds its own reference to
        // each screen.
        c->presented_.reset();
    }
    presented_.reset();
}

void ViewController::rollBackDismissal(const std::vector<Ptr> &chain, const std::vector<ViewController *> &revealed,
                                       const std::vector<bool> &wasCovered, const Transition &run)
{
    // Rolled back: everything stays presented.
    run.reverseHooks();
    for (size_t i = 0; i < revealed.size(); ++i) {
        revealed[i]->putViewHome();
        // Just the screens that were hidden before the dismissal are hidden again, since those
        // shown through an over-context presentation never were.
        if (wasCovered[i])
            setCovered(revealed[i], true, revealed[i]->slot_);
    }
    for (const Ptr &c : chain) {
        c->beingDismissed_ = false;
        if (c->slot_)
            c->slot_->setHidden(false);
        // Brings back a view that the animator moved or resized, as this also resets its frame to
        // fill the slot.
        c->putViewHome();
    }
    run.end();
}

void ViewController::animateBuiltIn(double duration, std::function<void()> changes, std::function<void()> done)
{
    // Its own duration and curve even when a presentation starts inside an app's animation block.
    const AnimationOptions options = AnimationOption::CurveEaseInOut | AnimationOption::OverrideInheritedDuration
                                     | AnimationOption::OverrideInheritedCurve;
    // The flag passed to the completion is ignored, so the transition ends whether or not the
    // animation ran its full length.
    View::animateWithDuration(duration, 0, options, std::move(changes), [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void ViewController::animateModal(View *view, ModalTransitionStyle style, bool presenting, double height,
                                  std::function<void()> done)
{
    const double duration = style == ModalTransitionStyle::CoverVertical ? coverVerticalDuration : crossDissolveDuration;
    const QRectF frame = view->frame();
    const QRectF below = frame.translated(0, height);
    // The starting state is set without animation, even inside an app's animation block. With a
    // height of 800, a view meant for y 0 starts at 800 and slides up; dismissing runs from 0 to
    // 800.
    if (presenting)
        View::performWithoutAnimation([&] {
            if (style == ModalTransitionStyle::CoverVertical)
                view->setFrame(below);
            else
                view->setAlpha(0);
        });
    // The engine skips the completion of a block whose view was destroyed; a presentation must
    // still end, or every later one would be refused as overlapping.
    struct Once
    {
        std::function<void()> done;
        QMetaObject::Connection destroyed;
    };
    // Shared by the animation's completion and the view's destroyed signal. Whichever comes first
    // disconnects the signal and takes the callback out, so the other finds it empty; running it
    // twice would lower the transition count twice.
    auto once = std::make_shared<Once>(Once{std::move(done), {}});
    auto fire = [once] {
        QObject::disconnect(once->destroyed);
        if (auto fn = std::exchange(once->done, {}))
            fn();
    };
    once->destroyed = QObject::connect(view, &QObject::destroyed, fire);
    animateBuiltIn(duration, [view, style, presenting, frame, below] {
        if (style == ModalTransitionStyle::CoverVertical)
            view->setFrame(presenting ? frame : below);
        else
            view->setAlpha(presenting ? 1 : 0);
    }, fire);
}

} // namespace kit
