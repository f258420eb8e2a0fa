#pragma once

#include "kit/text/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

// Building attributed texts piece by piece (the mixed fonts and colours of titles and hints).
namespace IOUtilities {

// A new, empty attributed text.
kit::AttributedString attributedString();

// Appends the text. With a font, the piece gets the font's attributes, then the colour as its
// foreground colour, then the extra attributes over them. Without a font the piece carries no
// attributes at all: the colour and the extra attributes are then ignored.
void appendText(kit::AttributedString &string, const QString &text, const std::optional<QFont> &font = std::nullopt,
                const std::optional<QColor> &colour = std::nullopt,
                const std::optional<kit::AttributedString::Attributes> &extraAttributes = std::nullopt);

} // namespace IOUtilities
