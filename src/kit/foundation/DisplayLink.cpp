#include "kit/foundation/DisplayLink.h"

#include "kit/foundation/MainThread.h"

#include <cmath>
#include <vector>

namespace kit {

// Schedules one clock entry per frame while any link is registered, and delivers the frame to
// every registered link in registration order.
class FrameDriver
{
public:
    static FrameDriver &shared()
    {
        static FrameDriver driver;
        return driver;
    }

    void add(const std::shared_ptr<DisplayLink> &link)
    {
        dropIfClockWasReset();
        links_.push_back(link);
        ensureScheduled();
    }

    void remove(const DisplayLink *link)
    {
        std::erase_if(links_, [link](const auto &l) { return l.get() == link; });
        if (links_.empty() && token_) {
            Clock::shared().cancel(token_);
            token_ = 0;
        }
    }

    int count()
    {
        dropIfClockWasReset();
        return int(links_.size());
    }

private:
    // Registered links always have a frame scheduled, except while one is delivered. A new virtual
    // clock drops that entry; the links of the earlier clock are then forgotten with it.
    void dropIfClockWasReset()
    {
        if (!links_.empty() && !delivering_ && !(token_ && Clock::shared().isScheduled(token_))) {
            links_.clear();
            token_ = 0;
        }
    }

    void ensureScheduled()
    {
        auto &clock = Clock::shared();
        if (token_ && clock.isScheduled(token_))
            return;
        const double now = clock.now();
        // The next grid point strictly after now (the small slack keeps a frame that is due exactly
        // now from being scheduled twice).
        frame_ = std::floor(now * DisplayLink::framesPerSecond + 1e-6) + 1;
        token_ = clock.schedule(frame_ / DisplayLink::framesPerSecond - now, [this] { tick(); });
    }

    void tick()
    {
        token_ = 0;
        const double timestamp = frame_ / DisplayLink::framesPerSecond;
        delivering_ = true;
        const auto links = links_; // links may be added or invalidated by a callback
        for (const auto &link : links) {
            if (link->hasOwner_ && link->owner_.isNull())
                link->invalidate();
            if (!link->valid_ || link->paused_)
                continue;
            link->timestamp_ = timestamp;
            link->fn_(*link);
        }
        delivering_ = false;
        if (!links_.empty())
            ensureScheduled();
    }

    std::vector<std::shared_ptr<DisplayLink>> links_;
    Clock::Token token_ = 0;
    double frame_ = 0;
    bool delivering_ = false;
};

DisplayLink::DisplayLink(Callback fn, const QObject *owner)
    : fn_(std::move(fn))
    , owner_(owner)
    , hasOwner_(owner != nullptr)
{
}

std::shared_ptr<DisplayLink> DisplayLink::make(Callback fn, const QObject *owner)
{
    KIT_CHECK_MAIN_THREAD();
    std::shared_ptr<DisplayLink> link(new DisplayLink(std::move(fn), owner));
    FrameDriver::shared().add(link);
    return link;
}

void DisplayLink::setPaused(bool paused)
{
    KIT_CHECK_MAIN_THREAD();
    // A paused link leaves the driver so an idle app schedules no frames.
    if (!valid_ || paused_ == paused)
        return;
    paused_ = paused;
    auto keep = shared_from_this(); // the driver may hold the last reference
    if (paused)
        FrameDriver::shared().remove(this);
    else
        FrameDriver::shared().add(keep);
}

void DisplayLink::invalidate()
{
    KIT_CHECK_MAIN_THREAD();
    if (!valid_)
        return;
    valid_ = false;
    auto keep = shared_from_this(); // the driver may hold the last reference
    FrameDriver::shared().remove(this);
}

bool DisplayLink::isValid() const { return valid_ && !(hasOwner_ && owner_.isNull()); }

int DisplayLink::activeCount() { return FrameDriver::shared().count(); }

} // namespace kit
