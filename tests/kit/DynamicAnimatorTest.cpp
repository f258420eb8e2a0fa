// The dynamic animator at virtual time: gravity and push in their units, mass from the bounds,
// bounces off rectangles, rounded rectangles and open paths with the contact told once, the
// collision modes, the reference bounds, items moved by hand, stopping, and the same frames from
// the same inputs.
#include "kit/foundation/DisplayLink.h"
#include "kit/layers/Layer.h"
#include "kit/physics/DynamicAnimator.h"
#include "kit/physics/DynamicBehaviors.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/View.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kit::CollisionBehavior;
using kit::DynamicAnimator;
using kit::DynamicItemBehavior;
using kit::GravityBehavior;
using kit::PushBehavior;

// One call of the contact handler, in the order the calls came. The item pointer refers to a view
// under the reference view and does not own it.
struct Contact
{
    kit::View *item;
    QString identifier;
    QPointF point;
};

class DynamicAnimatorTest : public ::testing::Test
{
protected:
    // A round item of the diameter centred at the point.
    kit::View *ball(const QPointF &centre, double diameter = 40)
    {
        // The corner radius of half the diameter is what makes the square view a round body;
        // without it the item would collide as a box.
        auto *view = new kit::View(QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter));
        view->layer()->setCornerRadius(diameter / 2);
        reference.addSubview(view);
        return view;
    }
    kit::View *box(const QRectF &frame)
    {
        auto *view = new kit::View(frame);
        reference.addSubview(view);
        return view;
    }
    // Returns the behaviour it has added, so a test can ask later whether it is spent or take it
    // out again.
    std::shared_ptr<PushBehavior> push(kit::View *item, const QPointF &direction, double magnitude)
    {
        auto behavior = std::make_shared<PushBehavior>(QList<kit::View *>{item});
        behavior->setPushDirection(direction);
        behavior->setMagnitude(magnitude);
        animator.addBehavior(behavior);
        return behavior;
    }
    // Builds the behaviour with a handler that records contacts. Boundaries and mode are left to
    // the test, which can still set them on the returned behaviour after it was added to the
    // animator.
    std::shared_ptr<CollisionBehavior> collide(QList<kit::View *> items)
    {
        auto behavior = std::make_shared<CollisionBehavior>(items);
        behavior->setBeganContactHandler([this](kit::View *item, const QString &identifier, const QPointF &point) {
            contacts.push_back({item, identifier, point});
        });
        animator.addBehavior(behavior);
        return behavior;
    }
    void bouncy(QList<kit::View *> items, double elasticity)
    {
        auto behavior = std::make_shared<DynamicItemBehavior>(items);
        behavior->setElasticity(elasticity);
        // Without rotation a bounce cannot turn part of the speed into spin, so the speeds follow
        // from the elasticity alone.
        behavior->setAllowsRotation(false);
        animator.addBehavior(behavior);
    }

    kit::testing::VirtualClock clock;
    kit::View reference{QRectF(0, 0, 400, 800)};
    // Declared after the clock and the reference view and so destroyed before both: it holds a
    // pointer to the view.
    DynamicAnimator animator{&reference};
    std::vector<Contact> contacts;
};

// The item starts with its centre at y 50. With the speed raised before the move in each of 60
// steps, the fall is 1000 * (60 * 61 / 2) / 3600, about 508 points instead of 500, which the
// tolerance of 10 allows for.
TEST_F(DynamicAnimatorTest, GravityOfOneIsAThousandPointsPerSecondSquared)
{
    kit::View *item = box(QRectF(100, 0, 100, 100));
    animator.addBehavior(std::make_shared<GravityBehavior>(QList<kit::View *>{item}));
    clock.advance(1.0);
    EXPECT_NEAR(animator.linearVelocityForItem(item).y(), 1000, 1);
    EXPECT_NEAR(animator.linearVelocityForItem(item).x(), 0, 1e-6);
    // Semi-implicit steps of 1/60 s: a little over the exact 500 points.
    EXPECT_NEAR(item->center().y() - 50, 500, 10);
}

