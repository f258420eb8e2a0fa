/*
 * Turns finger drags into moves of the bounds origin and keeps the content moving after the finger
 * lifts. Touches reach ScrollPan, whose action runs handlePan to begin, follow and release a drag;
 * the release gives each axis its own decay or spring, and a display link calls step until both
 * axes rest. Animated offset changes share that link, and motion_ tells step which of the two is
 * running. Offsets set here go through applyOffset, which moves the indicators and then notifies
 * the subclass and the delegate. Those callbacks may destroy the view, so several methods check a
 * QPointer to themselves before going on.
 */
#include "kit/scrolling/ScrollView.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DisplayLink.h"
#include "kit/gestures/PanGestureRecognizer.h"
#include "kit/scrolling/ScrollViewDelegate.h"
#include "kit/gestures/Touch.h"

#include <QLineF>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// How stiff the spring is that pulls overscrolled content back to the edge (1/s, critically
// damped): it settles in about half a second, as the platform's bounce does.
constexpr double kSpringOmega = 12.0;
// Below this distance (points) a motion has arrived.
constexpr double kRestDistance = 0.5;
// Seconds an animated setContentOffset takes, whatever the distance.
constexpr double kAnimationDuration = 0.3;
constexpr double kIndicatorThickness = 2.5;
constexpr double kIndicatorInset = 3;
// Keeps the indicator visible in very long content, where its proportional length would shrink to
// almost nothing.
constexpr double kIndicatorMinimumLength = 36;
// Seconds the indicators stay after a scroll ends; a flash uses the longer time below.
constexpr double kIndicatorLinger = 0.5;
constexpr double kIndicatorFlash = 1.0;

// Past an edge the content follows the finger less and less, never further than the view's size.
double rubberBand(double overshoot, double dimension)
{
    // The formula divides by the dimension, so a view without size gets no overshoot.
    if (dimension <= 0)
        return 0;
    const double c = 0.55;
    const double sign = overshoot < 0 ? -1 : 1;
    const double x = std::abs(overshoot);
    // The factor nears 1 as the pull grows, which keeps the result below the dimension. For
    // example, a pull of 100 in a view of 400 gives (1 - 1 / 1.1375) * 400, about 48 points.
    return sign * (1.0 - 1.0 / (x * c / dimension + 1.0)) * dimension;
}

// Where a drag puts one axis of the offset: under the finger, rubber-banded past the edges when
// the view bounces, else stopped at them.
double scrollFollowFinger(double start, double delta, double lo, double hi, double dimension, bool bounces)
{
    // The offset runs against the finger: moving the finger down by 30 lowers the offset by 30.
    double raw = start - delta;
    if (raw < lo)
        return bounces ? lo + rubberBand(raw - lo, dimension) : lo;
    if (raw > hi)
        return bounces ? hi + rubberBand(raw - hi, dimension) : hi;
    return raw;
}

// The page a paging drag comes to rest on along one axis: the one nearest where the fling would
// carry it, at most one page from where the drag started.
double scrollPageTarget(double pos, double projectedPos, double start, double page, double lo, double hi)
{
    // Without a page size the divisions below have no meaning, so the axis just stays within its
    // range.
    if (page <= 0)
        return std::clamp(pos, lo, hi);
    const double startPage = std::round(start / page);
    double p = std::round(projectedPos / page);
    // Limits even a hard fling to one page. With pages of 320, a start at 320 and a projection of
    // 1000, the nearest page is 3, but the start page is 1, so the drag lands on page 2, at 640.
    p = std::clamp(p, startPage - 1, startPage + 1);
    // The last page may be narrower than the view, so the end of the range wins over the page
    // multiple.
    return std::clamp(p * page, lo, hi);
}

