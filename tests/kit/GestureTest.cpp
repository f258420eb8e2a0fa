// Touches and gesture recognisers at virtual time, driven through the window's hit testing.
#include "kit/foundation/AppPaths.h"
#include "kit/gestures/GestureRecognizerDelegate.h"
#include "kit/gestures/LongPressGestureRecognizer.h"
#include "kit/gestures/PanGestureRecognizer.h"
#include "kit/gestures/SwipeGestureRecognizer.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/gestures/Touch.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using State = kit::GestureRecognizer::State;

// Records the touch phases that reach it, with locations in its own coordinates.
class TouchLog : public kit::View
{
public:
    using kit::View::View;
    // Entries stand in order of arrival, so a test can compare the complete course of a touch and
    // not just its end.
    std::vector<std::pair<kit::Touch::Phase, QPointF>> phases;
    void touchesBegan(kit::Touch &t) override { phases.emplace_back(t.phase(), t.locationInView(this)); }
    void touchesMoved(kit::Touch &t) override { phases.emplace_back(t.phase(), t.locationInView(this)); }
    void touchesEnded(kit::Touch &t) override { phases.emplace_back(t.phase(), t.locationInView(this)); }
    // Writes the phase as a constant instead of asking the touch, so the entry says Cancelled
    // whatever phase the touch reports at that moment.
    void touchesCancelled(kit::Touch &t) override { phases.emplace_back(kit::Touch::Phase::Cancelled, t.locationInView(this)); }
};

// Gives each test a phone window with one logging view in it, a driver for the finger and a clock
// that moves only when told to. Tests add recognisers with watch() and then drive the window.
class Gestures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setRootView(new kit::View);
        // Covers x 50 to 250 and y 100 to 300 of the window, so the window point (60, 110) is (10,
        // 10) in the target.
        target = new TouchLog(QRectF(50, 100, 200, 200));
        window.rootView()->addSubview(target);
    }
    // Adds a recogniser that records the states it reports and when.
    template <typename R>
    R *watch(kit::View *view, std::vector<State> &states, std::vector<double> *times = nullptr)
    {
        // The handler keeps a reference to the caller's states and a copy of the times pointer, so
        // both vectors must live as long as the recogniser can still report.
        auto *r = new R([&states, times](kit::GestureRecognizer &g) {
            states.push_back(g.state());
            if (times)
                times->push_back(kit::Clock::shared().now());
        });
        view->addGestureRecognizer(r);
        return r;
    }

    // Declared before the window and the driver, so it is there when they are built and is
    // destroyed after them. Keep this order.
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    TouchLog *target = nullptr;
};

TEST_F(Gestures, TouchPhasesReachTheHitViewInItsCoordinates)
{
    // Two steps give four phases: began, two moves and ended. The end point (80, 110) is (30, 10)
    // in the target.
    driver.drag(QPointF(60, 110), QPointF(80, 110), 0.1, 2);
    ASSERT_EQ(target->phases.size(), 4u);
    EXPECT_EQ(target->phases.front(), std::make_pair(kit::Touch::Phase::Began, QPointF(10, 10)));
    EXPECT_EQ(target->phases.back(), std::make_pair(kit::Touch::Phase::Ended, QPointF(30, 10)));
}

TEST_F(Gestures, DriverStepsAreOneFingerThroughHitTesting)
{
    // Down on the target, a move outside it, a cancel: the target sees every phase, in its own
    // coordinates, and no time passes.
    const double start = clock.now();
    driver.touchDown(QPointF(60, 110));
    // Outside the target, yet the touch stays with the view it began in. The location goes
    // negative: 20 - 50 = -30 and 30 - 100 = -70.
    driver.touchMove(QPointF(20, 30));
    // A cancel takes no point, so the log repeats the location of the last move.
    driver.touchCancel();
    driver.touchDown(QPointF(10, 10)); // beside the target: another view takes it
    // Lifts over the target, which still logs nothing, since this touch began in another view.
    driver.touchUp(QPointF(60, 110));
    driver.touchDown(QPointF(70, 120));
    driver.touchUp(QPointF(72, 123));
    using P = kit::Touch::Phase;
    const std::vector<std::pair<P, QPointF>> expected = {
        {P::Began, QPointF(10, 10)}, {P::Moved, QPointF(-30, -70)}, {P::Cancelled, QPointF(-30, -70)},
        {P::Began, QPointF(20, 20)}, {P::Ended, QPointF(22, 23)}};
    EXPECT_EQ(target->phases, expected);
    EXPECT_EQ(clock.now(), start);
}

TEST_F(Gestures, MouseIsOneTouch)
{
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        // The last button argument is the state after the event, which is why the release is sent
        // with no button held.
        QMouseEvent event(type, at, window.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window.viewport(), &event);
    };
    window.show();
    send(QEvent::MouseButtonPress, {100, 150}, Qt::LeftButton);
    send(QEvent::MouseMove, {110, 150}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {110, 150}, Qt::NoButton);
    ASSERT_EQ(target->phases.size(), 3u);
    // 110 - 50 = 60 and 150 - 100 = 50: mouse positions are converted to the target's coordinates
    // just as finger positions are.
    EXPECT_EQ(target->phases[1], std::make_pair(kit::Touch::Phase::Moved, QPointF(60, 50)));
}

