/*
 * Draws a string inside the layer's bounds, either word-wrapped or as one shortened line. Text,
 * font, colour, alignment and wrapping are members outside LayerState, so no LayerKey reaches them
 * and each setter calls contentChanged() itself.
 */
#include "kit/layers/TextLayer.h"

#include <QPainter>

namespace kit {

void TextLayer::setString(const QString &text)
{
    string_ = text;
    contentChanged();
}

void TextLayer::setFont(const QFont &font)
{
    font_ = font;
    contentChanged();
}

void TextLayer::setForegroundColor(const QColor &colour)
{
    foreground_ = colour;
    contentChanged();
}

void TextLayer::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    contentChanged();
}

void TextLayer::setWrapped(bool wrapped)
{
    wrapped_ = wrapped;
    contentChanged();
}

void TextLayer::drawContent(QPainter &painter, const LayerState &state) const
{
    if (string_.isEmpty())
        return;
    painter.save();
    // Must precede the fontMetrics() call below, which measures with the painter's current font.
    painter.setFont(font_);
    painter.setPen(foreground_);
    const int flags = int(alignment_) | (wrapped_ ? Qt::TextWordWrap : 0);
    if (wrapped_) {
        painter.drawText(state.bounds, flags, string_);
    } else {
        // One line, cut with an ellipsis where it does not fit.
        const QString line = painter.fontMetrics().elidedText(string_, Qt::ElideRight, int(state.bounds.width()));
        painter.drawText(state.bounds, flags, line);
    }
    painter.restore();
}

} // namespace kit
