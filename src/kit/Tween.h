#pragma once

#include "kit/DisplayLink.h"

#include <functional>
#include <memory>

namespace kit {

// A small frame-by-frame interpolation on the display link for the controls' own motions (a switch
// thumb sliding, table rows moving); it eases in and out and reports progress 0..1 each frame.
class Tween
{
public:
    using Step = std::function<void(double progress)>;

    // Calls step(progress) every frame for `duration` seconds (the last call with 1), then done.
    // Invalidate the returned link to stop early (done is then not called).
    static std::shared_ptr<DisplayLink> run(double duration, Step step, std::function<void()> done,
                                            const QObject *owner);
    static double easeInOut(double t);
};

} // namespace kit