struct PushCase
{
    const char *name;
    QSizeF size;
    QPointF direction;
    double magnitude;
    QPointF velocity;
};

class PushUnits : public DynamicAnimatorTest, public ::testing::WithParamInterface<PushCase>
{
};

// The direction is made a unit vector; the speed is magnitude over mass, the mass the bounds' area.
TEST_P(PushUnits, GiveTheSpeedOfTheirMagnitudeOverTheMass)
{
    kit::View *item = box(QRectF(QPointF(100, 100), GetParam().size));
    const auto behavior = push(item, GetParam().direction, GetParam().magnitude);
    // One frame is enough: the push acts on the next step and is spent then.
    clock.advance(1.0 / 60);
    const QPointF velocity = animator.linearVelocityForItem(item);
    EXPECT_NEAR(velocity.x(), GetParam().velocity.x(), 0.01);
    EXPECT_NEAR(velocity.y(), GetParam().velocity.y(), 0.01);
    EXPECT_TRUE(behavior->isSpent());
    // Given once: the speed stays without another push.
    clock.advance(0.5);
    EXPECT_NEAR(animator.linearVelocityForItem(item).x(), GetParam().velocity.x(), 0.01);
}

// A 100 by 100 item has mass 1, and a magnitude of 1 gives it 100 points a second. Direction (3,
// 4) becomes (0.6, 0.8), hence (60, 80). A 50 by 50 item has a quarter of the mass and gets 400.
// The length of 300 does not count, so magnitude 0.2 gives 20. A zero direction has no unit vector
// and must leave the item at rest.
INSTANTIATE_TEST_SUITE_P(Cases, PushUnits,
                         ::testing::Values(PushCase{"unit_item", {100, 100}, {3, 4}, 1.0, {60, 80}},
                                           PushCase{"quarter_mass", {50, 50}, {1, 0}, 1.0, {400, 0}},
                                           PushCase{"long_direction", {100, 100}, {0, -300}, 0.2, {0, -20}},
                                           PushCase{"no_direction", {100, 100}, {0, 0}, 1.0, {0, 0}}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(DynamicAnimatorTest, ABallBouncesOffARectangleBoundaryAndTheContactIsToldOnce)
{
    kit::View *item = ball(QPointF(200, 300));
    auto collision = collide({item});
    // The bottom wall is at y 100 + 400 = 500. The ball's lower edge starts at 320 and has 180
    // points to fall, which takes about 0.6 s, well inside the loop's 60 frames.
    collision->addBoundary(QStringLiteral("boundary"), QRectF(20, 100, 360, 400));
    bouncy({item}, 0.6);
    animator.addBehavior(std::make_shared<GravityBehavior>(QList<kit::View *>{item}));
    double lowest = 0;
    bool rose = false;
    // Steps frame by frame, because the lowest point and the upward speed would be missed in one
    // long step. It stops at the first rise, before the ball can come down again and make a second
    // contact.
    for (int frame = 0; frame < 60 && !rose; ++frame) {
        clock.advance(1.0 / 60);
        lowest = std::max(lowest, item->frame().bottom());
        rose = !contacts.empty() && animator.linearVelocityForItem(item).y() < 0;
    }
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].item, item);
    EXPECT_EQ(contacts[0].identifier, QStringLiteral("boundary"));
    EXPECT_NEAR(contacts[0].point.y(), 500, 2);
    EXPECT_TRUE(rose) << "elasticity 0.6 sends it back up";
    // One point of slack for sinking into the wall; more would mean that the ball passed through
    // it.
    EXPECT_LE(lowest, 501);
}

