/*
 * Paints a progress bar with an optional pattern and a time label, and moves the drawn progress
 * towards a target on a timer. setProgress stores the target and starts that timer; stepProgress
 * then changes progress_ tick by tick and asks for a redraw. A second timer shifts offset_, from
 * which drawStripes and drawGradients start their patterns. In draw the track comes first, because
 * its clip bounds the outer stroke and the fill painted after it. Optional settings are resolved
 * to their defaults while drawing.
 */
#include "toolkit/bars/LDProgressView.h"

#include "kit/foundation/Device.h"
#include "kit/text/Font.h"
#include "kit/foundation/Timer.h"
#include "kit/layers/LayerState.h"
#include "server/TimeSpentManager.h"
#include "store/MultiLang.h"
#include "toolkit/graphics/ColorRGBValues.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// A run from 0 to 1 takes 100 ticks of kProgressTick, as each tick moves the bar by kProgressStep.
constexpr double kProgressTick = 0.07;
constexpr double kProgressStep = 0.01;
constexpr double kStripeTick = 0.02;
constexpr double kStripeShift = 5;
constexpr double kTileSpacing = 50;
// Sums of 0.01 steps drift by far less than this; without it a whole bar would sometimes take a
// 101st tick.
constexpr double kStepSlack = 1e-9;

