#pragma once

#include <QFlags>

namespace kit {

// Options of the view animation blocks (View::animateWithDuration and friends). A curve, a
// transition style and a keyframe calculation mode are each one value of a field; the rest are flags.
enum class AnimationOption : unsigned {
    LayoutSubviews = 1u << 0, // lay out the changed views inside the block so their subviews animate too
    AllowUserInteraction = 1u << 1, // else the animating views ignore touches
    BeginFromCurrentState = 1u << 2, // animations always start from what is shown; accepted for clarity
    Repeat = 1u << 3, // forever
    Autoreverse = 1u << 4,
    OverrideInheritedDuration = 1u << 5, // a nested block keeps its own duration
    OverrideInheritedCurve = 1u << 6, // a nested block keeps its own curve
    AllowAnimatedContent = 1u << 7, // transitions: the block's changes animate as well
    ShowHideTransitionViews = 1u << 8, // transitionFromView: hide and show instead of remove and add

    CalculationModeLinear = 0u << 10, // keyframes
    CalculationModeDiscrete = 1u << 10,
    CalculationModePaced = 2u << 10,
    CalculationModeCubic = 3u << 10,
    CalculationModeCubicPaced = 4u << 10,

    CurveEaseInOut = 0u << 16, // the default
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,

    TransitionNone = 0u << 20,
    TransitionFlipFromLeft = 1u << 20, // flips and curls are shown as a cross dissolve
    TransitionFlipFromRight = 2u << 20,
    TransitionCurlUp = 3u << 20,
    TransitionCurlDown = 4u << 20,
    TransitionCrossDissolve = 5u << 20,
    TransitionFlipFromTop = 6u << 20,
    TransitionFlipFromBottom = 7u << 20,
};
Q_DECLARE_FLAGS(AnimationOptions, AnimationOption)

} // namespace kit

Q_DECLARE_OPERATORS_FOR_FLAGS(kit::AnimationOptions)
