// The swipe card on a plain container of a window, driven by one finger at virtual time: its tap
// zones per device, vertical moves and edge zones, the exits' wait and flight, the spring back's
// stages, the colouring of its face, the entrance from the right and the factory's refusal without
// a frame.

#include "shell/ControllerManager.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "vocabulary/KSCardView.h"

#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QStringList>
#include "support/LogCapture.h"

#include <cmath>
#include <memory>

namespace {

// Every message a card sends, with the clock's time.
struct Recorder : KSCardViewDelegate
{
    // One recorded message. The points and the duration are filled by the two card overloads
    // below; the other messages leave them null and zero.
    struct Event
    {
        QString name;
        double at;
        QPointF from;
        QPointF to;
        double duration = 0;
    };
    // Kept in order of arrival, so tests can compare whole sequences. A test that reuses one card
    // clears the list between its runs.
    QList<Event> events;

    void cardDidLeaveTopEdge(KSCardView *) override { add(QStringLiteral("top")); }
    void cardDidLeaveBottomEdge(KSCardView *) override { add(QStringLiteral("bottom")); }
    void cardDidLeaveLeftEdge(KSCardView *) override { add(QStringLiteral("left")); }
    void cardDidLeaveRightEdge(KSCardView *) override { add(QStringLiteral("right")); }
    void cardDidStartDrag(KSCardView *) override { add(QStringLiteral("start")); }
    void cardDidMove(KSCardView *) override { add(QStringLiteral("move")); }
    using KSCardViewDelegate::card;
    // Records the entrance. The two unnamed doubles are dropped. Because this class overrides
    // overloads of card, the using declaration above is needed to keep the base's other overloads
    // from being hidden.
    void card(KSCardView *, double, const QPointF &center, double, const QPointF &finalCenter, double duration) override
    {
        events << Event{QStringLiteral("rotate"), kit::Clock::shared().now(), center, finalCenter, duration};
    }
    // Records one animation stage with its start time, so an exit shows up as one "animate" and a
    // spring back as three.
    void card(KSCardView *, const QPointF &from, const QPointF &to, double duration) override
    {
        events << Event{QStringLiteral("animate"), kit::Clock::shared().now(), from, to, duration};
    }
    void add(const QString &name) { events << Event{name, kit::Clock::shared().now(), {}, {}, 0}; }

    // Filters out everything but the four edge messages, in order. Comparing the whole list also
    // catches an exit that is reported twice.
    QStringList exits() const
    {
        QStringList list;
        for (const Event &event : events)
            if (event.name == "top" || event.name == "bottom" || event.name == "left" || event.name == "right")
                list << event.name;
        return list;
    }
    QList<Event> named(const QString &name) const
    {
        QList<Event> list;
        for (const Event &event : events)
            if (event.name == name)
                list << event;
        return list;
    }
};

// The card of the vocabulary quiz on a phone: 360 high, home centre at y 230.
constexpr double kCardHeight = 360;
// With a height of 360 the card at home covers y 50 to 410.
constexpr double kHomeY = 230;

class SwipeCard : public ::testing::Test
{
protected:
    // Declared before the window and the driver, so it is destroyed after them. Nothing moves in
    // time unless a test calls advance.
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};

    void TearDown() override
    {
        // The raw pointer is cleared first, then the window goes while recorder_, the card's
        // delegate, still exists. Member order alone would destroy the recorder before the window.
        card_ = nullptr;
        window_.reset();
        // The frame, the tutorial flag and the device class are process-wide, so a value left here
        // would reach the next test. A null frame is the state in which make() refuses to build a
        // card.
        KSCardView::setCardViewFrame(QRectF());
        ControllerManager::sharedManager().setIsTutorialIntro(false);
        kit::Device::setCurrent(kit::Device::Class::Phone);
    }

    // A window of the device whose whole screen is the card's container, and one card at home.
    void makeCard(kit::Device::Class device = kit::Device::Class::Phone, QSizeF size = QSizeF(300, kCardHeight))
    {
        // The device class goes in before the card is made, because the tap zones differ per
        // device.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        container_ = new kit::View(window_->bounds());
        window_->setRootView(container_);
        window_->makeKeyAndVisible();
        // Centred across the window, with its middle at y 230: a height of 360 gives a top of 230
        // - 180 = 50. This has to come before make(), which returns null without a frame.
        KSCardView::setCardViewFrame(QRectF((window_->bounds().width() - size.width()) / 2, kHomeY - size.height() / 2,
                                            size.width(), size.height()));
        // release() gives up the unique_ptr because the card goes into the view tree next; the
        // fixture keeps a plain pointer and doesn't delete it.
        card_ = KSCardView::make().release();
        ASSERT_TRUE(card_);
        container_->addSubview(card_);
        card_->setDelegate(&recorder_);
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
    }

