// The coach-mark overlay at virtual time: the completion rules of tap, hold and slide hints, the
// hole's geometry and morph, the text's placement, the rings, showing and hiding, a hint record
// saved as done by its screen, and screenshots on phone, phone4 and pad.
#include "CoachMarkScreen.h"

#include "kit/text/Label.h"
#include "kit/layers/ReplicatorLayer.h"
#include "kit/layers/ShapeLayer.h"
#include "support/Devices.h"
#include "support/Screenshots.h"
#include "store/CoachMark.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

using standin::CoachMarkScreen;

// What the blocks of one show heard.
struct Heard
{
    int starts = 0;
    // Values in the order they arrived. The blocks in `showOn` hold a reference to this object, so
    // it must outlive each call they can still get.
    std::vector<double> progress;
    std::vector<bool> completions;
};

// Shows a hint on `target` and lets it arrive (delay, then the 0.6 s hole).
void showOn(CoachMarkScreen &s, kit::View *target, int type, Heard &heard, double minimumHold = 0)
{
    s.overlay->setCoachMarkType(type);
    s.overlay->setTargetView(target);
    s.overlay->setTargetPadding(6);
    s.overlay->setTargetDescription(QStringLiteral("Tap to switch between the script and its romanised spelling"));
    s.overlay->setTargetDescriptionDistance(12);
    s.overlay->setTargetMinimumHoldDuration(minimumHold);
    s.overlay->showWithDelay(
        0.1, [&heard] { ++heard.starts; }, [&heard](double p) { heard.progress.push_back(p); },
        [&heard](bool done) { heard.completions.push_back(done); });
    // 0.1 s of delay and 0.6 s of morph leave 0.1 s to spare, so the hint has arrived when this
    // returns.
    s.clock.advance(0.1 + 0.7);
}

// Turns fractions of a view's size into a window point, the space the driver and the window's
// touch calls are given here. With a 48-point button, 0.5 and 0.5 give the point 24 right of and
// 24 below its top left corner.
QPointF windowPoint(const kit::View *view, double fx, double fy)
{
    const QRectF r = view->convertRect(view->bounds(), nullptr);
    return QPointF(r.left() + fx * r.width(), r.top() + fy * r.height());
}

// `TapOnHoldHint` makes the same gesture as `TapInside`, but as a separate value it skips the
// check of the last tap point, which applies to tap hints.
enum class Act { TapInside, TapOutside, HoldShort, HoldLong, HoldOutside, SlidePartial, SlideAcross, TapOnHoldHint };

struct RuleCase
{
    const char *name;
    int type;
    Act act;
    int starts;
    // The expected calls in order. An empty list means the block was never called, which differs
    // from `{false}`, an attempt reported as failed.
    std::vector<bool> completions;
    bool propertiesReset; // the hint was completed (its settings cleared)
};

class CompletionRuleTest : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(CompletionRuleTest, CompletesOnlyAsTheTypeSays)
{
    const RuleCase &c = GetParam();
    CoachMarkScreen s(kit::Device::Class::Phone);
    Heard heard;
    kit::View *target = c.type == CoachMarkView::Slide ? static_cast<kit::View *>(s.slider) : s.target;
    // The minimum hold of 0.5 s lies between the two presses below: 0.3 s must fail and 0.8 s must
    // complete. The other hint types are given it too.
    showOn(s, target, c.type, heard, 0.5);
    ASSERT_TRUE(s.overlay->isVisible());

