/*
 * Turns time on the shared clock into eased progress, one step per display link frame.
 */
#include "kit/Tween.h"

#include "kit/Clock.h"

#include <algorithm>
#include <cmath>

namespace kit {

double Tween::easeInOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Two cubic halves that meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

std::shared_ptr<DisplayLink> Tween::run(double duration, Step step, std::function<void()> done, const QObject *owner)
{
    const double start = Clock::shared().now();
    return DisplayLink::make([=](DisplayLink &link) {
        const double t = duration > 0 ? (Clock::shared().now() - start) / duration : 1.0;
        if (t >= 1.0) {
            // The link stops before the callbacks, and step gets exactly 1 however late the frame
            // is.
            link.invalidate();
            step(1.0);
            if (done)
                done();
            return;
        }
        step(easeInOut(t));
    }, owner);
}

} // namespace kit
