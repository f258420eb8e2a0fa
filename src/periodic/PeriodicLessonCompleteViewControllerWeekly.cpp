// The way on from the periodic lesson's result screen: Continue, the offer of the week's weekly
// lesson with its loading bar, the weekly lesson started over this screen, and leaving.

#include "periodic/PeriodicLessonCompleteViewController.h"

#include "periodic/PeriodicLessonController.h"
#include "periodic/PeriodicLessonViewController.h"
#include "progress/LearningUnitLog.h"
#include "shell/ControllerManager.h"
#include "toolkit/foundation/DateIOUtilities.h"
#include "toolkit/foundation/DateKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"

namespace {

// The level-up screen's source after a periodic lesson.
constexpr int kLevelUpSourcePeriodicLesson = 2;
constexpr double kPopupFade = 0.3;

// Starts without text, like the result screen's captions; viewDidAppear fills it in. Two lines and
// a shrink to half the font size leave room for long translations.
kit::Label *addPopupLabel(kit::View *parent, const QRectF &frame, const QFont &font)
{
    auto *label = new kit::Label(frame);
    label->setFont(font);
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setNumberOfLines(2);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    parent->addSubview(label);
    return label;
}

} // namespace

// ---- The popup ----

void PeriodicLessonCompleteViewController::buildWeeklyPopup()
{
    // Everything is measured from the screen size and not from the root view, whose frame is set
    // only later, in viewDidLoad. The popup is built once with the screen and stays transparent
    // until onContinueTap fades it in.
    const QSizeF screen = kit::Device::screenSize();
    const bool pad = IOUtilitiesGlobals::isPad();
    kit::View *root = view();

    viewWeeklyLessonAvailablePopupBackground_ = new kit::View(QRectF(QPointF(), screen));
    viewWeeklyLessonAvailablePopupBackground_->setBackgroundColor(QColor(0, 0, 0, 180));
    viewWeeklyLessonAvailablePopupBackground_->setAlpha(0);
    // A tap beside the popup does not merely close it: like the later button, it leaves the whole
    // result screen.
    IOUtilities::setTapAction(viewWeeklyLessonAvailablePopupBackground_,
                              [this](kit::GestureRecognizer &) { onWeeklyLessonAvailablePopupWrapperTouchUp(); });
    root->addSubview(viewWeeklyLessonAvailablePopupBackground_);

    const double width = pad ? 500 : screen.width() - 30;
    const double height = IOUtilitiesGlobals::getValueByDeviceForPad(380, 270);
    const double inset = pad ? 30 : 16;
    auto *popup = new kit::View(QRectF((screen.width() - width) / 2, (screen.height() - height) / 2, width, height));
    popup->setBackgroundColor(QColor(40, 34, 44));
    popup->layer()->setCornerRadius(4);
    popup->setAlpha(0);
    // Added beside the backdrop and not inside it, so the popup has its own opacity and a tap on
    // it is not a tap on the backdrop. Both therefore have to be faded in.
    root->addSubview(popup);
    viewWeeklyLessonAvailablePopup_ = popup;

    const double inner = width - 2 * inset;
    double y = inset;
    labelWeeklyTitle_ = addPopupLabel(popup, QRectF(inset, y, inner, pad ? 50 : 36), KVXUtilities::regularFontWithSize(pad ? 34 : 24));
    y += pad ? 60 : 42;
    labelWeeklySubtitle_ = addPopupLabel(popup, QRectF(inset, y, inner, pad ? 60 : 44), KVXUtilities::lightFontWithSize(pad ? 22 : 16));
    y += pad ? 70 : 50;
    labelWeeklyReady_ = addPopupLabel(popup, QRectF(inset, y, inner, pad ? 40 : 30), KVXUtilities::regularFontWithSize(pad ? 20 : 15));

    const double buttonHeight = pad ? 64 : 48;
    const double laterHeight = pad ? 50 : 40;
    // The buttons are placed from the bottom edge up while the labels run from the top down. On a
    // phone the labels end at 138 and the start button begins at 270 - 16 - 40 - 8 - 48 = 158, so
    // 20 points stay free. A change to one of the heights has to keep that gap from closing.
    const double buttonsTop = height - inset - laterHeight - 8 - buttonHeight;
    buttonWeeklyLessonAvailableStart_ = kit::Button::withType(kit::Button::Type::Custom);
    buttonWeeklyLessonAvailableStart_->setFrame(QRectF(inset, buttonsTop, inner, buttonHeight));
    buttonWeeklyLessonAvailableStart_->setBackgroundColor(QColor(48, 191, 88));
    buttonWeeklyLessonAvailableStart_->layer()->setCornerRadius(4);
    buttonWeeklyLessonAvailableStart_->layer()->setShadowRadius(0.5);
    buttonWeeklyLessonAvailableStart_->layer()->setShadowOpacity(0.3);
    buttonWeeklyLessonAvailableStart_->layer()->setShadowOffset(QSizeF(0.5, 0.5));
    buttonWeeklyLessonAvailableStart_->layer()->setShadowColor(Qt::black);
    buttonWeeklyLessonAvailableStart_->titleLabel()->setFont(KVXUtilities::lightFontWithSize(pad ? 28 : 20));
    buttonWeeklyLessonAvailableStart_->setTitleColor(Qt::white);
    buttonWeeklyLessonAvailableStart_->addTarget(this, [this](kit::Control *) { onWeeklyLessonAvailableStartTouchUp(); },
                                                 kit::Control::TouchUpInside);
    popup->addSubview(buttonWeeklyLessonAvailableStart_);

    // Kept in a variable because the loading bar below is centred on the same place.
    const QRectF laterFrame(inset, height - inset - laterHeight, inner, laterHeight);
    buttonWeeklyLessonAvailableContinueLater_ = kit::Button::withType(kit::Button::Type::Custom);
    buttonWeeklyLessonAvailableContinueLater_->setFrame(laterFrame);
    buttonWeeklyLessonAvailableContinueLater_->titleLabel()->setFont(KVXUtilities::lightFontWithSize(pad ? 22 : 16));
    buttonWeeklyLessonAvailableContinueLater_->setTitleColor(QColor(255, 255, 255, 200));
    buttonWeeklyLessonAvailableContinueLater_->addTarget(this, [this](kit::Control *) { onWeeklyLessonAvailableCompleteLaterTouchUp(); },
                                                         kit::Control::TouchUpInside);
    popup->addSubview(buttonWeeklyLessonAvailableContinueLater_);

    // The loading bar takes the later button's place once the fetch begins; both ends round.
    const double barHeight = pad ? 12 : 8;
    // On a phone the later button spans 214 to 254, so its centre is 234 and the 8-point bar runs
    // from 230 to 238.
    viewProgressBarBackground_ = new kit::View(QRectF(inset, laterFrame.center().y() - barHeight / 2, inner, barHeight));
    viewProgressBarBackground_->setBackgroundColor(QColor(0, 0, 0, 90));
    viewProgressBarBackground_->layer()->setCornerRadius(barHeight / 2);
    viewProgressBarBackground_->setHidden(true);
    popup->addSubview(viewProgressBarBackground_);
    // Starts with no width and grows with the download. As a subview of the bar's background it is
    // hidden and shown together with it.
    viewProgressBarIndicator_ = new kit::View(QRectF(0, 0, 0, barHeight));
    viewProgressBarIndicator_->setBackgroundColor(QColor(48, 191, 88));
    viewProgressBarIndicator_->layer()->setCornerRadius(barHeight / 2);
    viewProgressBarBackground_->addSubview(viewProgressBarIndicator_);
}

