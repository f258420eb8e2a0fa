/*
 * Measures text on one line in a font, and estimates from such measurements where a word sits in a
 * label. The estimate uses the widths of the whole text, the part beside the word and the word
 * itself; the label's real line breaks are not consulted. Measuring ends in the QFont overload of
 * getSizeForFont, which the style overload reaches after finding its font.
 */
#include "toolkit/labels/StringMeasuring.h"

#include "kit/text/Label.h"
#include "kit/text/TextFrame.h"
#include "toolkit/graphics/FontIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/text/StringKVXUtilities.h"

#include <cmath>

namespace {

// One line of text in the font, made integral as the label's own layout would round it.
QSizeF integralWidthOf(const QString &text, const QFont &font)
{
    const QSizeF size = IOUtilities::getSizeForFont(text, font);
    return {std::ceil(size.width()), std::ceil(size.height())};
}

} // namespace

namespace IOUtilities {

QSizeF getSizeForFont(const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return {};
    return kit::TextFrame::boundingSize(kit::AttributedString(text, getAttributes(font)), font, 0);
}

QRectF getFrameInLabel(const QString &word, const kit::Label *label)
{
    // The empty word has to be turned away here, as indexOf would find it at position 0.
    if (!label || word.isEmpty())
        return {};
    const QString text = label->text();
    const qsizetype at = text.indexOf(word);
    if (at < 0)
        return {};
    const QFont font = label->font();
    const double labelWidth = label->frame().width();
    const double labelHeight = label->frame().height();
    const bool right = label->textAlignment() == kit::TextAlignment::Right;
    // Right-aligned text grows leftwards from the right edge, so what follows the word places it.
    const QString part = right ? text.mid(at + word.size()) : text.left(at);
    const double partWidth = integralWidthOf(part, font).width();
    const double textWidth = integralWidthOf(text, font).width();
    const double wordWidth = integralWidthOf(word, font).width();

    const double lineHeight = textWidth > labelWidth ? labelHeight / 2 : labelHeight;
    double x = 0;
    if (right)
        x = label->bounds().width() - partWidth - wordWidth;
    else
        x = partWidth >= labelWidth ? partWidth - labelWidth : partWidth;
    const double y = partWidth >= labelWidth ? lineHeight : 0;
    return {x, y, wordWidth, lineHeight};
}

} // namespace IOUtilities

namespace KVXUtilities {

QSizeF getSizeForFont(const QString &text, int style, double size)
{
    return IOUtilities::getSizeForFont(text, fontWithStyle(style, size));
}

} // namespace KVXUtilities
