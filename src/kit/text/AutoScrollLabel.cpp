/*
 * Draws a line of text that scrolls in a loop when it is wider than the label. Setters that change
 * the width or the motion go through restart(), which resets the lap and creates or drops the
 * display link; the others only ask for a redraw. The link calls tick(), which turns clock time
 * into an offset, and draw() paints the text and its copy at that offset.
 */
#include "kit/text/AutoScrollLabel.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DisplayLink.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace kit {

AutoScrollLabel::AutoScrollLabel(const QRectF &frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(true);
    setUserInteractionEnabled(false);
}

AutoScrollLabel::~AutoScrollLabel()
{
    // The link's callback holds a bare this, so it must stop before the label goes.
    if (link_)
        link_->invalidate();
}

void AutoScrollLabel::setText(const QString &text)
{
    // Setting the same text again leaves a running scroll where it is.
    if (text == text_)
        return;
    text_ = text;
    restart();
}

void AutoScrollLabel::setTextColor(const QColor &colour)
{
    textColor_ = colour;
    setNeedsDisplay();
}

void AutoScrollLabel::setFont(const QFont &font)
{
    font_ = font;
    restart();
}

void AutoScrollLabel::setTextAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    setNeedsDisplay();
}

void AutoScrollLabel::setLabelSpacing(double spacing)
{
    labelSpacing_ = spacing;
    restart();
}

void AutoScrollLabel::setScrollSpeed(double pointsPerSecond)
{
    scrollSpeed_ = pointsPerSecond;
    restart();
}

void AutoScrollLabel::setFadeLength(double length)
{
    fadeLength_ = length;
    setNeedsDisplay();
}

double AutoScrollLabel::textWidth() const
{
    return QFontMetricsF(font_).horizontalAdvance(text_);
}

bool AutoScrollLabel::isScrolling() const
{
    // A text exactly as wide as the label stands still.
    return !text_.isEmpty() && textWidth() > bounds().width();
}

void AutoScrollLabel::layoutSubviews()
{
    View::layoutSubviews();
    // A new width may make the text fit, or not.
    if (isScrolling() != bool(link_))
        restart();
}

void AutoScrollLabel::restart()
{
    offset_ = 0;
    cycleStart_ = Clock::shared().now();
    // tick() divides by the speed, so no link is made unless it is above zero. A link that already
    // runs is kept, and only its lap starts over.
    if (isScrolling() && scrollSpeed_ > 0) {
        if (!link_)
            link_ = DisplayLink::make([this](DisplayLink &link) { tick(link.timestamp()); }, this);
    } else if (link_) {
        link_->invalidate();
        link_.reset();
    }
    setNeedsDisplay();
}

void AutoScrollLabel::tick(double now)
{
    // One lap's way: a text 180 wide with spacing 20 moves 200 points, about 6.7 s at speed 30,
    // after the pause of 1.5 s.
    const double distance = textWidth() + labelSpacing_;
    const double travel = distance / scrollSpeed_;
    double elapsed = now - cycleStart_;
    if (elapsed >= pauseInterval_ + travel) {
        // One lap done: the copy now stands where the text began; wait again from here.
        cycleStart_ = now;
        elapsed = 0;
    }
    // At 2.5 s into that lap the offset is (2.5 - 1.5) * 30 = 30 points.
    const double offset = elapsed <= pauseInterval_ ? 0 : (elapsed - pauseInterval_) * scrollSpeed_;
    // No redraws during the pause, while the offset stays at 0.
    if (offset != offset_) {
        offset_ = offset;
        setNeedsDisplay();
    }
}

void AutoScrollLabel::draw(QPainter &painter, const QRectF &rect)
{
    if (text_.isEmpty())
        return;
    const QRectF box = bounds();
    const double width = textWidth();
    painter.setFont(font_);
    painter.setPen(textColor_);
    const Qt::Alignment vertical = Qt::AlignVCenter;
    if (!isScrolling()) {
        painter.drawText(box, int((alignment_ & Qt::AlignHorizontal_Mask) | vertical), text_);
        return;
    }
    // Drawn into a layer of its own so the edges can fade to nothing over whatever lies below.
    QImage layer((box.size() * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Two pixels to a point; with the ratio set, the drawing below still counts in points.
    layer.setDevicePixelRatio(2);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer itself is drawn.
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        p.setFont(font_);
        p.setPen(textColor_);
        const double x = -offset_;
        p.drawText(QRectF(x, 0, width, box.height()), int(Qt::AlignLeft | vertical), text_);
        // When the offset reaches width plus spacing, this copy stands at 0, so the jump back to
        // offset 0 does not show.
        p.drawText(QRectF(x + width + labelSpacing_, 0, width, box.height()), int(Qt::AlignLeft | vertical), text_);
        if (fadeLength_ > 0 && box.width() > 0) {
            QLinearGradient fade(0, 0, box.width(), 0);
            // At most half, so the two fades do not cross: 7 of 100 points gives stops at 0.07 and
            // 0.93, while a label 10 wide would give 0.7 and is held to 0.5.
            const double f = std::min(0.5, fadeLength_ / box.width());
            // The leading edge fades only once the text has moved off its start.
            fade.setColorAt(0, offset_ > 0 ? Qt::transparent : Qt::black);
            fade.setColorAt(f, Qt::black);
            fade.setColorAt(1 - f, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            // Keeps what is drawn, scaled by the gradient's alpha; black here only means opaque.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(QRectF(QPointF(), box.size()), fade);
        }
    }
    painter.drawImage(box.topLeft(), layer);
    Q_UNUSED(rect);
}

} // namespace kit
