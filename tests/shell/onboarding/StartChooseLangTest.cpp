// The first-run screen at a first start: what leaving the choice stores (profile, difficulty, the
// guest at the server, estimates), the states it walks through (intro or not, the tutorial with its
// items and log, the last screen, the end state), the drop-down choreography and the texts of a
// new mother language, the start button, the log-in paths (including an offline tap), the
// first-run counters and analytics, the handover to the home screen, and failing servers.

#include "StartChooseLangTestSupport.h"

#include "home/MainViewController.h"
#include "progress/LearningUnitLog.h"
#include "server/Profile.h"
#include "server/User.h"
#include "server/screens/AccountViewController.h"
#include "settings/DifficultyButton.h"
#include "shell/onboarding/IntroViewController.h"
#include "shell/onboarding/TutorialIntroViewController.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/layers/Layer.h"
#include "kit/services/Analytics.h"

using namespace firstrun;

namespace {

// Adds lookups to the first-run fixture. Two read the tiles on the screen and two read the user
// database, so that a test can compare what the learner sees with what was stored.
class FirstRun : public FirstRunTest
{
protected:
    // Finds a tile by its level and not by its position. The result is null for a level without a
    // tile, and the tests hand it straight to tap(), so they ask only for levels 1 to 3.
    DifficultyButton *buttonOfLevel(int level) const
    {
        for (DifficultyButton *button : screen_->difficultyButtons())
            if (button->difficultyLevel() == level)
                return button;
        return nullptr;
    }
    // Returns a list instead of a single level, so that a comparison also fails when two tiles are
    // selected at once or none is.
    QList<int> selectedLevels() const
    {
        QList<int> levels;
        for (DifficultyButton *button : screen_->difficultyButtons())
            if (button->isSelected())
                levels << button->difficultyLevel();
        return levels;
    }
    // The column as stored (a record read back shows 0 as beginner).
    static int storedDifficulty(int language)
    {
        // Gives -1 unless exactly one profile row exists for the language. That keeps a missing or
        // doubled profile apart from a stored 0, which is a valid result here.
        const SQLRows rows = user(QStringLiteral("SELECT difficulty FROM profile WHERE target_language_id = %1").arg(language));
        return rows.size() == 1 ? rows.first().value(QStringLiteral("difficulty")).toInt() : -1;
    }
    static int estimateRows(int language)
    {
        return user(QStringLiteral("SELECT * FROM time_spent_estimate WHERE target_language_id = %1").arg(language)).size();
    }
};

// ---- Leaving the choice -------------------------------------------------------------------------

struct DifficultyCase
{
    // Also serves as the test's name suffix.
    const char *name;
    int touched; // the level of the button touched; 0 none
    // What the profile's difficulty column must hold afterwards. It differs from the tile shown
    // selected when nothing was touched.
    int stored;
};

// One run per way of leaving the choice: without touching a tile, or with one of the three
// touched.
class LeavingTheChoice : public FirstRun, public ::testing::WithParamInterface<DifficultyCase>
{
};

// Follows one tap on Start through its effects: the stored profile, the state of the shared
// ControllerManager, the presented tutorial, the saved log and finally the request to the server.
TEST_P(LeavingTheChoice, ANewLearnerGetsTheProfileTheGuestAndTheTutorial)
{
    const DifficultyCase &row = GetParam();
    // The test is about a learner without a user. With one already there, no guest would have to
    // be created and the count at the end would mean nothing.
    ASSERT_TRUE(User::isEmpty());
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(selectedLevels(), QList<int>({1})) << "beginner is shown selected at load";
    if (row.touched)
        driver_->tap(buttonOfLevel(row.touched));
    // Without a touch the selection stays on level 1, yet the row expects 0 to be stored. The
    // selection shown at load is therefore not the same as a choice: touching beginner stores 1,
    // leaving it alone stores 0.
    EXPECT_EQ(selectedLevels(), QList<int>({row.touched ? row.touched : 1}));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(storedDifficulty(LanguageTable::kGerman), row.stored);

    ASSERT_NE(manager().currentProfile(), nullptr);
    EXPECT_EQ(manager().currentProfile()->targetLanguage(), LanguageTable::kGerman);
    EXPECT_EQ(manager().currentProfile()->difficultyLevel(), row.stored);
    EXPECT_GT(estimateRows(LanguageTable::kGerman), 0) << "the default time estimates";

    // The intro variant is off without received A/B tests: straight to the tutorial.
    EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::Tutorial);
    EXPECT_TRUE(screen_->viewChooseLanguage()->isHidden());
    ControllerManager &controllers = ControllerManager::sharedManager();
    EXPECT_FALSE(controllers.isIntroABTestActive());
    EXPECT_FALSE(controllers.isIntro());
    EXPECT_TRUE(controllers.isTutorialIntro());
    // The items travel through the shared manager, so it must hold the same list that the screen's
    // static method gives.
    EXPECT_EQ(controllers.tutorialIntroItems(), StartChooseLangViewController::tutorialIntroItems());
    // The first-run screen is registered as the root of the flow while the tutorial runs. The
    // handover tests expect this to be null again once the home screen has taken over.
    EXPECT_EQ(controllers.rootViewController(), screen_.get());
    auto *tutorial = qobject_cast<TutorialIntroViewController *>(screen_->presentedViewController());
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->presentedViewControllerDelegate(), screen_.get());

    // The log is created when the tutorial starts, not when it ends. A positive id shows that it
    // has been saved, and the query below shows that it was saved only once.
    const std::shared_ptr<LearningUnitLog> log = controllers.currentLearningUnitLog();
    ASSERT_NE(log, nullptr);
    EXPECT_GT(log->objectId(), 0) << "saved";
    EXPECT_EQ(log->unitId(), QStringLiteral("tutorial"));
    EXPECT_EQ(log->unitType(), 0);
    EXPECT_EQ(user(QStringLiteral("SELECT * FROM learning_unit_log WHERE unit_id = 'tutorial'")).size(), 1);

    // The guest is requested in the background, so requests are counted only after pending work
    // has run out. An earlier count could miss a second request still on its way.
    ASSERT_TRUE(waitForPendingWork(clock_));
    const QList<QJsonObject> guests = requestsTo(QStringLiteral("user/new"));
    ASSERT_EQ(guests.size(), 1) << "the guest user, once";
    EXPECT_TRUE(manager().isUserUploaded());
}

