/*
 * Builds the control bar of the conversation screen and turns touches on its buttons into calls on
 * the delegate. One mode value, 0 or 1, decides what each tap does and which images the side
 * controls show. A press on the record button goes through the permission request and a delayed
 * start before the delegate hears of it, and the release then decides between keeping and throwing
 * away. Setters work before the view exists by storing their value, and loadViews draws the stored
 * state later. The buttons must be built before loadViews runs, because it reads their frames for
 * the mode change.
 */
#include "conversations/ConversationControlsViewController.h"

#include "conversations/ConversationControlsBarView.h"
#include "conversations/ConversationControlsViewControllerDelegate.h"
#include "conversations/TransparentView.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/animation/BasicAnimation.h"
#include "kit/animation/KeyframeAnimation.h"
#include "kit/controls/Button.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/media/AudioSession.h"
#include "kit/layers/PulsingHaloLayer.h"
#include "kit/screens/AlertView.h"
#include "kit/text/Label.h"

#include <cmath>

namespace {

const QColor kRecordingRed(245, 76, 64);
const QColor kIdleBlue(115, 170, 239);
const QString kNotifyKey = QStringLiteral("notify");
const QString kCornerRadiusKey = QStringLiteral("cornerRadius");
constexpr double kControlFade = 0.3;

using ScreenResources::deviceImage;

// The frames of the controls in the root view, for the device; the three big-button positions
// follow from the record (centre) and play-all (right) frames.
struct Layout
{
    double height;
    QRectF bar;
    QRectF record;
    QRectF playAll;
    QRectF playLeft;
    QRectF playRight;
    double hintGap;
};

// All frames are in root view coordinates, so anything placed inside the bar has to be converted
// first. On a phone the room above is 40 + 14 + 6 = 60, so the bar starts at y 60 and the total
// height is the bump diameter plus 68; on a pad these are 80 and plus 92.
Layout layoutFor(double width)
{
    const bool pad = IOUtilitiesGlobals::isPad();
    const double bump = ConversationControlsBarView::bumpDiameter();
    const double strip = ConversationControlsBarView::stripHeight();
    const double hint = pad ? 60 : 40;
    const double hintGap = 14;
    const double record = pad ? 116 : 72;
    const double playAll = pad ? 80 : 50;
    const double play = pad ? 60 : 40;
    const double margin = pad ? 30 : 14;
    // Room above the bump for the tap hint; the transparent part lets touches through.
    const double above = hint + hintGap + 6;
    const double barHeight = bump + (pad ? 12 : 8);
    const double height = above + barHeight;
    const QRectF bar(0, above, width, barHeight);
    const QPointF bumpCentre(width / 2, above + bump / 2);
    // The record button is centred on the bump, while the play-all and side buttons are centred on
    // the strip along the bar's bottom edge.
    const double stripMiddle = bar.bottom() - strip / 2;
    const QRectF recordFrame(bumpCentre.x() - record / 2, bumpCentre.y() - record / 2, record, record);
    const double playAllX = width / 2 + bump / 2 + (pad ? 30 : 12);
    const QRectF playAllFrame(playAllX, stripMiddle - playAll / 2, playAll, playAll);
    const QRectF left(margin, stripMiddle - play / 2, play, play);
    const QRectF right(width - margin - play, stripMiddle - play / 2, play, play);
    return {height, bar, recordFrame, playAllFrame, left, right, hintGap};
}

// An unknown style gives an empty word, which imageNameForStyle passes on as an empty name.
QString styleWord(int style)
{
    switch (style) {
    case 0: return QStringLiteral("computer");
    case 1: return QStringLiteral("man");
    case 2: return QStringLiteral("woman");
    default: return QString();
    }
}

} // namespace

