/*
 * Runs the language-choice screen and carries the user through a possible intro, the tutorial and
 * a closing page to the home screen. A single counter, screenState_, drives this: onChangeScreen
 * advances it, updateScreenState does the work of the new state, and the presented flows come back
 * through onChangeScreen again. Loading lays out the views, swaps in the language drop-downs and
 * records positions that later animations rely on, so its steps depend on their order. A log-in
 * leaves the sequence and goes straight to the home screen, while a sign-up continues it. Delayed
 * work holds the screen by QPointer and does nothing once the screen is gone.
 */
#include "shell/onboarding/StartChooseLangViewController.h"

#include "home/MainViewController.h"
#include "home/records/LearningUnit.h"
#include "progress/LearningUnitLog.h"
#include "server/ABTestingManager.h"
#include "server/Profile.h"
#include "server/TimeSpentManager.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "server/screens/AccountViewController.h"
#include "shell/AppDelegate.h"
#include "shell/ControllerManager.h"
#include "shell/onboarding/IntroViewController.h"
#include "shell/onboarding/TutorialIntroViewController.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/layers/Layer.h"
#include "kit/services/Analytics.h"

namespace {

// The drop-down numbers used in the callbacks below and when asking the language settings whether
// a drop-down has a selection.
constexpr int kMotherDropdown = 0;
constexpr int kTargetDropdown = 1;
// The analytics numbers of the tutorial screens this screen reports.
constexpr int kChooseLanguageScreen = 0;
constexpr int kLastPageScreen = 6;
// The A/B counter steps of a log-in and a sign-up.
constexpr int kLogInStep = 1;
constexpr int kSignUpStep = 2;
// How far the 3.5-inch phone moves parts of its layout.
constexpr double kPhone4LanguagesRise = 30;
constexpr double kPhone4HeaderDrop = 60;
constexpr double kPhone4PanelDrop = 50;
// The start button waits this far below its place until viewDidAppear clears its transform.
constexpr double kStartButtonDrop = 100;
// Lifts the header before the last page animates; the first step lowers it by the same amount, so
// it ends where the layout put it.
constexpr double kHeaderRise = 20;

using ScreenResources::text;

// Relative to the current frame, so repeated calls add up: each temporary shift needs an opposite
// one later. A null view is ignored.
void moveBy(kit::View *view, double dx, double dy)
{
    if (view)
        view->setFrame(view->frame().translated(dx, dy));
}

// Absolute, unlike moveBy: repeating it with the same top changes nothing. Left edge and size are
// kept.
void setTop(kit::View *view, double top)
{
    if (view)
        view->setFrame(QRectF(QPointF(view->frame().left(), top), view->frame().size()));
}

} // namespace

StartChooseLangViewController::StartChooseLangViewController()
    : continueButtonOffset_(IOUtilitiesGlobals::getValueByDeviceForPhone(10)),
      abTestingManager_(&ABTestingManager::sharedManager()),
      controllerManager_(&ControllerManager::sharedManager()),
      userManager_(&UserManager::sharedManager())
{
}

StartChooseLangViewController::~StartChooseLangViewController() = default;

// The list order is not the order of construction: the second and third items are built first
// because they alone carry the extra "random" key. Word 10224 appears twice, with different quiz
// types.
QList<QVariantMap> StartChooseLangViewController::tutorialIntroItems()
{
    const auto item = [](int wordId, int quizType, bool reversed, const QString &others) {
        return QVariantMap{{QStringLiteral("word_id"), wordId},
                           {QStringLiteral("quiz_type"), quizType},
                           {QStringLiteral("b"), reversed},
                           {QStringLiteral("other_word_list"), others}};
    };
    QVariantMap swipe = item(489, 6, false, QStringLiteral("484"));
    swipe.insert(QStringLiteral("random"), false);
    QVariantMap build = item(10224, 1, true, QStringLiteral(""));
    build.insert(QStringLiteral("random"), false);
    return {item(486, 7, false, QStringLiteral("489,491,484")), swipe, build, item(10224, 3, true, QStringLiteral("10223,4980,4981"))};
}

