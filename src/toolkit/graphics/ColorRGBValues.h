#pragma once

#include <QColor>

// Component getters, tests and lighter or darker variants of a colour. The getters read the
// colour as red, green and blue (a grey reads as equal components).
namespace RGBValues {

double red(const QColor &colour);
double green(const QColor &colour);
double blue(const QColor &colour);
double alpha(const QColor &colour);
// True for the fully transparent black the platform calls clear.
bool isClearColor(const QColor &colour);
// True when the mean of red, green and blue is 0.5 or more.
bool isLighterColor(const QColor &colour);
// Brightness times 1.3 (at most 1), same hue, saturation and alpha. White gives a grey of 0.99 and
// black one of 0.01 (both variants treat them alike). An invalid colour gives an invalid colour.
QColor lighterColor(const QColor &colour);
// Brightness times 0.75; white and black as lighterColor.
QColor darkerColor(const QColor &colour);

} // namespace RGBValues
