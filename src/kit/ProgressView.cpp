/*
 * Draws a horizontal bar whose filled part follows shown_, while progress_ holds the value last
 * asked for. setProgress either makes the two equal at once or lets a tween carry shown_ across,
 * and each change asks for a redraw.
 */
#include "kit/ProgressView.h"

#include "kit/Tween.h"

#include <QPainter>
#include <algorithm>

namespace kit {

ProgressView::ProgressView(Style style, const QRectF &frame)
    : View(QRectF(frame.topLeft(), QSizeF(frame.width(), kHeight))), style_(style),
      trackTint_(style == Style::Bar ? QColor(Qt::transparent) : QColor(183, 183, 183))
{
    setUserInteractionEnabled(false);
}

ProgressView::~ProgressView()
{
    if (animation_)
        animation_->invalidate();
}

void ProgressView::setProgress(double progress, bool animated)
{
    // Out-of-range values are held to the ends, so 1.4 becomes 1.
    progress_ = std::clamp(progress, 0.0, 1.0);
    // A running tween must stop first, or it would go on writing its old values into shown_.
    if (animation_) {
        animation_->invalidate();
        animation_.reset();
    }
    if (!animated) {
        shown_ = progress_;
        setNeedsDisplay();
        return;
    }
    // Starts from what is on screen, so an interrupted animation goes on without a jump. From 0.2
    // to 0.8, t = 0.5 shows 0.5.
    const double from = shown_;
    const double to = progress_;
    animation_ = Tween::run(0.25, [this, from, to](double t) {
        shown_ = from + (to - from) * t;
        setNeedsDisplay();
    }, [this] { animation_.reset(); }, this);
}

void ProgressView::setProgressTintColor(const QColor &colour)
{
    tint_ = colour;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const QColor &colour)
{
    trackTint_ = colour;
    setNeedsDisplay();
}

QSizeF ProgressView::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width() > 0 ? size.width() : 150, kHeight);
}

void ProgressView::draw(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(rect, trackTint_);
    QRectF fill = rect;
    fill.setWidth(rect.width() * shown_);
    // In right-to-left layouts the fill keeps its width but grows from the right edge.
    if (isRightToLeft())
        fill.moveRight(rect.right());
    painter.fillRect(fill, tint_);
}

} // namespace kit
