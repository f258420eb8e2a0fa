// The tutorial hand over a stand-in exercise screen at virtual time: the drag demonstration and
// its repeat, the tap gesture's circles, touches that end a step and reach the screen below, the
// end of the tutorial, an overlay without steps, and screenshots of the tap hand.

#include "lesson/TutorialDataSource.h"
#include "lesson/TutorialDelegate.h"
#include "lesson/TutorialView.h"

#include "store/StoreTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Timer.h"
#include "kit/images/ImageView.h"
#include "kit/services/Analytics.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace {

// Allows for floating-point rounding in interpolated positions and scales, far below anything
// visible.
constexpr double kTolerance = 1e-6;

// The screen's side of the tutorial: its steps, and what it heard.
class ScreenSteps : public TutorialDataSource, public TutorialDelegate
{
public:
    QList<kit::View *> addMoreSteps() override { return views; }
    // A count rather than a flag, so an end reported twice would fail the tests.
    void tutorialIsOver() override { ++overs; }
    void nextStep(kit::View *view) override { ended << view; }

    // To be filled before setDataSource(): one test finds its steps in the overlay without ever
    // calling startAnimation(), so a list filled later could come too late.
    QList<kit::View *> views;
    QList<kit::View *> ended;
    int overs = 0;
};

// Reads the layer's presentation, which is what is shown at the clock's current moment. During an
// animation this can differ from the view's own frame, so positions under way have to be read
// here.
QPointF shownOrigin(const kit::View *view) { return view->layer()->presentation().frame().topLeft(); }

// What the event loop does once control returns to it: views that removed themselves go.
void returnToTheEventLoop() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Checks both axes without stopping the test, and puts `what` into the message to name the phase
// that failed.
void expectNear(const QPointF &shown, const QPointF &expected, const char *what)
{
    EXPECT_NEAR(shown.x(), expected.x(), kTolerance) << what;
    EXPECT_NEAR(shown.y(), expected.y(), kTolerance) << what;
}

// Holds one window with an exercise screen, an element to drag and a button that counts its taps.
// The clock is a member while the window is made in SetUp(), so virtual time is in place before
// any view exists.
class TutorialHand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window_ = std::make_unique<kit::Window>(kit::Device::Class::Phone);
        auto *root = new kit::View;
        window_->setRootView(root);
        // The exercise's view sits lower than the window's, so the overlay's coordinates differ
        // from those of the view two levels up.
        screen_ = new kit::View(QRectF(0, 100, 375, 567));
        root->addSubview(screen_);
        // Centre (80, 340) in the screen's coordinates; the expected hand positions below are
        // derived from it.
        element_ = new kit::View(QRectF(40, 300, 80, 80));
        screen_->addSubview(element_);
        button_ = new kit::Button(QRectF(200, 60, 100, 40));
        // The count shows whether a touch got through the overlay to the control lying under it.
        button_->addTarget(nullptr, [this](kit::Control *) { ++buttonTaps_; }, kit::Control::TouchUpInside);
        screen_->addSubview(button_);
        // The record is shared by the whole process; without this, events from earlier tests would
        // be counted in this one.
        kit::Analytics::shared().clearRecord();
    }

    // An overlay as a screen sets it up, started on `steps`.
    TutorialView *start(int gesture, const QList<kit::View *> &steps, bool addToScreen = true)
    {
        steps_.views = steps;
        auto *overlay = new TutorialView(screen_->bounds());
        overlay->setDataSource(&steps_);
        overlay->setDelegate(&steps_);
        overlay->setAnimationPoint(kTarget);
        overlay->setGestureType(gesture);
        if (addToScreen)
            screen_->addSubview(overlay);
        // Comes last, because the demonstration runs with the data source, target and gesture set
        // above.
        overlay->startAnimation();
        // The overlay deletes itself after its last step, so tests that look at it afterwards keep
        // the result in a QPointer.
        return overlay;
    }
    // Runs the clock to `seconds` after the start.
    void at(double seconds) { clock_.advance(start_ + seconds - clock_.now()); }
    // Somewhere on the screen with nothing of its own under it.
    QPointF emptyPlace() const { return screen_->convertPoint(QPointF(300, 500), nullptr); }

    // The element's top left corner, not its centre, ends up here, in the coordinates of the
    // screen.
    static constexpr QPointF kTarget{200, 400};
    kit::testing::VirtualClock clock_;
    // Must stay below clock_, since members are initialised in order of declaration. It marks when
    // the fixture was made, so at() counts from the overlay's start only as long as nothing
    // advances the clock before start(). at(0.65) following at(0.3) advances by 0.35.
    double start_ = clock_.now();
    std::unique_ptr<kit::Window> window_;
    kit::View *screen_ = nullptr;
    kit::View *element_ = nullptr;
    kit::Button *button_ = nullptr;
    int buttonTaps_ = 0;
    ScreenSteps steps_;
};

