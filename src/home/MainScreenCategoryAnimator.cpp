#include "home/MainScreenCategoryAnimator.h"

#include "kit/screens/ViewControllerContextTransitioning.h"
#include "kit/views/View.h"

namespace {

// The transform that shows a view of `full` frame inside `pin`.
QTransform shrunkInto(const QRectF &full, const QRectF &pin)
{
    if (full.isEmpty() || pin.isEmpty())
        return QTransform::fromScale(0.01, 0.01);
    const QPointF shift = pin.center() - full.center();
    return QTransform::fromTranslate(shift.x(), shift.y()).scale(pin.width() / full.width(), pin.height() / full.height());
}

} // namespace

double MainScreenCategoryAnimator::transitionDuration(kit::ViewControllerContextTransitioning * /*context*/) { return kDuration; }

void MainScreenCategoryAnimator::animateTransition(kit::ViewControllerContextTransitioning &context)
{
    kit::View *container = context.containerView();
    const double duration = context.isAnimated() ? kDuration : 0;
    if (presenting_) {
        kit::View *to = context.toView();
        to->setFrame(context.finalFrameForViewController(context.toViewController()));
        container->addSubview(to);
        to->setTransform(shrunkInto(to->frame(), tappedViewAbsoluteFrame_));
        to->setAlpha(0);
        kit::View::animateWithDuration(duration, 0, kit::AnimationOption::CurveEaseInOut, [to] {
            to->setTransform(QTransform());
            to->setAlpha(1);
        }, [&context](bool) { context.completeTransition(!context.transitionWasCancelled()); });
        return;
    }
    kit::View *from = context.fromView();
    kit::View::animateWithDuration(duration, 0, kit::AnimationOption::CurveEaseInOut, [this, from] {
        from->setTransform(shrunkInto(from->frame(), tappedViewAbsoluteFrame_));
        from->setAlpha(0);
    }, [&context, from](bool) {
        from->setTransform(QTransform());
        from->setAlpha(1);
        context.completeTransition(!context.transitionWasCancelled());
    });
}