// No view or delegate exists yet, so the two setters only store their values here; loadViews draws
// them later.
ConversationControlsViewController::ConversationControlsViewController()
    : controllerManager_(&ControllerManager::sharedManager())
{
    setControlState(0);
    setPlayAllState(1);
    // The tutorial's play mode uses the course's audio on both sides.
    const int status = controllerManager_->isTutorialIntro() ? 0 : 1;
    leftPlayControlStatus_ = status;
    rightPlayControlStatus_ = status;
}

ConversationControlsViewController::~ConversationControlsViewController() = default;

// The root's height comes from the same layoutFor that buildViews calls with the root's width, so
// the frames computed there fit this view.
void ConversationControlsViewController::loadView()
{
    auto *root = new TransparentView(QRectF(0, 0, kit::Device::screenSize().width(), layoutFor(kit::Device::screenSize().width()).height));
    setView(root);
    transparentView_ = root;
    buildViews();
}

// The order of adding sets the stacking: picture, veil, then the buttons inside the bar, and last
// the record and play-all buttons on the root. Those two are children of the root because
// moveBigButtons gives them frames in root coordinates.
void ConversationControlsViewController::buildViews()
{
    kit::View *root = view();
    const Layout layout = layoutFor(root->bounds().width());

    auto *bar = new ConversationControlsBarView(layout.bar);
    root->addSubview(bar);
    conversationControlsBarView_ = bar;
    imageViewBlurred_ = new kit::ImageView(bar->bounds());
    imageViewBlurred_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    bar->addSubview(imageViewBlurred_);
    // The blurred picture is darkened by a black veil of alpha 0.5.
    auto *veil = new kit::View(bar->bounds());
    veil->setBackgroundColor(QColor(0, 0, 0, 128));
    bar->addSubview(veil);

    // Takes a frame in root coordinates and converts it when the parent is the bar, so callers can
    // pass layout frames unchanged.
    auto makeButton = [&](const QRectF &frame, kit::View *parent) {
        auto *button = new kit::Button(parent == root ? frame : parent->convertRectFrom(frame, root));
        parent->addSubview(button);
        return button;
    };
    buttonPlayLeft_ = makeButton(layout.playLeft, bar);
    buttonPlayRight_ = makeButton(layout.playRight, bar);
    // The next button takes the left place, which is free in record mode, the only mode it shows in.
    const QRectF playAllMirrored(root->bounds().width() - layout.playAll.right(), layout.playAll.y(), layout.playAll.width(),
                                 layout.playAll.height());
    buttonNext_ = makeButton(playAllMirrored, bar);
    buttonRecord_ = makeButton(layout.record, root);
    buttonPlayAll_ = makeButton(layout.playAll, root);

    buttonRecord_->setImage(deviceImage(QStringLiteral("microphone_small")), kit::Control::Normal);
    buttonRecord_->setBackgroundColor(kIdleBlue);
    buttonPlayAll_->setBackgroundColor(kIdleBlue);
    buttonNext_->setImage(deviceImage(QStringLiteral("arrow_right")), kit::Control::Normal);
    buttonNext_->setBackgroundColor(kIdleBlue);
    buttonNext_->setAlpha(0);
    // Only the buttons that get the round, shadowed look in loadButtons are listed; the two side
    // controls stay out.
    buttons_ = {buttonRecord_.data(), buttonPlayAll_.data(), buttonNext_.data()};

    buttonRecord_->addTarget(this, [this](kit::Control *c) { onRecordTouchDown(static_cast<kit::Button *>(c)); }, kit::Control::TouchDown);
    buttonRecord_->addTarget(this, [this](kit::Control *c) { onRecordTouchUp(static_cast<kit::Button *>(c)); }, kit::Control::TouchUpInside);
    buttonPlayAll_->addTarget(this, [this](kit::Control *c) { onPlayAllTap(static_cast<kit::Button *>(c)); }, kit::Control::TouchUpInside);
    buttonPlayLeft_->addTarget(this, [this](kit::Control *c) { onPlayLeftTap(static_cast<kit::Button *>(c)); }, kit::Control::TouchUpInside);
    buttonPlayRight_->addTarget(this, [this](kit::Control *c) { onPlayRightTap(static_cast<kit::Button *>(c)); }, kit::Control::TouchUpInside);
    buttonNext_->addTarget(this, [this](kit::Control *c) { onPlayNextTap(static_cast<kit::Button *>(c)); }, kit::Control::TouchUpInside);
}

