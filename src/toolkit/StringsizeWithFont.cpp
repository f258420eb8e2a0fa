/*
 * Rounds each side up separately: 10.2 by 5 becomes 11 by 5.
 */
#include "toolkit/StringsizeWithFont.h"

#include <cmath>

namespace StringsizeWithFont {

QSizeF ceiledSize(const QString &, QSizeF size) { return {std::ceil(size.width()), std::ceil(size.height())}; }

} // namespace StringsizeWithFont
