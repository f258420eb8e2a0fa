#pragma once

#include "kit/gestures/GestureRecognizerDelegate.h"
#include "kit/views/View.h"
#include "kit/animation/AnimationDelegate.h"

#include <QPainterPath>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
class Animation;
class BasicAnimation;
class AnimationGroup;
class Label;
class PanGestureRecognizer;
class ReplicatorLayer;
class ShapeLayer;
class TapGestureRecognizer;
} // namespace kit
class TouchDownUpGestureRecognizer;

// The overlay of a one-time hint: it darkens the screen except for a rounded hole around the
// control being explained, marks the hole with a yellow outline and two pulsing rings, and explains
// it in yellow text. The learner completes the hint by tapping into the hole, holding it or
// sliding across it. The owning screen adds the overlay over its view once, shows one hint after
// another, and saves each hint's CoachMark as done when the completion reports true.
// Main thread only; every delay and animation runs on kit's clock.
class CoachMarkView : public kit::View, public kit::AnimationDelegate, public kit::GestureRecognizerDelegate
{
    Q_OBJECT
public:
    // 0 tap inside the hole, 1 hold inside the hole, 2 slide across the target.
    enum Type { Tap = 0, Hold = 1, Slide = 2 };
    using StartBlock = std::function<void()>;
    using ProgressBlock = std::function<void(double progress)>;
    using CompletionBlock = std::function<void(bool completed)>;
    using HideCompletionBlock = std::function<void()>;

    // A new overlay over the whole screen, clear, hidden, ready to show.
    static CoachMarkView *view();

    // Shows the current configuration after `delay` seconds; the screen under it takes no touches
    // from now until 0.4 s after the delay. Nothing happens without a superview or a target view.
    void showWithDelay(double delay, StartBlock start, ProgressBlock progress, CompletionBlock completion);
    // Fades the hint out when it is visible; `completion` runs once the fade has ended. While the
    // hint is not visible nothing happens and the block never runs.
    void hideWithCompletion(HideCompletionBlock completion);
    void hide() { hideWithCompletion({}); }
    // Whether the point (overlay coordinates) lies in the target's hole.
    bool isPointInsideCutout(const QPointF &point) const;

    // The continuous-corner rounded rectangle the hole is cut with (no limit on the radius).
    static QPainterPath bezierPathWithIOS7RoundedRect(const QRectF &rect, double cornerRadius);
    static QPainterPath bezierPathWithIOS7RoundedRect(const QRectF &rect) { return bezierPathWithIOS7RoundedRect(rect, 0); }

    // Steps of show, hide and the gestures.
    void resetView();
    void resetProperties();
    void resetExtraElements();
    void complete();
    void updateMask();
    void updateDescription();
    void startAnimations();
    void startExtraElementsAnimations();

    int coachMarkType() const { return coachMarkType_; }
    void setCoachMarkType(int type) { coachMarkType_ = type; }
    kit::View *targetView() const { return targetView_; }
    // Also takes the view's corner radius as targetCornerRadius.
    void setTargetView(kit::View *view);
    // When not zero, replaces the target view's frame (in that frame's coordinates).
    QRectF targetFrame() const { return targetFrame_; }
    void setTargetFrame(const QRectF &frame) { targetFrame_ = frame; }
    double targetPadding() const { return targetPadding_; }
    void setTargetPadding(double padding) { targetPadding_ = padding; }
    double targetCornerRadius() const { return targetCornerRadius_; }
    void setTargetCornerRadius(double radius) { targetCornerRadius_ = radius; }
    QString targetDescription() const { return targetDescription_; }
    void setTargetDescription(const QString &text) { targetDescription_ = text; }
    double targetDescriptionLinesCount() const { return linesCount_; }
    void setTargetDescriptionLinesCount(double lines) { linesCount_ = lines; }
    double targetDescriptionDistance() const { return descriptionDistance_; }
    void setTargetDescriptionDistance(double distance) { descriptionDistance_ = distance; }
    // 0 above the hole when the text fits there, 1 below when it fits.
    int targetDescriptionPreferredPosition() const { return preferredPosition_; }
    void setTargetDescriptionPreferredPosition(int position) { preferredPosition_ = position; }
    double targetMinimumHoldDuration() const { return minimumHoldDuration_; }
    // Also the hold recogniser's minimum press.
    void setTargetMinimumHoldDuration(double seconds);
    kit::View *highlightView() const { return highlightView_; }
    void setHighlightView(kit::View *view) { highlightView_ = view; }
    // When not zero, the second area's frame in overlay coordinates.
    QRectF highlightFrame() const { return highlightFrame_; }
    void setHighlightFrame(const QRectF &frame) { highlightFrame_ = frame; }
    QPointF lastTapPoint() const { return lastTapPoint_; }
    bool isVisible() const { return visible_; }
    bool startedShow() const { return startedShow_; }

