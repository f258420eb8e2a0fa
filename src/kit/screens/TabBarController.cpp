/*
 * Shows one child's view at a time above a tab bar. The lists of children and items run in
 * parallel, and the selected index points into both, so they are replaced together. A tap comes in
 * through didSelectItem() and shares setSelectedIndex() with program code; that method swaps the
 * views and sends the appearance hooks. Children may be set before the view exists, in which case
 * loadView() builds the bar and content from the stored state.
 */
#include "kit/screens/TabBarController.h"

#include "kit/screens/TabBar.h"
#include "kit/screens/TabBarItem.h"
#include "kit/views/View.h"

#include <algorithm>

namespace kit {

// With this set, a child's windowHook() ignores its view entering or leaving the window, so
// setSelectedIndex() can send the hooks in its own order without doubling them.
TabBarController::TabBarController() { forwardsChildAppearance_ = true; }

void TabBarController::loadView()
{
    ViewController::loadView();
    bar_ = new TabBar(QRectF(0, view()->bounds().height() - TabBar::height, view()->bounds().width(), TabBar::height));
    view()->addSubview(bar_);
    bar_->setDelegate(this);
    bar_->setItems(items_);
    if (selected_ >= 0) {
        bar_->setSelectedItem(items_[size_t(selected_)]);
        View *content = tabs_[size_t(selected_)]->view();
        content->setFrame(contentFrame());
        view()->insertSubview(content, 0);
    }
}

TabBar *TabBarController::tabBar()
{
    // Called for its effect: loading the view is what creates the bar.
    view();
    return bar_;
}

QRectF TabBarController::contentFrame() { return view()->bounds().adjusted(0, 0, 0, -TabBar::height); }

void TabBarController::viewWillLayoutSubviews()
{
    if (bar_)
        bar_->setFrame(QRectF(0, view()->bounds().height() - TabBar::height, view()->bounds().width(), TabBar::height));
    if (ViewController *shown = selectedViewController(); shown && shown->isViewLoaded())
        shown->view()->setFrame(contentFrame());
}

TabBarItem *TabBarController::tabBarItem(ViewController *child)
{
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].get() == child)
            return items_[i];
    return nullptr;
}

void TabBarController::setViewControllers(const std::vector<Ptr> &controllers)
{
    ViewController *shown = selectedViewController();
    // Taken out while the old index still tells which child is showing; the selection is reset
    // further down.
    if (shown && shown->isViewLoaded())
        shown->view()->removeFromSuperview();
    for (const Ptr &c : tabs_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
    std::vector<TabBarItem *> items;
    for (const Ptr &c : controllers) {
        // Looked up while the old lists are still in place, so a child that stays keeps its item
        // and any changes made to it.
        TabBarItem *item = tabBarItem(c.get());
        if (!item) {
            item = new TabBarItem(c->title());
            item->setParent(this);
        }
        items.push_back(item);
        if (c->parentViewController() != this) {
            addChildViewController(c);
            c->didMoveToParentViewController(this);
        }
    }
    // The bar still lists these items, and its destroyed handler drops each one as it is deleted.
    for (TabBarItem *old : items_)
        if (std::find(items.begin(), items.end(), old) == items.end())
            delete old;
    tabs_ = controllers;
    items_ = items;
    // The first tab is selected again even if the child shown before is still in the list; -1
    // stands for no tabs.
    selected_ = tabs_.empty() ? -1 : 0;
    if (bar_) {
        bar_->setItems(items_);
        bar_->setSelectedItem(selected_ >= 0 ? items_[0] : nullptr);
    }
    if (isViewLoaded() && selected_ >= 0) {
        View *content = tabs_[0]->view();
        content->setFrame(contentFrame());
        view()->insertSubview(content, 0);
    }
}

ViewController *TabBarController::selectedViewController() const
{
    return selected_ >= 0 && selected_ < int(tabs_.size()) ? tabs_[size_t(selected_)].get() : nullptr;
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= int(tabs_.size()) || index == selected_)
        return;
    // These copies hold both screens through the hooks below, which may change the list of tabs.
    const Ptr from = selected_ >= 0 ? tabs_[size_t(selected_)] : nullptr;
    const Ptr to = tabs_[size_t(index)];
    selected_ = index;
    if (bar_)
        bar_->setSelectedItem(items_[size_t(index)]);
    if (!isViewLoaded())
        return;
    // Read once, so that the begin calls before the swap and the end calls after it come in pairs.
    const bool onScreen = isVisible();
    to->view();
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    if (from && from->isViewLoaded())
        from->view()->removeFromSuperview();
    to->view()->setFrame(contentFrame());
    view()->insertSubview(to->view(), 0);
    if (onScreen) {
        if (from)
            from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void TabBarController::didSelectItem(TabBar *, TabBarItem *item)
{
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    setSelectedIndex(int(it - items_.begin()));
    // Also reached for a tap on the tab already showing, where setSelectedIndex() returns without
    // doing anything.
    if (didSelect_)
        didSelect_(selectedViewController());
}

} // namespace kit