INSTANTIATE_TEST_SUITE_P(FirstRun, LeavingTheChoice,
                         ::testing::Values(DifficultyCase{"NoButtonTouched", 0, 0}, DifficultyCase{"Beginner", 1, 1},
                                           DifficultyCase{"Intermediate", 2, 2}, DifficultyCase{"Advanced", 3, 3}),
                         [](const auto &row) { return std::string(row.param.name); });

// Pins the script of the tutorial key by key: the words, the quiz types, the direction flag, the
// distractor lists and the optional random key.
TEST_F(FirstRun, TheTutorialItemsAreTheFourScriptedPages)
{
    const QList<QVariantMap> items = StartChooseLangViewController::tutorialIntroItems();
    ASSERT_EQ(items.size(), 4);
    // One row per page, in the order of the items. A row mirrors the keys checked in the loop,
    // with the random column covering both presence and value.
    const struct
    {
        int word;
        int type;
        bool reversed;
        const char *others;
        // For example, the first page has -1, so the key must be missing, while the second has 0,
        // so the key must be there and false.
        int random; // -1 absent
    } expected[] = {{486, 7, false, "489,491,484", -1}, {489, 6, false, "484", 0}, {10224, 1, true, "", 0}, {10224, 3, true, "10223,4980,4981", -1}};
    for (int page = 0; page < 4; ++page) {
        const QVariantMap &item = items[page];
        EXPECT_FALSE(item.contains(QStringLiteral("id")));
        // The stored type is checked besides the value, because QVariant converts on reading: a
        // text "486" would pass toInt() as well.
        EXPECT_EQ(item.value(QStringLiteral("word_id")).typeId(), QMetaType::Int);
        EXPECT_EQ(item.value(QStringLiteral("word_id")).toInt(), expected[page].word);
        EXPECT_EQ(item.value(QStringLiteral("quiz_type")).toInt(), expected[page].type);
        EXPECT_EQ(item.value(QStringLiteral("b")).typeId(), QMetaType::Bool);
        EXPECT_EQ(item.value(QStringLiteral("b")).toBool(), expected[page].reversed);
        // The list of other words is one comma-separated text, and the third page holds an empty
        // text. Checking the type tells that apart from a missing key, which would also read as
        // empty.
        EXPECT_EQ(item.value(QStringLiteral("other_word_list")).typeId(), QMetaType::QString);
        EXPECT_EQ(item.value(QStringLiteral("other_word_list")).toString(), QString::fromLatin1(expected[page].others));
        // Compares presence with expectation in both directions, so a superfluous key fails just
        // like a missing one.
        EXPECT_EQ(item.contains(QStringLiteral("random")), expected[page].random >= 0) << "page " << page + 1;
        if (expected[page].random >= 0) {
            EXPECT_EQ(item.value(QStringLiteral("random")).typeId(), QMetaType::Bool);
            EXPECT_FALSE(item.value(QStringLiteral("random")).toBool());
        }
    }
}

