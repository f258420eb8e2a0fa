#pragma once

#include "kit/screens/TabBarDelegate.h"
#include "kit/screens/ViewController.h"

#include <functional>

namespace kit {

class TabBar;
class TabBarItem;

// Screens side by side behind a tab bar: its children, one shown at a time above the bar. Each
// child's tabBarItem() is its item. Switching sends the old screen viewWillDisappear, the new one
// viewWillAppear, then viewDidDisappear and viewDidAppear (while the container is on screen).
class TabBarController : public ViewController, public TabBarDelegate
{
    Q_OBJECT
public:
    TabBarController();

    void setViewControllers(const std::vector<Ptr> &controllers);
    const std::vector<Ptr> &viewControllers() const { return tabs_; }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;
    TabBar *tabBar();
    // The item shown for a child (made on first use, kept by the controller).
    TabBarItem *tabBarItem(ViewController *child);
    // Told after the learner picked a tab.
    void setDidSelectHandler(std::function<void(ViewController *)> handler) { didSelect_ = std::move(handler); }

    void loadView() override;
    void viewWillLayoutSubviews() override;
    void didSelectItem(TabBar *tabBar, TabBarItem *item) override;

private:
    QRectF contentFrame();

    std::vector<Ptr> tabs_;
    std::vector<TabBarItem *> items_;
    int selected_ = -1;
    QPointer<TabBar> bar_;
    std::function<void(ViewController *)> didSelect_;
};

} // namespace kit
