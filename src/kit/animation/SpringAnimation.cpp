/*
 * Works out a damped spring's motion in closed form, so the position at a given moment needs no
 * stepping through earlier ones. Each frame feeds its time in seconds straight into the formula
 * and passes the resulting progress, which may exceed 1, on to valueAt and write.
 */
#include "kit/animation/SpringAnimation.h"

#include <cmath>

namespace kit {

double SpringAnimation::positionAt(double t) const
{
    const double m = mass_ > 0 ? mass_ : 1;
    const double omega = std::sqrt(std::max(stiffness_, 1e-9) / m);
    const double zeta = damping_ / (2 * std::sqrt(std::max(stiffness_, 1e-9) * m));
    const double a = -1; // displacement from rest at the start
    const double v0 = initialVelocity_;
    double x;
    // The constants in each branch follow from the start conditions x(0) = -1 and x'(0) = v0. The
    // default mass, stiffness and damping give omega 10 and zeta 0.5, so they take this swinging
    // branch.
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double b = (v0 + zeta * omega * a) / wd;
        x = std::exp(-zeta * omega * t) * (a * std::cos(wd * t) + b * std::sin(wd * t));
    } else if (zeta == 1) {
        x = (a + (v0 + omega * a) * t) * std::exp(-omega * t);
    } else {
        const double root = std::sqrt(zeta * zeta - 1);
        const double r1 = -omega * (zeta - root), r2 = -omega * (zeta + root);
        const double c2 = (v0 - r1 * a) / (r2 - r1);
        const double c1 = a - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }
    return 1 + x;
}

double SpringAnimation::settlingDuration() const
{
    // Walk back from a long horizon to the last frame that is still visibly away from rest.
    constexpr double step = 1.0 / 60;
    constexpr double horizon = 60;
    // A swinging spring crosses rest on its way, so a search from the start would stop at the
    // first crossing.
    for (double t = horizon; t > 0; t -= step)
        if (std::abs(positionAt(t) - 1) > 1e-3)
            return std::min(horizon, t + step);
    return 0;
}

void SpringAnimation::apply(LayerState &state, const LayerState &model, double time) const
{
    write(state, valueAt(model, positionAt(time)));
}

} // namespace kit
