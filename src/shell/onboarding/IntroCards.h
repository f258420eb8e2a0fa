#pragma once

#include "kit/animation/KeyframeAnimation.h"
#include "kit/foundation/Timer.h"
#include "kit/layers/Layer.h"
#include "kit/layers/ReplicatorLayer.h"
#include "kit/text/Label.h"

#include <QPointer>
#include <memory>

// The intro's cards, their clones, their endless animations and the counting score. Positions are
// top-left corners: every layer here has its anchor point at (0, 0). Sizes and colours come from
// the running intro's layout (IntroLayout::current()). Main thread only.

// A card of the intro's device outline, white with rounded corners, and a layer behind its content.
class CardLayer : public kit::Layer
{
    Q_OBJECT
public:
    using kit::Layer::Layer;
    // A card of card size whose top-left corner is at `position`; the caller adds it to a layer.
    static CardLayer *layerAtPosition(const QPointF &position);
    kit::Layer *backgroundLayer() const { return backgroundLayer_; }

private:
    QPointer<kit::Layer> backgroundLayer_;
};

// Four instances of a card, one card step apart down (orientation 1) or right (0).
class CardCloneLayer : public kit::ReplicatorLayer
{
    Q_OBJECT
public:
    using kit::ReplicatorLayer::ReplicatorLayer;
    // Without a parent the caller places the clone (for example inside another clone).
    static CardCloneLayer *cloneForLayer(kit::Layer *source);
    static CardCloneLayer *cloneForLayer(kit::Layer *source, kit::Layer *parent);
    // Sets the step, takes the source in and, with a parent, goes beneath the parent's other layers.
    void build();
    kit::Layer *sourceLayer() const { return sourceLayer_; }
    kit::Layer *parentLayer() const { return parentLayer_; }
    int orientation() const { return orientation_; }
    void setOrientation(int orientation) { orientation_ = orientation; }

private:
    QPointer<kit::Layer> sourceLayer_;
    QPointer<kit::Layer> parentLayer_;
    int orientation_ = 1;
};

// The conveyor step of a card column: holds still for the first half of each 1.4 s cycle, then
// moves one card up (orientation 1) or left (0) from `fromPoint`; repeats for ever.
class PositionAnimation
{
public:
    static constexpr double kDuration = 1.4;

    static PositionAnimation animationForLayer(kit::Layer *layer) { return PositionAnimation(layer); }
    int orientation() const { return orientation_; }
    void setOrientation(int orientation) { orientation_ = orientation; }
    QPointF fromPoint() const { return fromPoint_; }
    void setFromPoint(const QPointF &point) { fromPoint_ = point; }
    // Moves the layer's model to the end point and adds the animation (no key).
    std::shared_ptr<kit::KeyframeAnimation> build();

private:
    explicit PositionAnimation(kit::Layer *layer) : layer_(layer) {}

    QPointer<kit::Layer> layer_;
    int orientation_ = 1;
    QPointF fromPoint_;
};

// Flashes a card's background from white to the intro green ("greenAnimation") or red (any other
// key) and back once per 1.4 s, for ever; the model colour becomes white.
namespace ColorAnimation {
std::shared_ptr<kit::KeyframeAnimation> animationForLayer(kit::Layer *layer, const QString &key);
}

// Pulses a layer between opacity 0.5 and 1 once per 1.4 s, for ever; the model opacity becomes 1.
namespace OpacityAnimation {
std::shared_ptr<kit::KeyframeAnimation> animationForLayer(kit::Layer *layer);
}

// The score of page 4: counts towards a target in steps. Its points text follows it.
class ScoreLabel : public kit::Label
{
    Q_OBJECT
public:
    static constexpr double kStepInterval = 0.03;
    static constexpr double kCountDuration = 0.6;

    using kit::Label::Label;
    // Shows 100, with the points text just right of the frame.
    static ScoreLabel *labelWithFrame(const QRectF &frame);
    double currentScore() const { return currentScore_; }
    void setCurrentScore(double score) { currentScore_ = score; }
    double rate() const { return rate_; }
    kit::Label *pointsLabel() const { return pointsLabel_; }
    void updateScore();
    void incrementScore();
    // Counts by about n (may be negative) in twenty steps over 0.6 s. A second call within that
    // time sets the rate of both counts; each stops 0.6 s after the call that started it.
    void addScore(int n);

private:
    double currentScore_ = 100;
    double rate_ = 0;
    std::shared_ptr<kit::Timer> timer_;
    QPointer<kit::Label> pointsLabel_;
};
