#pragma once

#include <QFont>
#include <QString>

// The app's one font family by style number (0-13) and size. Style 0 (regular) and style 6
// (light) are the everyday faces; the label and button setters take the same numbers.
namespace KVXUtilities {

// The face suffix of a style ("" for 0, "-Bold" for 1, ... "-ThinItalic" for 13); a null string
// for any other number.
QString getFontStyleNameFor(int style);
// "HelveticaNeue" followed by the style's suffix, at `size` points; the system font of the size
// when there is no such face (also for a style number outside 0-13).
QFont fontWithStyle(int style, double size);
QFont regularFontWithSize(double size);
QFont lightFontWithSize(double size);

} // namespace KVXUtilities