TEST_F(TutorialHand, ANewOverlayHoldsTheHandPictureUnderItsDismissButton)
{
    TutorialView overlay(QRectF(0, 0, 375, 667));
    EXPECT_EQ(overlay.leftMargin(), 15);
    EXPECT_EQ(overlay.animationSpeed(), 0.5);
    EXPECT_TRUE(overlay.circlesVisible());
    EXPECT_FALSE(overlay.animateHand());
    EXPECT_EQ(overlay.hand()->frame(), QRectF(0, 0, 120, 173));
    // The picture has to load before its size can mean anything, so a missing one stops the test
    // here.
    ASSERT_FALSE(overlay.hand()->image().isNull()) << "the art \"tutorial_hand\"";
    EXPECT_EQ(overlay.hand()->image().size(), QSizeF(120, 173)) << "drawn in the shape of its frame";
    EXPECT_EQ(overlay.dismiss()->frame(), overlay.bounds());
    // Stops the test on a wrong count, as the next lines index into the list. Later subviews lie
    // on top, which puts the dismiss button above the hand.
    ASSERT_EQ(overlay.subviews().size(), 2u);
    EXPECT_EQ(overlay.subviews()[0], overlay.hand());
    EXPECT_EQ(overlay.subviews()[1], overlay.dismiss());
    EXPECT_TRUE(overlay.steps().isEmpty());
}

TEST_F(TutorialHand, TheDragDemonstrationRepeatsEveryFourSeconds)
{
    const QPointer<TutorialView> overlay = start(TutorialView::Drag, {element_});
    const QPointF home(40, 300);
    // Half the element's size gives its centre (80, 340). The fingertip lies 15 right of and 5
    // below the picture's corner, so the corner belongs at (65, 335).
    const QPointF handHome(40 + 40 - 15, 300 + 40 - 5);
    EXPECT_EQ(overlay->interactionView(), element_);
    at(0.1);
    expectNear(shownOrigin(overlay->hand()), handHome, "the fingertip on the element's centre");

    // Three rounds, because the first alone would not show that the element and the hand are put
    // back properly for the next one.
    for (double loop : {0.0, 4.0, 8.0}) {
        SCOPED_TRACE(loop);
        at(loop + 0.3);
        expectNear(shownOrigin(element_), home, "waits 0.3 s");
        // The hand was hidden at 1.0 of the round before, so it has to be visible again by now.
        EXPECT_EQ(overlay->hand()->layer()->presentation().opacity, 1);
        // Half of the time between 0.3 and 1.0, when the move takes place.
        at(loop + 0.65);
        const QPointF midway = shownOrigin(element_);
        EXPECT_GT(midway.x(), home.x());
        // Half the distance would be x = 120. Being short of it at half time tells easing in from
        // an even or symmetric curve.
        EXPECT_LT(midway.x(), (home.x() + kTarget.x()) / 2) << "easing in";
        at(loop + 1.0);
        expectNear(shownOrigin(element_), kTarget, "at the target after 0.7 s");
        // The hand travels by the same (160, 100) as the element, from (65, 335) to (225, 435).
        expectNear(shownOrigin(overlay->hand()), handHome + (kTarget - home), "the hand carries it");
        // Alpha drops the moment the target is reached, while the hand's position is still that of
        // the target.
        EXPECT_EQ(overlay->hand()->alpha(), 0) << "hidden at once";
        at(loop + 1.5);
        expectNear(shownOrigin(element_), kTarget, "rests 0.5 s");
        // Halfway through the return, which runs from 1.5 to 2.5.
        at(loop + 2.0);
        EXPECT_LT(shownOrigin(element_).x(), kTarget.x());
        at(loop + 2.5);
        expectNear(shownOrigin(element_), home, "back after 1.0 s");
        // Just short of the next round, which starts at 4.0.
        at(loop + 3.99);
        expectNear(shownOrigin(element_), home, "until the next demonstration");
    }
    ASSERT_TRUE(overlay->timer());
    EXPECT_TRUE(overlay->timer()->isValid());
    EXPECT_EQ(overlay->timer()->timeInterval(), 4.0);
}

