#pragma once

#include "kit/text/AttributedString.h"
#include "kit/text/TextFrame.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// Measuring and drawing text with a font, every measured side rounded up to a whole point (so a
// view sized by them never cuts the last pixel of a glyph). Main thread.
namespace StringsizeWithFont {

// The size with width and height each rounded up (the text itself plays no part).
QSizeF ceiledSize(const QString &text, QSizeF size);

// The single-line size of the text in the font.
QSizeF sizeWithMyFont(const QString &text, const QFont &font);
// The size of the text wrapped within `size` (lines that do not fit its height are left out).
QSizeF sizeWithMyFont(const QString &text, const QFont &font, QSizeF constrainedTo);
// The size of the text wrapped at `width`, unlimited in height, breaking lines by `mode`.
QSizeF sizeWithMyFont(const QString &text, const QFont &font, double width, kit::LineBreakMode mode);
// The same within `size`.
QSizeF sizeWithMyFont(const QString &text, const QFont &font, QSizeF constrainedTo, kit::LineBreakMode mode);

// Draws the text wrapped in `rect` (left aligned, word wrap).
void drawInRect(const QString &text, QPainter &painter, const QRectF &rect, const QFont &font, const QColor &colour);
void drawInRect(const QString &text, QPainter &painter, const QRectF &rect, const QFont &font, kit::LineBreakMode mode,
                kit::TextAlignment alignment, const QColor &colour);

} // namespace StringsizeWithFont
