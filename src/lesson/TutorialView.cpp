/*
 * Walks through a queue of screen views, points a hand picture at the first one and drops it from
 * the queue when the user touches the overlay. Choosing the gesture fills the queue from the data
 * source, so the data source has to be set before it; startAnimation then runs the drag loop or
 * the tap pulse for the front view. A touch comes in through hitTest, which calls dismissTutorial:
 * that freezes the animation, tells the delegate and either starts the next step or removes the
 * overlay. The views belong to the screen and may vanish at any time, so the queue holds guarded
 * pointers that are pruned before use.
 */
#include "lesson/TutorialView.h"

#include "lesson/TutorialDataSource.h"
#include "lesson/TutorialDelegate.h"

#include "store/Util.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Timer.h"
#include "kit/images/ImageView.h"

#include <QStringList>

namespace {

constexpr kit::AnimationOptions kDragOptions = kit::AnimationOption::CurveEaseIn
    | kit::AnimationOption::BeginFromCurrentState | kit::AnimationOption::AllowUserInteraction;
// Repeat has no end of its own: the pulse runs until stopAnimation removes the animations or the
// circles.
constexpr kit::AnimationOptions kPulseOptions = kit::AnimationOption::BeginFromCurrentState
    | kit::AnimationOption::Repeat | kit::AnimationOption::Autoreverse;
// The circles and the bob wait this long before their first pulse.
constexpr double kPulseDelay = 0.5;
// The fingertip rests this far below the top of the hand picture.
constexpr double kFingertipTop = 5;
constexpr double kHandBob = 5;

// "kit::Button(20, 300, 120 x 44)": the class and frame of a view, for the log.
QString describe(const kit::View *view)
{
    if (!view)
        return QStringLiteral("(null)");
    const QRectF f = view->frame();
    return QStringLiteral("%1(%2, %3, %4 x %5)")
        .arg(QString::fromLatin1(view->metaObject()->className()))
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height());
}

// Serves lists of derived views such as buttons too; a null element is printed as "(null)" and
// keeps its place.
template <class V>
QString describe(const QList<V *> &views)
{
    QStringList parts;
    for (const V *view : views)
        parts << describe(view);
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The text goes through "%s", so a percent sign in it is not read as a format.
void logLine(const QString &line) { qInfo("%s", qPrintable(line)); }

// The frame the hand and the circles go by: a button is taken lower, at twice its y plus 5.
QRectF startingFrame(const kit::View *view)
{
    QRectF frame = view->frame();
    // Only the top moves, the height stays: a button at y 100 with height 44 gets top 205, so its
    // centre lies at 227.
    if (dynamic_cast<const kit::Button *>(view))
        frame.moveTop(2 * frame.y() + 5);
    return frame;
}

// Null is accepted because the drag closures pass guarded pointers, which are cleared when their
// view is destroyed.
void moveBy(kit::View *view, const QPointF &by)
{
    if (view)
        view->setCenter(view->center() + by);
}

} // namespace

// The dismiss button is added after the hand and so lies over it; showCircles uses it as the upper
// limit for the circles.
TutorialView::TutorialView(const QRectF &frame)
    : kit::View(frame)
{
    hand_ = new kit::ImageView(kHandFrame);
    hand_->setImage(kit::Image::named(QStringLiteral("tutorial_hand")));
    addSubview(hand_);
    dismiss_ = new kit::Button(bounds());
    dismiss_->setBackgroundColor(Qt::transparent);
    dismiss_->addTarget(this, [this](kit::Control *) { dismissTutorial(); }, kit::Control::TouchUpInside);
    addSubview(dismiss_);
}

// The repeat's closure holds a plain pointer to this overlay, so the timer must not outlive it.
TutorialView::~TutorialView()
{
    stopTimer();
}

void TutorialView::setHandFrame(const QRectF &frame)
{
    hand_->setFrame(frame);
}

void TutorialView::setDismissEnabled(bool enabled)
{
    dismiss_->setHidden(!enabled);
    setUserInteractionEnabled(enabled);
}

// Each call appends the data source's steps to those already queued, so a second call queues them
// again.
void TutorialView::setGestureType(int gesture)
{
    animationGesture_ = gesture;
    getResources();
}

