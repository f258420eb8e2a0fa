#pragma once

#include "server/screens/AccountViewControllerDelegate.h"
#include "settings/DifficultyButton.h"
#include "settings/LanguageSettingsViewController.h"
#include "shell/SuperViewController.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <memory>

// Where a returning learner changes the mother language, the target language and the difficulty:
// the language drop-downs, three difficulty buttons, a small profile box (log in, create an
// account, profile, sign out) and the settings button. The drop-downs switch a language the moment
// it is chosen; the difficulty is stored only when the screen closes, which also makes the chosen
// target language's profile the current one. Presented modally; laid out in code per device
// (ChooseLangViewControllerLayout.cpp). Main thread only.
class ChooseLangViewController : public SuperViewController, public AccountViewControllerDelegate, public LanguageSettingsDelegate
{
    Q_OBJECT
public:
    // The difficulty block's move out of sight while a list is open, and back.
    static constexpr double kDifficultyMoveDuration = 0.2;

    ChooseLangViewController();
    ~ChooseLangViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    void updateLabels();
    // The profile box for a logged-in learner or a guest.
    void updateProfileInfo();

    // --- Actions.
    // Stores the choice (profile and difficulty) and closes.
    void onCloseTouchUp();
    // Selects that button only; nothing is stored yet.
    void onDifficultyButtonTouchUp(DifficultyButton *sender);
    void onSettingsTap();
    void onCreateAccountLogOutTap();
    void onLogInProfileTap();
    void connectInDoviriWithSignUp(bool signUp);

    // AccountViewControllerDelegate
    void didLogIn() override;
    void didSignUp() override;
    // LanguageSettingsDelegate
    void willOpenDropdown(int dropdown) override;
    void willCloseDropdown(int dropdown) override;

    // --- State.
    // 1 beginner, 2 intermediate, 3 advanced; 0 with no current profile and no button tapped.
    int selectedDifficultyLevel() const { return selectedDifficultyLevel_; }
    // The target language current when the screen loaded.
    qint64 currentTargetLanguage() const { return currentTargetLanguage_; }
    double difficultyTitleBottomMargin() const { return difficultyTitleBottomMargin_; }
    double difficultyButtonsBottomMargin() const { return difficultyButtonsBottomMargin_; }

    // --- Views (tests and screenshots).
    kit::View *imageViewBackground() const { return imageViewBackground_; }
    kit::View *viewHeader() const { return viewHeader_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    kit::Button *buttonSettings() const { return buttonSettings_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::View *viewLanguageSettingsWrapper() const { return viewLanguageSettingsWrapper_; }
    DefaultLabel *defaultLabelDifficultyTitle() const { return defaultLabelDifficultyTitle_; }
    kit::View *viewDifficultyButtonsWrapper() const { return viewDifficultyButtonsWrapper_; }
    DifficultyButton *difficultyButtonBeginner() const { return difficultyButtonBeginner_; }
    DifficultyButton *difficultyButtonIntermediate() const { return difficultyButtonIntermediate_; }
    DifficultyButton *difficultyButtonAdvanced() const { return difficultyButtonAdvanced_; }
    QList<DifficultyButton *> difficultyButtons() const;
    LanguageSettingsViewController *languageSettingsViewController() const { return languageSettingsViewController_.get(); }
    kit::ImageView *profilePictureImageView() const { return profilePictureImageView_; }
    kit::Label *profileNameLabel() const { return profileNameLabel_; }
    kit::Button *createAccountLogOutButton() const { return createAccountLogOutButton_; }
    kit::Button *logInProfileButton() const { return logInProfileButton_; }

private:
    // Building (ChooseLangViewControllerLayout.cpp).
    void loadLayout();
    void loadHeader();
    void loadDifficultyBlock();
    void loadProfileBox();

    // Exactly the button of the level selected: 0 and 1 beginner, 2 intermediate, 3 advanced.
    void selectDifficultyButtonForLevel(int level);
    // Over kDifficultyMoveDuration, the difficulty title and buttons just below the screen's
    // bottom (`away`) or back where the layout put them.
    void moveDifficultyBlock(bool away);

    QPointer<kit::View> imageViewBackground_;
    QPointer<kit::View> viewHeader_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::Button> buttonSettings_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::View> imageViewSeparator_;
    QPointer<kit::View> viewLanguageSettingsWrapper_;
    QPointer<DefaultLabel> defaultLabelDifficultyTitle_;
    QPointer<kit::View> viewDifficultyButtonsWrapper_;
    QPointer<DifficultyButton> difficultyButtonBeginner_;
    QPointer<DifficultyButton> difficultyButtonIntermediate_;
    QPointer<DifficultyButton> difficultyButtonAdvanced_;
    QPointer<kit::View> viewProfileBox_;
    QPointer<kit::ImageView> profilePictureImageView_;
    QPointer<kit::Label> profileNameLabel_;
    QPointer<kit::Button> createAccountLogOutButton_;
    QPointer<kit::Button> logInProfileButton_;
    std::shared_ptr<LanguageSettingsViewController> languageSettingsViewController_;
    double difficultyTitleBottomMargin_ = 0;
    double difficultyButtonsBottomMargin_ = 0;
    int selectedDifficultyLevel_ = 0;
    qint64 currentTargetLanguage_ = 0;
    // Where the layout put the difficulty title and buttons.
    double difficultyTitleTop_ = 0;
    double difficultyButtonsTop_ = 0;
};
