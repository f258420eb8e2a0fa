/*
 * Works out both ends of an animation from whichever of from, to and by are set, then interpolates
 * and writes the result; resolve has to run before apply for a missing start to use the presented
 * value.
 */
#include "kit/animation/BasicAnimation.h"

namespace kit {

void BasicAnimation::resolve(const LayerState &presented)
{
    if (parsedKeyPath())
        presented_ = parsedKeyPath()->read(presented);
}

QVariant BasicAnimation::valueAt(const LayerState &model, double progress) const
{
    if (!parsedKeyPath())
        return {};
    const QVariant modelValue = parsedKeyPath()->read(model);
    QVariant from = from_, to = to_;
    // With both ends given, by is ignored.
    if (from.isValid() && to.isValid()) {
    } else if (from.isValid()) {
        to = by_.isValid() ? LayerValues::add(from, by_) : modelValue;
    } else if (to.isValid()) {
        // `by` before the end: extrapolating one step back from to + by gives to - by for every type.
        from = by_.isValid() ? LayerValues::interpolate(to, LayerValues::add(to, by_), -1) : presented_;
    } else {
        // With by alone, a start of 10 and a by of 3 end at 13.
        from = presented_.isValid() ? presented_ : modelValue;
        to = by_.isValid() ? LayerValues::add(from, by_) : modelValue;
    }
    return LayerValues::interpolate(from, to, progress);
}

void BasicAnimation::apply(LayerState &state, const LayerState &model, double time) const
{
    write(state, valueAt(model, easedProgress(time)));
}

} // namespace kit
