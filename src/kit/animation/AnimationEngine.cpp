/*
 * Drives layer animations against a media time derived from the clock, which can be slowed down.
 * Adding or removing an animation, or changing a model value, recomputes the layer's presentation
 * at once. From then on tick, called by the display link and by a clock entry set for the nearest
 * end, marks starts and ends, drops finished animations and notifies. After additions, removals
 * and ticks, scheduleNext decides whether the link and the clock entry are still needed. Natural
 * ends are announced at the end of the tick; stops caused by removal, replacement or a destroyed
 * layer go through the main queue.
 */
#include "kit/animation/AnimationEngine.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/DisplayLink.h"
#include "kit/foundation/MainThread.h"
#include "kit/layers/Layer.h"
#include "kit/animation/Animation.h"
#include "kit/animation/AnimationGroup.h"
#include "kit/animation/PropertyAnimation.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// While only held animations or endless ones remain, a far-off entry still marks the clock this
// engine scheduled on, so a restarted (virtual) clock is noticed.
constexpr double kFarAway = 1e6; // within what a real-time timer can wait (milliseconds in an int)
} // namespace

AnimationEngine &AnimationEngine::shared()
{
    static AnimationEngine engine;
    return engine;
}

AnimationEngine::AnimationEngine()
{
    Layer::setAnimationHook([this](Layer &layer, LayerKey key, const QVariant &before) { modelChanged(layer, key, before); });
    clockBase_ = Clock::shared().now();
}

void AnimationEngine::setJumpToEnd(bool jump) { shared().jumpToEnd_ = jump; }

bool AnimationEngine::jumpsToEnd() { return shared().jumpToEnd_; }

void AnimationEngine::setSlowDownFactor(double factor)
{
    auto &engine = shared();
    // Both bases move to the present before the factor changes, so media time carries on from its
    // current value instead of jumping. mediaBase_ must come first, because mediaTime() still
    // reads the old clockBase_ and slowDown_.
    engine.mediaBase_ = engine.mediaTime();
    engine.clockBase_ = Clock::shared().now();
    engine.slowDown_ = factor > 0 ? factor : 1;
    engine.scheduleNext();
}

double AnimationEngine::slowDownFactor() { return shared().slowDown_; }

double AnimationEngine::mediaTime() const
{
    return mediaBase_ + (Clock::shared().now() - clockBase_) / slowDown_;
}

double AnimationEngine::clockTimeOf(double media) const { return clockBase_ + (media - mediaBase_) * slowDown_; }

void AnimationEngine::checkClockReset()
{
    auto &clock = Clock::shared();
    // An entry this engine neither cancelled nor saw fire, yet missing from the clock, means the
    // clock was restarted. A clock reading earlier than clockBase_ means the same.
    const bool lostEntry = endToken_ && !ticking_ && !clock.isScheduled(endToken_);
    if (!lostEntry && clock.now() >= clockBase_)
        return;
    // A new clock (a new test's virtual time): what ran on the old one is forgotten, silently.
    for (auto &[layer, entry] : entries_) {
        for (auto &running : entry.list)
            running.animation->detach(*entry.layer);
        entry.layer->clearPresentation();
        QObject::disconnect(entry.destroyed);
    }
    entries_.clear();
    if (link_)
        link_->invalidate();
    link_.reset();
    endToken_ = 0;
    mediaBase_ = 0;
    clockBase_ = clock.now();
}

double AnimationEngine::parentTime(const Running &running, double now) const
{
    // A forced end is given the parent time of its own end, whatever the clock says: begin 1 and
    // active duration 3 at speed 2 give 1 + 1.5 = 2.5. An endless animation falls back to its
    // begin time.
    if (running.forcedEnd) {
        const auto &a = *running.animation;
        const double total = a.activeDuration() / (a.speed() > 0 ? a.speed() : 1);
        return a.beginTime() + (std::isfinite(total) ? total : 0);
    }
    return now - running.added;
}

void AnimationEngine::add(Layer &layer, std::shared_ptr<Animation> animation, const QString &key)
{
    KIT_CHECK_MAIN_THREAD();
    if (!animation)
        return;
    // Must come before the time and the entry are taken: a reset empties entries_ and puts media
    // time back to 0.
    checkClockReset();
    const double now = mediaTime();
    auto [it, inserted] = entries_.try_emplace(&layer);
    Entry &entry = it->second;
    if (inserted) {
        entry.layer = &layer;
        entry.destroyed = QObject::connect(&layer, &QObject::destroyed, [this, l = &layer] { layerDestroyed(l); });
    }
    // A null key replaces nothing, so unnamed animations pile up on the layer.
    if (!key.isNull()) {
        auto old = std::find_if(entry.list.begin(), entry.list.end(), [&](const Running &r) { return r.key == key; });
        if (old != entry.list.end()) {
            auto replaced = old->animation;
            // One that has ended but is still held by its fill was told of its stop already, and
            // must not hear a second one.
            const bool wasRunning = !old->ended;
            entry.list.erase(old);
            replaced->detach(layer);
            if (wasRunning)
                stopLater(replaced, &layer);
        }
    }
    // The presentation can still carry a replaced animation's last values, as nothing has been
    // evaluated since it left the list. Evaluating before this point would take them away from
    // resolve.
    if (auto *property = dynamic_cast<PropertyAnimation *>(animation.get()))
        property->resolve(layer.presentation());
    else if (auto *group = dynamic_cast<AnimationGroup *>(animation.get()))
        group->resolve(layer.presentation());
    animation->attach(layer);
    // The jump mode is stored with each animation, so switching it later does not change those
    // already added.
    entry.list.push_back(Running{key, animation, now, false, false, jumpToEnd_, ++added_});
    evaluate(entry, now);
    scheduleNext();
}