    // The parts, for the owning screen's layout checks and for tests.
    kit::ShapeLayer *maskShapeLayer() const { return shapeLayer_; }
    kit::Layer *maskLayer() const { return maskLayer_; }
    kit::Layer *borderLayer() const { return borderLayer_; }
    kit::ReplicatorLayer *replicatorLayer() const { return replicatorLayer_; }
    kit::ShapeLayer *circleLayer() const { return circleLayer_; }
    kit::Label *descriptionLabel() const { return label_; }
    QRectF targetAbsoluteFrame() const { return targetAbsoluteFrame_; }
    double endCutoutRadius() const { return endCutoutRadius_; }
    QPainterPath startMaskPath() const { return startMaskPath_; }
    QPainterPath endMaskPath() const { return endMaskPath_; }

    void animationDidStop(kit::Animation &animation, bool finished) override;
    bool shouldRecognizeSimultaneously(kit::GestureRecognizer &, kit::GestureRecognizer &) override { return true; }

private:
    explicit CoachMarkView(const QRectF &frame);
    void loadView();
    void onTap(kit::GestureRecognizer &recognizer);
    void onHold(kit::GestureRecognizer &recognizer);
    void onPan(kit::GestureRecognizer &recognizer);
    void reportCompletion(bool completed);

    int coachMarkType_ = Tap;
    QPointer<kit::View> targetView_;
    QRectF targetFrame_;
    double targetPadding_ = 0;
    double targetCornerRadius_ = 0;
    QString targetDescription_;
    double linesCount_ = 3;
    double descriptionDistance_ = 0;
    int preferredPosition_ = 1;
    double minimumHoldDuration_ = 0;
    QPointer<kit::View> highlightView_;
    QRectF highlightFrame_;
    QPointF lastTapPoint_;
    bool visible_ = false;
    bool startedShow_ = false;
    StartBlock startBlock_;
    ProgressBlock progressBlock_;
    CompletionBlock completionBlock_;
    HideCompletionBlock hideCompletionBlock_;

    kit::Layer *maskLayer_ = nullptr;
    kit::ShapeLayer *shapeLayer_ = nullptr;
    kit::Layer *borderLayer_ = nullptr;
    kit::ReplicatorLayer *replicatorLayer_ = nullptr;
    kit::ShapeLayer *circleLayer_ = nullptr;
    kit::Label *label_ = nullptr;
    TouchDownUpGestureRecognizer *holdRecognizer_ = nullptr;

    QPainterPath boundsPath_;
    std::optional<QPainterPath> startCutoutPath_;
    std::optional<QPainterPath> endCutoutPath_;
    std::optional<QPainterPath> targetCutoutPath_;
    double endCutoutRadius_ = 4;
    QPainterPath startMaskPath_;
    QPainterPath endMaskPath_;
    QRectF targetAbsoluteFrame_;
    QRectF highlightAbsoluteFrame_;

    std::shared_ptr<kit::BasicAnimation> pathAnimation_;
    std::shared_ptr<kit::BasicAnimation> backgroundFadeIn_;
    std::shared_ptr<kit::BasicAnimation> backgroundFadeOut_;
    std::shared_ptr<kit::BasicAnimation> fadeIn_;
    std::shared_ptr<kit::BasicAnimation> fadeOut_;
    std::shared_ptr<kit::AnimationGroup> pulse_;
};