    switch (c.act) {
    case Act::TapInside:
        s.driver.tap(target);
        break;
    case Act::TapOutside:
        s.driver.tap(windowPoint(s.options[1], 0.5, 0.5));
        break;
    case Act::HoldShort:
        s.driver.longPress(target, 0.3);
        break;
    case Act::HoldLong:
        s.driver.longPress(target, 0.8);
        break;
    case Act::HoldOutside:
        s.driver.longPress(windowPoint(s.options[2], 0.5, 0.5), 0.8);
        break;
    case Act::TapOnHoldHint:
        s.driver.tap(target);
        break;
    case Act::SlidePartial:
        // The stroke ends at half the slider's width, short of the 90 % a slide needs, so lifting
        // the finger reports one `false`.
        s.driver.drag(windowPoint(target, 0.05, 0.5), windowPoint(target, 0.5, 0.5), 0.4, 12);
        break;
    case Act::SlideAcross: {
        // The finger stays down: reaching 90 % completes, and the rest of the stroke adds nothing.
        s.window.touchBegan(windowPoint(target, 0.05, 0.5));
        // The finger moves by 8 % of the width every 0.03 s: step 10 is at 0.85, step 11 at 0.93
        // and step 12 at 1.01, just past the right edge.
        for (int i = 1; i <= 12; ++i) {
            s.clock.advance(0.03);
            s.window.touchMoved(windowPoint(target, 0.05 + i * 0.08, 0.5));
        }
        // Checked before the finger lifts, to show that the completion comes from the movement.
        // The same list is compared again after the lift, which catches a second call.
        EXPECT_EQ(heard.completions, std::vector<bool>({true}));
        s.window.touchEnded(windowPoint(target, 0.99, 0.5));
        break;
    }
    }
    s.clock.advance(0.1);
    EXPECT_EQ(heard.starts, c.starts);
    EXPECT_EQ(heard.completions, c.completions);
    // A cleared target view stands for cleared settings. The slide that completes is the exception
    // in the table: it reports `true` but keeps its target, so completion and reset have to be
    // expected separately.
    EXPECT_EQ(s.overlay->targetView() == nullptr, c.propertiesReset);
    if (c.act == Act::SlidePartial || c.act == Act::SlideAcross) {
        // Without this the loop would pass on an empty list and prove nothing.
        ASSERT_FALSE(heard.progress.empty());
        for (double p : heard.progress) {
            EXPECT_GE(p, 0.0);
            // This holds for the completed slide too: the movement that reaches 0.9 is reported
            // through the completion block and not as a progress value.
            EXPECT_LT(p, 0.9);
        }
    }
    if (c.act == Act::TapInside) {
        // The overlay keeps the tap in its own coordinates, so the window point is converted
        // before comparing.
        EXPECT_EQ(s.overlay->lastTapPoint(), s.overlay->convertPointFrom(windowPoint(target, 0.5, 0.5), nullptr));
    }
}

// A press inside the hole of a hold hint counts as a start even if it fails. A press outside
// starts nothing yet still reports `false`, while a tap outside a tap hint reports nothing at all.
const RuleCase kRuleCases[] = {
    {"TapInsideTheHole", CoachMarkView::Tap, Act::TapInside, 0, {true}, true},
    {"TapOutsideTheHole", CoachMarkView::Tap, Act::TapOutside, 0, {}, false},
    {"HoldShorterThanTheMinimum", CoachMarkView::Hold, Act::HoldShort, 1, {false}, false},
    {"HoldLongerThanTheMinimum", CoachMarkView::Hold, Act::HoldLong, 1, {true}, true},
    {"HoldOutsideTheHole", CoachMarkView::Hold, Act::HoldOutside, 0, {false}, false},
    {"TapOnAHoldHint", CoachMarkView::Hold, Act::TapOnHoldHint, 1, {false}, false},
    {"SlideLiftedBelowNinetyPercent", CoachMarkView::Slide, Act::SlidePartial, 0, {false}, false},
    {"SlideAcrossNinetyPercent", CoachMarkView::Slide, Act::SlideAcross, 0, {true}, false},
};

// The row names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CompletionRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(CoachMarkViewTest, ScreenTakesNoTouchesFromTheCallUntilAfterTheArrival)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    s.overlay->setTargetView(s.target);
    s.overlay->showWithDelay(0.5, {}, {}, {});
    // No time has passed yet: the show is marked as started and the screen is blocked by the call
    // itself, while the overlay stays hidden for the delay.
    EXPECT_TRUE(s.overlay->startedShow());
    EXPECT_FALSE(s.screen->isUserInteractionEnabled());
    EXPECT_TRUE(s.overlay->isHidden());
    // 0.35 s after the delay the overlay is showing, but touches are still off. They return by
    // 0.45 s, while the hole needs the full 0.6 s.
    s.clock.advance(0.5 + 0.35);
    EXPECT_FALSE(s.overlay->isHidden());
    EXPECT_FALSE(s.screen->isUserInteractionEnabled());
    s.clock.advance(0.1);
    EXPECT_TRUE(s.screen->isUserInteractionEnabled());
    EXPECT_FALSE(s.overlay->startedShow());
    EXPECT_FALSE(s.overlay->isVisible()); // the hole still moves
    // Now 0.65 s after the delay, so the 0.6 s morph is over and `isVisible` turns true, later
    // than the overlay was unhidden.
    s.clock.advance(0.2);
    EXPECT_TRUE(s.overlay->isVisible());
}