// The scroll view's pan: it steps aside (fails) when the finger's first movement goes along an axis
// the view cannot scroll, so an enclosing scroll view can take the touch instead.
class ScrollPan : public PanGestureRecognizer
{
public:
    ScrollPan(Action action, std::function<bool(bool horizontal)> canScroll, std::function<void()> fingerDown)
        : PanGestureRecognizer(std::move(action)), canScroll_(std::move(canScroll)), fingerDown_(std::move(fingerDown))
    {
    }

    void touchesBegan(Touch &touch) override
    {
        begin_ = touch.locationInView(nullptr);
        // Runs for each touch that begins here, before the pan sees it, so moving content stops
        // even when the touch never becomes a drag.
        fingerDown_();
        PanGestureRecognizer::touchesBegan(touch);
    }
    void touchesMoved(Touch &touch) override
    {
        // The axis is judged only until the pan is recognised; after that, a change of direction
        // cannot make it fail.
        if (state() == State::Possible) {
            const QPointF d = touch.locationInView(nullptr) - begin_;
            // Waits for the hysteresis distance, since the direction of a tiny movement says
            // little. An exact diagonal counts as vertical.
            if (QLineF(QPointF(), d).length() >= kHysteresis && !canScroll_(std::abs(d.x()) > std::abs(d.y()))) {
                setState(State::Failed);
                return;
            }
        }
        PanGestureRecognizer::touchesMoved(touch);
    }

private:
    std::function<bool(bool)> canScroll_;
    std::function<void()> fingerDown_;
    QPointF begin_;
};

} // namespace

// One axis of a motion after a drag or for an animation: decaying towards a target, or a spring
// pulling back to an edge.
struct ScrollView::Axis
{
    enum class Phase { Rest, Decay, Spring };
    Phase phase = Phase::Rest;
    double start = 0;
    double target = 0;
    // Share of the velocity kept per millisecond, while the times in this struct are in seconds.
    double rate = kDecelerationRateNormal;
    double t0 = 0;
    double min = 0;
    double max = 0;
    bool springAtEdge = false; // a decay past an edge turns into a bounce there
    double edge = 0;
    // Distance from the edge and velocity at the moment the spring starts; positionAt computes
    // from these and t0 instead of stepping from frame to frame.
    double x0 = 0;
    double v0 = 0;

    void decay(double from, double to, double r, double now, bool bounceAtEdge)
    {
        if (std::abs(to - from) < kRestDistance) {
            phase = Phase::Rest;
            // Kept although nothing moves, because endDrag places the content at the target when
            // both axes are already at rest.
            target = to;
            return;
        }
        phase = Phase::Decay;
        start = from;
        target = to;
        rate = r;
        t0 = now;
        springAtEdge = bounceAtEdge;
    }
    void spring(double from, double velocity, double to, double now)
    {
        phase = Phase::Spring;
        edge = to;
        x0 = from - to;
        v0 = velocity;
        t0 = now;
    }
    // Sets the motion of a drag let go at pos: goal is where the content comes to rest, projectedPos
    // where the fling alone would carry it.
    void release(double pos, double projectedPos, double goal, double lo, double hi, double r, double now,
                 bool bounceAtEdge)
    {
        min = lo;
        max = hi;
        // The half point of tolerance keeps rounding at an edge from starting a spring.
        if (pos < lo - kRestDistance || pos > hi + kRestDistance) {
            // Let go while pulled past an edge: spring back to it.
            spring(pos, 0, std::clamp(pos, lo, hi), now);
        } else if (bounceAtEdge && (projectedPos < lo || projectedPos > hi)) {
            // Flung past the end: run out of speed beyond the edge, then bounce back.
            decay(pos, projectedPos, r, now, true);
        } else {
            // Also taken when bouncing is off, when paging, or when the delegate has moved the
            // target: goal already lies inside the range, so no edge is crossed.
            decay(pos, goal, r, now, false);
        }
    }
    // The position at `now`; moves to rest when arrived.
    double positionAt(double now)
    {
        const double dt = std::max(0.0, now - t0);
        if (phase == Phase::Decay) {
            // Turns the rate per millisecond into an exponent per second: 0.998 gives about -2, so
            // after one second some 14% of the distance is left.
            const double k = 1000.0 * std::log(rate);
            const double pos = target + (start - target) * std::exp(k * dt);
            // The derivative of the decay. It is handed to the spring below, so the content
            // crosses the edge without a jump in speed.
            const double velocity = (pos - target) * k;
            if (springAtEdge && (pos < min || pos > max)) {
                const double at = pos < min ? min : max;
                spring(pos, velocity, at, now);
                return pos;
            }
            // An exponential never quite reaches its target, so the last half point is skipped and
            // the exact target returned.
            if (std::abs(pos - target) < kRestDistance) {
                phase = Phase::Rest;
                return target;
            }
            return pos;
        }
        if (phase == Phase::Spring) {
            // Closed form of a critically damped spring, which depends only on the time since t0,
            // so uneven frames do not change the path. Let go 48 points past an edge with no
            // velocity, the content is about 9.6 points away after 0.25 s and 0.8 after 0.5 s.
            const double b = v0 + kSpringOmega * x0;
            const double e = std::exp(-kSpringOmega * dt);
            const double x = (x0 + b * dt) * e;
            const double v = (b - kSpringOmega * (x0 + b * dt)) * e;
            // Both must be small: a fling that has just crossed the edge is close to it but still
            // fast, and must not be stopped there.
            if (std::abs(x) < kRestDistance && std::abs(v) < 20) {
                phase = Phase::Rest;
                return edge;
            }
            return edge + x;
        }
        return target;
    }
};

