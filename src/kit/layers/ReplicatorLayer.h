#pragma once

#include "kit/layers/Layer.h"

namespace kit {

// A layer that draws its sublayers several times, each copy moved by the instance transform
// (about the anchor point) from the previous one; replicators may nest.
class ReplicatorLayer : public Layer
{
    Q_OBJECT
public:
    using Layer::Layer;

    int instanceCount() const { return instanceCount_; }
    void setInstanceCount(int count);
    // Seconds each copy's animations lag behind the previous copy's (read by the animation engine).
    double instanceDelay() const { return instanceDelay_; }
    void setInstanceDelay(double delay) { instanceDelay_ = delay; }
    QTransform instanceTransform() const { return model().instanceTransform; }
    void setInstanceTransform(const QTransform &transform) { assign(LayerKey::InstanceTransform, &LayerState::instanceTransform, transform); }
    // Added to the opacity of each copy after the first (negative values fade the trail).
    double instanceAlphaOffset() const { return alphaOffset_; }
    void setInstanceAlphaOffset(double offset);

protected:
    QRectF contentExtent(const LayerState &state) const override;
    bool drawsSublayers() const override { return true; }

private:
    int instanceCount_ = 1;
    double instanceDelay_ = 0;
    double alphaOffset_ = 0;
};

} // namespace kit
