/*
 * Shows the panel that closes a lost attempt and lets the learner replay or leave. showOver copies
 * the identity of the current learning unit log into a fresh one and then asks for the view;
 * loading that view marks the old log failed, sends it and empties the manager's slot, so the copy
 * has to come first. The panel starts at zero scale and viewDidAppear grows it. Redo puts the held
 * log into the emptied slot and restarts time counting, while the menu choice stops the counting
 * and closes what lies underneath.
 */
#include "lesson/LessonFailViewController.h"

#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "lesson/MainLessonViewController.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/services/Analytics.h"
#include "kit/text/Label.h"

namespace {

// Time counting's screen sources of a redo under a periodic lesson.
constexpr int kSourceDailyLesson = 2;
constexpr int kSourceWeeklyLesson = 3;
// The panel's pop: in, then the two short steps.
constexpr double kPopIn = 0.3;
constexpr double kPopStep = 0.1;

} // namespace

std::shared_ptr<LessonFailViewController> LessonFailViewController::showOver(kit::ViewController &screen, int categoryId, int lessonId)
{
    auto fail = std::make_shared<LessonFailViewController>();
    if (const std::shared_ptr<LearningUnitLog> failed = ControllerManager::sharedManager().currentLearningUnitLog()) {
        auto next = std::make_shared<LearningUnitLog>();
        next->setTargetLanguage(failed->targetLanguage());
        next->setUnitType(failed->unitType());
        next->setUnitId(failed->unitId());
        next->setDifficultyLevel(failed->difficultyLevel());
        // Stored only when a redo starts it: an attempt nobody played is neither kept nor sent.
        fail->setLearningUnitLog(next);
    }
    // Set before the view is requested below; onRedoClick reads the category back for time
    // counting.
    fail->setCategoryLessonId(categoryId, lessonId, false);
    // Both button handlers find the screen to restart or dismiss through parentViewController(),
    // so they depend on this link.
    screen.addChildViewController(fail);
    screen.view()->addSubview(fail->view());
    fail->didMoveToParentViewController(&screen);
    return fail;
}

void LessonFailViewController::loadView()
{
    SuperViewController::loadView();
    const QSizeF screen = kit::Device::screenSize();
    kit::View *root = view();
    root->setFrame(QRectF(QPointF(0, 0), screen));
    root->setBackgroundColor(QColor(0, 0, 0, 160));

    // The panel: the title over the two choices, redo first.
    const bool pad = IOUtilitiesGlobals::isPad();
    const double width = pad ? 420 : 280;
    const double margin = pad ? 30 : 20;
    const double titleHeight = pad ? 90 : 64;
    const double buttonHeight = pad ? 64 : 46;
    const double gap = pad ? 16 : 12;
    // On a phone this is 20 + 64 + 12 + 2 * 46 + 12 + 20 = 220, on a pad 310. A third choice would
    // need another button height and gap here.
    const double height = margin + titleHeight + gap + 2 * buttonHeight + gap + margin;
    endGameView_ = new kit::View(QRectF((screen.width() - width) / 2, (screen.height() - height) / 2, width, height));
    endGameView_->setBackgroundColor(QColor(33, 43, 54, 235));
    root->addSubview(endGameView_);

    labelTitle_ = new kit::Label(QRectF(margin, margin, width - 2 * margin, titleHeight));
    labelTitle_->setTextColor(Qt::white);
    labelTitle_->setTextAlignment(kit::TextAlignment::Center);
    labelTitle_->setNumberOfLines(2);
    labelTitle_->setFont(KVXUtilities::regularFontWithSize(pad ? 30 : 22));
    endGameView_->addSubview(labelTitle_);

    // Builds one button row and fills the label passed in by reference. It captures loadView's
    // locals by reference, so it must not outlive this call.
    auto choice = [&](double y, const QColor &colour, QPointer<kit::Label> &label) {
        kit::Button *button = kit::Button::withType(kit::Button::Type::Custom);
        button->setFrame(QRectF(margin, y, width - 2 * margin, buttonHeight));
        button->setBackgroundColor(colour);
        button->layer()->setCornerRadius(buttonHeight / 2);
        label = new kit::Label(button->bounds());
        label->setTextColor(Qt::white);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setFont(KVXUtilities::regularFontWithSize(pad ? 24 : 18));
        // The label covers the whole button, so it has to let touches through for the button to
        // get the tap.
        label->setUserInteractionEnabled(false);
        button->addSubview(label);
        endGameView_->addSubview(button);
        return button;
    };
    // On a phone redo starts at 20 + 64 + 12 = 96 and the menu button at 96 + 46 + 12 = 154; that
    // one ends at 200, which leaves the margin of 20 below.
    const double first = margin + titleHeight + gap;
    buttonRedo_ = choice(first, QColor(1, 169, 176), labelRedo_);
    buttonMenu_ = choice(first + buttonHeight + gap, QColor(255, 255, 255, 40), labelMenu_);
    buttonRedo_->addTarget(this, [this](kit::Control *) { onRedoClick(buttonRedo_); }, kit::Control::TouchUpInside);
    buttonMenu_->addTarget(this, [this](kit::Control *) { onMenuClick(buttonMenu_); }, kit::Control::TouchUpInside);
    // A label added to the panel must join this list too, or viewDidLoad leaves it in the regular
    // font.
    labelsFontLight_ = {labelTitle_.data(), labelRedo_.data(), labelMenu_.data()};
}

void LessonFailViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    view()->setTag(kRootTag);
    view()->setFrame(QRectF(QPointF(0, 0), kit::Device::screenSize()));
    ControllerManager &manager = ControllerManager::sharedManager();

    IOUtilities::setRoundedWithRadius(endGameView_, IOUtilitiesGlobals::isPad() ? 8 : 4);
    // Zero scale keeps the panel invisible until viewDidAppear animates it to the identity
    // transform.
    endGameView_->setTransform(QTransform::fromScale(0, 0));
    labelTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("HEARTS_REFILL_OUT_OF_HEARTS")));
    labelMenu_->setText(MultiLang::localizedStringForKey(QStringLiteral("HEARTS_REFILL_END_GAME")));
    labelRedo_->setText(MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_REDO")));

    // The marks are set before saving and sending, so the stored and the sent log both count as
    // failed and finished.
    if (const std::shared_ptr<LearningUnitLog> failed = manager.currentLearningUnitLog()) {
        failed->setFailed(true);
        failed->setFinished(true);
        failed->saveObject();
        UserManager::sharedManager().sendLearningUnitLog(failed);
    }
    // From here until a redo there is no current log; onRedoClick fills the slot with the held
    // one.
    manager.setCurrentLearningUnitLog(nullptr);
    for (kit::Label *label : std::as_const(labelsFontLight_))
        label->setFont(KVXUtilities::lightFontWithSize(label->font().pointSizeF()));
}

void LessonFailViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    AudioMng::sharedInstance().playSoundEffect(QStringLiteral("end_game_lose.mp3"));
    // The panel pops in: to full size, a little back, and settles.
    QPointer<kit::View> panel(endGameView_);
    const kit::AnimationOptions linear = kit::AnimationOption::CurveLinear;
    // The whole pop takes 0.3 + 0.1 + 0.1 = 0.5 seconds. Each later step starts in the completion
    // of the one before and checks the guarded pointer, because the panel may be gone by then.
    kit::View::animateWithDuration(kPopIn, 0, linear, [panel] { panel->setTransform(QTransform()); }, [panel, linear](bool) {
        if (!panel)
            return;
        kit::View::animateWithDuration(kPopStep, 0, linear, [panel] { panel->setTransform(QTransform::fromScale(0.8, 0.8)); },
                                       [panel, linear](bool) {
                                           if (panel)
                                               kit::View::animateWithDuration(kPopStep, 0, linear,
                                                                              [panel] { panel->setTransform(QTransform()); });
                                       });
    });
}

void LessonFailViewController::onRedoClick(kit::Button * /*sender*/)
{
    // Restarting may take this screen off its parent; what follows must not need it.
    const std::shared_ptr<LearningUnitLog> log = learningUnitLog_;
    const int category = getCategoryId();
    int source = 0;
    ControllerManager &manager = ControllerManager::sharedManager();
    if (auto *lesson = qobject_cast<MainLessonViewController *>(parentViewController())) {
        // Type 1 counts as the weekly lesson, any other periodic type as the daily one; outside a
        // periodic lesson the source stays 0.
        if (manager.isPeriodicLesson())
            source = manager.periodicLessonType() == 1 ? kSourceWeeklyLesson : kSourceDailyLesson;
        lesson->restartLesson();
    } else if (const std::function<void()> handler = redoHandler_) {
        // The handler was copied into a local and the source is read before the call, so neither
        // depends on this controller surviving the restart.
        source = screenSource_;
        handler();
    }
    // A log that is already stored is not written again, and without a current log at showOver
    // there is none to store.
    if (log && !log->isSaved())
        log->saveObject();
    // Set after the restart, so the held log ends up current whatever the restart did to the slot.
    manager.setCurrentLearningUnitLog(log);
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    // Category and source go in before start(), so the new counting begins with the values of this
    // redo.
    time.setCategoryId(category);
    time.setScreenSource(source);
    time.start();
}

void LessonFailViewController::onMenuClick(kit::Button * /*sender*/)
{
    kit::Analytics::shared().logEvent(QStringLiteral("LessonFail: End Game"));
    TimeSpentManager::sharedTimeSpentManager().stop();
    // A speaking page that gave up on the microphone did so for this lesson only.
    ControllerManager::sharedManager().enableMic();
    if (qobject_cast<MainLessonViewController *>(parentViewController())) {
        ControllerManager::sharedManager().removeControllers();
        return;
    }
    // Another parent (the vocabulary quiz) is dismissed by the screen that presented it.
    kit::ViewController *parent = parentViewController();
    // Does nothing for a parent that was not presented, and a second tap during the dismissal does
    // not ask for another one.
    if (parent && parent->presentingViewController() && !parent->isBeingDismissed())
        parent->presentingViewController()->dismissViewController(true);
}
