// The view animation blocks of kit::View: recording model changes made inside a block as layer
// animations, keyframes, transitions and their completions.
#include "kit/foundation/DispatchQueue.h"
#include "kit/views/View.h"
#include "kit/animation/AnimationEngine.h"
#include "kit/animation/BasicAnimation.h"
#include "kit/animation/KeyframeAnimation.h"
#include "kit/animation/Transition.h"

#include <QPointer>
#include <algorithm>
#include <map>

namespace kit {

namespace {

// One block's animations and its completion: called once they have all stopped.
struct Transaction
{
    View::Completion completion;
    // The views the block changed (and a transition's view): what the completion is about.
    std::vector<QPointer<View>> views;
    int pending = 0;
    bool sealed = false;
    bool finished = true;

    void stopped(bool didFinish, bool layerGone)
    {
        --pending;
        finished = finished && didFinish && !layerGone;
        complete();
    }
    void complete()
    {
        if (!sealed || pending > 0)
            return;
        deliver();
    }
    // The completion runs while any of the block's views lives, so a chain whose step lost one of
    // its views goes on (not finished); once every one of them is gone, whatever the completion
    // would touch may be gone too, so it is dropped. A block that changed no view has nothing to
    // be guarded by.
    void deliver()
    {
        if (!completion)
            return;
        auto fn = std::move(completion);
        completion = {};
        const auto alive = [](const QPointer<View> &view) { return !view.isNull(); };
        if (!views.empty() && std::none_of(views.begin(), views.end(), alive))
            return;
        fn(finished && std::all_of(views.begin(), views.end(), alive));
    }
};

struct KeyframeChange
{
    double start;
    double duration;
    QVariant value;
};

// The changes of one property of one layer across the keyframes of a block.
struct KeyframeTrack
{
    QPointer<Layer> layer;
    LayerKey key;
    QVariant before;
    std::vector<KeyframeChange> changes;
};

struct Recorded
{
    std::shared_ptr<bool> superseded;
};

// The state of the innermost block while its animations closure runs.
struct Context
{
    bool disabled = false;
    double duration = 0;
    double delay = 0;
    AnimationOptions options;
    TimingFunction curve = TimingFunction::named(TimingFunction::Name::EaseInEaseOut);
    std::shared_ptr<Transaction> transaction;
    std::vector<QPointer<View>> touched;
    std::map<std::pair<const Layer *, LayerKey>, Recorded> recorded;
    // Keyframe blocks: the tracks being collected and the current keyframe's share.
    std::vector<KeyframeTrack> *tracks = nullptr;
    double frameStart = 0;
    double frameDuration = 1;
};

std::vector<Context *> &contexts()
{
    static std::vector<Context *> stack;
    return stack;
}

const char *keyName(LayerKey key)
{
    switch (key) {
    case LayerKey::Position: return "position";
    case LayerKey::Bounds: return "bounds";
    case LayerKey::Transform: return "transform";
    case LayerKey::Opacity: return "opacity";
    case LayerKey::BackgroundColor: return "backgroundColor";
    case LayerKey::CornerRadius: return "cornerRadius";
    default: return nullptr;
    }
}

TimingFunction curveOf(AnimationOptions options)
{
    switch ((unsigned(options) >> 16) & 0xF) {
    case 1: return TimingFunction::named(TimingFunction::Name::EaseIn);
    case 2: return TimingFunction::named(TimingFunction::Name::EaseOut);
    case 3: return TimingFunction::named(TimingFunction::Name::Linear);
    default: return TimingFunction::named(TimingFunction::Name::EaseInEaseOut);
    }
}

CalculationMode calculationModeOf(AnimationOptions options)
{
    switch ((unsigned(options) >> 10) & 0x7) {
    case 1: return CalculationMode::Discrete;
    case 2: return CalculationMode::Paced;
    case 3: return CalculationMode::Cubic;
    case 4: return CalculationMode::CubicPaced;
    default: return CalculationMode::Linear;
    }
}

// Shared timing of every animation a block records.
void configure(Animation &animation, const Context &c)
{
    animation.setDuration(c.duration);
    if (c.delay > 0) {
        animation.setBeginTime(c.delay);
        animation.setFillMode(FillMode::Backwards); // the old value stays during the delay
    }
    animation.setTimingFunction(c.curve);
    if (c.options & AnimationOption::Repeat)
        animation.setRepeatCount(Animation::repeatForever);
    animation.setAutoreverses(bool(c.options & AnimationOption::Autoreverse));
    animation.blocksInteraction = !(c.options & AnimationOption::AllowUserInteraction);
}

void track(Animation &animation, const std::shared_ptr<Transaction> &transaction, std::shared_ptr<bool> superseded = {})
{
    ++transaction->pending;
    animation.onStopInternal = [transaction, superseded](bool finished, bool gone) {
        // A property set twice in one block: the first animation gives way without interrupting.
        transaction->stopped(finished || (superseded && *superseded), gone);
    };
}

bool record(Layer &layer, LayerKey key, const QVariant &before)
{
    if (contexts().empty())
        return false;
    Context &c = *contexts().back();
    const char *name = keyName(key);
    if (c.disabled || !layer.view() || !name)
        return false;
    if (View *view = layer.view(); std::find(c.touched.begin(), c.touched.end(), view) == c.touched.end())
        c.touched.push_back(view);
    if (AnimationEngine::jumpsToEnd())
        return false;
    const QVariant after = layer.model().value(key);
    if (c.tracks) {
        auto it = std::find_if(c.tracks->begin(), c.tracks->end(), [&](const KeyframeTrack &t) { return t.layer == &layer && t.key == key; });
        if (it == c.tracks->end())
            it = c.tracks->insert(c.tracks->end(), KeyframeTrack{&layer, key, before, {}});
        it->changes.push_back({c.frameStart, c.frameDuration, after});
        return true;
    }
    if (c.duration <= 0)
        return false;
    auto animation = BasicAnimation::make(QString::fromLatin1(name));
    animation->setFromValue(before);
    animation->setToValue(after);
    configure(*animation, c);
    auto &previous = c.recorded[{&layer, key}];
    if (previous.superseded)
        *previous.superseded = true;
    previous.superseded = std::make_shared<bool>(false);
    track(*animation, c.transaction, previous.superseded);
    layer.addAnimation(animation, QString::fromLatin1(name));
    return true;
}

void installRecorder()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        AnimationEngine::shared().setRecorder(record);
    }
}

