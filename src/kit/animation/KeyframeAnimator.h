#pragma once

#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <QVariant>

namespace kit {

// Animations of view properties driven by a time the owner sets, not by the clock: each is bound to
// one view and one property and holds key frames at whole-number times. Told a time, the animator
// sets every bound property: a key frame's value at its time; numbers, rectangles and colour
// components linearly between two key frames, a boolean keeping the earlier key frame's value;
// the first value before the first key frame and the last after the last. Animations are only
// added; they are applied in the order they were added, so a later animation of a property wins.
// A view that has gone is passed over. Main thread only.
class KeyframeAnimator
{
public:
    // The values: QRectF, a number, QColor, a number, QColor (labels only) and bool.
    enum class Property { Frame, Alpha, BackgroundColor, CornerRadius, TextColor, Hidden };
    struct Keyframe
    {
        int time = 0;
        QVariant value;
    };

    // The key frames may come in any order; one without a value of the property's type is dropped.
    void addAnimation(View *view, Property property, QList<Keyframe> keyframes);
    int animationCount() const { return int(animations_.size()); }

    // Sets every bound property for `time`, outside any animation block.
    void animateToTime(int time);

    // The value an animation's key frames give at `time` (invalid without key frames).
    static QVariant valueAt(const QList<Keyframe> &keyframes, Property property, int time);

private:
    struct Bound
    {
        QPointer<View> view;
        Property property;
        QList<Keyframe> keyframes;
    };
    static void apply(View *view, Property property, const QVariant &value);

    QList<Bound> animations_;
};

} // namespace kit