QList<DifficultyButton *> StartChooseLangViewController::difficultyButtons() const
{
    return {difficultyButtonBeginner_, difficultyButtonIntermediate_, difficultyButtonAdvanced_};
}

// A destroyed view comes out as a null entry instead of being dropped, so positions still match
// lastScreenInfoViews_.
QList<kit::View *> StartChooseLangViewController::lastScreenInfoViews() const
{
    QList<kit::View *> views;
    for (const QPointer<kit::View> &view : lastScreenInfoViews_)
        views << view.data();
    return views;
}

QList<DefaultLabel *> StartChooseLangViewController::lastScreenTextLabels() const
{
    QList<DefaultLabel *> labels;
    for (const QPointer<DefaultLabel> &label : lastScreenTextLabels_)
        labels << label.data();
    return labels;
}

// ---- Load and appearance -----------------------------------------------------------------------

void StartChooseLangViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    // The controller manager is shared and outlives this screen, so a value left by an earlier run
    // is cleared here.
    controllerManager_->setIsTutorialIntroSkipped(false);
    // The first read fixes the mother language from the device when none is stored yet.
    MultiLang::getMotherLanguage();

    // Comes before addLanguageSettings, which copies the placeholder's frame, and before
    // measureMargins, which records the tops. Moved later, the drop-downs would miss the shift and
    // the elements would return to the wrong height after a drop-down closes.
    moveForPhone4();
    KVXUtilities::setContinueButtonStyle(buttonContinue_);
    KVXUtilities::setContinueButtonSize(buttonContinue_);
    updateLabels();
    addLanguageSettings();

    // Taken before setStartingTransforms, while the start button still stands at its resting
    // place.
    measureMargins();
    KVXUtilities::setContinueButtonSize(buttonChooseLanguageComplete_);
    KVXUtilities::setContinueButtonStyle(buttonChooseLanguageComplete_);
    // The stored level and the highlighted button are set as a pair here; afterwards
    // onDifficultyButtonTouchUp keeps them in step.
    selectedDifficultyLevel_ = 0;
    for (DifficultyButton *button : difficultyButtons())
        button->setSelected(button == difficultyButtonBeginner_);

    buttonLogin_->setHidden(userManager_->isUserLoggedInDoviri());
    // Needs the controller made by addLanguageSettings. Without a selected mother language the
    // start button stays disabled until a drop-down closes with an item.
    setStartButtonEnabled(languageSettingsViewController_->dropdownHasSelectedItem(kMotherDropdown));
    setStartingTransforms();
    countFirstRunScreenLoad();
    userManager_->updateInstallationAnalyticsFromTutorialScreen(kChooseLanguageScreen);
    applyFontCollections();
}

void StartChooseLangViewController::moveForPhone4()
{
    if (!IOUtilitiesGlobals::isPhone4())
        return;
    moveBy(viewLanguageSettings_, 0, -kPhone4LanguagesRise);
    moveBy(defaultLabelDifficultyTitle_, 0, -kPhone4LanguagesRise);
    moveBy(viewDifficultyButtonsWrapper_, 0, -kPhone4LanguagesRise);
    moveBy(labelLastScreenHeaderText_, 0, kPhone4HeaderDrop);
    // The label's superview is moved, not the label, so the whole panel around the text shifts.
    for (const QPointer<DefaultLabel> &label : std::as_const(lastScreenTextLabels_))
        if (label)
            moveBy(label->superview(), 0, kPhone4PanelDrop);
}