std::shared_ptr<Animation> AnimationEngine::animationForKey(const Layer &layer, const QString &key) const
{
    auto it = entries_.find(&layer);
    if (it == entries_.end() || key.isNull())
        return nullptr;
    for (const auto &r : it->second.list)
        if (r.key == key)
            return r.animation;
    return nullptr;
}

void AnimationEngine::remove(Layer &layer, const QString &key)
{
    KIT_CHECK_MAIN_THREAD();
    auto it = entries_.find(&layer);
    if (it == entries_.end())
        return;
    auto &list = it->second.list;
    auto found = std::find_if(list.begin(), list.end(), [&](const Running &r) { return r.key == key; });
    if (found == list.end())
        return;
    // Copied because erase invalidates the iterator, while the animation is still needed for
    // detach and the stop.
    Running removed = *found;
    list.erase(found);
    removed.animation->detach(layer);
    if (!removed.ended)
        stopLater(removed.animation, &layer);
    // With the list now empty this also clears the presentation, so it has to run before forget
    // drops the entry.
    evaluate(it->second, mediaTime());
    if (list.empty())
        forget(&layer);
    scheduleNext();
}

void AnimationEngine::removeAll(Layer &layer)
{
    KIT_CHECK_MAIN_THREAD();
    auto it = entries_.find(&layer);
    if (it == entries_.end())
        return;
    // Taken out of entries_ before the detach calls: should one of them change the layer's model,
    // modelChanged finds no entry and puts no animated values back.
    const auto list = std::move(it->second.list);
    forget(&layer);
    for (const auto &r : list) {
        r.animation->detach(layer);
        if (!r.ended)
            stopLater(r.animation, &layer);
    }
    layer.clearPresentation();
    scheduleNext();
}

QStringList AnimationEngine::keys(const Layer &layer) const
{
    QStringList keys;
    auto it = entries_.find(&layer);
    if (it != entries_.end())
        for (const auto &r : it->second.list)
            if (!r.key.isNull())
                keys.append(r.key);
    return keys;
}

bool AnimationEngine::hasAnimations(const Layer &layer) const { return entries_.count(&layer) > 0; }

bool AnimationEngine::blocksInteraction(const Layer &layer) const
{
    if (entries_.empty())
        return false;
    auto it = entries_.find(&layer);
    if (it == entries_.end())
        return false;
    return std::any_of(it->second.list.begin(), it->second.list.end(),
                       [](const Running &r) { return !r.ended && r.animation->blocksInteraction; });
}

int AnimationEngine::runningCount() const
{
    int count = 0;
    for (const auto &[layer, entry] : entries_)
        count += int(std::count_if(entry.list.begin(), entry.list.end(), [](const Running &r) { return !r.ended; }));
    return count;
}

void AnimationEngine::modelChanged(Layer &layer, LayerKey key, const QVariant &before)
{
    if (recorder_ && recorder_(layer, key, before))
        return;
    // The model wrote through to the presentation copy; put the animated values back over it.
    auto it = entries_.find(&layer);
    if (it != entries_.end())
        evaluate(it->second, mediaTime());
}

void AnimationEngine::layerDestroyed(Layer *layer)
{
    // The signal comes from the QObject destructor, when the Layer part is already gone. The
    // pointer therefore serves only as a map key here, and nothing is detached or cleared.
    auto it = entries_.find(layer);
    if (it == entries_.end())
        return;
    const auto list = std::move(it->second.list);
    entries_.erase(it);
    for (const auto &r : list)
        if (!r.ended)
            stopLater(r.animation, nullptr);
    scheduleNext();
}

void AnimationEngine::forget(const Layer *layer)
{
    auto it = entries_.find(layer);
    if (it == entries_.end())
        return;
    // Without this, a layer that is animated again would gain one more destroyed handler each
    // time.
    QObject::disconnect(it->second.destroyed);
    entries_.erase(it);
}

void AnimationEngine::stopLater(const std::shared_ptr<Animation> &animation, Layer *layer)
{
    // Told on the next turn: a layer whose animations were removed may be destroyed before then
    // (a view taken out and deleted in the same turn), which the stop must say.
    QPointer<Layer> alive(layer);
    // The captured shared pointer keeps the animation alive until it has been told.
    DispatchQueue::main().async([animation, alive] { animation->notifyStop(false, alive.isNull()); });
}

