/*
 * Covers the screen with a dark layer that has a hole over a target view, adds a text and pulsing
 * rings, and reacts to a tap, hold or slide in the hole. showWithDelay waits, computes the paths,
 * places the text and starts the hole's animation; when that ends, animationDidStop brings in the
 * border and rings. A completed tap or hold clears the settings before calling the owner's block,
 * which can then set up another target for the hole to move to. hideWithCompletion fades
 * everything out, and the end of the fade resets the view.
 */
#include "shell/CoachMarkView.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/text/Label.h"
#include "kit/gestures/PanGestureRecognizer.h"
#include "kit/layers/ReplicatorLayer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/animation/AnimationGroup.h"
#include "kit/animation/BasicAnimation.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/views/TouchDownUpGestureRecognizer.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <algorithm>

namespace {

// The key of the tag on the two animations that have this view as delegate; animationDidStop reads
// it to tell them apart.
const QString kAnimationId = QStringLiteral("animationId");
constexpr int kPathAnimationId = 0;
constexpr int kFadeOutAnimationId = 1;
constexpr double kFadeDuration = 0.4;
constexpr double kPathDuration = 0.6;
constexpr double kMinimumCutoutRadius = 4;

double margin() { return IOUtilitiesGlobals::getValueByDeviceForPad(40, 20); }
double lineHeight() { return IOUtilitiesGlobals::getValueByDeviceForPhone(22); }
// How many points each ring grows in each dimension while it fades.
double ringGrowth() { return IOUtilitiesGlobals::getValueByDeviceForPhone(20); }

// The end value stays on screen only as long as the animation stays on its layer. The border and
// rings keep an opacity of 0 of their own, so removing their fade hides them again.
std::shared_ptr<kit::BasicAnimation> keptAnimation(const QString &keyPath, double duration)
{
    auto animation = kit::BasicAnimation::make(keyPath);
    animation->setDuration(duration);
    animation->setFillMode(kit::FillMode::Forwards);
    animation->setRemovedOnCompletion(false);
    return animation;
}

// Under the even-odd rule a point in the cut-out lies in both shapes and stays unfilled, while a
// point outside it lies in the bounds alone and is filled. Both mask paths put the cut-out first,
// so their elements line up when one morphs into the other.
QPainterPath joined(const QPainterPath &cutout, const QPainterPath &bounds)
{
    QPainterPath path = cutout;
    path.addPath(bounds);
    return path;
}

} // namespace

CoachMarkView::CoachMarkView(const QRectF &frame) : kit::View(frame) {}

// The overlay comes back hidden and without a parent; it must be added to a view before
// showWithDelay, which does nothing otherwise.
CoachMarkView *CoachMarkView::view()
{
    auto *overlay = new CoachMarkView(QRectF(QPointF(), kit::Device::screenSize()));
    overlay->setBackgroundColor(Qt::transparent);
    overlay->loadView();
    return overlay;
}

