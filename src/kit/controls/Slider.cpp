/*
 * Keeps a value inside a range and turns it into thumb geometry and back. thumbRect() maps the
 * value to a position and valueAt() maps a position to a value, so drawing and dragging share one
 * formula. A touch has to start at the thumb; its grab offset is then subtracted from each later
 * position before the value is set. Setters finish by asking for a redraw, and value-changed
 * events come from the tracking methods alone.
 */
#include "kit/controls/Slider.h"

#include "kit/gestures/Touch.h"
#include "kit/layers/LayerState.h"

#include <QPainter>
#include <algorithm>

namespace kit {

namespace {

constexpr double kThumbDiameter = 28;
constexpr double kTrackHeight = 2;
constexpr double kSliderHeight = 31;
// A finger this close to the thumb (points) picks it up.
constexpr double kThumbSlop = 12;

// Size in points, not pixels: an image 56 pixels wide with a device pixel ratio of 2 is 28 points
// wide.
QSizeF pointSize(const QImage &image)
{
    return image.deviceIndependentSize();
}

// Draws a horizontally stretchable image into rect: the ends keep their width, the middle pixel
// column stretches.
void drawStretched(QPainter &painter, const QImage &image, const QRectF &rect)
{
    const QSizeF size = pointSize(image);
    const double dpr = image.devicePixelRatio();
    // The cap leaves at least one point to stretch: a 21-point image gets caps of 10 and a middle
    // of 1, a 20-point image caps of 9 and a middle of 2.
    const double cap = std::max(0.0, std::floor((size.width() - 1) / 2));
    // With no room for both caps, or an image too narrow to have any, the whole image is scaled
    // into the rectangle.
    if (rect.width() < 2 * cap || cap <= 0) {
        painter.drawImage(rect, image);
        return;
    }
    const double h = image.height();
    // Target rectangles are in points but source rectangles are in pixels, hence the factor dpr on
    // the source side only.
    painter.drawImage(QRectF(rect.left(), rect.top(), cap, rect.height()), image, QRectF(0, 0, cap * dpr, h));
    painter.drawImage(QRectF(rect.left() + cap, rect.top(), rect.width() - 2 * cap, rect.height()), image,
                      QRectF(cap * dpr, 0, std::max(1.0, image.width() - 2 * cap * dpr), h));
    painter.drawImage(QRectF(rect.right() - cap, rect.top(), cap, rect.height()), image,
                      QRectF(image.width() - cap * dpr, 0, cap * dpr, h));
}

} // namespace

Slider::Slider(const QRectF &frame) : Control(frame) {}

Slider::~Slider() = default;

void Slider::setValue(double value, bool)
{
    // The upper bound is never below the lower one, which std::clamp requires.
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    setNeedsDisplay();
}

void Slider::setMinimumValue(double value)
{
    // A minimum above the maximum pushes the maximum up. With a range of 0 to 1, a minimum of 5
    // gives 5 to 5, and the value becomes 5 when it is clamped again.
    minimum_ = value;
    maximum_ = std::max(maximum_, minimum_);
    setValue(value_);
}

void Slider::setMaximumValue(double value)
{
    maximum_ = value;
    minimum_ = std::min(minimum_, maximum_);
    setValue(value_);
}

void Slider::setMinimumTrackTintColor(const QColor &colour)
{
    minimumTint_ = colour;
    setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(const QColor &colour)
{
    maximumTint_ = colour;
    setNeedsDisplay();
}

void Slider::setThumbTintColor(const QColor &colour)
{
    thumbTint_ = colour;
    setNeedsDisplay();
}

void Slider::setMinimumTrackImage(const QImage &image)
{
    minimumImage_ = image;
    setNeedsDisplay();
}

void Slider::setMaximumTrackImage(const QImage &image)
{
    maximumImage_ = image;
    setNeedsDisplay();
}

void Slider::setThumbImage(const QImage &image, State state)
{
    // Keyed by the exact combination of state bits. Storing a null image brings the fallback back,
    // since thumbImage() skips null entries.
    thumbImages_.insert(unsigned(state), image);
    setNeedsDisplay();
}

QImage Slider::thumbImage(State state) const
{
    if (const auto it = thumbImages_.constFind(unsigned(state)); it != thumbImages_.constEnd() && !it->isNull())
        return *it;
    // A highlighted and selected thumb falls back to highlighted, then to normal.
    if (state & Highlighted)
        if (const auto it = thumbImages_.constFind(unsigned(Highlighted)); it != thumbImages_.constEnd() && !it->isNull())
            return *it;
    return thumbImages_.value(unsigned(Normal));
}

QSizeF Slider::thumbSize() const
{
    // The size follows the image of the current state, so a highlighted image of another width
    // also changes how far the thumb can travel.
    const QImage image = currentThumbImage();
    return image.isNull() ? QSizeF(kThumbDiameter, kThumbDiameter) : pointSize(image);
}

QRectF Slider::trackRect() const
{
    return trackRectForBounds(QRectF(QPointF(), bounds().size()));
}

QRectF Slider::trackRectForBounds(const QRectF &b) const
{
    // The taller track image sets the height, and the track stays centred vertically in the
    // bounds.
    double height = kTrackHeight;
    if (!minimumImage_.isNull())
        height = std::max(height, pointSize(minimumImage_).height());
    if (!maximumImage_.isNull())
        height = std::max(height, pointSize(maximumImage_).height());
    return QRectF(b.left(), b.center().y() - height / 2, b.width(), height);
}

QRectF Slider::thumbRect() const
{
    const QRectF track = trackRect();
    const QSizeF size = thumbSize();
    // An empty range has no proportion to compute; the thumb then rests at the start and nothing
    // is divided by zero.
    const double span = maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0;
    // The left edge travels the track's width less the thumb's, so the thumb stays within the
    // track. With a width of 118 and a thumb of 28, a value halfway along puts the left edge at
    // 45.
    const double x = track.left() + span * (track.width() - size.width());
    return QRectF(QPointF(x, bounds().height() / 2 - size.height() / 2), size);
}

// The inverse of thumbRect(): it takes the thumb's left edge, not the finger's position. Positions
// beyond either end give the minimum or maximum.
double Slider::valueAt(double thumbLeft) const
{
    const double travel = trackRect().width() - thumbSize().width();
    if (travel <= 0)
        return minimum_;
    const double span = std::clamp((thumbLeft - trackRect().left()) / travel, 0.0, 1.0);
    return minimum_ + span * (maximum_ - minimum_);
}

QSizeF Slider::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width() > 0 ? size.width() : 118, std::max(kSliderHeight, thumbSize().height()));
}