    // The face the colouring looks for: both answers, their backgrounds and the prompt.
    void addFace()
    {
        // The colouring finds its views by tag: 200 and 201 are the upper and lower backgrounds,
        // 100 and 102 the answers inside them, 101 the prompt. On a 300 by 360 card each half is
        // 180 high.
        const QSizeF size = card_->bounds().size();
        for (int tag : {200, 201}) {
            auto *half = new kit::View(QRectF(0, tag == 200 ? 0 : size.height() / 2, size.width(), size.height() / 2));
            half->setTag(tag);
            card_->addSubview(half);
            auto *label = new kit::View(QRectF(0, 0, size.width(), 35));
            label->setTag(tag == 200 ? 100 : 102);
            half->addSubview(label);
        }
        // Lies across the seam of the halves, at y 160 to 200 on a card 360 high. It is a child of
        // the card and not of a half, so changing a half's alpha does not touch it.
        auto *prompt = new kit::View(QRectF(50, size.height() / 2 - 20, size.width() - 100, 40));
        prompt->setTag(101);
        card_->addSubview(prompt);
    }

    // Read from the card at each call, so a touch lands on the card's current column.
    double x() const { return card_->center().x(); }
    // A tap without time between touch and release.
    void tapAt(double y)
    {
        // There is no move in between and the clock stands still, so the height of the touch alone
        // picks the zone.
        driver_->touchDown(QPointF(x(), y));
        driver_->touchUp(QPointF(x(), y));
    }

    std::unique_ptr<kit::Window> window_;
    kit::View *container_ = nullptr;
    // Null until makeCard has run; the test of the refused factory works without it.
    KSCardView *card_ = nullptr;
    Recorder recorder_;
    std::unique_ptr<kit::testing::Driver> driver_;
};

// One tap: y is in the container's coordinates, the same in which the card's home is y 230.
struct TapCase
{
    const char *name;
    kit::Device::Class device;
    double y;
    // "top", "bottom" or "" for a spring back.
    QString exit;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of TapCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const TapCase &c, std::ostream *os) { *os << c.name; }

class TapZones : public SwipeCard, public ::testing::WithParamInterface<TapCase>
{
};

TEST_P(TapZones, UpperPartLeavesTopLowerPartBottomMiddleSpringsBack)
{
    const TapCase &c = GetParam();
    makeCard(c.device);
    tapAt(c.y);
    // Checked before the clock moves: the exit is reported on the release itself, not when the
    // flight starts.
    EXPECT_EQ(recorder_.exits(), c.exit.isEmpty() ? QStringList() : QStringList{c.exit});
    // Half a second is enough for the three spring back stages of a sixth each, but falls inside
    // the one-second wait of an exit. The exit branch thus shows that a waiting card already
    // counts as animating and refuses input.
    clock_.advance(0.5);
    if (c.exit.isEmpty()) {
        // Home again and taking the finger.
        EXPECT_EQ(card_->center(), card_->originalCenter());
        EXPECT_TRUE(card_->allowUp() && card_->allowDown());
        EXPECT_FALSE(card_->isAnimating());
    } else {
        EXPECT_FALSE(card_->allowUp() || card_->allowDown());
        EXPECT_TRUE(card_->isAnimating());
    }
}

// S = 55 on a phone, 92 on a pad, 40 on a 3.5-inch phone; Y1 = S + (230 - S) / 2, Y2 = Y1 + 180.
INSTANTIATE_TEST_SUITE_P(
    Card360HomeY230, TapZones,
    ::testing::Values(TapCase{"phone_upper_limit", kit::Device::Class::Phone, 142.5, "top"},
                      TapCase{"phone_upper_part", kit::Device::Class::Phone, 80, "top"},
                      TapCase{"phone_just_below_upper", kit::Device::Class::Phone, 143, ""},
                      TapCase{"phone_middle", kit::Device::Class::Phone, 230, ""},
                      TapCase{"phone_just_above_lower", kit::Device::Class::Phone, 322, ""},
                      TapCase{"phone_lower_limit", kit::Device::Class::Phone, 322.5, "bottom"},
                      TapCase{"pad_upper_limit", kit::Device::Class::Pad, 161, "top"},
                      TapCase{"pad_below_upper", kit::Device::Class::Pad, 162, ""},
                      TapCase{"pad_lower_limit", kit::Device::Class::Pad, 341, "bottom"},
                      TapCase{"phone4_upper_limit", kit::Device::Class::Phone4, 135, "top"},
                      TapCase{"phone4_lower_limit", kit::Device::Class::Phone4, 315, "bottom"},
                      TapCase{"phone4_above_lower", kit::Device::Class::Phone4, 314, ""}),
    [](const auto &row) { return std::string(row.param.name); });