TEST_F(TutorialHand, ATouchMidDemonstrationLeavesTheElementWhereItWasShownAndReachesTheScreen)
{
    const QPointer<TutorialView> overlay = start(TutorialView::Drag, {element_});
    at(0.65);
    // Taken before the touch, as the touch ends the animation and this is the place the element
    // has to keep.
    const QRectF shown = element_->layer()->presentation().frame();
    // Together with the next check this makes sure the element is really under way; at either end
    // the comparison after the touch would prove little.
    ASSERT_NE(shown.topLeft(), QPointF(40, 300));
    ASSERT_NE(shown.topLeft(), kTarget);

    kit::testing::Driver(*window_).tap(button_);

    EXPECT_EQ(buttonTaps_, 1) << "the touch goes on to the view under the finger";
    // The element's own frame takes over the shown position, so nothing jumps when the animation
    // is removed.
    EXPECT_EQ(element_->frame(), shown);
    // The position must be in the frame alone; a transform left behind would shift the element a
    // second time.
    EXPECT_EQ(element_->transform(), QTransform());
    EXPECT_EQ(steps_.ended, QList<kit::View *>{element_});
    EXPECT_EQ(steps_.overs, 1);
    // Deletion is deferred: the overlay has already left the screen but is still alive here, since
    // it is in the middle of handling the touch.
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), nullptr);
    // Long enough for at least two more rounds of 4 s, had the timer survived.
    clock_.advance(10);
    EXPECT_EQ(element_->layer()->presentation().frame(), shown) << "no demonstration after the end";
    // Runs the posted deferred deletions, which advancing the virtual clock is not relied on to
    // do.
    returnToTheEventLoop();
    EXPECT_TRUE(overlay.isNull()) << "deleted once it has left the screen";
}

TEST_F(TutorialHand, TwoStepsEndOneTouchEach)
{
    const QPointer<TutorialView> overlay = start(TutorialView::Tap, {element_, button_});
    kit::testing::Driver driver(*window_);

    driver.tap(emptyPlace());
    // One touch ends one step: the second view is not in the list yet and the tutorial is not
    // over.
    EXPECT_EQ(steps_.ended, QList<kit::View *>{element_});
    EXPECT_EQ(steps_.overs, 0);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), screen_);
    EXPECT_EQ(overlay->interactionView(), button_);
    // For a button the vertical centre comes from twice its y plus 5: 125 + 20 = 145, less 5 for
    // the fingertip gives 140. Horizontally it is the centre 250 - 15 = 235.
    EXPECT_EQ(overlay->hand()->frame().topLeft(), QPointF(250 - 15, (2 * 60 + 5) + 20 - 5));
    // The first step's circles must be gone, otherwise there would be eight subviews.
    EXPECT_EQ(overlay->subviews().size(), 5u) << "hand, the new step's three circles, dismiss button";

    driver.tap(emptyPlace());
    EXPECT_EQ(steps_.ended, (QList<kit::View *>{element_, button_}));
    EXPECT_EQ(steps_.overs, 1);
    // Being the current step does not press the button; both touches landed on an empty place.
    EXPECT_EQ(buttonTaps_, 0);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), nullptr);
    returnToTheEventLoop();
    EXPECT_TRUE(overlay.isNull());
}