ScrollView::ScrollView(const QRectF &frame)
    : View(frame), axisX_(std::make_unique<Axis>()), axisY_(std::make_unique<Axis>())
{
    // The content is larger than the view and would otherwise be drawn outside it.
    setClipsToBounds(true);
    // The callbacks capture this view and look up the scrollable axes at each call, so later
    // changes of size or inset count at once.
    pan_ = new ScrollPan([this](GestureRecognizer &) { handlePan(); },
                         [this](bool horizontal) { return horizontal ? canScrollHorizontally() : canScrollVertically(); },
                         [this] { fingerDown(); });
    addGestureRecognizer(pan_);
    auto makeIndicator = [this]() {
        auto *indicator = new View;
        indicator->setBackgroundColor(QColor(0, 0, 0, 90));
        indicator->layer()->setCornerRadius(kIndicatorThickness / 2);
        // The indicators lie above the content and must not take touches meant for it.
        indicator->setUserInteractionEnabled(false);
        indicator->setAlpha(0);
        addSubview(indicator);
        return indicator;
    };
    horizontalIndicator_ = makeIndicator();
    verticalIndicator_ = makeIndicator();
}

void ScrollView::setIndicatorStyle(IndicatorStyle style)
{
    indicatorStyle_ = style;
    // The same colour as the constructor gives new indicators; change both together.
    QColor colour(0, 0, 0, 90);
    if (style == IndicatorStyle::Black)
        colour = QColor(0, 0, 0, 128);
    else if (style == IndicatorStyle::White)
        colour = QColor(255, 255, 255, 128);
    horizontalIndicator_->setBackgroundColor(colour);
    verticalIndicator_->setBackgroundColor(colour);
}

// Defined here, where Axis is a complete type, because the unique_ptrs need that to delete it. The
// link and the hide timer have callbacks that use this view, so both are ended first.
ScrollView::~ScrollView()
{
    if (link_)
        link_->invalidate();
    Clock::shared().cancel(indicatorHideToken_);
}

void ScrollView::setContentSize(const QSizeF &size)
{
    // The current offset is left alone, even if it now lies outside the new range.
    contentSize_ = size;
    updateIndicators();
}

void ScrollView::setContentInset(const QMarginsF &inset)
{
    contentInset_ = inset;
    updateIndicators();
}

