// The intro's cards: clones of four one step apart, the endless conveyor, flash and pulse
// animations over a 1.4 s cycle, and the score label that counts in twenty steps.
#include "IntroPagesTestSupport.h"

#include "shell/onboarding/IntroCards.h"

#include <QRegularExpression>

using namespace introtest;

namespace {

class IntroCards : public IntroTest
{
protected:
    // A window whose root view holds the layers under test, laid out for `device`.
    void openCanvas(Device device)
    {
        kit::Device::setCurrent(device);
        // The layout is shared and depends on the screen size, so it is made current after the
        // device and before any card is created. Cards and steps take their measures from it.
        IntroLayout::setCurrent(IntroLayout::forFrame(QRectF(QPointF(), kit::Device::screenSize(device))));
        window_ = std::make_unique<kit::Window>(device);
        host_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
    }
    kit::Layer *canvas() const { return host_->view()->layer(); }
};

// Reads the position as shown at this moment of the animation. The layer's own position already
// holds the final value while the animation runs.
QPointF shownPosition(const kit::Layer *layer) { return layer->presentation().position; }

} // namespace

// The copies stand one step apart and the conveyor moves them by exactly one step. At the end of a
// cycle each copy stands where its neighbour began, so the jump back to the start cannot be seen.
TEST_F(IntroCards, AConveyorHoldsForHalfACycleThenMovesOneStepAndStartsAgain)
{
    const struct
    {
        const char *name;
        Device device;
        int orientation;
        QPointF step; // what one instance is moved by from the one before, and what a cycle moves
    } cases[] = {
        {"vertical, phone", Device::Phone, 1, {0, 118}},
        {"horizontal, phone", Device::Phone, 0, {60, 0}},
        {"vertical, pad", Device::Pad, 1, {0, 168}},
        {"horizontal, pad", Device::Pad, 0, {118, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openCanvas(c.device);
        const QPointF rest(10, 24);
        CardLayer *card = CardLayer::layerAtPosition(rest);
        EXPECT_EQ(card->bounds().size(), IntroLayout::current().cardSize);
        EXPECT_EQ(card->anchorPoint(), QPointF(0, 0));
        EXPECT_EQ(card->backgroundLayer()->bounds(), card->bounds());
        EXPECT_EQ(card->cornerRadius(), 4);
        EXPECT_TRUE(card->masksToBounds());

        CardCloneLayer *clone = CardCloneLayer::cloneForLayer(card, canvas());
        clone->setOrientation(c.orientation);
        clone->build();
        EXPECT_EQ(clone->instanceCount(), 4);
        // The transform maps the origin to the offset between neighbouring copies, so this one
        // point gives the whole step.
        EXPECT_EQ(clone->instanceTransform().map(QPointF(0, 0)), c.step);
        // Building the clone moves the card into it, and the clone goes into the parent. A card is
        // therefore not added to the canvas separately.
        EXPECT_EQ(card->superlayer(), clone);
        EXPECT_EQ(canvas()->sublayers().front(), clone) << "beneath everything the parent had";

        PositionAnimation conveyor = PositionAnimation::animationForLayer(card);
        conveyor.setOrientation(c.orientation);
        conveyor.setFromPoint(rest);
        auto animation = conveyor.build();
        EXPECT_EQ(animation->keyTimes(), (QList<double>{0.5, 1}));
        EXPECT_EQ(animation->duration(), 1.4);
        // For the vertical phone case the card goes from (10, 24) to (10, 24 - 118) = (10, -94).
        // The model holds that end value as soon as the animation is built.
        EXPECT_EQ(card->position(), rest - c.step) << "the model rests where a cycle ends";

        // The first half of the 1.4 s cycle stands still and the second half moves. At 1.05 s,
        // three quarters through, half the step is done. At 1.75 s the second cycle is 0.35 s old
        // and holds again, and 3.85 s is 1.05 s into the third.
        const struct
        {
            double time;
            double moved; // share of one step
        } frames[] = {{0.1, 0}, {0.6, 0}, {1.05, 0.5}, {1.4 + 0.35, 0}, {2.8 + 1.05, 0.5}};
        double now = 0;
        for (const auto &frame : frames) {
            SCOPED_TRACE(frame.time);
            // The frame times count from the start while the clock takes differences, so `now`
            // carries the time already spent.
            clock_.advance(frame.time - now);
            now = frame.time;
            const QPointF shown = shownPosition(card);
            const QPointF expected = rest - frame.moved * c.step;
            EXPECT_NEAR(shown.x(), expected.x(), 0.5);
            EXPECT_NEAR(shown.y(), expected.y(), 0.5);
        }
        close();
    }
}

// A clone can itself be cloned: a column of four cards repeated four times sideways gives sixteen.
// The column never sets an orientation and still steps by 118 downwards, so vertical is the
// default.
TEST_F(IntroCards, ACloneOfAColumnMakesAGridAndAnUnknownOrientationNoStep)
{
    openCanvas(Device::Phone);
    CardLayer *card = CardLayer::layerAtPosition(QPointF(10, 24));
    CardCloneLayer *column = CardCloneLayer::cloneForLayer(card);
    column->build();
    EXPECT_EQ(column->superlayer(), nullptr) << "without a parent the clone is the caller's to place";
    CardCloneLayer *grid = CardCloneLayer::cloneForLayer(column, canvas());
    grid->setOrientation(0);
    grid->build();
    EXPECT_EQ(column->superlayer(), grid);
    EXPECT_EQ(grid->superlayer(), canvas());
    EXPECT_EQ(grid->instanceTransform().map(QPointF(0, 0)), QPointF(60, 0));
    EXPECT_EQ(column->instanceTransform().map(QPointF(0, 0)), QPointF(0, 118));

    CardCloneLayer *still = CardCloneLayer::cloneForLayer(CardLayer::layerAtPosition(QPointF()), canvas());
    // An orientation other than 0 or 1 leaves the transform at identity, so the copies lie exactly
    // on top of each other.
    still->setOrientation(2);
    still->build();
    EXPECT_TRUE(still->instanceTransform().isIdentity());
}

TEST_F(IntroCards, FlashAndPulseRunOncePerCycleForEver)
{
    openCanvas(Device::Phone);
    const IntroLayout &layout = IntroLayout::current();
    const struct
    {
        const char *key;
        QColor flash;
    } flashes[] = {{"greenAnimation", layout.green}, {"redAnimation", layout.red}, {"other", layout.red}};
    // Filled in the order of `flashes`, because the loop below pairs a layer with its colour by
    // index. The third key matches neither named animation and falls back to red.
    QList<kit::Layer *> flashLayers;
    for (const auto &f : flashes) {
        kit::Layer *layer = CardLayer::layerAtPosition(QPointF());
        canvas()->addSublayer(layer);
        layer->setBackgroundColor(Qt::black);
        ColorAnimation::animationForLayer(layer, QString::fromLatin1(f.key));
        // The black set before is replaced by white in the model, which is what the layer shows
        // whenever no flash is running.
        EXPECT_EQ(layer->backgroundColor(), QColor(Qt::white)) << f.key;
        EXPECT_TRUE(layer->animationForKey(QString::fromLatin1(f.key))) << f.key;
        flashLayers << layer;
    }
    kit::Layer *pulse = CardLayer::layerAtPosition(QPointF());
    canvas()->addSublayer(pulse);
    pulse->setOpacity(0);
    OpacityAnimation::animationForLayer(pulse);
    EXPECT_EQ(pulse->opacity(), 1);

    // The flash rises to its full colour at 0.7 s, the middle of the cycle, and falls back by 1.4
    // s, so 0.35 s and 1.05 s both give half. The pulse moves between 0.5 and 1 at the same pace:
    // half way is 0.75. The last frame lies in the sixth cycle and shows that both repeat.
    const struct
    {
        double time;
        double flashShare; // 0 white, 1 the flash colour
        double opacity;
    } frames[] = {{0.35, 0.5, 0.75}, {0.7, 1, 1}, {1.05, 0.5, 0.75}, {1.4 * 5 + 0.7, 1, 1}};
    double now = 0;
    for (const auto &frame : frames) {
        SCOPED_TRACE(frame.time);
        clock_.advance(frame.time - now);
        now = frame.time;
        for (int i = 0; i < flashLayers.size(); ++i) {
            const QColor shown = flashLayers[i]->presentation().backgroundColor;
            const QColor flash = flashes[i].flash;
            // A straight mix from white to the flash colour. A channel that is 0.2 in the flash
            // colour would show 1 + (0.2 - 1) × 0.5 = 0.6 at half share.
            EXPECT_NEAR(shown.redF(), 1 + (flash.redF() - 1) * frame.flashShare, 0.02) << flashes[i].key;
            EXPECT_NEAR(shown.greenF(), 1 + (flash.greenF() - 1) * frame.flashShare, 0.02) << flashes[i].key;
            EXPECT_NEAR(shown.blueF(), 1 + (flash.blueF() - 1) * frame.flashShare, 0.02) << flashes[i].key;
        }
        EXPECT_NEAR(pulse->presentation().opacity, frame.opacity, 0.02);
    }
}

// A count of n is added in twenty parts, so 10 goes up by 0.5 a step and the score is often
// fractional. The text has to stay whole all the same, which is why it is checked at every tick
// and not only at the end.
TEST_F(IntroCards, TheScoreCountsInWholeNumbersTowardsItsTarget)
{
    const struct
    {
        const char *name;
        QList<QPair<double, int>> calls; // (seconds from the start, n)
        double expected;
    } cases[] = {
        {"up", {{0, 10}}, 110},
        {"down", {{0, -7}}, 93},
        {"large", {{0, 1000}}, 1100},
        // The second call sets the rate of both counts (-1 a step); each stops 0.6 s after its call:
        // 10 steps at +1, 10 at -1 twice, then 10 at -1.
        {"second call within the count", {{0, 20}, {0.3, -20}}, 80},
        {"second call after the count", {{0, 20}, {1.0, -20}}, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openCanvas(Device::Phone);
        ScoreLabel *score = ScoreLabel::labelWithFrame(QRectF(67, 36, 100, 40));
        host_->view()->addSubview(score);
        EXPECT_EQ(score->text(), QStringLiteral("100"));
        EXPECT_EQ(score->currentScore(), 100);
        ASSERT_TRUE(score->pointsLabel());
        EXPECT_EQ(score->pointsLabel()->text(), MultiLang::localizedStringForKey(QStringLiteral("INTRO_5_SUBTITLE_POINTS")));
        EXPECT_EQ(score->pointsLabel()->frame(), QRectF(104, 4, 100, 40));

        const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
        double now = 0;
        int call = 0;
        double previous = score->currentScore();
        int steps = 0;
        while (now < 2.5) {
            // Adding 0.01 repeatedly gathers a small rounding error, and without the 1e-9 the call
            // due at 0.3 s could slip to the next tick. At most one call is made per tick, in the
            // order listed.
            if (call < c.calls.size() && c.calls[call].first <= now + 1e-9)
                score->addScore(c.calls[call++].second);
            clock_.advance(0.01);
            now += 0.01;
            ASSERT_TRUE(whole.match(score->text()).hasMatch()) << score->text().toStdString();
            // Twenty steps in 0.6 s are 0.03 s apart. A tick of 0.01 s is finer than that, so no
            // two steps are counted as one.
            if (score->currentScore() != previous)
                ++steps;
            previous = score->currentScore();
        }
        // The tolerance grows with the size of a step: 0.5 for a count of 10, 50 for a count of
        // 1000, and twice the step where two counts run. The sign is dropped because counts may go
        // down.
        const double largest = std::abs(c.calls.first().second) / 20.0;
        // Within a step of the target per count (the last step may fall on the stop).
        EXPECT_NEAR(score->currentScore(), c.expected, largest * c.calls.size() + 1e-9);
        EXPECT_EQ(score->text(), QString::number(std::lround(score->currentScore())));
        EXPECT_GE(steps, 19) << "about twenty steps, not one jump";
        close();
    }
}
