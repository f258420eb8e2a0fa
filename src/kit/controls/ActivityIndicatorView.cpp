/*
 * Draws a wheel of spokes and turns it by advancing step_ from a repeating timer and asking for a
 * redraw. The timer's existence is the animating state: starting creates it, stopping drops it,
 * and visibility follows from that and hidesWhenStopped_. The style sets the wheel's size and its
 * first colour, which setColor can replace until the next style change.
 */
#include "kit/controls/ActivityIndicatorView.h"

#include "kit/foundation/Timer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {
double sideFor(ActivityIndicatorView::Style style)
{
    return style == ActivityIndicatorView::Style::WhiteLarge ? 37 : 20;
}
QColor colourFor(ActivityIndicatorView::Style style)
{
    return style == ActivityIndicatorView::Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white);
}
} // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : View(QRectF(0, 0, sideFor(style), sideFor(style))), style_(style), colour_(colourFor(style))
{
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    // The timer's callback uses `this`, so it must not fire after the view is gone.
    if (timer_)
        timer_->invalidate();
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(Style style)
{
    style_ = style;
    colour_ = colourFor(style);
    // The frame is reset at the origin with the new size, so the centre is saved first to keep the
    // wheel in place.
    const QPointF c = center();
    setFrame(QRectF(0, 0, sideFor(style), sideFor(style)));
    setCenter(c);
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const QColor &colour)
{
    colour_ = colour;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    // While stopped the setting takes effect at once: false brings the resting wheel into view,
    // true hides it.
    if (!isAnimating())
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    setHidden(false);
    // A second start keeps the running timer; another one would make the wheel turn faster. step_
    // is not reset either, so a restarted wheel goes on from where it stopped.
    if (timer_)
        return;
    timer_ = Timer::scheduledTimer(1.0 / kSpokes, true, [this] {
        step_ = (step_ + 1) % kSpokes;
        setNeedsDisplay();
    }, this);
}

void ActivityIndicatorView::stopAnimating()
{
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (hidesWhenStopped_)
        setHidden(true);
}

QSizeF ActivityIndicatorView::sizeThatFits(const QSizeF &) const
{
    return QSizeF(sideFor(style_), sideFor(style_));
}

void ActivityIndicatorView::draw(QPainter &painter, const QRectF &rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The wheel keeps its style's size, centred, whatever frame the host gives the view: a table
    // stretches its background view over the whole list.
    const double side = std::min({sideFor(style_), rect.width(), rect.height()});
    // For a side of 20 the spoke runs from 4.5 to 9 with a width of 2; the round cap adds the last
    // 1 and ends exactly at the outer radius of 10.
    const double outer = side / 2;
    const double inner = outer * 0.45;
    const double width = std::max(2.0, side * 0.085);
    painter.translate(rect.center());
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke is solid; the ones behind it fade out like a trail.
        const int behind = (step_ - i + kSpokes) % kSpokes;
        QColor c = colour_;
        c.setAlphaF(float(c.alphaF() * std::max(0.25, 1.0 - behind / double(kSpokes))));
        painter.save();
        // Zero degrees points right, so the quarter turn back puts spoke 0 at the top.
        painter.rotate(i * 360.0 / kSpokes - 90);
        painter.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(inner, 0), QPointF(outer - width / 2, 0));
        painter.restore();
    }
}

} // namespace kit
