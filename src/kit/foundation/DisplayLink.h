#pragma once

#include "kit/foundation/Clock.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace kit {

// A per-frame callback at the display's rate (60 Hz on the kit clock). Frames fall on one shared
// grid of the clock (frame n at n/60 s), so every active link sees the same timestamp in a frame;
// while no link is active nothing is scheduled at all. Main thread only.
class DisplayLink : public std::enable_shared_from_this<DisplayLink>
{
public:
    using Callback = std::function<void(DisplayLink &)>;
    static constexpr double framesPerSecond = 60.0;

    // A link that calls fn once per frame from the next frame on, until invalidated. With an owner,
    // it stops for good when the owner is destroyed. The frame driver keeps an active link alive.
    static std::shared_ptr<DisplayLink> make(Callback fn, const QObject *owner = nullptr);

    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    void invalidate();
    bool isValid() const;

    // Clock time of the frame being delivered, and of the next one.
    double timestamp() const { return timestamp_; }
    double targetTimestamp() const { return timestamp_ + duration(); }
    double duration() const { return 1.0 / framesPerSecond; }

    // Links currently registered with the frame driver (tests: nothing ticks when this is 0).
    static int activeCount();

private:
    DisplayLink(Callback fn, const QObject *owner);
    friend class FrameDriver;

    Callback fn_;
    QPointer<const QObject> owner_;
    bool hasOwner_;
    bool paused_ = false;
    bool valid_ = true;
    double timestamp_ = 0;
};

} // namespace kit
