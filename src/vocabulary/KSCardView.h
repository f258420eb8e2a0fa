#pragma once

#include "vocabulary/KSCardViewDelegate.h"

#include "kit/views/View.h"

#include <QDateTime>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <memory>

class AudioMng;

// An answer card the learner drags up or down with one finger. Released in the top or bottom edge
// zone of its container (its superview), or tapped on its upper or lower part, it tells its
// delegate which edge it left, colours its face (the right answer and the prompt very dark green,
// a wrong choice very dark red) and flies off that edge 1.0 s later; released anywhere else it
// springs back home. Every card of a run shares one frame, set for the whole class before the first
// card is made, and one overlay container that moves onto the card being touched. The parts of the
// face are found by tag: 100 upper answer, 102 lower answer, 101 prompt, 200 and 201 the answers'
// backgrounds, 5/1 and 6/2 further views of the upper and lower answer. Main thread only.
class KSCardView : public kit::View
{
    Q_OBJECT
public:
    // Directions of an exit; None before the first.
    enum Direction : unsigned { Top = 0, Bottom = 1, Left = 2, Right = 3, None = 4 };

    // The frame of every card made afterwards, and a new overlay container of its size.
    static void setCardViewFrame(const QRectF &frame);
    static QRectF cardViewFrame();
    // Adds the overlays (each may be null) to the overlay container, hidden, tagged 3, 4, 1, 2.
    static void setOverlayLeft(kit::View *left, kit::View *right, kit::View *up, kit::View *down);
    static kit::View *overlayContainer();

    // The only way to make a card: at the class frame, ready to follow a finger. Null, with the log
    // line "No Frame Specified: ...", while no frame was set.
    static std::unique_ptr<KSCardView> make();
    ~KSCardView() override;

    // ---- Properties ----
    QRectF originalRect() const { return originalRect_; }
    // The card's home: its centre when made.
    QPointF originalCenter() const { return originalCenter_; }
    unsigned touchCount() const { return touchCount_; }
    QPointF shift() const { return shift_; }
    double antiShift() const { return antiShift_; }
    bool firstEdgeHit() const { return firstEdgeHit_; }
    bool moveLaterally() const { return false; }
    unsigned lastDirection() const { return lastDirection_; }
    // The shared audio manager; the card plays nothing itself.
    AudioMng *audioManager() const { return audioManager_; }
    // A release is being handled.
    bool isAnimating() const { return isAnimating_; }
    // Not owned.
    KSCardViewDelegate *delegate() const { return delegate_; }
    void setDelegate(KSCardViewDelegate *delegate) { delegate_ = delegate; }
    bool allowLeft() const { return allowLeft_; }
    void setAllowLeft(bool allow) { allowLeft_ = allow; }
    bool allowRight() const { return allowRight_; }
    void setAllowRight(bool allow) { allowRight_ = allow; }
    // Both must be on for the card to follow the finger or take a tap; the card clears them while
    // it handles an exit and sets them again once it is home or has come in.
    bool allowUp() const { return allowUp_; }
    void setAllowUp(bool allow) { allowUp_ = allow; }
    bool allowDown() const { return allowDown_; }
    void setAllowDown(bool allow) { allowDown_ = allow; }
    // A card released in an edge zone reports the exit but stays where it is.
    bool freezeOnEdgeTouch() const { return freezeOnEdgeTouch_; }
    void setFreezeOnEdgeTouch(bool freeze) { freezeOnEdgeTouch_ = freeze; }
    kit::View *borderView() const { return nullptr; }
    // The upper answer is the right one.
    void setIsTopCorrect(bool top) { isTopCorrect_ = top; }
    bool isTopCorrect() const { return isTopCorrect_; }
    // The edge margin of the device: 60 on a pad, 30 on a phone, 10 on a 3.5-inch phone.
    double edgeMargin() const { return edgeMargin_; }

    // Brings the card in from the right, turned 60 degrees, to its home in 0.5 s; input waits for
    // the end.
    void showFromRight();

    // Touches: one finger moves the card vertically; the release decides.
    void touchesBegan(kit::Touch &touch) override;
    void touchesMoved(kit::Touch &touch) override;
    void touchesEnded(kit::Touch &touch) override;
    void touchesCancelled(kit::Touch &touch) override;
    // A scroll view on the card under the point takes the touch.
    kit::View *hitTest(const QPointF &point) override;

    // The tap zones of a release, in the container: at most upperTapLimit is the upper part, at
    // least lowerTapLimit the lower part.
    double upperTapLimit() const;
    double lowerTapLimit() const;

private:
    KSCardView();

    // The container's edge zone the card stands in, or None.
    Direction edgeZone() const;
    void hideOverlays();
    // An exit: the flight (or the freeze), then the delegate; a tap colours the face after.
    void exit(Direction direction, bool colourAfter);
    void tellExit(Direction direction);
    void cardLeaves(Direction direction);
    void rubberBand();
    void rubberBandStage(int stage, QPointF target, QPointF next);
    void showOverlayWithDirection(Direction direction, const QPointF &current, const QPointF &previous);
    void setAlphaForDirection(Direction direction);

    QRectF originalRect_;
    QPointF originalCenter_;
    unsigned touchCount_ = 0;
    QPointF shift_;
    double antiShift_ = 0;
    bool firstEdgeHit_ = true;
    unsigned lastDirection_ = None;
    AudioMng *audioManager_ = nullptr;
    bool isAnimating_ = false;
    KSCardViewDelegate *delegate_ = nullptr;
    bool allowLeft_ = false;
    bool allowRight_ = false;
    bool allowUp_ = true;
    bool allowDown_ = true;
    bool freezeOnEdgeTouch_ = false;
    bool isTopCorrect_ = false;
    double edgeMargin_ = 30;
    QDateTime startPan_;
    QDateTime endPan_;
    QPointF startPoint_;
};