TEST_F(FirstRun, ALearnerWithAnAccountKeepsItAndTheCurrentProfileTakesTheDifficulty)
{
    // The guest and a German profile at level 1 exist before the screen opens, so Start has
    // something to update instead of creating it.
    registerGuest(LanguageTable::kEnglish, LanguageTable::kGerman);
    manager().createProfileWithTargetLanguage(LanguageTable::kGerman, 1);
    ASSERT_NO_FATAL_FAILURE(open());
    driver_->tap(buttonOfLevel(3));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(manager().currentProfile()->difficultyLevel(), 3);
    // The lookup gives 3 only if there is a single German row, so this also shows that the level
    // went into the existing profile and no second one was added.
    EXPECT_EQ(storedDifficulty(LanguageTable::kGerman), 3);
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(requestsTo(QStringLiteral("user/new")).isEmpty()) << "no second guest";
}

// ---- States -------------------------------------------------------------------------------------

TEST_F(FirstRun, TheStatesGoOneByOneToTheLastScreenAndStopAtFinished)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::ChooseLanguage);
    EXPECT_TRUE(screen_->viewLastScreen()->isHidden());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(screen_->screenState(), StartChooseLangViewController::Tutorial);

    // Ends the tutorial from outside and lets the flow return to the screen, which then moves on
    // to its next state by itself.
    ASSERT_NO_FATAL_FAILURE(unwindTutorial());
    EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::LastScreen);
    EXPECT_EQ(screen_->presentedViewController(), nullptr) << "the tutorial went with the unwinding";
    EXPECT_FALSE(screen_->viewLastScreen()->isHidden());
    EXPECT_FALSE(ControllerManager::sharedManager().isTutorialIntro());
    // Waits until the last screen has finished building up, so the frames taken next are the
    // resting ones. Frames taken during the steps would differ later without any fault in the
    // state handling.
    clock_.advance(6);
    const QRectF header = screen_->labelLastScreenHeaderText()->frame();
    const QRectF firstPanel = screen_->lastScreenInfoViews().first()->frame();

    // Further calls end in the finished state and leave the last screen as it is.
    for (int call = 0; call < 2; ++call) {
        // The first call moves from the last screen to the finished state, the second finds it
        // already finished. Neither may restart the animations or present anything, which the
        // unchanged frames below confirm.
        screen_->onChangeScreen();
        clock_.advance(2);
        EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::Finished);
    }
    EXPECT_FALSE(screen_->viewLastScreen()->isHidden());
    EXPECT_EQ(screen_->labelLastScreenHeaderText()->frame(), header);
    EXPECT_EQ(screen_->lastScreenInfoViews().first()->frame(), firstPanel);
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
}

// One combination of received A/B tests and whether the intro must appear. The case names tie
// intro to test eight and gift to test twenty-three.
struct VariantCase
{
    const char *name;
    // When false, nothing is fetched and the next two values are not used.
    bool fetched;
    bool intro;
    bool gift;
    bool showsIntro;
};

// Covers the one combination that shows the intro and three that lead straight to the tutorial.
class IntroVariant : public FirstRun, public ::testing::WithParamInterface<VariantCase>
{
};

TEST_P(IntroVariant, TheIntroComesOnlyWhenEightIsOnAndTwentyThreeOff)
{
    const VariantCase &row = GetParam();
    // The tests have to arrive before Start is tapped, because the choice between intro and
    // tutorial is made when the learner leaves the language panel.
    if (row.fetched) {
        ASSERT_NO_FATAL_FAILURE(fetchABTests(row.intro, row.gift));
    }
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(start());
    ControllerManager &controllers = ControllerManager::sharedManager();
    // Checked ahead of the branch, so the flag is compared in both outcomes and not only where the
    // intro is expected.
    EXPECT_EQ(controllers.isIntroABTestActive(), row.showsIntro);
    if (row.showsIntro) {
        EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::Intro);
        EXPECT_TRUE(qobject_cast<IntroViewController *>(screen_->presentedViewController()));
        EXPECT_TRUE(controllers.isIntro());
        EXPECT_FALSE(controllers.isTutorialIntro());
        // With the intro first, the flow has not reached the tutorial yet, so a log at this point
        // would record an attempt that hasn't begun.
        EXPECT_EQ(controllers.currentLearningUnitLog(), nullptr) << "the tutorial's log waits for the tutorial";
    } else {
        EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::Tutorial);
        EXPECT_TRUE(qobject_cast<TutorialIntroViewController *>(screen_->presentedViewController()));
        EXPECT_FALSE(controllers.isIntro());
    }
}

