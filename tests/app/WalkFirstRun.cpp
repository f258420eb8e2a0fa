// The first run from a new data folder: the first-run screen (English preselected and fixed), Spanish
// chosen as the mother language from the drop-down, a difficulty, Start; the intro pages (the local
// server puts the learner in the intro group); the tutorial played by the learner's hand with one
// wrong and one right answer; its result screen; the home screen as the window's root.

#include "WalkthroughSupport.h"

#include "shell/onboarding/TutorialTestSupport.h"

#include "settings/LanguageSettingsViewController.h"
#include "shell/onboarding/IntroViewController.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "shell/onboarding/TutorialIntroViewController.h"
#include "toolkit/controls/AKLookups.h"
#include "toolkit/controls/AKLookupsListViewController.h"

#include "kit/scrolling/TableView.h"

namespace walk {

namespace {

// The beginner's difficulty, kept as shown.
constexpr int kBeginnerAsStored = 1;

QString text(const char *key, qint64 language) { return MultiLang::localizedStringForKey(QString::fromLatin1(key), language); }

} // namespace

void Walkthrough::firstRun()
{
    // The server's A/B values for English put the learner in the intro group before the app asks.
    const devserver::Reply reply = server().control(
        QStringLiteral("ab-values"),
        {{QStringLiteral("language_id"), kEnglish},
         {QStringLiteral("values"), QJsonObject{{QStringLiteral("tutorialSubscription"), true}, {QStringLiteral("tutorialSubscriptionGift"), false}}}});
    ASSERT_EQ(reply.status, 200) << reply.body.constData();

    // A new data folder speaks the machine's language (English here), whatever an earlier test
    // of this process left in the language state.
    MultiLang::setMotherLanguage(kEnglish);
    ASSERT_NO_FATAL_FAILURE(launch());
    auto *first = dynamic_cast<StartChooseLangViewController *>(window().rootViewController());
    ASSERT_NE(first, nullptr) << chain().toStdString();
    ASSERT_TRUE(settle([&] { return !requestsTo(QStringLiteral("data/ab-tests")).isEmpty(); })) << "the A/B tests";
    wait(1);
    LanguageSettingsViewController *languages = first->languageSettingsViewController();
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->selectedTargetLanguage(), kEnglish);
    EXPECT_FALSE(touchable(languages->targetLanguageDropdownButton()) && languages->targetLanguageDropdownButton()->isEnabled())
        << "the target is fixed";
    snap(QStringLiteral("first-run"));