// The hand and the circles on a step of the same frame, as a plain view and as a button.
struct Placement
{
    const char *name;
    bool button;
    // The picture's top left corner, that is `centre` less the fingertip's (15, 5).
    QPointF hand;
    // Where the circles are centred and the fingertip rests, in the overlay's coordinates.
    QPointF centre;
};

class TutorialHandPlacement : public TutorialHand, public ::testing::WithParamInterface<Placement> {};

TEST_P(TutorialHandPlacement, TapGestureRestsTheFingertipWithPulsingCircles)
{
    const QRectF frame(100, 200, 80, 40);
    // Both kinds get the same frame, so a difference in placement can only come from the view's
    // type.
    kit::View *step = GetParam().button ? new kit::Button(frame) : new kit::View(frame);
    screen_->addSubview(step);
    const QPointer<TutorialView> overlay = start(TutorialView::Tap, {step});

    EXPECT_EQ(overlay->hand()->frame(), QRectF(GetParam().hand, QSizeF(120, 173)));
    const std::vector<kit::View *> &subviews = overlay->subviews();
    // The indices below rely on this order: hand, three circles, dismiss button.
    ASSERT_EQ(subviews.size(), 5u);
    EXPECT_EQ(subviews.front(), overlay->hand());
    EXPECT_EQ(subviews.back(), overlay->dismiss()) << "the circles lie below the dismiss button";
    // Listed from the smallest circle to the largest, which is also their order among the
    // subviews.
    const struct
    {
        double side;
        QColor colour;
    } circles[] = {{30, QColor::fromRgbF(1, 0, 0, 0.1)}, {45, QColor::fromRgbF(1, 1, 1, 0.1)}, {60, QColor::fromRgbF(1, 1, 1, 0.1)}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Index 0 is the hand, so circle i sits at i + 1.
        const kit::View *circle = subviews[i + 1];
        EXPECT_EQ(circle->center(), GetParam().centre);
        EXPECT_EQ(circle->bounds().size(), QSizeF(circles[i].side, circles[i].side));
        // A radius of half the side is what makes the square view round, for example 15 for the
        // side of 30.
        EXPECT_EQ(circle->layer()->cornerRadius(), circles[i].side / 2);
        EXPECT_EQ(circle->backgroundColor(), circles[i].colour);
        EXPECT_EQ(circle->layer()->borderWidth(), 1);
        EXPECT_EQ(circle->layer()->borderColor(), circles[i].colour);
    }
    // Pulses: after 0.5 s down to half size in one animation speed, and back.
    const kit::View *circle = subviews[1];
    at(0.5);
    // m11 is the horizontal scale: still full size at the end of the wait.
    EXPECT_EQ(circle->layer()->presentation().transform.m11(), 1);
    // One default animation speed of 0.5 s after the wait, the circle has shrunk to half; it needs
    // the same time to grow back.
    at(1.0);
    EXPECT_NEAR(circle->layer()->presentation().transform.m11(), 0.5, kTolerance);
    at(1.5);
    EXPECT_NEAR(circle->layer()->presentation().transform.m11(), 1, kTolerance);
    // Half size for the second time, so the pulse repeats instead of ending after one round.
    at(2.0);
    EXPECT_NEAR(circle->layer()->presentation().transform.m11(), 0.5, kTolerance);
    // animateHand() is false by default, so only the circles move.
    EXPECT_EQ(overlay->hand()->frame().topLeft(), GetParam().hand) << "the hand rests";

    kit::testing::Driver(*window_).tap(emptyPlace());
    EXPECT_EQ(steps_.overs, 1);
}