INSTANTIATE_TEST_SUITE_P(FirstRun, IntroVariant,
                         ::testing::Values(VariantCase{"EightOnTwentyThreeOff", true, true, false, true},
                                           VariantCase{"EightOff", true, false, false, false},
                                           VariantCase{"TwentyThreeOn", true, true, true, false},
                                           VariantCase{"NoTestsReceived", false, false, false, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// Plays the intro's part by hand instead of walking through its pages, so only the handover is
// under test.
TEST_F(FirstRun, TheIntroHandingBackBringsTheTutorial)
{
    ASSERT_NO_FATAL_FAILURE(fetchABTests(true, false));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(qobject_cast<IntroViewController *>(screen_->presentedViewController()));
    // As the intro does at its end: it goes, then hands back.
    ControllerManager::sharedManager().setIsIntro(false);
    // The intro is dismissed before the screen is told to go on, since the next state presents the
    // tutorial from this same screen.
    screen_->dismissViewController(false);
    screen_->onChangeScreen();
    clock_.advance(1);
    EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::Tutorial);
    EXPECT_TRUE(qobject_cast<TutorialIntroViewController *>(screen_->presentedViewController()));
    EXPECT_TRUE(ControllerManager::sharedManager().isTutorialIntro());
}

// ---- The drop-downs and the start button ----------------------------------------------------------

TEST_F(FirstRun, TheTargetIsPreselectedAndFixedAndTheFourElementsLeaveWhileAListIsOpen)
{
    // English to German leaves the learner only the mother language to pick: the target is filled
    // in and its button takes no touches.
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(languages()->autoselectTargetLanguage());
    EXPECT_TRUE(languages()->disabledTargetLanguage());
    EXPECT_EQ(languages()->selectedTargetLanguage(), LanguageTable::kGerman);
    EXPECT_FALSE(languages()->targetLanguageDropdownButton()->isUserInteractionEnabled());

    const double height = screen_->view()->bounds().height();
    // Pairs each element with its distance from the lower edge of the screen to its own top. An
    // element's resting position is therefore the height minus its margin.
    const QList<std::pair<kit::View *, double>> elements = {
        {screen_->defaultLabelDifficultyTitle(), screen_->difficultyTitleBottomMargin()},
        {screen_->viewDifficultyButtonsWrapper(), screen_->difficultyButtonsBottomMargin()},
        {screen_->buttonChooseLanguageComplete(), screen_->chooseLanguageCompleteButtonBottomMargin()},
        {screen_->buttonLogin(), screen_->loginButtonBottomMargin()}};
    for (const auto &[element, margin] : elements) {
        // A margin of 0 would make the resting position equal to the hidden one, and the checks
        // below could no longer tell them apart.
        EXPECT_GT(margin, 0);
        EXPECT_DOUBLE_EQ(element->frame().top(), height - margin);
    }
    // While the list is open the elements wait with their top exactly at the lower screen edge,
    // just out of sight. The presentation layer is read because it gives the position being shown,
    // not merely the one that was set.
    ASSERT_NO_FATAL_FAILURE(openMotherList());
    for (const auto &[element, margin] : elements)
        EXPECT_DOUBLE_EQ(element->layer()->presentation().frame().top(), height);
    // Closing without a choice has to bring the elements back to the same places, so the same
    // margins are used again.
    driver_->tap(languages()->motherLanguageDropdownButton());
    clock_.advance(0.5);
    for (const auto &[element, margin] : elements)
        EXPECT_DOUBLE_EQ(element->layer()->presentation().frame().top(), height - margin);
}

// The order matters to the learner: texts that changed after the elements had returned would be
// seen switching language.
TEST_F(FirstRun, ANewMotherLanguageRelocalisesEveryTextBeforeTheElementsComeBack)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(openMotherList());
    const double height = screen_->view()->bounds().height();
    // The clock isn't moved after this call in the test, so the checks that follow see the moment
    // right after the choice.
    choose(languages()->motherLanguageDropdownList(), LanguageTable::kSpanish);
    // The list is closing: the elements are still away, their texts already Spanish.
    EXPECT_DOUBLE_EQ(screen_->defaultLabelDifficultyTitle()->layer()->presentation().frame().top(), height);
    EXPECT_EQ(screen_->defaultLabelDifficultyTitle()->text(), text("SETTING_DIFFICULTY", LanguageTable::kSpanish) + QStringLiteral(":"));
    EXPECT_EQ(screen_->difficultyButtonAdvanced()->titleForState(kit::Control::Normal), text("SETTING_ADVANCED", LanguageTable::kSpanish));
    EXPECT_EQ(screen_->buttonChooseLanguageComplete()->titleForState(kit::Control::Normal), text("INTRO_START", LanguageTable::kSpanish));
    EXPECT_EQ(screen_->buttonLogin()->titleForState(kit::Control::Normal),
              text("LOGIN_POPUP_LOGIN", LanguageTable::kSpanish) + QStringLiteral(" / ") + text("ACCOUNT_SIGNUP", LanguageTable::kSpanish));
    EXPECT_EQ(screen_->labelLastScreenHeaderText()->text(), text("INTRO_LAST_SCREEN_TITLE", LanguageTable::kSpanish));
    EXPECT_EQ(screen_->buttonContinue()->titleForState(kit::Control::Normal), text("MAINLESSON_UI_CONTINUE", LanguageTable::kSpanish));
    // Guards the checks above: if the Spanish and English texts were the same, they would pass
    // even without any relocalising.
    EXPECT_NE(text("SETTING_ADVANCED", LanguageTable::kSpanish), text("SETTING_ADVANCED", LanguageTable::kEnglish));
    // Now the elements may come back. The title's shown position is compared again, this time with
    // its resting place.
    clock_.advance(0.5);
    EXPECT_DOUBLE_EQ(screen_->defaultLabelDifficultyTitle()->layer()->presentation().frame().top(),
                     height - screen_->difficultyTitleBottomMargin());
    EXPECT_EQ(MultiLang::getMotherLanguage(), LanguageTable::kSpanish);
    EXPECT_EQ(languages()->selectedMotherLanguage(), LanguageTable::kSpanish);
}

// Takes the button through four situations: a preselected language, none on offer, a list closed
// without a choice, and a choice made.
TEST_F(FirstRun, TheStartButtonFollowsTheMotherChoice)
{
    ASSERT_NO_FATAL_FAILURE(open());
    kit::Button *startButton = screen_->buttonChooseLanguageComplete();
    EXPECT_TRUE(startButton->isEnabled()) << "the mother language is preselected";
    EXPECT_DOUBLE_EQ(startButton->alpha(), 1.0);

    // Without a mother choice (a stored language the list does not offer) it waits for one.
    closeScreen();
    // An id far beyond German that the list doesn't contain, so nothing can be preselected. It is
    // set between closing and opening because the screen takes its selection at load.
    MultiLang::setMotherLanguage(LanguageTable::kGerman + 1000);
    ASSERT_NO_FATAL_FAILURE(open());
    // The earlier pointer belonged to the closed screen, so the button has to be fetched again
    // from the new one.
    startButton = screen_->buttonChooseLanguageComplete();
    // Confirms that the situation really came about; otherwise a disabled button would have some
    // other cause.
    ASSERT_FALSE(languages()->dropdownHasSelectedItem(0));
    EXPECT_FALSE(startButton->isEnabled());
    // The button stays visible but faint at an alpha of 0.1, and goes back to 1.0 as soon as a
    // language is chosen.
    EXPECT_DOUBLE_EQ(startButton->alpha(), 0.1);
    ASSERT_NO_FATAL_FAILURE(openMotherList());
    driver_->tap(languages()->motherLanguageDropdownButton());
    clock_.advance(0.5);
    EXPECT_FALSE(startButton->isEnabled()) << "a list closed without a choice";
    ASSERT_NO_FATAL_FAILURE(openMotherList());
    choose(languages()->motherLanguageDropdownList(), LanguageTable::kEnglish);
    clock_.advance(0.5);
    EXPECT_TRUE(startButton->isEnabled());
    EXPECT_DOUBLE_EQ(startButton->alpha(), 1.0);
}

// ---- Log-in and sign-up -----------------------------------------------------------------------------

TEST_F(FirstRun, ALogInWithoutASavedCredentialOpensTheAccountScreenAndGivesTheButtonsBack)
{
    ASSERT_NO_FATAL_FAILURE(open());
    driver_->tap(screen_->buttonLogin());
    // The account screen doesn't have to appear within the tap itself, so the test waits for the
    // condition instead of a fixed time.
    ASSERT_TRUE(settleOn(clock_, [&] { return screen_->presentedViewController() != nullptr; }));
    auto *account = qobject_cast<AccountViewController *>(screen_->presentedViewController());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->delegate(), screen_.get());
    EXPECT_FALSE(account->signUp());
    // Both buttons must work again once the account screen is up, or a learner who closes it would
    // be stuck on the first-run screen.
    EXPECT_TRUE(screen_->buttonLogin()->isEnabled());
    EXPECT_TRUE(screen_->buttonChooseLanguageComplete()->isEnabled());
}