TEST(CoachMarkViewTest, ShowWithoutSuperviewOrTargetDoesNothing)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    bool called = false;
    // This overlay has a superview but no target; the loose one below has a target but no
    // superview. Each lack alone must stop the show.
    s.overlay->showWithDelay(0, [&] { called = true; }, {}, [&](bool) { called = true; });
    EXPECT_FALSE(s.overlay->startedShow());
    EXPECT_TRUE(s.screen->isUserInteractionEnabled());

    CoachMarkView *loose = CoachMarkView::view();
    loose->setTargetView(s.target);
    loose->showWithDelay(0, {}, {}, [&](bool) { called = true; });
    // Long enough for a show scheduled by mistake to run and be noticed.
    s.clock.advance(1.0);
    EXPECT_TRUE(loose->isHidden());
    EXPECT_FALSE(called);
    // It was never put into a view tree, so the test deletes it itself.
    delete loose;
}

TEST(CoachMarkViewTest, OverlayTakenAwayDuringTheDelayGivesTheScreenItsTouchesBack)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    s.overlay->setTargetView(s.target);
    s.overlay->showWithDelay(0.5, {}, {}, {});
    s.overlay->removeFromSuperview();
    // Passes the 0.5 s delay, so the pending show comes due with the overlay already out of the
    // tree.
    s.clock.advance(1.0);
    EXPECT_TRUE(s.screen->isUserInteractionEnabled());
    EXPECT_TRUE(s.overlay->isHidden());
    // Taken out of the screen above, so the test has to delete it.
    delete s.overlay;
}

TEST(CoachMarkViewTest, HoleGeometryFollowsPaddingRadiusAndTargetFrame)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    kit::View *plain = s.options[0];
    plain->layer()->setCornerRadius(0);
    s.overlay->setTargetView(plain);
    s.overlay->showWithDelay(0, {}, {}, {});
    s.clock.advance(0.7);
    // Corner radius 0 and no padding still round the hole by 4.
    EXPECT_DOUBLE_EQ(s.overlay->endCutoutRadius(), 4);
    // The button is a direct subview of the screen that the overlay covers, so without padding the
    // hole equals its plain frame.
    EXPECT_EQ(s.overlay->targetAbsoluteFrame(), plain->frame());
    s.overlay->complete();

    s.overlay->setTargetView(s.target); // radius 24
    s.overlay->setTargetPadding(6);
    // An explicit frame replaces the place of the view but not its corner radius, so the hole
    // moves 100 points below the button.
    s.overlay->setTargetFrame(s.target->frame().translated(0, 100));
    s.overlay->showWithDelay(0, {}, {}, {});
    s.clock.advance(0.7);
    // The view's radius of 24 plus the padding of 6. The padded hole is 60 points wide, so it is a
    // full circle.
    EXPECT_DOUBLE_EQ(s.overlay->endCutoutRadius(), 30);
    EXPECT_EQ(s.overlay->targetAbsoluteFrame(), s.target->frame().translated(0, 100).adjusted(-6, -6, 6, 6));
    const QRectF hole = s.overlay->targetAbsoluteFrame();
    EXPECT_TRUE(s.overlay->isPointInsideCutout(hole.center()));
    // This point is 29 points left of and above the centre, about 41 away, which is beyond the
    // radius of 30.
    EXPECT_FALSE(s.overlay->isPointInsideCutout(hole.topLeft() + QPointF(1, 1))); // cut off by the round corner
    // The button's real centre is 100 points above the centre of the moved hole and so outside it:
    // the given frame decides, not the view.
    EXPECT_FALSE(s.overlay->isPointInsideCutout(s.target->frame().center()));
    // The border and the rings sit on the hole.
    EXPECT_EQ(s.overlay->borderLayer()->frame(), hole);
    EXPECT_DOUBLE_EQ(s.overlay->borderLayer()->cornerRadius(), 30);
    EXPECT_EQ(s.overlay->replicatorLayer()->frame(), hole);
}