// Builds the layers, the label and the animations once; later shows reuse them and change only
// frames, paths and end values.
void CoachMarkView::loadView()
{
    setHidden(true);
    linesCount_ = 3;
    preferredPosition_ = 1;
    const QRectF area = bounds();

    // All three recognizers stay attached. Each handler checks coachMarkType_ first, so only the
    // gesture chosen for the current hint has an effect.
    addGestureRecognizer(new kit::TapGestureRecognizer([this](kit::GestureRecognizer &r) { onTap(r); }));
    holdRecognizer_ = new TouchDownUpGestureRecognizer([this](kit::GestureRecognizer &r) { onHold(r); });
    holdRecognizer_->setDelegate(this);
    addGestureRecognizer(holdRecognizer_);
    addGestureRecognizer(new kit::PanGestureRecognizer([this](kit::GestureRecognizer &r) { onPan(r); }));

    // The dark cover: a layer whose colour shows only where the even-odd shape draws, so every
    // cut-out in the shape's path is a hole.
    shapeLayer_ = new kit::ShapeLayer;
    shapeLayer_->setFrame(area);
    shapeLayer_->setFillRule(Qt::OddEvenFill);
    // In a mask only the alpha counts: it lets the black background of maskLayer_ through at 75
    // percent outside the hole.
    shapeLayer_->setFillColor(IOUtilities::blackColorWithAlpha(0.75));
    maskLayer_ = new kit::Layer;
    maskLayer_->setFrame(area);
    maskLayer_->setMask(shapeLayer_);
    // Added first so that the border, the rings and the label, which follow, draw above the cover.
    layer()->addSublayer(maskLayer_);
    boundsPath_ = QPainterPath();
    boundsPath_.addRect(area);

    borderLayer_ = new kit::Layer;
    borderLayer_->setOpacity(0);
    borderLayer_->setBorderWidth(1);
    borderLayer_->setBorderColor(KVXUtilities::getYellowColor());
    layer()->addSublayer(borderLayer_);

    circleLayer_ = new kit::ShapeLayer;
    circleLayer_->setBorderWidth(1);
    circleLayer_->setBorderColor(borderLayer_->borderColor());
    circleLayer_->setFillColor(QColor());
    replicatorLayer_ = new kit::ReplicatorLayer;
    replicatorLayer_->setOpacity(0);
    replicatorLayer_->setInstanceCount(2);
    // The second copy runs the pulse 0.2 s behind the first, which makes two rings out of one
    // layer.
    replicatorLayer_->setInstanceDelay(0.2);
    replicatorLayer_->addSublayer(circleLayer_);
    layer()->addSublayer(replicatorLayer_);

    // The top of 0 is provisional: updateDescription moves the label once the target's frame is
    // known.
    label_ = new kit::Label(QRectF(margin(), 0, area.width() - 2 * margin(), lineHeight() * linesCount_));
    label_->layer()->setOpacity(0);
    label_->setNumberOfLines(int(linesCount_));
    label_->setTextAlignment(kit::TextAlignment::Center);
    label_->setTextColor(KVXUtilities::getYellowColor());
    label_->layer()->setShadowColor(Qt::black);
    label_->layer()->setShadowRadius(4);
    label_->layer()->setShadowOpacity(1);
    label_->layer()->setShadowOffset(QSizeF(0, 0));
    label_->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(28, 18)));
    addSubview(label_);

    pathAnimation_ = keptAnimation(QStringLiteral("path"), kPathDuration);
    pathAnimation_->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    pathAnimation_->setValue(kPathAnimationId, kAnimationId);
    pathAnimation_->setDelegate(this);

    backgroundFadeIn_ = keptAnimation(QStringLiteral("backgroundColor"), kFadeDuration);
    backgroundFadeIn_->setFromValue(QColor(Qt::transparent));
    backgroundFadeIn_->setToValue(QColor(Qt::black));
    backgroundFadeOut_ = keptAnimation(QStringLiteral("backgroundColor"), kFadeDuration);
    backgroundFadeOut_->setFromValue(QColor(Qt::black));
    backgroundFadeOut_->setToValue(QColor(Qt::transparent));

    fadeIn_ = keptAnimation(QStringLiteral("opacity"), kFadeDuration);
    fadeIn_->setFromValue(0.0);
    fadeIn_->setToValue(1.0);
    fadeOut_ = keptAnimation(QStringLiteral("opacity"), kFadeDuration);
    fadeOut_->setFromValue(1.0);
    fadeOut_->setToValue(0.0);
    fadeOut_->setValue(kFadeOutAnimationId, kAnimationId);
    fadeOut_->setDelegate(this);

    // Each ring fades out while growing in the first 0.4 s of every 2 s.
    auto ringOpacity = keptAnimation(QStringLiteral("opacity"), kFadeDuration);
    ringOpacity->setFromValue(1.0);
    ringOpacity->setToValue(0.0);
    auto ringScaleX = keptAnimation(QStringLiteral("transform.scale.x"), kFadeDuration);
    // The scales get no end value here because it depends on the target's size;
    // startExtraElementsAnimations sets it before each pulse.
    ringScaleX->setFromValue(1.0);
    auto ringScaleY = keptAnimation(QStringLiteral("transform.scale.y"), kFadeDuration);
    ringScaleY->setFromValue(1.0);
    pulse_ = kit::AnimationGroup::make();
    pulse_->setDuration(2.0);
    pulse_->setRepeatCount(kit::Animation::repeatForever);
    pulse_->setFillMode(kit::FillMode::Forwards);
    pulse_->setRemovedOnCompletion(false);
    // startExtraElementsAnimations reaches the scales by position, x at 1 and y at 2, so this
    // order has to stay.
    pulse_->setAnimations({ringOpacity, ringScaleX, ringScaleY});
}