TEST_F(FirstRun, AnOfflineLogInTapShowsTheAlertAndGivesBothButtonsBackAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The connection goes only after the screen has opened, so what follows is the effect of the
    // tap and not of an offline start.
    Util::setInternetConnectionActive(false);
    driver_->tap(screen_->buttonLogin());
    EXPECT_EQ(kit::AlertView::visibleAlerts().size(), 1u) << "the no-connection alert";
    // Read before the clock moves: the buttons must be usable at once, not after some delay.
    EXPECT_TRUE(screen_->buttonLogin()->isEnabled());
    EXPECT_TRUE(screen_->buttonChooseLanguageComplete()->isEnabled());
    // Gives a late account screen the time to show up. Checking only right after the tap would
    // miss one that opens with a delay.
    clock_.advance(2);
    EXPECT_EQ(screen_->presentedViewController(), nullptr) << "no account screen";
    EXPECT_TRUE(screen_->buttonLogin()->isEnabled());
    EXPECT_TRUE(screen_->buttonChooseLanguageComplete()->isEnabled());
}

TEST_F(FirstRun, ARegisteredLearnerSeesNoLogInButton)
{
    User account;
    account.setState(1);
    // The user has to be set before the screen opens, because the test looks at the log-in button
    // as it stands after loading.
    manager().setCurrentUser(account);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(screen_->buttonLogin()->isHidden());
}