// Replaces the placeholder view with the view of a child controller. The placeholder supplies the
// frame, and from then on viewLanguageSettings_ refers to the child's view.
void StartChooseLangViewController::addLanguageSettings()
{
    auto languages = std::make_shared<LanguageSettingsViewController>(this);
    languages->setDelegate(this);
    languages->setAutoselectTargetLanguage(true);
    languages->setDisabledTargetLanguage(true);
    languageSettingsViewController_ = languages;
    kit::View *placeholder = viewLanguageSettings_;
    // The controller becomes a child before its view is inserted and is told of its new parent
    // once the view is in place.
    addChildViewController(languages);
    languages->view()->setFrame(placeholder->frame());
    // Below the start button in the stacking order, so the drop-downs do not cover it; the
    // difficulty buttons are brought to the front further down for the same effect.
    viewChooseLanguage_->insertSubviewBelow(languages->view(), buttonChooseLanguageComplete_);
    placeholder->removeFromSuperview();
    // Deletion waits for the event loop, so the view is not destroyed in the middle of this
    // set-up.
    placeholder->deleteLater();
    viewLanguageSettings_ = languages->view();
    languages->didMoveToParentViewController(this);
    viewChooseLanguage_->bringSubviewToFront(viewDifficultyButtonsWrapper_);
}

// Each margin runs from the bottom of the view to the element's top edge, not to its bottom edge.
// In a view 667 high, a top of 500 is stored as 167, and moveElementsBelowDropdowns gets 667 - 167
// = 500 back.
void StartChooseLangViewController::measureMargins()
{
    const double height = view()->bounds().height();
    difficultyTitleBottomMargin_ = height - defaultLabelDifficultyTitle_->frame().top();
    difficultyButtonsBottomMargin_ = height - viewDifficultyButtonsWrapper_->frame().top();
    chooseLanguageCompleteButtonBottomMargin_ = height - buttonChooseLanguageComplete_->frame().top();
    loginButtonBottomMargin_ = height - buttonLogin_->frame().top();
}

void StartChooseLangViewController::setStartingTransforms()
{
    // Two view widths to the right: 750 in a view 375 wide, so the panel starts well outside it.
    // These are transforms, so clearing them is enough to bring the views home.
    viewChooseLanguage_->setTransform(QTransform::fromTranslate(2 * view()->bounds().width(), 0));
    buttonChooseLanguageComplete_->setTransform(QTransform::fromTranslate(0, kStartButtonDrop));
    imageLogo_->setTransform(QTransform::fromTranslate(0, IOUtilitiesGlobals::getValueByDeviceForPad(330, 156, 92)));
}

void StartChooseLangViewController::countFirstRunScreenLoad()
{
    // The test is whether a value exists, not whether it is true: a stored false is also a drawn
    // group and must survive later loads.
    UserDefaultsManager &defaults = UserDefaultsManager::sharedManager();
    // The onboarding's A/B group is drawn once per installation.
    if (!defaults.existsUserDefault(UserDefaultsManager::ABGroup))
        defaults.setBool(Util::getRandomNumberBelow(2) == 1, UserDefaultsManager::ABGroup);
    // Counts every load of this screen, including those after the group has been drawn.
    defaults.incrementIntegerForUserDefault(UserDefaultsManager::FirstScreenLoads);
}

void StartChooseLangViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    // The logo, then the start button, then the choice panel settle into place.
    const auto settle = [](kit::View *view) {
        // The step runs later, so it holds the view by QPointer and skips one that has been
        // destroyed. Appearing again only sets the identity transform once more.
        return [view = QPointer<kit::View>(view)] {
            if (view)
                view->setTransform(QTransform());
        };
    };
    IOUtilities::animateInTurn(kAppearStepDuration, {settle(imageLogo_), settle(buttonChooseLanguageComplete_), settle(viewChooseLanguage_)});
}