QList<kit::View *> TutorialView::steps() const
{
    QList<kit::View *> views;
    for (const QPointer<kit::View> &step : steps_)
        if (step)
            views << step.data();
    return views;
}

void TutorialView::getResources()
{
    if (!dataSource_) {
        logLine(QStringLiteral("No datasource: %1").arg(QStringLiteral("(null)")));
        return;
    }
    for (kit::View *step : dataSource_->addMoreSteps())
        steps_ << step;
    logLine(QStringLiteral("steps added: %1").arg(describe(steps())));
}

void TutorialView::translateButtons(const QList<kit::Button *> &buttons)
{
    addFirstButton(buttons);
}

void TutorialView::verbButtons(const QList<kit::Button *> &buttons)
{
    addFirstButton(buttons);
}

// Adds behind the steps already queued. An empty list, or one whose first button is null, is only
// logged.
void TutorialView::addFirstButton(const QList<kit::Button *> &buttons)
{
    logLine(QStringLiteral("Buttons %1").arg(describe(buttons)));
    if (!buttons.isEmpty() && buttons.first())
        steps_ << buttons.first();
}

void TutorialView::setHandStartingPoint(kit::View *view)
{
    if (!view)
        return;
    const QPointF centre = startingFrame(view).center();
    // A centre at (160, 227) with a left margin of 15 puts the hand's origin at (145, 222), which
    // brings the fingertip onto the centre.
    hand_->setFrame(QRectF(QPointF(centre.x() - leftMargin_, centre.y() - kFingertipTop), hand_->frame().size()));
}

void TutorialView::startAnimation()
{
    // Pruning comes first so that the front entry taken below is a live view.
    steps_.removeIf([](const QPointer<kit::View> &step) { return step.isNull(); });
    if (steps_.isEmpty()) {
        // On this path the overlay goes without a call to tutorialIsOver.
        Util::logFlurryEventFromMethod(QStringLiteral("startAnimation"), this);
        removeOverlay();
        return;
    }
    interactionView_ = steps_.first();
    setHandStartingPoint(interactionView_);
    if (animationGesture_ == Drag) {
        // Drops an earlier repeat, so a restart never leaves two running. The first pass is
        // started by hand because the timer fires only after a full interval.
        stopTimer();
        loopAnimation();
        timer_ = kit::Timer::scheduledTimer(kDragRepeatInterval, true, [this] { loopAnimation(); }, this);
    } else if (animationGesture_ == Tap) {
        if (circlesVisible_)
            showCircles();
        if (animateHand_) {
            kit::View::animateWithDuration(animationSpeed_, kPulseDelay, kPulseOptions,
                                           [hand = hand_] { moveBy(hand, QPointF(0, -kHandBob)); });
        }
    }
}

void TutorialView::showCircles()
{
    struct Circle
    {
        double side;
        QColor colour;
    };
    const Circle circles[] = {
        {30, QColor::fromRgbF(1, 0, 0, 0.1)},
        {45, QColor::fromRgbF(1, 1, 1, 0.1)},
        {60, QColor::fromRgbF(1, 1, 1, 0.1)},
    };
    const QPointF centre = startingFrame(interactionView_).center();
    QList<kit::View *> views;
    for (const Circle &circle : circles) {
        auto *view = new kit::View(QRectF(centre.x() - circle.side / 2, centre.y() - circle.side / 2, circle.side, circle.side));
        view->setBackgroundColor(circle.colour);
        view->layer()->setCornerRadius(circle.side / 2);
        view->layer()->setBorderWidth(1);
        view->layer()->setBorderColor(circle.colour);
        view->layer()->setAnchorPoint(QPointF(0.5, 0.5));
        // Below the dismiss button, the circles show above the hand without covering the button
        // that takes the touch.
        insertSubviewBelow(view, dismiss_);
        views << view;
    }
    kit::View::animateWithDuration(animationSpeed_, kPulseDelay, kPulseOptions, [views] {
        for (kit::View *view : views)
            view->setTransform(QTransform::fromScale(0.5, 0.5));
    });
}

