#pragma once

namespace kit {

class TabBar;
class TabBarItem;

// Hears a tab bar's taps: the item the learner chose (already the selected item).
class TabBarDelegate
{
public:
    virtual ~TabBarDelegate() = default;
    virtual void didSelectItem(TabBar *tabBar, TabBarItem *item) = 0;
};

} // namespace kit
