#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>
#include "kit/views/View.h"

namespace kit {

class NavigationController;
class TabBarController;
class View;
class ViewControllerAnimatedTransitioning;
class ViewControllerTransitioningDelegate;
class Window;

// One screen: owns its root view (made lazily by loadView), hears the appearance and layout hooks,
// holds child controllers and presents other controllers modally over itself. Controllers are held
// by shared_ptr (the window holds its root, a presenter what it presented, a parent its children);
// pointers handed back by the getters are non-owning. Main thread only.
class ViewController : public QObject, public std::enable_shared_from_this<ViewController>
{
    Q_OBJECT
public:
    using Ptr = std::shared_ptr<ViewController>;
    using Completion = std::function<void()>;

    // Where a presented controller's view goes: over the whole window with the screens below taken
    // away (full screen) or left in place (over full screen), or over the presenting context only.
    enum class ModalPresentationStyle { FullScreen, OverFullScreen, OverCurrentContext };
    // The built-in animations of a presentation without an animator of its own.
    enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

    ViewController();
    ~ViewController() override;

    // The root view, loaded on first use (loadView, then viewDidLoad).
    View *view();
    View *viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return !view_.isNull(); }
    // Takes the view as the root view (viewDidLoad is not called for it).
    void setView(View *view);
    QString title() const { return title_; }
    void setTitle(const QString &title) { title_ = title; }

    // Life cycle. Subclasses call the base first, as on the platform.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // Sent by the application to every controller of the window (tests or a debug action).
    virtual void didReceiveMemoryWarning() {}
    // Whether the view is on screen (between viewDidAppear and viewWillDisappear).
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    // Child controllers: the parent keeps them. addChildViewController sends willMoveToParent(this);
    // the caller adds the view and sends didMoveToParentViewController(parent). To remove, the
    // caller sends willMoveToParentViewController(nullptr), removes the view, then calls
    // removeFromParentViewController, which sends didMoveToParentViewController(nullptr).
    void addChildViewController(const Ptr &child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController * /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController * /*parent*/) {}
    ViewController *parentViewController() const { return parent_; }
    const std::vector<Ptr> &childViewControllers() const { return children_; }
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;

    // Modal presentation. The controller at the top of this one's chain of parents presents; one
    // that already presents, a controller already shown, or a call during another transition is
    // refused with a warning (and its completion never runs). Without animation everything,
    // completion included, happens before the call returns.
    void presentViewController(const Ptr &controller, bool animated, Completion completion = {});
    // Dismisses what this controller presented, with everything presented above it; a controller
    // that presents nothing dismisses itself. Only the top screen is animated.
    void dismissViewController(bool animated, Completion completion = {});
    ViewController *presentingViewController() const;
    ViewController *presentedViewController() const { return presented_.get(); }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    // Non-owning; asked for the animators of this controller's presentation and dismissal.
    ViewControllerTransitioningDelegate *transitioningDelegate() const { return transitioningDelegate_; }
    void setTransitioningDelegate(ViewControllerTransitioningDelegate *delegate) { transitioningDelegate_ = delegate; }
    // A controller that defines the context covers only its own view with over-current-context
    // presentations made from it or its children.
    bool definesPresentationContext() const { return definesContext_; }
    void setDefinesPresentationContext(bool defines) { definesContext_ = defines; }

    // Built-in transition lengths, in seconds.
    static constexpr double coverVerticalDuration = 0.5;
    static constexpr double crossDissolveDuration = 0.4;
    // Whether any presentation or dismissal is running now.
    static bool isTransitionRunning();
    // Runs fn on the main queue once no presentation or dismissal runs: at the next turn when none
    // runs now, else at the turn after the running ones have ended (completions included). Another
    // transition may have started by then, so fn checks isTransitionRunning() when it needs none.
    // With an owner, fn never runs once the owner is destroyed.
    static void afterTransitions(std::function<void()> fn, const QObject *owner = nullptr);

    // The window this controller's chain is shown in, or nullptr.
    Window *hostWindow() const;

protected:
    // Containers forward appearance to the children they show; these run the hooks (and forward
    // them to children whose views are inside this view).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

private:
    friend class Window;
    friend class NavigationController;
    friend class TabBarController;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    struct Transition;

    ViewController *topLevel();
    const ViewController *topLevel() const;
    // The view this controller's view sits in when nothing moves it: the window's root slot or the
    // presentation's own slot.
    View *homeView() const;
    void putViewHome();
    void layoutHook(bool laidOut);
    void windowHook(bool inWindow);
    void runPresentation(const Ptr &controller, bool animated, Completion completion);
    void runDismissal(bool animated, Completion completion);
    // The steps of a presentation and a dismissal (ViewController.cpp).
    std::vector<ViewController *> screensSeenThrough();
    void putViewHomeIfAway();
    View *attachPresented(const Ptr &controller, Window *window, View *slot);
    void animatePresentation(const Ptr &controller, Window *window, View *slot, View *toView, bool animated,
                             const std::function<void(bool)> &finish);
    void settlePresentation(const Ptr &controller, View *slot, const std::vector<ViewController *> &covered);
    void rollBackPresentation(const Ptr &controller, View *slot, const std::vector<ViewController *> &covered,
                              const Transition &run, bool shown);
    static std::vector<bool> uncoverRevealed(const std::vector<ViewController *> &revealed);
    void animateDismissal(ViewController *top, bool animated, const std::function<void(bool)> &finish);
    void settleDismissal(const std::vector<Ptr> &chain, const std::vector<ViewController *> &revealed);
    static void rollBackDismissal(const std::vector<Ptr> &chain, const std::vector<ViewController *> &revealed,
                                  const std::vector<bool> &wasCovered, const Transition &run);
    void detachFromPresenter();
    // The built-in animations run as engine blocks with the platform's ease-in-out curve: `changes`
    // moves the views to where they end, done runs once when the block ends (stopped early too).
    static void animateBuiltIn(double duration, std::function<void()> changes, std::function<void()> done);
    static void animateModal(View *view, ModalTransitionStyle style, bool presenting, double height,
                             std::function<void()> done);

    QPointer<View> view_;
    QString title_;
    ViewController *parent_ = nullptr;
    std::vector<Ptr> children_;
    Ptr presented_;
    ViewController *presenting_ = nullptr;
    QPointer<View> slot_;
    Window *window_ = nullptr; // set on the window's root controller only
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool definesContext_ = false;
    // Containers that send their children's appearance hooks themselves (navigation, tabs).
    bool forwardsChildAppearance_ = false;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    ViewControllerTransitioningDelegate *transitioningDelegate_ = nullptr;
};

} // namespace kit