void ScrollView::setScrollEnabled(bool enabled)
{
    // Only the pan is switched off; setContentOffset and scrollRectToVisible do not look at this
    // flag.
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows)
{
    showsHorizontal_ = shows;
    updateIndicators();
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    showsVertical_ = shows;
    updateIndicators();
}

QPointF ScrollView::minimumContentOffset() const
{
    return QPointF(-contentInset_.left(), -contentInset_.top());
}

QPointF ScrollView::maximumContentOffset() const
{
    const QPointF min = minimumContentOffset();
    // Never below the minimum, so content smaller than the view rests at its start, and the
    // std::clamp calls get a valid range. With a view 400 high, content of 1000 and insets of 20
    // above and 10 below, the offset runs from -20 to 610; with content of 100 both ends are -20.
    return QPointF(std::max(min.x(), contentSize_.width() + contentInset_.right() - bounds().width()),
                   std::max(min.y(), contentSize_.height() + contentInset_.bottom() - bounds().height()));
}

QPointF ScrollView::clampOffset(const QPointF &offset) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    return QPointF(std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y()));
}

bool ScrollView::canScrollHorizontally() const
{
    // The half point keeps rounding from making content that just fits scrollable.
    return contentSize_.width() + contentInset_.left() + contentInset_.right() > bounds().width() + 0.5;
}

bool ScrollView::canScrollVertically() const
{
    return contentSize_.height() + contentInset_.top() + contentInset_.bottom() > bounds().height() + 0.5;
}

void ScrollView::applyOffset(const QPointF &offset)
{
    // No change, no notice: the subclass and the delegate hear only of real moves.
    if (offset == contentOffset())
        return;
    QRectF b = bounds();
    b.moveTopLeft(offset);
    setBounds(b);
    updateIndicators();
    // The hook below can lead to the view's destruction, so delegate_ is read only if the view
    // still exists.
    const QPointer<ScrollView> self(this);
    contentOffsetDidChange();
    if (self && delegate_)
        delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    // Neither branch clamps the offset, so a caller may place the content outside its resting
    // range. Both clear decelerating_ themselves, since stopMotion leaves it as it is, and a
    // deceleration cut short here is not reported to the delegate.
    if (!animated) {
        stopMotion();
        decelerating_ = false;
        applyOffset(offset);
        return;
    }
    stopMotion();
    decelerating_ = false;
    animationFrom_ = contentOffset();
    animationTo_ = offset;
    motionStart_ = Clock::shared().now();
    indicatorsVisible_ = true;
    updateIndicators();
    startMotion(Motion::Animate);
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    const QRectF visible = bounds();
    QPointF offset = visible.topLeft();
    // Prefer showing the rect's start when it is larger than the view.
    if (rect.right() > visible.right())
        offset.setX(rect.right() - visible.width());
    // Compared with the offset just worked out, not the visible rect, so the start wins for a rect
    // that is too large. Vertically, a view of 400 at 100 and a rect from 300 to 900 first give
    // 500, then 300; a rect from 450 to 550 gives 150.
    if (rect.left() < offset.x())
        offset.setX(rect.left());
    if (rect.bottom() > visible.bottom())
        offset.setY(rect.bottom() - visible.height());
    if (rect.top() < offset.y())
        offset.setY(rect.top());
    // A rect near or beyond the content's end must not pull the offset out of its range.
    offset = clampOffset(offset);
    if (offset != contentOffset())
        setContentOffset(offset, animated);
}

void ScrollView::fingerDown()
{
    // A finger on moving content stops it where it is, unless it is bouncing back from an edge.
    touchStoppedScrolling_ = false;
    // An animated offset change is not stopped by a touch alone; it ends when a drag begins.
    if (motion_ != Motion::Decelerate)
        return;
    const QPointF offset = contentOffset();
    // An offset outside the range means a bounce is under way; stopping it would leave the content
    // hanging past the edge.
    if (clampOffset(offset) != offset)
        return;
    touchStoppedScrolling_ = true;
    // As on the platform, the delegate hears no end of deceleration for a stop by touch.
    stopMotion();
    decelerating_ = false;
    hideIndicatorsLater();
}

