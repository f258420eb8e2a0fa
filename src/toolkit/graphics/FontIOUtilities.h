#pragma once

#include "kit/text/AttributedString.h"

#include <QFont>

// The attributes text measuring takes for a font.
namespace IOUtilities {

// Attributes that set only the font: what the label, button and text size helpers measure with
// (kit::AttributedString(text, getAttributes(font)), kit::TextFrame).
kit::AttributedString::Attributes getAttributes(const QFont &font);

} // namespace IOUtilities
