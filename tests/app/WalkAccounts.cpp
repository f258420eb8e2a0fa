// The guest turns into an e-mail account from the statistics tab, signs out from the settings and
// logs in again from the first-run screen: the progress stays the learner's throughout.

#include "WalkProgress.h"
#include "WalkthroughSupport.h"

#include "progress/views/WordCloudBackgroundView.h"

#include "progress/views/BrainMapView.h"

#include "shell/CoachMarkView.h"

#include "kit/scrolling/ScrollView.h"

#include "home/CategoryLessonViewController.h"
#include "home/LessonItemViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "settings/SettingsViewController.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "server/screens/AccountViewController.h"
#include "server/screens/SignUpViewController.h"
#include "shell/TabBarButton.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/forms/FormInputView.h"

#include "kit/screens/TabBar.h"

namespace walk {

namespace {

// The name holds a non-ASCII letter, so its uses below go through QString::fromUtf8, while the
// e-mail and password are plain ASCII and go through fromLatin1. Reading the name as Latin-1 would
// split the accented letter in two and break the label checks.
constexpr const char *kName = "Lucía Walker";
constexpr const char *kEmail = "lucia.walker@example.org";
constexpr const char *kPassword = "paseo-42";

} // namespace

// Expects the home screen with the category's pin within reach, and ends on the home screen again
// with nothing on top. wrongPages goes unchanged to playLesson. A fatal assertion only returns
// from this method, so a caller has to check for it, as the ASSERT_NO_FATAL_FAILURE wrappers here
// do for the inner steps.
void Walkthrough::playLessonFrom(int categoryId, const QList<int> &wrongPages)
{
    ASSERT_NO_FATAL_FAILURE(tapCategoryPin(categoryId));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<CategoryLessonViewController *>(topScreen()) != nullptr; }, 60)) << chain().toStdString();
    auto *category = dynamic_cast<CategoryLessonViewController *>(topScreen());
    // The button positions are compared with the window below, so the opening animation has to be
    // over first; a page still moving could be missed or mistaken for the one on screen.
    wait(MainScreenCategoryAnimator::kDuration + 0.5);
    // The carousel shows the next lesson to play.
    const QRectF screen(QPointF(), window().bounds().size());
    // The lesson on show is found by geometry: the first page whose start button has its centre
    // inside the window. Neighbouring carousel pages lie outside it and are skipped, as are pages
    // that are not lessons, and once a match is found the null test keeps later ones from
    // replacing it.
    LessonItemViewController *lessonPage = nullptr;
    for (const auto &page : category->pages())
        if (auto *lesson = dynamic_cast<LessonItemViewController *>(page.get()); lesson && !lessonPage)
            if (screen.contains(lesson->buttonStart()->convertRect(lesson->buttonStart()->bounds(), nullptr).center()))
                lessonPage = lesson;
    ASSERT_TRUE(lessonPage) << "no lesson on screen";
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(lessonPage->buttonStart(), "the lesson's start"));
    ASSERT_NO_FATAL_FAILURE(playLesson(wrongPages));
    ASSERT_NO_FATAL_FAILURE(leaveResult());
    // Compares with the pointer taken above, so it must be the very same category screen that
    // returns, not a new one of the same class.
    ASSERT_TRUE(advanceUntil([&] { return topScreen() == category; }, 10)) << chain().toStdString();
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(category->btnBack(), "the category's back button"));
    // The last condition is what proves that no screen is left above home: the topmost screen has
    // to be the window's root controller itself.
    ASSERT_TRUE(advanceUntil([&] { return home() && home()->isVisible() && topScreen() == window().rootViewController(); }, 10))
        << chain().toStdString();
    wait(1);
}

