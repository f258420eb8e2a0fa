#pragma once

#include "kit/views/View.h"

#include <QColor>
#include <QPainterPath>
#include <QTransform>
#include <optional>

namespace kit {
class PulsingHaloLayer;
class ShapeLayer;
} // namespace kit

// Effects with fixed timings on a view's own layer: glows and thin shadows, a bounce, two shakes,
// an endless wobble, a pop, a white pulsing halo and a shape mask with a sharp shadow. The chained
// effects step through view animations that keep taking touches. Main thread only.
namespace KVXUtilities {

using Completion = kit::View::Completion;

// Seconds of each step of the sideways shake unless said.
inline constexpr double kJiggleStepDuration = 0.08;

// A translation by `distance` along x (direction 0) or y (any other direction).
QTransform getTranslationTransformWithDistance(const kit::View *view, double distance, int direction);

// A glow of the colour around the view (radius 6, opacity 0.5); no colour takes it away. Animated
// when the duration is above 0, and then the animation holds its end while the layer keeps its
// own value.
void setShadowWithColor(kit::View *view, const std::optional<QColor> &colour, double duration);
// A thin dark shadow below the view (radius 2.5, offset (0, 1.5), opacity 0.25) on or off.
void setThinShadowVisible(kit::View *view, bool visible, double duration);

// Scales to 1.4, 0.9, 1.2 and back to the identity, 0.1 s each.
void bounce(kit::View *view);
void bounceWithCompletion(kit::View *view, Completion completion);
// Seven 0.08 s steps: turned -12 degrees and enlarged by 1.3, then wobbling back to the identity.
void jiggle(kit::View *view);
// Five steps of -4, +4, -2, +2 and 0 points along x (direction 0) or y (any other).
void jiggleWithDirection(kit::View *view, int direction, double duration = kJiggleStepDuration);
// A gentle wobble every 4.56 s, without end; remove the layer's "jiggle" animation to stop it.
void startJiggling(kit::View *view);
// Grows by 10 points (20 on pads) in width and back over 0.6 s, unless an animation runs on the layer.
void popOnce(kit::View *view);
// Shrinks the view to `scale` and back in `duration` seconds each way, for ever (from where any
// running pulse has it), taking touches all along.
void pulseForever(kit::View *view, double scale, double duration);
// A white halo pulsing around the view, centred on it in its superview's coordinates; the caller
// adds it to a layer (usually just below the view's) and owns it until then.
kit::PulsingHaloLayer *createWhitePulsingHaloLayer(const kit::View *view);
// Masks the view to the path (no path: nothing changes, nullptr). With the shadow, a layer with
// the sharp shadow of the shape goes just below the view's layer and is returned so that it can be
// hidden or removed; it belongs to the superlayer (to the caller when the view has no superview).
kit::ShapeLayer *setShapeWithPath(kit::View *view, const std::optional<QPainterPath> &path, bool shadow = true);

} // namespace KVXUtilities
