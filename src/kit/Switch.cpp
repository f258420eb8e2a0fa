/*
 * A fixed-size on/off control that can be tapped or dragged. on_ is the logical state, while
 * position_ runs from 0 to 1 and is what gets drawn, so the thumb can still be sliding after the
 * state has changed. Touch tracking decides the new state on release, setOn applies it, and
 * slideTo moves the thumb there.
 */
#include "kit/Switch.h"

#include "kit/Touch.h"
#include "kit/Tween.h"

#include <QPainter>
#include <QPainterPath>

namespace kit {

namespace {

// Blends each channel in a straight line, alpha included: t = 0 gives a, t = 1 gives b, and alpha
// 0 to 1 at t = 0.25 gives 0.25.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

// Only the frame's origin is used; the size is always the switch's own.
Switch::Switch(const QRectF &frame) : Control(QRectF(frame.topLeft(), QSizeF(kWidth, kHeight))) {}

Switch::~Switch()
{
    if (slide_)
        slide_->invalidate();
}

// Sends no ValueChanged: only a change made by touch does, in endTracking.
void Switch::setOn(bool on, bool animated)
{
    on_ = on;
    slideTo(on ? 1 : 0, animated);
}

void Switch::slideTo(double position, bool animated)
{
    // Stops the earlier slide so that two tweens never write position_ at once.
    if (slide_) {
        slide_->invalidate();
        slide_.reset();
    }
    if (!animated || position == position_) {
        position_ = position;
        setNeedsDisplay();
        return;
    }
    const double from = position_;
    slide_ = Tween::run(kToggleDuration, [this, from, position](double t) {
        position_ = from + (position - from) * t;
        setNeedsDisplay();
    }, [this] { slide_.reset(); }, this);
}

void Switch::setOnTintColor(const QColor &colour)
{
    onTint_ = colour;
    setNeedsDisplay();
}

void Switch::setTintColor(const QColor &colour)
{
    tint_ = colour;
    setNeedsDisplay();
}

void Switch::setThumbTintColor(const QColor &colour)
{
    thumbTint_ = colour;
    setNeedsDisplay();
}

QSizeF Switch::sizeThatFits(const QSizeF &) const
{
    return QSizeF(kWidth, kHeight);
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
    // Once set, the flag stays for the whole touch, even if the finger returns to its start. A
    // move of 6 is still a tap; 7 is a drag.
    if (std::abs(x - trackStartX_) > 6)
        dragged_ = true;
    return true;
}

void Switch::endTracking(Touch &touch)
{
    // A release outside changes neither the state nor the thumb, and sends no action.
    if (!isTouchInside())
        return;
    // A tap flips the switch; a drag leaves it on the side the finger ended on.
    const bool on = dragged_ ? touch.locationInView(this).x() > bounds().width() / 2 : !on_;
    // Reached only by a drag that ends on the side the switch was already on, so no action is
    // sent.
    if (on == on_) {
        slideTo(on ? 1 : 0, true);
        return;
    }
    // The state changes before the actions go out, so their handlers already read the new value.
    setOn(on, true);
    sendActionsForControlEvents(ValueChanged);
}

void Switch::draw(QPainter &painter, const QRectF &rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect.topLeft(), QSizeF(kWidth, kHeight)).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    // Colours and thumb both follow the position, not on_, so they change together during a slide.
    const double t = position_;
    const bool enabled = isEnabled();
    painter.setOpacity(enabled ? 1.0 : 0.5);
    // Off: a white track with a grey outline; on: filled with the on tint.
    painter.setPen(QPen(mix(tint_, onTint_, t), 1.5));
    painter.setBrush(mix(QColor(Qt::white), onTint_, t));
    painter.drawRoundedRect(track, radius, radius);
    const double thumbSize = kHeight - 3;
    const double stretch = isHighlighted() ? 7 : 0; // the thumb widens under the finger
    const double thumbWidth = thumbSize + stretch;
    // At t = 0 the thumb sits 1.5 inside the track's left edge, and at t = 1 its right edge is 1.5
    // inside the right one. Taking the stretched width off the travel makes a pressed thumb widen
    // inwards.
    const double left = track.left() + 1.5 + t * (track.width() - 3 - thumbWidth);
    const QRectF thumb(left, track.top() + 1, thumbWidth, thumbSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(thumb.translated(0, 1.5), thumbSize / 2, thumbSize / 2);
    painter.setPen(QPen(QColor(0, 0, 0, 25), 0.5));
    painter.setBrush(thumbTint_);
    painter.drawRoundedRect(thumb, thumbSize / 2, thumbSize / 2);
}

} // namespace kit