// One continuous story in which each stage needs the state left by the one before: guest, new
// account, signed out, logged in again. It must start on the home screen with nobody logged in,
// and it ends there with the account logged in. The progress read at the start is the yardstick
// for the checks after the sign-up and after the log-in.
void Walkthrough::accounts()
{
    ASSERT_TRUE(home() && home()->isVisible()) << chain().toStdString();
    ASSERT_FALSE(UserManager::sharedManager().isUserLoggedInDoviri()) << "the walk signs a guest up";
    // Has to be read before the account exists. It lives in memory, so it outlasts the sign-out
    // that empties the device's own data.
    const LearnerProgress before = LearnerProgress::read();
    // The attempts not yet on the server (none when every upload went through).
    const QStringList waiting = LearnerProgress::rows(QStringLiteral("SELECT unit_type, unit_id FROM learning_unit_log WHERE finished = 1"));

    // ---- The statistics tab: the guest's profile block offers an account.
    ASSERT_NO_FATAL_FAILURE(tapTab(kStatisticsTab));
    // The tab's controller is fetched anew at each poll and tested for null, and the button must
    // also be touchable, so the later steps can use the pointer without further checks.
    ASSERT_TRUE(advanceUntil([&] {
        auto *tab = home()->statisticsProfileViewController();
        return tab && tab->isSelected() && touchable(tab->buttonConnect());
    })) << chain().toStdString();
    StatisticsProfileViewController *statistics = home()->statisticsProfileViewController();
    // The brain map's hint comes up once the tab shows the learned words (when its picture has
    // come from the server): the learner taps into it, and closes the learned words' cloud it opens.
    const auto answerBrainMapHint = [&] {
        // A missing hint is no failure: the lambda then returns early and leaves the tab as it
        // was. It is run twice, before the sign-up and after it, since the hint may come up at
        // either time.
        wait(2);
        if (!answerHint(QStringLiteral("accounts-brain-hint")))
            return;
        wait(2);
        snap(QStringLiteral("accounts-brain-words"));
        BrainMapView *map = statistics->wordsBrainMapView();
        // A missing map gives a null chrome rather than a crash, so the assertion below reports
        // both cases.
        WordCloudBackgroundView *chrome = map ? map->wordCloudBackgroundViewObject() : nullptr;
        ASSERT_TRUE(chrome) << "the words' cloud";
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(chrome->buttonClose(), "the words' cloud close button"));
        wait(2);
    };
    ASSERT_NO_FATAL_FAILURE(answerBrainMapHint());
    // The tab keeps its scroll position: the learner drags back to its top, where the profile is.
    kit::ScrollView *content = statistics->scrollViewContent();
    // Each drag moves the finger down by 80 % of the view's height, 400 for a view 500 high, which
    // brings the content above into view. The loop stops within 1 of the top, or after five drags
    // so that a view that will not move cannot hang the walk.
    for (int drags = 0; drags < 5 && content->contentOffset().y() > 1; ++drags) {
        driver().drag(content, QSizeF(0, content->bounds().height() * 0.8));
        wait(1.5);
    }
    // The loop also ends when its five drags are used up, so the position is checked again here.
    ASSERT_LE(content->contentOffset().y(), 1) << "the statistics tab back at its top";
    snap(QStringLiteral("accounts-statistics-guest"));
    EXPECT_EQ(statistics->labelUserName()->text(), MultiLang::localizedStringForKey(QStringLiteral("NOT_CONNECTED")));
    EXPECT_EQ(statistics->buttonConnect()->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QStringLiteral("LOGIN_POPUP_CREATE_ACCOUNT")));

    // Linux keeps no saved credential: the account screen opens on its sign-up tab.
    driver().tap(statistics->buttonConnect());
    // Filled in by the polling lambda through its reference capture; once the wait has succeeded
    // it is not null.
    AccountViewController *account = nullptr;
    ASSERT_TRUE(advanceUntil([&] {
        account = dynamic_cast<AccountViewController *>(topScreen());
        return account && touchable(account->buttonSignUpWithEmail());
    })) << chain().toStdString();
    // Waits out the slide-in, with a small margin, so that the tap below lands where the button
    // comes to rest.
    wait(kit::ViewController::coverVerticalDuration + 0.2);
    EXPECT_TRUE(account->isOnSignUpTab());
    snap(QStringLiteral("accounts-sign-up-choices"));

    // ---- Sign-up with e-mail, step by step: the name, the e-mail, the password twice.
    driver().tap(account->buttonSignUpWithEmail());
    SignUpViewController *form = account->signUpViewController();
    // typeText names no field, so the walk checks that the right one has the focus before it
    // types.
    ASSERT_TRUE(advanceUntil([&] { return form->formInputName()->textField()->isFirstResponder(); }, 3));
    wait(account->scrollAnimationDuration() + 0.1);
    snap(QStringLiteral("accounts-sign-up-name"));
    // Handles one single-field step: focus, typing, Continue, and the card's move. The stage
    // argument is the one expected after Continue, so the name step passes 2 and the e-mail step
    // 3. The password step is written out separately, as it has two fields and ends with the
    // account screen closing.
    const auto step = [&](FormInputView *input, const QString &typed, int stage, const char *name) {
        ASSERT_TRUE(advanceUntil([&] { return input->textField()->isFirstResponder(); }, 3)) << name;
        driver().typeText(typed);
        // A button takes no tap while its look follows the typing.
        wait(AccountViewController::kButtonAnimationDuration + 0.05);
        snap(QStringLiteral("accounts-sign-up-%1").arg(QLatin1String(name)));
        // An enabled Continue button shows that the form took the typed text; checking it first
        // tells a refused input from a tap that had no effect.
        ASSERT_TRUE(form->buttonContinue()->isEnabled()) << name;
        tapWhenReady(form->buttonContinue(), name, 3);
        ASSERT_TRUE(advanceUntil([&] { return form->stage() == stage; }, 3)) << name << " stays on step " << form->stage();
        wait(SignUpViewController::kCardAnimationDuration + 0.1);
    };
    ASSERT_NO_FATAL_FAILURE(step(form->formInputName(), QString::fromUtf8(kName), 2, "name"));
    ASSERT_NO_FATAL_FAILURE(step(form->formInputEmail(), QString::fromLatin1(kEmail), 3, "email"));
    EXPECT_EQ(form->labelUserName()->text(), QString::fromUtf8(kName)) << "the card shows who is being created";
    EXPECT_EQ(form->labelUserEmail()->text(), QString::fromLatin1(kEmail));
    ASSERT_TRUE(advanceUntil([&] { return form->formInputPassword()->textField()->isFirstResponder(); }, 3));
    driver().typeText(QString::fromLatin1(kPassword));
    // The second field is reached by a tap, not by Continue, because both password fields belong
    // to the same step.
    driver().tap(form->formInputCheckPassword()->textField());
    driver().typeText(QString::fromLatin1(kPassword));
    wait(AccountViewController::kButtonAnimationDuration + 0.05);
    snap(QStringLiteral("accounts-sign-up-password"));
    tapWhenReady(form->buttonContinue(), "Continue on the password step", 3);

    // The account screen closes after its check mark; the tab shows the new account.
    ASSERT_TRUE(settle([&] { return UserManager::sharedManager().isUserLoggedInDoviri() || !alerts().empty(); }))
        << "the sign-up got no answer";
    // The wait above ends either on the log-in or on an alert, and this line tells the two apart.
    // The message is evaluated only when the assertion fails, so back() is not called on an empty
    // list.
    ASSERT_TRUE(alerts().empty()) << alerts().back()->message().toStdString();
    ASSERT_TRUE(advanceUntil([&] { return !dynamic_cast<AccountViewController *>(topScreen()); }, 5)) << chain().toStdString();
    wait(1);
    snap(QStringLiteral("accounts-statistics-signed-up"));
    EXPECT_EQ(statistics->labelUserName()->text(), QString::fromUtf8(kName));
    EXPECT_EQ(statistics->buttonConnect()->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QStringLiteral("SETTING_SIGNOUT")));

    // The progress so far is the account's on the server: every attempt once, none left behind.
    wait(2);
    // An attempt counts as delivered once its finished row is gone from learning_unit_log. The
    // server is read only after this, or an upload still on its way would look like a lost
    // attempt. On failure the rows left now are printed beside those that waited before the
    // sign-up, to show which ones are new.
    ASSERT_TRUE(settle([&] { return LearnerProgress::rows(QStringLiteral("SELECT id FROM learning_unit_log WHERE finished = 1")).isEmpty(); }))
        << "attempts left on the device: " << LearnerProgress::rows(QStringLiteral("SELECT * FROM learning_unit_log")).join(QStringLiteral("; ")).toStdString()
        << " (waiting before the sign-up: " << waiting.join(QStringLiteral("; ")).toStdString() << ")";
    const QStringList attempts = serverAttempts(server());
    EXPECT_TRUE(repeatedServerAttempts(server()).isEmpty()) << repeatedServerAttempts(server()).join(QStringLiteral("; ")).toStdString();
    // The account's id is the key to the attempt checks below; an empty result means that no row
    // matches both the address and the state.
    const QString accountId = server().store().value(QStringLiteral("SELECT id FROM account WHERE email = ? AND state = 1"), {QString::fromLatin1(kEmail)});
    ASSERT_FALSE(accountId.isEmpty()) << "no account for " << kEmail;
    int finishedLessons = 0;
    // A line that meets both conditions still counts once, because they are joined by a logical
    // or.
    for (const QString &line : before.completed)
        if (line.startsWith(QStringLiteral("finished_count=")) || line.contains(QStringLiteral("kind=lesson")))
            finishedLessons += 1;
    int doneOnServer = 0;
    for (const QString &line : attempts) {
        // The colon belongs to the prefix: without it, account 1 would also accept the lines of
        // account 12.
        EXPECT_TRUE(line.startsWith(accountId + QLatin1Char(':'))) << "an attempt of another learner: " << line.toStdString();
        // Adds 1 only when both ends of the line match. For account 7, a line that starts with "7:
        // 0/" and ends with "done 1" counts, while one starting with "7: 1/" or ending with "done
        // 0" adds nothing.
        doneOnServer += line.startsWith(accountId + QStringLiteral(": 0/")) && line.endsWith(QStringLiteral("done 1")) ? 1 : 0;
    }
    // A lower bound, not an equality: the server may hold more finished attempts than the device
    // has lines counted above.
    EXPECT_GE(doneOnServer, finishedLessons) << attempts.join(QStringLiteral("; ")).toStdString();
    // Compares the whole progress, whereas the check after the log-in leaves the recordings out,
    // since those do not survive the sign-out.
    EXPECT_EQ(LearnerProgress::read(), before) << "the sign-up changed the progress";

    ASSERT_NO_FATAL_FAILURE(answerBrainMapHint());

    // ---- Sign-out from the settings: asked first, then the first-run screen is the root.
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(statistics->buttonSettings(), "the settings button"));
    SettingsViewController *settings = nullptr;
    ASSERT_TRUE(advanceUntil([&] {
        settings = dynamic_cast<SettingsViewController *>(topScreen());
        return settings && touchable(settings->buttonConnect());
    })) << chain().toStdString();
    wait(kit::ViewController::coverVerticalDuration + 0.2);
    snap(QStringLiteral("accounts-settings-signed-in"));
    EXPECT_EQ(settings->lblUserName()->text(), QString::fromUtf8(kName));
    EXPECT_EQ(settings->buttonConnect()->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QStringLiteral("SETTING_SIGNOUT")));
    driver().tap(settings->buttonConnect());
    ASSERT_TRUE(advanceUntil([&] { return !alerts().empty(); }, 10)) << "no question before the sign-out";
    // Holds its own shared pointer, so the alert stays alive while it is checked and tapped even
    // if the list of alerts changes.
    const std::shared_ptr<kit::AlertView> question = alerts().back();
    EXPECT_EQ(question->title(), MultiLang::localizedStringForKey(QStringLiteral("APP_QUIT")));
    wait(0.5);
    snap(QStringLiteral("accounts-sign-out-question"));
    // Picks the button that is not the cancel one, wherever that stands: a cancel index of 0 gives
    // button 1, any other gives button 0. This relies on the question having just two answers.
    driver().tap(question->buttonView(question->cancelButtonIndex() == 0 ? 1 : 0));
    StartChooseLangViewController *firstRun = nullptr;
    ASSERT_TRUE(advanceUntil([&] {
        // Looks at the window's root and not at the topmost screen, because the sign-out must
        // replace the root. The test for a presented controller makes sure that nothing still
        // covers it.
        firstRun = dynamic_cast<StartChooseLangViewController *>(window().rootViewController());
        return firstRun && !firstRun->presentedViewController() && touchable(firstRun->buttonLogin());
    })) << chain().toStdString();
    wait(2);
    snap(QStringLiteral("accounts-first-run-after-sign-out"));
    // Together these checks show a device back in its first-run state, so whatever progress is
    // found after the log-in must have come from the server.
    EXPECT_FALSE(UserManager::sharedManager().isUserLoggedInDoviri());
    EXPECT_FALSE(Util::isTutorialCompleted());
    EXPECT_TRUE(LearnerProgress::read().completed.isEmpty()) << "the learner's data leaves the device with the sign-out";

    // ---- Log-in from the first-run screen with the e-mail and password: straight home.
    driver().tap(firstRun->buttonLogin());
    AccountViewController *logIn = nullptr;
    ASSERT_TRUE(advanceUntil([&] {
        logIn = dynamic_cast<AccountViewController *>(topScreen());
        return logIn && touchable(logIn->formInputEmail());
    })) << chain().toStdString();
    wait(kit::ViewController::coverVerticalDuration + 0.2);
    // Coming from the first-run screen's log-in button, the account screen has to open on its
    // other tab, unlike from the statistics tab.
    EXPECT_FALSE(logIn->isOnSignUpTab());
    driver().tap(logIn->formInputEmail()->textField());
    driver().typeText(QString::fromLatin1(kEmail));
    driver().tap(logIn->formInputPassword()->textField());
    driver().typeText(QString::fromLatin1(kPassword));
    wait(AccountViewController::kButtonAnimationDuration + 0.05);
    snap(QStringLiteral("accounts-log-in"));
    ASSERT_TRUE(logIn->buttonLogIn()->isEnabled());
    driver().tap(logIn->buttonLogIn());
    ASSERT_TRUE(settle([&] { return UserManager::sharedManager().isUserLoggedInDoviri() || !alerts().empty(); })) << "the log-in got no answer";
    ASSERT_TRUE(alerts().empty()) << alerts().back()->message().toStdString();
    ASSERT_TRUE(advanceUntil([&] { return home() && home()->isVisible() && topScreen() == window().rootViewController(); }, 10))
        << chain().toStdString();
    // The points, levels, streaks and completions come back from the server; the recordings were the
    // device's own (the sign-out's wipe took them, the server keeps only their reports).
    const auto sameProgress = [&] {
        // Read afresh at each poll, because the progress may still be arriving after the home
        // screen is shown.
        const LearnerProgress now = LearnerProgress::read();
        return now.profiles == before.profiles && now.completed == before.completed;
    };
    ASSERT_TRUE(settle(sameProgress)) << LearnerProgress::read() << "\n  before: " << before;
    wait(2);
    snap(QStringLiteral("accounts-home-after-log-in"));
    // The flag was false after the sign-out; the log-in has to set it again, without the tutorial
    // being played.
    EXPECT_TRUE(Util::isTutorialCompleted());
    EXPECT_EQ(UserManager::sharedManager().currentUser()->email(), QString::fromLatin1(kEmail));
}


} // namespace walk
