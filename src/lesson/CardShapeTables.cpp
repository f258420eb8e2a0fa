#include "lesson/CardShapeTables.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

std::function<int(int)> &randomSource()
{
    static std::function<int(int)> source;
    return source;
}

int drawBelow(int bound)
{
    const std::function<int(int)> &source = randomSource();
    const int value = source ? source(bound) : int(QRandomGenerator::global()->bounded(bound));
    return value >= 0 && value < bound ? value : 0;
}

// A rectangle with quarter-ellipse corners, clockwise from the top-left corner. Each corner's
// radii (fractions of the width and height) are scaled by its own factor, so no two corners match
// and the shape looks drawn by hand. Every point stays inside the unit square.
CardOutline roundedOutline(double radiusX, double radiusY, const std::array<double, 4> &cornerScale)
{
    constexpr int kStepsPerCorner = 6;
    // Corner centres are placed by their own radii; angles run clockwise in screen coordinates
    // (y down): top-left from 180 to 270 degrees, top-right 270 to 360, and so on.
    CardOutline points;
    for (int corner = 0; corner < 4; ++corner) {
        const double rx = std::min(0.5, radiusX * cornerScale[corner]);
        const double ry = std::min(0.5, radiusY * cornerScale[corner]);
        const double cx = corner == 0 || corner == 3 ? rx : 1 - rx;
        const double cy = corner < 2 ? ry : 1 - ry;
        const double start = std::numbers::pi * (1 + 0.5 * corner);
        for (int step = 0; step <= kStepsPerCorner; ++step) {
            const double angle = start + 0.5 * std::numbers::pi * step / kStepsPerCorner;
            const double x = std::clamp(cx + rx * std::cos(angle), 0.0, 1.0);
            const double y = std::clamp(cy + ry * std::sin(angle), 0.0, 1.0);
            points.push_back({x, y});
        }
    }
    return points;
}

// A closed ring of `count` points around (cx, cy) whose radius swells and shrinks a little with
// `wobble` (a fraction of the radius), for round shapes that do not look compass-drawn.
CardOutline roundOutline(double cx, double cy, double radius, int count, double wobble)
{
    CardOutline points;
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * std::numbers::pi * i / count;
        const double r = radius * (1 + wobble * std::sin(3 * angle + 0.7));
        points.push_back({std::clamp(cx + r * std::cos(angle), 0.0, 1.0), std::clamp(cy + r * std::sin(angle), 0.0, 1.0)});
    }
    return points;
}

} // namespace

const CardOutline &CardShapeTables::getKidsMediumSpeechBubbleMaskCoordinates()
{
    // Tip at the bottom left, leaning left.
    static const CardOutline outline{{0.02, 0.03}, {0.5, 0},     {0.98, 0.02}, {1, 0.42},    {0.985, 0.83},
                                     {0.3, 0.84},  {0.12, 1},    {0.2, 0.84},  {0.01, 0.82}, {0, 0.4}};
    return outline;
}

const CardOutline &CardShapeTables::getKidsSmallSpeechBubbleMaskCoordinates()
{
    // Tip below the middle.
    static const CardOutline outline{{0, 0.04},   {0.97, 0},    {1, 0.4},     {0.985, 0.78},
                                     {0.6, 0.8},  {0.52, 1},    {0.44, 0.79}, {0.03, 0.8}};
    return outline;
}

const CardOutline &CardShapeTables::getKidsSmallCardMaskCoordinates()
{
    static const CardOutline outline{{0.012, 0.02}, {0.5, 0.006}, {0.99, 0}, {1, 0.5},
                                     {0.985, 0.992}, {0.5, 1},    {0, 0.975}, {0.006, 0.5}};
    return outline;
}

const CardOutline &CardShapeTables::getKidsBigCardMaskCoordinates()
{
    static const CardOutline outline{{0, 0.008},   {0.48, 0},     {1, 0.012},     {0.993, 0.52},
                                     {0.988, 1},   {0.51, 0.994}, {0.008, 0.985}, {0.004, 0.47}};
    return outline;
}