void TutorialView::loopAnimation()
{
    kit::View *view = interactionView_;
    if (!view)
        return;
    // The offset is worked out anew for each pass: from (20, 100) to a target of (200, 300) it is
    // (180, 200). Applied to both, it keeps the fingertip on the view. A pass lasts 0.3 + 0.7 +
    // 0.5 + 1.0 = 2.5 seconds and so fits into the 4 second interval.
    const QPointF by = animationPoint_ - view->frame().topLeft();
    view->layer()->removeAllAnimations();
    // Undoes the hiding at the end of the previous pass's outward leg.
    hand_->setAlpha(1);
    const QPointer<kit::View> element(view);
    const QPointer<kit::ImageView> hand(hand_);
    kit::View::animateWithDuration(
        0.7, 0.3, kDragOptions,
        [element, hand, by] {
            moveBy(element, by);
            moveBy(hand, by);
        },
        [element, hand, by](bool finished) {
            // Stopped midway: the element stays where the demonstration was showing it.
            if (!finished || !element || !hand)
                return;
            // The hand is hidden for the way back but still moves, so it is in place when the next
            // pass begins.
            hand->setAlpha(0);
            kit::View::animateWithDuration(1.0, 0.5, kDragOptions, [element, hand, by] {
                moveBy(element, -by);
                moveBy(hand, -by);
            });
        });
}

void TutorialView::stopAnimation()
{
    // The repeat goes too, so a stopped demonstration does not take the element again.
    stopTimer();
    layer()->removeAllAnimations();
    hand_->layer()->removeAllAnimations();
    if (kit::View *view = interactionView_) {
        // Read before the animations are removed: afterwards the layer no longer shows the halfway
        // position that the view is to keep.
        const QRectF shown = view->layer()->presentation().frame();
        view->layer()->removeAllAnimations();
        view->setTransform(QTransform());
        view->setFrame(shown);
    }
    // Works on a copy, since removing a view changes the overlay's own list. Everything but the
    // hand and the button counts as a circle and is deleted, so no other subview may be kept here.
    const std::vector<kit::View *> subviews = this->subviews();
    for (kit::View *sub : subviews) {
        if (sub == hand_ || sub == dismiss_)
            continue;
        sub->removeFromSuperview();
        delete sub;
    }
}

void TutorialView::dismissTutorial()
{
    // Both delegate calls below may delete the overlay, so members are touched after them only
    // while this guard holds.
    const QPointer<TutorialView> self(this);
    stopAnimation();
    steps_.removeIf([](const QPointer<kit::View> &step) { return step.isNull(); });
    if (!steps_.isEmpty()) {
        kit::View *ended = interactionView_;
        if (delegate_)
            delegate_->nextStep(ended);
        if (!self)
            return;
        // Runs after the delegate's answer, so steps it appended meanwhile count. Every entry of
        // the ended view goes, duplicates included. With A and B queued, the first call ends A and
        // starts B; the second ends B and finishes the tutorial.
        steps_.removeIf([ended](const QPointer<kit::View> &step) { return step.isNull() || step == ended; });
        if (!steps_.isEmpty())
            startAnimation();
    }
    if (steps_.isEmpty()) {
        if (delegate_)
            delegate_->tutorialIsOver();
        if (self)
            removeOverlay();
    }
}

// The hit test itself ends the step, so calling it is not free of effects. While forwarding_ is
// set it answers null, which keeps the search below from coming back to the overlay and ending a
// second step.
kit::View *TutorialView::hitTest(const QPointF &point)
{
    if (forwarding_ || !kit::View::hitTest(point))
        return nullptr;
    // Found before the step ends: the last step takes the overlay off the screen.
    const QPointer<kit::View> screen(superview() ? superview()->superview() : nullptr);
    // Converted while the overlay is still in the screen's view tree, as ending the last step
    // takes it out.
    const QPointF there = screen ? convertPoint(point, screen) : QPointF();
    const QPointer<TutorialView> self(this);
    dismissTutorial();
    if (!screen)
        return nullptr;
    if (self)
        forwarding_ = true;
    kit::View *hit = screen->hitTest(there);
    if (self)
        forwarding_ = false;
    return hit;
}

void TutorialView::stopTimer()
{
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void TutorialView::removeOverlay()
{
    stopTimer();
    removeFromSuperview();
    // Deletion is deferred because this runs inside the overlay's own methods, such as a hit test
    // that still uses its members afterwards.
    deleteLater();
}