// The intro pushes a bubble every 0.4 s while others rest on a wall: a push added does not make
// the walls anew, so a contact that goes on is told once.
TEST_F(DynamicAnimatorTest, PushesAddedLaterDoNotTellAContactThatGoesOnAgain)
{
    kit::View *resting = ball(QPointF(200, 300));
    kit::View *other = ball(QPointF(100, 100));
    auto collision = collide({resting});
    // The ball's lower edge starts exactly on this line, so it is in contact from the beginning
    // and stays there for the two seconds of the loop.
    collision->addBoundary(QStringLiteral("floor"), QList<QPointF>{{0, 320}, {400, 320}});
    animator.addBehavior(std::make_shared<GravityBehavior>(QList<kit::View *>{resting}));
    for (int i = 0; i < 10; ++i) {
        clock.advance(0.2);
        // Acts on the other ball, which is not part of the collision: what is tested is the adding
        // of behaviours, not the motion.
        push(other, QPointF(1, 0), 0.01);
    }
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_NEAR(resting->frame().bottom(), 320, 1);
}

TEST_F(DynamicAnimatorTest, ARoundedRectangleIsACurvedWall)
{
    // A ball dropped beside the rounded corner of the head rolls off it sideways.
    kit::View *item = ball(QPointF(130, 100), 20);
    auto collision = collide({item});
    // With a radius of 100 the 200-point square becomes a circle around (200, 400). The ball comes
    // down 70 points left of its middle, meets it after a fall of about 215 points and is pushed
    // outward.
    collision->addBoundary(QStringLiteral("head"), QRectF(100, 300, 200, 200), 100);
    animator.addBehavior(std::make_shared<GravityBehavior>(QList<kit::View *>{item}));
    clock.advance(1.0);
    ASSERT_FALSE(contacts.empty());
    EXPECT_EQ(contacts[0].identifier, QStringLiteral("head"));
    EXPECT_LT(animator.linearVelocityForItem(item).x(), -1) << "the curve turns the fall to the left";
}

TEST_F(DynamicAnimatorTest, AnOpenPathLeavesItsEndsOpen)
{
    // A funnel under a lid: slanted walls down to a neck 60 points wide, open at the bottom. A
    // small ball inside slides down the left wall, through the neck and out below.
    kit::View *item = ball(QPointF(120, 150), 20);
    auto collision = collide({item});
    // The points run up the left side of the neck, out along the slant, across the lid and down
    // the right side. The last is not joined to the first; a closing line at y 700 would hold the
    // ball inside.
    collision->addBoundary(QStringLiteral("funnel"), QList<QPointF>{{170, 700}, {170, 300}, {20, 100}, {380, 100}, {230, 300}, {230, 700}});
    collision->setCollisionMode(CollisionBehavior::Mode::Boundaries);
    auto gravity = std::make_shared<GravityBehavior>(QList<kit::View *>{item});
    // Half gravity, 500 points a second squared. The length of the direction counts here, unlike
    // that of a push.
    gravity->setGravityDirection(QPointF(0, 0.5));
    animator.addBehavior(gravity);
    clock.advance(2.0);
    EXPECT_GT(item->center().y(), 700) << "out below the neck";
    EXPECT_GT(item->center().x(), 170);
    EXPECT_LT(item->center().x(), 230);
    ASSERT_FALSE(contacts.empty());
    EXPECT_EQ(contacts[0].identifier, QStringLiteral("funnel"));
}

// The two flags are the outcomes expected of a mode: whether the balls hit one another, and
// whether the right ball is still within the wall at the end.
struct ModeCase
{
    const char *name;
    CollisionBehavior::Mode mode;
    bool itemsMeet;
    bool boundaryHolds;
};

class CollisionModes : public DynamicAnimatorTest, public ::testing::WithParamInterface<ModeCase>
{
};

