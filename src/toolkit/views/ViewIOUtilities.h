#pragma once

#include "kit/foundation/Device.h"
#include "kit/gestures/GestureRecognizer.h"
#include "kit/images/Image.h"
#include "kit/views/View.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

namespace kit {
class TapGestureRecognizer;
}

// The everyday vocabulary for building views in code: constructors, single frame attributes,
// fades and cross dissolves with the app's standard 0.3 s, borders, rounding, tap actions,
// screenshots and a few layout aids. Main thread only.
namespace IOUtilities {

// The length of every fade, view animation and transition not given one.
inline constexpr double kStandardDuration = 0.3;

// Frame attribute numbers of set / getAttribute / incrementAttribute / decrementAttribute.
enum FrameAttribute : int { FrameX = 0, FrameY = 1, FrameWidth = 2, FrameHeight = 3 };

using Animations = kit::View::Animations;
using Completion = kit::View::Completion;

// --- Constructors: each makes a view of the class asked for (kit::View unless said), so a
// subclass that is constructible with a frame gets its own kind. The caller adds it to a superview.

template <class V = kit::View>
V *view()
{
    return new V();
}

template <class V = kit::View>
V *viewWithFrame(const QRectF &frame)
{
    return new V(frame);
}

template <class V = kit::View>
V *viewWithSize(const QSizeF &size)
{
    return new V(QRectF(QPointF(), size));
}

// As large as the screen, at the origin.
template <class V = kit::View>
V *fullscreenView()
{
    return viewWithSize<V>(kit::Device::screenSize());
}

// A line as wide as the screen at (0, y).
template <class V = kit::View>
V *horizontalLineAtDistance(double y, double height = 1)
{
    return viewWithFrame<V>(QRectF(0, y, kit::Device::screenSize().width(), height));
}

// A line as high as the screen at (x, 0).
template <class V = kit::View>
V *verticalLineAtDistance(double x, double width = 1)
{
    return viewWithFrame<V>(QRectF(x, 0, width, kit::Device::screenSize().height()));
}

// A plain 2 x 2 marker centred on the point, for laying out (always a kit::View).
kit::View *viewAtPoint(const QPointF &point, const QColor &colour = Qt::red);

// --- Animation blocks.
// The block animated over the standard duration.
void animateWithAnimations(Animations animations, Completion completion = {});
// No delay, and the animating views keep taking touches.
void animateAllowingUserInteractionWithDuration(double duration, Animations animations, Completion completion = {});

// --- Single frame attributes (see FrameAttribute).
// A number outside 0-3 leaves the frame as it is.
void set(kit::View *view, double value, int attribute);
// 0 for a number outside 0-3.
double getAttribute(const kit::View *view, int attribute);
void incrementAttribute(kit::View *view, int attribute, double by);
void decrementAttribute(kit::View *view, int attribute, double by);
void setOrigin(kit::View *view, const QPointF &origin);
void setSize(kit::View *view, const QSizeF &size);

// The view's bounds (or `rect`, in the view's coordinates) in `other`'s coordinates.
QRectF getAbsoluteFrameInView(const kit::View *view, const kit::View *other);
QRectF getAbsoluteFrameInView(const kit::View *view, const kit::View *other, const QRectF &rect);
// Changes parents without moving on screen.
void moveToSuperview(kit::View *view, kit::View *superview);

// --- Fades.
// Animates the alpha to `alpha`.
void fadeWithDuration(kit::View *view, double duration, double alpha);
// Unhides the view, then animates its alpha to 1 (fromHidden) or 0 from whatever it shows now;
// a fade out leaves the view unhidden at alpha 0.
void fadeWithDurationFromHidden(kit::View *view, double duration, bool fromHidden, Completion completion = {});
void fadeIn(kit::View *view);
void fadeInWithDuration(kit::View *view, double duration, Completion completion = {});
void fadeInWithCompletion(kit::View *view, Completion completion);
void fadeOut(kit::View *view);
void fadeOutWithDuration(kit::View *view, double duration, Completion completion = {});
void fadeOutWithCompletion(kit::View *view, Completion completion);
// Only when the alpha is not exactly 1 (in) or 0 (out); otherwise no fade and no completion.
void fadeInIfNeeded(kit::View *view);
void fadeInIfNeededWithDuration(kit::View *view, double duration, Completion completion = {});
void fadeOutIfNeeded(kit::View *view);
void fadeOutIfNeededWithDuration(kit::View *view, double duration, Completion completion = {});
// Each step a view animation of `duration`, started when the one before has completed; then
// `completion`. A step that must outlive nothing guards its own views.
void animateInTurn(double duration, QList<Animations> steps, std::function<void()> completion = {});
// The key window's whole content fades in from the bottom over `duration` (ease in and out): the
// change of screen that follows in the same turn shows through it.
void addKeyWindowFadeTransition(double duration);
// Animated: a fade out that hides the view at its end, or a fade in from hidden.
void setHidden(kit::View *view, bool hidden, bool animated);

// --- Cross dissolves.
// The block's changes to the view's content appear by cross-fading.
void transitionWithAnimations(kit::View *view, Animations animations, Completion completion = {});
void transitionWithDuration(kit::View *view, double duration, Animations animations, Completion completion = {});
// Hides this view and shows `to` (both stay in their superview) with a cross dissolve.
void transitionToView(kit::View *view, kit::View *to, Completion completion = {});
// Shrinks the view towards its left edge (to 0.7) while it fades out, applies the change, then
// brings it back to full size and alpha: 0.3 s each way. The view keeps its frame.
void swapContentShrinkingToLeftEdge(kit::View *view, std::function<void()> change);

// --- Rounding and borders.
// Half the width as corner radius (clipping is left as it is).
void setRounded(kit::View *view);
void setRoundedWithRadius(kit::View *view, double radius);
// 1 point wide.
void setBorderWithColor(kit::View *view, const QColor &colour, bool animated = false);
// Animated: inside a standard cross dissolve of the view.
void setBorderWithWidth(kit::View *view, double width, const QColor &colour, bool animated = false);
void clearBorder(kit::View *view);
void clearBorderAnimated(kit::View *view, bool animated);

// --- Content and touches.
// Removes (and deletes) every subview.
void empty(kit::View *view);
// Takes the view out of the tree now and deletes it once the running event is over (it may be the
// sender of the action that runs). Null does nothing.
void discard(kit::View *view);
// A new tap recogniser on the view that runs the action; switches user interaction on.
kit::TapGestureRecognizer *setTapAction(kit::View *view, kit::GestureRecognizer::Action action);
// The view drawn at scale 1, the size of its bounds.
kit::Image getScreenshot(const kit::View *view);

// --- Layout aids. Without an alpha the colour keeps its own.
void outline(kit::View *view);
void outlineWithColor(kit::View *view, const QColor &colour, std::optional<double> alpha = {});
void highlight(kit::View *view);
void highlightWithColor(kit::View *view, const QColor &colour, std::optional<double> alpha = {});

} // namespace IOUtilities
