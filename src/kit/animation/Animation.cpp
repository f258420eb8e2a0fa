/*
 * Turns a parent's time into a position within one animation cycle, decides when the animation is
 * over, and passes start and stop on to its listeners. simpleTime and hasEnded share
 * activeDuration and one tolerance, so at a positive speed both see the end at the same moment.
 */
#include "kit/animation/Animation.h"

#include "kit/animation/AnimationDelegate.h"

#include <QObject>
#include <cmath>

namespace kit {

namespace {
// Times computed from sums of durations carry rounding; an end this close counts as reached.
constexpr double kEpsilon = 1e-9;
} // namespace

Animation::~Animation() = default;

AnimationDelegate *Animation::delegate() const
{
    // Only a delegate that is also a QObject can be seen to have died; its raw pointer is then
    // withheld.
    if (delegateIsObject_ && delegateObject_.isNull())
        return nullptr;
    return delegate_;
}

void Animation::setDelegate(AnimationDelegate *delegate)
{
    delegate_ = delegate;
    auto *object = dynamic_cast<QObject *>(delegate);
    delegateIsObject_ = object != nullptr;
    delegateObject_ = object;
}

double Animation::activeDuration() const
{
    // Duration 0.5 with autoreverse and a repeat count of 3 gives 3 * 1.0 = 3 seconds. A repeat
    // duration wins over the count.
    const double cycle = effectiveDuration() * (autoreverses_ ? 2 : 1);
    if (repeatDuration_ > 0)
        return repeatDuration_;
    if (repeatCount_ > 0)
        return repeatCount_ * cycle;
    return cycle;
}

std::optional<double> Animation::simpleTime(double parentTime) const
{
    const double d = effectiveDuration();
    const double cycle = d * (autoreverses_ ? 2 : 1);
    // Folds a time into one cycle. With d = 1 and autoreverse, 1.5 gives 2 - 1.5 = 0.5 on the way
    // back. The exact end would wrap to 0, so atEnd yields d, or 0 when the last leg ran
    // backwards.
    const auto within = [&](double x, bool atEnd) {
        if (x < 0)
            x = 0;
        double pos = std::fmod(x, cycle);
        if (atEnd && x > 0 && (pos < kEpsilon || cycle - pos < kEpsilon))
            return autoreverses_ ? 0.0 : d; // a whole number of cycles: the end of the last one
        if (cycle - pos < kEpsilon)
            pos = 0;
        return autoreverses_ && pos > d ? 2 * d - pos : pos;
    };
    const double t = (parentTime - beginTime_) * speed_;
    const double total = activeDuration();
    if (t < -kEpsilon) {
        if (fillMode_ == FillMode::Backwards || fillMode_ == FillMode::Both)
            return within(timeOffset_, false);
        return std::nullopt;
    }
    // An endless total is never reached, so infinity does not get into the fmod above.
    if (t >= total - kEpsilon) {
        if (fillMode_ == FillMode::Forwards || fillMode_ == FillMode::Both)
            return within(total + timeOffset_, true);
        return std::nullopt;
    }
    return within(t + timeOffset_, false);
}

bool Animation::hasEnded(double parentTime) const
{
    if (speed_ <= 0)
        return false;
    return (parentTime - beginTime_) * speed_ >= activeDuration() - kEpsilon;
}

double Animation::easedProgress(double time) const
{
    const double progress = std::clamp(time / effectiveDuration(), 0.0, 1.0);
    return timing_ ? timing_->valueAt(progress) : progress;
}

void Animation::notifyStart()
{
    if (AnimationDelegate *d = delegate())
        d->animationDidStart(*this);
    if (didStart_)
        didStart_(*this);
}

void Animation::notifyStop(bool finished, bool layerGone)
{
    if (AnimationDelegate *d = delegate())
        d->animationDidStop(*this, finished);
    if (didStop_)
        didStop_(*this, finished);
    if (onStopInternal)
        onStopInternal(finished, layerGone);
}

} // namespace kit