void ConversationControlsViewController::viewDidLoad()
{
    // The flag is set before the base call so that it is already in place when the base class's
    // viewDidLoad runs.
    setLoadViewsOnLoad(true);
    BaseViewController::viewDidLoad();
}

void ConversationControlsViewController::loadViews()
{
    BaseViewController::loadViews();
    conversationControlsBarView_->setBackgroundColor(Qt::transparent);
    transparentView_->setConversationControlsBarView(conversationControlsBarView_);
    transparentView_->setButtonRecord(buttonRecord_);
    transparentView_->setButtonPlayAll(buttonPlayAll_);
    // loadButtons goes before any move of the big buttons, since it saves their starting frames as
    // the fixed positions.
    loadButtons();
    loadRecordFeedback();
    loadRecordNotify();
    loadTapErrorView();
    loadWhiteHalos();
    // The mode's look, now that there is something to draw.
    if (controlState_ == 1) {
        setControlStatus(leftPlayControlStatus_, 0);
        setControlStatus(rightPlayControlStatus_, 1);
    } else {
        setControlStyle(0, 1, 0);
        setControlStyle(1, 1, 1);
    }
    // Passing the stored value again looks redundant but gives the button its first image, because
    // buildViews sets none and earlier calls had no button to draw on.
    setPlayAllState(playAllState_);
}

// Half the width as corner radius turns the square frames into circles, so a change of size needs
// a new radius; moveBigButtons takes care of that for the two big buttons.
void ConversationControlsViewController::loadButtons()
{
    for (kit::Button *button : std::as_const(buttons_)) {
        kit::Layer *layer = button->layer();
        layer->setCornerRadius(button->bounds().width() / 2);
        layer->setShadowRadius(1);
        layer->setShadowOpacity(0.3);
        layer->setShadowOffset(QSizeF(0, 0));
        layer->setShadowColor(Qt::black);
    }
    // These three frames are the only places moveBigButtons sends the big buttons to. The left one
    // mirrors the right one, so it has the play-all button's size and not the record button's.
    rightButtonFrame_ = buttonPlayAll_->frame();
    centerButtonFrame_ = buttonRecord_->frame();
    leftButtonFrame_ = QRectF(view()->bounds().width() - rightButtonFrame_.right(), rightButtonFrame_.y(), rightButtonFrame_.width(),
                              rightButtonFrame_.height());
    // The button starts invisible and appears when setPlayAllHidden(false) is called.
    buttonPlayAll_->setAlpha(0);
    auto roundAnimation = [] {
        auto animation = kit::BasicAnimation::make(kCornerRadiusKey);
        // Together with the forwards fill mode this holds the end value after the animation
        // finishes. The two animation objects are kept and get new from and to values on each
        // move.
        animation->setRemovedOnCompletion(false);
        animation->setFillMode(kit::FillMode::Forwards);
        animation->setDuration(kMoveDuration);
        return animation;
    };
    recordButtonCornerRadiusAnimation_ = roundAnimation();
    playAllButtonCornerRadiusAnimation_ = roundAnimation();
}

// The rings are created once with opacity 0 and stay in place; setMicrophoneFeedbackVisible fades
// them. Their position is the record button's centre in the middle place, which suits them because
// a hold only starts in record mode.
void ConversationControlsViewController::loadRecordFeedback()
{
    auto *rings = new kit::PulsingHaloLayer(3);
    rings->setOpacity(0);
    rings->setRadius(IOUtilitiesGlobals::getValueByDeviceForPhone(115));
    rings->setAnimationDuration(3.0);
    rings->setFromValueForRadius(0.3);
    rings->setKeyTimeForHalfOpacity(0.1);
    rings->setHaloColor(kRecordingRed);
    rings->setPosition(buttonRecord_->center());
    // Index 0 puts the rings beneath the other layers of the root, so they do not cover the
    // button.
    buttonRecord_->superview()->layer()->insertSublayer(rings, 0);
    recordFeedbackPulsingLayer_ = rings;
}

