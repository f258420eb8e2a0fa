// The language and difficulty screen over a host: the level each stored difficulty selects, the
// stored level a new target language brings back, what closing stores (profile, estimates, the
// quick actions or the last played category), the difficulty block leaving while a list is open,
// the texts following a new mother language, the profile box and its buttons; screenshots with the
// target list open on every device.

#include "LanguageChoiceTestSupport.h"
#include "support/Devices.h"

#include "server/TimeSpentManager.h"
#include "server/User.h"
#include "server/screens/AccountViewController.h"
#include "settings/ChooseLangViewController.h"
#include "settings/DifficultyButton.h"
#include "settings/SettingsViewController.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/images/ImageView.h"
#include "kit/services/HomeScreenShortcuts.h"
#include "kit/text/Label.h"

using namespace languagechoice;

namespace {

// Drives the language screen through taps on a virtual clock and checks the selected level, the
// stored profile and the screens it leads to. open() sets the current profile first, then presents
// the screen over the host, so the selection starts from that profile. Selections live on the
// screen until it is closed, while closing a target list replaces them with a stored level, so the
// order of taps matters. The parameterised suites derive from this fixture and feed it rows of
// starting state and expected result. Helpers that assert are wrapped in ASSERT_NO_FATAL_FAILURE,
// because a fatal failure returns only from the helper.
class LanguageChoice : public LanguageChoiceTest
{
protected:
    void TearDown() override
    {
        // The fixture's own hold on the screen goes first, before the base dismisses alerts, runs
        // the clock and closes the window.
        screen_.reset();
        LanguageChoiceTest::TearDown();
    }
    // The screen presented over the host, the learner's current profile at `level` (none: -1).
    void open(int level = 2, Device device = Device::Phone)
    {
        // A negative level leaves the manager without a current profile. German is still the
        // target language then, because the base SetUp set it separately.
        if (level < 0) {
            manager().setCurrentProfile(std::nullopt);
        } else {
            manager().createProfileWithTargetLanguage(LanguageTable::kGerman, level);
        }
        openWindow(device);
        screen_ = std::make_shared<ChooseLangViewController>();
        host_->presentViewController(screen_, false);
        // Half a second of virtual time lets the presentation run, so that later taps reach the
        // screen.
        clock_.advance(0.5);
        ASSERT_TRUE(screen_->isVisible());
    }
    LanguageSettingsViewController *languages() const { return screen_->languageSettingsViewController(); }
    // The levels of the selected buttons.
    QList<int> selectedLevels() const
    {
        // Collected as a list rather than a single level, so a comparison also fails when no
        // button or more than one is selected.
        QList<int> levels;
        for (DifficultyButton *button : screen_->difficultyButtons())
            if (button->isSelected())
                levels << button->difficultyLevel();
        return levels;
    }
    void openTargetList()
    {
        // The same button toggles the list: a second tap while it is open closes it without a
        // choice.
        driver_->tap(languages()->targetLanguageDropdownButton());
        clock_.advance(0.5);
        ASSERT_TRUE(isShown(languages()->targetLanguageDropdownList()));
    }