// ---- Continue ----

bool PeriodicLessonCompleteViewController::offersWeeklyLesson() const
{
    // The date is checked before anything derives from it: without a valid one there is no Monday
    // and no week key.
    if (periodicLessonType_ != 0 || !periodicLessonDate_.isValid())
        return false;
    // Weekly lessons begin with the first week of 2016.
    if (periodicLessonDate_ < IOUtilities::getFirstDayInWeek(1, 2016))
        return false;
    // The week counts as active only when all seven daily lessons from this Monday on are done, so
    // six of seven bring no offer. The daily lessons are looked up by daily keys, the weekly
    // lesson itself by the week's key.
    const QDateTime monday = weekFirstDay();
    return periodicLessonController_->isWeeklyLessonActiveForDate(monday)
        && !periodicLessonController_->isWeeklyLessonCompletedForDate(KVXUtilities::getWeeklyLessonDateString(monday));
}

void PeriodicLessonCompleteViewController::onContinueTap(kit::Button *)
{
    // The member is set to null as the attempt is handed over. A second tap on Continue can't hand
    // the same attempt over again, and the rating handler stops writing to it.
    sendAttempt(std::exchange(storedAttempt_, nullptr));
    if (!offersWeeklyLesson()) {
        dismissViewController();
        return;
    }
    kit::View *background = viewWeeklyLessonAvailablePopupBackground_;
    kit::View *popup = viewWeeklyLessonAvailablePopup_;
    kit::View::animateWithDuration(kPopupFade, [background, popup] {
        background->setAlpha(1);
        popup->setAlpha(1);
    });
}