// Runs at load and again when the mother-language drop-down closes, so any text that depends on
// the language has to be set here.
void StartChooseLangViewController::updateLabels()
{
    defaultLabelDifficultyTitle_->setText(QStringLiteral("%1:").arg(text("SETTING_DIFFICULTY")));
    defaultLabelDifficultyTitle_->updateRTL();
    buttonLogin_->setTitle(QStringLiteral("%1 / %2").arg(text("LOGIN_POPUP_LOGIN"), text("ACCOUNT_SIGNUP")));
    // Both control states get the title; otherwise a disabled start button could keep the text of
    // the previous language.
    buttonChooseLanguageComplete_->setTitle(text("INTRO_START"), kit::Control::Normal);
    buttonChooseLanguageComplete_->setTitle(text("INTRO_START"), kit::Control::Disabled);
    labelLastScreenHeaderText_->setText(text("INTRO_LAST_SCREEN_TITLE"));
    for (int index = 0; index < lastScreenTextLabels_.size(); ++index) {
        // "INTRO_LAST_SCREEN_1" to "INTRO_LAST_SCREEN_4".
        const QString key = QStringLiteral("INTRO_LAST_SCREEN_%1").arg(index + 1);
        lastScreenTextLabels_[index]->setText(MultiLang::localizedStringForKey(key));
    }
    buttonContinue_->setTitle(text("MAINLESSON_UI_CONTINUE"));
}

// ---- The drop-downs ------------------------------------------------------------------------------

void StartChooseLangViewController::willOpenDropdown(int) { moveElementsBelowDropdowns(true); }

void StartChooseLangViewController::willCloseDropdown(int dropdown)
{
    // The texts change before the elements come back, so they return in the new language.
    if (dropdown == kMotherDropdown) {
        // Done for the mother drop-down alone; closing the target drop-down just brings the
        // elements back.
        updateLabels();
        for (DifficultyButton *button : difficultyButtons())
            button->updateView();
    }
    moveElementsBelowDropdowns(false);
}

// Closing without an item leaves the button as it was: this method can enable it but does not
// disable it.
void StartChooseLangViewController::didCloseDropdown(int dropdown, bool hasItem)
{
    if ((dropdown == kMotherDropdown || dropdown == kTargetDropdown) && hasItem)
        setStartButtonEnabled(true);
}

void StartChooseLangViewController::moveElementsBelowDropdowns(bool away)
{
    // Each element's top is the screen's height less its margin; away, the screen's height.
    const double height = view()->bounds().height();
    const std::pair<QPointer<kit::View>, double> elements[] = {
        {defaultLabelDifficultyTitle_.data(), difficultyTitleBottomMargin_},
        {viewDifficultyButtonsWrapper_.data(), difficultyButtonsBottomMargin_},
        {buttonChooseLanguageComplete_.data(), chooseLanguageCompleteButtonBottomMargin_},
        {buttonLogin_.data(), loginButtonBottomMargin_}};
    // The tops are worked out before the animation and copied into its block, which therefore
    // needs nothing from this object. With a height of 667 and a margin of 167, an element goes to
    // 667 when away and to 500 when back.
    std::vector<std::pair<QPointer<kit::View>, double>> tops;
    for (const auto &[element, margin] : elements)
        tops.emplace_back(element, away ? height : height - margin);
    kit::View::animateWithDuration(kDropdownMoveDuration, [tops] {
        for (const auto &[element, top] : tops)
            setTop(element, top);
    });
}

void StartChooseLangViewController::setStartButtonEnabled(bool enabled)
{
    buttonChooseLanguageComplete_->setEnabled(enabled);
    buttonChooseLanguageComplete_->setAlpha(enabled ? 1.0 : 0.1);
}

// ---- Difficulty, log-in and sign-up --------------------------------------------------------------

void StartChooseLangViewController::onDifficultyButtonTouchUp(DifficultyButton *sender)
{
    for (DifficultyButton *button : difficultyButtons())
        button->setSelected(button == sender);
    // The level is held here until setUpProfileAndGuest writes it to the profile, so it can change
    // freely before the start button is used.
    selectedDifficultyLevel_ = sender->difficultyLevel();
}

void StartChooseLangViewController::onLoginButtonTap() { connectInDoviri(); }