void ScrollView::handlePan()
{
    const auto state = pan_->state();
    if (state == GestureRecognizer::State::Began) {
        beginDrag();
        return;
    }
    if (state == GestureRecognizer::State::Changed) {
        followDrag();
        return;
    }
    if (state != GestureRecognizer::State::Ended && state != GestureRecognizer::State::Cancelled)
        return;
    // A cancelled pan is released too, without velocity, so the content still springs back or
    // settles on a page.
    releaseDrag(state == GestureRecognizer::State::Ended);
}

void ScrollView::beginDrag()
{
    const QPointer<ScrollView> self(this);
    // A finger catches content that is still moving.
    stopMotion();
    decelerating_ = false;
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    // Read before the translation is reset below, as it holds the direction the lock is chosen
    // from.
    const QPointF t = pan_->translationInView(this);
    lockAxis_ = 0;
    if (directionalLock_ && canScrollHorizontally() && canScrollVertically())
        lockAxis_ = std::abs(t.x()) > std::abs(t.y()) ? 1 : 2;
    // Start from here, not from where the finger first touched, so the content does not jump
    // by the distance the pan needed to begin.
    pan_->setTranslation(QPointF(), this);
    indicatorsVisible_ = true;
    // A hide still pending from an earlier scroll would otherwise remove the indicators during
    // this drag.
    Clock::shared().cancel(indicatorHideToken_);
    if (delegate_)
        delegate_->scrollViewWillBeginDragging(this);
    if (self)
        updateIndicators();
}

void ScrollView::followDrag()
{
    const QPointF t = pan_->translationInView(this);
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    // Built from the drag's start and the whole translation, not from the last position, so
    // rubber-banding does not pile up and a finger moving back retraces its path. An axis that is
    // locked or cannot scroll keeps its offset.
    QPointF offset = contentOffset();
    if (canScrollHorizontally() && lockAxis_ != 2)
        offset.setX(scrollFollowFinger(dragStartOffset_.x(), t.x(), min.x(), max.x(), bounds().width(), bounces_));
    if (canScrollVertically() && lockAxis_ != 1)
        offset.setY(scrollFollowFinger(dragStartOffset_.y(), t.y(), min.y(), max.y(), bounds().height(), bounces_));
    applyOffset(offset);
}

void ScrollView::releaseDrag(bool flung)
{
    const QPointer<ScrollView> self(this);
    // Release: work out where the content comes to rest, let the delegate move that, then go there.
    const QPointF velocity = releaseVelocity(flung);
    const QPointF offset = contentOffset();
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    // The smaller rate loses speed sooner, so a page landing is at least as quick as the fast
    // rate.
    const double rate = pagingEnabled_ ? std::min(decelerationRate_, kDecelerationRateFast) : decelerationRate_;
    // Distance covered while velocity decays by `rate` each millisecond.
    const double reach = -1.0 / (1000.0 * std::log(rate));
    const QPointF projected = offset + velocity * reach;
    QPointF target = restingOffset(offset, projected, min, max);
    // Remembered to tell whether the delegate changes the target; it is compared before clamping.
    const QPointF natural = target;
    dragging_ = false;
    if (delegate_)
        delegate_->scrollViewWillEndDragging(this, velocity / 1000.0, &target);
    if (!self)
        return;
    const bool moved = target != natural;
    target = clampOffset(target);

    // A page landing or a target chosen by the delegate must be reached exactly, so the fling may
    // not run past the edge on its way.
    const bool bounceAtEdge = !pagingEnabled_ && !moved && bounces_;
    const double now = Clock::shared().now();
    axisX_->release(offset.x(), projected.x(), target.x(), min.x(), max.x(), rate, now, bounceAtEdge);
    axisY_->release(offset.y(), projected.y(), target.y(), min.y(), max.y(), rate, now, bounceAtEdge);
    endDrag(axisX_->phase != Axis::Phase::Rest || axisY_->phase != Axis::Phase::Rest);
}