TEST_F(Gestures, TapRecognisesAndCancelsTheViewsTouches)
{
    std::vector<State> states;
    watch<kit::TapGestureRecognizer>(target, states);
    driver.tap(target);
    EXPECT_EQ(states, std::vector<State>{State::Ended});
    // The view sees the touch begin before the tap is decided. Recognition then replaces the end
    // with a cancel, so there are two phases, not three.
    ASSERT_EQ(target->phases.size(), 2u);
    EXPECT_EQ(target->phases.back().first, kit::Touch::Phase::Cancelled);
}

TEST_F(Gestures, TapLeavesTheViewItsTouchesWhenAsked)
{
    std::vector<State> states;
    watch<kit::TapGestureRecognizer>(target, states)->setCancelsTouchesInView(false);
    driver.tap(target);
    driver.tap(target);
    EXPECT_EQ(states.size(), 2u); // resets between gestures
    EXPECT_EQ(target->phases.back().first, kit::Touch::Phase::Ended);
}

TEST_F(Gestures, RecogniserOnASuperviewSeesTouchesOfItsSubviews)
{
    std::vector<State> states;
    // The recogniser sits on the root view while the finger lands on the target, so the touch has
    // to be offered to the ancestors of the hit view too.
    watch<kit::TapGestureRecognizer>(window.rootView(), states);
    driver.tap(target);
    EXPECT_EQ(states, std::vector<State>{State::Ended});
}

TEST_F(Gestures, DoubleTapNeedsTheSecondTapInTime)
{
    std::vector<State> states;
    auto *tap = watch<kit::TapGestureRecognizer>(target, states);
    tap->setNumberOfTapsRequired(2);
    driver.tap(target);
    // Lets the wait for a second tap run out. The recogniser then fails, and since states stays
    // empty, failing is not reported to the handler.
    driver.advance(0.5);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(tap->state(), State::Failed);
    // The failed attempt must not count here. Two taps give one report for the pair, not one for
    // each tap.
    driver.tap(target, 2);
    EXPECT_EQ(states, std::vector<State>{State::Ended});
}

TEST_F(Gestures, PanReportsTranslationAndVelocity)
{
    std::vector<State> states;
    std::vector<QPointF> translations;
    auto *pan = watch<kit::PanGestureRecognizer>(target, states);
    pan->addTarget([&](kit::GestureRecognizer &g) {
        translations.push_back(static_cast<kit::PanGestureRecognizer &>(g).translationInView(target));
        if (g.state() == State::Changed) {
            // 100 points in 0.5 seconds make 200 points per second, and the even steps keep that
            // speed at each change.
            EXPECT_NEAR(static_cast<kit::PanGestureRecognizer &>(g).velocityInView(nullptr).x(), 200, 1e-6);
        }
    });
    driver.drag(QPointF(100, 150), QPointF(200, 150), 0.5, 10);
    // Asserted before states[1] is read, which would be out of range if the pan never got going.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), State::Began);
    EXPECT_EQ(states[1], State::Changed);
    EXPECT_EQ(states.back(), State::Ended);
    // Equals the full length of the drag, so the distance covered before the pan was recognised is
    // included.
    EXPECT_EQ(translations.back(), QPointF(100, 0));
}

TEST_F(Gestures, PanTranslationCanBeReset)
{
    std::vector<State> states;
    auto *pan = watch<kit::PanGestureRecognizer>(target, states);
    QPointF last;
    pan->addTarget([&](kit::GestureRecognizer &) {
        last = pan->translationInView(nullptr);
        pan->setTranslation(QPointF(), nullptr); // each report then holds one step
    });
    driver.drag(QPointF(100, 150), QPointF(200, 150), 0.5, 10);
    EXPECT_EQ(last, QPointF(0, 0)); // the last step (ended) moved no further
    // Ten steps of 10 points: the first one is enough to begin, the other nine are changes, and
    // lifting the finger adds the end.
    EXPECT_EQ(states.size(), 11u); // began, nine changes, ended
}

struct SwipeCase
{
    const char *name;
    // A set of flags, so a row can allow several directions, while the stroke is a single one.
    kit::SwipeGestureRecognizer::Directions allowed;
    kit::testing::Driver::Direction stroke;
    bool recognised;
};

// Takes the parameter through the separate interface because Gestures is already a test fixture.
// Inheriting TestWithParam as well would bring in a second Test base.
class Swipes : public Gestures, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(Swipes, RecognisesOnlyAllowedDirections)
{
    std::vector<State> states;
    watch<kit::SwipeGestureRecognizer>(target, states)->setDirection(GetParam().allowed);
    driver.swipe(target, GetParam().stroke);
    // A swipe reports once, when it is recognised, without the began and changed states of a pan.
    EXPECT_EQ(states.size(), GetParam().recognised ? 1u : 0u);
}