void AnimationEngine::evaluate(Entry &entry, double now)
{
    Layer &layer = *entry.layer;
    const LayerState &model = layer.model();
    // Each pass starts afresh from the model and applies the animations in list order, so a later
    // one works on what earlier ones wrote and nothing carries over between frames.
    LayerState state = model;
    bool any = false;
    for (auto &r : entry.list) {
        const auto time = r.animation->simpleTime(parentTime(r, now));
        r.animation->update(layer, time);
        // No time means not begun, or over without a fill. An ended animation with a forwards fill
        // still gets a time and keeps showing its end.
        if (!time)
            continue;
        r.animation->apply(state, model, *time);
        any = true;
    }
    if (any)
        layer.setPresentation(state);
    else
        layer.clearPresentation();
}

void AnimationEngine::tick()
{
    KIT_CHECK_MAIN_THREAD();
    checkClockReset();
    ticking_ = true;
    const double now = mediaTime();
    std::vector<std::pair<quint64, std::shared_ptr<Animation>>> started, stopped;
    // Entries are dropped after the loop, since erasing one from the map inside it would
    // invalidate the iterator in use.
    std::vector<Layer *> emptied;
    for (auto &[key, entry] : entries_) {
        bool changed = false;
        for (auto &r : entry.list) {
            if (r.ended)
                continue;
            const double t = parentTime(r, now);
            // Not exclusive with the end test below: an animation that begins and ends between two
            // frames is put in both lists in one tick.
            if (!r.started && (r.forcedEnd || t >= r.animation->beginTime() - 1e-9)) {
                r.started = true;
                started.emplace_back(r.order, r.animation);
            }
            if (r.forcedEnd || r.animation->hasEnded(t)) {
                r.ended = true;
                changed = true;
                stopped.emplace_back(r.order, r.animation);
            }
        }
        if (changed) {
            for (auto &r : entry.list)
                if (r.ended && r.animation->isRemovedOnCompletion())
                    r.animation->detach(*entry.layer);
            // Ended animations that stay on the layer keep their ended flag, so later ticks skip
            // them while evaluate still draws their fill.
            std::erase_if(entry.list, [](const Running &r) { return r.ended && r.animation->isRemovedOnCompletion(); });
        }
        evaluate(entry, now);
        if (entry.list.empty())
            emptied.push_back(entry.layer);
    }
    for (Layer *layer : emptied)
        forget(layer);
    ticking_ = false;
    // Delegates and completions run after every layer shows this frame; they may add animations.
    const auto byOrder = [](const auto &a, const auto &b) { return a.first < b.first; };
    std::sort(started.begin(), started.end(), byOrder);
    std::sort(stopped.begin(), stopped.end(), byOrder);
    // All starts go out before any stop, so an animation that did both in this frame hears them in
    // that order. The lists share ownership, so a callback may remove an animation that is still
    // waiting its turn.
    for (const auto &[order, a] : started)
        a->notifyStart();
    for (const auto &[order, a] : stopped)
        a->notifyStop(true);
    // Runs after the callbacks, so that animations they added or removed are counted.
    scheduleNext();
}

void AnimationEngine::scheduleNext()
{
    auto &clock = Clock::shared();
    // The nearest end may have moved, so the old entry is cancelled and at most one is ever
    // pending.
    if (endToken_) {
        clock.cancel(endToken_);
        endToken_ = 0;
    }
    double nextEnd = std::numeric_limits<double>::infinity();
    bool live = false;
    for (const auto &[key, entry] : entries_) {
        for (const auto &r : entry.list) {
            if (r.ended)
                continue;
            if (r.forcedEnd) {
                nextEnd = std::min(nextEnd, mediaTime());
                live = true;
                continue;
            }
            const auto &a = *r.animation;
            if (a.speed() <= 0)
                continue; // holds still: needs no frames
            live = true;
            // Added at media time 10 with begin 1, active duration 3 and speed 2, it ends at 10 +
            // 1 + 1.5 = 12.5. An endless one gives infinity and leaves nextEnd as it was.
            const double end = r.added + a.beginTime() + a.activeDuration() / a.speed();
            nextEnd = std::min(nextEnd, end);
        }
    }
    if (!live && link_) {
        link_->invalidate();
        link_.reset();
    } else if (live && !link_ && !(jumpToEnd_ && nextEnd <= mediaTime())) {
        // Not reached in jump mode when an end is already due: the clock entry below then has no
        // delay and ticks without a link.
        link_ = DisplayLink::make([this](DisplayLink &) { tick(); });
    }
    if (entries_.empty())
        return;
    // Ends are in media time, the delay in clock time: slowed by 4, an end 0.5 seconds away needs
    // a delay of 2. An overdue end waits 0.
    const double delay = std::isfinite(nextEnd) ? std::max(0.0, clockTimeOf(nextEnd) - clock.now()) : kFarAway;
    endToken_ = clock.schedule(delay, [this] {
        // Cleared before the tick, because checkClockReset would take a token that is set but no
        // longer scheduled for a restarted clock and forget every animation.
        endToken_ = 0;
        tick();
    });
}

} // namespace kit