// The plain view's centre is (100 + 40, 200 + 20) = (140, 220). For the button, 2 * 200 + 5 = 405
// replaces its y, which gives 405 + 20 = 425.
INSTANTIATE_TEST_SUITE_P(Steps, TutorialHandPlacement,
                         ::testing::Values(Placement{"plain_view", false, {140 - 15, 220 - 5}, {140, 220}},
                                           Placement{"button_twice_its_y_plus_5", true, {140 - 15, 425 - 5}, {140, 425}}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(TutorialHand, TapGestureBobsTheHandWhenAskedAndCanDoWithoutCircles)
{
    // Set up by hand instead of through start(), because circles, hand movement and speed have to
    // be chosen before startAnimation().
    steps_.views = {element_};
    auto *overlay = new TutorialView(screen_->bounds());
    overlay->setDataSource(&steps_);
    overlay->setGestureType(TutorialView::Tap);
    overlay->setCirclesVisible(false);
    overlay->setAnimateHand(true);
    overlay->setAnimationSpeed(0.4);
    screen_->addSubview(overlay);
    overlay->startAnimation();
    // The element's centre (80, 340) less the fingertip's offset, so (65, 335).
    const QPointF rest(80 - 15, 340 - 5);
    // Only the hand and the dismiss button; hidden circles are not added at all.
    EXPECT_EQ(overlay->subviews().size(), 2u);
    at(0.5);
    expectNear(shownOrigin(overlay->hand()), rest, "waits 0.5 s");
    // The wait of 0.5 s plus one animation speed of 0.4 s; the way down takes another 0.4 s, to
    // 1.3.
    at(0.9);
    expectNear(shownOrigin(overlay->hand()), rest - QPointF(0, 5), "up by 5 in one animation speed");
    at(1.3);
    expectNear(shownOrigin(overlay->hand()), rest, "and down again");

    // Stopped at the end of a bob, where a movement still running would carry the hand up again.
    overlay->stopAnimation();
    const QPointF stopped = shownOrigin(overlay->hand());
    // Time for five more movements of 0.4 s.
    clock_.advance(2);
    EXPECT_EQ(shownOrigin(overlay->hand()), stopped) << "a stopped hand stays still";
}

TEST_F(TutorialHand, WithTheDismissButtonOffTouchesPassWithoutEndingTheStep)
{
    const QPointer<TutorialView> overlay = start(TutorialView::Drag, {element_});
    overlay->setDismissEnabled(false);
    // Hiding the button is what lets touches through without ending the step, as the tap below
    // shows.
    EXPECT_TRUE(overlay->dismiss()->isHidden());
    at(0.5);
    kit::testing::Driver(*window_).tap(button_);
    EXPECT_EQ(buttonTaps_, 1);
    EXPECT_TRUE(steps_.ended.isEmpty());
    EXPECT_EQ(steps_.overs, 0);
    EXPECT_EQ(overlay->superview(), screen_);
    // One second into the second round, when the element is at the target. The tap at 0.5 has not
    // stopped the timer.
    at(4.0 + 1.0);
    expectNear(shownOrigin(element_), kTarget, "the demonstration goes on");

    // Switching it back on during a running demonstration makes the very next touch end the step.
    overlay->setDismissEnabled(true);
    kit::testing::Driver(*window_).tap(emptyPlace());
    EXPECT_EQ(steps_.overs, 1);
}

TEST_F(TutorialHand, TheRepeatEndsWithTheOverlay)
{
    // A plain pointer will do, since the test itself deletes the overlay.
    TutorialView *overlay = start(TutorialView::Drag, {element_});
    // Half a second into the second round, so the overlay goes while the element is moving and the
    // timer is active.
    at(4.5);
    delete overlay;
    // The position is taken only now, to leave out whatever the deletion itself changes.
    at(6.0);
    const QRectF after = element_->layer()->presentation().frame();
    // Past the round that a surviving timer would have started at 8.0.
    at(12.0);
    EXPECT_EQ(element_->layer()->presentation().frame(), after);
}

TEST_F(TutorialHand, AnOverlayWithoutAScreenAboveItEndsTheStepAndAnswersNothing)
{
    // The holder has neither a window nor a view above it, so the overlay has no view two levels
    // up to pass a touch on to.
    auto holder = std::make_unique<kit::View>(QRectF(0, 0, 375, 667));
    holder->addSubview(element_); // taken from the screen
    steps_.views = {element_};
    auto *overlay = new TutorialView(holder->bounds());
    overlay->setDelegate(&steps_);
    overlay->setDataSource(&steps_);
    overlay->setGestureType(TutorialView::Tap);
    holder->addSubview(overlay);
    overlay->startAnimation();
    // Asking for the view under the finger is itself what ends the step, as the count below shows.
    // hitTest() on an overlay therefore has side effects and must not be called just to look.
    EXPECT_EQ(overlay->hitTest(QPointF(10, 10)), nullptr);
    EXPECT_EQ(steps_.overs, 1);
}

TEST_F(TutorialHand, LogsItsStepsAndTakesTheFirstButtonOfTapToTranslate)
{
    // Created before the overlay, so that no line logged while setting it up is missed.
    LogCapture log;
    steps_.views = {element_};
    TutorialView overlay(screen_->bounds());
    overlay.setDataSource(&steps_);
    overlay.setGestureType(TutorialView::Tap);
    // Its frame differs from that of button_, so the log line shows which button is which and in
    // what order they came.
    auto *second = new kit::Button(QRectF(10, 20, 30, 40));
    screen_->addSubview(second);
    // Only the first button of the list becomes a step, after those from the data source; the
    // second appears in the log alone.
    overlay.verbButtons({button_, second});
    // An empty list must be accepted: it logs "Buttons ()" and adds no step.
    overlay.translateButtons({});

    EXPECT_EQ(overlay.animationGesture(), TutorialView::Tap);
    EXPECT_EQ(overlay.steps(), (QList<kit::View *>{element_, button_}));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("steps added: (kit::View(40, 300, 80 x 80))")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Buttons (kit::Button(200, 60, 100 x 40), kit::Button(10, 20, 30 x 40))")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Buttons ()")));
}

