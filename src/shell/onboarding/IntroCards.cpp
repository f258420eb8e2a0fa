/*
 * Builds the moving parts of the intro's card show: a card, a replicator that repeats it, three
 * endless keyframe animations and a score that counts in steps. Clones and PositionAnimation read
 * their orientation, and the latter its start point, only in build(), so these must be set before
 * that call. Each animation leaves the layer's model at a resting value and plays over it, so
 * removing the animation shows that value.
 */
#include "shell/onboarding/IntroCards.h"

#include "shell/onboarding/IntroViewController.h"

#include "kit/animation/Animation.h"
#include "kit/foundation/DispatchQueue.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/LayerIOUtilities.h"

#include <cmath>

namespace {

// One duration for all three animations keeps movement, colour and opacity in step when they are
// started together.
std::shared_ptr<kit::KeyframeAnimation> endlessAnimation(const QString &keyPath)
{
    auto animation = kit::KeyframeAnimation::make(keyPath);
    animation->setDuration(PositionAnimation::kDuration);
    animation->setRepeatCount(kit::Animation::repeatForever);
    animation->setFillMode(kit::FillMode::Forwards);
    return animation;
}

} // namespace

// ---- CardLayer ----

CardLayer *CardLayer::layerAtPosition(const QPointF &position)
{
    const QSizeF size = IntroLayout::current().cardSize;
    auto *card = IOUtilities::layerAtPosition<CardLayer>(position, size);
    card->setCornerRadius(4);
    card->setMasksToBounds(true);
    card->setBackgroundColor(Qt::white);
    // Added first, so a picture added to the card later lies above it and ColorAnimation can
    // change the colour behind that picture.
    auto *background = IOUtilities::layerWithSize(size);
    card->addSublayer(background);
    card->backgroundLayer_ = background;
    return card;
}

// ---- CardCloneLayer ----

CardCloneLayer *CardCloneLayer::cloneForLayer(kit::Layer *source) { return cloneForLayer(source, nullptr); }

CardCloneLayer *CardCloneLayer::cloneForLayer(kit::Layer *source, kit::Layer *parent)
{
    auto *clone = IOUtilities::layerAtPosition<CardCloneLayer>(QPointF(0, 0));
    clone->sourceLayer_ = source;
    clone->parentLayer_ = parent;
    clone->setInstanceCount(4);
    return clone;
}

void CardCloneLayer::build()
{
    const IntroLayout &layout = IntroLayout::current();
    QTransform step;
    // The step is a card plus one gap: on a phone 142 - 24 = 118 down (94 + 24), or 70 - 10 = 60
    // to the right. Any other orientation leaves the identity, and the copies lie on top of one
    // another.
    if (orientation_ == 1)
        step.translate(0, layout.deviceSize.height() - layout.deviceScreenInset.y());
    else if (orientation_ == 0)
        step.translate(layout.deviceSize.width() - layout.deviceScreenInset.x(), 0);
    setInstanceTransform(step);
    if (sourceLayer_)
        addSublayer(sourceLayer_);
    if (parentLayer_)
        parentLayer_->insertSublayer(this, 0);
}

// ---- The animations ----

std::shared_ptr<kit::KeyframeAnimation> PositionAnimation::build()
{
    auto animation = endlessAnimation(QStringLiteral("position"));
    if (!layer_)
        return animation;
    const IntroLayout &layout = IntroLayout::current();
    const QPointF from = fromPoint_;
    // The end is exactly one clone step away, so at the restart each copy stands where its
    // neighbour began and the jump back does not show. From y 142 a phone card goes to 142 - 94 -
    // 24 = 24.
    QPointF to = from;
    if (orientation_ == 0)
        to += QPointF(-layer_->bounds().width() - layout.deviceScreenInset.x(), 0);
    else if (orientation_ == 1)
        to += QPointF(0, -layer_->bounds().height() - layout.deviceScreenInset.y());
    animation->setValues({from, to});
    animation->setKeyTimes({0.5, 1});
    layer_->setPosition(to);
    layer_->addAnimation(animation);
    return animation;
}

std::shared_ptr<kit::KeyframeAnimation> ColorAnimation::animationForLayer(kit::Layer *layer, const QString &key)
{
    auto animation = endlessAnimation(QStringLiteral("backgroundColor"));
    animation->setKeyTimes({0, 0.5, 1});
    const IntroLayout &layout = IntroLayout::current();
    const QColor flash = key == QLatin1String("greenAnimation") ? layout.green : layout.red;
    animation->setValues({QColor(Qt::white), flash, QColor(Qt::white)});
    if (layer) {
        layer->setBackgroundColor(Qt::white);
        layer->addAnimation(animation, key);
    }
    return animation;
}

std::shared_ptr<kit::KeyframeAnimation> OpacityAnimation::animationForLayer(kit::Layer *layer)
{
    auto animation = endlessAnimation(QStringLiteral("opacity"));
    animation->setKeyTimes({0, 0.5, 1});
    // Both ends are 0.5, the opacity at which the neighbouring copies are shown, so the pulsing
    // card matches the copy that takes its place at the restart.
    animation->setValues({0.5, 1.0, 0.5});
    if (layer) {
        layer->setOpacity(1);
        layer->addAnimation(animation);
    }
    return animation;
}

// ---- ScoreLabel ----

ScoreLabel *ScoreLabel::labelWithFrame(const QRectF &frame)
{
    auto *label = new ScoreLabel(frame);
    label->setText(QStringLiteral("100"));
    label->currentScore_ = 100;
    label->setTextAlignment(kit::TextAlignment::Right);
    label->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPhone(26)));
    label->setTextColor(Qt::white);

    // A subview placed beyond the label's right edge, so it moves and fades with the score. The
    // caller must leave as much room again to the right of the frame.
    auto *points = new kit::Label(QRectF(QPointF(frame.width() + 4, 4), frame.size()));
    points->setText(MultiLang::localizedStringForKey(QStringLiteral("INTRO_5_SUBTITLE_POINTS")));
    points->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPhone(14)));
    points->setTextColor(Qt::white);
    label->addSubview(points);
    label->pointsLabel_ = points;

    label->updateScore();
    return label;
}

void ScoreLabel::updateScore() { setText(QString::number(std::lround(currentScore_))); }

void ScoreLabel::incrementScore()
{
    // The fraction is kept and only the text is rounded: with rate 0.35, a score of 100 reads 100
    // after one step and 101 after two.
    currentScore_ += rate_;
    updateScore();
}

void ScoreLabel::addScore(int n)
{
    // 0.6 s in steps of 0.03 s makes 20 steps, so n = -10 gives -0.5 a step.
    rate_ = n / 20.0;
    std::shared_ptr<kit::Timer> timer = kit::Timer::scheduledTimer(kStepInterval, true, [this] { incrementScore(); }, this);
    timer_ = timer;
    // The closure holds its own timer rather than timer_, which a later call replaces; otherwise
    // the earlier timer would never be stopped.
    kit::after(kCountDuration, [timer] { timer->invalidate(); }, this);
}
