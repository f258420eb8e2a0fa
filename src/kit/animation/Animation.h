#pragma once

#include "kit/layers/LayerState.h"
#include "kit/animation/TimingFunction.h"

#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace kit {

class AnimationDelegate;
class Layer;

// What a layer animation shows outside its active time.
enum class FillMode { Removed, Forwards, Backwards, Both };

// A layer animation's timing (duration, begin time, speed, repeats, fill) and its delegate; the
// concrete kinds say what it changes. Layers take a copy when it is added (layer->addAnimation), so
// one configured animation can be added to many layers.
class Animation
{
public:
    static constexpr double repeatForever = std::numeric_limits<double>::infinity();
    // The duration used when none is set.
    static constexpr double defaultDuration = 0.25;

    virtual ~Animation();
    virtual std::shared_ptr<Animation> copy() const = 0;

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Seconds after the moment it is added (or, in a group, after the group's start).
    double beginTime() const { return beginTime_; }
    void setBeginTime(double seconds) { beginTime_ = seconds; }
    // Where in its own time it starts: the animation runs its full length from there, wrapping round.
    double timeOffset() const { return timeOffset_; }
    void setTimeOffset(double seconds) { timeOffset_ = seconds; }
    // Time runs this much faster than its parent's; 0 holds it still at its time offset.
    double speed() const { return speed_; }
    void setSpeed(double speed) { speed_ = speed; }
    // Cycles to play (fractions allowed; repeatForever never ends). 0 means once.
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double count) { repeatCount_ = count; }
    // Alternatively, seconds to keep repeating for.
    double repeatDuration() const { return repeatDuration_; }
    void setRepeatDuration(double seconds) { repeatDuration_ = seconds; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    // When false, a finished animation stays on the layer (with a forwards fill it holds its end).
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
    std::optional<TimingFunction> timingFunction() const { return timing_; }
    void setTimingFunction(const TimingFunction &function) { timing_ = function; }

    AnimationDelegate *delegate() const;
    void setDelegate(AnimationDelegate *delegate);
    // Callback forms of the delegate, for code without a delegate object.
    void setDidStart(std::function<void(Animation &)> fn) { didStart_ = std::move(fn); }
    void setDidStop(std::function<void(Animation &, bool finished)> fn) { didStop_ = std::move(fn); }

    // Values the caller attaches to tell its animations apart in a delegate.
    QVariant value(const QString &key) const { return values_.value(key); }
    void setValue(const QVariant &value, const QString &key) { values_.insert(key, value); }

    // --- Timing, as the engine and groups evaluate it. ---
    double effectiveDuration() const { return duration_ > 0 ? duration_ : defaultDuration; }
    // Seconds of the parent's time (at speed 1) from begin to the end of the last repeat.
    double activeDuration() const;
    // The time within one cycle (0..duration) at `parentTime` (seconds since the parent's start),
    // or nothing where the animation shows nothing (before its begin or after its end, without fill).
    std::optional<double> simpleTime(double parentTime) const;
    // Whether the animation has run its course at `parentTime` (speed 0 never does).
    bool hasEnded(double parentTime) const;
    // Writes this animation's values at simple time `time` into `state`; `model` is the layer's
    // model (additive animations add to it).
    virtual void apply(LayerState &state, const LayerState &model, double time) const = 0;

    // Internal: view animations without user interaction make their view ignore touches.
    bool blocksInteraction = false;

    // Internal: the engine's own notification (view animation completions), after the delegate;
    // `layerGone` when the layer was destroyed rather than the animation removed.
    std::function<void(bool finished, bool layerGone)> onStopInternal;
    void notifyStart();
    void notifyStop(bool finished, bool layerGone = false);

    // Internal: animations that draw over their layer (transitions) keep their own overlay layers.
    virtual void attach(Layer &layer) { (void)layer; }
    virtual void update(Layer &layer, std::optional<double> time) { (void)layer, (void)time; }
    virtual void detach(Layer &layer) { (void)layer; }

protected:
    Animation() = default;
    Animation(const Animation &) = default;
    // Eased progress 0..1 for a simple time.
    double easedProgress(double time) const;

private:
    double duration_ = 0;
    double beginTime_ = 0;
    double timeOffset_ = 0;
    double speed_ = 1;
    double repeatCount_ = 0;
    double repeatDuration_ = 0;
    bool autoreverses_ = false;
    FillMode fillMode_ = FillMode::Removed;
    bool removedOnCompletion_ = true;
    std::optional<TimingFunction> timing_;
    AnimationDelegate *delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    std::function<void(Animation &)> didStart_;
    std::function<void(Animation &, bool)> didStop_;
    QVariantMap values_;
};

} // namespace kit