TEST(CoachMarkViewTest, RoundedRectangleHasTheSameStructureAtEveryRadius)
{
    const QPainterPath small = CoachMarkView::bezierPathWithIOS7RoundedRect(QRectF(10, 20, 100, 50), 4);
    const QPainterPath large = CoachMarkView::bezierPathWithIOS7RoundedRect(QRectF(0, 0, 320, 568), 10);
    const QPainterPath square = CoachMarkView::bezierPathWithIOS7RoundedRect(QRectF(10, 20, 100, 50));
    // A morph from one path to another moves matching elements, so rounded paths must have equally
    // many of them, of the same types in the same order, whatever their size and radius.
    ASSERT_EQ(small.elementCount(), large.elementCount());
    // Radius 0 collapses every corner into the rectangle's corner point.
    EXPECT_EQ(square.elementCount(), 5);
    for (int i = 0; i < small.elementCount(); ++i)
        EXPECT_EQ(small.elementAt(i).type, large.elementAt(i).type) << i;
    // The straight top edge starts 1.52866483 radii from the left side: with radius 4 that is
    // about 6.11, so x is about 16.11. The corner takes up more than the radius itself.
    EXPECT_EQ(small.elementAt(0).x, 10 + 1.52866483 * 4);
    EXPECT_EQ(small.boundingRect(), QRectF(10, 20, 100, 50));
    EXPECT_EQ(square.boundingRect(), QRectF(10, 20, 100, 50));
    EXPECT_TRUE(square.contains(QPointF(10.5, 20.5)));
    // With radius 4 the corner curves away from a point half a point inside both edges; the square
    // path still contains it.
    EXPECT_FALSE(small.contains(QPointF(10.5, 20.5)));
}

// Runs the 0.6 s morph of a hint shown without delay: the hole arrives, and the rings start,
// exactly at its end.
void untilVisible(CoachMarkScreen &s)
{
    s.clock.advance(0.6);
    // A failed `ASSERT_` leaves only the function it stands in, so the calling test goes on after
    // the failure is recorded.
    ASSERT_TRUE(s.overlay->isVisible());
}

// Compares the four edges with a tolerance of 0.01, so that rounding in computed paths does not
// count as a difference.
bool near(const QRectF &a, const QRectF &b)
{
    return std::abs(a.left() - b.left()) < 0.01 && std::abs(a.top() - b.top()) < 0.01 && std::abs(a.right() - b.right()) < 0.01
        && std::abs(a.bottom() - b.bottom()) < 0.01;
}

// The first sub-path of a mask path is the hole.
QRectF holeOf(const QPainterPath &mask)
{
    const QList<QPolygonF> parts = mask.toSubpathPolygons();
    // An empty mask gives a null rectangle, because `first()` must not be called on an empty list.
    return parts.isEmpty() ? QRectF() : parts.first().boundingRect();
}

TEST(CoachMarkViewTest, HoleMorphsFromTheScreenToTheTarget)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    s.overlay->setTargetView(s.target);
    s.overlay->showWithDelay(0, {}, {}, {});
    s.clock.advance(0.3); // halfway through the 0.6 s
    const QRectF start = holeOf(s.overlay->startMaskPath());
    const QRectF end = holeOf(s.overlay->endMaskPath());
    // The presentation is the state in mid-animation, as it is drawn at this moment; the start and
    // end paths are the fixed ends of the morph.
    const QRectF now = holeOf(s.overlay->maskShapeLayer()->presentation().path);
    EXPECT_TRUE(near(start, s.overlay->bounds()));
    // The margins of 20 points on both sides show that the hole is truly in between and not
    // already at one of its ends.
    EXPECT_LT(now.width(), start.width() - 20);
    EXPECT_GT(now.width(), end.width() + 20);
    s.clock.advance(0.4);
    EXPECT_TRUE(near(holeOf(s.overlay->maskShapeLayer()->presentation().path), end));
}