// Walks up to each time limit in two steps, one just short of it and one onto it, so that an early
// start and a late one both fail.
TEST_F(SwipeCard, TapExitWaitsOneSecondThenFliesOffInHalfASecond)
{
    makeCard();
    addFace();
    card_->setIsTopCorrect(true);
    tapAt(100);
    ASSERT_EQ(recorder_.exits(), QStringList{"top"});
    // Coloured at once, still at home for a second.
    clock_.advance(0.99);
    // The presentation layer is what is on screen at this moment, so it shows that the card has
    // not begun to move.
    EXPECT_EQ(card_->layer()->presentation().position, card_->originalCenter());
    EXPECT_EQ(card_->viewWithTag(100)->backgroundColor(), KVXUtilities::getVeryDarkGreenColor());
    EXPECT_TRUE(recorder_.named("animate").isEmpty());
    clock_.advance(0.01);
    const QList<Recorder::Event> flight = recorder_.named("animate");
    ASSERT_EQ(flight.size(), 1);
    // Compares the distance between two recorded times, with a tolerance because the clock's
    // values are floating point.
    EXPECT_NEAR(flight[0].at - recorder_.named("top")[0].at, 1.0, 1e-9);
    EXPECT_EQ(flight[0].from, card_->originalCenter());
    // The centre ends at y -360, which puts the card's lower edge at -180, above the window.
    EXPECT_EQ(flight[0].to, QPointF(x(), -kCardHeight));
    EXPECT_DOUBLE_EQ(flight[0].duration, 0.5);
    clock_.advance(0.49);
    EXPECT_TRUE(card_->isAnimating());
    clock_.advance(0.01);
    EXPECT_FALSE(card_->isAnimating());
    EXPECT_EQ(card_->layer()->presentation().position, QPointF(x(), -kCardHeight));
    EXPECT_DOUBLE_EQ(card_->layer()->presentation().opacity, 0);
}

