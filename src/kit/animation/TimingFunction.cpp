/*
 * Turns linear progress into eased progress in one of two forms: a stored function when curve_ is
 * set, otherwise a cubic Bézier held as two control points. The spring and the parabolas fill
 * curve_ and leave the points at their linear defaults, so valueAt has to try curve_ first. For a
 * Bézier it finds the curve parameter whose x equals the progress, then reads y there.
 */
#include "kit/animation/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// One coordinate of the curve at parameter s. The start point has no term because its coordinate
// is 0, and the end point's factor is 1.
double bezier(double p1, double p2, double s)
{
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s)
{
    const double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}
} // namespace

TimingFunction::TimingFunction() = default;

// Keeping both x values in 0..1 stops x(s) from turning back, so each progress has one answer. The
// y values stay free, which lets a curve overshoot.
TimingFunction::TimingFunction(double c1x, double c1y, double c2x, double c2y)
    : c1x_(std::clamp(c1x, 0.0, 1.0)), c1y_(c1y), c2x_(std::clamp(c2x, 0.0, 1.0)), c2y_(c2y)
{
}

TimingFunction TimingFunction::named(Name name)
{
    switch (name) {
    case Name::Linear: return {};
    case Name::EaseIn: return {0.42, 0, 1, 1};
    case Name::EaseOut: return {0, 0, 0.58, 1};
    case Name::EaseInEaseOut: return {0.42, 0, 0.58, 1};
    case Name::Default: return {0.25, 0.1, 0.25, 1};
    }
    return {};
}

TimingFunction TimingFunction::quadraticEaseInEaseOut()
{
    TimingFunction f;
    f.curve_ = [](double t) {
        if (t <= 0)
            return 0.0;
        if (t >= 1)
            return 1.0;
        return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    };
    return f;
}

TimingFunction TimingFunction::dampedSpring(double dampingRatio, double initialVelocity, double duration)
{
    TimingFunction f;
    // The floor keeps the division by zeta below finite.
    const double zeta = std::max(dampingRatio, 0.01);
    const double length = duration > 0 ? duration : 1;
    // The stiffness is chosen so the motion's envelope has shrunk below a thousandth of the change
    // when the duration ends; the curve is expressed over normalised time (0..1).
    const double omega = zeta < 1 ? std::log(1000.0) / zeta : 9.24;
    const double v0 = -initialVelocity * length; // displacement x = p - 1 starts at -1
    f.curve_ = [zeta, omega, v0](double t) {
        // The formula still leaves a small remainder here, so the end is pinned to exactly 1.
        if (t >= 1)
            return 1.0;
        double x;
        if (zeta < 1) {
            const double wd = omega * std::sqrt(1 - zeta * zeta);
            const double a = -1.0;
            const double b = (v0 + zeta * omega * a) / wd;
            x = std::exp(-zeta * omega * t) * (a * std::cos(wd * t) + b * std::sin(wd * t));
        } else {
            // Critically damped (over-damped ratios are treated as critical: no overshoot either way).
            const double a = -1.0;
            const double b = v0 + omega * a;
            x = (a + b * t) * std::exp(-omega * t);
        }
        return 1 + x;
    };
    return f;
}

double TimingFunction::valueAt(double t) const
{
    if (curve_)
        return curve_(t);
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // With both points on the diagonal, x(s) and y(s) are the same polynomial, so the answer is t
    // itself.
    if (c1x_ == c1y_ && c2x_ == c2y_)
        return t;
    // Solve x(s) = t: Newton steps from a good guess, bisection when the slope is flat.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(c1x_, c2x_, s) - t;
        if (std::abs(err) < 1e-7)
            return bezier(c1y_, c2y_, s);
        const double slope = bezierSlope(c1x_, c2x_, s);
        if (std::abs(slope) < 1e-6)
            break;
        s -= err / slope;
        if (s < 0 || s > 1)
            break;
    }
    // Newton may have left 0..1 or run out of steps, so the search starts afresh from a bracket
    // that holds the answer, as x(0) = 0 and x(1) = 1. With EaseIn, t = 0.6575 leads to s = 0.5,
    // where y is 0.5.
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(c1x_, c2x_, s);
        if (std::abs(x - t) < 1e-9)
            break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(c1y_, c2y_, s);
}

QPointF TimingFunction::controlPoint(int index) const
{
    return index == 1 ? QPointF(c1x_, c1y_) : index == 2 ? QPointF(c2x_, c2y_) : index == 3 ? QPointF(1, 1) : QPointF(0, 0);
}

bool TimingFunction::operator==(const TimingFunction &other) const
{
    // A std::function cannot be compared by content, so an object with curve_ set equals nothing,
    // not even its own copy.
    return !curve_ && !other.curve_ && c1x_ == other.c1x_ && c1y_ == other.c1y_ && c2x_ == other.c2x_ && c2y_ == other.c2y_;
}

} // namespace kit