// Without a data source, or with one that gives nothing, the overlay reports the bug and goes.
struct NoSteps
{
    const char *name;
    // With true, steps_ is the source but its views stay empty, so it is asked and gives nothing.
    bool dataSource;
    const char *logged;
};

class TutorialWithoutSteps : public TutorialHand, public ::testing::WithParamInterface<NoSteps> {};

TEST_P(TutorialWithoutSteps, ReportsTheBugAndRemovesItself)
{
    LogCapture log;
    // Held in a QPointer from the start, because startAnimation() schedules the overlay's
    // deletion.
    QPointer<TutorialView> overlay = new TutorialView(screen_->bounds());
    if (GetParam().dataSource)
        overlay->setDataSource(&steps_);
    overlay->setDelegate(&steps_);
    overlay->setGestureType(TutorialView::Drag);
    screen_->addSubview(overlay);
    overlay->startAnimation();

    EXPECT_TRUE(log.lines().contains(QString::fromUtf8(GetParam().logged)));
    QStringList events;
    // The first argument of each logEvent call is the event's name. Comparing the full list below
    // also catches a bug reported twice.
    for (const kit::ServiceRecord::Call &call : kit::Analytics::shared().callsNamed(QStringLiteral("logEvent")))
        events << call.arguments.value(0).toString();
    EXPECT_EQ(events, QStringList{QStringLiteral("Bug: TutorialView: startAnimation")});
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), nullptr);
    // The drag gesture would normally repeat on a timer; none may be left running for an overlay
    // that is about to go.
    EXPECT_EQ(overlay->timer(), nullptr);
    returnToTheEventLoop();
    EXPECT_TRUE(overlay.isNull());
    // The delegate is set and still hears nothing: giving up for lack of steps does not count as
    // finishing the tutorial.
    EXPECT_EQ(steps_.overs, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, TutorialWithoutSteps,
                         ::testing::Values(NoSteps{"no_data_source", false, "No datasource: (null)"},
                                           NoSteps{"no_steps_given", true, "steps added: ()"}),
                         [](const auto &row) { return std::string(row.param.name); });

