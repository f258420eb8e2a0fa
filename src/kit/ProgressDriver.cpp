/*
 * Runs a timed transition by turning the display link's timestamps into eased progress since the
 * start.
 */
#include "kit/ProgressDriver.h"

#include "kit/Clock.h"
#include "kit/DisplayLink.h"

#include <QEasingCurve>
#include <algorithm>

namespace kit::detail {

void runProgress(double duration, std::function<void(double)> step, std::function<void()> done, const QObject *owner)
{
    const double start = Clock::shared().now();
    // Puts the starting state in place at once, without waiting for the first frame.
    step(0);
    DisplayLink::make([start, duration, step = std::move(step), done = std::move(done)](DisplayLink &link) {
        // A duration of zero or less completes on the first frame and avoids the division.
        const double t = duration <= 0 ? 1.0 : std::min(1.0, (link.timestamp() - start) / duration);
        step(QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t));
        if (t >= 1) {
            link.invalidate();
            if (done)
                done();
        }
    }, owner);
}

} // namespace kit::detail
