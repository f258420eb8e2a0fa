#pragma once

#include "kit/views/View.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kit {

class DynamicAnimator;

// What a dynamic animator does to its items (views); behaviours are added to one animator.
// Lengths are points, with 100 points to a metre; main thread only.
class DynamicBehavior
{
public:
    explicit DynamicBehavior(QList<View *> items);
    virtual ~DynamicBehavior();
    DynamicBehavior(const DynamicBehavior &) = delete;
    DynamicBehavior &operator=(const DynamicBehavior &) = delete;

    QList<View *> items() const;
    // The animator it is added to (null when it is in none).
    DynamicAnimator *dynamicAnimator() const { return animator_; }

protected:
    // Tells the animator to take the behaviour's changed settings at its next step.
    void changed();

private:
    friend class DynamicAnimator;
    QList<QPointer<View>> items_;
    DynamicAnimator *animator_ = nullptr;
};

// Items bounce off each other and off boundaries: rectangles, rounded rectangles and open paths
// of points, each by an identifier, and, when asked, the animator's reference view's bounds. A
// contact of an item with a boundary is told after the step that made it.
class CollisionBehavior : public DynamicBehavior
{
public:
    enum class Mode { Items, Boundaries, Everything };
    using BeganContact = std::function<void(View *item, const QString &identifier, const QPointF &point)>;
    struct Boundary
    {
        enum class Kind { Rectangle, RoundedRectangle, Path } kind = Kind::Rectangle;
        QRectF rect;
        double cornerRadius = 0;
        QList<QPointF> points; // an open path
    };
    // The identifier of the reference view's bounds in contacts (a null string).
    static QString referenceBoundsIdentifier() { return QString(); }

    explicit CollisionBehavior(QList<View *> items);

    Mode collisionMode() const { return mode_; }
    void setCollisionMode(Mode mode);
    bool translatesReferenceBoundsIntoBoundary() const { return referenceBounds_; }
    void setTranslatesReferenceBoundsIntoBoundary(bool translates);

    void addBoundary(const QString &identifier, const QRectF &rect);
    void addBoundary(const QString &identifier, const QRectF &rect, double cornerRadius);
    void addBoundary(const QString &identifier, const QList<QPointF> &openPath);
    void removeBoundary(const QString &identifier);
    QStringList boundaryIdentifiers() const { return order_; }
    std::optional<Boundary> boundary(const QString &identifier) const;

    void setBeganContactHandler(BeganContact handler) { beganContact_ = std::move(handler); }
    const BeganContact &beganContactHandler() const { return beganContact_; }

private:
    void setBoundary(const QString &identifier, Boundary boundary);

    Mode mode_ = Mode::Everything;
    bool referenceBounds_ = false;
    QHash<QString, Boundary> boundaries_;
    QStringList order_;
    BeganContact beganContact_;
};

// A constant acceleration of its items: magnitude 1.0 is 1000 points per second squared.
class GravityBehavior : public DynamicBehavior
{
public:
    explicit GravityBehavior(QList<View *> items) : DynamicBehavior(std::move(items)) {}

    // (0, 1) by default: down at 1.0.
    QPointF gravityDirection() const { return direction_; }
    void setGravityDirection(const QPointF &direction);

private:
    QPointF direction_{0, 1};
};

// One push of its items at the next step: the direction is made a unit vector and the magnitude
// scales it; magnitude 1.0 gives a 100 x 100-point item of density 1 a speed of 100 points per
// second. An item's mass is its density times its bounds' area. The behaviour stays added, spent.
class PushBehavior : public DynamicBehavior
{
public:
    explicit PushBehavior(QList<View *> items) : DynamicBehavior(std::move(items)) {}

    QPointF pushDirection() const { return direction_; }
    void setPushDirection(const QPointF &direction);
    double magnitude() const { return magnitude_; }
    void setMagnitude(double magnitude);
    // Whether the push was given (it is given once).
    bool isSpent() const { return spent_; }

private:
    friend class DynamicAnimator;
    QPointF direction_{0, 0};
    double magnitude_ = 0;
    bool spent_ = false;
};

// Properties of its items: bounciness (0 none, 1 full), whether they turn, and their density.
// Items slide without friction.
class DynamicItemBehavior : public DynamicBehavior
{
public:
    explicit DynamicItemBehavior(QList<View *> items) : DynamicBehavior(std::move(items)) {}

    double elasticity() const { return elasticity_; }
    void setElasticity(double elasticity);
    bool allowsRotation() const { return allowsRotation_; }
    void setAllowsRotation(bool allows);
    double density() const { return density_; }
    void setDensity(double density);

private:
    double elasticity_ = 0;
    bool allowsRotation_ = true;
    double density_ = 1;
};

} // namespace kit