TEST(CoachMarkViewTest, SecondAreaApartSwapsHalfwayInsteadOfMorphing)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    s.overlay->setTargetView(s.target);
    s.overlay->setHighlightView(s.slider);
    s.overlay->showWithDelay(0, {}, {}, {});
    // The samples at 0.2 s and 0.4 s lie on either side of the middle of the 0.6 s, 0.3 s. Exact
    // equality with the start and then the end path rules out an interpolated shape.
    s.clock.advance(0.2);
    EXPECT_EQ(s.overlay->maskShapeLayer()->presentation().path, s.overlay->startMaskPath());
    s.clock.advance(0.2);
    EXPECT_EQ(s.overlay->maskShapeLayer()->presentation().path, s.overlay->endMaskPath());
    EXPECT_EQ(s.overlay->endMaskPath().toSubpathPolygons().size(), 3);
}

TEST(CoachMarkViewTest, TextGoesAboveATargetTooLowForIt)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    Heard heard;
    showOn(s, s.slider, CoachMarkView::Tap, heard); // preferred below, but the slider is at the bottom
    s.clock.advance(0.4);
    const QRectF label = s.overlay->descriptionLabel()->frame();
    // Three lines of 22 points, 66 in all. With the distance of 12 the text needs 78 points, but
    // only 34 remain between the padded hole and the bottom of the screen.
    EXPECT_DOUBLE_EQ(label.height(), 22 * 3);
    EXPECT_DOUBLE_EQ(label.bottom(), s.overlay->targetAbsoluteFrame().top() - 12);
    EXPECT_EQ(s.overlay->descriptionLabel()->text(), s.overlay->targetDescription());

    // Preferred above a target at the top: no room, so below.
    s.overlay->complete();
    s.overlay->setTargetView(s.target);
    s.overlay->setTargetDescription(QStringLiteral("Hold to say your answer"));
    s.overlay->setTargetDescriptionDistance(12);
    // Position 0 asks for the text above. The button's top is only 36 points from the screen's
    // top, less than the 78 needed, so the text goes below.
    s.overlay->setTargetDescriptionPreferredPosition(0);
    s.overlay->showWithDelay(0, {}, {}, {});
    s.clock.advance(1.0);
    EXPECT_DOUBLE_EQ(s.overlay->descriptionLabel()->frame().top(), s.overlay->targetAbsoluteFrame().bottom() + 12);
}

// A text filling the three reserved lines is shown whole: the label grows to the font's lines when
// they are taller than the design's 22 points.
TEST(CoachMarkViewTest, ATextOfThreeFullLinesIsNotCutOff)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    const QString text = QStringLiteral("Completa las siete lecciones diarias de una semana para desbloquear la lección semanal.");
    s.overlay->setCoachMarkType(CoachMarkView::Tap);
    s.overlay->setTargetView(s.target);
    s.overlay->setTargetDescription(text);
    s.overlay->showWithDelay(0, {}, {}, {});
    s.clock.advance(1.0);

    kit::Label *label = s.overlay->descriptionLabel();
    kit::Label whole(QRectF(QPointF(), label->frame().size()));
    whole.setFont(label->font());
    // Zero lines means no limit, so this label measures the height the whole text needs at the
    // same font and width.
    whole.setNumberOfLines(0);
    whole.setText(text);
    const double needed = whole.sizeThatFits(QSizeF(label->frame().width(), 0)).height();
    // Guards the premise: if the text fitted in two lines, the height check below would pass
    // without testing anything.
    ASSERT_GT(needed, 22 * 2) << "the text takes three lines";
    EXPECT_GE(label->frame().height(), needed);
    EXPECT_EQ(label->text(), text);
}

