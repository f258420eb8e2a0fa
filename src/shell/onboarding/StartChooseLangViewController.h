#pragma once

#include "server/screens/AccountViewControllerDelegate.h"
#include "settings/DifficultyButton.h"
#include "settings/LanguageSettingsViewController.h"
#include "shell/ChangesScreen.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

class ABTestingManager;
class ControllerManager;
class UserManager;

// The first-run screen: the window's root for a new learner (at the first start and after every
// sign-out) for the whole onboarding. The learner chooses the mother language and a difficulty,
// or logs in; the screen then makes the profile and the guest user, presents the intro (when its
// A/B variant is on) and the tutorial lesson over itself, shows a last screen of four statements
// and hands over to the home screen. Laid out in code per device
// (StartChooseLangViewControllerLayout.cpp). Main thread only.
class StartChooseLangViewController : public kit::ViewController,
                                      public ChangesScreen,
                                      public LanguageSettingsDelegate,
                                      public AccountViewControllerDelegate,
                                      public PresentedViewControllerDelegate
{
    Q_OBJECT
public:
    // Where the onboarding stands; values above Finished change nothing on screen.
    enum ScreenState : int { ChooseLanguage = 0, Intro = 1, Tutorial = 2, LastScreen = 3, Finished = 4 };

    // The drop-down choreography and the last screen's timings.
    static constexpr double kDropdownMoveDuration = 0.2;
    static constexpr double kAppearStepDuration = 0.3;
    static constexpr double kLastScreenFadeDuration = 0.6;
    static constexpr double kLastScreenStepDuration = 0.6;
    static constexpr double kIntroTransitionDuration = 0.6;
    static constexpr double kHomeTransitionDuration = 0.4;

    // The A/B tests that decide the intro variant: on when the first is active and the second not.
    static constexpr int kIntroABTest = 8;
    static constexpr int kIntroGiftABTest = 23;

    StartChooseLangViewController();
    ~StartChooseLangViewController() override;

    // The scripted quiz items of the tutorial's four exercise pages, in page order.
    static QList<QVariantMap> tutorialIntroItems();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // --- State.
    int screenState() const { return screenState_; }
    // 0 until a difficulty button is touched, then that button's level.
    int selectedDifficultyLevel() const { return selectedDifficultyLevel_; }
    double difficultyTitleBottomMargin() const { return difficultyTitleBottomMargin_; }
    double difficultyButtonsBottomMargin() const { return difficultyButtonsBottomMargin_; }
    double chooseLanguageCompleteButtonBottomMargin() const { return chooseLanguageCompleteButtonBottomMargin_; }
    double loginButtonBottomMargin() const { return loginButtonBottomMargin_; }
    // 10 on phones, 20 on a pad.
    double continueButtonOffset() const { return continueButtonOffset_; }

    // --- Actions.
    // Advances the state (see the table in the .cpp) and builds the new state's view.
    void onChangeScreen() override;
    void onDifficultyButtonTouchUp(DifficultyButton *sender);
    void onLoginButtonTap();
    void onContinueTap(kit::Button *sender);

    void updateLabels();
    // A log-in with a credential saved for the app's web domain.
    void connectInDoviri();
    void showAccountViewController();
    void updateScreenState();
    // The last screen's entrance; `completion` (may be empty) runs after its last step.
    void startLastScreenAnimationsWithCompletion(std::function<void()> completion);
    // The handover: the home screen becomes the window's root.
    void showMainViewController();

    // LanguageSettingsDelegate
    void willOpenDropdown(int dropdown) override;
    void willCloseDropdown(int dropdown) override;
    void didCloseDropdown(int dropdown, bool hasItem) override;
    // AccountViewControllerDelegate
    void didLogIn() override;
    void didSignUp() override;
    // PresentedViewControllerDelegate: nothing to do here.
    void viewWillDismissWithState(qint32 state) override;

    // --- Views (tests and screenshots).
    kit::ImageView *imageLogo() const { return imageLogo_; }
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    kit::View *viewChooseLanguage() const { return viewChooseLanguage_; }
    kit::View *viewLanguageSettings() const { return viewLanguageSettings_; }
    kit::Button *buttonChooseLanguageComplete() const { return buttonChooseLanguageComplete_; }
    kit::View *viewDifficultyButtonsWrapper() const { return viewDifficultyButtonsWrapper_; }
    DifficultyButton *difficultyButtonBeginner() const { return difficultyButtonBeginner_; }
    DifficultyButton *difficultyButtonIntermediate() const { return difficultyButtonIntermediate_; }
    DifficultyButton *difficultyButtonAdvanced() const { return difficultyButtonAdvanced_; }
    QList<DifficultyButton *> difficultyButtons() const;
    DefaultLabel *defaultLabelDifficultyTitle() const { return defaultLabelDifficultyTitle_; }
    kit::Button *buttonLogin() const { return buttonLogin_; }
    kit::View *viewLastScreen() const { return viewLastScreen_; }
    DefaultLabel *labelLastScreenHeaderText() const { return labelLastScreenHeaderText_; }
    QList<kit::View *> lastScreenInfoViews() const;
    QList<DefaultLabel *> lastScreenTextLabels() const;
    kit::Button *buttonContinue() const { return buttonContinue_; }
    LanguageSettingsViewController *languageSettingsViewController() const { return languageSettingsViewController_.get(); }

private:
    // StartChooseLangViewControllerLayout.cpp: the views per device, as the nib of a phone, a
    // 3.5-inch phone or a pad would place them.
    void loadLayout();
    void loadChoicePanel();
    void loadDifficultyBlock(double top);
    void loadLastScreen();
    // The icon of each last-screen panel on the reading side of the mother language.
    void layoutLastScreenPanels();
    void applyFontCollections();

    // Load steps.
    void moveForPhone4();
    void addLanguageSettings();
    void measureMargins();
    void setStartingTransforms();
    void countFirstRunScreenLoad();

    // The four elements below the drop-downs down by their margins (`away`) or back, over 0.2 s.
    void moveElementsBelowDropdowns(bool away);
    void setStartButtonEnabled(bool enabled);
    // Leaving the choice: the profile of the chosen target language and, for a new learner, the
    // guest user.
    void setUpProfileAndGuest();
    void showIntroOrSkipIt();
    void presentTutorial();
    void showLastScreen();
    // The last screen's entrance, a 0.6 s step each: the header, the four panels, the continue
    // button.
    QList<IOUtilities::Animations> lastScreenSteps();
    // Presents once no screen transition runs (the intro or the account screen may still be
    // closing when they hand over): with a window fade of that length and no animation of its
    // own, or animated when the length is 0.
    void presentWhenFree(const kit::ViewController::Ptr &controller, double fadeDuration, Completion completion = {});

    int screenState_ = ChooseLanguage;
    int selectedDifficultyLevel_ = 0;
    double difficultyTitleBottomMargin_ = 0;
    double difficultyButtonsBottomMargin_ = 0;
    double chooseLanguageCompleteButtonBottomMargin_ = 0;
    double loginButtonBottomMargin_ = 0;
    double continueButtonOffset_ = 10;

    ABTestingManager *abTestingManager_ = nullptr;
    ControllerManager *controllerManager_ = nullptr;
    UserManager *userManager_ = nullptr;
    std::shared_ptr<LanguageSettingsViewController> languageSettingsViewController_;

    QPointer<kit::ImageView> imageLogo_;
    QPointer<kit::ImageView> imageViewBackground_;
    QPointer<kit::View> viewChooseLanguage_;
    QPointer<kit::View> viewLanguageSettings_;
    QPointer<kit::Button> buttonChooseLanguageComplete_;
    QPointer<kit::View> viewDifficultyButtonsWrapper_;
    QPointer<DifficultyButton> difficultyButtonBeginner_;
    QPointer<DifficultyButton> difficultyButtonIntermediate_;
    QPointer<DifficultyButton> difficultyButtonAdvanced_;
    QPointer<DefaultLabel> defaultLabelDifficultyTitle_;
    QPointer<kit::Button> buttonLogin_;
    QPointer<kit::View> viewLastScreen_;
    QPointer<DefaultLabel> labelLastScreenHeaderText_;
    QList<QPointer<kit::View>> lastScreenInfoViews_;
    QList<QPointer<kit::ImageView>> lastScreenIcons_;
    QList<QPointer<DefaultLabel>> lastScreenTextLabels_;
    QPointer<kit::Button> buttonContinue_;

    // The font collections of the layout, applied at the end of the load.
    QList<QPointer<kit::Label>> labelsFontRegular_;
    QList<QPointer<kit::Label>> labelsFontBold_;
    QList<QPointer<kit::Button>> buttonsFontRegular_;
    QList<QPointer<kit::Button>> buttonsFontLight_;
};