// The left ball runs at 200 points a second into the resting right one (both 0.16 kg); a wall
// stands at x 390.
TEST_P(CollisionModes, DecideWhatMeets)
{
    // The gap between the two balls is 280 - 120 = 160 points, so at 200 a second they meet after
    // 0.8 s, before the first check.
    kit::View *left = ball(QPointF(100, 200));
    kit::View *right = ball(QPointF(300, 200));
    auto collision = collide({left, right});
    collision->setCollisionMode(GetParam().mode);
    collision->addBoundary(QStringLiteral("wall"), QList<QPointF>{{390, 0}, {390, 400}});
    // With full elasticity and equal masses the balls swap speeds: the left one nearly stops,
    // while one that met nothing keeps its 200.
    bouncy({left, right}, 1.0);
    push(left, QPointF(1, 0), 0.32);
    clock.advance(1.0);
    // Met: the left ball gave its speed to the right one.
    EXPECT_EQ(animator.linearVelocityForItem(left).x() < 75, GetParam().itemsMeet);
    // After a hit the right ball runs at 200 a second from x 320 and reaches the wall about 0.35 s
    // later. By now it has either been turned back there or gone far past 391.
    clock.advance(1.0);
    EXPECT_EQ(right->frame().right() <= 391, GetParam().boundaryHolds);
}

