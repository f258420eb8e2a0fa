/*
 * Zooms two views at once, fading in the incoming one. animateTransition takes the direction from
 * the context, lets initializeParameters turn it into a start and an end transform, and tells the
 * context when the animation is over.
 */
#include "toolkit/views/CategoryLessonAnimator.h"

#include "kit/views/View.h"
#include "kit/screens/ViewController.h"
#include "kit/screens/ViewControllerContextTransitioning.h"

#include <QPointer>

namespace {
const QTransform kSmall = QTransform::fromScale(0.4, 0.4);
const QTransform kLarge = QTransform::fromScale(1.6, 1.6);
} // namespace

double CategoryLessonAnimator::transitionDuration(kit::ViewControllerContextTransitioning *) { return kDuration; }

void CategoryLessonAnimator::initializeParameters()
{
    startTransform_ = isForward_ ? kSmall : kLarge;
    endTransform_ = isForward_ ? kLarge : kSmall;
}

void CategoryLessonAnimator::animateTransition(kit::ViewControllerContextTransitioning &context)
{
    QPointer<kit::View> fromView = context.fromView();
    QPointer<kit::View> toView = context.toView();
    // Has to precede initializeParameters, which picks the transforms from it; values set earlier
    // through the setters are overwritten here.
    isForward_ = context.toViewController()->isBeingPresented();
    initializeParameters();

    context.containerView()->addSubview(toView);
    toView->setTransform(startTransform_);
    toView->setAlpha(0);
    // A copy, so the closure depends neither on this animator's lifetime nor on later changes to
    // the member.
    const QTransform end = endTransform_;
    auto *ctx = &context; // kit keeps the context until the transition is completed
    kit::View::animateWithDuration(transitionDuration(&context), [fromView, toView, end] {
        if (fromView)
            fromView->setTransform(end);
        if (toView) {
            toView->setTransform(QTransform());
            toView->setAlpha(1);
        }
    }, [ctx, fromView, toView](bool) {
        // The outgoing view is still scaled to 1.6 or 0.4 here and would keep that scale when
        // shown again.
        for (kit::View *view : {fromView.data(), toView.data()})
            if (view) {
                view->setAlpha(1);
                view->setTransform(QTransform());
            }
        ctx->completeTransition(!ctx->transitionWasCancelled());
    });
}
