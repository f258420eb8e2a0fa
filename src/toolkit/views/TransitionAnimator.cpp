/*
 * Slides two views sideways together by one screen width. The sign of a single offset carries the
 * direction for both, and the context is told of the outcome once the slide ends.
 */
#include "toolkit/views/TransitionAnimator.h"

#include "kit/foundation/Device.h"
#include "kit/views/View.h"
#include "kit/screens/ViewController.h"
#include "kit/screens/ViewControllerContextTransitioning.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <QPointer>

double TransitionAnimator::transitionDuration(kit::ViewControllerContextTransitioning *) { return kDuration; }

void TransitionAnimator::animateTransition(kit::ViewControllerContextTransitioning &context)
{
    QPointer<kit::View> fromView = context.fromView();
    QPointer<kit::View> toView = context.toView();
    const bool presenting = context.toViewController()->isBeingPresented();
    const double width = kit::Device::screenSize().width();
    // With a width of 400, presenting moves the incoming view from 400 to 0 and the outgoing one
    // to -400; dismissing starts at -400 and sends the outgoing one to 400.
    const double start = presenting ? width : -width;

    context.containerView()->addSubview(toView);
    IOUtilities::set(toView, start, IOUtilities::FrameX);
    auto *ctx = &context; // kit keeps the context until the transition is completed
    kit::View::animateWithDuration(transitionDuration(&context), [fromView, toView, start] {
        if (fromView)
            IOUtilities::set(fromView, -start, IOUtilities::FrameX);
        if (toView)
            IOUtilities::set(toView, 0, IOUtilities::FrameX);
    }, [ctx](bool) { ctx->completeTransition(!ctx->transitionWasCancelled()); });
}
