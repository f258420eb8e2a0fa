/*
 * Sets view properties from key frames for a time the caller supplies. Adding an animation
 * filters, converts and sorts its key frames once, and the lookup relies on that order and those
 * types. Each animateToTime call then finds a value for every binding whose view still exists and
 * passes it to the matching setter with animation off.
 */
#include "kit/animation/KeyframeAnimator.h"

#include "kit/animation/KeyPath.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"

#include <QColor>
#include <QRectF>

#include <algorithm>

namespace kit {
namespace {

bool holds(KeyframeAnimator::Property property, const QVariant &value)
{
    switch (property) {
    // A QRect passes because it converts to QRectF; strings are turned down whatever canConvert
    // says.
    case KeyframeAnimator::Property::Frame: return value.canConvert<QRectF>() && value.typeId() != QMetaType::QString;
    case KeyframeAnimator::Property::Alpha:
    case KeyframeAnimator::Property::CornerRadius: {
        bool number = false;
        value.toDouble(&number);
        return number && value.typeId() != QMetaType::Bool;
    }
    case KeyframeAnimator::Property::BackgroundColor:
    case KeyframeAnimator::Property::TextColor: return value.typeId() == QMetaType::QColor;
    case KeyframeAnimator::Property::Hidden: return value.typeId() == QMetaType::Bool;
    }
    return false;
}

QVariant normalised(KeyframeAnimator::Property property, const QVariant &value)
{
    switch (property) {
    // A QRect has no branch in LayerValues::interpolate and would jump at the midpoint, so it is
    // stored as a QRectF.
    case KeyframeAnimator::Property::Frame: return value.toRectF();
    case KeyframeAnimator::Property::Alpha:
    case KeyframeAnimator::Property::CornerRadius: return value.toDouble();
    default: return value;
    }
}

} // namespace

void KeyframeAnimator::addAnimation(View *view, Property property, QList<Keyframe> keyframes)
{
    QList<Keyframe> kept;
    for (Keyframe &frame : keyframes) {
        if (!holds(property, frame.value)) {
            qWarning("kit: KeyframeAnimator: a key frame at %d has no value of its property; dropped", frame.time);
            continue;
        }
        frame.value = normalised(property, frame.value);
        kept << frame;
    }
    // Stable: two key frames of one time keep their order, the later one ending the earlier's span.
    std::stable_sort(kept.begin(), kept.end(), [](const Keyframe &a, const Keyframe &b) { return a.time < b.time; });
    // Bound even if no key frame was kept: it still counts in animationCount, but its invalid
    // value makes apply return early.
    animations_ << Bound{view, property, kept};
}

// Expects the key frames sorted by time, as addAnimation leaves them.
QVariant KeyframeAnimator::valueAt(const QList<Keyframe> &keyframes, Property property, int time)
{
    if (keyframes.isEmpty())
        return {};
    if (time <= keyframes.first().time)
        return keyframes.first().value;
    if (time >= keyframes.last().time)
        return keyframes.last().value;
    // The last key frame at or before the time, and the one after it.
    int after = 1;
    // The return above guarantees a key frame later than time, so the loop ends before the list
    // does.
    while (keyframes[after].time <= time)
        ++after;
    const Keyframe &from = keyframes[after - 1];
    const Keyframe &to = keyframes[after];
    // interpolate would flip a boolean at the midpoint; here it holds until the next key frame.
    if (property == Property::Hidden)
        return from.value;
    // The divisor is above zero because from.time <= time < to.time; key frames at 10 and 20 give
    // 0.4 at time 14.
    const double t = double(time - from.time) / double(to.time - from.time);
    return LayerValues::interpolate(from.value, to.value, t);
}

void KeyframeAnimator::animateToTime(int time)
{
    View::performWithoutAnimation([&] {
        for (const Bound &bound : std::as_const(animations_))
            if (bound.view)
                apply(bound.view, bound.property, valueAt(bound.keyframes, bound.property, time));
    });
}

void KeyframeAnimator::apply(View *view, Property property, const QVariant &value)
{
    if (!value.isValid())
        return;
    switch (property) {
    case Property::Frame: view->setFrame(value.toRectF()); break;
    case Property::Alpha: view->setAlpha(value.toDouble()); break;
    case Property::BackgroundColor: view->setBackgroundColor(value.value<QColor>()); break;
    case Property::CornerRadius: view->layer()->setCornerRadius(value.toDouble()); break;
    case Property::TextColor:
        // A view that isn't a Label is left alone.
        if (auto *label = qobject_cast<Label *>(view))
            label->setTextColor(value.value<QColor>());
        break;
    case Property::Hidden: view->setHidden(value.toBool()); break;
    }
}

} // namespace kit