    std::shared_ptr<ChooseLangViewController> screen_;
};

struct LevelCase
{
    const char *name;
    int level; // of the current profile; -1 none
    // Level of the button expected to be selected, 1 to 3; there is no button for level 0.
    int button;
};

class LevelToButton : public LanguageChoice, public ::testing::WithParamInterface<LevelCase>
{
};

// Without a profile and at level 0 the Beginner button is selected, yet the screen's level stays
// 0. For the NoProfile row, max(0, -1) gives 0 while the selected button is 1, so the button and
// the level have to be checked separately.
TEST_P(LevelToButton, SelectsExactlyTheButtonOfTheStoredLevel)
{
    ASSERT_NO_FATAL_FAILURE(open(GetParam().level));
    EXPECT_EQ(selectedLevels(), QList<int>({GetParam().button}));
    EXPECT_EQ(screen_->selectedDifficultyLevel(), std::max(0, GetParam().level));
}

// The row's name becomes the suffix of the test's name, so it must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(LanguageChoice, LevelToButton,
                         ::testing::Values(LevelCase{"NoProfile", -1, 1}, LevelCase{"LevelZero", 0, 1}, LevelCase{"Beginner", 1, 1},
                                           LevelCase{"Intermediate", 2, 2}, LevelCase{"Advanced", 3, 3}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LanguageChoice, TheButtonsShowTheLevelNamesAndATapSelectsOneWithoutStoringIt)
{
    ASSERT_NO_FATAL_FAILURE(open(1));
    const QStringList names{text("SETTING_BEGINNER"), text("SETTING_INTERMEDIATE"), text("SETTING_ADVANCED")};
    // The buttons come in rising order of level: index 0 carries level 1 and index 2 level 3.
    // Opened at level 1, only index 0 is fully opaque and the others are at half alpha.
    for (int index = 0; index < 3; ++index) {
        DifficultyButton *button = screen_->difficultyButtons()[index];
        EXPECT_EQ(button->difficultyLevel(), index + 1);
        EXPECT_EQ(button->titleForState(kit::Control::Normal), names[index]);
        EXPECT_EQ(button->alpha(), index == 0 ? 1.0 : 0.5);
    }
    driver_->tap(screen_->difficultyButtonAdvanced());
    EXPECT_EQ(selectedLevels(), QList<int>({3}));
    EXPECT_EQ(screen_->selectedDifficultyLevel(), 3);
    EXPECT_EQ(screen_->difficultyButtonAdvanced()->alpha(), 1.0);
    EXPECT_EQ(screen_->difficultyButtonBeginner()->alpha(), 0.5);
    // The manager still reports the 1 given to open(), although the screen already says 3.
    EXPECT_EQ(manager().getDifficultyLevel(), 1) << "stored only on close";
}

// The target list's close brings back the stored level of the language now current.
struct RelevelCase
{
    const char *name;
    int chosen;
    int storedLevel; // of the chosen language's profile; -1 none
    // Serves both as the expected button and as the screen's expected level. Unlike on opening, a
    // stored level 0 becomes 1 here, so the two agree.
    int button;
};

class TargetListClose : public LanguageChoice, public ::testing::WithParamInterface<RelevelCase>
{
};

TEST_P(TargetListClose, SelectsTheStoredLevelOfTheNewLanguageOrBeginner)
{
    const RelevelCase &row = GetParam();
    // The profile has to be stored before the list closes, since that is when its level is looked
    // up. Storing it does not make it current, so the screen still opens on German.
    if (row.storedLevel >= 0) {
        ASSERT_NO_FATAL_FAILURE(storeProfile(row.chosen, row.storedLevel));
    }
    // Opening at 2 keeps the cases telling: they expect 3 or 1, so a level merely left over from
    // German would fail.
    ASSERT_NO_FATAL_FAILURE(open(2));
    ASSERT_NO_FATAL_FAILURE(openTargetList());
    choose(languages()->targetLanguageDropdownList(), row.chosen);
    clock_.advance(0.5);
    EXPECT_EQ(selectedLevels(), QList<int>({row.button}));
    EXPECT_EQ(screen_->selectedDifficultyLevel(), row.button);
}

INSTANTIATE_TEST_SUITE_P(LanguageChoice, TargetListClose,
                         ::testing::Values(RelevelCase{"StudiedAdvanced", LanguageTable::kItalian, 3, 3}, RelevelCase{"NeverStudied", LanguageTable::kSpanish, -1, 1},
                                           RelevelCase{"StoredLevelZero", LanguageTable::kFrench, 0, 1}),
                         [](const auto &row) { return std::string(row.param.name); });

// The tap on Advanced moves the screen to 3 but stores nothing, so closing the list goes back to
// the stored 2 and the tap is lost.
TEST_F(LanguageChoice, AListClosedWithoutAChoiceBringsBackTheStoredLevel)
{
    ASSERT_NO_FATAL_FAILURE(open(2));
    driver_->tap(screen_->difficultyButtonAdvanced());
    ASSERT_NO_FATAL_FAILURE(openTargetList());
    driver_->tap(languages()->targetLanguageDropdownButton());
    clock_.advance(0.5);
    EXPECT_EQ(selectedLevels(), QList<int>({2}));
}

TEST_F(LanguageChoice, TheDifficultyBlockLeavesTheScreenWhileAListIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(open());
    kit::View *title = screen_->defaultLabelDifficultyTitle();
    kit::View *buttons = screen_->viewDifficultyButtonsWrapper();
    // Resting positions, taken before the list opens, to compare with once it has closed again.
    const double titleTop = title->frame().top();
    const double buttonsTop = buttons->frame().top();
    const double height = screen_->view()->bounds().height();
    // Each margin is the distance from the block's top down to the bottom of the view, not from
    // the block's lower edge. In a view 600 high, a title whose top is at 400 would have a margin
    // of 200.
    EXPECT_DOUBLE_EQ(screen_->difficultyTitleBottomMargin(), height - titleTop);
    EXPECT_DOUBLE_EQ(screen_->difficultyButtonsBottomMargin(), height - buttonsTop);

    ASSERT_NO_FATAL_FAILURE(openTargetList());
    // The presentation layer gives the position drawn at this moment of the animation. A top equal
    // to the view's height puts the block just below the lower edge.
    EXPECT_DOUBLE_EQ(title->layer()->presentation().frame().top(), height);
    EXPECT_DOUBLE_EQ(buttons->layer()->presentation().frame().top(), height);
    driver_->tap(languages()->targetLanguageDropdownButton());
    clock_.advance(0.5);
    EXPECT_DOUBLE_EQ(title->layer()->presentation().frame().top(), titleTop);
    EXPECT_DOUBLE_EQ(buttons->layer()->presentation().frame().top(), buttonsTop);
}

TEST_F(LanguageChoice, ANewMotherLanguageRelocalisesTheScreenWhenItsListCloses)
{
    ASSERT_NO_FATAL_FAILURE(open(3));
    driver_->tap(languages()->motherLanguageDropdownButton());
    clock_.advance(0.5);
    choose(languages()->motherLanguageDropdownList(), LanguageTable::kSpanish);
    clock_.advance(0.5);
    EXPECT_EQ(screen_->labelTitle()->text(), text("SETTING_CHANGE_LANGUAGE", LanguageTable::kSpanish));
    EXPECT_EQ(screen_->defaultLabelDifficultyTitle()->text(), text("SETTING_DIFFICULTY", LanguageTable::kSpanish) + QStringLiteral(":"));
    EXPECT_EQ(screen_->difficultyButtonAdvanced()->titleForState(kit::Control::Normal), text("SETTING_ADVANCED", LanguageTable::kSpanish));
    // Guards the check above: if both languages had the same word, that check would pass without
    // the texts having changed.
    EXPECT_NE(text("SETTING_ADVANCED", LanguageTable::kSpanish), text("SETTING_ADVANCED", LanguageTable::kEnglish));
    EXPECT_EQ(selectedLevels(), QList<int>({3})) << "the mother list leaves the level alone";
}

// Closing stores the profile of the chosen target language with the chosen level, the default
// estimates, and then refreshes the quick actions (same language) or forgets the last category.
struct CloseCase
{
    const char *name;
    int target; // chosen in the list; the learner starts on German
    // The category id expected after closing: the 3 set by the test when it is kept, 0 when it is
    // forgotten.
    int lastPlayedAfter;
};

class Closing : public LanguageChoice, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(Closing, StoresTheProfileEstimatesAndTheLastCategoryThenDismisses)
{
    const CloseCase &row = GetParam();
    constexpr int kCategory = 3;
    ASSERT_NO_FATAL_FAILURE(open(1));
    kit::UserDefaults::standard().setInteger(kCategory, "lastPlayedCategory");
    // Emptied after the screen has opened, so the items found at the end must have been added
    // since.
    kit::HomeScreenShortcuts::shared().setShortcutItems({});
    // German is already the target, so that row closes the screen without opening a list.
    if (row.target != LanguageTable::kGerman) {
        ASSERT_NO_FATAL_FAILURE(openTargetList());
        choose(languages()->targetLanguageDropdownList(), row.target);
        clock_.advance(0.5);
    }
    // What the target list's choice added goes: the close adds it again.
    ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM time_spent_estimate"));
    // This tap must follow the list. Closing the list on Italian, which has no stored profile,
    // puts the level back to 1, and a 3 chosen earlier would be gone.
    driver_->tap(screen_->difficultyButtonAdvanced());
    driver_->tap(screen_->buttonClose());