void StartChooseLangViewController::connectInDoviri()
{
    // Both buttons are blocked while the request runs, so that neither a second log-in nor the
    // start of the onboarding can overlap with it.
    buttonLogin_->setEnabled(false);
    KVXUtilities::setEnabled(buttonChooseLanguageComplete_, false, false);
    const QPointer<StartChooseLangViewController> self(this);
    // Shared by the failure block and the offline path. A successful log-in does not call it,
    // because the screen is then on its way to the home screen.
    const auto enableButtons = [self] {
        if (!self)
            return;
        self->buttonLogin_->setEnabled(true);
        KVXUtilities::setEnabled(self->buttonChooseLanguageComplete_, true, false);
    };
    // Offline the user manager shows its no-connection alert and calls neither block: the buttons
    // come back at once, or they would stay disabled for good.
    const bool online = Util::isInternetConnectionActive();
    userManager_->logInWithSharedWebCredentialsFromViewController(
        this,
        [self] {
            if (self)
                self->didLogIn();
        },
        [self, enableButtons](const QString &, const std::optional<RequestError> &) {
            // Whatever the message or error, a failure leads to the account screen, where the user
            // can continue by hand.
            if (!self)
                return;
            self->showAccountViewController();
            enableButtons();
        });
    if (!online)
        enableButtons();
}

void StartChooseLangViewController::showAccountViewController() { AccountViewController::presentOver(this, this, false); }

// Leaves screenState_ alone: a user who logs in gets no intro, tutorial or last page.
void StartChooseLangViewController::didLogIn()
{
    userManager_->sendABCounterForStep(kLogInStep);
    showMainViewController();
}

// From the choice screen this has the same effect as the start button, so a new account still goes
// through the onboarding.
void StartChooseLangViewController::didSignUp()
{
    userManager_->sendABCounterForStep(kSignUpStep);
    onChangeScreen();
}

// A dismissal by itself moves nothing here; advancing takes a call to onChangeScreen.
void StartChooseLangViewController::viewWillDismissWithState(qint32) {}

// ---- Screen states -------------------------------------------------------------------------------
//
// | from | trigger                                    | work                                  | to |
// | 0    | the start button, a sign-up                | profile and guest, estimates, actions | 1  |
// | 1    | the intro hands back                       | none                                  | 2  |
// | 2    | the lesson flow unwinds after the tutorial | none                                  | 3  |
// | 3    | any further call                           | none                                  | 4  |
// | 4+   | any call                                   | none, the state stays                 |    |

void StartChooseLangViewController::onChangeScreen()
{
    switch (screenState_) {
    case ChooseLanguage:
        // Set before the work below, so a call arriving during the set-up would advance from Intro
        // instead of creating the profile a second time.
        screenState_ = Intro;
        setUpProfileAndGuest();
        TimeSpentManager::addDefaultTimeSpentEstimates();
        Util::updateApplicationShortcutItems();
        break;
    case Intro:
    case Tutorial:
    case LastScreen:
        // Relies on the enum values being consecutive. From LastScreen the result is 4, for which
        // updateScreenState has no case, and the next call ends in the default branch.
        ++screenState_;
        break;
    default:
        return;
    }
    updateScreenState();
}

// An empty user gets a new profile and, unless already uploaded, a guest account. An existing user
// gets only the chosen difficulty, and nothing is saved when there is no current profile.
void StartChooseLangViewController::setUpProfileAndGuest()
{
    const int mother = int(languageSettingsViewController_->selectedMotherLanguage());
    const int target = int(languageSettingsViewController_->selectedTargetLanguage());
    if (User::isEmpty()) {
        // The profile takes the target language and the difficulty; the mother language is passed
        // on only with the guest.
        userManager_->createProfileWithTargetLanguage(target, selectedDifficultyLevel_);
        // Fire and forget: the user manager deals with the reply and with a failure.
        if (!userManager_->isUserUploaded())
            userManager_->createGuestUserWithMotherLanguage(mother, target);
    } else if (Profile *profile = userManager_->currentProfile()) {
        profile->setDifficultyLevel(selectedDifficultyLevel_);
        profile->saveObject();
    }
}

