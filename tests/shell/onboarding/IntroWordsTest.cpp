// The intro's word pages: the course's words as coloured bubbles above the head, their physics on
// page 0 (boundaries, pushes, the nodding head), the stop at the first scroll, the float and the
// funnel of page 1, and the bubbles' removal on page 2.
#include "IntroWordsTestSupport.h"
#include "support/Devices.h"

#include "store/StoreTestSupport.h"

#include "kit/foundation/Clock.h"

using namespace introwords;

namespace {

// The bubble colours, in word order.
const QList<QColor> kBubbleColours = {QColor(149, 110, 141), QColor(34, 147, 76), QColor(189, 67, 80),  QColor(28, 137, 158),
                                      QColor(171, 90, 41),   QColor(179, 18, 106), QColor(75, 142, 102), QColor(168, 126, 40)};

// Slack widens the outer rectangle on each side, so with the default a bubble may stick out by one
// point and still count as held. Pass 0 where the frame has to lie exactly within, edges included.
bool inside(const QRectF &outer, const QRectF &inner, double slack = 1.0)
{
    return inner.left() >= outer.left() - slack && inner.top() >= outer.top() - slack && inner.right() <= outer.right() + slack
           && inner.bottom() <= outer.bottom() + slack;
}

// A zero vector has no direction and comes back as a zero point, which avoids dividing by zero.
// The contact tests compare pushes with this result to 1e-9, so they check direction apart from
// magnitude.
QPointF unit(const QPointF &vector)
{
    const double length = std::hypot(vector.x(), vector.y());
    return length > 0 ? vector / length : QPointF();
}

class IntroWords : public IntroWordsTest
{
protected:
    // The bubble box of page 0, as the "boundary" holds it.
    QRectF bubbleBox() const
    {
        // Content coordinates of page 0: 20 points are kept free at the left and right, and the
        // box reaches down to the view's bottom edge, behind the head. The box of page 1 is the
        // same one moved right by a page width.
        const IntroLayout &layout = IntroLayout::current();
        return QRectF(20, layout.bubbleTop, width() - 40, height() - layout.bubbleTop);
    }
    // Where the head rests: hanging below the bottom edge by the head drop.
    double headRestY() const { return height() - IntroLayout::current().headSize.height() + IntroLayout::current().headDrop; }
    // Stops the page-0 physics without scrolling, so that a test tells the contacts itself.
    void quietPhysics()
    {
        // Stopping the timer prevents new random pushes, and removing the behaviors clears those
        // already given, so a test can count from zero. Contacts reported by hand still push and
        // nod afterwards, unlike after a scroll, which ends both.
        intro_->physicsTimer()->invalidate();
        intro_->physicsAnimator()->removeAllBehaviors();
    }
};

} // namespace

TEST_F(IntroWords, TheEightWordsOfTheCourseFadeInAsRoundBubblesInTheirColoursBeneathTheHead)
{
    // The model alpha is 1 from the start while the presentation layer still shows 0, so the fade
    // has to be read from the presentation. At 0.7 s it is about half done, and at 0.7 + 0.8 = 1.5
    // s it is complete.
    openIntro();
    const QStringList words = {QStringLiteral("hallo"),       QStringLiteral("der Freund"), QStringLiteral("die Liebe"),
                               QStringLiteral("die Familie"), QStringLiteral("die Musik"),  QStringLiteral("die Karte"),
                               QStringLiteral("das Wasser"),  QStringLiteral("die Milch")};
    const QList<WordBubbleLabel *> all = bubbles();
    ASSERT_EQ(all.size(), 8);
    const double size = IntroLayout::current().bubbleSize;
    kit::View *content = scroll();
    // Position among the subviews stands for the drawing order: a lower index lies further back,
    // so each bubble has to come before the head.
    const auto indexIn = [content](kit::View *view) {
        const auto &subviews = content->subviews();
        return std::find(subviews.begin(), subviews.end(), view) - subviews.begin();
    };
    for (int i = 0; i < all.size(); ++i) {
        WordBubbleLabel *bubble = all.at(i);
        EXPECT_EQ(bubble->text(), words.at(i)) << i;
        EXPECT_EQ(bubble->backgroundColor(), kBubbleColours.at(i)) << i;
        EXPECT_EQ(bubble->frame().size(), QSizeF(size, size)) << i;
        // A radius of half the side turns the square label into a circle.
        EXPECT_EQ(bubble->layer()->cornerRadius(), size / 2) << i;
        EXPECT_EQ(bubble->alpha(), 1) << "fading in from 0" << i;
        EXPECT_TRUE(inside(bubbleBox(), bubble->frame(), 0)) << i;
        EXPECT_LT(indexIn(bubble), indexIn(intro_->imageViewHead())) << "the head lies above the bubbles" << i;
    }
    EXPECT_EQ(all.first()->layer()->presentation().opacity, 0);
    clock_.advance(0.7);
    EXPECT_NEAR(all.first()->layer()->presentation().opacity, 0.5, 0.1);
    clock_.advance(0.8);
    EXPECT_EQ(all.first()->layer()->presentation().opacity, 1);
    EXPECT_TRUE(intro_->isPhysicsActive());
    EXPECT_TRUE(intro_->physicsAnimator()->isRunning());
}