// Only prepares the pulse; setRecordNotifyHidden(false) attaches it to the button.
void ConversationControlsViewController::loadRecordNotify()
{
    recordNotifyAnimation_ = kit::KeyframeAnimation::make(QStringLiteral("transform.scale.xy"));
    recordNotifyAnimation_->setDuration(2.0);
    recordNotifyAnimation_->setAutoreverses(true);
    recordNotifyAnimation_->setRepeatCount(kit::Animation::repeatForever);
    // Key times are fractions of the 2 seconds: the button rests until 1.6 s, reaches 1.2 times
    // its size at 1.8 s and is back at 2 s. The reversed run then repeats the pulse at once and
    // rests, so a full cycle takes 4 seconds and holds two pulses in a row.
    recordNotifyAnimation_->setKeyTimes({0, 0.8, 0.9, 1});
    recordNotifyAnimation_->setValues({1.0, 1.0, 1.2, 1.0});
}

// The hint is centred in the view with its lower edge 14 above the record button. It starts
// invisible, and a press that was too short fades it in.
void ConversationControlsViewController::loadTapErrorView()
{
    const double width = IOUtilitiesGlobals::getValueByDeviceForPhone(200);
    const double height = IOUtilitiesGlobals::getValueByDeviceForPad(60, 40);
    const QRectF record = buttonRecord_->frame();
    auto *hint = new kit::View(QRectF((view()->bounds().width() - width) / 2, record.top() - 14 - height, width, height));
    hint->setAlpha(0);
    hint->setBackgroundColor(Qt::white);
    hint->layer()->setShadowOpacity(0.2);
    hint->layer()->setShadowOffset(QSizeF(0, 2));
    hint->layer()->setCornerRadius(4);
    auto *label = new kit::Label(QRectF(10, 10, width - 20, height - 20));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setText(MultiLang::localizedStringForKey(QStringLiteral("MICROPHONE_RECORD")));
    label->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 15)));
    hint->addSubview(label);
    view()->addSubview(hint);
    recordTapErrorView_ = hint;
}

// Each halo goes into the same superlayer as its button, directly below it, so it shows around the
// button and not over it. Both start hidden.
void ConversationControlsViewController::loadWhiteHalos()
{
    auto halo = [](kit::Button *button) {
        kit::PulsingHaloLayer *layer = KVXUtilities::createWhitePulsingHaloLayer(button);
        layer->setHidden(true);
        button->layer()->superlayer()->insertSublayerBelow(layer, button->layer());
        return layer;
    };
    leftPlayWhitePulsingHaloLayer_ = halo(buttonPlayLeft_);
    rightPlayWhitePulsingHaloLayer_ = halo(buttonPlayRight_);
}

// ---- Mode ----

void ConversationControlsViewController::setControlState(int state)
{
    // The mode is stored before anything else because the delegate may read it back and
    // imageNameForStyle picks the filled or empty images by it.
    controlState_ = state;
    // The delegate is told on each call, even if the mode is the same as before or the view is not
    // loaded yet.
    if (delegate_)
        delegate_->didChangeControlState(state);
    if (!isViewLoaded())
        return;
    if (state == 1) {
        setControlStatus(leftPlayControlStatus_, 0);
        setControlStatus(rightPlayControlStatus_, 1);
        if (recordTapErrorView_)
            IOUtilities::fadeOutWithDuration(recordTapErrorView_, kControlFade);
    } else if (state == 0) {
        // Record mode has fixed looks, computer on the left and man on the right, whatever the two
        // play statuses are. The statuses are kept and come back with play mode.
        setControlStyle(0, 1, 0);
        setControlStyle(1, 1, 1);
        // Returning to record mode puts play-all back to paused, without telling the delegate
        // through didChangePlayAllState.
        setPlayAllState(1);
    }
}