// Copies the view's corner radius as it is now, replacing an earlier one; later changes to the
// view are not followed. Null clears the target but keeps the last radius.
void CoachMarkView::setTargetView(kit::View *view)
{
    targetView_ = view;
    if (view)
        targetCornerRadius_ = view->layer()->cornerRadius();
}

// The recognizer needs the value too, so this must not run before loadView has created it.
void CoachMarkView::setTargetMinimumHoldDuration(double seconds)
{
    minimumHoldDuration_ = seconds;
    holdRecognizer_->setMinimumPressDuration(seconds);
}

QPainterPath CoachMarkView::bezierPathWithIOS7RoundedRect(const QRectF &rect, double r)
{
    // Every corner is the same run of segments, written in the corner's own axes: `a` points back
    // along the edge that arrives at the corner, `b` along the edge that leaves it. The element
    // structure never depends on the radius, so any two such paths morph into each other.
    struct Corner
    {
        QPointF at, in, out;
    };
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const Corner corners[] = {
        {{x + w, y}, {1, 0}, {0, 1}},
        {{x + w, y + h}, {0, 1}, {-1, 0}},
        {{x, y + h}, {-1, 0}, {0, -1}},
        {{x, y}, {0, -1}, {1, 0}},
    };
    QPainterPath path;
    // This is the point where the last corner, the top left one, ends, so the outline closes on
    // its own start.
    path.moveTo(x + 1.52866483 * r, y);
    for (const Corner &c : corners) {
        // For a top right corner at (100, 0) and r = 10, p(1.52866471, 0) is about (84.7, 0) on
        // the top edge and p(0, 1.52866483) about (100, 15.3) on the right edge.
        auto p = [&](double a, double b) { return c.at - a * r * c.in + b * r * c.out; };
        path.lineTo(p(1.52866471, 0));
        path.cubicTo(p(1.08849323, 0), p(0.86840689, 0), p(0.66993427, 0.06549600));
        path.lineTo(p(0.63149399, 0.07491100));
        path.cubicTo(p(0.37282392, 0.16905899), p(0.16906013, 0.37282401), p(0.07491176, 0.63149399));
        path.cubicTo(p(0, 0.86840701), p(0, 1.08849299), p(0, 1.52866483));
    }
    path.closeSubpath();
    return path;
}

// Without a parent or a target this returns at once and none of the blocks is kept or called.
void CoachMarkView::showWithDelay(double delay, StartBlock start, ProgressBlock progress, CompletionBlock completion)
{
    kit::View *screen = superview();
    if (!screen || !targetView_)
        return;
    // While this is set, resetProperties leaves the settings alone, so an earlier hint whose
    // fade-out ends during the wait cannot wipe what the owner has set up for this one.
    startedShow_ = true;
    screen->setUserInteractionEnabled(false);
    // The parent may be destroyed during the wait; the guarded pointer then turns null and release
    // skips it.
    QPointer<kit::View> screenGuard(screen);
    kit::after(
        delay,
        [this, screenGuard, start = std::move(start), progress = std::move(progress),
         completion = std::move(completion)]() mutable {
            auto release = [this, screenGuard] {
                if (screenGuard)
                    screenGuard->setUserInteractionEnabled(true);
                startedShow_ = false;
            };
            // Taken away from its screen, or its target gone, while waiting: give the screen its
            // touches back instead of drawing a hole at nothing.
            if (!superview() || !targetView_) {
                release();
                return;
            }
            setHidden(false);
            // The blocks are taken over only after the wait; until then the members hold whatever
            // the previous hint left.
            startBlock_ = std::move(start);
            progressBlock_ = std::move(progress);
            completionBlock_ = std::move(completion);
            resetExtraElements();
            // Has to come before the next two calls: the text is placed by the target frame
            // computed here, and the animation runs between the paths built here.
            updateMask();
            updateDescription();
            startAnimations();
            // The parent takes touches again 0.4 s after the drawing starts, so a delay of 1 s
            // blocks it for 1.4 s. The hole is still moving then, as its path takes 0.6 s.
            kit::after(kFadeDuration, release, this);
        },
        this);
}