TEST_F(FirstRun, ASignUpGoesOnWithTheOnboarding)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Calls the screen's sign-up callback directly, without going through the account screen, so
    // only the reaction to it is tested.
    screen_->didSignUp();
    clock_.advance(1);
    EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::Tutorial);
    EXPECT_TRUE(qobject_cast<TutorialIntroViewController *>(screen_->presentedViewController()));
    // Without received A/B tests the step can't be attributed yet, so it must still be in the
    // queue and not be lost.
    EXPECT_TRUE(manager().abCounterStepsQueue().contains(2)) << "the sign-up step, waiting for the A/B tests";
}

TEST_F(FirstRun, ALogInGoesHomeWithoutTheOnboarding)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The counterpart of the sign-up: the same direct call, but the learner is taken to the home
    // screen and the tutorial counts as completed.
    screen_->didLogIn();
    clock_.advance(1);
    EXPECT_TRUE(qobject_cast<MainViewController *>(window_->rootViewController()));
    EXPECT_TRUE(Util::isTutorialCompleted());
    // The state never left its starting value, which shows that the flow was bypassed and not run
    // through quickly.
    EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::ChooseLanguage) << "no profile set-up, intro or tutorial";
    EXPECT_TRUE(manager().abCounterStepsQueue().contains(1)) << "the log-in step";
}

// ---- Counters and analytics ---------------------------------------------------------------------------

struct GroupCase
{
    const char *name;
    // The value the random source returns, whatever bound it is asked for: 0 must lead to false
    // and 1 to true.
    int draw;
    bool group;
};

// Runs both outcomes of the draw, so a group that is fixed to one value fails in one of the two.
class FirstRunCounters : public FirstRun, public ::testing::WithParamInterface<GroupCase>
{
};

TEST_P(FirstRunCounters, TheGroupIsDrawnOnceAndEveryLoadIsCounted)
{
    UserDefaultsManager &defaults = UserDefaultsManager::sharedManager();
    // A group left over from earlier would keep the draw from happening, and the test would then
    // read the old value.
    ASSERT_FALSE(defaults.existsUserDefault(UserDefaultsManager::ABGroup));
    const int draw = GetParam().draw;
    Util::setRandomSource([draw](int) { return draw; });
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(defaults.existsUserDefault(UserDefaultsManager::ABGroup));
    EXPECT_EQ(defaults.getBoolForUserDefault(UserDefaultsManager::ABGroup), GetParam().group);
    EXPECT_EQ(defaults.getIntegerForUserDefault(UserDefaultsManager::FirstScreenLoads), 1);

    // A second first-run screen (after a sign-out) draws nothing and counts one more load.
    Util::setRandomSource([draw](int) { return 1 - draw; });
    closeScreen();
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(defaults.getBoolForUserDefault(UserDefaultsManager::ABGroup), GetParam().group);
    // The load counter moves on although the group stays, so the two must not depend on the same
    // first-time check.
    EXPECT_EQ(defaults.getIntegerForUserDefault(UserDefaultsManager::FirstScreenLoads), 2);
}

