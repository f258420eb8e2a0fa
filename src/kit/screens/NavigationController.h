#pragma once

#include "kit/screens/ViewController.h"

namespace kit {

// A stack of screens shown one at a time, the newest on top, with an optional bar naming it. The
// stacked controllers are its children. Pushing sends the old top viewWillDisappear, the new one
// viewWillAppear, then viewDidDisappear and viewDidAppear (while the container is on screen).
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    static constexpr double pushDuration = 0.35;
    static constexpr double barHeight = 64;

    explicit NavigationController(const Ptr &rootViewController = nullptr);

    void pushViewController(const Ptr &controller, bool animated);
    // The popped controller (null when only the root is left).
    Ptr popViewController(bool animated);
    std::vector<Ptr> popToRootViewController(bool animated);
    const std::vector<Ptr> &viewControllers() const { return stack_; }
    void setViewControllers(const std::vector<Ptr> &controllers);
    ViewController *topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The top controller, or what it presented on top of it.
    ViewController *visibleViewController() const;

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    View *navigationBar();

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    QRectF contentFrame();
    void show(const Ptr &from, const Ptr &to, bool forward, bool animated, std::function<void()> done);

    std::vector<Ptr> stack_;
    QPointer<View> bar_;
    bool barHidden_ = false;
    bool moving_ = false;
};

} // namespace kit
