#pragma once

#include "kit/layers/ReplicatorLayer.h"

namespace kit {

// A circle that keeps growing from its centre while it fades out: a pulse around a control. Set
// it by radius, start alpha, the point of the cycle where it is at half that alpha, the length
// of a pulse and its colour; more than one halo pulses staggered over the cycle. Its position is
// the pulse's centre. The pulse runs from creation (endlessly) until the layer is destroyed.
class PulsingHaloLayer : public ReplicatorLayer
{
    Q_OBJECT
public:
    explicit PulsingHaloLayer(int haloCount = 1, QObject *parent = nullptr);

    int haloCount() const { return instanceCount(); }
    double radius() const { return radius_; }
    void setRadius(double radius);
    // The share of the radius each pulse starts from (0: a point).
    double fromValueForRadius() const { return fromRadius_; }
    void setFromValueForRadius(double share);
    // The opacity each pulse starts at.
    double fromValueForAlpha() const { return fromAlpha_; }
    void setFromValueForAlpha(double alpha);
    // The fraction of a pulse (0..1) at which the halo has faded to half its start alpha.
    double keyTimeForHalfOpacity() const { return keyTimeHalf_; }
    void setKeyTimeForHalfOpacity(double keyTime);
    // Seconds one pulse takes to grow and fade.
    double animationDuration() const { return duration_; }
    void setAnimationDuration(double seconds);
    QColor haloColor() const { return colour_; }
    void setHaloColor(const QColor &colour);

    // The circle that every copy draws.
    Layer *halo() const { return halo_; }

private:
    void restart();

    Layer *halo_;
    double radius_ = 60;
    double fromRadius_ = 0;
    double fromAlpha_ = 0.45;
    double keyTimeHalf_ = 0.2;
    double duration_ = 3;
    QColor colour_{0, 117, 255};
};

} // namespace kit
