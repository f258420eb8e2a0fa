#pragma once

#include "kit/text/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

// Attributed texts in the app's manner: one font, one colour (the placeholders of the form
// inputs, hints). Main thread.
namespace KVXUtilities {

// The text in the font and colour; no value when the text is null or the colour invalid.
std::optional<kit::AttributedString> attributedStringWithText(const QString &text, const QFont &font, const QColor &colour);
std::optional<kit::AttributedString> attributedStringWithText(const QString &text, const std::optional<QFont> &font,
                                                              const std::optional<QColor> &colour);
// In the light app font, 24 points on a pad and 18 on phones.
std::optional<kit::AttributedString> attributedStringWithText(const QString &text, const QColor &colour);
// The same in white at alpha 0.5 (placeholders of the form inputs).
std::optional<kit::AttributedString> attributedStringWithText(const QString &text);

} // namespace KVXUtilities
