#pragma once

#include <QObject>
#include <functional>

namespace kit::detail {

// Drives a built-in screen transition on the display link: step(t) gets the eased progress (0 to 1,
// ease in and out) every frame from now until `duration` has passed, then done() runs once. Nothing
// runs after `owner` (when given) is destroyed.
void runProgress(double duration, std::function<void(double)> step, std::function<void()> done,
                 const QObject *owner = nullptr);

} // namespace kit::detail
