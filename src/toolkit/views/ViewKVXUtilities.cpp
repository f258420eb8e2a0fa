/*
 * Shadows, attention effects and shape masks for views, built partly from view animations and
 * partly from layer animations. Bounce and jiggle are lists of transforms that runSteps plays one
 * after another, each started by the completion of the one before. The shadow setters share one
 * animation key, so that an immediate change can remove a fade still held on the layer. The halo
 * and shape functions build separate layers, whose positions are given in the coordinates of the
 * view's parent.
 */
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/layers/PulsingHaloLayer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/animation/AnimationGroup.h"
#include "kit/animation/BasicAnimation.h"
#include "kit/animation/KeyframeAnimation.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/LayerKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <QPointer>
#include <QtMath>
#include <memory>
#include <vector>

namespace KVXUtilities {

namespace {

// Serves both as the animated property and as the key the animation is stored under, which lets
// the shadow setters find each other's fades.
const QString kShadowOpacityKey = QStringLiteral("shadowOpacity");

// One step of a chained effect: the transform it animates to, from the one the last step left.
using Step = std::function<QTransform(const QTransform &current)>;

// Each step starts in the completion of the one before; the completion gets the last step's flag.
void runSteps(QPointer<kit::View> view, std::shared_ptr<const std::vector<Step>> steps, size_t index,
              double duration, Completion completion)
{
    // A view destroyed between steps ends the chain, and the completion is then not called.
    if (!view)
        return;
    // There is no check for an empty list, so callers must pass at least one step.
    const Step &step = (*steps)[index];
    IOUtilities::animateAllowingUserInteractionWithDuration(
        duration, [view, step] { view->setTransform(step(view->transform())); },
        [view, steps, index, duration, completion](bool finished) {
            // The finished flag of a middle step is ignored and the chain goes on. The steps sit
            // behind a shared pointer, so each completion block holds the same list instead of a
            // copy.
            if (index + 1 < steps->size())
                runSteps(view, steps, index + 1, duration, completion);
            else if (completion)
                completion(finished);
        });
}

void runSteps(kit::View *view, std::vector<Step> steps, double duration, Completion completion = {})
{
    runSteps(QPointer<kit::View>(view), std::make_shared<const std::vector<Step>>(std::move(steps)), 0, duration,
             std::move(completion));
}

Step to(const QTransform &transform)
{
    // The current transform is ignored, so such a step gives the same result whatever the steps
    // before it left.
    return [transform](const QTransform &) { return transform; };
}

Step rotatedBy(double degrees)
{
    // The rotation is added to whatever the last step left, including its scale, so the order of
    // these steps matters.
    return [degrees](const QTransform &current) { return QTransform(current).rotate(degrees); };
}

QTransform scaled(double factor) { return QTransform::fromScale(factor, factor); }

// A shadow-opacity change shown over `duration` from what is shown now.
std::shared_ptr<kit::BasicAnimation> shadowFade(const kit::Layer &layer, double target, double duration)
{
    // Starting from the presentation value, the opacity on screen at this moment, lets a new fade
    // take over from a running one without a jump.
    auto fade = kit::BasicAnimation::make(kShadowOpacityKey);
    fade->setDuration(duration);
    fade->setFromValue(layer.presentation().shadowOpacity);
    fade->setToValue(target);
    return fade;
}

} // namespace

QTransform getTranslationTransformWithDistance(const kit::View *, double distance, int direction)
{
    // Direction 0 moves along x and every other number along y.
    return direction == 0 ? QTransform::fromTranslate(distance, 0) : QTransform::fromTranslate(0, distance);
}

void setShadowWithColor(kit::View *view, const std::optional<QColor> &colour, double duration)
{
    kit::Layer *layer = view->layer();
    // No colour means no shadow: radius and target opacity both become 0.
    layer->setShadowRadius(colour ? 6 : 0);
    layer->setShadowOffset(QSizeF(0, 0));
    layer->setShadowColor(colour.value_or(QColor()));
    const double target = colour ? 0.5 : 0;
    if (duration > 0) {
        auto fade = shadowFade(*layer, target, duration);
        // The layer's own opacity is not changed on this path. The animation must stay and hold
        // its last value, or the shadow would fall back to the old opacity when the fade ends.
        fade->setRemovedOnCompletion(false);
        fade->setFillMode(kit::FillMode::Forwards);
        layer->addAnimation(fade, kShadowOpacityKey);
    } else {
        // A held glow animation would go on showing its end over the value set now.
        layer->removeAnimationForKey(kShadowOpacityKey);
        layer->setShadowOpacity(target);
    }
}

void setThinShadowVisible(kit::View *view, bool visible, double duration)
{
    kit::Layer *layer = view->layer();
    layer->setShadowRadius(2.5);
    layer->setShadowOffset(QSizeF(0, 1.5));
    layer->setShadowColor(Qt::black);
    const double target = visible ? 0.25 : 0;
    if (duration > 0) {
        // This fade needs no holding, because the layer's own opacity is set below on both paths.
        // The start value must be read before that line, or the fade would run from the target to
        // itself.
        auto fade = kit::BasicAnimation::make(kShadowOpacityKey);
        fade->setDuration(duration);
        fade->setFromValue(layer->shadowOpacity());
        fade->setToValue(target);
        layer->addAnimation(fade, kShadowOpacityKey);
    } else {
        layer->removeAnimationForKey(kShadowOpacityKey);
    }
    layer->setShadowOpacity(target);
}

void bounce(kit::View *view) { bounceWithCompletion(view, {}); }

void bounceWithCompletion(kit::View *view, Completion completion)
{
    // The scales are absolute and do not build on each other. Four steps of 0.1 s make 0.4 s,
    // ending at the identity.
    runSteps(view, {to(scaled(1.4)), to(scaled(0.9)), to(scaled(1.2)), to(QTransform())}, 0.1, std::move(completion));
}

void jiggle(kit::View *view)
{
    // The first step sets both the tilt and the 1.3 scale; the relative rotations then keep that
    // scale. The angles run -12, 0, -8, 0, -4, 0, and the closing identity takes the scale away.
    // Seven steps of 0.08 s last 0.56 s.
    const Step first = to(QTransform().rotate(-12).scale(1.3, 1.3));
    runSteps(view, {first, rotatedBy(12), rotatedBy(-8), rotatedBy(8), rotatedBy(-4), rotatedBy(4), to(QTransform())},
             0.08);
}

void jiggleWithDirection(kit::View *view, int direction, double duration)
{
    // The duration is that of one step, so the five moves take five times as long. The last
    // distance of 0 puts the view back without any shift.
    std::vector<Step> steps;
    for (double distance : {-4.0, 4.0, -2.0, 2.0, 0.0})
        steps.push_back(to(getTranslationTransformWithDistance(view, distance, direction)));
    runSteps(view, std::move(steps), duration);
}

void startJiggling(kit::View *view)
{
    auto wobble = kit::KeyframeAnimation::make(QStringLiteral("transform.rotation"));
    QVariantList angles;
    // The rotation is animated in radians. Starting and ending at 0 keeps each repeat from
    // jumping.
    for (double degrees : {0.0, -3.0, 3.0, -2.0, 2.0, -1.0, 1.0, 0.0})
        angles << qDegreesToRadians(degrees);
    wobble->setValues(angles);
    wobble->setDuration(0.56);
    auto group = kit::AnimationGroup::make();
    group->setAnimations({wobble});
    // The group outlasts the wobble by 4 s, which gives a rest between wobbles; repeating the
    // wobble itself would leave no pause.
    group->setDuration(0.56 + 4);
    group->setRepeatCount(kit::Animation::repeatForever);
    view->layer()->addAnimation(group, QStringLiteral("jiggle"));
}

void pulseForever(kit::View *view, double scale, double duration)
{
    if (!view)
        return;
    // Autoreverse plays the scaling back as well, so a full pulse takes twice the duration.
    kit::View::animateWithDuration(duration, 0,
                                   kit::AnimationOption::Repeat | kit::AnimationOption::Autoreverse
                                       | kit::AnimationOption::BeginFromCurrentState | kit::AnimationOption::AllowUserInteraction,
                                   [view, scale] { view->setTransform(QTransform::fromScale(scale, scale)); });
}

void popOnce(kit::View *view)
{
    kit::Layer *layer = view->layer();
    const double width = view->bounds().width();
    // A view without width has nothing to grow by a number of points (the factor would be infinite).
    if (layer->hasAnimations() || width <= 0)
        return;
    // The growth is in points, so wide and narrow views swell by the same amount. With a growth of
    // 10, a view 200 wide peaks at 1.05 and one 50 wide at 1.2.
    const double growth = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    auto pop = kit::KeyframeAnimation::make(QStringLiteral("transform.scale"));
    pop->setValues({1.0, 1.0 + growth / width, 1.0});
    pop->setDuration(0.6);
    layer->addAnimation(pop, QStringLiteral("pop"));
}

kit::PulsingHaloLayer *createWhitePulsingHaloLayer(const kit::View *view)
{
    auto *halo = new kit::PulsingHaloLayer;
    halo->setRadius(0.75 * view->bounds().width());
    halo->setFromValueForAlpha(1);
    halo->setKeyTimeForHalfOpacity(0.75);
    halo->setAnimationDuration(1.2);
    halo->setHaloColor(Qt::white);
    // The centre is in the superview's coordinates, so the caller must add the halo to the
    // superview's layer, not to the view's own. Nothing is added here.
    halo->setPosition(view->center());
    return halo;
}

kit::ShapeLayer *setShapeWithPath(kit::View *view, const std::optional<QPainterPath> &path, bool shadow)
{
    // Without a path an existing mask stays in place.
    if (!path)
        return nullptr;
    auto *mask = new kit::ShapeLayer;
    mask->setFrame(view->bounds());
    mask->setPath(*path);
    view->layer()->setMask(mask);
    // The mask is already applied here, so a null result means only that there is no shadow layer
    // to hand back.
    if (!shadow)
        return nullptr;

    // The view's mask would clip a shadow drawn by its own layer, so the shadow gets a sibling
    // layer below it. That is why its frame is the view's frame in the parent, while the mask used
    // the bounds.
    auto *shape = new kit::ShapeLayer;
    shape->setFrame(view->frame());
    shape->setShadowPath(*path);
    shape->setFillColor(QColor());
    setSharpShadowHidden(shape, false, false);
    if (kit::Layer *superlayer = view->layer()->superlayer())
        superlayer->insertSublayerBelow(shape, view->layer());

    // The shadow shows only outside the shape: the superview's area with the shape cut out, the
    // cut lying exactly over the shape.
    const double d = getSharpShadowDistance();
    const QRectF area = view->superview() ? view->superview()->bounds() : QRectF();
    QPainterPath outside;
    // Under the odd-even rule a point inside both the rectangle and the path counts twice and is
    // left out, which makes the hole.
    outside.addRect(QRectF(QPointF(), area.size()));
    outside.addPath(path->translated(d, 0));
    outside.setFillRule(Qt::OddEvenFill);
    auto *cut = new kit::ShapeLayer;
    // The layer moves left by d and the path inside it moves right by d, so the hole stays over
    // the shape while the mask reaches d further left. With d = 4, a path point at x = 10 sits at
    // 14 in the mask and lands on 10 again.
    cut->setFrame(view->bounds().translated(-d, 0));
    cut->setPath(outside);
    cut->setFillRule(Qt::OddEvenFill);
    shape->setMask(cut);
    return shape;
}

} // namespace KVXUtilities