// The tap hand with its circles on a card of a picture exercise, on every device.
class TutorialScreenshots : public ::testing::TestWithParam<kit::Device::Class> {};

TEST_P(TutorialScreenshots, TheTapHandOnAPictureCard)
{
    kit::testing::VirtualClock clock;
    // Set before the window and its views are made, so that anything depending on the current
    // device sees the right one.
    kit::Device::setCurrent(GetParam());
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(38, 112, 207));
    window.setRootView(root);
    const double width = window.bounds().width();
    const double height = window.bounds().height();
    auto *screen = new kit::View(QRectF(0, 0, width, height));
    root->addSubview(screen);
    auto *title = new kit::Label(QRectF(20, height * 0.08, width - 40, 40));
    title->setText(QStringLiteral("Choose the apple"));
    title->setTextColor(Qt::white);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setFont(kit::Font::named(QStringLiteral("HelveticaNeue"), width > 500 ? 32 : 22));
    screen->addSubview(title);
    const QStringList pictures{QStringLiteral("\U0001F34E"), QStringLiteral("\U0001F34C"), QStringLiteral("\U0001F347"),
                               QStringLiteral("\U0001F352")};
    // Two columns with 20 points at the left, between and at the right take up the 60. A width of
    // 375 gives cards of 157.5.
    const double side = (width - 60) / 2;
    QList<kit::View *> cards;
    for (int i = 0; i < 4; ++i) {
        // i % 2 is the column and i / 2, an integer division, the row. Card 3 is therefore at the
        // lower right, with x = 20 + 177.5 = 197.5 at a width of 375.
        auto *card = new kit::View(QRectF(20 + (i % 2) * (side + 20), height * 0.2 + (i / 2) * (side + 20), side, side));
        card->setBackgroundColor(Qt::white);
        card->layer()->setCornerRadius(12);
        auto *picture = new kit::Label(card->bounds());
        picture->setText(pictures[i]);
        picture->setTextAlignment(kit::TextAlignment::Center);
        picture->setFont(kit::Font::named(QStringLiteral("HelveticaNeue"), side * 0.5));
        card->addSubview(picture);
        screen->addSubview(card);
        cards << card;
    }
    ScreenSteps steps;
    // The last card is the step, so the hand is drawn over the lower right of the grid.
    steps.views = {cards[3]};
    auto *overlay = new TutorialView(screen->bounds());
    overlay->setDataSource(&steps);
    overlay->setDelegate(&steps);
    overlay->setGestureType(TutorialView::Tap);
    screen->addSubview(overlay);
    overlay->startAnimation();
    // Still within the 0.5 s before the circles start to pulse, so the picture shows them at full
    // size.
    clock.advance(0.2);
    const QImage image = window.renderImage();
    // The device's name is part of the file name, so the runs do not overwrite each other's
    // picture.
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("tutorial_tap_hand_") + kit::Device::name(GetParam()))));
    // The fingertip rests on the card's centre.
    EXPECT_EQ(overlay->hand()->frame().topLeft(), cards[3]->center() - QPointF(15, 5));
    // The current device is global state; the tests that follow expect the phone.
    kit::Device::setCurrent(kit::Device::Class::Phone);
}

INSTANTIATE_TEST_SUITE_P(Devices, TutorialScreenshots,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad),
                         deviceName);

} // namespace