TEST(CoachMarkViewTest, SecondHintGrowsFromTheFirstHoleWithoutFadingTheCoverAgain)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    Heard first;
    showOn(s, s.target, CoachMarkView::Tap, first);
    // Read before the tap, because completing the hint clears its target.
    const QRectF firstHole = s.overlay->targetAbsoluteFrame();
    s.driver.tap(s.target);
    ASSERT_EQ(first.completions, std::vector<bool>({true}));

    Heard second;
    // The overlay was not hidden in between, so the new show continues from the old hole and a
    // cover that is already opaque.
    s.overlay->setTargetView(s.options[2]);
    s.overlay->showWithDelay(0, {}, {}, [&](bool done) { second.completions.push_back(done); });
    s.clock.advance(0.05);
    EXPECT_NEAR(holeOf(s.overlay->startMaskPath()).width(), firstHole.width(), 0.5);
    EXPECT_NEAR(holeOf(s.overlay->startMaskPath()).top(), firstHole.top(), 0.5);
    // Only 0.05 s into the second show the cover is at full alpha; a cover fading in again would
    // still be below 255.
    EXPECT_EQ(s.overlay->maskLayer()->presentation().backgroundColor.alpha(), 255);
    s.clock.advance(0.7);
    EXPECT_TRUE(s.overlay->isVisible());
    s.driver.tap(s.options[2]);
    EXPECT_EQ(second.completions, std::vector<bool>({true}));
}

TEST(CoachMarkViewTest, RingsPulseOnARepeatingCycle)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    s.overlay->setTargetView(s.target);
    s.overlay->showWithDelay(0, {}, {}, {});
    untilVisible(s);
    ASSERT_NE(s.overlay->circleLayer()->animationForKey(QStringLiteral("circle")), nullptr);
    const double width = s.overlay->targetAbsoluteFrame().width();
    // The ring grows by 20 points in width, 10 on each side. For the unpadded 48-point button the
    // end scale is about 1.417, and halfway it is about 1.208.
    const double endScale = 1 + 20 / width;

    // Each cycle: 0.4 s of growing and fading, then still until the 2 s cycle starts again.
    for (double cycle : {0.0, 2.0, 4.0}) {
        // Samples fall at 0.2, 2.2 and 4.2 s after arrival, the middle of each 0.4 s pulse. The
        // 0.3 s step below leads to 0.5, 2.5 and 4.5 s, so 1.7 s more completes the 2 s cycle.
        s.clock.advance(cycle == 0.0 ? 0.2 : 1.7);
        const kit::LayerState &ring = s.overlay->circleLayer()->presentation();
        EXPECT_NEAR(ring.opacity, 0.5, 0.1) << cycle;
        EXPECT_NEAR(ring.transform.m11(), 1 + (endScale - 1) / 2, 0.03) << cycle;
        s.clock.advance(0.3);
        EXPECT_NEAR(s.overlay->circleLayer()->presentation().opacity, 0.0, 0.01) << cycle;
    }
    // Only the rings pulse; the border and the text stay fully opaque throughout.
    EXPECT_NEAR(s.overlay->borderLayer()->presentation().opacity, 1.0, 1e-6);
    EXPECT_NEAR(s.overlay->descriptionLabel()->layer()->presentation().opacity, 1.0, 1e-6);
}

TEST(CoachMarkViewTest, HideFadesOutOnceAndOnlyWhenVisible)
{
    CoachMarkScreen s(kit::Device::Class::Phone);
    int hidden = 0;
    s.overlay->setTargetView(s.target);
    s.overlay->showWithDelay(0, {}, {}, {});
    s.clock.advance(0.3);
    s.overlay->hideWithCompletion([&] { ++hidden; }); // still arriving: ignored
    // At 0.8 s the hole has long arrived. The overlay is still visible and the counter is 0, so
    // the early call was dropped and not kept for later.
    s.clock.advance(0.5);
    ASSERT_TRUE(s.overlay->isVisible());
    EXPECT_EQ(hidden, 0);

    s.overlay->hideWithCompletion([&] { ++hidden; });
    // The fade is still running after 0.3 s and finished by 0.5 s; only then is the overlay hidden
    // and the block called.
    s.clock.advance(0.3);
    EXPECT_FALSE(s.overlay->isHidden());
    s.clock.advance(0.2);
    EXPECT_TRUE(s.overlay->isHidden());
    EXPECT_FALSE(s.overlay->isVisible());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(s.overlay->targetView(), nullptr);
    // An extra second would reveal a second call of the block.
    s.clock.advance(1.0);
    EXPECT_EQ(hidden, 1);

    // The next show starts from the full screen again and fades the cover in.
    s.overlay->setTargetView(s.target);
    s.overlay->showWithDelay(0, {}, {}, {});
    s.clock.advance(0.01);
    EXPECT_TRUE(near(holeOf(s.overlay->startMaskPath()), s.overlay->bounds()));
    // After a hide the cover starts transparent again, so 0.01 s into the show it cannot be opaque
    // yet.
    EXPECT_LT(s.overlay->maskLayer()->presentation().backgroundColor.alpha(), 255);
}