void ConversationControlsViewController::setPlayAllControlState()
{
    setControlState(1);
    setPlayAllState(0);
}

// Swaps the places of the big buttons and changes the mode only in the completion, so taps during
// the move still see the old mode. Toward play mode the record button goes from centre to left and
// play-all from right to centre; toward record mode both go back.
void ConversationControlsViewController::moveBigButtons(int toState)
{
    const bool toPlay = toState == 1;
    const QRectF recordFrom = toPlay ? centerButtonFrame_ : leftButtonFrame_;
    const QRectF recordTo = toPlay ? leftButtonFrame_ : centerButtonFrame_;
    const QRectF playAllFrom = toPlay ? rightButtonFrame_ : centerButtonFrame_;
    const QRectF playAllTo = toPlay ? centerButtonFrame_ : rightButtonFrame_;
    // The buttons change size as they move, so the radius runs along with the frame: on a phone
    // the record button shrinks from 72 to 50 and its radius goes from 36 to 25, while play-all
    // does the opposite.
    recordButtonCornerRadiusAnimation_->setFromValue(recordFrom.width() / 2);
    recordButtonCornerRadiusAnimation_->setToValue(recordTo.width() / 2);
    playAllButtonCornerRadiusAnimation_->setFromValue(playAllFrom.width() / 2);
    playAllButtonCornerRadiusAnimation_->setToValue(playAllTo.width() / 2);
    buttonRecord_->layer()->addAnimation(recordButtonCornerRadiusAnimation_, kCornerRadiusKey);
    buttonPlayAll_->layer()->addAnimation(playAllButtonCornerRadiusAnimation_, kCornerRadiusKey);
    // The layers' own radius is set to the end value too, so it agrees with what the animation
    // shows when it ends.
    buttonRecord_->layer()->setCornerRadius(recordTo.width() / 2);
    buttonPlayAll_->layer()->setCornerRadius(playAllTo.width() / 2);
    // The completion runs after the move, when the controller may be gone; the guarded pointer is
    // then null and nothing happens.
    QPointer<ConversationControlsViewController> self(this);
    kit::View::animateWithDuration(
        kMoveDuration,
        [this, recordTo, playAllTo] {
            buttonRecord_->setFrame(recordTo);
            buttonPlayAll_->setFrame(playAllTo);
        },
        [self, toState](bool) {
            if (self)
                self->setControlState(toState);
        });
}

// ---- Play all ----

void ConversationControlsViewController::onPlayAllTap(kit::Button *)
{
    // In play mode the button pauses or resumes; in record mode the same tap leads into play mode.
    if (controlState_ == 1)
        togglePlayAllButton();
    else if (controlState_ == 0)
        moveBigButtons(1);
}

// The delegate is told here and not in setPlayAllState, so the screen can set the state itself
// without getting a call back. The subtraction relies on the state being 0 or 1.
void ConversationControlsViewController::togglePlayAllButton()
{
    setPlayAllState(1 - playAllState_);
    if (delegate_)
        delegate_->didChangePlayAllState(playAllState_);
}

// The image shows what a tap would do, so playing (0) shows the pause image. Without a button the
// value is only stored.
void ConversationControlsViewController::setPlayAllState(int state)
{
    if (buttonPlayAll_) {
        if (state == 0)
            IOUtilities::transitionWithImage(buttonPlayAll_, deviceImage(QStringLiteral("pause_button")));
        else if (state == 1)
            IOUtilities::transitionWithImage(buttonPlayAll_, deviceImage(QStringLiteral("play_button")));
    }
    playAllState_ = state;
}