INSTANTIATE_TEST_SUITE_P(FirstRun, FirstRunCounters, ::testing::Values(GroupCase{"GroupA", 0, false}, GroupCase{"GroupB", 1, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// Reads the animation chain at chosen moments, then taps the button at its end and follows the
// handover.
TEST_F(FirstRun, TheLastScreenComesInStepsAndTheContinueButtonHandsOverToTheHomeScreen)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(storedTutorialStep(), QStringLiteral("ChooseLanguage"));
    ASSERT_NO_FATAL_FAILURE(start());
    kit::ViewController *tutorial = screen_->presentedViewController();
    ASSERT_NE(tutorial, nullptr);
    // Registers the tutorial with the manager and has it removed, which unwinds the flow to the
    // last screen. The clock isn't moved before the set-up is read, so the elements are still in
    // their starting places.
    ControllerManager::sharedManager().addController(tutorial->shared_from_this());
    ControllerManager::sharedManager().removeControllers();

    // Set up: everything hidden, out of place by its offset.
    const double halfWidth = screen_->view()->bounds().width() / 2;
    kit::View *header = screen_->labelLastScreenHeaderText();
    const QList<kit::View *> panels = screen_->lastScreenInfoViews();
    ASSERT_EQ(panels.size(), 4);
    kit::Button *next = screen_->buttonContinue();
    // The resting places are worked out from the displaced ones: the header starts 20 points too
    // high, the panels half a screen width too far left, and the button too low by its offset.
    const QRectF headerHome = header->frame().translated(0, 20);
    const double panelHome = panels.first()->frame().left() + halfWidth;
    const QRectF nextHome = next->frame().translated(0, -screen_->continueButtonOffset());
    EXPECT_DOUBLE_EQ(screen_->imageLogo()->layer()->presentation().opacity, 0.0) << "the logo's fade starts from nothing";
    EXPECT_DOUBLE_EQ(header->alpha(), 0.0);
    EXPECT_DOUBLE_EQ(next->alpha(), 0.0);

    // The logo fades in over 0.6 s, then after 0.6 s six steps of 0.6 s each (read mid-step).
    clock_.advance(0.9);
    // At 0.9 s the logo is done and the pause before the steps, from 0.6 to 1.2 s, is running, so
    // the header must still be hidden.
    EXPECT_EQ(storedTutorialStep(), QStringLiteral("LastPage"));
    EXPECT_DOUBLE_EQ(screen_->imageLogo()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(header->alpha(), 0.0);
    // Now at 2.1 s, the middle of the second step (1.8 to 2.4 s). The header's step is over and
    // the first panel's is running; alpha() already gives the value the step is heading for, so it
    // reads 1.0.
    clock_.advance(1.2);
    EXPECT_DOUBLE_EQ(header->alpha(), 1.0);
    EXPECT_EQ(header->frame(), headerHome);
    EXPECT_DOUBLE_EQ(panels[0]->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(panels[1]->alpha(), 0.0) << "the second panel waits for the first";
    // Now at 3.9 s, in the fifth step (3.6 to 4.2 s), which brings the last panel. The button's
    // step is still to come.
    clock_.advance(1.8);
    for (kit::View *panel : panels) {
        EXPECT_DOUBLE_EQ(panel->alpha(), 1.0);
        EXPECT_DOUBLE_EQ(panel->frame().left(), panelHome);
    }
    EXPECT_DOUBLE_EQ(next->alpha(), 0.0);
    // Now at 4.5 s, inside the sixth step, which ends at 4.8 s. The half second after these checks
    // goes past that end, so the tap doesn't meet a running animation.
    clock_.advance(0.6);
    EXPECT_DOUBLE_EQ(next->alpha(), 1.0);
    EXPECT_EQ(next->frame(), nextHome);
    clock_.advance(0.5);

    // The handover.
    kit::Analytics::shared().clearRecord();
    driver_->tap(next);
    EXPECT_TRUE(next->titleForState(kit::Control::Normal).isEmpty());
    const std::vector<kit::View *> &inButton = next->subviews();
    // The title gives way to exactly one activity indicator inside the button, so the learner sees
    // that the tap was taken while the home screen is being prepared.
    EXPECT_EQ(std::count_if(inButton.begin(), inButton.end(), [](kit::View *view) { return qobject_cast<kit::ActivityIndicatorView *>(view); }), 1);
    const auto events = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().arguments.value(0).toString(), QStringLiteral("Launch: Skip"));
    clock_.advance(1);
    EXPECT_TRUE(qobject_cast<MainViewController *>(window_->rootViewController()));
    // The flow must let go of the first-run screen once the window has a new root.
    EXPECT_EQ(ControllerManager::sharedManager().rootViewController(), nullptr);
    EXPECT_TRUE(Util::isTutorialCompleted());
    EXPECT_EQ(storedTutorialStep(), QStringLiteral("Complete"));
}

TEST_F(FirstRun, TheLastScreenChainEndsExactlyAfterItsSixSteps)
{
    ASSERT_NO_FATAL_FAILURE(open());
    bool ended = false;
    // Starts the chain directly, without the logo's fade before it. What remains is the 0.6 s
    // pause and six steps of 0.6 s, 4.2 s in all.
    screen_->startLastScreenAnimationsWithCompletion([&] { ended = true; });
    // Stops at 4.19 s, then goes on to 4.21 s. The margin of 0.01 s on either side keeps rounding
    // in the sums from deciding the result.
    clock_.advance(0.6 + 6 * 0.6 - 0.01);
    EXPECT_FALSE(ended);
    clock_.advance(0.02);
    EXPECT_TRUE(ended);
}

// ---- Failing servers ----------------------------------------------------------------------------------

struct FaultCase
{
    // Names the case and, when a path is given, the request that is to fail and the way it fails.
    const char *name;
    const char *path; // null: the server is down
    const char *fault;
    // Whether the failure keeps the guest from being created. Only then may the user remain
    // without an upload.
    bool guestFails;
};

// Covers failures of the guest, A/B test and counter requests, and a server that doesn't answer at
// all.
class FailingServer : public FirstRun, public ::testing::WithParamInterface<FaultCase>
{
};

// A failing server may cost the upload or the A/B tests, but the learner must still reach the
// tutorial with the chosen difficulty stored.
TEST_P(FailingServer, TheOnboardingGoesOn)
{
    const FaultCase &row = GetParam();
    if (row.path) {
        // The fault is limited to one path, so the other requests are answered as usual. This is
        // how a failure of the A/B tests can be told apart from one of the guest.
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/") + QLatin1String(row.path), QLatin1String(row.fault), 5));
    } else {
        server_.stop();
    }
    // The A/B tests are asked for before the screen opens, so their failure is already under way
    // when the learner leaves the choice.
    manager().setLastABTestsUpdateTimestamp(0);
    manager().updateABTestsFromFreshStart(false);
    ASSERT_NO_FATAL_FAILURE(open());
    driver_->tap(screen_->difficultyButtonIntermediate());
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(screen_->screenState(), StartChooseLangViewController::Tutorial);
    EXPECT_TRUE(qobject_cast<TutorialIntroViewController *>(screen_->presentedViewController()));
    EXPECT_FALSE(ControllerManager::sharedManager().isIntroABTestActive()) << "no tests: their defaults";
    // The screen has moved on without waiting for the server. Only now, with the requests finished
    // or given up, is the upload state final.
    ASSERT_TRUE(waitForPendingWork(clock_));
    // The difficulty is kept on the device, so it must be there in the cases without any server
    // too.
    EXPECT_EQ(storedDifficulty(LanguageTable::kGerman), 2);
    // With the guest request answered by a 500 the user stays not uploaded; with only the A/B
    // tests failing the upload must have worked.
    EXPECT_EQ(manager().isUserUploaded(), !row.guestFails);
}

INSTANTIATE_TEST_SUITE_P(FirstRun, FailingServer,
                         ::testing::Values(FaultCase{"GuestStatus500", "user/new", "status-500", true},
                                           FaultCase{"GuestBrokenJson", "user/new", "invalid-json", true},
                                           FaultCase{"ABTestsStatus500", "data/ab-tests", "status-500", false},
                                           FaultCase{"ABTestsBrokenJson", "data/ab-tests", "invalid-json", false},
                                           FaultCase{"CounterStatus500", "user/ab-counter", "status-500", false},
                                           FaultCase{"ServerDown", nullptr, nullptr, true}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
