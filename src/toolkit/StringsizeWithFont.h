#pragma once

#include <QSizeF>
#include <QString>

// Measuring helpers whose every side is rounded up to a whole point. The ones that measure with a
// font join once kit's fonts exist.
namespace StringsizeWithFont {

// The size with width and height each rounded up (the text itself plays no part).
QSizeF ceiledSize(const QString &text, QSizeF size);

} // namespace StringsizeWithFont