// A new block's context: nested blocks take the outer duration and curve unless told otherwise,
// and nothing animates inside performWithoutAnimation.
Context makeContext(double duration, double delay, AnimationOptions options, const View::Completion &completion)
{
    installRecorder();
    Context c;
    c.duration = duration;
    c.delay = delay;
    c.options = options;
    c.curve = curveOf(options);
    c.transaction = std::make_shared<Transaction>();
    c.transaction->completion = completion;
    if (!contexts().empty()) {
        const Context &outer = *contexts().back();
        c.disabled = outer.disabled;
        if (!(options & AnimationOption::OverrideInheritedDuration) && outer.duration > 0)
            c.duration = outer.duration;
        if (!(options & AnimationOption::OverrideInheritedCurve) && outer.duration > 0)
            c.curve = outer.curve;
    }
    return c;
}

void run(Context &c, const View::Animations &animations)
{
    contexts().push_back(&c);
    if (animations)
        animations();
    if (c.options & AnimationOption::LayoutSubviews) {
        for (size_t i = 0; i < c.touched.size(); ++i) // layout may touch more views
            if (View *view = c.touched[i])
                view->layoutIfNeeded();
    }
    contexts().pop_back();
}

// `view`: a view the block is about beyond those it changed (a transition's view).
void seal(Context &c, View *view = nullptr)
{
    auto transaction = c.transaction;
    transaction->views = c.touched;
    if (view && std::find(c.touched.begin(), c.touched.end(), view) == c.touched.end())
        transaction->views.push_back(view);
    transaction->sealed = true;
    if (transaction->pending == 0) {
        // Nothing to wait for: complete on the next turn, never inside the caller's call; the
        // views may be gone by then.
        if (transaction->completion)
            DispatchQueue::main().async([transaction] { transaction->deliver(); });
        return;
    }
    transaction->complete();
}

