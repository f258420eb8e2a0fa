#pragma once

#include "kit/animation/TimingFunction.h"

#include <QObject>
#include <functional>
#include <memory>

namespace kit {

class DisplayLink;

// A number moved from one value to another over a duration with a timing curve, one step per
// display frame, for what the layer animations cannot draw (a ring's arc, a slider's value). The
// step hears every value, the last one exactly `to`; `done` runs after it. Cancelling (or the
// owner's or the tween's destruction) stops it without `done`. Main thread only.
class ValueTween
{
public:
    using Step = std::function<void(double value)>;
    using Done = std::function<void()>;

    ValueTween(double from, double to, double duration, double delay, const TimingFunction &timing, Step step, Done done = {},
               const QObject *owner = nullptr);
    ~ValueTween();
    ValueTween(const ValueTween &) = delete;
    ValueTween &operator=(const ValueTween &) = delete;

    double to() const { return to_; }
    bool isRunning() const;
    void cancel();

private:
    void frame();

    double from_;
    double to_;
    double start_;
    double duration_;
    TimingFunction timing_;
    Step step_;
    Done done_;
    std::shared_ptr<DisplayLink> link_;
};

} // namespace kit