void StartChooseLangViewController::updateScreenState()
{
    switch (screenState_) {
    case Intro:
        showIntroOrSkipIt();
        break;
    case Tutorial:
        presentTutorial();
        break;
    case LastScreen:
        showLastScreen();
        break;
    default:
        break;
    }
}

void StartChooseLangViewController::showIntroOrSkipIt()
{
    viewChooseLanguage_->setHidden(true);
    buttonLogin_->setHidden(true);
    // The intro needs its own test active and the gift test inactive. If both are active, the
    // result is false and the tutorial follows directly.
    const bool introVariant = abTestingManager_->isActiveABTestWithId(kIntroABTest) && !abTestingManager_->isActiveABTestWithId(kIntroGiftABTest);
    // Stored for the negative result too, so an earlier true does not linger in the shared
    // manager.
    controllerManager_->setIsIntroABTestActive(introVariant);
    if (!introVariant) {
        // Stands in for the step the intro would make on handing back. Both routes therefore reach
        // the tutorial in state 2, and the next onChangeScreen leads to the last page.
        screenState_ = Tutorial;
        updateScreenState();
        return;
    }
    controllerManager_->setIsIntro(true);
    presentWhenFree(std::make_shared<IntroViewController>(view()->bounds()), kIntroTransitionDuration);
}

void StartChooseLangViewController::presentTutorial()
{
    viewChooseLanguage_->setHidden(true);
    buttonLogin_->setHidden(true);
    // The tutorial controller is created without arguments; its items, the flag and the log are
    // placed in the shared manager before it is presented.
    controllerManager_->setTutorialIntroItems(tutorialIntroItems());
    controllerManager_->setIsTutorialIntro(true);

    LearningUnit unit = LearningUnit::unit();
    unit.setType(LearningUnit::Lesson);
    unit.setUnitText(QStringLiteral("tutorial"));
    const std::shared_ptr<LearningUnitLog> log = userManager_->createLogWithLearningUnit(&unit);
    // Only an existing log is saved, but the manager receives the result either way, so a null
    // replaces the log of an earlier unit.
    if (log)
        log->saveObject();
    controllerManager_->setCurrentLearningUnitLog(log);

    auto tutorial = std::make_shared<TutorialIntroViewController>();
    tutorial->setPresentedViewControllerDelegate(this);
    // shared_from_this requires this screen to be owned by a shared_ptr already; otherwise it
    // throws.
    controllerManager_->setRootViewController(shared_from_this());
    presentWhenFree(tutorial, 0);
}

void StartChooseLangViewController::showLastScreen()
{
    viewChooseLanguage_->setHidden(true);
    buttonLogin_->setHidden(true);
    viewLastScreen_->setHidden(false);
    labelLastScreenHeaderText_->updateRTL();
    // Has to precede the shifts below, which start from the laid-out positions.
    layoutLastScreenPanels();

    // Each panel starts half a view to the left, 187.5 in a view 375 wide, and its step in
    // lastScreenSteps adds the same half back. All shifts here are relative, so this method and
    // the steps belong together, once each.
    const double halfWidth = view()->bounds().width() / 2;
    imageLogo_->setAlpha(0);
    labelLastScreenHeaderText_->setAlpha(0);
    moveBy(labelLastScreenHeaderText_, 0, -kHeaderRise);
    for (kit::View *panel : lastScreenInfoViews()) {
        panel->setAlpha(0);
        moveBy(panel, -halfWidth, 0);
    }
    buttonContinue_->setAlpha(0);
    moveBy(buttonContinue_, 0, continueButtonOffset_);

    const QPointer<StartChooseLangViewController> self(this);
    // The other elements stay transparent until the logo's fade ends and this block starts them.
    IOUtilities::fadeInWithDuration(imageLogo_, kLastScreenFadeDuration, [self](bool) {
        if (self)
            self->startLastScreenAnimationsWithCompletion({});
    });
}