// Corners never round past half the shorter side: a radius meant for the whole bar stays a
// semicircle on a thinner fill.
QPainterPath roundedRect(const QRectF &rect, double radius)
{
    radius = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Blurs every channel of a premultiplied image with three box passes each way (close to a
// Gaussian of the same reach), edges extended.
void boxBlur(QImage &image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    // Sized for the longer side, so one buffer serves both directions.
    std::vector<QRgb> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        for (int l = 0; l < lines; ++l) {
            // Reads past either end return the end pixel, so the window needs no special case at
            // the edges.
            auto at = [&](int i) -> QRgb & {
                const int c = std::clamp(i, 0, length - 1);
                return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[c]
                                  : reinterpret_cast<QRgb *>(image.scanLine(c))[l];
            };
            // With radius 1, alphas 0, 0, 90 become 0, 30, 60; the last counts the edge pixel
            // twice. Colour sums never exceed the alpha sum, so the result is still validly
            // premultiplied.
            for (int i = 0; i < length; ++i) {
                int a = 0, r = 0, g = 0, b = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const QRgb p = at(i + k);
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
                const int n = 2 * radius + 1;
                line[i] = qRgba(r / n, g / n, b / n, a / n);
            }
            // Written back only after the whole line is averaged; otherwise blurred pixels would
            // feed into their neighbours' averages.
            for (int i = 0; i < length; ++i)
                at(i) = line[i];
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

} // namespace

LDProgressView::LDProgressView(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    flat_ = true;
    showStroke_ = true;
    rounded_ = true;
    segmented_ = false;
}

LDProgressView::~LDProgressView()
{
    // The timer callbacks capture this view, so both timers are stopped before it goes away.
    if (timer_)
        timer_->invalidate();
    if (animationTimer_)
        animationTimer_->invalidate();
}

void LDProgressView::setAnimate(std::optional<bool> animate)
{
    animate_ = animate;
    // A second timer would move the stripes twice as often and outlive every later "stop".
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    // An empty setting counts as off.
    if (animate.value_or(false))
        timer_ = kit::Timer::scheduledTimer(kStripeTick, true, [this] { stepStripes(); }, this);
}

void LDProgressView::stepStripes()
{
    // With a stripe width of 1 and a shift of 5, the offset wraps to -1, steps to 4 and wraps
    // again.
    offset_ = offset_ >= 0 ? -stripeWidth() : offset_ + kStripeShift;
    setNeedsDisplay();
}

QColor LDProgressView::color() const { return color_.value_or(QColor::fromRgbF(1, 1, 1, 0.75)); }

void LDProgressView::setColor(const std::optional<QColor> &color)
{
    color_ = color;
    // The cached tile is painted from the bar's colour, so it is dropped here and gradientTile
    // makes a new one when next needed.
    gradientProgress_ = kit::Image();
}

void LDProgressView::setProgress(double progress)
{
    progressToAnimateTo_ = progress;
    // The old timer has to stop, or two would move progress_ at once. The new run continues from
    // the value now shown, not from 0.
    if (animationTimer_)
        animationTimer_->invalidate();
    animationTimer_ = kit::Timer::scheduledTimer(kProgressTick, true, [this] { stepProgress(); }, this);
}

void LDProgressView::stepProgress()
{
    const double target = progressToAnimateTo_;
    // Within one step of the target the value snaps to it: on the way to 0.5, a bar at 0.49 lands
    // on 0.5 instead of overshooting or swinging round it.
    if (progress_ >= target - kProgressStep - kStepSlack && progress_ <= target + kProgressStep + kStepSlack) {
        // Assigned rather than summed, because drawProgress compares progress_ with exactly 1.
        progress_ = target;
        if (animationTimer_) {
            animationTimer_->invalidate();
            animationTimer_.reset();
        }
    } else {
        progress_ += progress_ < target ? kProgressStep : -kProgressStep;
    }
    setNeedsDisplay();
}

void LDProgressView::setProgressWithoutAnimation(double progress) { progress_ = progress; }

// More than a getter: with no colour set on a rounded bar it also sets the layer's corner radius,
// and it is called while drawing.
QColor LDProgressView::background()
{
    if (!background_ && rounded_)
        layer()->setCornerRadius(IOUtilitiesGlobals::getValueByDeviceForPhone(4));
    return background_.value_or(QColor::fromRgbF(0, 0, 0, 0.2));
}

// Defaults to half the height, which gives semicircular ends.
double LDProgressView::borderRadius() const { return borderRadius_.value_or(frame().height() / 2); }

double LDProgressView::stripeWidth()
{
    // Written on every call, so the stripes, the segment stride and the offset's wrap all use 1.
    stripeWidth_ = 1;
    return stripeWidth_;
}

QPainterPath LDProgressView::trackPath(const QRectF &rect) const
{
    if (rounded_)
        return roundedRect(rect, borderRadius());
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// Square on the left, rounded on the right, unless the whole bar is rounded.
QPainterPath LDProgressView::fillPath(const QRectF &fill) const
{
    const double radius = borderRadius();
    if (rounded_)
        return roundedRect(fill, radius);
    // Half the height leaves room for both right-hand corners, and the width keeps the top edge
    // from running backwards: a fill 6 wide and 20 high gets at most 6.
    const double r = std::clamp(radius, 0.0, std::min(fill.width(), fill.height() / 2));
    QPainterPath path;
    path.moveTo(fill.topLeft());
    path.lineTo(fill.right() - r, fill.top());
    // Qt counts angles anticlockwise, so a sweep of -90 from 90 runs clockwise from the top to the
    // right edge.
    path.arcTo(QRectF(fill.right() - 2 * r, fill.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(fill.right(), fill.bottom() - r);
    path.arcTo(QRectF(fill.right() - 2 * r, fill.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(fill.bottomLeft());
    path.closeSubpath();
    return path;
}

void LDProgressView::draw(QPainter &painter, const QRectF &rect)
{
    // Paired with the restore at the end, which undoes the clips and the mirroring for whatever is
    // painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect, Qt::IntersectClip);
    if (showBackground())
        drawProgressBackground(painter, rect); // leaves its clip for the rest of the pass
    if (outerStrokeWidth_)
        drawOuterStroke(painter, rect);
    // drawProgress enforces a minimum width, so without this test a bar at 0 would still show a
    // stub of fill.
    if (progress_ > 0) {
        // The fill grows from the leading edge: the right one in a bar laid out right to left.
        if (isRightToLeft())
            painter.setTransform(kit::mirrorAcross(rect), true);
        const double inset = progressInset_.value_or(0);
        drawProgress(painter, progressInset_ ? rect.adjusted(inset, inset, -inset, -inset) : rect);
    }
    painter.restore();
}

void LDProgressView::drawProgressBackground(QPainter &painter, const QRectF &rect)
{
    const QPainterPath track = trackPath(rect);
    painter.fillPath(track, background());
    if (!flat_) {
        // An inner shadow along the top and left: the shadow of everything outside the track,
        // falling 0.6 right and 1.1 down, seen only inside the track.
        const double scale = kit::Device::scale();
        // Made in device pixels, hence the scaled painter, and drawn back into the unscaled rect.
        QImage shade((rect.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        shade.fill(Qt::transparent);
        {
            // The inner scope ends this painter before boxBlur changes the pixels directly.
            QPainter p(&shade);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            p.translate(-rect.topLeft() + QPointF(0.6, 1.1));
            QPainterPath outside;
            // Odd-even filling makes the track a hole in the larger rectangle, so only its
            // surroundings are painted and the blur spreads inward from them.
            outside.setFillRule(Qt::OddEvenFill);
            outside.addRect(QRectF(-10, -10, rect.width() + 10, rect.height() + 10));
            outside.addPath(track);
            p.fillPath(outside, QColor::fromRgbF(0, 0, 0, 0.7));
        }
        // At scale 2 this rounds 2.89 to 3, so each pass averages 7 pixels.
        boxBlur(shade, int(std::lround(2.5 * scale / std::sqrt(3.0))));
        painter.save();
        painter.setClipPath(track, Qt::IntersectClip);
        painter.drawImage(rect, shade);
        painter.restore();
    }
    // Deliberately without its own save: the clip has to outlast this method, and draw's restore
    // lifts it.
    painter.setClipPath(track, Qt::IntersectClip);
}

void LDProgressView::drawOuterStroke(QPainter &painter, const QRectF &rect)
{
    // Read without a check, so the caller has to make sure a width is set, as draw does.
    const double half = *outerStrokeWidth_ / 2;
    painter.save();
    painter.setPen(QPen(color(), 7));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(rect.adjusted(half, half, -half, -half), borderRadius()));
    painter.restore();
}

void LDProgressView::drawProgress(QPainter &painter, const QRectF &frame)
{
    // A rounded frame 200 wide gives 98 at half progress and 198 when full, which leaves 1 free on
    // either side. Small values are raised to the device's minimum.
    const double fillWidth = std::max(frame.width() * progress_ - 2, IOUtilitiesGlobals::getValueByDeviceForPhone(16));
    QRectF fill = rounded_ ? QRectF(frame.x() + 1, frame.y() + 1, fillWidth, frame.height() - 2)
                           : QRectF(frame.x(), frame.y(), fillWidth, frame.height());
    if (showText()) {
        const double dx = progress_ > 0.03 ? 0.5 : -0.5;
        fill.adjust(dx, 0.5, -dx, -0.5);
    }
    const QPainterPath path = fillPath(fill);

    if (flat_.value_or(false) && segmented_) {
        painter.save();
        painter.setClipPath(roundedRect(frame, borderRadius()), Qt::IntersectClip);
        const int steps = stepNumber_.value_or(0);
        if (steps > 0) {
            const double width = bounds().width();
            const double height = bounds().height();
            // With a width of 200 and 10 steps the stride is 21, so half progress paints floor(100
            // / 21) = 4 segments; a segment appears only once the progress covers it whole.
            const double stride = width / steps + stripeWidth();
            const int count = int(std::floor(progress_ * width / stride));
            for (int i = 0; i < count; ++i)
                painter.fillRect(QRectF(i * stride, 0, stride, height),
                                 i % 2 == 0 ? color() : alternateColor_.value_or(color()));
        }
        painter.restore();
    } else if (flat_.value_or(false)) {
        painter.fillPath(path, color());
    } else {
        painter.save();
        // The gradient is painted as a plain rectangle, and this clip gives it the fill's shape.
        painter.setClipPath(path, Qt::IntersectClip);
        QLinearGradient gradient(QPointF(fill.center().x(), fill.top()), QPointF(fill.center().x(), fill.bottom()));
        gradient.setColorAt(0, RGBValues::lighterColor(color()));
        gradient.setColorAt(1, RGBValues::darkerColor(color()));
        painter.fillRect(fill, gradient);
        painter.restore();
    }

    // A full bar carries no pattern. Segments replace the dividers but not the gradient tiles.
    if (progress_ != 1) {
        if (type_ == Dividers && !segmented_)
            drawStripes(painter, fill);
        else if (type_ == GradientTiles)
            drawGradients(painter, fill);
    }
    if (showStroke()) {
        painter.save();
        painter.setPen(QPen(Qt::transparent, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.restore();
    }
    if (showText()) {
        const QRectF label(fill.x() - 1, fill.y() - 1, fill.width() + 1, fill.height() + 1);
        painter.save();
        // This second mirroring cancels the flip set in draw for the glyphs, while the label stays
        // over the mirrored fill.
        if (isRightToLeft())
            painter.setTransform(kit::mirrorAcross(label), true); // the text itself reads unmirrored
        drawRightAlignedLabelInRect(painter, label);
        painter.restore();
    }
}

void LDProgressView::drawStripes(QPainter &painter, const QRectF &rect)
{
    const int steps = stepNumber_.value_or(0);
    if (steps <= 0)
        return; // no steps, nothing to divide
    painter.save();
    painter.setClipPath(roundedRect(rect, borderRadius()), Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rounded_ ? QColor::fromRgbF(0, 0, 0, 0.1) : QColor(Qt::white));
    const double sw = stripeWidth();
    // Spaced by the whole bar's width, not the fill's, so dividers keep their distance as the fill
    // grows: 200 wide with 10 steps gives 21.
    const double advance = sw + std::floor(frame().width() / steps);
    const double bottom = rect.y() + rect.height();
    for (double e = offset_; e < rect.width(); e += advance) {
        // Half a stripe width thick at both ends, with the top shifted right by a quarter to give
        // a slant.
        const QPointF corners[] = {{e, bottom}, {e + 0.25 * sw, 0}, {e + 0.75 * sw, 0}, {e + 0.5 * sw, bottom}};
        painter.drawPolygon(corners, 4);
    }
    painter.restore();
}

const kit::Image &LDProgressView::gradientTile()
{
    // Built once and reused until setColor clears it; stripeSize_ has to be set before the first
    // call.
    if (gradientProgress_.isNull() && !stripeSize_.isEmpty()) {
        const double scale = kit::Device::scale();
        QImage tile((stripeSize_ * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter p(&tile);
        QColor shade = RGBValues::darkerColor(RGBValues::darkerColor(color()));
        shade.setAlphaF(0.3);
        // Fades from clear to the shade and back, so neighbouring tiles show no hard edges.
        QLinearGradient gradient(0, 0, tile.width(), 0);
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(0.5, shade);
        gradient.setColorAt(1, Qt::transparent);
        p.fillRect(tile.rect(), gradient);
        // Painting has to end before the image is handed on.
        p.end();
        gradientProgress_ = kit::Image(tile, scale);
    }
    return gradientProgress_;
}

void LDProgressView::drawGradients(QPainter &painter, const QRectF &rect)
{
    // Set before gradientTile is called, which returns a null image while this size is empty.
    stripeSize_ = QSizeF(stripeWidth(), rect.height());
    const kit::Image &tile = gradientTile();
    if (tile.isNull())
        return;
    painter.save();
    painter.setClipPath(roundedRect(rect, borderRadius()), Qt::IntersectClip);
    // The offset can be negative, so the first tile may begin left of the fill, where the clip
    // cuts it.
    for (double e = offset_; e < rect.width(); e += kTileSpacing)
        painter.drawImage(QRectF(QPointF(e, 0), tile.size()), tile.pixels());
    painter.restore();
}

QString LDProgressView::minutesText(double seconds, double width)
{
    // Started minutes count as whole ones: 61 seconds give 2, and 0 stays 0.
    const long minutes = long(std::ceil(seconds / 60));
    const QString suffix = width < 35 ? QString() : QStringLiteral(" ") + MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_MIN"));
    return QString::number(minutes) + suffix;
}

QString LDProgressView::timeLabelText(double width) const
{
    // The label shows the time spent in the category, not a figure derived from progress_.
    return minutesText(TimeSpentManager::getTimeSpentForCategory(categoryId_), width);
}

void LDProgressView::drawRightAlignedLabelInRect(QPainter &painter, const QRectF &rect)
{
    const QString text = timeLabelText(rect.width());
    const QRectF area = rect.adjusted(4, 0, -4, 0);
    // Without this a narrow fill would lead to a zero or negative font size below.
    if (area.width() <= 0)
        return;
    QFont font = KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(14, 9));
    // Shrink to the width rather than cut the number off.
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // Text 40 wide in an area of 30 takes a font of size 14 down to 10.5.
    if (natural > area.width())
        font = kit::Font::withSize(font, kit::Font::size(font) * area.width() / natural);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}
