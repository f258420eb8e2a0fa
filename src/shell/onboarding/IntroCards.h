#pragma once

#include "kit/animation/KeyframeAnimation.h"
#include "kit/foundation/Timer.h"
#include "kit/layers/Layer.h"
#include "kit/layers/ReplicatorLayer.h"
#include "kit/text/Label.h"

#include <QPointer>
#include <memory>

// The intro's cards, their clones, their endless animations and the counting score. Positions are
// top-left corners: every layer here has its anchor point at (0, 0). Main thread only.

// A card of the intro's device outline, white with rounded corners, and a layer behind its content.
class CardLayer : public kit::Layer
{
    Q_OBJECT
public:
    static CardLayer *layerAtPosition(const QPointF &position);
    kit::Layer *backgroundLayer() const { return backgroundLayer_; }

private:
    QPointer<kit::Layer> backgroundLayer_;
};

// Four instances of a card, one step apart down (orientation 1) or right (0).
class CardCloneLayer : public kit::ReplicatorLayer
{
    Q_OBJECT
public:
    static CardCloneLayer *cloneForLayer(kit::Layer *source);
    static CardCloneLayer *cloneForLayer(kit::Layer *source, kit::Layer *parent);
    void build();
    int orientation() const { return orientation_; }
    void setOrientation(int orientation) { orientation_ = orientation; }

private:
    QPointer<kit::Layer> sourceLayer_;
    QPointer<kit::Layer> parentLayer_;
    int orientation_ = 1;
};

// The score of page 4: counts towards a target in steps. Its points text follows it.
class ScoreLabel : public kit::Label
{
    Q_OBJECT
public:
    using kit::Label::Label;
    static ScoreLabel *labelWithFrame(const QRectF &frame);
    double currentScore() const { return currentScore_; }
    void setCurrentScore(double score) { currentScore_ = score; }
    void updateScore();
    void incrementScore();
    void addScore(int n);

private:
    double currentScore_ = 100;
    double rate_ = 0;
    std::shared_ptr<kit::Timer> timer_;
};