// Does nothing if the button is already fully in the wanted state, so repeated calls start no new
// fade.
void ConversationControlsViewController::fadeButton(kit::Button *button, bool hidden)
{
    if (!button)
        return;
    if (hidden && button->alpha() > 0)
        IOUtilities::fadeOutWithDuration(button, kControlFade);
    else if (!hidden && button->alpha() < 1)
        IOUtilities::fadeInWithDuration(button, kControlFade);
}

void ConversationControlsViewController::setPlayAllHidden(bool hidden) { fadeButton(buttonPlayAll_, hidden); }

void ConversationControlsViewController::setNextButtonHidden(bool hidden) { fadeButton(buttonNext_, hidden); }

kit::Button *ConversationControlsViewController::getButtonForControlState(int state) const
{
    if (state == 0)
        return buttonRecord_;
    if (state == 1)
        return buttonPlayAll_;
    return nullptr;
}

// Any type other than 1 gives the left button, unlike setControlStyle, which ignores unknown
// types.
kit::Button *ConversationControlsViewController::getButtonForPlayControlType(int type) const
{
    return type == 1 ? buttonPlayRight_.data() : buttonPlayLeft_.data();
}

// ---- Hold to record ----

void ConversationControlsViewController::onRecordTouchDown(kit::Button *)
{
    if (controlState_ != 0)
        return;
    // Set before the permission request, because the granted answer starts a recording only while
    // this is still true.
    isPressed_ = true;
    recordPressStartDate_.reset();
    // Clears the recording look that an earlier press may have left, so that each press starts
    // from idle.
    cancelRecording();
    if (recordTapErrorView_ && recordTapErrorView_->alpha() == 1.0)
        IOUtilities::fadeOutWithDuration(recordTapErrorView_, 0.2);
    QPointer<ConversationControlsViewController> self(this);
    // The answer comes on the main queue; a finger already lifted starts nothing.
    AudioMng::sharedInstance().requestRecordPermissions(
        [self] {
            if (self && self->isPressed_)
                self->startRecording();
        },
        [self] {
            if (!self)
                return;
            self->showMicrophoneDeniedAlert();
            self->cancelRecording();
        });
}

