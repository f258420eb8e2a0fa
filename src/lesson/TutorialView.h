#pragma once

#include "lesson/TranslateButtons.h"

#include "kit/views/View.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <memory>

class TutorialDataSource;
class TutorialDelegate;

namespace kit {
class Button;
class ImageView;
class Timer;
} // namespace kit

// A transparent overlay over an exercise screen that shows a pointing hand, one step at a time:
// dragging a view of the screen to a point and back every 4 seconds (drag), or resting on it with
// pulsing circles (tap). Any touch on the overlay ends the step and goes on to the screen below;
// after the last step the delegate hears that the tutorial is over and the overlay removes
// itself. A screen makes it with its view's bounds, sets the data source, the delegate and the
// drag target, then the gesture (which fetches the steps), adds it to its view and starts it.
// Once it has removed itself it is deleted at the next turn of the event loop: hold it by
// QPointer. Main thread only.
class TutorialView : public kit::View, public TranslateButtons
{
    Q_OBJECT
public:
    enum Gesture { Drag = 0, Tap = 1 };

    // The hand picture's frame at creation, the same on every device.
    static constexpr QRectF kHandFrame{0, 0, 120, 173};
    // One drag demonstration starts this often.
    static constexpr double kDragRepeatInterval = 4.0;

    explicit TutorialView(const QRectF &frame = QRectF());
    ~TutorialView() override;

    // Not owned: the screen that shows the overlay.
    TutorialDataSource *dataSource() const { return dataSource_; }
    void setDataSource(TutorialDataSource *dataSource) { dataSource_ = dataSource; }
    TutorialDelegate *delegate() const { return delegate_; }
    void setDelegate(TutorialDelegate *delegate) { delegate_ = delegate; }

    // From the hand picture's left edge to its fingertip.
    int leftMargin() const { return leftMargin_; }
    void setLeftMargin(int margin) { leftMargin_ = margin; }
    // Seconds of one pulse of the tap gesture's circles.
    double animationSpeed() const { return animationSpeed_; }
    void setAnimationSpeed(double seconds) { animationSpeed_ = seconds; }
    bool circlesVisible() const { return circlesVisible_; }
    void setCirclesVisible(bool visible) { circlesVisible_ = visible; }
    // The tap gesture bobs the hand.
    bool animateHand() const { return animateHand_; }
    void setAnimateHand(bool animate) { animateHand_ = animate; }

    kit::ImageView *hand() const { return hand_; }
    void setHandFrame(const QRectF &frame);
    // Covers the overlay above the hand; its touch-up ends the step.
    kit::Button *dismiss() const { return dismiss_; }
    // Off: the dismiss button hides and touches go to the views below without ending the step.
    void setDismissEnabled(bool enabled);

    // The step being shown.
    kit::View *interactionView() const { return interactionView_; }
    // Where the drag gesture carries the step's frame origin (its superview's coordinates).
    QPointF animationPoint() const { return animationPoint_; }
    void setAnimationPoint(const QPointF &point) { animationPoint_ = point; }
    int animationGesture() const { return animationGesture_; }
    // Stores the gesture (Drag or Tap) and asks the data source for the steps.
    void setGestureType(int gesture);
    // The repeat of the drag gesture, while it runs.
    kit::Timer *timer() const { return timer_.get(); }
    // The steps still to show, in order; views destroyed meanwhile are left out.
    QList<kit::View *> steps() const;

    // Shows the first step: the hand on it and its gesture. Without steps the unexpected state
    // is reported and the overlay removes itself.
    void startAnimation();
    // Stops the hand: the step stays where the demonstration showed it, the circles go.
    void stopAnimation();
    // One drag demonstration: step and hand to the target and back.
    void loopAnimation();
    // Ends the step: the delegate hears it, the next step starts, or the tutorial is over.
    void dismissTutorial();
    // Rests the fingertip on the view's centre (a button's y counts twice, plus 5).
    void setHandStartingPoint(kit::View *view);

    // Each list is logged and its first button becomes a further step.
    void translateButtons(const QList<kit::Button *> &buttons) override;
    void verbButtons(const QList<kit::Button *> &buttons) override;

    // A touch on the overlay ends the step and is answered by the screen two levels up, so it
    // reaches the view under the finger.
    kit::View *hitTest(const QPointF &point) override;

private:
    void getResources();
    void addFirstButton(const QList<kit::Button *> &buttons);
    void showCircles();
    void stopTimer();
    void removeOverlay();

    TutorialDataSource *dataSource_ = nullptr;
    TutorialDelegate *delegate_ = nullptr;
    int leftMargin_ = 15;
    double animationSpeed_ = 0.5;
    bool circlesVisible_ = true;
    bool animateHand_ = false;
    kit::ImageView *hand_ = nullptr;
    kit::Button *dismiss_ = nullptr;
    QPointer<kit::View> interactionView_;
    QPointF animationPoint_;
    int animationGesture_ = Drag;
    std::shared_ptr<kit::Timer> timer_;
    QList<QPointer<kit::View>> steps_;
    // Set while a hit test is passed on, so the overlay lets it through on the way down.
    bool forwarding_ = false;
};
