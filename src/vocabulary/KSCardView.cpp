/*
 * Turns finger input on an answer card into one of three outcomes: an exit at the top, an exit at
 * the bottom, or a spring back home. Drags go through touchesBegan, touchesMoved and touchesEnded;
 * the release picks exit or rubberBand, and timed animations finish the work in their completions.
 * Two gates guard this: isAnimating_ drops a release while an earlier one is being handled, and
 * the two allow flags stop movement and taps. The frame and the overlay container are shared by
 * the class, so call setCardViewFrame first, then setOverlayLeft, then make, because a new frame
 * brings an empty container.
 */
#include "vocabulary/KSCardView.h"

#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/gestures/Touch.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/views/ViewAnimationOptions.h"

#include <QtMath>
#include <QDebug>

namespace {

// The class-wide frame and overlay container: every card of a run shares them.
QRectF &classFrame()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // other globals are initialised.
    static QRectF frame;
    return frame;
}

QPointer<kit::View> &classOverlayContainer()
{
    // The QPointer turns null by itself when the container is destroyed along with a view that
    // owns it, so users of this accessor test it before use.
    static QPointer<kit::View> container;
    return container;
}

bool &leftOverlayPresent()
{
    static bool present = false;
    return present;
}

bool &rightOverlayPresent()
{
    static bool present = false;
    return present;
}

constexpr double kEntrance = 0.5;
constexpr double kEntranceRotation = M_PI / 3;
// The delegate hears of an exit at once. The coloured face then stays in place for this second,
// and with the flight of 0.5 s an exit takes 1.5 s in all.
constexpr double kFlightWait = 1.0;
constexpr double kFlight = 0.5;
// Three stages of 1/6 s make a spring back of 0.5 s.
constexpr double kRubberBandStage = 1.0 / 6;
constexpr double kRubberBandOvershoot = 25;
constexpr double kRubberBandReturn = 10;
// A release with less vertical travel than this is a tap.
constexpr double kTapTravel = 10;
// A drag released with its centre this far inside the container's sides springs back.
constexpr double kSideLimit = 65;
// Opacity lost per point of shift_: a shift of 20 points gives 1 - 0.0015 * 20 = 0.97.
constexpr double kEdgeAlphaFactor = 0.0015;
constexpr double kDimmedAlpha = 0.5;

QTransform rotation(double radians) { return QTransform().rotateRadians(radians); }

} // namespace

// ---- Class-wide storage ----

void KSCardView::setCardViewFrame(const QRectF &frame)
{
    // Cards already made keep their own copy of the old frame and home; the new frame applies to
    // cards made from here on.
    classFrame() = frame;
    // The old container goes with the card it lies on, or now when it lies on none.
    QPointer<kit::View> &container = classOverlayContainer();
    if (container && !container->superview())
        delete container.data();
    container = new kit::View(QRectF(0, 0, frame.width(), frame.height()));
    // The container is as large as a card, so it must not take the touches meant for the card
    // under it.
    container->setUserInteractionEnabled(false);
    leftOverlayPresent() = false;
    rightOverlayPresent() = false;
}

QRectF KSCardView::cardViewFrame() { return classFrame(); }

kit::View *KSCardView::overlayContainer() { return classOverlayContainer(); }

void KSCardView::setOverlayLeft(kit::View *left, kit::View *right, kit::View *up, kit::View *down)
{
    kit::View *container = classOverlayContainer();
    // These tags are what hideOverlays looks for, so the numbers must stay within its range of 1
    // to 4.
    const std::pair<kit::View *, int> overlays[] = {{left, 3}, {right, 4}, {up, 1}, {down, 2}};
    for (const auto &[overlay, tag] : overlays) {
        if (!overlay)
            continue;
        overlay->layer()->setOpacity(0);
        overlay->setTag(tag);
        // The overlays are handed over for good: the container takes them, or they are deleted
        // here when there is none. The caller must not delete them or use them after a call made
        // without a container.
        if (container)
            container->addSubview(overlay);
        else
            delete overlay;
    }
    if (left)
        leftOverlayPresent() = true;
    if (right)
        rightOverlayPresent() = true;
}

// ---- Making a card ----