void ConversationControlsViewController::showMicrophoneDeniedAlert()
{
    kit::AlertView::make(MultiLang::localizedStringForKey(QStringLiteral("MICROPHONE_ACCESS_DENIED_TITLE")),
                         MultiLang::localizedStringForKey(QStringLiteral("MICROPHONE_ACCESS_DENIED_BODY")),
                         MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_OK")))
        ->show();
}

// Runs once permission is granted. The hold is timed from here and not from the touch, so time
// spent answering a permission prompt does not count toward it.
void ConversationControlsViewController::startRecording()
{
    setRecordNotifyHidden(true);
    // A short press or cancelHold leaves this flag true; if it were not cleared, the delayed block
    // below would return without recording.
    isRecordingCancelled_ = false;
    recordPressStartDate_ = kit::Clock::shared().now();
    QPointer<ConversationControlsViewController> self(this);
    kit::after(
        kHoldDelay,
        [self] {
            if (!self || self->isRecordingCancelled_)
                return;
            if (self->isRecording_) {
                // A recording still runs: it is thrown away before the new one starts.
                self->isRecordingCancelled_ = true;
                if (self->delegate_)
                    self->delegate_->didChangeRecordState(2);
            }
            // The look and isRecording_ change before the delegate is told, so the delegate
            // already finds isRecording() true.
            self->setMicrophoneSelected(true);
            self->setMicrophoneFeedbackVisible(true);
            if (self->delegate_)
                self->delegate_->didChangeRecordState(0);
        },
        this);
}

// In play mode a release moves back to record mode. In record mode it ends the hold: with a delay
// of 0.5 seconds, a press of 0.8 reports 1 (keep), and one of 0.3 shows the hint and reports 2
// (throw away). That 2 can arrive with no 0 before it, since the start had not fired yet.
void ConversationControlsViewController::onRecordTouchUp(kit::Button *)
{
    if (controlState_ == 1) {
        moveBigButtons(0);
        return;
    }
    // A hold already taken away (cancelHold) ended there.
    if (controlState_ != 0 || !isPressed_)
        return;
    isPressed_ = false;
    // A press the microphone permission refused has no start and tells nothing. A start is used
    // once, so an earlier press never makes this one count as long; a press released before the
    // permission answered is a short one.
    if (!recordPressStartDate_ && kit::AudioSession::shared().recordPermission() == kit::AudioSession::RecordPermission::Denied) {
        cancelRecording();
        return;
    }
    const double held = recordPressStartDate_ ? std::abs(kit::Clock::shared().now() - *recordPressStartDate_) : 0.0;
    recordPressStartDate_.reset();
    cancelRecording();
    if (held > kHoldDelay) {
        if (delegate_)
            delegate_->didChangeRecordState(1);
        return;
    }
    // The block startRecording left waiting checks this flag when the delay runs out, so a short
    // press never turns into a recording after the finger has gone.
    isRecordingCancelled_ = true;
    if (recordTapErrorView_ && recordTapErrorView_->alpha() < 1.0)
        IOUtilities::fadeInWithDuration(recordTapErrorView_, kControlFade);
    if (delegate_)
        delegate_->didChangeRecordState(2);
}

// Clearing isPressed_ covers two late events: a permission answer then starts nothing, and the
// release returns early. The delegate is not told, so a caller that must stop a running recording
// does that itself.
void ConversationControlsViewController::cancelHold()
{
    isPressed_ = false;
    // The start waiting for the hold delay sees this and does nothing.
    isRecordingCancelled_ = true;
    recordPressStartDate_.reset();
    cancelRecording();
}

// Resets only the button's look, the rings and isRecording_. It does not touch the delayed start
// or tell the delegate; callers do that where needed.
void ConversationControlsViewController::cancelRecording()
{
    setMicrophoneSelected(false);
    setMicrophoneFeedbackVisible(false);
}

// The only place where isRecording_ changes, which keeps the flag and the button's colours in
// step. Asking for the state it already has does nothing.
void ConversationControlsViewController::setMicrophoneSelected(bool selected)
{
    if (!buttonRecord_)
        return;
    if (selected && !isRecording_) {
        isRecording_ = true;
        buttonRecord_->setSelected(true);
        buttonRecord_->setBackgroundColor(kRecordingRed);
        buttonRecord_->layer()->setShadowColor(Qt::transparent);
    } else if (!selected && isRecording_) {
        isRecording_ = false;
        buttonRecord_->setSelected(false);
        buttonRecord_->setBackgroundColor(kIdleBlue);
        buttonRecord_->layer()->setShadowColor(Qt::black);
    }
}

void ConversationControlsViewController::setMicrophoneFeedbackVisible(bool visible)
{
    if (!recordFeedbackPulsingLayer_)
        return;
    const double opacity = recordFeedbackPulsingLayer_->opacity();
    // Exact comparison works because the opacity is only ever set to 0 or 1 here and in
    // loadRecordFeedback; the values in between exist only in the animation.
    if (!((opacity == 0 && visible) || (opacity == 1 && !visible)))
        return;
    const double to = visible ? 1.0 : 0.0;
    auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
    fade->setFromValue(opacity);
    fade->setToValue(to);
    fade->setDuration(visible ? 0.8 : 0.4);
    recordFeedbackPulsingLayer_->addAnimation(fade, QStringLiteral("opacity"));
    recordFeedbackPulsingLayer_->setOpacity(to);
}

void ConversationControlsViewController::setRecordNotifyHidden(bool hidden)
{
    if (!buttonRecord_)
        return;
    kit::Layer *layer = buttonRecord_->layer();
    if (hidden) {
        layer->removeAnimationForKey(kNotifyKey);
        return;
    }
    // Adding the animation again would restart the pulse, and during a recording the button must
    // not pulse, so both cases are left alone.
    if (isRecording_ || layer->animationForKey(kNotifyKey))
        return;
    layer->addAnimation(recordNotifyAnimation_, kNotifyKey);
}

void ConversationControlsViewController::hideRecordTapErrorView()
{
    if (recordTapErrorView_ && recordTapErrorView_->alpha() > 0)
        IOUtilities::fadeOutWithDuration(recordTapErrorView_, kControlFade);
}

// ---- Side controls ----

void ConversationControlsViewController::onPlayLeftTap(kit::Button *)
{
    // In play mode the status flips first, so the delegate gets the new value. In record mode
    // nothing flips, and the style sent is the fixed one of this side: 0 on the left, 1 on the
    // right.
    if (controlState_ == 1) {
        toggleControlWithType(0);
        if (delegate_)
            delegate_->didTapPlayControlWithType(0, leftPlayControlStatus_);
    } else if (controlState_ == 0 && delegate_) {
        delegate_->didTapPlayControlWithType(0, 0);
    }
}

void ConversationControlsViewController::onPlayRightTap(kit::Button *)
{
    if (controlState_ == 1) {
        toggleControlWithType(1);
        if (delegate_)
            delegate_->didTapPlayControlWithType(1, rightPlayControlStatus_);
    } else if (controlState_ == 0 && delegate_) {
        delegate_->didTapPlayControlWithType(1, 1);
    }
}

void ConversationControlsViewController::onPlayNextTap(kit::Button *)
{
    if (delegate_)
        delegate_->didTapNextButton();
}

// The reference makes the change land in the member itself. Type 0 is the left side and any other
// value the right.
void ConversationControlsViewController::toggleControlWithType(int type)
{
    int &status = type == 0 ? leftPlayControlStatus_ : rightPlayControlStatus_;
    status = 1 - status;
    setControlStatus(status, type);
}

// Maps a status to a style: 0 gives the computer on either side, while 1 gives the man on the left
// and the woman on the right. Other values change nothing.
void ConversationControlsViewController::setControlStatus(int status, int type)
{
    if (status == 1)
        setControlStyle(type == 0 ? 1 : 2, 1, type);
    else if (status == 0)
        setControlStyle(0, 1, type);
}

// The mode picks the suffix: style 2 asks for "woman_fill" in play mode and "woman_empty"
// otherwise, and Util then adapts the name to the device.
QString ConversationControlsViewController::imageNameForStyle(int style) const
{
    const QString word = styleWord(style);
    if (word.isEmpty())
        return QString();
    return Util::getImageByDevice(word + (controlState_ == 1 ? QStringLiteral("_fill") : QStringLiteral("_empty")));
}

void ConversationControlsViewController::setControlStyle(int style, int state, int type)
{
    kit::Button *button = type == 0 ? buttonPlayLeft_.data() : type == 1 ? buttonPlayRight_.data() : nullptr;
    if (!button)
        return;
    // The name is worked out at the time of the call, so the mode must already be stored when this
    // runs.
    const QString name = imageNameForStyle(style);
    kit::View::animateWithDuration(kControlFade, [button, name, state] {
        button->setImage(kit::Image::named(name), kit::Control::Normal);
        button->setAlpha(state != 0 ? 1.0 : 0.0);
    });
}

// Null for an unknown type and also before loadWhiteHalos has run, which is why the setter below
// checks it.
kit::PulsingHaloLayer *ConversationControlsViewController::whitePulsingHaloLayer(int type) const
{
    return type == 0 ? leftPlayWhitePulsingHaloLayer_ : type == 1 ? rightPlayWhitePulsingHaloLayer_ : nullptr;
}

void ConversationControlsViewController::setWhitePulsingHaloLayerHidden(bool hidden, int type)
{
    if (kit::PulsingHaloLayer *halo = whitePulsingHaloLayer(type))
        halo->setHidden(hidden);
}
