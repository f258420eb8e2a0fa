// The pulsing halo: its disc grows from nothing and fades through half its start alpha at the key
// time, endlessly; several halos are staggered evenly over one pulse.
#include "kit/layers/PulsingHaloLayer.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

double scaleOf(const QTransform &t) { return std::hypot(t.m11(), t.m12()); }

TEST(PulsingHalo, GrowsAndFadesThroughHalfAlphaAtTheKeyTimeAndRepeats)
{
    kit::testing::VirtualClock clock;
    kit::PulsingHaloLayer halo;
    halo.setRadius(40);
    halo.setFromValueForAlpha(0.8);
    halo.setKeyTimeForHalfOpacity(0.5);
    halo.setAnimationDuration(2);
    halo.setHaloColor(Qt::red);
    EXPECT_EQ(halo.halo()->bounds(), QRectF(0, 0, 80, 80));
    EXPECT_EQ(halo.halo()->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(halo.halo()->animationKeys(), QStringList{QStringLiteral("pulse")}); // settings restart one pulse
    clock.advance(1);
    EXPECT_NEAR(halo.halo()->presentation().opacity, 0.4, 1e-6);
    const double midScale = scaleOf(halo.halo()->presentation().transform);
    EXPECT_GT(midScale, 0.2);
    EXPECT_LT(midScale, 0.9);
    clock.advance(2); // one pulse later: the same point of the cycle
    EXPECT_NEAR(halo.halo()->presentation().opacity, 0.4, 1e-6);
    EXPECT_NEAR(scaleOf(halo.halo()->presentation().transform), midScale, 1e-6);
}

TEST(PulsingHalo, SeveralHalosAreStaggeredOverOnePulse)
{
    kit::testing::VirtualClock clock;
    kit::PulsingHaloLayer halos(3);
    halos.setAnimationDuration(1.2);
    EXPECT_EQ(halos.haloCount(), 3);
    EXPECT_NEAR(halos.instanceDelay(), 0.4, 1e-9);
    EXPECT_EQ(kit::PulsingHaloLayer(0).haloCount(), 1);
}

} // namespace