TEST_F(IntroWords, TwoRunsWithTheSameSeedMoveTheBubblesAlikeAndAnotherSeedDoesNot)
{
    // Expectations inside are EXPECT, not ASSERT, because an ASSERT returns without a value and
    // cannot be used in a lambda that returns one.
    const auto run = [this](unsigned value) {
        seed(value);
        // Every run starts at the same virtual time, with nothing else scheduled.
        EXPECT_TRUE(waitForPendingWork(clock_));
        // Restarting from one fixed moment keeps times, and the rounding that comes with them,
        // equal between runs. Without it the same seed could still give slightly different steps.
        kit::Clock::shared().setVirtual(true, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        openIntro();
        clock_.advance(5);
        // The frames are copied out before the intro closes, since the bubbles are destroyed
        // together with it.
        const QList<QRectF> frames = bubbleFrames();
        closeIntro();
        return frames;
    };
    const QList<QRectF> first = run(7);
    ASSERT_EQ(first.size(), 8);
    // The same seed must repeat the whole run, which also shows that nothing leaks from one intro
    // into the next. The other seed guards against a run that ignores the random source
    // altogether.
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

namespace {

class BubbleBox : public IntroWords, public ::testing::WithParamInterface<Device> {};

} // namespace

TEST_P(BubbleBox, HoldsEveryBubbleAtEveryStep)
{
    openIntro(GetParam());
    // Taken after the intro opens, because the layout depends on the device given to it.
    const QRectF box = bubbleBox();
    const QList<QRectF> start = bubbleFrames();
    // The box is checked after each of the 1200 steps and not just at the end, so a bubble that
    // slips out and comes back is caught too. The ASSERT stops at the first escape and names
    // bubble and frame.
    for (int frame = 0; frame < 20 * 60; ++frame) {
        clock_.advance(kFrame);
        for (WordBubbleLabel *bubble : bubbles())
            ASSERT_TRUE(inside(box, bubble->frame())) << bubble->text().toStdString() << " at frame " << frame;
    }
    // Bubbles that stood still would pass the loop above without proving anything, so movement is
    // checked separately.
    EXPECT_NE(bubbleFrames(), start) << "the bubbles moved";
    // The first eight, one every 0.4 s, and more from the contacts with the walls and the head.
    EXPECT_GT(pushes().size(), 8 + 50);
}

INSTANTIATE_TEST_SUITE_P(Devices, BubbleBox, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

namespace {

// A contact told by the physics, and what it leads to.
struct ContactCase
{
    // Becomes the last part of the test's name, so it has to be unique within the list and made of
    // letters, digits and underscores.
    const char *name;
    Device device;
    // The identifier of the boundary that was hit. A null string stands for a contact with an edge
    // that carries no identifier.
    QString identifier;
    // -1: no push; 0: towards the visible page's top middle; 1: towards the top of the head.
    int direction;
    // Compared only when a push is expected; rows with direction -1 leave it at 0.
    double magnitude;
    // Checked in each row, also in those without a push, where the head has to stay at rest.
    bool nods;
};

class ContactRules : public IntroWords, public ::testing::WithParamInterface<ContactCase> {};

} // namespace

TEST_P(ContactRules, PushFromTheFrameOriginAndNodTheHead)
{
    const ContactCase &row = GetParam();
    openIntro(row.device);
    // Must come before the contact: otherwise pushes from the timer or from real contacts would
    // mix with the single one expected below.
    quietPhysics();
    WordBubbleLabel *bubble = bubbles().at(2);
    const QPointF origin = bubble->frame().topLeft();
    const QRectF head = intro_->imageViewHead()->frame();
    // The nod is measured from the resting place, so the head must not already be on its way down
    // when the contact is told.
    ASSERT_EQ(head.y(), headRestY());

    // The contact point handed over is the bubble's centre, yet the expected direction starts at
    // the frame's top left corner. The two give different unit vectors, so the comparison to 1e-9
    // tells which of them was used.
    intro_->collisionBeganContact(bubble, row.identifier, bubble->center());
    const auto given = pushes();
    if (row.direction < 0) {
        EXPECT_TRUE(given.isEmpty());
    } else {
        ASSERT_EQ(given.size(), 1);
        EXPECT_EQ(given.first()->items(), QList<kit::View *>{bubble});
        const QPointF target = row.direction == 0 ? QPointF(width() / 2, 100) : QPointF(head.center().x(), head.top());
        const QPointF expected = unit(target - origin);
        EXPECT_NEAR(given.first()->pushDirection().x(), expected.x(), 1e-9);
        EXPECT_NEAR(given.first()->pushDirection().y(), expected.y(), 1e-9);
        EXPECT_DOUBLE_EQ(given.first()->magnitude(), row.magnitude);
    }

    // Down by 10 over 0.3 s, back over 0.1 s.
    EXPECT_EQ(intro_->imageViewHead()->frame().y(), headRestY() + (row.nods ? 10 : 0));
    // The frame jumps to its end value at once while the presentation travels. Halfway through the
    // 0.3 s the head is drawn about 5 of the 10 points down.
    clock_.advance(0.15);
    if (row.nods) {
        EXPECT_NEAR(intro_->imageViewHead()->layer()->presentation().frame().y(), headRestY() + 5, 1);
    }
    // Now at 0.29 s, just before the way down ends: the frame still holds the lowered place.
    clock_.advance(0.14);
    EXPECT_EQ(intro_->imageViewHead()->frame().y(), headRestY() + (row.nods ? 10 : 0));
    // At 0.31 s the way back has begun, so the frame is at rest again although the drawn head is
    // still moving.
    clock_.advance(0.02);
    EXPECT_EQ(intro_->imageViewHead()->frame().y(), headRestY());
    // At 0.41 s both parts, 0.3 + 0.1 s, are over and the drawn head has arrived as well.
    clock_.advance(0.1);
    EXPECT_EQ(intro_->imageViewHead()->layer()->presentation().frame().y(), headRestY());
    EXPECT_EQ(intro_->imageViewHead()->frame().x(), head.x());
}

// On a phone the inner boundary and the head push with 0.1 and the outer boundary with 0.2. On a
// pad the first two are six times as strong, 0.6. The unnamed edge and the funnel cause neither
// push nor nod.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactRules,
    ::testing::Values(ContactCase{"boundary", Device::Phone, QStringLiteral("boundary"), 1, 0.1, false},
                      ContactCase{"outer_boundary", Device::Phone, QStringLiteral("outerBoundary"), 1, 0.2, false},
                      ContactCase{"head", Device::Phone, QStringLiteral("head"), 0, 0.1, true},
                      ContactCase{"head_on_a_pad_six_times_harder", Device::Pad, QStringLiteral("head"), 0, 0.6, true},
                      ContactCase{"boundary_on_a_pad", Device::Pad, QStringLiteral("boundary"), 1, 0.6, false},
                      ContactCase{"the_screen_edge", Device::Phone, QString(), -1, 0, false},
                      ContactCase{"the_funnel", Device::Phone, QStringLiteral("funnelBoundary"), -1, 0, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(IntroWords, ABubbleThatHitsTheHeadNodsItAndIsPushedTowardsTheTopOfThePage)
{
    openIntro();
    // Every push aims at the top of the head: some bubble soon hits it.
    qsizetype before = 0;
    // The contact comes from the running simulation here, not from a direct call, so the step in
    // which it happens is not known beforehand. The loop ends at the first nod or after 600 steps.
    bool nodded = false;
    for (int frame = 0; frame < 10 * 60 && !nodded; ++frame) {
        // Read again before each step, so that after the loop it marks where the pushes of the
        // nodding step begin.
        before = pushes().size();
        clock_.advance(kFrame);
        // The head's frame takes its lowered value as soon as the nod starts, so one look after
        // each step is enough to notice it.
        nodded = intro_->imageViewHead()->frame().y() > headRestY();
    }
    ASSERT_TRUE(nodded);
    EXPECT_EQ(intro_->imageViewHead()->frame().y(), headRestY() + 10);
    // The same step may also hold pushes from the timer or from other contacts, which aim at the
    // head. So the matching ones are counted and at least one is required, instead of expecting
    // the first to match.
    int towardsTheTop = 0;
    for (const auto &push : pushes().mid(before)) {
        kit::View *bubble = push->items().first();
        const QPointF expected = unit(QPointF(width() / 2, 100) - bubble->frame().topLeft());
        if (std::abs(push->pushDirection().x() - expected.x()) < 1e-9 && std::abs(push->pushDirection().y() - expected.y()) < 1e-9
            && push->magnitude() == 0.1)
            ++towardsTheTop;
    }
    EXPECT_GE(towardsTheTop, 1);
    clock_.advance(0.45);
    EXPECT_EQ(intro_->imageViewHead()->layer()->presentation().frame().y(), headRestY());
}

TEST_F(IntroWords, TheFirstScrollStopsThePhysicsForGoodAndHoldsTheBubblesOnTheScreen)
{
    openIntro();
    clock_.advance(1.2);
    ASSERT_TRUE(intro_->physicsAnimator()->isRunning());
    // The finger goes left by 60 points in six moves, far less than half a page, so that letting
    // go brings page 0 back.
    const QPointF start(width() * 0.7, height() / 2);
    driver_->touchDown(start);
    for (int step = 1; step <= 6; ++step)
        driver_->touchMove(start - QPointF(10 * step, 0));
    // Read from the scroll view instead of assumed to be 60, because a drag need not start with
    // the first point of movement. What follows is measured against this value.
    const double offset = scroll()->contentOffset().x();
    ASSERT_GT(offset, 0);

    EXPECT_FALSE(intro_->isPhysicsActive());
    EXPECT_FALSE(intro_->physicsTimer()->isValid());
    EXPECT_TRUE(intro_->physicsAnimator()->behaviors().isEmpty());
    EXPECT_FALSE(intro_->physicsAnimator()->isRunning());
    // The head is centred on the visible page: its content position grows by the offset, which
    // keeps it still on the screen.
    const QRectF head = intro_->imageViewHead()->frame();
    EXPECT_DOUBLE_EQ(head.x(), width() / 2 - head.width() / 2 + offset);
    // A bubble's place on the screen is its content x less the offset. With a snapshot at 50 and
    // an offset of 40 the frame goes to 90, and 90 - 40 is again 50.
    QList<QRectF> held = bubbleFrames();
    for (WordBubbleLabel *bubble : bubbles())
        EXPECT_DOUBLE_EQ(bubble->frame().x(), bubble->locationSnapshot().x() + offset);

    // Held there: no step, no contact push, no nod.
    clock_.advance(1);
    EXPECT_EQ(bubbleFrames(), held);
    EXPECT_EQ(intro_->imageViewHead()->frame(), head);
    EXPECT_TRUE(intro_->physicsAnimator()->behaviors().isEmpty());

    // Let go: the page snaps back, the bubbles stay frozen where they were.
    driver_->touchUp(start - QPointF(60, 0));
    clock_.advance(1);
    ASSERT_EQ(scroll()->contentOffset().x(), 0);
    // Where the last scroll before the page came to rest left them.
    for (WordBubbleLabel *bubble : bubbles()) {
        // One point of tolerance allows for the small distance between the last reported scroll
        // and the resting place. The y below is compared exactly, as a sideways scroll does not
        // touch it.
        EXPECT_NEAR(bubble->frame().x(), bubble->locationSnapshot().x(), 1);
        EXPECT_EQ(bubble->frame().y(), bubble->locationSnapshot().y());
        EXPECT_EQ(bubble->alpha(), 1);
    }
    // Taken anew after the page has settled. Being back at offset 0 must not restart the physics,
    // so three more seconds have to leave these frames as they are.
    held = bubbleFrames();
    clock_.advance(3);
    EXPECT_EQ(bubbleFrames(), held);
    EXPECT_TRUE(intro_->physicsAnimator()->behaviors().isEmpty());
    EXPECT_FALSE(intro_->isPhysicsActive());
    EXPECT_EQ(intro_->imageViewHead()->frame().y(), headRestY());
}

TEST_F(IntroWords, AContactToldAfterTheFirstScrollNeitherPushesNorNods)
{
    openIntro();
    // This call alone stands in for the first scroll. Before it, a contact with the head would
    // push and nod; after it, neither that contact nor a random push may have an effect.
    intro_->scrollWordPages(1);
    WordBubbleLabel *bubble = bubbles().first();
    intro_->collisionBeganContact(bubble, QStringLiteral("head"), bubble->center());
    EXPECT_TRUE(pushes().isEmpty());
    EXPECT_EQ(intro_->imageViewHead()->frame().y(), headRestY());
    intro_->pushRandomWord();
    EXPECT_TRUE(pushes().isEmpty());
}

namespace {

class Funnel : public IntroWords, public ::testing::WithParamInterface<Device> {};

} // namespace

TEST_P(Funnel, PageOneFloatsTheBubblesThenDropsThemThroughTheFunnelAndRaisesTheIcon)
{
    openIntro(GetParam());
    clock_.advance(1);
    const IntroLayout &layout = IntroLayout::current();
    const double w = width();
    const double h = height();
    slideToPage(1);
    ASSERT_EQ(scroll()->contentOffset().x(), w);
    // Sliding to the page lets 0.5 s pass, of which the slide takes 0.3, so the page settled 0.2 s
    // ago. If the clock reads 10.0 now, settled is 9.8.
    const double settled = clock_.now() - 0.5 + 0.3; // the slide takes 0.3 s
    // Held at their places on the screen up to the last scroll before the page came to rest.
    for (WordBubbleLabel *bubble : bubbles())
        EXPECT_NEAR(bubble->frame().x(), bubble->locationSnapshot().x() + w, 1);

    // In the box, floating up.
    const QRectF box(w + 20, layout.bubbleTop, w - 40, h - layout.bubbleTop);
    // The mean is used because single bubbles may be knocked downwards by others while the group
    // as a whole floats up.
    const auto meanTop = [] {
        double sum = 0;
        for (WordBubbleLabel *bubble : bubbles())
            sum += bubble->frame().top();
        return sum / bubbles().size();
    };
    const double startTop = meanTop();
    // Stops at 1.95 s, just short of the change to the funnel at 2 s, since the box no longer
    // holds the bubbles after that.
    while (clock_.now() < settled + 1.95) {
        clock_.advance(kFrame);
        for (WordBubbleLabel *bubble : bubbles())
            ASSERT_TRUE(inside(box, bubble->frame())) << bubble->text().toStdString();
    }
    // Y grows downwards, so a smaller mean top means that the bubbles rose, here by more than 20
    // points.
    EXPECT_LT(meanTop(), startTop - 20);
    // ASSERT, because the lines below dereference the collision behavior.
    ASSERT_TRUE(collision());
    EXPECT_EQ(collision()->boundaryIdentifiers(), QStringList{QStringLiteral("outerBoundary")});
    EXPECT_FALSE(collision()->translatesReferenceBoundsIntoBoundary());

    // 2 s after settling: the funnel, falling past each other.
    clock_.advance(0.1);
    EXPECT_EQ(collision()->boundaryIdentifiers(), QStringList{QStringLiteral("funnelBoundary")});
    // With boundaries as the only partners the bubbles ignore one another, so they cannot jam in
    // the funnel.
    EXPECT_EQ(collision()->collisionMode(), kit::CollisionBehavior::Mode::Boundaries);
    // Remembered before the icon starts to rise: both the depth the bubbles reach and the height
    // of the rise are measured from this place.
    const QRectF icon = intro_->imageViewLogo()->frame();
    EXPECT_EQ(collision()->boundary(QStringLiteral("funnelBoundary"))->points.size(), 8);
    clock_.advance(10);
    for (WordBubbleLabel *bubble : bubbles())
        EXPECT_GT(bubble->frame().top(), icon.top()) << bubble->text().toStdString();

    // Meanwhile the icon and its texts rose into view.
    const double rise = IOUtilitiesGlobals::getValueByDeviceForPad(300, 150, 130);
    EXPECT_EQ(intro_->imageViewLogo()->frame().y(), icon.y() - rise);
    EXPECT_EQ(intro_->labelLogoDescription()->alpha(), 1);
    EXPECT_EQ(intro_->labelLogoScroll()->alpha(), 1);
    EXPECT_GT(intro_->labelLogoDescription()->frame().y(), intro_->imageViewLogo()->frame().bottom());
}

INSTANTIATE_TEST_SUITE_P(Devices, Funnel, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

TEST_F(IntroWords, TheIconAndItsTextsRiseOnTheirOwnScheduleAndEndInOnePlaceWhenPageOneSettlesAgain)
{
    openIntro();
    slideToPage(1);
    // The starting places are kept from before the rise, so that both rises can be compared with
    // the same origin.
    const QRectF icon = intro_->imageViewLogo()->frame();
    const double description = intro_->labelLogoDescription()->frame().y();
    // 2 s of float, then 2 s on a phone before the 2 s rise begins; the slide ended 0.2 s ago.
    clock_.advance(3.7);
    EXPECT_EQ(intro_->imageViewLogo()->frame(), icon);
    EXPECT_EQ(intro_->labelLogoScroll()->alpha(), 0);
    // At 0.2 + 3.7 + 0.2 = 4.1 s after settling the rise is 0.1 s old. The frame is already 150
    // points higher, while the drawn icon has covered less than 10 of them.
    clock_.advance(0.2);
    EXPECT_EQ(intro_->imageViewLogo()->frame().y(), icon.y() - 150);
    EXPECT_EQ(intro_->labelLogoDescription()->frame().y(), description - 150);
    EXPECT_LT(intro_->imageViewLogo()->layer()->presentation().frame().y(), icon.y());
    EXPECT_GT(intro_->imageViewLogo()->layer()->presentation().frame().y(), icon.y() - 10);
    // At 6.1 s the 2 s rise that began at 4 s is complete.
    clock_.advance(2);
    EXPECT_EQ(intro_->imageViewLogo()->layer()->presentation().frame().y(), icon.y() - 150);

    // Settled once more: one gravity at a time, and the icon rises to the same place.
    intro_->wordPageOneSettled();
    // Settling again has to replace the earlier gravity. Two at once would add up and pull the
    // bubbles twice as hard.
    int gravities = 0;
    for (const auto &behavior : intro_->physicsAnimator()->behaviors())
        gravities += std::dynamic_pointer_cast<kit::GravityBehavior>(behavior) ? 1 : 0;
    EXPECT_EQ(gravities, 1);
    // Seven seconds cover the whole schedule of 2 + 2 + 2 s. A rise counted from the current place
    // would end 300 points up instead of 150.
    clock_.advance(7);
    EXPECT_EQ(intro_->imageViewLogo()->frame().y(), icon.y() - 150);
    EXPECT_EQ(intro_->labelLogoDescription()->frame().y(), description - 150);
}

TEST_F(IntroWords, PageTwoTakesTheBubblesOffAndStopsTheAnimator)
{
    openIntro();
    slideToPage(1);
    // About 2.7 s after settling the bubbles are in the funnel and the icon has not yet begun to
    // rise, so page 2 interrupts a running simulation.
    clock_.advance(2.5);
    slideToPage(2);
    ASSERT_EQ(scroll()->contentOffset().x(), 2 * width());
    EXPECT_EQ(bubbles().size(), 8) << "the list keeps them";
    for (WordBubbleLabel *bubble : bubbles())
        EXPECT_EQ(bubble->superview(), nullptr);
    EXPECT_TRUE(intro_->physicsAnimator()->behaviors().isEmpty());
    EXPECT_FALSE(intro_->physicsAnimator()->isRunning());
    EXPECT_FALSE(intro_->physicsTimer()->isValid());
    // A QPointer turns null when its object is destroyed, so it shows the deletion without
    // touching freed memory.
    const QPointer<WordBubbleLabel> kept = bubbles().first();
    closeIntro();
    EXPECT_TRUE(kept.isNull()) << "they go with the intro";
}

// ---- Placing a bubble ----

namespace {

struct PlacementCase
{
    const char *name;
    // Per draw: whether it falls on the bubbles (true) or on the free far corner of the box.
    QList<bool> draws;
    // A draw is one candidate place and asks the random source twice, once for each coordinate.
    int expectedDraws;
    bool endsOnTheBubbles;
};

class Placement : public IntroWords, public ::testing::WithParamInterface<PlacementCase> {};

} // namespace

TEST_P(Placement, DrawsAgainNearAnotherBubbleAtMostTenTimes)
{
    openIntro();
    quietPhysics();
    const IntroLayout &layout = IntroLayout::current();
    // Every bubble at the box's top-left corner: the rest of the box is free.
    for (WordBubbleLabel *bubble : bubbles())
        bubble->setFrame(QRectF(QPointF(20, layout.bubbleTop), bubble->frame().size()));
    int calls = 0;
    const QList<bool> draws = GetParam().draws;
    IOUtilities::setRandomSource([&](qsizetype bound) {
        // Calls 0 and 1 belong to draw 0, calls 20 and 21 to draw 10. The index stays at the last
        // entry once the list runs out, so a row with a single true lands on the bubbles every
        // time.
        const bool near = draws.at(std::min<qsizetype>(calls++ / 2, draws.size() - 1));
        return near ? 0 : bound - 1;
    });
    std::unique_ptr<WordBubbleLabel> placed(WordBubbleLabel::labelWithText(QStringLiteral("neu"), nullptr));
    EXPECT_EQ(calls, 2 * GetParam().expectedDraws);
    const double s = layout.bubbleSize;
    // Draws run from 0 to bound - 1, hence the final - 1. With a width of 320 and a bubble of 80,
    // the bound is 320 - 40 - 80 = 200 and x is 20 + 199 = 219. The height also leaves out the
    // visible part of the head.
    const QPointF far(20 + std::trunc(width() - 40 - s) - 1,
                      layout.bubbleTop + std::trunc(height() - layout.bubbleTop - (layout.headSize.height() - layout.headDrop) - s) - 1);
    EXPECT_EQ(placed->frame(), QRectF(GetParam().endsOnTheBubbles ? QPointF(20, layout.bubbleTop) : far, QSizeF(s, s)));
    EXPECT_EQ(placed->text(), QStringLiteral("neu"));
    // Placing a bubble does not record its location; that takes a separate call to take the
    // snapshot.
    EXPECT_EQ(placed->locationSnapshot(), QPointF());
}

// Eleven draws are the first one plus ten repeats. The last two rows share that count: one finds a
// free place on the eleventh, the other keeps the eleventh although it lies on the bubbles, which
// ends the search in a full box.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(PlacementCase{"free_at_once", {false}, 1, false},
                      PlacementCase{"free_on_the_third_draw", {true, true, false}, 3, false},
                      PlacementCase{"free_on_the_eleventh_draw", {true, true, true, true, true, true, true, true, true, true, false}, 11, false},
                      PlacementCase{"a_full_box_takes_the_eleventh_draw", {true}, 11, true}),
    [](const auto &row) { return std::string(row.param.name); });

namespace {

struct NearCase
{
    const char *name;
    QPointF offset; // from the bubble's origin, in bubble sizes
    double nudge;   // points beyond that
    // True when both distances are at most one bubble size; a single axis that is too far makes
    // the place free.
    bool near;
};

class Nearness : public IntroWords, public ::testing::WithParamInterface<NearCase> {};

} // namespace

TEST_P(Nearness, CountsABubbleSizeEitherWayEdgesIncluded)
{
    openIntro();
    quietPhysics();
    // All bubbles share one spot, so no other bubble can answer for the place being asked about.
    for (WordBubbleLabel *bubble : bubbles())
        bubble->setFrame(QRectF(QPointF(100, 200), bubble->frame().size()));
    const double s = IntroLayout::current().bubbleSize;
    // With a size of 80, an offset of {1, 1} gives (180, 280), which still counts as near. The
    // nudge of 0.01 moves it to (180.01, 280.01), just outside.
    const QPointF point = QPointF(100, 200) + GetParam().offset * s + QPointF(GetParam().nudge, GetParam().nudge);
    EXPECT_EQ(WordBubbleLabel::wordBubbleExistsAtLeft(point.x(), point.y()), GetParam().near);
}

INSTANTIATE_TEST_SUITE_P(Cases, Nearness,
                         ::testing::Values(NearCase{"same_place", {0, 0}, 0, true}, NearCase{"one_size_right_and_down", {1, 1}, 0, true},
                                           NearCase{"one_size_left_and_up", {-1, -1}, 0, true},
                                           NearCase{"just_beyond_right_and_down", {1, 1}, 0.01, false},
                                           NearCase{"beside_it_but_far_below", {0, 2}, 0, false},
                                           NearCase{"far_left_on_its_line", {-2, 0}, 0, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(IntroWords, ABubbleRemembersItsFirstPlaceOnly)
{
    openIntro();
    quietPhysics();
    WordBubbleLabel *bubble = bubbles().first();
    const QPointF first = bubble->frame().topLeft();
    // The first call records the place and returns it. Later calls return the recorded value even
    // after a move, which matters because scrolling places the bubbles from this snapshot.
    EXPECT_EQ(bubble->snapshotCurrentLocation(), first);
    bubble->setFrame(bubble->frame().translated(30, 40));
    EXPECT_EQ(bubble->snapshotCurrentLocation(), first);
    EXPECT_EQ(bubble->locationSnapshot(), first);
}

// ---- A course without some of the words ----

namespace {

class FixtureCourse : public IntroWords
{
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, where the course is
    // prepared.
    FixtureCourse() { sampleCourse_ = false; }
};

} // namespace

TEST_F(FixtureCourse, AWordWithoutARowLosesItsBubbleAndTheOthersKeepTheirColours)
{
    // The ids stand in word order, so an index here is also an index into the colours. Index 3
    // gets no row in the table.
    const QList<qint64> ids = {913, 1977, 1253, 1249, 1506, 1619, 484, 490};
    QList<SQLStatement> rows;
    for (int i = 0; i < ids.size(); ++i)
        if (i != 3)
            rows << SQLStatement{QStringLiteral("INSERT INTO word_sentence_de (id, text, phonetic, category) VALUES (?, ?, '', 'noun')"),
                                 {ids.at(i), QStringLiteral("Wort %1").arg(i)}};
    // The rows have to be in place before the intro opens and makes its bubbles.
    storetest::changeContent(rows);
    openIntro();
    const QList<WordBubbleLabel *> all = bubbles();
    ASSERT_EQ(all.size(), 7);
    // Maps a bubble's position to its word. The fourth bubble, i = 3, shows word 4 in colour 4:
    // colours go with the word, so a gap does not shift them.
    const QList<int> kept = {0, 1, 2, 4, 5, 6, 7};
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all.at(i)->text(), QStringLiteral("Wort %1").arg(kept.at(i)));
        EXPECT_EQ(all.at(i)->backgroundColor(), kBubbleColours.at(kept.at(i)));
    }
    // The seven move as the eight would.
    clock_.advance(2);
    // The missing word must not leave an empty entry among the colliding items.
    EXPECT_EQ(collision()->items().size(), 7);
    EXPECT_TRUE(intro_->physicsAnimator()->isRunning());
}

TEST_F(FixtureCourse, ACourseWithoutAnyOfTheWordsShowsNoBubblesAndStillScrolls)
{
    openIntro();
    EXPECT_TRUE(bubbles().isEmpty());
    // Two seconds let the physics of page 0 run with no bubble to push. The five on page 1 reach
    // past the start of the funnel and of the icon's rise, and page 2 then has nothing to take
    // off.
    clock_.advance(2);
    slideToPage(1);
    clock_.advance(5);
    slideToPage(2);
    EXPECT_EQ(scroll()->contentOffset().x(), 2 * width());
}
