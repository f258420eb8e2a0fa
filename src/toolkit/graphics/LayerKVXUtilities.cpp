/*
 * Shows or hides a layer's hard shadow through its opacity, setting its shape and colour again on
 * every real change.
 */
#include "toolkit/graphics/LayerKVXUtilities.h"

#include "kit/animation/BasicAnimation.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

namespace KVXUtilities {

namespace {
constexpr double kShownOpacity = 0.2;
constexpr double kAnimationDuration = 0.6;
} // namespace

double getSharpShadowDistance() { return IOUtilitiesGlobals::getValueByDeviceForPhone(3); }

void setSharpShadowHidden(kit::Layer *layer, bool hidden, bool animated)
{
    const double target = hidden ? 0 : kShownOpacity;
    if (layer->shadowOpacity() == target)
        return;
    const double d = getSharpShadowDistance();
    layer->setShadowRadius(0);
    // With a distance of 3 the offset is (-3, 3), left and down.
    layer->setShadowOffset(QSizeF(-d, d));
    layer->setShadowColor(Qt::black);
    if (animated) {
        auto fade = kit::BasicAnimation::make(QStringLiteral("shadowOpacity"));
        fade->setDuration(kAnimationDuration);
        // Read before the new opacity is set below; afterwards both ends would be equal and
        // nothing would fade.
        fade->setFromValue(layer->shadowOpacity());
        fade->setToValue(target);
        layer->addAnimation(fade, QStringLiteral("shadowOpacity"));
    }
    layer->setShadowOpacity(target);
}

} // namespace KVXUtilities