INSTANTIATE_TEST_SUITE_P(Modes, CollisionModes,
                         ::testing::Values(ModeCase{"everything", CollisionBehavior::Mode::Everything, true, true},
                                           ModeCase{"items", CollisionBehavior::Mode::Items, true, false},
                                           ModeCase{"boundaries", CollisionBehavior::Mode::Boundaries, false, true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(DynamicAnimatorTest, TheReferenceBoundsHoldWhenAsked)
{
    kit::View *item = ball(QPointF(100, 100));
    auto collision = collide({item});
    collision->setTranslatesReferenceBoundsIntoBoundary(true);
    // On 0.16 of mass a magnitude of 2 gives 1250 points a second, about 21 a frame, so this also
    // tests that a fast ball does not slip through the left edge.
    push(item, QPointF(-1, 0), 2.0);
    clock.advance(2.0);
    EXPECT_GE(item->frame().left(), -1);
    ASSERT_FALSE(contacts.empty());
    EXPECT_EQ(contacts[0].identifier, CollisionBehavior::referenceBoundsIdentifier());
}

TEST_F(DynamicAnimatorTest, AnItemMovedByHandGoesOnFromItsNewPlace)
{
    kit::View *item = box(QRectF(0, 0, 100, 100));
    push(item, QPointF(1, 0), 1.0);
    clock.advance(0.5);
    item->setCenter(QPointF(50, 400));
    // Tells the animator to take over the view's new centre; the speed of 100 points a second is
    // kept, so another half second leads from x 50 to 100.
    animator.updateItemUsingCurrentState(item);
    clock.advance(0.5);
    EXPECT_NEAR(item->center().x(), 100, 2) << "half a second more at 100 points a second";
    EXPECT_NEAR(item->center().y(), 400, 0.01);
}

TEST_F(DynamicAnimatorTest, WithoutBehavioursNothingStepsAndTheViewsStay)
{
    kit::View *item = ball(QPointF(200, 100));
    auto collision = collide({item});
    collision->addBoundary(QStringLiteral("floor"), QList<QPointF>{{0, 130}, {400, 130}});
    animator.addBehavior(std::make_shared<GravityBehavior>(QList<kit::View *>{item}));
    EXPECT_TRUE(animator.isRunning());
    // Short enough for the ball to be still falling: it has 10 points to go, which take about 0.14
    // s.
    clock.advance(0.05);
    const QPointF stopped = item->center();
    animator.removeAllBehaviors();
    EXPECT_FALSE(animator.isRunning());
    // Removing the last behaviour has to release the display link too, or frames would go on being
    // asked for with nothing to move.
    EXPECT_EQ(kit::DisplayLink::activeCount(), 0);
    clock.advance(1.0);
    EXPECT_EQ(item->center(), stopped);
    EXPECT_TRUE(contacts.empty()) << "no contact is told after the behaviours went";
}

// Spent pushes stay in the animator but are not given again; one taken away before the next step
// is never given, and an item only it named leaves the world.
TEST_F(DynamicAnimatorTest, EachPushIsGivenOnceAtTheNextStepUnlessTakenAwayFirst)
{
    kit::View *item = box(QRectF(100, 100, 100, 100));
    // Keeps the item in the world through a behaviour other than the pushes, so removing a push
    // later does not take it out.
    collide({item});
    push(item, QPointF(1, 0), 1.0);
    push(item, QPointF(1, 0), 1.0);
    clock.advance(1.0 / 60);
    EXPECT_NEAR(animator.linearVelocityForItem(item).x(), 200, 0.01) << "both pushes of one frame";
    for (int i = 0; i < 50; ++i)
        push(item, QPointF(0, 1), 0.01);
    const auto late = push(item, QPointF(1, 0), 1.0);
    animator.removeBehavior(late);
    clock.advance(0.5);
    EXPECT_NEAR(animator.linearVelocityForItem(item).x(), 200, 0.01) << "the push taken away was not given";
    EXPECT_NEAR(animator.linearVelocityForItem(item).y(), 50, 0.01) << "fifty small pushes, each once";
    // The collision, the two first pushes and the fifty small ones; the removed push is gone,
    // while the spent ones still count.
    EXPECT_EQ(animator.behaviors().size(), 1 + 2 + 50);

    // No other behaviour names this box, so its place in the world hangs on the one push.
    kit::View *pushedOnly = box(QRectF(250, 100, 100, 100));
    const auto only = push(pushedOnly, QPointF(0, 1), 1.0);
    clock.advance(1.0 / 60);
    EXPECT_NEAR(animator.linearVelocityForItem(pushedOnly).y(), 100, 0.01) << "a push brings its item into the world";
    animator.removeBehavior(only);
    clock.advance(1.0 / 60);
    EXPECT_EQ(animator.linearVelocityForItem(pushedOnly), QPointF()) << "and taking it away takes the item out";
    const QPointF left = pushedOnly->center();
    clock.advance(0.5);
    EXPECT_EQ(pushedOnly->center(), left);
}

TEST_F(DynamicAnimatorTest, TheSameInputsGiveTheSameFrames)
{
    // Builds a whole world of its own for each run, so nothing carries over but the clock. The
    // second run begins 3 s later on that clock, which shows that the motion does not depend on
    // the absolute time.
    const auto run = [](kit::testing::VirtualClock &runClock) {
        kit::View space(QRectF(0, 0, 400, 800));
        DynamicAnimator physics(&space);
        QList<kit::View *> balls;
        for (int i = 0; i < 8; ++i) {
            // The balls are 36 wide at steps of 40 and each starts 13 points lower than the last,
            // so none touch at the start, but they meet while falling on the round head. Many
            // contacts at once are where an unstable order would show.
            auto *view = new kit::View(QRectF(40 + 40 * i, 100 + 13 * i, 36, 36));
            view->layer()->setCornerRadius(18);
            space.addSubview(view);
            balls << view;
        }
        auto collision = std::make_shared<CollisionBehavior>(balls);
        collision->setTranslatesReferenceBoundsIntoBoundary(true);
        collision->addBoundary(QStringLiteral("head"), QRectF(100, 500, 200, 200), 100);
        physics.addBehavior(collision);
        auto properties = std::make_shared<DynamicItemBehavior>(balls);
        properties->setElasticity(0.6);
        properties->setAllowsRotation(false);
        physics.addBehavior(properties);
        physics.addBehavior(std::make_shared<GravityBehavior>(balls));
        runClock.advance(3.0);
        QList<QPointF> centres;
        for (kit::View *view : balls)
            centres << view->center();
        // The centres are copied out because the views' space and the animator end with the run.
        return centres;
    };
    const QList<QPointF> first = run(clock);
    const QList<QPointF> second = run(clock);
    EXPECT_EQ(first, second);
}

} // namespace