    // Spanish from the mother-language drop-down, scrolled to by the learner's finger.
    tapWhenReady(languages->motherLanguageDropdownButton(), "the mother-language drop-down");
    wait(0.5);
    AKLookupsListViewController *list = languages->motherLanguageDropdownList();
    ASSERT_TRUE(list && list->isViewLoaded() && list->view()->superview()) << "the list opens";
    const QList<AKLookupsItem> items = list->items();
    int row = -1;
    for (int at = 0; at < items.size(); ++at)
        if (items[at]->lookupId() == kSpanish)
            row = at;
    ASSERT_GE(row, 0) << "Spanish is in the list";
    kit::TableView *table = list->tableView();
    const auto rowShown = [&] {
        kit::TableViewCell *cell = table->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0));
        if (!cell || !touchable(cell))
            return false;
        const QRectF shown = table->convertRect(table->bounds(), nullptr);
        return shown.contains(cell->convertRect(cell->bounds(), nullptr));
    };
    for (int drag = 0; drag < 20 && !rowShown(); ++drag) {
        // The finger moves the list toward the row: up when the row lies below what shows.
        const bool below = table->rectForRowAtIndexPath(kit::IndexPath::forRow(row, 0)).center().y() > table->contentOffset().y() + table->bounds().height() / 2;
        const QPointF centre = driver().centerOf(table);
        driver().drag(centre, centre + QPointF(0, (below ? -1 : 1) * table->bounds().height() / 3));
        wait(1);
    }
    ASSERT_TRUE(rowShown()) << "the Spanish row scrolled into view";
    snap(QStringLiteral("mother-language-list"));
    driver().tap(table->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
    wait(1);
    EXPECT_EQ(MultiLang::getMotherLanguage(), kSpanish);
    EXPECT_EQ(first->buttonChooseLanguageComplete()->currentTitle(), text("INTRO_START", kSpanish)) << "the interface speaks Spanish";
    EXPECT_EQ(first->defaultLabelDifficultyTitle()->text(), QStringLiteral("%1:").arg(text("SETTING_DIFFICULTY", kSpanish)));

    // The learner keeps the difficulty shown selected (beginner): its lessons hold every kind of page.
    snap(QStringLiteral("first-run-spanish"));
    tapWhenReady(first->buttonChooseLanguageComplete(), "Start");
    wait(1);

    // The intro pages.
    auto *intro = qobject_cast<IntroViewController *>(first->presentedViewController());
    ASSERT_NE(intro, nullptr) << "the intro comes first: " << chain().toStdString();
    wait(1);
    ASSERT_NO_FATAL_FAILURE(tutorialtest::walkThroughIntro(intro, driver(), clock_, [this](const QString &name) { snap(name); }));
    ASSERT_TRUE(advanceUntil([&] { return qobject_cast<TutorialIntroViewController *>(first->presentedViewController()) != nullptr; }, 5))
        << chain().toStdString();

    // The tutorial: the token page wrong, the choice right.
    auto *tutorial = qobject_cast<TutorialIntroViewController *>(first->presentedViewController());
    wait(1);
    snap(QStringLiteral("tutorial"));
    ASSERT_NO_FATAL_FAILURE(tutorialtest::playTutorial(*tutorial, driver(), clock_));
    EXPECT_EQ(ControllerManager::sharedManager().currentLivesCount(), 4) << "one wrong answer";
    ASSERT_NO_FATAL_FAILURE(tutorialtest::leaveTutorialResult(qobject_cast<MainLessonCompleteViewController *>(tutorial->presentedViewController()),
                                                              driver(), clock_, [this](const QString &name) {
                                                                  // The result's leaderboard waits for the server's reply.
                                                                  wait(1);
                                                                  snap(name);
                                                              }));

    // The home screen takes over as the window's root.
    ASSERT_TRUE(advanceUntil([&] { return home() && window().rootViewController() == home() && !home()->presentedViewController(); }, 10))
        << chain().toStdString();
    wait(2);
    snap(QStringLiteral("home-after-first-run"));
    EXPECT_TRUE(Util::isTutorialCompleted());
    EXPECT_EQ(MultiLang::getMotherLanguage(), kSpanish);
    EXPECT_EQ(MultiLang::getTargetLanguage(), kEnglish);
    ASSERT_NE(UserManager::sharedManager().currentProfile(), nullptr);
    EXPECT_EQ(UserManager::sharedManager().currentProfile()->difficultyLevel(), kBeginnerAsStored);

    // The guest user on the server, learning English from Spanish.
    ASSERT_TRUE(settle([&] { return requestsTo(QStringLiteral("user/new")).size() == 1; })) << "the guest user";
    const QJsonObject guest = requestsTo(QStringLiteral("user/new")).front().value(QStringLiteral("body")).toObject();
    EXPECT_EQ(guest.value(QStringLiteral("mother_lang")).toInt(), kSpanish);
    EXPECT_EQ(guest.value(QStringLiteral("target_lang")).toInt(), kEnglish);
    const SQLRows accounts = server().store().query(QStringLiteral("SELECT mother_lang, target_lang FROM account WHERE state = 0 AND seeded = 0"));
    ASSERT_EQ(accounts.size(), 1) << "one guest account";
    EXPECT_EQ(accounts.front().value(QStringLiteral("mother_lang")).toInt(), kSpanish);
    EXPECT_EQ(accounts.front().value(QStringLiteral("target_lang")).toInt(), kEnglish);

    // The tutorial's log, sent to the server once.
    ASSERT_TRUE(advanceUntil([&] { return !sentLogs().isEmpty(); }, 60)) << "the tutorial's log";
    QList<QJsonObject> tutorialLogs;
    for (const QJsonObject &log : sentLogs())
        if (log.value(QStringLiteral("unit_id")).toString() == QStringLiteral("tutorial"))
            tutorialLogs << log;
    ASSERT_EQ(tutorialLogs.size(), 1) << "the tutorial's log";
    EXPECT_EQ(tutorialLogs.front().value(QStringLiteral("target_language_id")).toInt(), kEnglish);
    EXPECT_EQ(server().store().query(QStringLiteral("SELECT id FROM learning_unit_log WHERE unit_id = 'tutorial'")).size(), 1);
}


} // namespace walk