QPointF ScrollView::releaseVelocity(bool flung) const
{
    // Negated because the content offset moves against the finger. A cancelled drag has no
    // velocity.
    QPointF velocity = flung ? -pan_->velocityInView(this) : QPointF();
    // Sideways speed on an axis the drag could not move must not carry the content along it after
    // release.
    if (!canScrollHorizontally() || lockAxis_ == 2)
        velocity.setX(0);
    if (!canScrollVertically() || lockAxis_ == 1)
        velocity.setY(0);
    return velocity;
}

QPointF ScrollView::restingOffset(const QPointF &offset, const QPointF &projected, const QPointF &min,
                                  const QPointF &max) const
{
    if (!pagingEnabled_)
        return clampOffset(projected);
    return QPointF(
        scrollPageTarget(offset.x(), projected.x(), dragStartOffset_.x(), bounds().width(), min.x(), max.x()),
        scrollPageTarget(offset.y(), projected.y(), dragStartOffset_.y(), bounds().height(), min.y(), max.y()));
}

void ScrollView::endDrag(bool decelerate)
{
    const QPointer<ScrollView> self(this);
    if (!decelerate) {
        // Both targets are fresh here: an axis at rest right after release has come through decay,
        // which stored its target less than half a point away.
        applyOffset(QPointF(axisX_->target, axisY_->target));
        if (!self)
            return;
    }
    // Told before the motion starts, so the end of the drag is heard ahead of the deceleration's
    // first scroll notice.
    if (delegate_)
        delegate_->scrollViewDidEndDragging(this, decelerate);
    if (!self)
        return;
    if (decelerate) {
        decelerating_ = true;
        startMotion(Motion::Decelerate);
    } else {
        hideIndicatorsLater();
    }
}

void ScrollView::startMotion(Motion motion)
{
    motion_ = motion;
    // One link serves both kinds of motion; an existing one is kept.
    if (!link_)
        link_ = DisplayLink::make([this](DisplayLink &) { step(); }, this);
}

void ScrollView::stopMotion()
{
    motion_ = Motion::None;
    // Also clears the axes, so a later step cannot pick up an old decay or spring.
    axisX_->phase = axisY_->phase = Axis::Phase::Rest;
    if (link_) {
        link_->invalidate();
        link_.reset();
    }
}

void ScrollView::step()
{
    const double now = Clock::shared().now();
    if (motion_ == Motion::Animate) {
        // Taken from the clock, so late frames shorten nothing and the animation still ends on
        // time.
        const double t = std::clamp((now - motionStart_) / kAnimationDuration, 0.0, 1.0);
        // Ease in and out.
        const double eased = t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
        applyOffset(animationFrom_ + (animationTo_ - animationFrom_) * eased);
        if (t >= 1.0)
            finishMotion();
        return;
    }
    if (motion_ == Motion::Decelerate) {
        // positionAt may put an axis to rest while returning its final position, so that position
        // is applied before the check below ends the motion. An axis that rests already keeps its
        // current offset while the other goes on.
        const QPointF offset(axisX_->phase == Axis::Phase::Rest ? contentOffset().x() : axisX_->positionAt(now),
                             axisY_->phase == Axis::Phase::Rest ? contentOffset().y() : axisY_->positionAt(now));
        const QPointer<ScrollView> self(this);
        applyOffset(offset);
        if (self && axisX_->phase == Axis::Phase::Rest && axisY_->phase == Axis::Phase::Rest)
            finishMotion();
    }
}

void ScrollView::finishMotion()
{
    // Copied because stopMotion resets motion_. Stopping comes before the delegate call, so a new
    // scroll started from the callback is not cut off.
    const Motion finished = motion_;
    stopMotion();
    const QPointer<ScrollView> self(this);
    if (finished == Motion::Decelerate) {
        decelerating_ = false;
        if (delegate_)
            delegate_->scrollViewDidEndDecelerating(this);
    } else if (finished == Motion::Animate) {
        if (delegate_)
            delegate_->scrollViewDidEndScrollingAnimation(this);
    }
    if (self)
        hideIndicatorsLater();
}

