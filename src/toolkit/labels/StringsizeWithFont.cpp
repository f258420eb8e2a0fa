/*
 * Measures and draws text through kit's text layout. Constrained measuring and drawing build their
 * frame from the same styleFor settings, so a text drawn with the font, size, break mode and
 * alignment it was measured with is laid out alike. Each measured size passes through ceiledSize
 * last.
 */
#include "toolkit/labels/StringsizeWithFont.h"

#include "toolkit/graphics/FontIOUtilities.h"

#include <QPainter>
#include <cmath>

namespace StringsizeWithFont {

namespace {

kit::TextStyle styleFor(const QFont &font, kit::LineBreakMode mode, kit::TextAlignment alignment = kit::TextAlignment::Left)
{
    kit::TextStyle style;
    style.font = font;
    style.lineBreakMode = mode;
    style.alignment = alignment;
    style.numberOfLines = 0;
    return style;
}

QSizeF laidOut(const QString &text, const QFont &font, QSizeF size, kit::LineBreakMode mode)
{
    const kit::TextFrame frame(kit::AttributedString(text, IOUtilities::getAttributes(font)), styleFor(font, mode), size);
    // Rounding comes after the layout, so lines break at the exact width given and the result may
    // pass a fractional limit: text 100.3 wide laid out within 100.5 comes back as 101.
    return ceiledSize(text, frame.size());
}

} // namespace

QSizeF ceiledSize(const QString &, QSizeF size) { return {std::ceil(size.width()), std::ceil(size.height())}; }

QSizeF sizeWithMyFont(const QString &text, const QFont &font)
{
    return ceiledSize(text, kit::TextFrame::boundingSize(kit::AttributedString(text, IOUtilities::getAttributes(font)), font, 0));
}

QSizeF sizeWithMyFont(const QString &text, const QFont &font, QSizeF constrainedTo)
{
    return laidOut(text, font, constrainedTo, kit::LineBreakMode::WordWrap);
}

QSizeF sizeWithMyFont(const QString &text, const QFont &font, double width, kit::LineBreakMode mode)
{
    // The height of 0 leaves the height open, so the width alone shapes the text.
    return laidOut(text, font, QSizeF(width, 0), mode);
}

QSizeF sizeWithMyFont(const QString &text, const QFont &font, QSizeF constrainedTo, kit::LineBreakMode mode)
{
    return laidOut(text, font, constrainedTo, mode);
}

void drawInRect(const QString &text, QPainter &painter, const QRectF &rect, const QFont &font, const QColor &colour)
{
    drawInRect(text, painter, rect, font, kit::LineBreakMode::WordWrap, kit::TextAlignment::Left, colour);
}

void drawInRect(const QString &text, QPainter &painter, const QRectF &rect, const QFont &font, kit::LineBreakMode mode,
                kit::TextAlignment alignment, const QColor &colour)
{
    // The colour goes into the attributes before the string is built from them.
    kit::AttributedString::Attributes attributes = IOUtilities::getAttributes(font);
    attributes.foregroundColor = colour;
    const kit::TextFrame frame(kit::AttributedString(text, attributes), styleFor(font, mode, alignment), rect.size());
    // The layout knows only the rectangle's size; its position enters here.
    frame.draw(painter, rect.topLeft());
}

} // namespace StringsizeWithFont
