/*
 * Draws a pulse by animating one disc and letting the replicator repeat it with a time lag. Each
 * setter stores its value and calls restart(), which rebuilds the disc and its animations from the
 * stored fields. The instance transform is not touched here, so the copies differ in time rather
 * than place.
 */
#include "kit/layers/PulsingHaloLayer.h"

#include "kit/animation/AnimationGroup.h"
#include "kit/animation/BasicAnimation.h"
#include "kit/animation/KeyframeAnimation.h"

namespace kit {

PulsingHaloLayer::PulsingHaloLayer(int haloCount, QObject *parent) : ReplicatorLayer(parent), halo_(new Layer)
{
    // Must come before restart(), which divides the duration by the instance count; at least one
    // instance keeps that division valid.
    setInstanceCount(std::max(1, haloCount));
    addSublayer(halo_);
    restart();
}

void PulsingHaloLayer::setRadius(double radius)
{
    radius_ = radius;
    restart();
}

void PulsingHaloLayer::setFromValueForRadius(double share)
{
    fromRadius_ = std::clamp(share, 0.0, 1.0);
    restart();
}

void PulsingHaloLayer::setFromValueForAlpha(double alpha)
{
    fromAlpha_ = alpha;
    restart();
}

void PulsingHaloLayer::setKeyTimeForHalfOpacity(double keyTime)
{
    // The clamp keeps the key times {0, keyTimeHalf_, 1} in ascending order.
    keyTimeHalf_ = std::clamp(keyTime, 0.0, 1.0);
    restart();
}

void PulsingHaloLayer::setAnimationDuration(double seconds)
{
    duration_ = seconds;
    restart();
}

void PulsingHaloLayer::setHaloColor(const QColor &colour)
{
    colour_ = colour;
    restart();
}

// The halo is a disc centred on this layer's position; every setting starts the pulse afresh.
void PulsingHaloLayer::restart()
{
    halo_->setBounds(QRectF(0, 0, 2 * radius_, 2 * radius_));
    halo_->setPosition(QPointF(0, 0));
    halo_->setCornerRadius(radius_);
    halo_->setBackgroundColor(colour_);
    // The model stays transparent, so the disc shows only while the fade animation overrides its
    // opacity.
    halo_->setOpacity(0);
    // Spreads the copies evenly over one cycle: 3 seconds and 3 halos give a lag of 1 second.
    setInstanceDelay(duration_ / instanceCount());

    auto grow = BasicAnimation::make(QStringLiteral("transform.scale"));
    grow->setFromValue(fromRadius_);
    grow->setToValue(1.0);
    grow->setDuration(duration_);
    auto fade = KeyframeAnimation::make(QStringLiteral("opacity"));
    fade->setValues({fromAlpha_, fromAlpha_ / 2, 0.0});
    // With the defaults, opacity goes from 0.45 to 0.225 at 0.2 of the 3 seconds (0.6 s), then to
    // 0 at the end.
    fade->setKeyTimes({0, keyTimeHalf_, 1});
    fade->setDuration(duration_);
    auto pulse = AnimationGroup::make();
    pulse->setAnimations({grow, fade});
    pulse->setDuration(duration_);
    pulse->setRepeatCount(Animation::repeatForever);
    halo_->addAnimation(pulse, QStringLiteral("pulse"));
}

} // namespace kit
