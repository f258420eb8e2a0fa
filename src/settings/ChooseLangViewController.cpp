/*
 * Runs the language screen's behaviour on views that are built elsewhere. Loading embeds the
 * language drop-downs as a child controller, remembers the target language and the resting place
 * of the difficulty block, and shows the stored level and the login state. Taps on a difficulty
 * button change just the selection held in memory, and closing the screen writes it into a profile
 * for the chosen target language. The drop-downs report back as they open and close, which slides
 * the difficulty block away and back and refreshes what depends on the language.
 */
#include "settings/ChooseLangViewController.h"

#include "server/Profile.h"
#include "server/TimeSpentManager.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "server/screens/AccountViewController.h"
#include "settings/ProfileViewController.h"
#include "settings/SettingsViewController.h"
#include "settings/TargetLanguageSwitch.h"
#include "shell/FirstRunScreen.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"

#include "kit/images/Image.h"

namespace {
// The numbers by which willCloseDropdown tells the two drop-downs apart.
constexpr int kMotherDropdown = 0;
constexpr int kTargetDropdown = 1;

using ScreenResources::text;
} // namespace

// The user manager is set at construction because viewDidLoad already reads the difficulty level
// and the login state from it.
ChooseLangViewController::ChooseLangViewController() { setUserManager(&UserManager::sharedManager()); }

ChooseLangViewController::~ChooseLangViewController() = default;

void ChooseLangViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    // Taken before the drop-downs exist, since they can switch the language while the screen is
    // open. onCloseTouchUp needs the earlier value for comparison with the final choice.
    currentTargetLanguage_ = MultiLang::getTargetLanguage();
    updateLabels();

    auto languages = std::make_shared<LanguageSettingsViewController>(this);
    languages->setDelegate(this);
    languages->setAutoselectTargetLanguage(true);
    // The reference is kept because onCloseTouchUp asks this controller for the selected target
    // language.
    languageSettingsViewController_ = languages;
    addChildViewController(languages);
    languages->view()->setFrame(viewLanguageSettingsWrapper_->bounds());
    viewLanguageSettingsWrapper_->addSubview(languages->view());
    languages->didMoveToParentViewController(this);

    KVXUtilities::setLightFont(labelTitle_);
    KVXUtilities::setLightFont(defaultLabelDifficultyTitle_);

    const double height = view()->bounds().height();
    // Both tops are recorded while the block rests where the layout put it, and
    // moveDifficultyBlock computes from them. The margin is the distance from a top to the bottom
    // of the view: with a height of 568 and a title at 280 it is 288.
    difficultyTitleTop_ = defaultLabelDifficultyTitle_->frame().top();
    difficultyButtonsTop_ = viewDifficultyButtonsWrapper_->frame().top();
    difficultyTitleBottomMargin_ = height - difficultyTitleTop_;
    difficultyButtonsBottomMargin_ = height - difficultyButtonsTop_;

    // The level may be 0 here and is kept as such, while the button row shows it as beginner.
    selectedDifficultyLevel_ = userManager()->getDifficultyLevel();
    selectDifficultyButtonForLevel(selectedDifficultyLevel_);
    updateProfileInfo();
}

QList<DifficultyButton *> ChooseLangViewController::difficultyButtons() const
{
    return {difficultyButtonBeginner_, difficultyButtonIntermediate_, difficultyButtonAdvanced_};
}

void ChooseLangViewController::selectDifficultyButtonForLevel(int level)
{
    // Everything is cleared first, so a level that matches no button leaves none selected.
    for (DifficultyButton *button : difficultyButtons())
        button->setSelected(false);
    // Level 0 (no profile yet) is named beginner as well.
    const int shown = level == 0 ? 1 : level;
    for (DifficultyButton *button : difficultyButtons())
        if (button->difficultyLevel() == shown)
            button->setSelected(true);
}

void ChooseLangViewController::updateLabels()
{
    labelTitle_->setText(text("SETTING_CHANGE_LANGUAGE"));
    // The colon is added in code, so the translated text is expected without one.
    defaultLabelDifficultyTitle_->setText(QStringLiteral("%1:").arg(text("SETTING_DIFFICULTY")));
    defaultLabelDifficultyTitle_->updateRTL();
}

void ChooseLangViewController::updateProfileInfo()
{
    // One login flag picks the picture, the name and both button titles, so they cannot disagree.
    // The tap handlers ask the same question again to choose their action.
    const bool loggedIn = userManager()->isUserLoggedInDoviri();
    const QString picture = QStringLiteral("kids_profile_image_signed_%1").arg(loggedIn ? QStringLiteral("in") : QStringLiteral("out"));
    profilePictureImageView_->setImage(kit::Image::named(Util::getImageByDevice(picture)));
    // The user stays null for a guest, and the name then falls back to the text for not connected.
    const User *user = loggedIn ? userManager()->currentUser() : nullptr;
    profileNameLabel_->setText(user ? user->name() : text("NOT_CONNECTED"));
    createAccountLogOutButton_->setTitle(text(loggedIn ? "SETTING_SIGNOUT" : "LOGIN_POPUP_CREATE_ACCOUNT"));
    logInProfileButton_->setTitle(text(loggedIn ? "SETTING_PROFILE" : "LOGIN_POPUP_LOGIN"));
}