class CoachMarkRecordTest : public storetest::StoreTest
{
};

TEST_F(CoachMarkRecordTest, ScreenSavesTheHintAsDoneAfterItsCompletion)
{
    openBoth();
    ASSERT_TRUE(CoachMark::createTable());
    CoachMark record = CoachMark::getCoachMarkById(6);
    // The record must start as not done, or the checks below would prove nothing about saving.
    ASSERT_FALSE(record.done());

    CoachMarkScreen s(kit::Device::Class::Phone);
    s.overlay->setCoachMarkType(CoachMarkView::Hold);
    s.overlay->setTargetView(s.target);
    s.overlay->setTargetMinimumHoldDuration(0.5);
    s.overlay->showWithDelay(0, {}, {}, [&](bool done) {
        // The 0.2 s press ends in a call with `false`, which must leave the record as it is.
        if (!done)
            return;
        record.setDone(true);
        record.saveObject();
        // Hiding has an effect only on a visible overlay, and at this point of the completion it
        // still is.
        s.overlay->hide();
    });
    s.clock.advance(0.7);
    s.driver.longPress(s.target, 0.2);
    // Reads the record by its id again and not through the local `record`, so the check covers
    // what was saved.
    EXPECT_FALSE(CoachMark::getCoachMarkById(6).done());
    s.driver.longPress(s.target, 0.6);
    EXPECT_TRUE(CoachMark::getCoachMarkById(6).done());
    s.clock.advance(0.5);
    EXPECT_TRUE(s.overlay->isHidden());
}

class CoachMarkScreenshotTest : public OnEachDevice
{
};

TEST_P(CoachMarkScreenshotTest, HoleRingsAndTextOverASampleScreen)
{
    CoachMarkScreen s(GetParam());
    s.overlay->setTargetView(s.target);
    s.overlay->setTargetPadding(6);
    s.overlay->setTargetDescription(QStringLiteral("Tap to switch between the script and its romanised spelling"));
    s.overlay->setTargetDescriptionDistance(16);
    s.overlay->showWithDelay(0, {}, {}, {});
    untilVisible(s);
    // Text faded in; the first ring a quarter of a second into its second cycle, the second just out.
    s.clock.advance(2.25);
    // The device name keeps the three runs from overwriting each other's image.
    const QString path = screenshotPath(QStringLiteral("coach_mark_") + kit::Device::name(GetParam()));
    ASSERT_TRUE(s.driver.screenshot(path));

    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // Image pixels per window point. With an image twice as wide as the window the scale is 2, and
    // the point (100, 50) is read at pixel (200, 100).
    const double scale = image.width() / s.window.bounds().width();
    auto pixel = [&](const QPointF &p) { return image.pixelColor(int(p.x() * scale), int(p.y() * scale)); };
    // Inside the hole the button shows in full colour; outside the screen is darkened.
    const QColor inHole = pixel(s.target->frame().center() + QPointF(0, 14));
    // The button's own red is 240, so a value above 200 means that the cover does not darken it.
    EXPECT_GT(inHole.red(), 200);
    const QColor covered = pixel(s.options[0]->frame().center() + QPointF(100, 0));
    // The option's own blue is 220; below 100 it can only be seen through the cover.
    EXPECT_LT(covered.blue(), 100);
}

INSTANTIATE_TEST_SUITE_P(Devices, CoachMarkScreenshotTest,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