void ScrollView::flashScrollIndicators()
{
    indicatorsVisible_ = true;
    updateIndicators();
    Clock::shared().cancel(indicatorHideToken_);
    indicatorHideToken_ = Clock::shared().schedule(kIndicatorFlash, [this] {
        // If the content is moving when the timer fires, the indicators stay; the end of that
        // motion schedules its own hide.
        if (!dragging_ && motion_ == Motion::None) {
            indicatorsVisible_ = false;
            updateIndicators();
        }
    }, this);
}

void ScrollView::hideIndicatorsLater()
{
    // One token serves flashes and hides, so a new request replaces the pending one and the time
    // counts from the latest.
    Clock::shared().cancel(indicatorHideToken_);
    indicatorHideToken_ = Clock::shared().schedule(kIndicatorLinger, [this] {
        indicatorsVisible_ = false;
        updateIndicators();
    }, this);
}

bool ScrollView::isShowingScrollIndicators() const
{
    return horizontalIndicator_->alpha() > 0 || verticalIndicator_->alpha() > 0;
}

void ScrollView::updateIndicators()
{
    // Null until the constructor has made the indicators.
    if (!horizontalIndicator_)
        return;
    const QRectF b = bounds();
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    auto place = [&](bool horizontal) {
        View *indicator = horizontal ? horizontalIndicator_ : verticalIndicator_;
        const bool show = indicatorsVisible_ && (horizontal ? showsHorizontal_ && canScrollHorizontally()
                                                           : showsVertical_ && canScrollVertically());
        indicator->setAlpha(show ? 1 : 0);
        if (!show)
            return;
        const double track = (horizontal ? b.width() : b.height()) - 2 * kIndicatorInset;
        const double content = horizontal ? contentSize_.width() + contentInset_.left() + contentInset_.right()
                                          : contentSize_.height() + contentInset_.top() + contentInset_.bottom();
        const double visible = horizontal ? b.width() : b.height();
        const double pos = horizontal ? b.left() : b.top();
        const double lo = horizontal ? min.x() : min.y();
        const double hi = horizontal ? max.x() : max.y();
        // The share of the content in view, applied to the track. A view of 400 over content of
        // 1600 has a track of 394 and an indicator of 98.5; taking the larger of content and
        // visible keeps it within the track.
        double length = std::max(kIndicatorMinimumLength, track * visible / std::max(content, visible));
        // Pulled past an edge, the indicator shrinks by the overshoot.
        const double over = pos < lo ? lo - pos : (pos > hi ? pos - hi : 0);
        // The shrinking may go below the usual minimum length, down to 5 points, so a long pull
        // still shows.
        length = std::max(kIndicatorThickness * 2, length - over);
        // Clamped, so during an overshoot the indicator stays at its end of the track. Halfway
        // through the range, the example above gives 3 + 0.5 * (394 - 98.5), about 151 points from
        // the view's top.
        const double fraction = hi > lo ? std::clamp((pos - lo) / (hi - lo), 0.0, 1.0) : 0;
        const double along = kIndicatorInset + fraction * (track - length);
        if (horizontal)
            indicator->setFrame(QRectF(b.left() + along, b.bottom() - kIndicatorInset - kIndicatorThickness, length, kIndicatorThickness));
        else
            indicator->setFrame(QRectF(b.right() - kIndicatorInset - kIndicatorThickness, b.top() + along, kIndicatorThickness, length));
        // Content added later would otherwise cover the indicator.
        bringSubviewToFront(indicator);
    };
    place(true);
    place(false);
}

void ScrollView::layoutSubviews()
{
    // A new view size changes the scroll range and the track, so the indicators are placed again.
    updateIndicators();
}

} // namespace kit
