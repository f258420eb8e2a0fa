/*
 * Fades pass through fadeFromHidden, which fixes both end values and sets the animation as well as
 * the layer's own opacity; outlines pass through outlineWithColor, which writes the border.
 */
#include "toolkit/graphics/LayerIOUtilities.h"

#include "kit/animation/BasicAnimation.h"
#include "toolkit/views/ViewIOUtilities.h"

namespace IOUtilities {

void fadeFromHidden(kit::Layer *layer, bool fromHidden)
{
    // The start is not read from the layer: fading in one already at opacity 1 starts again from
    // 0.
    const double from = fromHidden ? 0 : 1;
    const double to = fromHidden ? 1 : 0;
    auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
    fade->setDuration(kStandardDuration);
    fade->setFromValue(from);
    fade->setToValue(to);
    layer->addAnimation(fade, QStringLiteral("opacity"));
    layer->setOpacity(to);
}

void fadeIn(kit::Layer *layer) { fadeFromHidden(layer, true); }

void fadeOut(kit::Layer *layer) { fadeFromHidden(layer, false); }

void outline(kit::Layer *layer) { outlineWithColor(layer, Qt::red); }

void outlineWithColor(kit::Layer *layer, const QColor &colour, std::optional<double> alpha)
{
    QColor c = colour;
    if (alpha)
        c.setAlphaF(float(*alpha));
    layer->setBorderWidth(1);
    layer->setBorderColor(c);
}

} // namespace IOUtilities
