#pragma once

#include "kit/animation/BasicAnimation.h"

namespace kit {

// A basic animation that moves like a mass on a damped spring: it may overshoot the end value and
// swing back. The motion follows the physics in seconds; set the duration to settlingDuration()
// to see it come to rest (a shorter duration cuts it off).
class SpringAnimation : public BasicAnimation
{
public:
    static std::shared_ptr<SpringAnimation> make(const QString &keyPath) { return std::shared_ptr<SpringAnimation>(new SpringAnimation(keyPath)); }
    std::shared_ptr<Animation> copy() const override { return std::shared_ptr<SpringAnimation>(new SpringAnimation(*this)); }

    double mass() const { return mass_; }
    void setMass(double mass) { mass_ = mass; }
    double stiffness() const { return stiffness_; }
    void setStiffness(double stiffness) { stiffness_ = stiffness; }
    double damping() const { return damping_; }
    void setDamping(double damping) { damping_ = damping; }
    // Changes per second at the start, relative to the whole change (1: the full distance per second).
    double initialVelocity() const { return initialVelocity_; }
    void setInitialVelocity(double velocity) { initialVelocity_ = velocity; }
    // Seconds until the motion stays within a thousandth of the change from the end.
    double settlingDuration() const;
    // Progress (0 at the start, 1 at rest; may overshoot) after `seconds`.
    double positionAt(double seconds) const;

    void apply(LayerState &state, const LayerState &model, double time) const override;

private:
    SpringAnimation(const QString &keyPath) : BasicAnimation(keyPath) {}
    SpringAnimation(const SpringAnimation &) = default;

    double mass_ = 1;
    double stiffness_ = 100;
    double damping_ = 10;
    double initialVelocity_ = 0;
};

} // namespace kit
