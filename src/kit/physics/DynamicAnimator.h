#pragma once

#include "kit/physics/DynamicBehaviors.h"
#include "kit/views/View.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class b2Body;
class b2World;

namespace kit {

class DisplayLink;

// Moves views as bodies of a physics world: the behaviours added to it say which views (items)
// collide, fall, are pushed and bounce. One fixed step of 1/60 s per display frame (so on the kit
// clock), with fixed iterations, while any behaviour is added; the items' views follow their
// bodies after each step, and contacts with boundaries are told after it, on the main thread. Round
// views (corner radius half the width) are circles, others rectangles; 100 points make a metre.
// The same inputs at the same virtual times give the same frames. Main thread only.
class DynamicAnimator : public QObject
{
    Q_OBJECT
public:
    static constexpr double kStepDuration = 1.0 / 60.0;
    static constexpr double kPointsPerMetre = 100.0;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    // Item frames are read in the reference view's coordinates (the items are its subviews).
    explicit DynamicAnimator(View *referenceView);
    ~DynamicAnimator() override;

    View *referenceView() const { return referenceView_; }
    void addBehavior(const std::shared_ptr<DynamicBehavior> &behavior);
    void removeBehavior(const std::shared_ptr<DynamicBehavior> &behavior);
    // The views stay where the last step left them.
    void removeAllBehaviors();
    QList<std::shared_ptr<DynamicBehavior>> behaviors() const { return behaviors_; }
    bool isRunning() const;
    // Takes the item's present place (moved by someone else) as its body's; its speed is kept.
    void updateItemUsingCurrentState(View *item);
    // Speed of an item's body in points per second (zero for a view that is no item).
    QPointF linearVelocityForItem(View *item) const;

    // One step now, as a display frame would run it (tests and benchmarks).
    void step();

private:
    friend class DynamicBehavior;
    struct Item;
    class Contacts;
    // Items and their properties are taken again at the next step; the walls only when a collision
    // behaviour changed (new walls restart the contacts with them, and would tell them again); for a
    // push, only when it names an item the world does not hold yet.
    void behaviorChanged(const DynamicBehavior *behavior);
    void rebuild();
    void rebuildBoundaries();
    void startStepping();
    void stopStepping();
    Item *itemFor(View *view) const;

    QPointer<View> referenceView_;
    QList<std::shared_ptr<DynamicBehavior>> behaviors_;
    // What each step and contact looks at: the behaviours other than pushes, and the pushes not
    // given yet. Spent pushes stay in behaviors_ only, so that a pile of them costs a step nothing.
    QList<std::shared_ptr<DynamicBehavior>> lasting_;
    QList<std::shared_ptr<PushBehavior>> pendingPushes_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Contacts> contacts_;
    std::vector<std::unique_ptr<Item>> items_;
    b2Body *boundaries_ = nullptr;
    std::shared_ptr<DisplayLink> link_;
    bool dirty_ = false;
    bool boundariesDirty_ = false;
};

} // namespace kit
