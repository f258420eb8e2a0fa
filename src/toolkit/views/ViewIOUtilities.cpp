/*
 * Thin helpers that turn everyday view changes into calls on kit views and their layers. Frame
 * setters read the current frame, alter one part and write the whole rectangle back. The fade-in
 * and fade-out calls end in fadeWithDurationFromHidden, with the IfNeeded forms checking the alpha
 * first, and the animated setHidden builds on those to keep the alpha and the hidden flag in step.
 * Several blocks that may run after the call returns hold the view through a QPointer, which turns
 * null when the view is destroyed.
 */
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/animation/TimingFunction.h"
#include "kit/animation/Transition.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/layers/Layer.h"
#include "kit/views/Window.h"

#include <QPointer>

namespace IOUtilities {

namespace {

constexpr double kBorderWidth = 1;

QColor withAlpha(QColor colour, std::optional<double> alpha)
{
    // A given alpha replaces the colour's own instead of multiplying it: a half-transparent red
    // with alpha 0.5 stays at 0.5 and does not become 0.25.
    if (alpha)
        colour.setAlphaF(float(*alpha));
    return colour;
}

} // namespace

kit::View *viewAtPoint(const QPointF &point, const QColor &colour)
{
    // Starting one point up and left of the given point centres the 2 x 2 square on it: (10, 20)
    // gives the frame (9, 19, 2, 2).
    auto *marker = new kit::View(QRectF(point.x() - 1, point.y() - 1, 2, 2));
    marker->setBackgroundColor(colour);
    return marker;
}

void animateWithAnimations(Animations animations, Completion completion)
{
    kit::View::animateWithDuration(kStandardDuration, std::move(animations), std::move(completion));
}

void animateAllowingUserInteractionWithDuration(double duration, Animations animations, Completion completion)
{
    kit::View::animateWithDuration(duration, 0, kit::AnimationOption::AllowUserInteraction, std::move(animations),
                                   std::move(completion));
}

void set(kit::View *view, double value, int attribute)
{
    // moveLeft and moveTop shift the rectangle and keep its size, where setLeft and setTop would
    // drag one edge. With the frame (10, 20, 100, 50), setting FrameX to 30 gives (30, 20, 100,
    // 50), while setLeft would cut the width to 80.
    QRectF frame = view->frame();
    switch (attribute) {
    case FrameX: frame.moveLeft(value); break;
    case FrameY: frame.moveTop(value); break;
    case FrameWidth: frame.setWidth(value); break;
    case FrameHeight: frame.setHeight(value); break;
    default: break;
    }
    view->setFrame(frame);
}

double getAttribute(const kit::View *view, int attribute)
{
    const QRectF frame = view->frame();
    switch (attribute) {
    case FrameX: return frame.x();
    case FrameY: return frame.y();
    case FrameWidth: return frame.width();
    case FrameHeight: return frame.height();
    default: return 0;
    }
}

// The change is a read followed by a write, and an attribute number outside 0-3 does no harm: it
// reads as 0 and the write then ignores it.
void incrementAttribute(kit::View *view, int attribute, double by)
{
    set(view, getAttribute(view, attribute) + by, attribute);
}

void decrementAttribute(kit::View *view, int attribute, double by)
{
    set(view, getAttribute(view, attribute) - by, attribute);
}

void setOrigin(kit::View *view, const QPointF &origin)
{
    view->setFrame(QRectF(origin, view->frame().size()));
}

void setSize(kit::View *view, const QSizeF &size)
{
    view->setFrame(QRectF(view->frame().topLeft(), size));
}

QRectF getAbsoluteFrameInView(const kit::View *view, const kit::View *other)
{
    return view->convertRect(view->bounds(), other);
}

QRectF getAbsoluteFrameInView(const kit::View *view, const kit::View *other, const QRectF &rect)
{
    return view->convertRect(rect, other);
}

void moveToSuperview(kit::View *view, kit::View *superview)
{
    // The frame is converted while the view still hangs in its old parent, since its place
    // relative to the new one is lost once it is removed. For untransformed views, one at (10, 10)
    // in a parent at (100, 50) of the new superview gets the origin (110, 60).
    const QRectF frame = getAbsoluteFrameInView(view, superview);
    if (view->superview())
        view->removeFromSuperview();
    view->setFrame(frame);
    superview->addSubview(view);
}

void fadeWithDuration(kit::View *view, double duration, double alpha)
{
    QPointer<kit::View> target = view;
    kit::View::animateWithDuration(duration, [target, alpha] {
        if (target)
            target->setAlpha(alpha);
    });
}

void fadeWithDurationFromHidden(kit::View *view, double duration, bool fromHidden, Completion completion)
{
    // A hidden view draws nothing whatever its alpha, so it must be unhidden before a fade can be
    // seen. The alpha is not reset first: a view at 0.4 fades in from 0.4, and one already at 1
    // shows no change.
    view->setHidden(false);
    QPointer<kit::View> target = view;
    kit::View::animateWithDuration(duration, [target, fromHidden] {
        if (target)
            target->setAlpha(fromHidden ? 1 : 0);
    }, std::move(completion));
}

void fadeIn(kit::View *view) { fadeWithDurationFromHidden(view, kStandardDuration, true); }

void fadeInWithDuration(kit::View *view, double duration, Completion completion)
{
    fadeWithDurationFromHidden(view, duration, true, std::move(completion));
}

void fadeInWithCompletion(kit::View *view, Completion completion)
{
    fadeWithDurationFromHidden(view, kStandardDuration, true, std::move(completion));
}

void fadeOut(kit::View *view) { fadeWithDurationFromHidden(view, kStandardDuration, false); }

void fadeOutWithDuration(kit::View *view, double duration, Completion completion)
{
    fadeWithDurationFromHidden(view, duration, false, std::move(completion));
}

void fadeOutWithCompletion(kit::View *view, Completion completion)
{
    fadeWithDurationFromHidden(view, kStandardDuration, false, std::move(completion));
}

void fadeInIfNeeded(kit::View *view) { fadeInIfNeededWithDuration(view, kStandardDuration); }

void fadeInIfNeededWithDuration(kit::View *view, double duration, Completion completion)
{
    // The comparison is exact, so an alpha of 0.99 still starts a full-length fade. Callers that
    // rely on the completion must handle the skipped case themselves, as setHidden does.
    if (view->alpha() != 1)
        fadeInWithDuration(view, duration, std::move(completion));
}

void fadeOutIfNeeded(kit::View *view) { fadeOutIfNeededWithDuration(view, kStandardDuration); }

void fadeOutIfNeededWithDuration(kit::View *view, double duration, Completion completion)
{
    if (view->alpha() != 0)
        fadeOutWithDuration(view, duration, std::move(completion));
}

void animateInTurn(double duration, QList<Animations> steps, std::function<void()> completion)
{
    // This ends the recursion: three steps make four calls, with 3, 2, 1 and 0 steps left, and the
    // last one runs the completion. An empty list from the caller completes at once, before the
    // call returns.
    if (steps.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    // The step is taken out before the rest of the list moves into the completion block. That
    // block ignores its finished flag, so an interrupted step still leads on to the next.
    Animations step = steps.takeFirst();
    kit::View::animateWithDuration(duration, std::move(step), [duration, steps = std::move(steps), completion = std::move(completion)](bool) {
        animateInTurn(duration, steps, completion);
    });
}

void addKeyWindowFadeTransition(double duration)
{
    // Without a key window there is nothing to fade, and the screen change that follows simply
    // appears at once.
    kit::Window *window = kit::Window::keyWindow();
    if (!window)
        return;
    auto fade = kit::Transition::make();
    fade->setType(kit::Transition::Type::Fade);
    fade->setSubtype(kit::Transition::Subtype::FromBottom);
    fade->setDuration(duration);
    fade->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    window->view()->layer()->addAnimation(fade, QStringLiteral("transition"));
}

void setHidden(kit::View *view, bool hidden, bool animated)
{
    // The alpha is left alone here, so only the flag decides whether the view changes.
    if (!animated) {
        view->setHidden(hidden);
        return;
    }
    // When the fade is skipped (already at its end alpha) the flag is still set: a hidden view
    // already at alpha 1 must show when asked to.
    QPointer<kit::View> target = view;
    if (hidden) {
        // fadeOutIfNeededWithDuration would skip both the fade and its completion at alpha 0, and
        // the flag would never be set.
        if (view->alpha() == 0) {
            view->setHidden(true);
            return;
        }
        // The flag waits for the end of the fade, because setting it now would make the view
        // vanish at once. The view is left at alpha 0, from which a later animated show can fade
        // in.
        fadeOutIfNeededWithDuration(view, kStandardDuration, [target](bool) {
            if (target)
                target->setHidden(true);
        });
    } else {
        if (view->alpha() == 1) {
            view->setHidden(false);
            return;
        }
        // The fade already unhides the view before it starts; the completion clears the flag once
        // more at the end.
        fadeInIfNeededWithDuration(view, kStandardDuration, [target](bool) {
            if (target)
                target->setHidden(false);
        });
    }
}

void transitionWithAnimations(kit::View *view, Animations animations, Completion completion)
{
    transitionWithDuration(view, kStandardDuration, std::move(animations), std::move(completion));
}

void transitionWithDuration(kit::View *view, double duration, Animations animations, Completion completion)
{
    kit::View::transitionWithView(view, duration, kit::AnimationOption::TransitionCrossDissolve, std::move(animations),
                                  std::move(completion));
}

void transitionToView(kit::View *view, kit::View *to, Completion completion)
{
    kit::View::transitionFromView(view, to, kStandardDuration,
                                  kit::AnimationOption::TransitionCrossDissolve
                                      | kit::AnimationOption::ShowHideTransitionViews,
                                  std::move(completion));
}

void swapContentShrinkingToLeftEdge(kit::View *view, std::function<void()> change)
{
    constexpr double kSwapScale = 0.7;
    // Moving the anchor point shifts the layer, because its position stays put. The frame is
    // therefore read first and set again afterwards. A view 100 wide at x = 20 then shrinks to 70
    // wide with its left edge still at 20. The anchor stays at the left edge after the call.
    const QRectF frame = view->frame();
    view->layer()->setAnchorPoint(QPointF(0, 0.5));
    view->setFrame(frame);
    QPointer<kit::View> guard(view);
    kit::View::animateWithDuration(kStandardDuration, [view] {
        view->setAlpha(0);
        view->setTransform(QTransform::fromScale(kSwapScale, kSwapScale));
    }, [guard, change = std::move(change)](bool) {
        // If the view is destroyed during the shrinking half, the change is not run either.
        if (!guard)
            return;
        // The content is swapped while the view is at alpha 0, so the swap itself is not seen.
        if (change)
            change();
        kit::View *back = guard;
        // The way back ends at the identity transform, so a transform the view had before the call
        // is not restored.
        kit::View::animateWithDuration(kStandardDuration, [back] {
            back->setAlpha(1);
            back->setTransform(QTransform());
        });
    });
}

// The width is read once, so a view resized later needs another call. A 40 x 40 view gets radius
// 20 and becomes a circle.
void setRounded(kit::View *view) { setRoundedWithRadius(view, view->bounds().width() / 2); }

void setRoundedWithRadius(kit::View *view, double radius) { view->layer()->setCornerRadius(radius); }

void setBorderWithColor(kit::View *view, const QColor &colour, bool animated)
{
    setBorderWithWidth(view, kBorderWidth, colour, animated);
}

void setBorderWithWidth(kit::View *view, double width, const QColor &colour, bool animated)
{
    // One block serves both paths. In a transition it may run later, so it holds the view weakly
    // and keeps its own copies of the width and colour.
    QPointer<kit::View> target = view;
    auto apply = [target, width, colour] {
        if (!target)
            return;
        target->layer()->setBorderWidth(width);
        target->layer()->setBorderColor(colour);
    };
    if (animated)
        transitionWithDuration(view, kStandardDuration, apply);
    else
        apply();
}

void clearBorder(kit::View *view) { clearBorderAnimated(view, false); }

void clearBorderAnimated(kit::View *view, bool animated)
{
    setBorderWithWidth(view, 0, Qt::transparent, animated);
}

void discard(kit::View *view)
{
    if (!view)
        return;
    view->removeFromSuperview();
    view->deleteLater();
}

void empty(kit::View *view)
{
    // The loop walks a copy, since removing a subview changes the view's own list. Unlike discard,
    // the deletion is immediate, so this must not be called from an action that one of the
    // subviews is still sending.
    const std::vector<kit::View *> subviews = view->subviews();
    for (kit::View *sub : subviews) {
        sub->removeFromSuperview();
        delete sub;
    }
}

kit::TapGestureRecognizer *setTapAction(kit::View *view, kit::GestureRecognizer::Action action)
{
    // Each call adds another recogniser and leaves earlier ones in place, so setting an action
    // twice does not replace the first.
    auto *tap = new kit::TapGestureRecognizer(std::move(action));
    view->addGestureRecognizer(tap);
    view->setUserInteractionEnabled(true);
    return tap;
}

kit::Image getScreenshot(const kit::View *view) { return kit::Image(view->renderImage(1.0), 1.0); }

void outline(kit::View *view) { outlineWithColor(view, Qt::red); }

void outlineWithColor(kit::View *view, const QColor &colour, std::optional<double> alpha)
{
    // The outline uses the layer's real border, so it overwrites one set by setBorderWithWidth,
    // and clearBorder removes it.
    view->layer()->setBorderWidth(kBorderWidth);
    view->layer()->setBorderColor(withAlpha(colour, alpha));
}

void highlight(kit::View *view) { highlightWithColor(view, Qt::red); }

void highlightWithColor(kit::View *view, const QColor &colour, std::optional<double> alpha)
{
    view->setBackgroundColor(withAlpha(colour, alpha));
}

} // namespace IOUtilities
