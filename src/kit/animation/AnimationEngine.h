#pragma once

#include "kit/foundation/Clock.h"
#include "kit/layers/LayerState.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kit {

class Animation;
class DisplayLink;
class Layer;

// Runs every layer animation on the kit clock: each frame it composes the presentation values of
// the animated layers from their models and animations, ends the animations whose time is up
// (exactly at their end time, so completion chains stay on time) and tells their delegates. A
// display link runs only while an animation is in flight: an idle app schedules no frames.
// Main thread only. Layers reach it through Layer::addAnimation and friends.
class AnimationEngine
{
public:
    static AnimationEngine &shared();

    // Tests that only care about end states: every animation added from now on ends at the next
    // turn of the main queue (finished true), view animations record nothing.
    static void setJumpToEnd(bool jump);
    static bool jumpsToEnd();
    // Looking at animations: everything added runs this many times slower (1 = normal).
    static void setSlowDownFactor(double factor);
    static double slowDownFactor();
    // Animation time: clock time, slowed by the factor.
    double mediaTime() const;

    void add(Layer &layer, std::shared_ptr<Animation> animation, const QString &key);
    std::shared_ptr<Animation> animationForKey(const Layer &layer, const QString &key) const;
    void remove(Layer &layer, const QString &key);
    void removeAll(Layer &layer);
    QStringList keys(const Layer &layer) const;
    bool hasAnimations(const Layer &layer) const;
    // Whether a view animation without user interaction is running on the layer.
    bool blocksInteraction(const Layer &layer) const;
    // Animations in flight (held fills excluded) across all layers.
    int runningCount() const;

    // View animation blocks get first say over model changes; true means the change was recorded.
    using Recorder = std::function<bool(Layer &, LayerKey, const QVariant &presentedBefore)>;
    void setRecorder(Recorder recorder) { recorder_ = std::move(recorder); }

private:
    AnimationEngine();
    struct Running
    {
        QString key;
        std::shared_ptr<Animation> animation;
        double added = 0;
        bool started = false;
        bool ended = false;
        bool forcedEnd = false;
        // Which was added first: animations that start or end in one frame are announced in
        // this order, not in the order the layers happen to be stored.
        quint64 order = 0;
    };
    struct Entry
    {
        Layer *layer = nullptr;
        std::vector<Running> list;
        QMetaObject::Connection destroyed;
    };

    void modelChanged(Layer &layer, LayerKey key, const QVariant &before);
    void layerDestroyed(Layer *layer);
    void forget(const Layer *layer);
    void checkClockReset();
    double parentTime(const Running &running, double now) const;
    void evaluate(Entry &entry, double now);
    void tick();
    void scheduleNext();
    // `layer` is null when it is being destroyed.
    void stopLater(const std::shared_ptr<Animation> &animation, Layer *layer);
    double clockTimeOf(double media) const;

    std::unordered_map<const Layer *, Entry> entries_;
    std::shared_ptr<DisplayLink> link_;
    Clock::Token endToken_ = 0;
    bool ticking_ = false;
    quint64 added_ = 0;
    double mediaBase_ = 0;
    double clockBase_ = 0;
    double slowDown_ = 1;
    bool jumpToEnd_ = false;
    Recorder recorder_;
};

} // namespace kit