void CoachMarkView::updateMask()
{
    kit::View *screen = superview();
    if (!screen || !targetView_)
        return;

    QRectF target = IOUtilities::getAbsoluteFrameInView(targetView_, screen);
    if (targetFrame_ != QRectF()) {
        // targetFrame_ is in the same coordinates as the view's own frame, so only the difference
        // is carried over. With an own frame of (10, 20, 100, 40), an absolute one of (10, 120,
        // 100, 40) and a targetFrame_ of (15, 20, 50, 40), the result is (15, 120, 50, 40).
        const QRectF own = targetView_->frame();
        target = QRectF(target.x() + targetFrame_.x() - own.x(), target.y() + targetFrame_.y() - own.y(),
                        target.width() + targetFrame_.width() - own.width(),
                        target.height() + targetFrame_.height() - own.height());
    }
    const double p = targetPadding_;
    // The padding counts on every side: 8 turns 100 × 40 into 116 × 56. The border, the rings and
    // the text follow this padded frame.
    targetAbsoluteFrame_ = target.adjusted(-p, -p, p, p);

    // An explicit highlightFrame_ wins over the view and is used as it stands, without conversion
    // or padding.
    highlightAbsoluteFrame_ = highlightView_ ? IOUtilities::getAbsoluteFrameInView(highlightView_, screen) : QRectF();
    if (highlightFrame_ != QRectF())
        highlightAbsoluteFrame_ = highlightFrame_;

    // A radius of 10 with a padding of 5 gives 15; a square target without padding gets the
    // minimum of 4.
    endCutoutRadius_ = std::max(targetCornerRadius_ + targetPadding_, kMinimumCutoutRadius);
    // A hint right after another moves the hole from the old target to the new one.
    startCutoutPath_ = targetCutoutPath_ ? *targetCutoutPath_ : bezierPathWithIOS7RoundedRect(bounds(), 10);
    // Replaced only after the old path has served as the start shape. The touch test uses this
    // path as well, whatever hole the highlight leads to below.
    targetCutoutPath_ = bezierPathWithIOS7RoundedRect(targetAbsoluteFrame_, endCutoutRadius_);

    // Without a highlight the hole is the target's. A highlight that overlaps the target takes its
    // place, and one that lies apart becomes a second hole.
    if (highlightAbsoluteFrame_ == QRectF()) {
        endCutoutPath_ = targetCutoutPath_;
    } else if (highlightAbsoluteFrame_.intersects(targetAbsoluteFrame_)) {
        const double radius = std::max(highlightView_ ? highlightView_->layer()->cornerRadius() : 0.0, kMinimumCutoutRadius);
        // Drawing both shapes would darken their overlap again, since a point there would lie in
        // three shapes with the bounds, an odd number.
        endCutoutPath_ = bezierPathWithIOS7RoundedRect(highlightAbsoluteFrame_, radius);
    } else {
        QPainterPath both = *targetCutoutPath_;
        both.addRect(highlightAbsoluteFrame_);
        endCutoutPath_ = both;
    }
    startMaskPath_ = joined(*startCutoutPath_, boundsPath_);
    endMaskPath_ = joined(*endCutoutPath_, boundsPath_);
}

void CoachMarkView::updateDescription()
{
    // A null description leaves the label's text and place as they were.
    if (targetDescription_.isNull())
        return;
    label_->setNumberOfLines(int(linesCount_));
    IOUtilities::transitionWithText(label_, targetDescription_);
    // The reserved lines at the design's line height, or taller when the font's lines are: the
    // last reserved line is never cut off.
    QRectF frame = label_->frame();
    const double labelHeight = std::max(lineHeight() * linesCount_, label_->sizeThatFits(QSizeF(frame.width(), 0)).height());
    frame.setHeight(labelHeight);
    // The new height applies at once at the old place, so the animation below only has to move the
    // label.
    label_->setFrame(frame);

    const double top = targetAbsoluteFrame_.top();
    const double bottom = targetAbsoluteFrame_.bottom();
    const double gap = descriptionDistance_;
    const double height = bounds().height();
    // Below is tried when it is preferred or when there is no room above, and taken only if the
    // text fits; otherwise the text goes above. With a height of 600, a label of 66 and a gap of
    // 10, a target from 100 to 150 puts the text at 160. One from 500 to 560 would need 636, so
    // the text goes to 424.
    bool below = false;
    if (preferredPosition_ == 1 || top - labelHeight - gap < 0)
        below = height >= gap + labelHeight + bottom;
    frame.moveTop(below ? bottom + gap : top - gap - labelHeight);
    IOUtilities::animateWithAnimations([label = QPointer<kit::Label>(label_), frame] {
        if (label)
            label->setFrame(frame);
    });
}

