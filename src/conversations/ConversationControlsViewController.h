#pragma once

#include "conversations/TransparentView.h"
#include "shell/BaseViewController.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <memory>
#include <optional>

class ControllerManager;
class ConversationControlsViewControllerDelegate;
namespace kit {
class BasicAnimation;
class KeyframeAnimation;
class PulsingHaloLayer;
} // namespace kit

// The bar at the bottom of the conversation screen. It owns the screen's mode (0 record, 1 play),
// the hold-to-record button, the play-all button, the left and right play controls and the next
// button, and tells its delegate what the learner does. In record mode the record button stands in
// the middle and the play-all button (hidden until every line is recorded) to its right; in play
// mode the record button moves to the left and the play-all button to the middle. The cards read
// the mode and the two sides' choices. Main thread only.
class ConversationControlsViewController : public BaseViewController
{
    Q_OBJECT
public:
    // Seconds the two big buttons take to change places; the mode changes when they arrive.
    static constexpr double kMoveDuration = 0.6;
    // A press must last longer than this to record; the recording starts this long after it began.
    static constexpr double kHoldDelay = 0.5;

    ConversationControlsViewController();
    ~ConversationControlsViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void loadViews() override;

    ConversationControlsViewControllerDelegate *delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(ConversationControlsViewControllerDelegate *delegate) { delegate_ = delegate; }

    // ---- For the screen ----
    int controlState() const { return controlState_; }
    // Stores the mode and tells the delegate, then shows the mode's play controls.
    void setControlState(int state);
    int playAllState() const { return playAllState_; }
    // 0 playing (pause image), 1 paused (play image); never calls back.
    void setPlayAllState(int state);
    // Play mode, playing.
    void setPlayAllControlState();
    void setPlayAllHidden(bool hidden);
    void setNextButtonHidden(bool hidden);
    void setRecordNotifyHidden(bool hidden);
    void hideRecordTapErrorView();
    // The hold ends without a release (the screen closes, the app leaves the foreground): a start
    // still waiting is dropped, the record button shows idle, and a release that comes later tells
    // the delegate nothing.
    void cancelHold();
    // Style 0 "computer", 1 "man", 2 "woman"; a state of 0 hides the control. Type 0 left, 1 right.
    void setControlStyle(int style, int state, int type);
    void setWhitePulsingHaloLayerHidden(bool hidden, int type);
    // 0 the record button, 1 the play-all button; null otherwise.
    kit::Button *getButtonForControlState(int state) const;
    // The right play button for type 1, the left one for 0.
    kit::Button *getButtonForPlayControlType(int type) const;
    ConversationControlsBarView *getConversationControlsBarView() const { return conversationControlsBarView_; }
    kit::ImageView *imageViewBlurred() const { return imageViewBlurred_; }

    // ---- For the cards (play mode: 1 the side plays the learner's recordings, 0 the course's) ----
    int leftPlayControlStatus() const { return leftPlayControlStatus_; }
    int rightPlayControlStatus() const { return rightPlayControlStatus_; }

    // ---- Button actions ----
    void onRecordTouchDown(kit::Button *sender);
    void onRecordTouchUp(kit::Button *sender);
    void onPlayAllTap(kit::Button *sender);
    void onPlayLeftTap(kit::Button *sender);
    void onPlayRightTap(kit::Button *sender);
    void onPlayNextTap(kit::Button *sender);

    // ---- Looks, exposed for the screen's tests ----
    bool isRecording() const { return isRecording_; }
    bool isRecordingCancelled() const { return isRecordingCancelled_; }
    kit::Button *buttonRecord() const { return buttonRecord_; }
    kit::Button *buttonPlayAll() const { return buttonPlayAll_; }
    kit::Button *buttonPlayLeft() const { return buttonPlayLeft_; }
    kit::Button *buttonPlayRight() const { return buttonPlayRight_; }
    kit::Button *buttonNext() const { return buttonNext_; }
    kit::View *recordTapErrorView() const { return recordTapErrorView_; }
    kit::PulsingHaloLayer *recordFeedbackPulsingLayer() const { return recordFeedbackPulsingLayer_; }
    kit::PulsingHaloLayer *whitePulsingHaloLayer(int type) const;
    QRectF leftButtonFrame() const { return leftButtonFrame_; }
    QRectF centerButtonFrame() const { return centerButtonFrame_; }
    QRectF rightButtonFrame() const { return rightButtonFrame_; }
    // The image name a play control shows for a style in the current mode, for the device.
    QString imageNameForStyle(int style) const;

private:
    void buildViews();
    void loadButtons();
    void loadRecordFeedback();
    void loadRecordNotify();
    void loadTapErrorView();
    void loadWhiteHalos();

    void moveBigButtons(int toState);
    void togglePlayAllButton();
    void toggleControlWithType(int type);
    void setControlStatus(int status, int type);
    void cancelRecording();
    void startRecording();
    void showMicrophoneDeniedAlert();
    void setMicrophoneSelected(bool selected);
    void setMicrophoneFeedbackVisible(bool visible);
    void fadeButton(kit::Button *button, bool hidden);

    ControllerManager *controllerManager_ = nullptr;
    ConversationControlsViewControllerDelegate *delegate_ = nullptr;
    int controlState_ = 0;
    int playAllState_ = 1;
    int leftPlayControlStatus_ = 1;
    int rightPlayControlStatus_ = 1;
    bool isRecording_ = false;
    bool isRecordingCancelled_ = false;
    // The finger is on the record button (record mode).
    bool isPressed_ = false;
    std::optional<double> recordPressStartDate_;

    QPointer<TransparentView> transparentView_;
    QPointer<ConversationControlsBarView> conversationControlsBarView_;
    QPointer<kit::ImageView> imageViewBlurred_;
    QPointer<kit::Button> buttonRecord_;
    QPointer<kit::Button> buttonPlayAll_;
    QPointer<kit::Button> buttonPlayLeft_;
    QPointer<kit::Button> buttonPlayRight_;
    QPointer<kit::Button> buttonNext_;
    QList<kit::Button *> buttons_;
    QPointer<kit::View> recordTapErrorView_;

    QRectF leftButtonFrame_;
    QRectF centerButtonFrame_;
    QRectF rightButtonFrame_;
    std::shared_ptr<kit::BasicAnimation> recordButtonCornerRadiusAnimation_;
    std::shared_ptr<kit::BasicAnimation> playAllButtonCornerRadiusAnimation_;
    std::shared_ptr<kit::KeyframeAnimation> recordNotifyAnimation_;
    kit::PulsingHaloLayer *leftPlayWhitePulsingHaloLayer_ = nullptr;
    kit::PulsingHaloLayer *rightPlayWhitePulsingHaloLayer_ = nullptr;
    kit::PulsingHaloLayer *recordFeedbackPulsingLayer_ = nullptr;
};
