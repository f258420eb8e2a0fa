// The sphere of tags: its turning by itself frame by frame, with the finger, and after the finger
// lifts, all on the virtual clock's display link.
#include "kit/foundation/DisplayLink.h"
#include "kit/views/TagSphereView.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Point = kit::TagSphereView::Point;

double length(const Point &p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// The turn about the vertical axis that carries a to b, in radians.
double turnAboutY(const Point &a, const Point &b)
{
    double angle = std::atan2(a.z, a.x) - std::atan2(b.z, b.x);
    while (angle > M_PI)
        angle -= 2 * M_PI;
    while (angle < -M_PI)
        angle += 2 * M_PI;
    return std::abs(angle);
}

class TagSphere : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setRootView(new kit::View);
        sphere = new kit::TagSphereView(QRectF(10, 100, 300, 300));
        window.rootView()->addSubview(sphere);
        QList<kit::View *> tags;
        for (int i = 0; i < 20; ++i) {
            auto *tag = new kit::View(QRectF(0, 0, 30, 20));
            sphere->addSubview(tag);
            tags.append(tag);
        }
        sphere->setCloudTags(tags);
        clock.advance(1); // the tags have appeared
    }
    void TearDown() override { frames.reset(); }

    // Runs exactly n display-link frames.
    void runFrames(int n)
    {
        int seen = 0;
        frames = kit::DisplayLink::make([&seen](kit::DisplayLink &) { ++seen; });
        while (seen < n)
            clock.advance(1.0 / kit::DisplayLink::framesPerSecond);
        ASSERT_EQ(seen, n);
        frames->invalidate();
    }
    // The front-most tag, the one a finger turns most visibly.
    int frontIndex() const
    {
        int best = 0;
        for (int i = 1; i < int(sphere->tags().size()); ++i)
            if (sphere->pointAtIndex(i).z > sphere->pointAtIndex(best).z)
                best = i;
        return best;
    }

    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    kit::TagSphereView *sphere = nullptr;
    std::shared_ptr<kit::DisplayLink> frames;
};

TEST_F(TagSphere, PointsAreSpreadOverTheUnitSphere)
{
    double ySum = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(length(sphere->pointAtIndex(i)), 1.0, 1e-9) << i;
        ySum += sphere->pointAtIndex(i).y;
    }
    // As many above the equator as below it.
    EXPECT_NEAR(ySum, 0.0, 1e-9);
}

TEST_F(TagSphere, SixtyFramesTurnEveryPointByPointTwelveRadiansAboutTheAxis)
{
    ASSERT_TRUE(sphere->isAutoRotating());
    sphere->setRotationAxis({0, 1, 0});
    std::vector<Point> before;
    for (int i = 0; i < 20; ++i)
        before.push_back(sphere->pointAtIndex(i));

    runFrames(60);

    for (int i = 0; i < 20; ++i) {
        const Point after = sphere->pointAtIndex(i);
        EXPECT_NEAR(length(after), 1.0, 1e-12) << i;
        EXPECT_NEAR(after.y, before[i].y, 1e-12) << i;
        if (std::hypot(before[i].x, before[i].z) > 0.1) {
            EXPECT_NEAR(turnAboutY(before[i], after), 0.12, 1e-9) << i;
        }
    }
}

TEST_F(TagSphere, AFingerTurnsAboutTheAxisAcrossItsMotionByTheDistanceOverTheRadius)
{
    const int front = frontIndex();
    const Point before = sphere->pointAtIndex(front);
    const QPointF start = sphere->convertPoint(QPointF(100, 150), nullptr);

    // A quick start past the pan's threshold, then slowly on, so nothing is left to turn after the
    // finger lifts.
    driver.touchDown(start);
    clock.advance(0.05);
    driver.touchMove(start + QPointF(12, 0));
    for (int x = 14; x <= 60; x += 2) {
        clock.advance(0.2);
        driver.touchMove(start + QPointF(x, 0));
    }
    driver.touchUp(start + QPointF(60, 0));

    EXPECT_FALSE(sphere->isInertiaRunning());
    EXPECT_EQ(sphere->rotationAxis().x, 0);
    EXPECT_EQ(sphere->rotationAxis().z, 0);
    const Point after = sphere->pointAtIndex(front);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // 60 points on a radius of 150; the few frames of turning by itself before the pan was
    // recognised add a little.
    EXPECT_NEAR(turnAboutY(before, after), 60.0 / 150.0, 0.01);
    EXPECT_GT(after.x, before.x); // the front moved right with the finger
}

TEST_F(TagSphere, AfterAFastPanTheTurnSlowsFrameByFrameThenTheSphereTurnsByItselfAgain)
{
    const QPointF start = sphere->convertPoint(QPointF(60, 150), nullptr);
    driver.drag(start, start + QPointF(180, 0), 0.15, 6);

    ASSERT_TRUE(sphere->isInertiaRunning());
    EXPECT_FALSE(sphere->isAutoRotating());
    double angle = sphere->inertiaAngle();
    ASSERT_GT(angle, kit::TagSphereView::kAutoRotationAngle);

    const int front = frontIndex();
    int inertiaFrames = 0;
    while (sphere->isInertiaRunning()) {
        const Point before = sphere->pointAtIndex(front);
        runFrames(1);
        EXPECT_NEAR(turnAboutY(before, sphere->pointAtIndex(front)), angle, 1e-9);
        if (sphere->isInertiaRunning()) {
            EXPECT_NEAR(sphere->inertiaAngle(), angle * 0.92, 1e-12);
            angle = sphere->inertiaAngle();
        }
        ASSERT_LT(++inertiaFrames, 600);
    }
    // It stopped once the turn was no faster than the turning by itself, which runs again.
    EXPECT_LT(angle * 0.92, kit::TagSphereView::kAutoRotationAngle);
    ASSERT_TRUE(sphere->isAutoRotating());
    const Point before = sphere->pointAtIndex(front);
    runFrames(1);
    const Point after = sphere->pointAtIndex(front);
    const Point axis = sphere->rotationAxis();
    // One frame of auto-rotation about the pan's last axis: the chord of a 0.002 rad turn.
    const double axisLength = length(axis);
    const double along = (before.x * axis.x + before.y * axis.y + before.z * axis.z) / axisLength;
    const double radius = std::sqrt(std::max(0.0, 1 - along * along));
    const double chord = length({after.x - before.x, after.y - before.y, after.z - before.z});
    EXPECT_NEAR(chord, 2 * radius * std::sin(kit::TagSphereView::kAutoRotationAngle / 2), 1e-9);
}

TEST_F(TagSphere, AnotherPanStopsTheInertiaAtOnce)
{
    const QPointF start = sphere->convertPoint(QPointF(60, 150), nullptr);
    driver.drag(start, start + QPointF(180, 0), 0.15, 6);
    ASSERT_TRUE(sphere->isInertiaRunning());
    // A slow second pan leaves nothing to slow down: the sphere turns by itself about its axis.
    driver.drag(start, start + QPointF(0, 90), 9.0, 30);
    EXPECT_FALSE(sphere->isInertiaRunning());
    EXPECT_TRUE(sphere->isAutoRotating());
    EXPECT_EQ(sphere->rotationAxis().y, 0);
}

} // namespace