void CoachMarkView::startAnimations()
{
    // Paths of the same structure morph; a hole of another shape (a second, separate area) swaps
    // halfway through instead.
    pathAnimation_->setFromValue(QVariant::fromValue(startMaskPath_));
    pathAnimation_->setToValue(QVariant::fromValue(endMaskPath_));
    shapeLayer_->setPath(endMaskPath_);
    // The end of this animation leads to the border and rings. The cover fades in only for a first
    // hint; when one hint follows another it is already dark.
    shapeLayer_->addAnimation(pathAnimation_, QStringLiteral("path"));
    if (!visible_)
        maskLayer_->addAnimation(backgroundFadeIn_, QStringLiteral("backgroundColor"));
}

void CoachMarkView::startExtraElementsAnimations()
{
    const QRectF target = targetAbsoluteFrame_;
    borderLayer_->setFrame(target);
    borderLayer_->setCornerRadius(endCutoutRadius_);
    // The circle sits in the replicator's coordinates, centred on the target, so the scaling makes
    // it grow evenly to all sides.
    circleLayer_->setBounds(QRectF(QPointF(), target.size()));
    circleLayer_->setPosition(QPointF(target.width() / 2, target.height() / 2));
    circleLayer_->setCornerRadius(endCutoutRadius_);
    replicatorLayer_->setFrame(target);

    borderLayer_->addAnimation(fadeIn_, QStringLiteral("opacity"));
    replicatorLayer_->addAnimation(fadeIn_, QStringLiteral("opacity"));

    // A target of no width or height would grow the ring without end; it stays as it is there.
    const double growth = ringGrowth();
    // The factors turn a fixed growth in points into a scale: with 20 points, a 100 × 40 target
    // gets 1.2 and 1.5, so the ring gains 20 in both dimensions instead of stretching with the
    // longer side.
    const auto &parts = pulse_->animations();
    std::static_pointer_cast<kit::BasicAnimation>(parts[1])->setToValue(target.width() > 0 ? 1 + growth / target.width() : 1.0);
    std::static_pointer_cast<kit::BasicAnimation>(parts[2])->setToValue(target.height() > 0 ? 1 + growth / target.height() : 1.0);
    circleLayer_->addAnimation(pulse_, QStringLiteral("circle"));
    // visible_ still has its old value here, because animationDidStop sets it after this call; a
    // label already lit by an earlier hint does not fade in again.
    if (!visible_)
        label_->layer()->addAnimation(fadeIn_, QStringLiteral("opacity"));
}

// Tests the target's own hole, not the highlight's. The answer is false before the first show and
// after resetView has cleared the path.
bool CoachMarkView::isPointInsideCutout(const QPointF &point) const
{
    return targetCutoutPath_ && targetCutoutPath_->contains(point);
}

// Keeps the block, so after a failed attempt the learner can try again.
void CoachMarkView::reportCompletion(bool completed)
{
    if (completionBlock_)
        completionBlock_(completed);
}

// The settings are cleared before the block runs, because the block may set the next target and
// call showWithDelay; clearing afterwards would wipe that setup.
void CoachMarkView::complete()
{
    CompletionBlock completion = std::move(completionBlock_);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    completionBlock_ = {};
    resetProperties();
    if (completion)
        completion(true);
}

void CoachMarkView::onTap(kit::GestureRecognizer &recognizer)
{
    if (coachMarkType_ != Tap || recognizer.state() != kit::GestureRecognizer::State::Ended)
        return;
    const QPointF location = recognizer.locationInView(this);
    // A tap beside the hole is ignored and not reported as a failure, unlike a hold released
    // outside.
    if (isPointInsideCutout(location) && completionBlock_) {
        lastTapPoint_ = location;
        complete();
    }
}

void CoachMarkView::onHold(kit::GestureRecognizer &recognizer)
{
    if (coachMarkType_ != Hold)
        return;
    const QPointF location = recognizer.locationInView(this);
    lastTapPoint_ = location;
    const bool inside = isPointInsideCutout(location);
    switch (recognizer.state()) {
    case kit::GestureRecognizer::State::Began:
        if (inside && startBlock_)
            startBlock_();
        break;
    case kit::GestureRecognizer::State::Cancelled:
        reportCompletion(false);
        break;
    case kit::GestureRecognizer::State::Ended:
        if (inside)
            complete();
        else
            reportCompletion(false);
        break;
    default:
        break;
    }
}

