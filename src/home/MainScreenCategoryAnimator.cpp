#include "home/MainScreenCategoryAnimator.h"

#include "kit/animation/BasicAnimation.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/screens/ViewController.h"
#include "kit/screens/ViewControllerContextTransitioning.h"
#include "kit/views/View.h"

QPainterPath MainScreenCategoryAnimator::ovalInRect(const QRectF &rect)
{
    // A unit circle of four quarter curves, each element then placed on the oval: the path keeps
    // its elements even when they all meet in one point (building it so would drop the curves).
    constexpr double k = 0.5522847498;
    QPainterPath path;
    path.moveTo(1, 0);
    path.cubicTo(1, k, k, 1, 0, 1);
    path.cubicTo(-k, 1, -1, k, -1, 0);
    path.cubicTo(-1, -k, -k, -1, 0, -1);
    path.cubicTo(k, -1, 1, -k, 1, 0);
    const QPointF c = rect.center();
    const double rx = rect.width() / 2;
    const double ry = rect.height() / 2;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        path.setElementPositionAt(i, c.x() + e.x * rx, c.y() + e.y * ry);
    }
    return path;
}

double MainScreenCategoryAnimator::transitionDuration(kit::ViewControllerContextTransitioning * /*context*/) { return kDuration; }

void MainScreenCategoryAnimator::initializeParameters()
{
    const QRectF tapped = tappedViewAbsoluteFrame_;
    const QPainterPath small = ovalInRect(QRectF(tapped.center(), QSizeF(0, 0)));
    const double h = containerHeight_;
    const QPainterPath large = ovalInRect(tapped.adjusted(-h, -h, h, h));
    if (isForward_) {
        fromAlpha_ = 1;
        toAlpha_ = 0;
        fromPath_ = small;
        toPath_ = large;
    } else {
        fromAlpha_ = 0;
        toAlpha_ = 1;
        fromPath_ = large;
        toPath_ = small;
    }
}

void MainScreenCategoryAnimator::animateTransition(kit::ViewControllerContextTransitioning &context)
{
    transitionContext_ = &context;
    kit::ViewController *from = context.fromViewController();
    kit::ViewController *to = context.toViewController();
    kit::View *container = context.containerView();
    // Presenting, the screen that comes is presented by the one that goes.
    isForward_ = to && to->presentingViewController() == from;
    containerHeight_ = container ? container->bounds().height() : 0;
    initializeParameters();

    kit::View *fromView = context.fromView();
    kit::View *toView = context.toView();
    if (isForward_) {
        toView->setFrame(context.finalFrameForViewController(to));
        container->addSubview(toView);
    } else if (fromView->superview()) {
        // The screen behind stays where it lies; the closing one is on top in its own container.
        fromView->superview()->bringSubviewToFront(fromView);
    }
    maskedView_ = isForward_ ? toView : fromView;
    // A screen that dismisses itself is both ends of the transition: the one behind is its presenter.
    kit::View *fadingView = isForward_ ? fromView : toView;
    if (!isForward_ && to == from)
        fadingView = from->presentingViewController() ? from->presentingViewController()->view() : nullptr;

    const double duration = transitionDuration(&context);
    auto *mask = new kit::ShapeLayer;
    mask->setFrame(maskedView_->bounds());
    mask->setFillColor(Qt::white);
    mask->setPath(toPath_);
    maskedView_->layer()->setMask(mask);
    auto grow = kit::BasicAnimation::make(QStringLiteral("path"));
    grow->setFromValue(QVariant::fromValue(fromPath_));
    grow->setToValue(QVariant::fromValue(toPath_));
    grow->setDuration(duration);
    grow->setDelegate(this);
    mask->addAnimation(grow, QStringLiteral("maskAnimation"));

    // Only animated: the layer's own opacity stays, so it shows whole again afterwards.
    if (fadingView) {
        auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
        fade->setFromValue(fromAlpha_);
        fade->setToValue(toAlpha_);
        fade->setDuration(duration);
        fadingView->layer()->addAnimation(fade, QStringLiteral("opacity"));
    }
}

void MainScreenCategoryAnimator::animationDidStop(kit::Animation & /*animation*/, bool /*finished*/)
{
    kit::ViewControllerContextTransitioning *context = transitionContext_;
    QPointer<kit::View> masked = maskedView_;
    transitionContext_ = nullptr;
    maskedView_ = nullptr;
    // The screen shows whole again, also when the transition was rolled back.
    if (masked)
        masked->layer()->setMask(nullptr);
    if (context)
        context->completeTransition(!context->transitionWasCancelled());
}