// Reports the last page, waits one step duration and then plays the steps. The completion goes to
// the animation sequence; showLastScreen passes an empty one.
void StartChooseLangViewController::startLastScreenAnimationsWithCompletion(std::function<void()> completion)
{
    userManager_->updateInstallationAnalyticsFromTutorialScreen(kLastPageScreen);
    const QPointer<StartChooseLangViewController> self(this);
    kit::after(
        kLastScreenStepDuration,
        [self, completion] {
            if (self)
                IOUtilities::animateInTurn(kLastScreenStepDuration, self->lastScreenSteps(), completion);
        },
        this);
}

QList<IOUtilities::Animations> StartChooseLangViewController::lastScreenSteps()
{
    // The header, the four panels, the continue button.
    const QPointer<StartChooseLangViewController> self(this);
    QList<IOUtilities::Animations> steps{[self] {
        if (!self)
            return;
        self->labelLastScreenHeaderText_->setAlpha(1);
        moveBy(self->labelLastScreenHeaderText_, 0, kHeaderRise);
    }};
    // One step per panel, so four panels give 1 + 4 + 1 = 6 steps. The index is copied into the
    // step and the panel looked up when it runs, so a panel destroyed meanwhile is skipped without
    // upsetting the others.
    for (int panel = 0; panel < lastScreenInfoViews_.size(); ++panel)
        steps << [self, panel] {
            if (!self || !self->lastScreenInfoViews_[panel])
                return;
            self->lastScreenInfoViews_[panel]->setAlpha(1);
            moveBy(self->lastScreenInfoViews_[panel], self->view()->bounds().width() / 2, 0);
        };
    steps << [self] {
        if (!self)
            return;
        self->buttonContinue_->setAlpha(1);
        // Takes back the downward shift made in showLastScreen, using the same member so that the
        // two cancel out.
        moveBy(self->buttonContinue_, 0, -self->continueButtonOffset_);
    };
    return steps;
}

// ---- The handover --------------------------------------------------------------------------------

void StartChooseLangViewController::onContinueTap(kit::Button *sender)
{
    kit::Analytics::shared().logEvent(QStringLiteral("Launch: Skip"));
    IOUtilities::showActivityIndicatorInsteadOfTitle(sender);
    // One handover: a second tap while the home screen comes would present it twice.
    sender->setUserInteractionEnabled(false);
    showMainViewController();
}

// The common exit for a log-in and for the continue button. The app gets the home controller at
// once, while the visible handover waits for running transitions.
void StartChooseLangViewController::showMainViewController()
{
    const auto home = std::make_shared<MainViewController>();
    if (AppDelegate *app = AppDelegate::shared())
        app->setMainViewController(home);
    // Set before the handover and on both routes, so logging in also counts as having completed
    // the tutorial.
    Util::setTutorialCompleted(true);
    const QPointer<StartChooseLangViewController> self(this);
    kit::ViewController::afterTransitions(
        [self, home] {
            // The block owns a share of the home controller, which keeps it alive during the wait;
            // this screen is held weakly.
            if (self)
                HomeScreen::handOver(*self, home, kHomeTransitionDuration);
        },
        this);
}

// Waits for running transitions, since a presentation may be requested while another screen is
// still coming or going. The block keeps the controller alive until then.
void StartChooseLangViewController::presentWhenFree(const kit::ViewController::Ptr &controller, double fadeDuration, Completion completion)
{
    const QPointer<StartChooseLangViewController> self(this);
    kit::ViewController::afterTransitions(
        [self, controller, fadeDuration, completion] {
            if (!self)
                return;
            // A positive duration fades the key window and presents without the controller's own
            // animation, so the two do not run together. Zero, as for the tutorial, means no fade
            // and a normal animated presentation; a negative value would give neither.
            if (fadeDuration > 0)
                IOUtilities::addKeyWindowFadeTransition(fadeDuration);
            self->presentViewController(controller, fadeDuration == 0, completion);
        },
        this);
}
