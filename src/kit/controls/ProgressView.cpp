/*
 * Shows progress as a coloured subview laid over the view's own background, which serves as the
 * track. The stored fraction is the source of truth, and fillFrame() turns it into the fill's
 * frame whenever progress or layout changes. The height given by the caller's frame is replaced by
 * the fixed bar height.
 */
#include "kit/controls/ProgressView.h"

#include <algorithm>

namespace kit {

ProgressView::ProgressView(Style style, const QRectF &frame)
    : View(QRectF(frame.topLeft(), QSizeF(frame.width(), kHeight))), style_(style),
      trackTint_(style == Style::Bar ? QColor(Qt::transparent) : QColor(183, 183, 183))
{
    setUserInteractionEnabled(false);
    setBackgroundColor(trackTint_);
    fill_ = new View;
    fill_->setBackgroundColor(tint_);
    addSubview(fill_);
    // Placed without animation, so the fill does not slide in when the bar is created inside an
    // animation.
    View::performWithoutAnimation([this] { fill_->setFrame(fillFrame()); });
}

ProgressView::~ProgressView() = default;

QRectF ProgressView::fillFrame() const
{
    const QRectF b(QPointF(), bounds().size());
    // From the leading edge: the right one where the bar is laid out right to left.
    return QRectF(b.topLeft(), QSizeF(b.width() * progress_, b.height()));
}

void ProgressView::setProgress(double progress, bool animated)
{
    // The new value is stored before the frame is computed, because fillFrame() reads it;
    // progress() therefore reports the target at once, even while the bar is still growing.
    progress_ = std::clamp(progress, 0.0, 1.0);
    if (animated)
        View::animateWithDuration(kAnimationDuration, [this] { fill_->setFrame(fillFrame()); });
    else
        View::performWithoutAnimation([this] { fill_->setFrame(fillFrame()); });
}

double ProgressView::displayedProgress() const
{
    const double width = bounds().width();
    // Measured from the layer's presentation frame, which follows a running animation. A bar
    // without width has nothing to measure and would divide by zero, so the stored value stands
    // in.
    return width > 0 ? fill_->layer()->presentation().frame().width() / width : progress_;
}

void ProgressView::setProgressTintColor(const QColor &colour)
{
    tint_ = colour;
    fill_->setBackgroundColor(colour);
}

void ProgressView::setTrackTintColor(const QColor &colour)
{
    trackTint_ = colour;
    setBackgroundColor(colour);
}

QSizeF ProgressView::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width() > 0 ? size.width() : 150, kHeight);
}

void ProgressView::layoutSubviews()
{
    fill_->setFrame(fillFrame());
}

} // namespace kit
