/*
 * Draws a label's text inside a progress ring and moves that ring either at once or through a
 * tween. Both ways end in drawnProgressChanged, which stores the value, asks for a redraw and runs
 * the text callback. The label owns its one tween, so a new animation or a direct set replaces
 * whatever was under way.
 */
#include "kit/controls/CircularProgressLabel.h"

#include "kit/animation/ValueTween.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kit {

CircularProgressLabel::CircularProgressLabel(const QRectF &frame)
    : Label(frame)
{
    setTextAlignment(TextAlignment::Center);
}

CircularProgressLabel::~CircularProgressLabel() = default;

double CircularProgressLabel::targetProgress() const { return animating() ? tween_->to() : progress_; }

// A finished tween may still be held in tween_, so the pointer alone does not tell whether
// anything moves.
bool CircularProgressLabel::animating() const { return tween_ && tween_->isRunning(); }

void CircularProgressLabel::setProgress(double progress)
{
    // The tween goes first, so that none of its frames can overwrite the value set below.
    tween_.reset();
    drawnProgressChanged(std::clamp(progress, 0.0, 1.0));
}

void CircularProgressLabel::setProgressAnimated(double progress, Completion completion)
{
    setProgressAnimated(progress, duration_, 0, std::move(completion));
}

void CircularProgressLabel::setProgressAnimated(double progress, double duration, double delay, Completion completion)
{
    // Starting from the drawn progress lets a call made mid-animation carry on from where the ring
    // stands, without a jump.
    tween_ = std::make_unique<ValueTween>(progress_, std::clamp(progress, 0.0, 1.0), duration, delay, timing_,
                                          [this](double value) { drawnProgressChanged(value); }, std::move(completion), this);
}

void CircularProgressLabel::drawnProgressChanged(double progress)
{
    // An unchanged value causes no redraw and no callback; this also ends the recursion when the
    // callback sets the same progress again.
    if (progress == progress_)
        return;
    // Stored before the callback runs, so progress() read inside it gives the new value.
    progress_ = progress;
    setNeedsDisplay();
    if (textCallback_) {
        // A copy: the callback may replace itself.
        TextCallback callback = textCallback_;
        callback(*this);
    }
}

void CircularProgressLabel::setTextCallback(TextCallback callback)
{
    textCallback_ = std::move(callback);
    if (textCallback_) {
        // A copy: the callback may replace itself.
        TextCallback current = textCallback_;
        current(*this);
    }
}

void CircularProgressLabel::setTrackWidth(double width)
{
    trackWidth_ = width;
    setNeedsDisplay();
}

void CircularProgressLabel::setProgressWidth(double width)
{
    progressWidth_ = width;
    setNeedsDisplay();
}

void CircularProgressLabel::setTrackColor(const QColor &colour)
{
    trackColor_ = colour;
    setNeedsDisplay();
}

void CircularProgressLabel::setProgressColor(const QColor &colour)
{
    progressColor_ = colour;
    setNeedsDisplay();
}

void CircularProgressLabel::draw(QPainter &painter, const QRectF &rect)
{
    const QRectF b(QPointF(), bounds().size());
    const double side = std::min(b.width(), b.height());
    // A pen paints half its width on each side of the path, so the wider stroke sets the inset. In
    // 100 by 60 bounds with both widths 5, the radius is 30 - 2.5 = 27.5 and the stroke ends
    // exactly at the edge.
    const double inset = std::max(trackWidth_, progressWidth_) / 2;
    const double radius = side / 2 - inset;
    if (radius > 0) {
        const QRectF ring(b.center().x() - radius, b.center().y() - radius, 2 * radius, 2 * radius);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        if (trackWidth_ > 0 && trackColor_.alpha() > 0) {
            painter.setPen(QPen(trackColor_, trackWidth_));
            painter.drawEllipse(ring);
        }
        if (progressWidth_ > 0 && progress_ > 0 && progressColor_.alpha() > 0) {
            QPen pen(progressColor_, progressWidth_, Qt::SolidLine, Qt::RoundCap);
            // A negative span runs clockwise: a progress of 0.25 gives -(0.25 * 5760) = -1440, a
            // quarter turn.
            painter.setPen(pen);
            // Qt counts angles anticlockwise from three o'clock in 1/16 degrees.
            painter.drawArc(ring, 90 * 16, -int(std::lround(progress_ * 360 * 16)));
        }
        painter.restore();
    }
    // The text comes last, over the ring, and is drawn even when the bounds are too small for a
    // ring.
    Label::draw(painter, rect);
}

} // namespace kit
