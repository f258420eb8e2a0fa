/*
 * Reads components of a colour, tests it and changes its brightness. Both variants share one
 * routine that goes through HSV and returns an RGB colour.
 */
#include "toolkit/graphics/ColorRGBValues.h"

#include <algorithm>

namespace RGBValues {

double red(const QColor &colour) { return colour.toRgb().redF(); }
double green(const QColor &colour) { return colour.toRgb().greenF(); }
double blue(const QColor &colour) { return colour.toRgb().blueF(); }
double alpha(const QColor &colour) { return colour.alphaF(); }

// Compared as RGB because QColor equality also compares the colour model; a transparent white is
// not clear.
bool isClearColor(const QColor &colour) { return colour.isValid() && colour.toRgb() == QColor(Qt::transparent); }

// An unweighted mean, so pure green counts as dark at 1/3.
bool isLighterColor(const QColor &colour) { return (red(colour) + green(colour) + blue(colour)) / 3 >= 0.5; }

namespace {
// White and black are caught first so that "lighter" never reaches pure white nor "darker" pure black.
QColor scaledBrightness(const QColor &colour, double factor)
{
    if (!colour.isValid())
        return {};
    const QColor rgb = colour.toRgb();
    // Equality includes alpha, so only opaque white stops here; a half-transparent white goes on
    // to the scaling.
    if (rgb == QColor(Qt::white))
        return QColor::fromRgbF(0.99f, 0.99f, 0.99f, 1);
    if (rgb == QColor(Qt::black))
        return QColor::fromRgbF(0.01f, 0.01f, 0.01f, 1);
    float h = 0, s = 0, v = 0, a = 0;
    colour.toHsv().getHsvF(&h, &s, &v, &a);
    // A brightness of 0.9 times 1.3 is 1.17, held to 1.
    return QColor::fromHsvF(h, s, float(std::clamp(v * factor, 0.0, 1.0)), a).toRgb();
}
} // namespace

QColor lighterColor(const QColor &colour) { return scaledBrightness(colour, 1.3); }

QColor darkerColor(const QColor &colour) { return scaledBrightness(colour, 0.75); }

} // namespace RGBValues