// The y axis grows downwards. Dragged up by 15, the card is released at 215 and goes to 255, 220
// and 230. Dragged down by 40, it is released at 270 and goes to 205, 240 and 230.
TEST_F(SwipeCard, SpringBackRunsThreeSixthSecondStagesAboutHome)
{
    makeCard();
    const QPointF home = card_->originalCenter();
    struct Row
    {
        const char *name;
        double dy;
        QList<QPointF> stages;
    };
    // A card released above home overshoots below it first; below (or at) home, above it.
    const Row rows[] = {{"tap_at_home", 0, {home - QPointF(0, 25), home + QPointF(0, 10), home}},
                        {"dragged_up", -15, {home + QPointF(0, 25), home - QPointF(0, 10), home}},
                        {"dragged_down", 40, {home - QPointF(0, 25), home + QPointF(0, 10), home}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // All rows use the same card, so the messages of the previous row must go or the count of
        // three stages below would be wrong. Each row also relies on the one before having ended
        // at home with input allowed.
        recorder_.events.clear();
        const QPointF start(x(), kHomeY);
        driver_->touchDown(start);
        driver_->touchMove(start + QPointF(0, row.dy / 2));
        driver_->touchMove(start + QPointF(0, row.dy));
        driver_->touchUp(start + QPointF(0, row.dy));
        const double released = clock_.now();
        EXPECT_TRUE(recorder_.exits().isEmpty());
        clock_.advance(0.5);
        const QList<Recorder::Event> stages = recorder_.named("animate");
        ASSERT_EQ(stages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(stages[i].to, row.stages[i]) << i;
            // The stages follow each other without a gap, starting 0, 1/6 and 2/6 of a second
            // after the release.
            EXPECT_NEAR(stages[i].at - released, i / 6.0, 1e-9) << i;
            EXPECT_NEAR(stages[i].duration, 1 / 6.0, 1e-12);
        }
        // The first stage starts where the finger left the card, so there is no jump home before
        // the overshoot.
        EXPECT_EQ(stages[0].from, home + QPointF(0, row.dy));
        EXPECT_EQ(card_->center(), home);
        EXPECT_FALSE(card_->isAnimating());
        EXPECT_TRUE(card_->allowUp() && card_->allowDown());
    }
}

// The sideways part of each move is ignored. The vertical part counts from the touch's start and
// not from the previous move: after 20, 35 and 60 the card is 60 below home, not 115.
TEST_F(SwipeCard, FollowsTheFingerVerticallyOnly)
{
    makeCard();
    const QPointF home = card_->originalCenter();
    driver_->touchDown(QPointF(x(), kHomeY));
    driver_->touchMove(QPointF(x() + 30, kHomeY + 20));
    driver_->touchMove(QPointF(x() + 80, kHomeY + 35));
    driver_->touchMove(QPointF(x() - 40, kHomeY + 60));
    EXPECT_EQ(card_->center(), home + QPointF(0, 60));
    driver_->touchMove(QPointF(x(), kHomeY - 10));
    EXPECT_EQ(card_->center(), home + QPointF(0, -10));
    // Each touch move sends one message, while the start of the drag is reported once per touch.
    EXPECT_EQ(recorder_.named("move").size(), 4);
    EXPECT_EQ(recorder_.named("start").size(), 1);
    driver_->touchCancel();
    // A cancelled touch leaves the card where it is.
    EXPECT_EQ(card_->center(), home + QPointF(0, -10));
    EXPECT_TRUE(recorder_.exits().isEmpty());
}

TEST_F(SwipeCard, ReachingAnEdgeZoneFreezesTheCardAndTheReleaseTakesThatAnswer)
{
    makeCard();
    addFace();
    card_->setIsTopCorrect(true);
    // The bottom zone starts where the card's bottom reaches 667 - 30.
    const double bottom = card_->frame().bottom();
    // The card's bottom is at 410 at home, so the finger has to travel 637 - 410 = 227 to bring it
    // to the zone.
    const double toZone = 637 - bottom;
    driver_->touchDown(QPointF(x(), kHomeY));
    driver_->touchMove(QPointF(x(), kHomeY + toZone / 2));
    driver_->touchMove(QPointF(x(), kHomeY + toZone));
    // Input is shut off on reaching the zone, while the finger is still down. This is what makes
    // the later move back have no effect.
    EXPECT_FALSE(card_->allowUp() || card_->allowDown());
    const QPointF frozen = card_->center();
    // The finger goes back to its start: the card stays and the answer stays the bottom.
    driver_->touchMove(QPointF(x(), kHomeY));
    EXPECT_EQ(card_->center(), frozen);
    // A tap released at y 230 would spring back, so the bottom exit here can come only from the
    // zone reached earlier.
    driver_->touchUp(QPointF(x(), kHomeY));
    EXPECT_EQ(recorder_.exits(), QStringList{"bottom"});
    clock_.advance(0.3);
    // Wrong: the chosen lower answer red, the right one and the prompt green.
    EXPECT_EQ(card_->viewWithTag(102)->backgroundColor(), KVXUtilities::getVeryDarkRedColor());
    EXPECT_EQ(card_->viewWithTag(201)->backgroundColor(), KVXUtilities::getVeryDarkRedColor());
    EXPECT_EQ(card_->viewWithTag(100)->backgroundColor(), KVXUtilities::getVeryDarkGreenColor());
    EXPECT_EQ(card_->viewWithTag(101)->backgroundColor(), KVXUtilities::getVeryDarkGreenColor());
    // With the 0.3 s above this makes 1.5 s, the one-second wait plus the half-second flight.
    clock_.advance(1.2);
    EXPECT_EQ(card_->center(), QPointF(x(), 2 * kCardHeight));
}

// One answered card: green and red list the tags expected in each colour, and an empty red list
// means that the choice was right.
struct FaceCase
{
    const char *name;
    bool topCorrect;
    double tapY;
    bool tutorial;
    QList<int> green;
    QList<int> red;
    // Alpha of the wrong half's background (tag 201 or 200).
    int wrongBackground;
    double wrongAlpha;
};

void PrintTo(const FaceCase &c, std::ostream *os) { *os << c.name; }

class Face : public SwipeCard, public ::testing::WithParamInterface<FaceCase>
{
};

// A tap at 100 chooses the upper answer and one at 350 the lower. In top_wrong the lower answer is
// right, so 100 and 200 turn red while 102, 201 and the prompt 101 turn green.
TEST_P(Face, RightAnswerAndPromptGreenAWrongChoiceRed)
{
    const FaceCase &c = GetParam();
    ControllerManager::sharedManager().setIsTutorialIntro(c.tutorial);
    makeCard();
    addFace();
    card_->setIsTopCorrect(c.topCorrect);
    tapAt(c.tapY);
    clock_.advance(0.3);
    for (int tag : c.green)
        EXPECT_EQ(card_->viewWithTag(tag)->backgroundColor(), KVXUtilities::getVeryDarkGreenColor()) << tag;
    for (int tag : c.red)
        EXPECT_EQ(card_->viewWithTag(tag)->backgroundColor(), KVXUtilities::getVeryDarkRedColor()) << tag;
    // After a right choice the other half's background is gone, except in the tutorial. After a
    // wrong choice the chosen half stays visible, since it has to show its red.
    EXPECT_DOUBLE_EQ(card_->viewWithTag(c.wrongBackground)->alpha(), c.wrongAlpha);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, Face,
    ::testing::Values(FaceCase{"top_right", true, 100, false, {100, 101, 200}, {}, 201, 0.0},
                      FaceCase{"bottom_right", false, 350, false, {102, 101, 201}, {}, 200, 0.0},
                      FaceCase{"top_wrong", false, 100, false, {102, 101, 201}, {100, 200}, 200, 1.0},
                      FaceCase{"tutorial_keeps_wrong_half", true, 100, true, {100, 101, 200}, {}, 201, 1.0}),
    [](const auto &row) { return std::string(row.param.name); });

// The exit is still reported to the delegate, but neither the wait nor the flight follows.
TEST_F(SwipeCard, FrozenCardReportsTheExitAndStays)
{
    makeCard();
    card_->setFreezeOnEdgeTouch(true);
    tapAt(100);
    EXPECT_EQ(recorder_.exits(), QStringList{"top"});
    EXPECT_FALSE(card_->isAnimating());
    // Longer than the 1.5 s of a normal exit, so a flight that was merely delayed would show up
    // here.
    clock_.advance(2);
    EXPECT_EQ(card_->center(), card_->originalCenter());
    EXPECT_TRUE(recorder_.named("animate").isEmpty());
}

TEST_F(SwipeCard, EntranceFromTheRightTurnsInAndThenTakesInput)
{
    makeCard();
    card_->showFromRight();
    const QList<Recorder::Event> rotate = recorder_.named("rotate");
    ASSERT_EQ(rotate.size(), 1);
    // The card comes in from x 450, at half the window's height of 667, and not from the height of
    // its home.
    EXPECT_EQ(rotate[0].from, QPointF(1.5 * 300, 667 / 2.0));
    EXPECT_EQ(rotate[0].to, card_->originalCenter());
    EXPECT_DOUBLE_EQ(rotate[0].duration, 0.5);
    // Input stays blocked for the whole turn; the end of the entrance opens it again.
    EXPECT_FALSE(card_->allowUp() || card_->allowDown());
    clock_.advance(0.5);
    EXPECT_TRUE(card_->allowUp() && card_->allowDown());
    EXPECT_EQ(card_->layer()->presentation().position, card_->originalCenter());
    // No finger has touched the card yet, so this one message comes from the entrance itself.
    EXPECT_EQ(recorder_.named("move").size(), 1);
    tapAt(100);
    EXPECT_EQ(recorder_.exits(), QStringList{"top"});
}

// A finger lifted while the card comes in (input blocked) must not leave the card deaf: the
// next tap at home still answers.
TEST_F(SwipeCard, TapDuringTheEntranceLeavesTheCardAbleToAnswer)
{
    makeCard();
    // The finger goes down while input is still allowed and is lifted after the entrance has
    // blocked it. Its height of 100 would otherwise mean a top exit.
    driver_->touchDown(QPointF(x(), 100));
    card_->showFromRight();
    clock_.advance(0.2);
    driver_->touchUp(QPointF(x(), 100));
    EXPECT_TRUE(recorder_.exits().isEmpty());
    EXPECT_FALSE(card_->isAnimating());
    // Completes the half second of the entrance, 0.2 + 0.3, after which input is open again.
    clock_.advance(0.3);
    tapAt(100);
    EXPECT_EQ(recorder_.exits(), QStringList{"top"});
}

TEST_F(SwipeCard, MakingACardWithoutAFrameIsRefused)
{
    // Set here as well, so the test does not depend on what ran before it.
    KSCardView::setCardViewFrame(QRectF());
    LogCapture log;
    EXPECT_EQ(KSCardView::make(), nullptr);
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("No Frame Specified: You must call +setCardViewFrame first in order to initialize this object")));
    // Once a frame is set the factory works again, even for a card as small as 10 by 10.
    KSCardView::setCardViewFrame(QRectF(0, 0, 10, 10));
    EXPECT_NE(KSCardView::make(), nullptr);
}

} // namespace