std::unique_ptr<KSCardView> KSCardView::make()
{
    const QRectF frame = classFrame();
    // The frame is refused when both sides are zero; a frame with one zero side still makes a
    // card.
    if (frame.width() == 0 && frame.height() == 0) {
        qInfo().noquote() << "No Frame Specified: You must call +setCardViewFrame first in order to initialize this object";
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique, so the card is created with
    // new inside the class.
    return std::unique_ptr<KSCardView>(new KSCardView());
}

KSCardView::KSCardView()
    : kit::View(classFrame())
{
    edgeMargin_ = IOUtilitiesGlobals::getValueByDeviceForPad(60, 30, 10);
    originalRect_ = classFrame();
    allowUp_ = true;
    allowDown_ = true;
    allowLeft_ = false;
    allowRight_ = false;
    // The base class has already been given the class frame, so the centre read here is the middle
    // of that frame. Every entrance and spring back ends at this point, even if the view is moved
    // in between.
    originalCenter_ = center();
    antiShift_ = 0;
    lastDirection_ = None;
    setMultipleTouchEnabled(false);
    firstEdgeHit_ = true;
    setClipsToBounds(true);
    audioManager_ = &AudioMng::sharedInstance();
}

KSCardView::~KSCardView()
{
    // The shared overlay container outlives the card it lay on.
    if (kit::View *container = classOverlayContainer(); container && container->superview() == this)
        container->removeFromSuperview();
}

// ---- Entrance ----

void KSCardView::showFromRight()
{
    // Input waits for the end of the entrance.
    allowUp_ = false;
    allowDown_ = false;
    // The starting state is set outside the animation block, so the block has something to move
    // from: invisible, turned, and centred at 1.5 card widths. For a card 320 wide that is x =
    // 480, with its unturned left edge at 320.
    layer()->setOpacity(0);
    const double containerCenterY = superview() ? superview()->bounds().height() / 2 : center().y();
    const QPointF start(1.5 * bounds().width(), containerCenterY);
    setCenter(start);
    if (delegate_)
        delegate_->card(this, kEntranceRotation, start, 0.0, originalCenter_, kEntrance);
    setTransform(rotation(kEntranceRotation));
    // The completion runs later, when the card may have been destroyed, so it goes through a
    // guarded pointer instead of this.
    QPointer<KSCardView> self(this);
    kit::View::animateWithDuration(
        kEntrance,
        [this] {
            layer()->setOpacity(1);
            setTransform(QTransform());
            setCenter(originalCenter_);
        },
        [self](bool) {
            if (!self)
                return;
            if (self->delegate_)
                self->delegate_->cardDidMove(self);
            // Until these are set, touchesMoved ignores the finger and touchesEnded treats a tap
            // as blocked.
            self->allowDown_ = true;
            self->allowUp_ = true;
        });
}

// ---- Touches ----

void KSCardView::touchesBegan(kit::Touch &touch)
{
    touchCount_ = 0;
    // Adding the shared container here takes it from the card touched before, so the overlays show
    // on the card under the finger.
    if (kit::View *container = classOverlayContainer())
        addSubview(container);
    startPan_ = kit::Clock::shared().currentDateTime();
    // Measured in the superview, since the card itself moves during a drag and its own coordinates
    // would hide the distance travelled.
    startPoint_ = touch.locationInView(superview());
    if (delegate_)
        delegate_->cardDidStartDrag(this);
}

KSCardView::Direction KSCardView::edgeZone() const
{
    // With a container 480 high and a margin of 30, the card is in the bottom zone once its lower
    // edge reaches 450, and in the top zone once its upper edge is at 30 or less.
    const double height = superview() ? superview()->bounds().height() : 0;
    const QRectF here = frame();
    if (here.bottom() >= height - edgeMargin_)
        return Bottom;
    if (here.top() <= edgeMargin_)
        return Top;
    return None;
}

void KSCardView::touchesMoved(kit::Touch &touch)
{
    // One flag off is enough to stop the drag in both directions. This also ends the drag's effect
    // after the first contact with a zone, because both flags are cleared further down.
    if (!allowUp_ || !allowDown_)
        return;
    ++touchCount_;
    if (touchCount_ == 3)
        firstEdgeHit_ = true;
    // Both points are read in the same view, so their difference is the finger's travel since the
    // last event, and adding it to the centre keeps the card under the finger. The x part is
    // dropped, which keeps the card on its vertical line.
    const QPointF current = touch.locationInView(this);
    const QPointF previous = touch.previousLocationInView(this);
    const double dy = current.y() - previous.y();
    bool follow = true;
    if (touchCount_ >= 3) {
        follow = dy < 0 ? allowUp_ : (dy > 0 ? allowDown_ : true);
        if (freezeOnEdgeTouch_ && !firstEdgeHit_)
            follow = false;
    }
    if (follow)
        setCenter(QPointF(center().x(), center().y() + dy));

    // The zone is tested after the move, so the event that carries the card into a zone also
    // colours it.
    const Direction zone = edgeZone();
    if (zone == None) {
        hideOverlays();
    } else {
        if (firstEdgeHit_) {
            firstEdgeHit_ = false;
            shift_ = QPointF();
        }
        shift_.ry() += dy;
        setAlphaForDirection(zone);
        showOverlayWithDirection(zone, current, previous);
        // The card stops following: the answer is taken on release.
        allowUp_ = false;
        allowDown_ = false;
    }
    if (delegate_)
        delegate_->cardDidMove(this);
}

void KSCardView::setAlphaForDirection(Direction direction)
{
    // Only shift towards the edge fades the card. At the top that is negative: -20 gives 0.97,
    // while +5 is set to 0 and leaves the card fully opaque. The bottom mirrors this, so the alpha
    // set here does not exceed 1.
    if (direction == Top) {
        if (shift_.y() > 0)
            shift_.setY(0);
        setAlpha(1 + kEdgeAlphaFactor * shift_.y());
    } else if (direction == Bottom) {
        if (shift_.y() < 0)
            shift_.setY(0);
        setAlpha(1 - kEdgeAlphaFactor * shift_.y());
    }
}

double KSCardView::upperTapLimit() const
{
    // With s = 55 and a home centre at y = 300, the limit is 55 + 245 / 2 = 177.5. For a card 400
    // high, lowerTapLimit is then 377.5, and a tap between the two springs back. Both depend on
    // the home position, not on where the card is now.
    const double s = int(IOUtilitiesGlobals::getValueByDeviceForPad(92, 55, 40));
    return s + (originalCenter_.y() - s) / 2;
}

double KSCardView::lowerTapLimit() const { return upperTapLimit() + originalRect_.height() / 2; }

void KSCardView::touchesEnded(kit::Touch &touch)
{
    if (isAnimating_)
        return;
    // Every path from here must clear this flag, at once or in a completion, or the card ignores
    // all later releases.
    isAnimating_ = true;
    endPan_ = kit::Clock::shared().currentDateTime();
    const QPointF point = touch.locationInView(superview());

    // Read before the tap branch clears the flags itself; otherwise each tap would look blocked.
    const bool blocked = !allowUp_ || !allowDown_;
    // A finger that came back near its start after dragging the card into an edge zone releases
    // it there: the answer is the zone's, as for any drag.
    const bool tap = std::abs(point.y() - startPoint_.y()) < kTapTravel && !(blocked && edgeZone() != None);
    if (tap) {
        if (blocked) {
            // A tap while input is blocked (the card coming in, or frozen at an edge) leads to no
            // exit and no spring back: nothing would clear the flag, and the card would ignore
            // every later release.
            isAnimating_ = false;
            return;
        }
        // Input stays off while the tap is carried out. The last spring-back stage turns it on
        // again, but an exit does not.
        allowUp_ = false;
        allowDown_ = false;
        if (point.y() <= upperTapLimit())
            exit(Top, true);
        else if (point.y() >= lowerTapLimit())
            exit(Bottom, true);
        else
            rubberBand();
        return;
    }

    touchCount_ = 0;
    firstEdgeHit_ = true;
    const double height = superview() ? superview()->bounds().height() : 0;
    const double width = superview() ? superview()->bounds().width() : 0;
    // The zones come before the spring back, because a card in an edge zone normally also has its
    // centre within the side limits. In a container 320 wide those limits are x = 65 to 255.
    if (frame().top() <= edgeMargin_) {
        exit(Top, false);
    } else if (frame().bottom() >= height - edgeMargin_) {
        exit(Bottom, false);
    } else if (center().x() >= kSideLimit && center().x() <= width - kSideLimit) {
        rubberBand();
    } else {
        isAnimating_ = false;
    }
}

void KSCardView::touchesCancelled(kit::Touch &)
{
    // No exit or spring back is started here: the card stays where the touch left it, and only the
    // per-drag counters are made ready for the next finger.
    touchCount_ = 0;
    firstEdgeHit_ = true;
}

kit::View *KSCardView::hitTest(const QPointF &point)
{
    // The point and the subviews' frames are both in the card's coordinates, so it is converted
    // only for the scroll view's own test. The first visible match in subview order wins, and
    // without one the usual search applies.
    for (kit::View *sub : subviews()) {
        auto *scroll = qobject_cast<kit::ScrollView *>(sub);
        if (scroll && !scroll->isHidden() && scroll->frame().contains(point))
            return scroll->hitTest(scroll->convertPointFrom(point, this));
    }
    return kit::View::hitTest(point);
}

// ---- Exits ----

void KSCardView::exit(Direction direction, bool colourAfter)
{
    // Stored before the delegate is called, so the delegate can already read the direction from
    // the card.
    lastDirection_ = direction;
    // This returns at once, as the flight is only scheduled, so the delegate is told about a
    // second before the card moves.
    cardLeaves(direction);
    tellExit(direction);
    // A dragged card was coloured by touchesMoved when it entered the zone, but a tapped one never
    // went through there. Passing the same point twice adds nothing to shift_.
    if (colourAfter)
        showOverlayWithDirection(direction, startPoint_, startPoint_);
}

void KSCardView::tellExit(Direction direction)
{
    if (!delegate_)
        return;
    switch (direction) {
    case Top:
        delegate_->cardDidLeaveTopEdge(this);
        break;
    case Bottom:
        delegate_->cardDidLeaveBottomEdge(this);
        break;
    case Left:
        delegate_->cardDidLeaveLeftEdge(this);
        break;
    case Right:
        delegate_->cardDidLeaveRightEdge(this);
        break;
    case None:
        break;
    }
}

void KSCardView::cardLeaves(Direction direction)
{
    // The targets are centres. A card 400 high leaving at the top goes to y = -400, which puts its
    // lower edge at -200, outside the container.
    const QSizeF size = bounds().size();
    QPointF target;
    switch (direction) {
    case Top:
        target = QPointF(center().x(), -size.height());
        break;
    case Bottom:
        target = QPointF(center().x(), 2 * size.height());
        break;
    case Left:
        target = QPointF(-size.width(), center().y());
        break;
    default:
        target = QPointF(1.5 * size.width(), center().y());
        break;
    }
    // No flight follows, so the release is finished here. The allow flags stay off, and whoever
    // shows the card must set them before it can be dragged again.
    if (freezeOnEdgeTouch_) {
        hideOverlays();
        isAnimating_ = false;
        return;
    }
    QPointer<KSCardView> self(this);
    kit::after(
        kFlightWait,
        [self, target] {
            // The card may have been destroyed during the wait.
            if (!self)
                return;
            if (self->delegate_)
                self->delegate_->card(self, self->center(), target, kFlight);
            kit::View::animateWithDuration(
                kFlight,
                [self, target] {
                    self->setCenter(target);
                    self->layer()->setOpacity(0);
                },
                [self](bool) {
                    if (!self)
                        return;
                    // The allow flags are not restored, so a card that has flown off does not
                    // follow a finger again by itself.
                    self->hideOverlays();
                    self->isAnimating_ = false;
                });
        },
        this);
}

void KSCardView::rubberBand()
{
    // The card swings past home, a little back, then home. With home at y = 300, a card released
    // at 250 goes to 325, 290 and 300; one released at 350 goes to 275, 310 and 300. A card
    // already at home, as after a tap in the middle, takes the second course.
    const QPointF home = originalCenter_;
    const QPointF here = center();
    const bool above = here.y() < home.y() && std::abs(here.y() - home.y()) > std::abs(here.x() - home.x());
    const QPointF first = above ? home + QPointF(0, kRubberBandOvershoot) : home - QPointF(0, kRubberBandOvershoot);
    const QPointF second = above ? home - QPointF(0, kRubberBandReturn) : home + QPointF(0, kRubberBandReturn);
    if (delegate_)
        delegate_->card(this, here, first, kRubberBandStage);
    QPointer<KSCardView> self(this);
    IOUtilities::animateAllowingUserInteractionWithDuration(
        kRubberBandStage,
        [this, first] {
            setCenter(first);
            layer()->setOpacity(1);
            setTransform(QTransform());
            hideOverlays();
        },
        [self, second](bool) {
            if (self)
                self->rubberBandStage(2, second, self->originalCenter_);
        });
}

void KSCardView::rubberBandStage(int stage, QPointF target, QPointF next)
{
    if (delegate_)
        delegate_->card(this, center(), target, kRubberBandStage);
    QPointer<KSCardView> self(this);
    IOUtilities::animateAllowingUserInteractionWithDuration(
        kRubberBandStage, [this, target] { setCenter(target); },
        [self, stage, next](bool) {
            if (!self)
                return;
            // Stage 2 hands over to stage 3 with home as the target, and stage 3 ends the chain by
            // opening both gates. The stages are chained through completions because each must
            // start where the last one ended.
            if (stage == 2) {
                self->rubberBandStage(3, next, next);
                return;
            }
            self->allowUp_ = true;
            self->allowDown_ = true;
            self->isAnimating_ = false;
        });
}

void KSCardView::hideOverlays()
{
    kit::View *container = classOverlayContainer();
    if (!container)
        return;
    // Only the container's own children are searched, because views on the face use the tags 1 and
    // 2 as well. The overlays are made transparent, not removed, so they can be shown again.
    for (int tag = 1; tag <= 4; ++tag)
        for (kit::View *overlay : container->subviews())
            if (overlay->tag() == tag)
                overlay->layer()->setOpacity(0);
}

// ---- Colouring the face ----

void KSCardView::showOverlayWithDirection(Direction direction, const QPointF &current, const QPointF &previous)
{
    if (firstEdgeHit_) {
        firstEdgeHit_ = false;
        shift_ = QPointF();
    }
    if (direction == Left || direction == Right)
        shift_.rx() += current.x() - previous.x();
    else
        shift_.ry() += current.y() - previous.y();
    if (direction != Top && direction != Bottom)
        return;

    const bool rightIsTop = isTopCorrect_;
    // The top answer was chosen when direction is Top, and it is right when isTopCorrect_ is set,
    // so equal values mean a right choice. With isTopCorrect_ off, Bottom gives false == false,
    // which is right, and Top gives true == false, which is wrong.
    const bool chosenRight = (direction == Top) == rightIsTop;
    kit::View *rightLabel = viewWithTag(rightIsTop ? 100 : 102);
    kit::View *wrongLabel = viewWithTag(rightIsTop ? 102 : 100);
    kit::View *prompt = viewWithTag(101);
    kit::View *rightBackground = viewWithTag(rightIsTop ? 200 : 201);
    kit::View *wrongBackground = viewWithTag(rightIsTop ? 201 : 200);
    const QList<kit::View *> rightExtras{viewWithTag(rightIsTop ? 5 : 6), viewWithTag(rightIsTop ? 1 : 2)};
    const QList<kit::View *> wrongExtras{viewWithTag(rightIsTop ? 6 : 5), viewWithTag(rightIsTop ? 2 : 1)};
    if (prompt)
        prompt->setClipsToBounds(true);
    const bool tutorial = ControllerManager::sharedManager().isTutorialIntro();
    const QColor green = KVXUtilities::getVeryDarkGreenColor();
    const QColor red = KVXUtilities::getVeryDarkRedColor();

    IOUtilities::animateWithAnimations([&] {
        // The right answer and the prompt turn green whatever was chosen, so a wrong choice also
        // shows the learner the correct one.
        for (kit::View *view : {rightLabel, prompt, rightBackground})
            if (view)
                view->setBackgroundColor(green);
        for (kit::View *view : rightExtras)
            if (view)
                view->setAlpha(kDimmedAlpha);
        if (chosenRight) {
            // After a right choice the wrong answer's background fades out, except in the
            // tutorial, where it stays. After a wrong choice it stays visible in red.
            if (wrongBackground && !tutorial)
                wrongBackground->setAlpha(0);
        } else {
            for (kit::View *view : {wrongLabel, wrongBackground})
                if (view)
                    view->setBackgroundColor(red);
            for (kit::View *view : wrongExtras)
                if (view)
                    view->setAlpha(kDimmedAlpha);
        }
    });
    // The glow runs its own 0.3 s animation on the layer, so it is started outside the block
    // above.
    if (rightBackground)
        KVXUtilities::setShadowWithColor(rightBackground, green, 0.3);
    if (!chosenRight && wrongBackground)
        KVXUtilities::setShadowWithColor(wrongBackground, red, 0.3);
}
