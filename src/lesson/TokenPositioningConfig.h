#pragma once

#include "kit/views/View.h"

#include <QPointer>
#include <QSizeF>

// The settings of one layout pass of token views (TokensViewController::positionTokenViews): the
// area they are laid out in, the view that finally holds them, and how they line up.
class TokenPositioningConfig
{
public:
    // The area the tokens are laid out in; its bounds width is the line width. Not owned.
    kit::View *wrapperView() const { return wrapperView_; }
    void setWrapperView(kit::View *view) { wrapperView_ = view; }
    // The view that finally holds every placed token; they keep their place on screen when moved
    // into it. Not owned.
    kit::View *parentView() const { return parentView_; }
    void setParentView(kit::View *view) { parentView_ = view; }
    // 0 left, 1 centred (grid only; flowing lines treat it as 0), 2 right to left.
    int alignment() const { return alignment_; }
    void setAlignment(int alignment) { alignment_ = alignment; }
    // 1 flowing lines of tokens of their own widths, 0 a grid of equal cells; others lay nothing out.
    int style() const { return style_; }
    void setStyle(int style) { style_ = style; }
    // 1 fills each grid row in reverse order.
    int animationDirection() const { return animationDirection_; }
    void setAnimationDirection(int direction) { animationDirection_ = direction; }
    // 1 makes a grid of two or more rows grow upwards from the wrapper's top edge.
    int stickyMargin() const { return stickyMargin_; }
    void setStickyMargin(int margin) { stickyMargin_ = margin; }
    // Inset from the wrapper's edges, in points.
    double padding() const { return padding_; }
    void setPadding(double padding) { padding_ = padding; }
    // Gap between neighbours: width across, height between flowing lines.
    QSizeF margin() const { return margin_; }
    void setMargin(const QSizeF &margin) { margin_ = margin; }
    // The views were placed before and live in the parent view: they are only moved.
    bool isUpdate() const { return isUpdate_; }
    void setIsUpdate(bool update) { isUpdate_ = update; }

private:
    QPointer<kit::View> wrapperView_;
    QPointer<kit::View> parentView_;
    int alignment_ = 0;
    int style_ = 0;
    int animationDirection_ = 0;
    int stickyMargin_ = 0;
    double padding_ = 0;
    QSizeF margin_;
    bool isUpdate_ = false;
};
