/*
 * Runs a Box2D world one fixed step at a time and copies the bodies' places back to their views. A
 * change to a behaviour mostly just sets a dirty flag; step() then rebuilds bodies and walls,
 * applies gravity and pushes, advances the world, moves the views and last calls the contact
 * handlers. That order matters, because Box2D locks its world while stepping: contacts are only
 * queued then, and handlers that add or remove behaviours run once it is unlocked. Fixtures carry
 * raw pointers to items and boundary tags, so a body must go before what its fixtures point to.
 */
#include "kit/physics/DynamicAnimator.h"

#include "kit/foundation/DisplayLink.h"
#include "kit/layers/Layer.h"

#include <box2d/box2d.h>

#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {
namespace {

// One point is 0.01 m, so a 50-point view is 0.5 m wide, within the range of sizes Box2D is tuned
// for.
constexpr double kMetres = 1.0 / DynamicAnimator::kPointsPerMetre;
// Gravity 1.0 is 1000 points per second squared.
constexpr double kGravityPerUnit = 1000.0 * kMetres;
// Points on a quarter circle of a rounded boundary.
constexpr int kCornerSegments = 8;

// Only the scale changes: y grows downwards in the world too, so (150, 40) becomes (1.5, 0.4) and
// nothing is flipped.
b2Vec2 toWorld(const QPointF &point) { return b2Vec2(float(point.x() * kMetres), float(point.y() * kMetres)); }
QPointF toPoints(const b2Vec2 &v) { return QPointF(v.x / kMetres, v.y / kMetres); }

// A 40 x 40 view with radius 20 is round, with radius 19 it is not. The width test keeps an empty
// view with radius 0 from passing as a circle of no size.
bool isRound(const View &view)
{
    const QRectF bounds = view.bounds();
    return bounds.width() > 0 && std::abs(bounds.width() - bounds.height()) < 0.5
           && std::abs(view.layer()->cornerRadius() - bounds.width() / 2) < 0.5;
}

QList<QPointF> rectanglePoints(const QRectF &rect)
{
    return {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
}

QList<QPointF> roundedRectanglePoints(const QRectF &rect, double radius)
{
    // At most half the shorter side: a 100 x 40 rectangle with radius 30 gets 20, so the corner
    // arcs cannot overlap.
    radius = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (radius <= 0)
        return rectanglePoints(rect);
    QList<QPointF> points;
    // Corners clockwise from the top right; angles in screen coordinates (y down).
    const QPointF centres[4] = {{rect.right() - radius, rect.top() + radius},
                                {rect.right() - radius, rect.bottom() - radius},
                                {rect.left() + radius, rect.bottom() - radius},
                                {rect.left() + radius, rect.top() + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        // Corner 0 runs from -90 degrees (up) to 0 (right), corner 1 from 0 to 90 (down), and so
        // on. Both ends are included, so each corner gives 9 points and the straight sides arise
        // between one corner's last point and the next one's first.
        const double start = -std::numbers::pi / 2 + corner * std::numbers::pi / 2;
        for (int i = 0; i <= kCornerSegments; ++i) {
            const double angle = start + (std::numbers::pi / 2) * i / kCornerSegments;
            points << centres[corner] + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
    }
    return points;
}

} // namespace

// A view moved by the world, and what its fixture is told apart by in contacts.
struct DynamicAnimator::Item
{
    // Becomes null when the view is deleted; the body stays in the world until the next rebuild().
    QPointer<View> view;
    b2Body *body = nullptr;
    // In kilograms, before the lower limit that rebuild() sets for the body; step() multiplies
    // gravity by it.
    double mass = 0;
};

// What a boundary fixture stands for.
struct BoundaryTag
{
    // Not owning. Removing a collision behaviour marks the walls dirty, so its tags are replaced
    // before the world steps again.
    CollisionBehavior *behavior = nullptr;
    QString identifier;
};

// Which fixtures meet, and the boundary contacts of a step, told after it.
class DynamicAnimator::Contacts : public b2ContactFilter, public b2ContactListener
{
public:
    // A copy of what a handler needs, as the Box2D contact itself may be gone after the step.
    struct Began
    {
        // Weak, because a handler told earlier in the same round may drop the behaviour.
        std::weak_ptr<DynamicBehavior> behavior;
        QPointer<View> item;
        QString identifier;
        QPointF point;
    };

    explicit Contacts(DynamicAnimator &animator) : animator_(animator) {}

    // Owns what the wall fixtures point to; all edges of one boundary share one tag.
    std::vector<std::unique_ptr<BoundaryTag>> tags;
    QList<Began> began;

    // The body's type decides what the user data is: an Item on a dynamic body, a BoundaryTag on a
    // static one. Any new kind of body must keep to this, or the cast reads the wrong type.
    static Item *itemOf(b2Fixture *fixture) { return fixture->GetBody()->GetType() == b2_dynamicBody ? reinterpret_cast<Item *>(fixture->GetUserData().pointer) : nullptr; }
    static BoundaryTag *boundaryOf(b2Fixture *fixture) { return fixture->GetBody()->GetType() == b2_staticBody ? reinterpret_cast<BoundaryTag *>(fixture->GetUserData().pointer) : nullptr; }

    // Replaces Box2D's own category and mask filter. It is asked when two fixtures' boxes start to
    // overlap, and again after Refilter().
    bool ShouldCollide(b2Fixture *a, b2Fixture *b) override
    {
        Item *first = itemOf(a);
        Item *second = itemOf(b);
        if (first && second) {
            // One behaviour must name both items: if one names A and another names B, A and B pass
            // through each other.
            for (const auto &behavior : std::as_const(animator_.lasting_)) {
                auto *collision = dynamic_cast<CollisionBehavior *>(behavior.get());
                if (!collision || collision->collisionMode() == CollisionBehavior::Mode::Boundaries)
                    continue;
                const QList<View *> items = collision->items();
                if (items.contains(first->view.data()) && items.contains(second->view.data()))
                    return true;
            }
            return false;
        }
        Item *item = first ? first : second;
        BoundaryTag *tag = first ? boundaryOf(b) : boundaryOf(a);
        // A wall stops only the items of the behaviour it belongs to; others pass through.
        return item && tag && tag->behavior->collisionMode() != CollisionBehavior::Mode::Items
               && tag->behavior->items().contains(item->view.data());
    }

    // Called from within the world's step, so it only records. Two items meeting are not recorded.
    // Each edge is a fixture of its own, so a ball rolling into a rectangle's corner is recorded
    // once for each of the two edges, with the same identifier.
    void BeginContact(b2Contact *contact) override
    {
        b2Fixture *a = contact->GetFixtureA();
        b2Fixture *b = contact->GetFixtureB();
        Item *item = itemOf(a) ? itemOf(a) : itemOf(b);
        BoundaryTag *tag = boundaryOf(a) ? boundaryOf(a) : boundaryOf(b);
        if (!item || !tag || !contact->IsTouching())
            return;
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        const int count = contact->GetManifold()->pointCount;
        // A box landing flat has two contact points; the first is told.
        const QPointF point = count > 0 ? toPoints(manifold.points[0]) : item->view->center();
        // The tag has only a raw pointer; the matching entry in the list supplies the shared
        // pointer that the weak one is made from.
        for (const auto &behavior : std::as_const(animator_.lasting_))
            if (behavior.get() == tag->behavior)
                began << Began{behavior, item->view, tag->identifier, point};
    }

private:
    DynamicAnimator &animator_;
};

// The world's own gravity is zero, as only items named by a gravity behaviour may fall; step()
// applies it as a force on each.
DynamicAnimator::DynamicAnimator(View *referenceView)
    : referenceView_(referenceView), world_(std::make_unique<b2World>(b2Vec2(0, 0))), contacts_(std::make_unique<Contacts>(*this))
{
    world_->SetContactFilter(contacts_.get());
    world_->SetContactListener(contacts_.get());
}

DynamicAnimator::~DynamicAnimator()
{
    stopStepping();
    // Others may still hold the behaviours; with a null animator their setters no longer call into
    // this object.
    for (const auto &behavior : std::as_const(behaviors_))
        behavior->animator_ = nullptr;
}

void DynamicAnimator::behaviorChanged(const DynamicBehavior *behavior)
{
    // A push's direction and magnitude are read when it is given, so changing them needs no
    // rebuild.
    if (dynamic_cast<const PushBehavior *>(behavior)) {
        const QList<View *> items = behavior->items();
        if (std::any_of(items.begin(), items.end(), [this](View *view) { return !itemFor(view); }))
            dirty_ = true;
        return;
    }
    dirty_ = true;
    if (dynamic_cast<const CollisionBehavior *>(behavior))
        boundariesDirty_ = true;
}

bool DynamicAnimator::isRunning() const { return link_ && link_->isValid(); }

void DynamicAnimator::addBehavior(const std::shared_ptr<DynamicBehavior> &behavior)
{
    // Adding a behaviour twice does nothing; to move one to another animator, remove it from the
    // first beforehand.
    if (!behavior || behavior->animator_ == this)
        return;
    if (behavior->animator_ && behavior->animator_ != this) {
        qWarning("kit: DynamicAnimator: a behaviour is in another animator; not added");
        return;
    }
    behavior->animator_ = this;
    behaviors_ << behavior;
    if (auto push = std::dynamic_pointer_cast<PushBehavior>(behavior)) {
        // A push already given elsewhere is kept in the list but does not push again.
        if (!push->spent_)
            pendingPushes_ << push;
    } else {
        lasting_ << behavior;
    }
    behaviorChanged(behavior.get());
    startStepping();
}

void DynamicAnimator::removeBehavior(const std::shared_ptr<DynamicBehavior> &behavior)
{
    if (!behaviors_.removeOne(behavior))
        return;
    behavior->animator_ = nullptr;
    lasting_.removeOne(behavior);
    // For other kinds the cast gives null, which is never in this list.
    pendingPushes_.removeOne(std::dynamic_pointer_cast<PushBehavior>(behavior));
    // Its items may have to leave the world, whatever kind it was.
    dirty_ = true;
    if (dynamic_cast<const CollisionBehavior *>(behavior.get()))
        boundariesDirty_ = true;
    // Without behaviours step() returns at once, so the world has to be emptied here.
    if (behaviors_.isEmpty()) {
        stopStepping();
        rebuild();
    }
}

void DynamicAnimator::removeAllBehaviors()
{
    // Also makes a step() that is still telling contacts skip those of the removed behaviours.
    for (const auto &behavior : std::as_const(behaviors_))
        behavior->animator_ = nullptr;
    behaviors_.clear();
    lasting_.clear();
    pendingPushes_.clear();
    contacts_->began.clear();
    stopStepping();
    dirty_ = true;
    boundariesDirty_ = true;
    rebuild();
}

void DynamicAnimator::startStepping()
{
    if (isRunning())
        return;
    // The callback must not reach an animator that has been deleted.
    QPointer<DynamicAnimator> self(this);
    link_ = DisplayLink::make(
        [self](DisplayLink &) {
            if (self)
                self->step();
        },
        this);
}

void DynamicAnimator::stopStepping()
{
    if (link_)
        link_->invalidate();
    link_.reset();
}

// Knows only the views taken in by the last rebuild(); one named since then gives null.
DynamicAnimator::Item *DynamicAnimator::itemFor(View *view) const
{
    for (const auto &item : items_)
        if (item->view == view)
            return item.get();
    return nullptr;
}

// Bodies of views still named are kept, so their speed and angle survive a change of settings.
// Must not run during the world's step, when bodies cannot be created or destroyed.
void DynamicAnimator::rebuild()
{
    dirty_ = false;
    // The items of every behaviour, in the order the behaviours name them.
    QList<View *> wanted;
    // Pushes count too, even spent ones: their items stay in the world while the behaviour is
    // added.
    for (const auto &behavior : std::as_const(behaviors_))
        for (View *view : behavior->items())
            if (!wanted.contains(view))
                wanted << view;

    for (auto it = items_.begin(); it != items_.end();) {
        if (!(*it)->view || !wanted.contains((*it)->view.data())) {
            world_->DestroyBody((*it)->body);
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    for (View *view : std::as_const(wanted)) {
        if (itemFor(view))
            continue;
        auto item = std::make_unique<Item>();
        item->view = view;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // A new body starts at rest and at angle 0, whatever the view's transform.
        def.position = toWorld(view->center());
        def.bullet = true; // small, fast bubbles must not pass through thin walls
        item->body = world_->CreateBody(&def);
        const QRectF bounds = view->bounds();
        b2FixtureDef fixture;
        b2CircleShape circle;
        b2PolygonShape box;
        if (isRound(*view)) {
            circle.m_radius = float(bounds.width() / 2 * kMetres);
            fixture.shape = &circle;
        } else {
            // SetAsBox() takes half sides: a 60 x 40 view gives 0.3 and 0.2.
            box.SetAsBox(float(bounds.width() / 2 * kMetres), float(bounds.height() / 2 * kMetres));
            fixture.shape = &box;
        }
        fixture.density = 1;
        fixture.friction = 0;
        // Stays valid when the pointer is moved into items_, as the Item itself does not move.
        fixture.userData.pointer = reinterpret_cast<uintptr_t>(item.get());
        item->body->CreateFixture(&fixture);
        items_.push_back(std::move(item));
    }

    // Item properties: the last item behaviour that names an item wins.
    for (const auto &item : items_) {
        double elasticity = 0;
        bool rotates = true;
        double density = 1;
        // The whole set is taken from the last behaviour, including values it left at their
        // defaults.
        for (const auto &behavior : std::as_const(lasting_))
            if (auto *properties = dynamic_cast<DynamicItemBehavior *>(behavior.get()); properties && properties->items().contains(item->view.data())) {
                elasticity = properties->elasticity();
                rotates = properties->allowsRotation();
                density = properties->density();
            }
        const QRectF bounds = item->view->bounds();
        const double width = bounds.width() * kMetres;
        const double height = bounds.height() * kMetres;
        // 100 x 100 points at density 1 is 1 kg, 50 x 50 is 0.25 kg. Round views count their full
        // square too.
        item->mass = density * width * height;
        b2MassData mass;
        // Box2D turns a mass of zero into 1 kg, so an empty or weightless item gets a tiny one
        // instead.
        mass.mass = float(std::max(item->mass, 1e-6));
        mass.center = b2Vec2(0, 0);
        // Moment of inertia of a solid rectangle about its centre: for 1 kg and 1 m x 1 m, 2 / 12
        // = 0.167.
        mass.I = float(mass.mass * (width * width + height * height) / 12.0);
        for (b2Fixture *fixture = item->body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            fixture->SetRestitution(float(elasticity));
            fixture->SetFriction(0);
            // Makes Box2D ask ShouldCollide() again for existing contacts, so that a new mode
            // takes effect on items already touching.
            fixture->Refilter();
        }
        // Has to come before SetMassData(): a change of this flag makes Box2D work out the mass
        // from the fixtures again, overwriting ours.
        item->body->SetFixedRotation(!rotates);
        item->body->SetMassData(&mass);
    }
    if (boundariesDirty_)
        rebuildBoundaries();
}

void DynamicAnimator::rebuildBoundaries()
{
    boundariesDirty_ = false;
    // The body goes first, as its edges point to the tags cleared below.
    if (boundaries_) {
        world_->DestroyBody(boundaries_);
        boundaries_ = nullptr;
    }
    contacts_->tags.clear();
    b2BodyDef def;
    def.type = b2_staticBody;
    boundaries_ = world_->CreateBody(&def);
    // Walls are two-sided, as items may meet them from either side (an open path): one edge a
    // segment, points closer than half a point merged.
    const auto addChain = [this](CollisionBehavior *behavior, const QString &identifier, const QList<QPointF> &points, bool closed) {
        QList<QPointF> kept;
        for (const QPointF &point : points)
            if (kept.isEmpty() || QLineF(kept.last(), point).length() >= 0.5)
                kept << point;
        // The closing segment would otherwise be shorter than half a point.
        if (closed && kept.size() > 2 && QLineF(kept.last(), kept.first()).length() < 0.5)
            kept.removeLast();
        if (kept.size() < 2)
            return;
        auto tag = std::make_unique<BoundaryTag>(BoundaryTag{behavior, identifier});
        // Four points give four segments when closed, the last leading back to the first, and
        // three when open. A closed 100 x 0 rectangle shrinks to two points and gives one segment,
        // not the same one twice.
        const int segments = closed && kept.size() > 2 ? int(kept.size()) : int(kept.size()) - 1;
        for (int i = 0; i < segments; ++i) {
            b2EdgeShape edge;
            edge.SetTwoSided(toWorld(kept[i]), toWorld(kept[(i + 1) % kept.size()]));
            b2FixtureDef fixture;
            fixture.shape = &edge;
            fixture.friction = 0;
            fixture.userData.pointer = reinterpret_cast<uintptr_t>(tag.get());
            boundaries_->CreateFixture(&fixture);
        }
        contacts_->tags.push_back(std::move(tag));
    };
    for (const auto &behavior : std::as_const(lasting_)) {
        auto *collision = dynamic_cast<CollisionBehavior *>(behavior.get());
        if (!collision)
            continue;
        if (collision->translatesReferenceBoundsIntoBoundary() && referenceView_)
            addChain(collision, CollisionBehavior::referenceBoundsIdentifier(), rectanglePoints(referenceView_->bounds()), true);
        for (const QString &identifier : collision->boundaryIdentifiers()) {
            // Always present: the identifiers and the boundaries are changed together.
            const CollisionBehavior::Boundary boundary = *collision->boundary(identifier);
            switch (boundary.kind) {
            case CollisionBehavior::Boundary::Kind::Rectangle: addChain(collision, identifier, rectanglePoints(boundary.rect), true); break;
            case CollisionBehavior::Boundary::Kind::RoundedRectangle:
                addChain(collision, identifier, roundedRectanglePoints(boundary.rect, boundary.cornerRadius), true);
                break;
            case CollisionBehavior::Boundary::Kind::Path: addChain(collision, identifier, boundary.points, false); break;
            }
        }
    }
}

void DynamicAnimator::updateItemUsingCurrentState(View *item)
{
    // Gives a view named only since the last step its body first.
    if (dirty_)
        rebuild();
    if (Item *found = itemFor(item))
        found->body->SetTransform(toWorld(item->center()), found->body->GetAngle());
}

QPointF DynamicAnimator::linearVelocityForItem(View *item) const
{
    const Item *found = itemFor(item);
    // Scaling is all a velocity needs too: 2 m/s is 200 points per second.
    return found ? toPoints(found->body->GetLinearVelocity()) : QPointF();
}

void DynamicAnimator::step()
{
    if (behaviors_.isEmpty())
        return;
    if (dirty_)
        rebuild();
    for (const auto &behavior : std::as_const(lasting_)) {
        if (auto *gravity = dynamic_cast<GravityBehavior *>(behavior.get())) {
            // Force is mass times acceleration, so heavy and light items fall alike: (0, 1) is 10
            // m/s², or 2.5 N on 0.25 kg. Box2D clears forces after a step, hence again each time;
            // several gravity behaviours add up.
            const QPointF direction = gravity->gravityDirection() * kGravityPerUnit;
            for (View *view : gravity->items())
                if (Item *item = itemFor(view))
                    item->body->ApplyForceToCenter(b2Vec2(float(direction.x() * item->mass), float(direction.y() * item->mass)), true);
        }
    }
    for (const auto &push : std::exchange(pendingPushes_, {})) {
        // Set even when the direction is zero, so such a push is used up without moving anything.
        push->spent_ = true;
        const QPointF direction = push->pushDirection();
        const double length = std::hypot(direction.x(), direction.y());
        if (length <= 0)
            continue;
        // Magnitude 1.0: a 1-kg item (100 x 100 points at density 1) at 1 m/s, 100 points a second.
        const QPointF impulse = direction / length * push->magnitude();
        // Speed gained is impulse over mass: direction (3, 4) with magnitude 2 gives (1.2, 1.6),
        // which moves a 0.25-kg item at 8 m/s, 800 points per second.
        for (View *view : push->items())
            if (Item *item = itemFor(view))
                item->body->ApplyLinearImpulseToCenter(b2Vec2(float(impulse.x()), float(impulse.y())), true);
    }
    // The time is fixed rather than measured, so a late frame slows the motion instead of changing
    // its path. Contacts are queued during this call.
    world_->Step(float(kStepDuration), kVelocityIterations, kPositionIterations);

    View::performWithoutAnimation([&] {
        for (const auto &item : items_) {
            if (!item->view)
                continue;
            item->view->setCenter(toPoints(item->body->GetPosition()));
            // Replaces the view's whole transform; an item that may not rotate keeps its own.
            if (!item->body->IsFixedRotation())
                item->view->setTransform(QTransform().rotateRadians(item->body->GetAngle()));
        }
    });

    // Told after the step; a handler may add or remove behaviours.
    const QList<Contacts::Began> began = std::exchange(contacts_->began, {});
    for (const Contacts::Began &contact : began) {
        const std::shared_ptr<DynamicBehavior> behavior = contact.behavior.lock();
        auto *collision = dynamic_cast<CollisionBehavior *>(behavior.get());
        // Checked for each contact, as a handler called just before may have removed the behaviour
        // or deleted the view.
        if (!collision || collision->dynamicAnimator() != this || !contact.item)
            continue;
        // A copy, so that a handler may replace itself while it runs.
        if (const CollisionBehavior::BeganContact handler = collision->beganContactHandler())
            handler(contact.item, contact.identifier, contact.point);
    }
}

} // namespace kit
