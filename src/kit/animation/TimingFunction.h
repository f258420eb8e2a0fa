#pragma once

#include <QPointF>
#include <functional>

namespace kit {

// Maps an animation's linear progress (0..1) to eased progress: the named curves, any cubic
// Bézier between (0,0) and (1,1), or the damped spring the view animations use.
class TimingFunction
{
public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

    // Linear.
    TimingFunction();
    // A cubic Bézier from (0,0) to (1,1) with the two control points (x in 0..1).
    TimingFunction(double c1x, double c1y, double c2x, double c2y);
    static TimingFunction named(Name name);
    // The view animations' spring: a damped harmonic oscillator that starts with
    // `initialVelocity` (distances per second, relative to the whole change) and has come to rest
    // when `duration` ends. Ratios below 1 overshoot and oscillate; 1 and above do not.
    static TimingFunction dampedSpring(double dampingRatio, double initialVelocity, double duration);
    // Two parabolas meeting at the middle: 2t² over the first half, 1 - 2(1 - t)² over the second.
    static TimingFunction quadraticEaseInEaseOut();

    double valueAt(double progress) const;
    // Control points 1 and 2 (for a spring, the linear ones).
    QPointF controlPoint(int index) const;

    bool operator==(const TimingFunction &other) const;

private:
    double c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
    std::function<double(double)> curve_;
};

} // namespace kit
