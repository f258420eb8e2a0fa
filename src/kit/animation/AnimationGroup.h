#pragma once

#include "kit/animation/Animation.h"

#include <vector>

namespace kit {

// Runs several animations on one timeline: each child's begin time counts from the group's start,
// and children are cut off where the group's duration ends (a longer group holds the children's fills).
class AnimationGroup : public Animation
{
public:
    static std::shared_ptr<AnimationGroup> make() { return std::shared_ptr<AnimationGroup>(new AnimationGroup); }
    std::shared_ptr<Animation> copy() const override;

    const std::vector<std::shared_ptr<Animation>> &animations() const { return animations_; }
    void setAnimations(std::vector<std::shared_ptr<Animation>> animations) { animations_ = std::move(animations); }

    void apply(LayerState &state, const LayerState &model, double time) const override;
    // Lets the property animations inside take their starting values.
    void resolve(const LayerState &presented);

private:
    AnimationGroup() = default;
    std::vector<std::shared_ptr<Animation>> animations_;
};

} // namespace kit
