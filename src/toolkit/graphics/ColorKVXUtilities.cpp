/*
 * Holds the palette as fixed 0-255 components and builds each colour on demand through
 * easyColorWithRed, whose default alpha makes it opaque. Nothing is cached or shared, so changing
 * a number here changes the colour for every later call.
 */
#include "toolkit/graphics/ColorKVXUtilities.h"

#include "toolkit/graphics/ColorIOUtilities.h"

namespace KVXUtilities {

QColor getYellowColor() { return IOUtilities::easyColorWithRed(253, 242, 63); }
QColor getOrangeColor() { return IOUtilities::easyColorWithRed(240, 171, 69); }
QColor getBlueColor() { return IOUtilities::easyColorWithRed(38, 112, 207); }
// Lower in green and blue than getBlueColor: 92 and 197 against 112 and 207.
QColor getLightBlueColor() { return IOUtilities::easyColorWithRed(46, 92, 197); }
QColor getVeryLightBlueColor() { return IOUtilities::easyColorWithRed(52, 161, 233); }
QColor getGreenColor() { return IOUtilities::easyColorWithRed(76, 218, 100); }
QColor getDarkGreenColor() { return IOUtilities::easyColorWithRed(61, 209, 85); }
QColor getVeryDarkGreenColor() { return IOUtilities::easyColorWithRed(57, 194, 80); }
QColor getRedColor() { return IOUtilities::easyColorWithRed(193, 81, 40); }
QColor getDarkRedColor() { return IOUtilities::easyColorWithRed(255, 95, 79); }
// Its red, 231, lies between getRedColor's 193 and getDarkRedColor's 255.
QColor getVeryDarkRedColor() { return IOUtilities::easyColorWithRed(231, 76, 60); }
QColor getCyanColor() { return IOUtilities::easyColorWithRed(1, 169, 176); }
QColor getDarkCyanColor() { return IOUtilities::easyColorWithRed(1, 110, 115); }

} // namespace KVXUtilities
