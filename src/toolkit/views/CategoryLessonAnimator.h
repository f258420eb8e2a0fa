#pragma once

#include "kit/screens/ViewControllerAnimatedTransitioning.h"

#include <QTransform>

// A zoom with a fade between a category and its lesson material: presenting, the new screen
// grows out of the middle (0.4 to 1) and fades in while the screen behind swells to 1.6;
// dismissing, the screen underneath shrinks from 1.6 into place and fades in while the dismissed
// one shrinks towards 0.4. Both views end at alpha 1 and the identity, also when cancelled.
class CategoryLessonAnimator : public kit::ViewControllerAnimatedTransitioning
{
public:
    static constexpr double kDuration = 0.4;

    double transitionDuration(kit::ViewControllerContextTransitioning *context) override;
    void animateTransition(kit::ViewControllerContextTransitioning &context) override;

    // Sets the start and end transforms for the direction.
    void initializeParameters();

    // True while presenting, false while dismissing; set at the start of each transition.
    bool isForward() const { return isForward_; }
    void setIsForward(bool forward) { isForward_ = forward; }
    // Where the incoming screen's view starts.
    QTransform startTransform() const { return startTransform_; }
    void setStartTransform(const QTransform &transform) { startTransform_ = transform; }
    // Where the outgoing screen's view goes.
    QTransform endTransform() const { return endTransform_; }
    void setEndTransform(const QTransform &transform) { endTransform_ = transform; }

private:
    bool isForward_ = false;
    QTransform startTransform_;
    QTransform endTransform_;
};