using Dir = kit::testing::Driver::Direction;
using Swipe = kit::SwipeGestureRecognizer;
INSTANTIATE_TEST_SUITE_P(Directions, Swipes, ::testing::Values(
    SwipeCase{"right_default", Swipe::Right, Dir::Right, true},
    SwipeCase{"left_wanted_right_given", Swipe::Left, Dir::Right, false},
    SwipeCase{"up_or_down_given_down", Swipe::Up | Swipe::Down, Dir::Down, true},
    SwipeCase{"left_wanted_up_given", Swipe::Left, Dir::Up, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Gestures, SlowStrokeIsNoSwipe)
{
    std::vector<State> states;
    watch<kit::SwipeGestureRecognizer>(target, states);
    // 140 points in 2 seconds is 70 points per second: the path is long, but too slow for a swipe.
    driver.drag(QPointF(60, 150), QPointF(200, 150), 2.0, 10);
    EXPECT_TRUE(states.empty());
}

TEST_F(Gestures, LongPressBeginsAtItsMinimumDuration)
{
    std::vector<State> states;
    std::vector<double> times;
    auto *press = watch<kit::LongPressGestureRecognizer>(target, states, &times);
    press->setMinimumPressDuration(0.8);
    // Held for less than the 0.8 seconds required, so nothing is reported, not even at release.
    driver.longPress(target, 0.5);
    EXPECT_TRUE(states.empty());
    // Read after the short press, which has already moved the clock.
    const double start = clock.now();
    driver.longPress(target, 1.0);
    EXPECT_EQ(states, (std::vector<State>{State::Began, State::Ended}));
    // The first report comes 0.8 seconds in, while the finger is still down, and not at the
    // release after 1.0.
    EXPECT_NEAR(times.front() - start, 0.8, 1e-9);
}

TEST_F(Gestures, LongPressFailsWhenTheFingerWanders)
{
    std::vector<State> states;
    watch<kit::LongPressGestureRecognizer>(target, states);
    driver.drag(QPointF(100, 150), QPointF(180, 150), 0.4, 4);
    EXPECT_TRUE(states.empty());
}

// Lets every pair of recognisers run together.
struct Together : kit::GestureRecognizerDelegate
{
    bool shouldRecognizeSimultaneously(kit::GestureRecognizer &, kit::GestureRecognizer &) override { return true; }
};

TEST_F(Gestures, OnlyOneRecogniserWinsUnlessTheDelegateAllowsBoth)
{
    std::vector<State> inner, outer;
    watch<kit::PanGestureRecognizer>(target, inner);
    auto *outerPan = watch<kit::PanGestureRecognizer>(window.rootView(), outer);
    // The drag lies in both views, and the recogniser on the inner view wins over the one on its
    // superview.
    driver.drag(QPointF(100, 150), QPointF(200, 150));
    EXPECT_FALSE(inner.empty());
    EXPECT_TRUE(outer.empty());

    Together together;
    // Set on the outer recogniser alone: the consent of one side is enough for both to run.
    outerPan->setDelegate(&together);
    // Only this list needs emptying, since the first drag left the other one empty.
    inner.clear();
    driver.drag(QPointF(100, 150), QPointF(200, 150));
    EXPECT_FALSE(inner.empty());
    EXPECT_FALSE(outer.empty());
}

// A view that takes typed text.
class Field : public kit::View
{
public:
    using kit::View::View;
    QString text;
    // becomeFirstResponder() is asserted below, so the field has to declare itself willing.
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const QString &t) override { text += t; }
};

TEST_F(Gestures, DriverTypesIntoTheFirstResponder)
{
    // Without a first responder the driver returns false and the text is dropped. The later check
    // for exactly "hola" shows that it was not kept for the next field.
    EXPECT_FALSE(driver.typeText(QStringLiteral("lost")));
    auto *field = new Field(QRectF(0, 0, 100, 30));
    window.rootView()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(driver.typeText(QStringLiteral("hola")));
    EXPECT_EQ(field->text, QStringLiteral("hola"));
    field->removeFromSuperview();
    // Taking the view out of the window must also clear the responder, or the window would keep
    // pointing at the field deleted on the next line.
    EXPECT_EQ(window.firstResponder(), nullptr);
    delete field;
}

TEST_F(Gestures, DriverScreenshotsTheWindowAndOneView)
{
    target->setBackgroundColor(Qt::red);
    const QString dir = kit::AppPaths::temporaryDirectory();
    ASSERT_TRUE(driver.screenshot(dir + QStringLiteral("/window.png")));
    ASSERT_TRUE(driver.screenshot(target, dir + QStringLiteral("/view.png")));
    EXPECT_EQ(QImage(dir + QStringLiteral("/window.png")).size(), QSize(750, 1334));
    // The view's picture starts at its own corner, so (5, 5) is red. In the window's picture that
    // pixel lies outside the target, which begins at (50, 100).
    EXPECT_EQ(QImage(dir + QStringLiteral("/view.png")).pixelColor(5, 5), QColor(Qt::red));
}

} // namespace
