/*
 * Plays a group by forwarding copy, apply and resolve to its children, which write in list order
 * to one shared state.
 */
#include "kit/animation/AnimationGroup.h"

#include "kit/animation/PropertyAnimation.h"

namespace kit {

std::shared_ptr<Animation> AnimationGroup::copy() const
{
    auto group = std::shared_ptr<AnimationGroup>(new AnimationGroup(*this));
    // The copy constructor shared the children; the new group needs its own.
    for (auto &child : group->animations_)
        child = child->copy();
    return group;
}

void AnimationGroup::apply(LayerState &state, const LayerState &model, double time) const
{
    // A child with no simple time at this moment leaves the state alone.
    for (const auto &child : animations_)
        if (auto t = child->simpleTime(time))
            child->apply(state, model, *t);
}

void AnimationGroup::resolve(const LayerState &presented)
{
    for (const auto &child : animations_) {
        if (auto *property = dynamic_cast<PropertyAnimation *>(child.get()))
            property->resolve(presented);
        else if (auto *group = dynamic_cast<AnimationGroup *>(child.get()))
            group->resolve(presented);
    }
}

} // namespace kit
