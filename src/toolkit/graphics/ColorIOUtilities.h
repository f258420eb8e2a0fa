#pragma once

#include "kit/images/Image.h"

#include <QColor>
#include <QSizeF>
#include <QString>

// Colours from 0-255 components and hexadecimal strings, black and white with an alpha, and a
// swatch image of a colour. A colour that cannot be made (the platform's nil) is an invalid QColor.
namespace IOUtilities {

// Components 0-255 (fractions allowed), alpha 0-1.
QColor easyColorWithRed(double red, double green, double blue, double alpha = 1);
QColor blackColorWithAlpha(double alpha);
QColor whiteColorWithAlpha(double alpha);

// "#RGB" or "#RRGGBB", the "#" optional. Empty, wrongly sized or non-hexadecimal strings give an
// invalid colour (and a warning in the log) rather than stopping the app.
QColor colorWithHexString(const QString &hexString);
QColor colorWithHexString(const QString &hexString, double alpha);
// "#F80" becomes "#FF8800"; any string that is not "#" and three characters comes back unchanged.
QString hexStringTransformFromThreeCharacters(const QString &hexString);
// "0x" (optional) and hexadecimal digits, read as far as they go; 0 when nothing can be read,
// the largest value when the digits overflow it.
unsigned int hexValueToUnsigned(const QString &hexValue);
// Integer components 0-255, alpha 0-1.
QColor colorWith8BitRed(int red, int green, int blue, double alpha);

// A new image of `size` points at scale 1 filled with `colour`; a null image for an empty size.
kit::Image getImageWithSize(const QColor &colour, QSizeF size);

} // namespace IOUtilities
