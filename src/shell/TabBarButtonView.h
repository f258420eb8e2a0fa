#pragma once

// A screen behind one of the home screen's four tabs. The home screen tells it around each tab
// change: will disappear before the cross-dissolve, then, when the dissolve ends, the selection
// flags and did disappear / did appear. The three notices do nothing unless a screen needs them.
class TabBarButtonView
{
public:
    virtual ~TabBarButtonView() = default;

    virtual bool isSelected() const = 0;
    virtual void setIsSelected(bool selected) = 0;
    virtual void tabBarViewWillDisappear() {}
    virtual void tabBarViewDidDisappear() {}
    virtual void tabBarViewDidAppear() {}
};
