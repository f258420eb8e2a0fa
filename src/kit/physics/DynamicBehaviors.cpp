/*
 * Stores the settings that DynamicAnimator reads; no physics happens here. Setters keep the value
 * as given, without range checks, and call changed(), which marks the animator for a rebuild where
 * one is needed. Before a behaviour is added this does nothing, and adding it takes in all its
 * settings.
 */
#include "kit/physics/DynamicBehaviors.h"

#include "kit/physics/DynamicAnimator.h"

#include <cmath>

namespace kit {

DynamicBehavior::DynamicBehavior(QList<View *> items)
{
    // Views are not owned; one deleted later simply drops out of items().
    for (View *item : items)
        items_ << QPointer<View>(item);
}

DynamicBehavior::~DynamicBehavior() = default;

// A new list on each call, in the given order and without null entries.
QList<View *> DynamicBehavior::items() const
{
    QList<View *> alive;
    for (const QPointer<View> &item : items_)
        if (item)
            alive << item.data();
    return alive;
}

void DynamicBehavior::changed()
{
    if (animator_)
        animator_->behaviorChanged(this);
}

CollisionBehavior::CollisionBehavior(QList<View *> items) : DynamicBehavior(std::move(items)) {}

void CollisionBehavior::setCollisionMode(Mode mode)
{
    mode_ = mode;
    changed();
}

void CollisionBehavior::setTranslatesReferenceBoundsIntoBoundary(bool translates)
{
    referenceBounds_ = translates;
    changed();
}

void CollisionBehavior::setBoundary(const QString &identifier, Boundary boundary)
{
    // A replaced boundary keeps its place in the order; the list and the hash must hold the same
    // identifiers.
    if (!boundaries_.contains(identifier))
        order_ << identifier;
    boundaries_.insert(identifier, std::move(boundary));
    changed();
}

void CollisionBehavior::addBoundary(const QString &identifier, const QRectF &rect)
{
    setBoundary(identifier, Boundary{Boundary::Kind::Rectangle, rect, 0, {}});
}

void CollisionBehavior::addBoundary(const QString &identifier, const QRectF &rect, double cornerRadius)
{
    setBoundary(identifier, Boundary{Boundary::Kind::RoundedRectangle, rect, cornerRadius, {}});
}

void CollisionBehavior::addBoundary(const QString &identifier, const QList<QPointF> &openPath)
{
    setBoundary(identifier, Boundary{Boundary::Kind::Path, QRectF(), 0, openPath});
}

void CollisionBehavior::removeBoundary(const QString &identifier)
{
    // Stops before changed(), as rebuilding the walls would tell touching contacts again.
    if (boundaries_.remove(identifier) == 0)
        return;
    order_.removeAll(identifier);
    changed();
}

std::optional<CollisionBehavior::Boundary> CollisionBehavior::boundary(const QString &identifier) const
{
    const auto found = boundaries_.constFind(identifier);
    if (found == boundaries_.cend())
        return std::nullopt;
    return *found;
}

void GravityBehavior::setGravityDirection(const QPointF &direction)
{
    direction_ = direction;
    changed();
}

void PushBehavior::setPushDirection(const QPointF &direction)
{
    // Any length will do, as step() normalises it; once the push is spent, a change has no effect.
    direction_ = direction;
    changed();
}

void PushBehavior::setMagnitude(double magnitude)
{
    magnitude_ = magnitude;
    changed();
}

void DynamicItemBehavior::setElasticity(double elasticity)
{
    elasticity_ = elasticity;
    changed();
}

void DynamicItemBehavior::setAllowsRotation(bool allows)
{
    allowsRotation_ = allows;
    changed();
}

void DynamicItemBehavior::setDensity(double density)
{
    // Affects pushes, not falling: at density 2 a push gives half the speed.
    density_ = density;
    changed();
}

} // namespace kit