// ---- Actions -------------------------------------------------------------------------------------

void ChooseLangViewController::onCloseTouchUp()
{
    // The choice is read from the child controller, and the same value goes to the profile and to
    // the language switch.
    const qint64 target = languageSettingsViewController_->selectedTargetLanguage();
    // The level passed is the one in memory, which is 0 if there was no profile and neither a
    // button nor the target drop-down has changed it.
    userManager()->createProfileWithTargetLanguage(int(target), selectedDifficultyLevel_);
    TimeSpentManager::addDefaultTimeSpentEstimates();
    // MultiLang may already report the new language by now, so the value saved in viewDidLoad
    // stands for the old one.
    TargetLanguageSwitch::settle(currentTargetLanguage_, target);
    dismissViewController(true);
}

void ChooseLangViewController::onDifficultyButtonTouchUp(DifficultyButton *sender)
{
    for (DifficultyButton *button : difficultyButtons())
        button->setSelected(button == sender);
    // Kept in step with the highlighted button, because closing the screen stores this field and
    // does not look at the buttons.
    selectedDifficultyLevel_ = sender->difficultyLevel();
}

void ChooseLangViewController::onSettingsTap() { presentViewController(std::make_shared<SettingsViewController>(), true); }

void ChooseLangViewController::onCreateAccountLogOutTap()
{
    // A guest is led to sign up and a logged-in user is signed out, matching the title
    // updateProfileInfo gave this button.
    if (!userManager()->isUserLoggedInDoviri()) {
        connectInDoviriWithSignUp(true);
        return;
    }
    FirstRunScreen::signOutFrom(this);
}

void ChooseLangViewController::onLogInProfileTap()
{
    if (userManager()->isUserLoggedInDoviri())
        presentViewController(std::make_shared<ProfileViewController>(), true);
    else
        connectInDoviriWithSignUp(false);
}

// The screen is also the account delegate, so a finished login or sign-up comes back through
// didLogIn or didSignUp and refreshes the profile box.
void ChooseLangViewController::connectInDoviriWithSignUp(bool signUp) { AccountViewController::connectInDoviri(this, this, signUp); }

void ChooseLangViewController::didLogIn() { updateProfileInfo(); }

void ChooseLangViewController::didSignUp() { updateProfileInfo(); }

// ---- The drop-downs ------------------------------------------------------------------------------

void ChooseLangViewController::willOpenDropdown(int) { moveDifficultyBlock(true); }

void ChooseLangViewController::willCloseDropdown(int dropdown)
{
    // A new mother language changes the wording, so the labels and the button captions are
    // refreshed before the block slides back.
    if (dropdown == kMotherDropdown) {
        updateLabels();
        for (DifficultyButton *button : difficultyButtons())
            button->updateView();
    } else if (dropdown == kTargetDropdown) {
        // Also after a close without a choice: the stored level of the current language comes back.
        const std::optional<Profile> profile = Profile::getObjectByLanguage(int(MultiLang::getTargetLanguage()));
        // A language without a profile counts as level 0, which the next line turns into 1: a
        // stored 3 stays 3, no profile gives 1. A difficulty tapped earlier but not yet stored is
        // replaced here.
        const int level = profile ? profile->difficultyLevel() : 0;
        selectedDifficultyLevel_ = level == 0 ? 1 : level;
        selectDifficultyButtonForLevel(selectedDifficultyLevel_);
    }
    moveDifficultyBlock(false);
}

void ChooseLangViewController::moveDifficultyBlock(bool away)
{
    // The animation block holds guarded pointers, so a view deleted before it runs is skipped.
    QPointer<kit::View> title = defaultLabelDifficultyTitle_.data();
    QPointer<kit::View> buttons = viewDifficultyButtonsWrapper_.data();
    // The target is computed from the recorded top, not from the current frame, so repeated
    // opening and closing cannot make the block drift. With a top of 280 and a margin of 288, away
    // gives 568, just below a view of that height.
    const double titleTop = difficultyTitleTop_ + (away ? difficultyTitleBottomMargin_ : 0);
    const double buttonsTop = difficultyButtonsTop_ + (away ? difficultyButtonsBottomMargin_ : 0);
    kit::View::animateWithDuration(kDifficultyMoveDuration, [title, buttons, titleTop, buttonsTop] {
        if (title)
            title->setFrame(QRectF(QPointF(title->frame().left(), titleTop), title->frame().size()));
        if (buttons)
            buttons->setFrame(QRectF(QPointF(buttons->frame().left(), buttonsTop), buttons->frame().size()));
    });
}