void CoachMarkView::onPan(kit::GestureRecognizer &recognizer)
{
    if (coachMarkType_ != Slide || !targetView_)
        return;
    const double width = targetAbsoluteFrame_.width();
    // The position is measured in the target view and divided by the padded width: x = 180 with a
    // width of 200 gives 0.9, which counts as done. A width of 0 gives 0 instead of a division by
    // zero.
    const double progress = width > 0 ? recognizer.locationInView(targetView_).x() / width : 0.0;
    const QPointF location = recognizer.locationInView(this);
    lastTapPoint_ = location;
    const bool inside = isPointInsideCutout(location);
    if (progress >= 0.9) {
        // Fires once: a slide completed inside clears the block, so the rest of the same stroke
        // reports nothing more.
        CompletionBlock completion = completionBlock_;
        // Outside the hole the block stays, so a stroke that passes 0.9 there reports false and
        // can still complete once it is back inside. Unlike complete(), this path leaves the other
        // settings in place.
        if (inside)
            completionBlock_ = {};
        if (completion)
            completion(inside);
    } else if (recognizer.state() == kit::GestureRecognizer::State::Ended) {
        // Lifted before sliding across: not done, like a hold released too early.
        reportCompletion(false);
    } else if (inside && progressBlock_) {
        // The value is below 0.9 here, and slightly negative when the finger is in the padding
        // left of the target view.
        progressBlock_(progress);
    }
}

// visible_ turns true only when the path animation has ended; a call before that, or while hidden,
// returns without keeping or calling the block.
void CoachMarkView::hideWithCompletion(HideCompletionBlock completion)
{
    if (!visible_)
        return;
    maskLayer_->addAnimation(backgroundFadeOut_, QStringLiteral("backgroundColor"));
    borderLayer_->addAnimation(fadeOut_, QStringLiteral("opacity"));
    replicatorLayer_->addAnimation(fadeOut_, QStringLiteral("opacity"));
    label_->layer()->addAnimation(fadeOut_, QStringLiteral("opacity"));
    hideCompletionBlock_ = std::move(completion);
}

void CoachMarkView::animationDidStop(kit::Animation &animation, bool finished)
{
    // Animations cut off early do not count, so removing them during a reset does not set off the
    // steps below.
    if (!finished)
        return;
    const QVariant id = animation.value(kAnimationId);
    if (!id.isValid())
        return;
    if (id.toInt() == kPathAnimationId) {
        startExtraElementsAnimations();
        visible_ = true;
    } else if (id.toInt() == kFadeOutAnimationId && !isHidden()) {
        // fadeOut_ runs on three layers and can stop three times. The first stop hides the view,
        // and the isHidden check turns the others away, so the block runs once.
        visible_ = false;
        setHidden(true);
        resetView();
        // Taken out after the reset and before the call, so the block finds a cleared view and may
        // start a new show or hide from it.
        HideCompletionBlock completion = std::move(hideCompletionBlock_);
        hideCompletionBlock_ = {};
        if (completion)
            completion();
    }
}

// Returns the settings to the defaults of loadView but keeps targetCutoutPath_, from which the
// next hint's hole starts to move.
void CoachMarkView::resetProperties()
{
    if (startedShow_)
        return;
    endCutoutPath_.reset();
    startBlock_ = {};
    progressBlock_ = {};
    completionBlock_ = {};
    coachMarkType_ = Tap;
    targetView_ = nullptr;
    targetFrame_ = QRectF();
    targetPadding_ = 0;
    targetCornerRadius_ = 0;
    targetDescription_ = QString();
    linesCount_ = 3;
    descriptionDistance_ = 0;
    preferredPosition_ = 1;
    // Goes through the setter so that the recognizer drops the old duration too.
    setTargetMinimumHoldDuration(0);
    highlightAbsoluteFrame_ = QRectF();
    highlightView_ = nullptr;
    highlightFrame_ = QRectF();
}

void CoachMarkView::resetView()
{
    shapeLayer_->removeAllAnimations();
    maskLayer_->removeAllAnimations();
    // The next show starts from the full screen again.
    targetCutoutPath_.reset();
    resetProperties();
    resetExtraElements();
}

// Takes the border and rings back to invisible and ends the endless pulse. The label is left out,
// so its text stays lit from one hint to the next.
void CoachMarkView::resetExtraElements()
{
    borderLayer_->removeAllAnimations();
    circleLayer_->removeAllAnimations();
    replicatorLayer_->removeAllAnimations();
}