const CardOutline &CardShapeTables::getKidsOptionMaskCoordinates()
{
    static const CardOutline outline{{0, 0.017}, {1, 0}, {0.985, 1}, {0, 0.922}};
    return outline;
}

const CardOutline &CardShapeTables::getKidsLargeRoundedButtonMaskCoordinates()
{
    static const CardOutline outline = roundedOutline(0.08, 0.32, {1.0, 0.85, 1.1, 0.9});
    return outline;
}

const CardOutline &CardShapeTables::getKidsBigRoundedButtonMaskCoordinates()
{
    static const CardOutline outline = roundedOutline(0.3, 0.42, {0.95, 1.1, 0.9, 1.05});
    return outline;
}

const CardOutline &CardShapeTables::getKidsCreateAccountButtonMaskCoordinates()
{
    static const CardOutline outline{{0.006, 0.04}, {0.5, 0}, {1, 0.03}, {0.992, 0.96}, {0.48, 1}, {0, 0.95}};
    return outline;
}

const CardOutline &CardShapeTables::getKidsMediumButtonMaskCoordinates()
{
    static const CardOutline outline{{0, 0.06}, {0.995, 0}, {1, 0.93}, {0.01, 1}};
    return outline;
}

const CardOutline &CardShapeTables::getKidsLogInButtonMaskCoordinates()
{
    static const CardOutline outline{{0.01, 0}, {1, 0.05}, {0.99, 1}, {0, 0.94}};
    return outline;
}

const CardOutline &CardShapeTables::getKidsSmallButtonMaskCoordinates()
{
    static const CardOutline outline{{0, 0.03}, {0.98, 0}, {1, 0.97}, {0.02, 1}};
    return outline;
}

const CardOutline &CardShapeTables::getKidsMediumRoundedButtonMaskCoordinates()
{
    static const CardOutline outline = roundedOutline(0.14, 0.36, {1.05, 0.9, 1.0, 0.85});
    return outline;
}

const CardOutline &CardShapeTables::getKidsSmallRoundedButtonBorderMaskCoordinates()
{
    static const CardOutline outline = roundOutline(0.5, 0.5, 0.485, 40, 0.03);
    return outline;
}

const CardOutline &CardShapeTables::getKidsSmallRoundedButtonCutoutMaskCoordinates()
{
    static const CardOutline outline = roundOutline(0.5, 0.5, 0.4, 40, 0.035);
    return outline;
}

const CardOutline &CardShapeTables::getKidsSmallRoundedButtonDotMaskCoordinates()
{
    static const CardOutline outline = roundOutline(0.5, 0.5, 0.14, 20, 0.06);
    return outline;
}

CardOutline CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(bool tip)
{
    if (!tip)
        return {{0.01, 0.02}, {0.34, 0.004}, {0.67, 0}, {0.99, 0.015}, {1, 0.5},
                {0.985, 0.99}, {0.66, 1},    {0.33, 0.995}, {0.02, 0.985}, {0, 0.5}};

    // The body ends at 0.85; the tip hangs from its bottom edge, drawn right to left like the edge.
    static const std::array<CardOutline, kSpeechBubbleTipVariants> tips{{
        {{0.3, 0.85}, {0.14, 1}, {0.2, 0.85}},
        {{0.58, 0.85}, {0.5, 1}, {0.42, 0.85}},
        {{0.82, 0.85}, {0.88, 1}, {0.7, 0.85}},
    }};
    CardOutline outline{{0.01, 0.02}, {0.5, 0}, {0.99, 0.015}, {1, 0.43}, {0.985, 0.84}};
    const CardOutline &chosen = tips[std::size_t(drawBelow(kSpeechBubbleTipVariants))];
    outline.insert(outline.end(), chosen.begin(), chosen.end());
    outline.insert(outline.end(), {{0.02, 0.835}, {0, 0.42}});
    return outline;
}

void CardShapeTables::setRandomSource(std::function<int(int bound)> source) { randomSource() = std::move(source); }
