/*
 * Shows an on/off state with one thumb view over a rounded, filled layer. Setters and state
 * changes store what they need and then call applyState(), which derives colours and thumb frame
 * from the fields; the caller decides whether that runs inside an animation. A touch is judged
 * when it ends, from the start position and drag flag gathered while tracking.
 */
#include "kit/controls/Switch.h"

#include "kit/gestures/Touch.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
constexpr double kThumbInset = 2;
// 31 less an inset of 2 above and below: 27.
constexpr double kThumbSize = Switch::kHeight - 2 * kThumbInset;
// The thumb widens under the finger.
constexpr double kThumbStretch = 7;
} // namespace

Switch::Switch(const QRectF &frame) : Control(QRectF(frame.topLeft(), QSizeF(kWidth, kHeight)))
{
    layer()->setCornerRadius(kHeight / 2);
    layer()->setBorderWidth(1.5);
    thumb_ = new View(thumbFrame(false));
    // The thumb takes no touches itself, leaving them to the switch.
    thumb_->setUserInteractionEnabled(false);
    thumb_->layer()->setCornerRadius(kThumbSize / 2);
    thumb_->layer()->setShadowColor(Qt::black);
    thumb_->layer()->setShadowOpacity(0.25);
    thumb_->layer()->setShadowRadius(2);
    thumb_->layer()->setShadowOffset(QSizeF(0, 2));
    addSubview(thumb_);
    View::performWithoutAnimation([this] { applyState(); });
}

Switch::~Switch() = default;

QRectF Switch::thumbFrame(bool on) const
{
    const double width = kThumbSize + (isHighlighted() ? kThumbStretch : 0);
    // The widened thumb grows towards the middle. When on, its left edge goes from 22 to 15 as the
    // width goes from 27 to 34; when off, it stays at 2.
    const double left = on ? kWidth - kThumbInset - width : kThumbInset;
    return QRectF(left, kThumbInset, width, kThumbSize);
}

void Switch::applyState()
{
    const double dim = isEnabled() ? 1.0 : 0.5;
    QColor fill = on_ ? onTint_ : offTrack_;
    // Scales the colour's own alpha instead of replacing it, so a translucent tint keeps its
    // proportion when disabled.
    fill.setAlphaF(float(fill.alphaF() * dim));
    QColor border = on_ ? onTint_ : tint_;
    border.setAlphaF(float(border.alphaF() * dim));
    setBackgroundColor(fill);
    layer()->setBorderColor(border);
    thumb_->setBackgroundColor(thumbTint_);
    thumb_->setAlpha(isEnabled() ? 1.0 : 0.6);
    thumb_->setFrame(thumbFrame(on_));
}

void Switch::setOn(bool on, bool animated)
{
    // Set before the animation, so isOn() gives the new state while the thumb is still moving.
    on_ = on;
    if (animated)
        // The switch stays touchable while its thumb moves.
        View::animateWithDuration(kToggleDuration, 0, AnimationOption::AllowUserInteraction, [this] { applyState(); });
    else
        View::performWithoutAnimation([this] { applyState(); });
}

double Switch::thumbPosition() const
{
    const QRectF shown = thumb_->layer()->presentation().frame();
    // Uses the width shown at this moment: a 27-wide thumb has 20 points to travel, so a left edge
    // at 12 reads as 0.5.
    const double travel = kWidth - 2 * kThumbInset - shown.width();
    return travel > 0 ? std::clamp((shown.left() - kThumbInset) / travel, 0.0, 1.0) : (on_ ? 1.0 : 0.0);
}

void Switch::setOffTrackColor(const QColor &colour)
{
    offTrack_ = colour;
    View::performWithoutAnimation([this] { applyState(); });
}

void Switch::setOnTintColor(const QColor &colour)
{
    onTint_ = colour;
    View::performWithoutAnimation([this] { applyState(); });
}

void Switch::setTintColor(const QColor &colour)
{
    tint_ = colour;
    View::performWithoutAnimation([this] { applyState(); });
}

void Switch::setThumbTintColor(const QColor &colour)
{
    thumbTint_ = colour;
    View::performWithoutAnimation([this] { applyState(); });
}

QSizeF Switch::sizeThatFits(const QSizeF &) const
{
    return QSizeF(kWidth, kHeight);
}

// applyState() places the thumb, so a layout pass has nothing to move.
void Switch::layoutSubviews() {}

void Switch::stateDidChange()
{
    // Highlighting changes the thumb's width and disabling changes the colours, so both are
    // applied again.
    View::animateWithDuration(0.15, 0, AnimationOption::AllowUserInteraction, [this] { applyState(); });
}

bool Switch::beginTracking(Touch &touch)
{
    trackStartX_ = touch.locationInView(this).x();
    dragged_ = false;
    return true;
}

bool Switch::continueTracking(Touch &touch)
{
    const double x = touch.locationInView(this).x();
    // Once set, the flag stays for the rest of the touch: a finger that returns to its start still
    // counts as a drag.
    if (std::abs(x - trackStartX_) > 6)
        dragged_ = true;
    return true;
}

void Switch::endTracking(Touch &touch)
{
    // Lifting the finger outside leaves the switch as it was.
    if (!isTouchInside())
        return;
    // A tap flips the switch; a drag leaves it on the side the finger ended on.
    const bool on = dragged_ ? touch.locationInView(this).x() > bounds().width() / 2 : !on_;
    // A drag that ends on the side it began on changes nothing and sends no event.
    if (on == on_)
        return;
    // The state changes before the event goes out, so a receiver reading isOn() sees the new
    // value.
    setOn(on, true);
    sendActionsForControlEvents(ValueChanged);
}

} // namespace kit