void PeriodicLessonCompleteViewController::onWeeklyLessonAvailablePopupWrapperTouchUp() { dismissViewController(); }

void PeriodicLessonCompleteViewController::onWeeklyLessonAvailableCompleteLaterTouchUp() { dismissViewController(); }

// Only the later button makes way for the bar; a tap on the backdrop still leaves. A fetch under
// way is then cancelled when the screen, and with it its controller, is destroyed.
void PeriodicLessonCompleteViewController::onWeeklyLessonAvailableStartTouchUp()
{
    buttonWeeklyLessonAvailableContinueLater_->setHidden(true);
    viewProgressBarBackground_->setHidden(false);
    startWeeklyLesson();
}

void PeriodicLessonCompleteViewController::startWeeklyLesson()
{
    // A second tap on start begins again rather than running two fetches side by side.
    periodicLessonController_->cancel();
    // The cancel has to come first: it sets the old request's flag, and this call makes a new one.
    // The key is the same one offersWeeklyLesson checks for completion. When the lesson is already
    // stored and valid, startPeriodicLessonWithType is called before this call returns.
    periodicLessonController_->getLessonWithType(1, KVXUtilities::getWeeklyLessonDateString(weekFirstDay()));
}

// The progress is a fraction of the bar's width: 0.5 on a bar of 258 points makes the indicator
// 129 wide.
void PeriodicLessonCompleteViewController::updatedLoadingDataWithProgress(float progress)
{
    IOUtilities::set(viewProgressBarIndicator_, progress * viewProgressBarBackground_->bounds().width(), IOUtilities::FrameWidth);
}

// ---- The weekly lesson ----

void PeriodicLessonCompleteViewController::startPeriodicLessonWithType(int type)
{
    // The lesson is already on screen (a start that came twice).
    if (presentedViewController())
        return;
    const QDateTime monday = weekFirstDay();
    ControllerManager &manager = ControllerManager::sharedManager();
    // The attempt is named by the week's key and becomes the running one before the lesson starts.
    std::shared_ptr<LearningUnitLog> log = PeriodicLessonViewController::createPeriodicLessonLog(type, monday);
    // A null log is not saved but is still set as the current one below, so the attempt of the
    // lesson just finished does not stay current.
    if (log)
        log->saveObject();
    manager.setCurrentLearningUnitLog(log);
    // Registered before the lesson is presented over it, so that removeControllers covers this
    // screen too. shared_from_this requires the screen to be owned by a shared_ptr, otherwise it
    // throws.
    manager.addController(shared_from_this());
    // The delegate of this screen is passed on, so the weekly lesson answers to whoever opened the
    // flow. Time counting starts only after the lesson has been presented.
    PeriodicLessonViewController::presentPeriodicLesson(*this, presentedDelegate_, type, monday);
    PeriodicLessonViewController::startPeriodicLessonTimeCounting(type);
}

// ---- Leaving ----

void PeriodicLessonCompleteViewController::dismissViewController()
{
    // When the level-up screen comes up, neither the delegate is told nor the controllers removed
    // here.
    if (presentLevelUpIfReached(kLevelUpSourcePeriodicLesson))
        return;
    if (presentedDelegate_)
        presentedDelegate_->viewWillDismissWithState(1);
    // Last on purpose: the delegate is told while the screens are still registered, and nothing of
    // this screen is used after the controllers go.
    ControllerManager::sharedManager().removeControllers();
}