    // The clock has not moved since the tap on close, so these checks also show that storing
    // happens within the tap and does not wait for the dismissal.
    const Profile *profile = manager().currentProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->targetLanguage(), row.target);
    EXPECT_EQ(profile->difficultyLevel(), 3);
    // Looked up by language instead of through the manager, to check the stored profile as well as
    // the current one.
    EXPECT_EQ(Profile::getObjectByLanguage(row.target)->difficultyLevel(), 3);
    EXPECT_FALSE(user(QStringLiteral("SELECT * FROM time_spent_estimate WHERE target_language_id = %1").arg(row.target)).isEmpty());
    EXPECT_EQ(Util::getLastPlayedCategoryId(), row.lastPlayedAfter);
    EXPECT_FALSE(kit::HomeScreenShortcuts::shared().shortcutItems().isEmpty()) << "the quick actions were refreshed";
    EXPECT_EQ(MultiLang::getTargetLanguage(), row.target);

    clock_.advance(1);
    EXPECT_FALSE(screen_->isVisible());
    EXPECT_EQ(host_->presentedViewController(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(LanguageChoice, Closing,
                         ::testing::Values(CloseCase{"SameLanguageKeepsTheLastCategory", LanguageTable::kGerman, 3},
                                           CloseCase{"AnotherLanguageForgetsIt", LanguageTable::kItalian, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// The Beginner button looks selected here, but the screen's level is 0 until a button is tapped,
// and closing stores that 0. The profile it creates takes German from the target language set in
// SetUp.
TEST_F(LanguageChoice, ClosingWithoutAProfileOrATapStoresLevelZero)
{
    ASSERT_NO_FATAL_FAILURE(open(-1));
    driver_->tap(screen_->buttonClose());
    ASSERT_TRUE(manager().currentProfile());
    EXPECT_EQ(manager().currentProfile()->targetLanguage(), LanguageTable::kGerman);
    EXPECT_EQ(manager().currentProfile()->difficultyLevel(), 0);
}

TEST_F(LanguageChoice, TheProfileBoxFollowsTheAccount)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(screen_->profileNameLabel()->text(), text("NOT_CONNECTED"));
    EXPECT_EQ(screen_->createAccountLogOutButton()->currentTitle(), text("LOGIN_POPUP_CREATE_ACCOUNT"));
    EXPECT_EQ(screen_->logInProfileButton()->currentTitle(), text("LOGIN_POPUP_LOGIN"));
    EXPECT_EQ(screen_->profilePictureImageView()->image(), kit::Image::named(Util::getImageByDevice(QStringLiteral("kids_profile_image_signed_out"))));

    // This is a copy, so the changes reach the manager only through setCurrentUser() below.
    User user = *manager().currentUser();
    user.setState(1);
    user.setName(QStringLiteral("Ana Lopez"));
    ASSERT_TRUE(user.saveObject());
    manager().setCurrentUser(user);
    // Called directly in place of a real log-in; the box is read again right after it, with no
    // clock step between.
    screen_->didLogIn();
    EXPECT_EQ(screen_->profileNameLabel()->text(), QStringLiteral("Ana Lopez"));
    EXPECT_EQ(screen_->createAccountLogOutButton()->currentTitle(), text("SETTING_SIGNOUT"));
    EXPECT_EQ(screen_->logInProfileButton()->currentTitle(), text("SETTING_PROFILE"));
    EXPECT_EQ(screen_->profilePictureImageView()->image(), kit::Image::named(Util::getImageByDevice(QStringLiteral("kids_profile_image_signed_in"))));
}

TEST_F(LanguageChoice, AGuestsButtonsOpenTheAccountScreenOnTheirTabs)
{
    // Each round opens a new window and screen, so the second tap does not depend on what the
    // first left behind.
    for (const bool signUp : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(open());
        driver_->tap(signUp ? screen_->createAccountLogOutButton() : screen_->logInProfileButton());
        // Steps until the account screen is presented instead of assuming that it appears within
        // the tap.
        ASSERT_TRUE(settleOn(clock_, [&] { return screen_->presentedViewController() != nullptr; }));
        clock_.advance(1);
        auto *account = qobject_cast<AccountViewController *>(screen_->presentedViewController());
        ASSERT_TRUE(account) << signUp;
        EXPECT_EQ(account->signUp(), signUp);
        // Dismissed from the top down and without animation: first the account screen, then the
        // language screen beneath it.
        screen_->dismissViewController(false);
        host_->dismissViewController(false);
        clock_.advance(1);
    }
}

TEST_F(LanguageChoice, ASignOutStartsOverOnTheFirstRunScreen)
{
    User user = *manager().currentUser();
    // State 1 turns the account button into the sign-out button; for a guest the same button
    // creates an account.
    user.setState(1);
    user.setName(QStringLiteral("Mira Holt"));
    ASSERT_TRUE(user.saveObject());
    manager().setCurrentUser(user);
    // Set to true beforehand, so that the false at the end can only come from the sign-out.
    Util::setTutorialCompleted(true);
    ASSERT_NO_FATAL_FAILURE(open());
    driver_->tap(screen_->createAccountLogOutButton());
    // The log-out sends the unsent progress, then asks.
    ASSERT_TRUE(settleOn(clock_, [] { return !kit::AlertView::visibleAlerts().empty(); }));
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    ASSERT_EQ(alerts.front()->title(), text("APP_QUIT"));
    const int cancel = alerts.front()->cancelButtonIndex();
    // With two buttons, 1 - cancel is the other one: cancel at 0 gives 1, cancel at 1 gives 0.
    driver_->tap(alerts.front()->buttonView(1 - cancel));
    clock_.advance(2);
    EXPECT_TRUE(qobject_cast<StartChooseLangViewController *>(window_->rootViewController()));
    EXPECT_FALSE(Util::isTutorialCompleted());
    EXPECT_FALSE(manager().isUserLoggedInDoviri());
}

TEST_F(LanguageChoice, TheSettingsButtonOpensTheSettings)
{
    ASSERT_NO_FATAL_FAILURE(open());
    driver_->tap(screen_->buttonSettings());
    clock_.advance(1);
    EXPECT_TRUE(qobject_cast<SettingsViewController *>(screen_->presentedViewController()));
}

class LanguageChoiceLooks : public LanguageChoice, public ::testing::WithParamInterface<Device>
{
};

// Saves a picture before and after the list opens. The pictures only have to be written, as
// nothing compares them; the layout is checked by the geometry in between.
TEST_P(LanguageChoiceLooks, WithTheTargetListOpen)
{
    ASSERT_NO_FATAL_FAILURE(open(2, GetParam()));
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("language_choice_%1").arg(kit::Device::name(GetParam())))));
    ASSERT_NO_FATAL_FAILURE(openTargetList());
    AKLookupsListViewController *list = languages()->targetLanguageDropdownList();
    // The list runs from under its button to the bottom margin, over where the difficulty was.
    const QRectF button = languages()->targetLanguageDropdownButton()->frame();
    EXPECT_GT(list->maskingView()->frame().height(), button.height());
    // The list's bounds are converted into the screen's coordinates first, because its frame is
    // relative to its own parent and could not be compared with the screen's height.
    const double bottom = list->maskingView()->convertRect(list->maskingView()->bounds(), screen_->view()).bottom();
    EXPECT_LE(bottom, screen_->view()->bounds().height());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("language_choice_list_%1").arg(kit::Device::name(GetParam())))));
}

INSTANTIATE_TEST_SUITE_P(Devices, LanguageChoiceLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad), deviceName);

} // namespace
