#pragma once

#include "kit/animation/AnimationDelegate.h"
#include "kit/screens/ViewControllerAnimatedTransitioning.h"

#include <QPainterPath>
#include <QPointer>
#include <QRectF>

namespace kit {
class View;
}

// The transition between the home screen (or the lessons tab) and a category screen: presenting,
// the category screen shows inside a circle that grows from the centre of the tapped pin until it
// covers the screen while the screen behind fades out; dismissing, the circle shrinks back into the
// pin while the screen behind fades in. The presenter keeps one animator for presenting and
// dismissing and sets the pin's frame (in its own view) before each presentation; the direction
// comes from the transition. Main thread only.
class MainScreenCategoryAnimator : public kit::ViewControllerAnimatedTransitioning, public kit::AnimationDelegate
{
public:
    static constexpr double kDuration = 0.5;

    QRectF tappedViewAbsoluteFrame() const { return tappedViewAbsoluteFrame_; }
    void setTappedViewAbsoluteFrame(const QRectF &frame) { tappedViewAbsoluteFrame_ = frame; }
    // Presenting (true) or dismissing, as the running transition says.
    bool isForward() const { return isForward_; }
    double fromAlpha() const { return fromAlpha_; }
    double toAlpha() const { return toAlpha_; }
    QPainterPath fromPath() const { return fromPath_; }
    QPainterPath toPath() const { return toPath_; }

    double transitionDuration(kit::ViewControllerContextTransitioning *context) override;
    void animateTransition(kit::ViewControllerContextTransitioning &context) override;
    // The circle's ends and the fade for the current direction, in the container's height.
    void initializeParameters();
    void animationDidStop(kit::Animation &animation, bool finished) override;

    // An oval in `rect` made of four curves, also for a rectangle without size, so that any two
    // such ovals morph into each other point by point.
    static QPainterPath ovalInRect(const QRectF &rect);

private:
    QRectF tappedViewAbsoluteFrame_;
    bool isForward_ = true;
    kit::ViewControllerContextTransitioning *transitionContext_ = nullptr;
    QPointer<kit::View> maskedView_;
    double containerHeight_ = 0;
    double fromAlpha_ = 1;
    double toAlpha_ = 0;
    QPainterPath fromPath_;
    QPainterPath toPath_;
};