void addKeyframeAnimations(Context &c, const std::vector<KeyframeTrack> &tracks)
{
    for (const KeyframeTrack &t : tracks) {
        if (!t.layer)
            continue;
        auto changes = t.changes;
        std::stable_sort(changes.begin(), changes.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
        QVariantList values{t.before};
        QList<double> times{0};
        for (const KeyframeChange &change : changes) {
            const double start = std::clamp(change.start, 0.0, 1.0);
            const double end = std::clamp(change.start + change.duration, start, 1.0);
            if (start > times.last() + 1e-9) {
                values.append(values.last()); // holds still until this keyframe begins
                times.append(start);
            }
            if (end <= times.last() + 1e-9 && times.size() > 1) {
                values.last() = change.value; // instantaneous or overlapping: the later value wins
                continue;
            }
            values.append(change.value);
            times.append(end);
        }
        if (times.last() < 1) {
            values.append(values.last());
            times.append(1);
        }
        const QString name = QString::fromLatin1(keyName(t.key));
        auto animation = KeyframeAnimation::make(name);
        animation->setValues(values);
        animation->setKeyTimes(times);
        animation->setCalculationMode(calculationModeOf(c.options));
        configure(*animation, c);
        track(*animation, c.transaction);
        t.layer->addAnimation(animation, name);
    }
}

} // namespace

void View::animateWithDuration(double duration, Animations animations, Completion completion)
{
    animateWithDuration(duration, 0, {}, std::move(animations), std::move(completion));
}

void View::animateWithDuration(double duration, double delay, AnimationOptions options, Animations animations,
                               Completion completion)
{
    Context c = makeContext(duration, delay, options, completion);
    run(c, animations);
    seal(c);
}

void View::animateWithDuration(double duration, double delay, double dampingRatio, double initialVelocity,
                               AnimationOptions options, Animations animations, Completion completion)
{
    Context c = makeContext(duration, delay, options | AnimationOption::OverrideInheritedCurve, completion);
    c.curve = TimingFunction::dampedSpring(dampingRatio, initialVelocity, c.duration);
    run(c, animations);
    seal(c);
}

void View::animateKeyframes(double duration, double delay, AnimationOptions options, Animations animations,
                            Completion completion)
{
    Context c = makeContext(duration, delay, options, completion);
    std::vector<KeyframeTrack> tracks;
    c.tracks = &tracks;
    run(c, animations);
    if (!c.disabled && c.duration > 0)
        addKeyframeAnimations(c, tracks);
    seal(c);
}

void View::addKeyframe(double relativeStart, double relativeDuration, Animations animations)
{
    if (contexts().empty() || !contexts().back()->tracks) {
        if (animations)
            animations(); // outside a keyframe block the changes simply happen
        return;
    }
    Context &outer = *contexts().back();
    Context frame;
    frame.disabled = outer.disabled;
    frame.duration = outer.duration;
    frame.options = outer.options;
    frame.transaction = outer.transaction;
    frame.tracks = outer.tracks;
    frame.frameStart = relativeStart;
    frame.frameDuration = relativeDuration;
    run(frame, animations);
    for (const auto &view : frame.touched)
        if (std::find(outer.touched.begin(), outer.touched.end(), view) == outer.touched.end())
            outer.touched.push_back(view);
}

void View::transitionWithView(View *view, double duration, AnimationOptions options, Animations animations,
                              Completion completion)
{
    Context c = makeContext(duration, 0, options, completion);
    if (view && !c.disabled && c.duration > 0 && !AnimationEngine::jumpsToEnd()) {
        auto transition = Transition::make();
        transition->setType(Transition::Type::Fade);
        transition->setDuration(c.duration);
        transition->setTimingFunction(c.curve);
        transition->blocksInteraction = !(options & AnimationOption::AllowUserInteraction);
        track(*transition, c.transaction);
        view->layer()->addAnimation(transition, QStringLiteral("transition"));
    }
    // The block's changes show through the dissolve; they animate themselves only when asked.
    if (!(options & AnimationOption::AllowAnimatedContent))
        c.disabled = true;
    run(c, [&] {
        if (animations)
            animations();
        if (view)
            view->layoutIfNeeded();
    });
    seal(c, view);
}

void View::transitionFromView(View *fromView, View *toView, double duration, AnimationOptions options,
                              Completion completion)
{
    if (!fromView || !toView)
        return;
    View *container = fromView->superview();
    const bool showHide = bool(options & AnimationOption::ShowHideTransitionViews);
    transitionWithView(container, duration, options, [&] {
        if (showHide) {
            fromView->setHidden(true);
            toView->setHidden(false);
            return;
        }
        if (container) {
            if (toView->superview() != container)
                container->insertSubviewAbove(toView, fromView);
            fromView->removeFromSuperview();
        }
    }, std::move(completion));
}

void View::performWithoutAnimation(Animations animations)
{
    Context c;
    c.disabled = true;
    c.transaction = std::make_shared<Transaction>();
    contexts().push_back(&c);
    if (animations)
        animations();
    contexts().pop_back();
}

} // namespace kit
