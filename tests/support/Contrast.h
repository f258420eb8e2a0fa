#pragma once

// WCAG 2's contrast, for tests that measure what a screen draws: the ratio of two colours and the
// contrast of a text as a rendered picture shows it.

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <vector>

// WCAG's relative luminance of an opaque colour (sRGB), 0 for black to 1 for white.
inline double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) { return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// WCAG's contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text drawn in `pixels` of a picture: its background is the colour most of the
// area has, its ink the pixel that differs most from that (the inside of a stroke, past the edges
// that antialiasing blends).
inline double textContrastIn(const QImage &image, const QRect &pixels)
{
    const QRect area = pixels.intersected(image.rect());
    std::vector<double> luminances;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            luminances.push_back(relativeLuminance(image.pixelColor(x, y)));
    if (luminances.empty())
        return 1;
    std::vector<double> sorted = luminances;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double background = sorted[sorted.size() / 2];
    double ink = background;
    for (double l : luminances)
        if (std::abs(l - background) > std::abs(ink - background))
            ink = l;
    return (std::max(ink, background) + 0.05) / (std::min(ink, background) + 0.05);
}
