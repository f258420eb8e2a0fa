#pragma once

#include <QColor>

// The app palette: every screen draws in these colours. Each call gives a new opaque colour.
// The names are the ones every screen uses, also where a "dark" colour is lighter than its plain
// sister (getDarkRedColor is lighter than getRedColor).
namespace KVXUtilities {

QColor getYellowColor();
QColor getOrangeColor();
QColor getBlueColor();
QColor getLightBlueColor();
QColor getVeryLightBlueColor();
QColor getGreenColor();
QColor getDarkGreenColor();
QColor getVeryDarkGreenColor();
QColor getRedColor();
QColor getDarkRedColor();
QColor getVeryDarkRedColor();
// The continue button and the sound buttons.
QColor getCyanColor();
QColor getDarkCyanColor();

} // namespace KVXUtilities