bool Slider::beginTracking(Touch &touch)
{
    // Only a finger on (or near) the thumb moves it; the thumb keeps its offset under the finger.
    const QPointF at = touch.locationInView(this);
    const QRectF thumb = thumbRect();
    if (!thumb.adjusted(-kThumbSlop, -kThumbSlop, kThumbSlop, kThumbSlop).contains(at))
        return false;
    grabOffset_ = at.x() - thumb.left();
    // Kept for endTracking(), which compares against it when the slider is not continuous.
    valueAtTouchDown_ = value_;
    setNeedsDisplay();
    return true;
}

bool Slider::continueTracking(Touch &touch)
{
    const double before = value_;
    setValue(valueAt(touch.locationInView(this).x() - grabOffset_));
    // Compares the stored value, after clamping, so a finger moving on past the end of the track
    // sends no further events.
    if (continuous_ && value_ != before)
        sendActionsForControlEvents(ValueChanged);
    return true;
}

void Slider::endTracking(Touch &touch)
{
    const double before = value_;
    setValue(valueAt(touch.locationInView(this).x() - grabOffset_));
    // A continuous slider reports just the last step, if lifting the finger made one. Otherwise
    // the whole drag counts, and a thumb brought back to its starting value sends nothing.
    if (continuous_ ? value_ != before : value_ != valueAtTouchDown_)
        sendActionsForControlEvents(ValueChanged);
}

void Slider::draw(QPainter &painter, const QRectF &)
{
    // The track runs from the leading edge: a slider laid out right to left is drawn mirrored.
    if (isRightToLeft())
        painter.setTransform(mirrorAcross(bounds()), true);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF track = trackRect();
    const QRectF thumb = thumbRect();
    // The two track colours meet under the centre of the thumb, which covers the seam.
    const double split = thumb.center().x();
    const QRectF left(track.left(), track.top(), split - track.left(), track.height());
    const QRectF right(split, track.top(), track.right() - split, track.height());
    if (!minimumImage_.isNull()) {
        painter.save();
        // The image is laid out over the whole track and merely clipped at the split, so its
        // pattern stays still while the thumb moves.
        painter.setClipRect(left);
        drawStretched(painter, minimumImage_, track);
        painter.restore();
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(minimumTint_);
        painter.drawRoundedRect(left, track.height() / 2, track.height() / 2);
    }
    if (!maximumImage_.isNull()) {
        painter.save();
        painter.setClipRect(right);
        drawStretched(painter, maximumImage_, track);
        painter.restore();
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(maximumTint_);
        painter.drawRoundedRect(right, track.height() / 2, track.height() / 2);
    }
    const QImage image = currentThumbImage();
    if (!image.isNull()) {
        painter.drawImage(thumb, image);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 38));
    painter.drawEllipse(thumb.translated(0, 2));
    painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    painter.setBrush(thumbTint_);
    // Inset by half a point so that the outline stays inside the thumb's rectangle.
    painter.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace kit
