/*
 * Lays out read-only text into one cached frame and paints it. The setters store their value and
 * then drop that frame through changed(), so layout happens lazily, on the next draw or range
 * lookup. Drawing and range lookup share the same frame and the same origin calculation, which
 * keeps a returned rect over the glyphs on screen. Fitting-size and bounding-size queries measure
 * separately and leave the cache alone. A subclass insets the text through textRectForBounds,
 * which layout, drawing and measuring consult.
 */
#include "kit/text/Label.h"

#include "kit/text/Font.h"

#include <QPainter>

namespace kit {

Label::Label(const QRectF &frame) : View(frame)
{
    style_.font = Font::systemFont(17);
    style_.numberOfLines = 1;
    style_.lineBreakMode = LineBreakMode::TruncateTail;
    setUserInteractionEnabled(false);
    // A label is a glyph run over whatever is behind it.
    setBackgroundColor(Qt::transparent);
}

Label::~Label() = default;

// Destroys the cached frame, so a reference obtained from textFrame() must not be kept across a
// setter call.
void Label::changed()
{
    frame_.reset();
    setNeedsDisplay();
}

void Label::setText(const QString &text)
{
    attributed_ = AttributedString(text);
    changed();
}

void Label::setAttributedText(const AttributedString &text)
{
    attributed_ = text;
    changed();
}

void Label::setFont(const QFont &font)
{
    style_.font = font;
    changed();
}

void Label::setTextColor(const QColor &colour)
{
    style_.color = colour;
    changed();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    style_.alignment = alignment;
    changed();
}

void Label::setNumberOfLines(int lines)
{
    style_.numberOfLines = std::max(0, lines);
    changed();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    style_.lineBreakMode = mode;
    changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    style_.adjustsFontSizeToFitWidth = adjusts;
    changed();
}

void Label::setMinimumScaleFactor(double factor)
{
    style_.minimumScaleFactor = std::clamp(factor, 0.0, 1.0);
    changed();
}

void Label::setBaselineAdjustment(BaselineAdjustment adjustment)
{
    baseline_ = adjustment;
    changed();
}

void Label::setShadowColor(const std::optional<QColor> &colour)
{
    shadowColor_ = colour;
    changed();
}

void Label::setShadowOffset(const QSizeF &offset)
{
    shadowOffset_ = offset;
    changed();
}

void Label::setHighlightedTextColor(const std::optional<QColor> &colour)
{
    highlightedColor_ = colour;
    changed();
}

void Label::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    changed();
}

void Label::setEnabled(bool enabled)
{
    enabled_ = enabled;
    changed();
}

// Works on a copy so the reading direction is taken from the view at layout time and style_ keeps
// only what the setters stored.
TextStyle Label::effectiveStyle() const
{
    TextStyle style = style_;
    style.rightToLeft = isRightToLeft();
    return style;
}

QRectF Label::textRectForBounds(const QRectF &bounds, int) const { return bounds; }

const TextFrame &Label::textFrame() const
{
    const QRectF rect = textRectForBounds(bounds(), style_.numberOfLines);
    // A resize does not pass through changed(), so the rect of the last layout is compared as
    // well.
    if (!frame_ || rect != frameRect_) {
        // The floor of 1 keeps an empty label from asking for size 0, which sizeThatFits uses to
        // mean unlimited.
        frame_ = std::make_unique<TextFrame>(attributed_, effectiveStyle(), QSizeF(std::max(1.0, rect.width()), std::max(1.0, rect.height())));
        frameRect_ = rect;
    }
    return *frame_;
}

QPointF Label::textOrigin(const TextFrame &frame, const QRectF &rect) const
{
    // Centred vertically as a block; a shrunk single line keeps its baseline or centre where the
    // full-size line would have them.
    double y = rect.top() + (rect.height() - frame.size().height()) / 2;
    if (frame.scale() < 1 && frame.lineCount() == 1) {
        const double full = frame.unscaledLineHeight();
        const double top = rect.top() + (rect.height() - full) / 2;
        switch (baseline_) {
        case BaselineAdjustment::AlignBaselines: {
            const QFontMetricsF big(style_.font);
            // With a 40 high rect, a 20 high full-size line, ascent 16 and a shrunk baseline at 8,
            // top is 10 and y is 10 + 16 - 8 = 18, so the baseline stays at 26.
            y = top + big.ascent() - frame.firstBaseline();
            break;
        }
        case BaselineAdjustment::AlignCenters: break;
        case BaselineAdjustment::None: y = top; break;
        }
    }
    return QPointF(rect.left(), y);
}

// The rect only positions the text: wrapping and shrinking come from textFrame(), which uses the
// label's own text rect.
void Label::drawTextInRect(QPainter &painter, const QRectF &rect)
{
    const TextFrame &frame = textFrame();
    const QPointF origin = textOrigin(frame, rect);
    std::optional<QColor> colour;
    // A highlight colour wins over the disabled look; with neither, colour stays empty and no
    // override is passed.
    if (highlighted_ && highlightedColor_)
        colour = highlightedColor_;
    else if (!enabled_)
        colour = QColor(style_.color.red(), style_.color.green(), style_.color.blue(), 110);
    // The shadow goes first so the text covers it.
    if (shadowColor_)
        frame.draw(painter, origin + QPointF(shadowOffset_.width(), shadowOffset_.height()), *shadowColor_);
    frame.draw(painter, origin, colour);
}

void Label::draw(QPainter &painter, const QRectF &)
{
    // Empty text returns before drawTextInRect, so an override of that is not called either.
    if (attributed_.isEmpty())
        return;
    drawTextInRect(painter, textRectForBounds(bounds(), style_.numberOfLines));
}

QSizeF Label::sizeThatFits(const QSizeF &size) const
{
    if (attributed_.isEmpty())
        return QSizeF(0, 0);
    TextStyle style = effectiveStyle();
    // Shrinking is off so the full-size text is measured.
    style.adjustsFontSizeToFitWidth = false;
    // Only the line count limits the height asked about; the width wraps multi-line text.
    const double width = style.numberOfLines == 1 ? 0 : (size.width() > 0 ? size.width() : 0);
    const TextFrame frame(attributed_, style, QSizeF(width, 0));
    // Probes the insets of an override with a 1000 point square: 8 on each side gives a width of
    // 984, so 16 is added back below.
    const QRectF inset = textRectForBounds(QRectF(QPointF(), QSizeF(1000, 1000)), style.numberOfLines);
    const QSizeF extra(1000 - inset.width(), 1000 - inset.height());
    return QSizeF(std::ceil(frame.size().width() + extra.width()), std::ceil(frame.size().height() + extra.height()));
}

QRectF Label::rectForRange(int location, int length) const
{
    const TextFrame &frame = textFrame();
    const QRectF rect = textRectForBounds(bounds(), style_.numberOfLines);
    const QRectF inFrame = frame.rectForRange(location, length);
    if (inFrame.isNull())
        return QRectF();
    return inFrame.translated(textOrigin(frame, rect));
}

QRectF Label::boundingRect(const QString &text, const QFont &font, double width)
{
    return QRectF(QPointF(), TextFrame::boundingSize(text, font, width));
}

QRectF Label::boundingRect(const AttributedString &text, const QFont &font, double width)
{
    return QRectF(QPointF(), TextFrame::boundingSize(text, font, width));
}

} // namespace kit
