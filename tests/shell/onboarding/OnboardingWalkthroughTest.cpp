// The first run from a fresh data folder, by the learner's hand: the first-run screen as the root,
// a mother language from the drop-down, a difficulty, Start; the intro when the local server's A/B
// tests put the learner in its group (scrolled to its end, two categories ticked); the tutorial's
// five pages by drags, swipes and taps with one wrong answer; its result screen; the last screen
// (without the intro) or straight home (with it); then the home screen as the window's root.

#include "shell/onboarding/StartChooseLangTestSupport.h"
#include "shell/onboarding/TutorialTestSupport.h"

#include "home/MainViewController.h"
#include "progress/LearningUnitLog.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "settings/DifficultyButton.h"
#include "shell/onboarding/CategoriesTableView.h"
#include "shell/onboarding/IntroViewController.h"

#include "kit/screens/NavigationController.h"

namespace {

using namespace firstrun;

constexpr int kIntermediate = 2;

class OnboardingWalkthrough : public FirstRunTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        FirstRunTest::SetUp();
        kit::AudioDevices::setEnabled(false);
        for (int hint : {1, 5}) {
            CoachMark seen = CoachMark::getCoachMarkById(hint);
            seen.setDone(true);
            seen.saveObject();
        }
        // Draws count up, so that a card's wrong word is another word of its quiz.
        IOUtilities::setRandomSource([draws = qsizetype(0)](qsizetype below) mutable { return below > 0 ? draws++ % below : 0; });
    }
    void TearDown() override
    {
        IOUtilities::setRandomSource({});
        AudioMng::sharedInstance().stopAudio();
        AudioMng::sharedInstance().stopBackgroundAudio();
        FirstRunTest::TearDown();
        kit::AudioDevices::setEnabled(true);
    }

    // The screens presented from the root up.
    QString chain() const
    {
        QStringList names;
        for (kit::ViewController *at = window_->rootViewController(); at; at = at->presentedViewController())
            names << QString::fromLatin1(at->metaObject()->className());
        return names.join(QStringLiteral(" > ")) + QStringLiteral(" state %1").arg(screen_->screenState());
    }
};

} // namespace

TEST_P(OnboardingWalkthrough, FromTheChoiceThroughTheTutorialToTheHomeScreen)
{
    const bool intro = GetParam();
    ASSERT_NO_FATAL_FAILURE(fetchABTests(intro, false));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(window_->rootViewController(), screen_.get());

    // The mother language from the drop-down, then a difficulty and Start.
    ASSERT_NO_FATAL_FAILURE(openMotherList());
    choose(languages()->motherLanguageDropdownList(), LanguageTable::kSpanish);
    clock_.advance(1);
    EXPECT_EQ(MultiLang::getMotherLanguage(), LanguageTable::kSpanish);
    driver_->tap(screen_->difficultyButtonIntermediate());
    clock_.advance(0.5);
    start();

    if (intro) {
        auto *introScreen = qobject_cast<IntroViewController *>(screen_->presentedViewController());
        ASSERT_NE(introScreen, nullptr) << "the intro comes first";
        ASSERT_NO_FATAL_FAILURE(tutorialtest::walkThroughIntro(introScreen, *driver_, clock_));
        ASSERT_TRUE(advanceUntil(clock_, [&] { return qobject_cast<TutorialIntroViewController *>(screen_->presentedViewController()) != nullptr; }, 5))
            << chain().toStdString();
        EXPECT_EQ(InstallationAnalytics::getCurrentInstallationAnalytics().introCategories(), QStringLiteral("2,8"));
    }
    auto *tutorial = qobject_cast<TutorialIntroViewController *>(screen_->presentedViewController());
    ASSERT_NE(tutorial, nullptr) << "the tutorial";
    clock_.advance(1);
    ASSERT_NO_FATAL_FAILURE(tutorialtest::playTutorial(*tutorial, *driver_, clock_));
    EXPECT_EQ(ControllerManager::sharedManager().currentLivesCount(), 4) << "one wrong answer";
    // The result screen opens on the learned words' cloud; its Continue leads to the result, whose
    // Continue ends the tutorial.
    ASSERT_NO_FATAL_FAILURE(tutorialtest::leaveTutorialResult(qobject_cast<MainLessonCompleteViewController *>(tutorial->presentedViewController()),
                                                              *driver_, clock_));

    if (!intro) {
        // The lesson flow unwinds to the first-run screen's last screen.
        ASSERT_TRUE(advanceUntil(clock_, [&] { return screen_->screenState() == 3 && !screen_->presentedViewController(); }, 5))
            << chain().toStdString();
        ASSERT_TRUE(advanceUntil(clock_, [&] { return tutorialtest::isTouchable(screen_->buttonContinue()) && screen_->buttonContinue()->alpha() > 0.99; }, 10));
        // The chain's last step ends.
        clock_.advance(1);
        driver_->tap(screen_->buttonContinue());
    }
    ASSERT_TRUE(advanceUntil(clock_, [&] { return qobject_cast<MainViewController *>(window_->rootViewController()) != nullptr; }, 10))
        << "the home screen becomes the root: " << window_->rootViewController()->metaObject()->className() << " " << chain().toStdString();
    EXPECT_EQ(ControllerManager::sharedManager().rootViewController(), nullptr);
    EXPECT_TRUE(Util::isTutorialCompleted());
    ASSERT_NE(manager().currentProfile(), nullptr);
    EXPECT_EQ(manager().currentProfile()->difficultyLevel(), kIntermediate);
    EXPECT_TRUE(settleOn(clock_, [&] { return requestsTo(QStringLiteral("user/new")).size() == 1; })) << "the guest user";
    // The tutorial's attempt once: still on the device, or already taken by the server (which the
    // device then forgets).
    ASSERT_TRUE(waitForPendingWork(clock_));
    const SQLRows logs = user(QStringLiteral("SELECT id FROM learning_unit_log WHERE unit_id = 'tutorial'"));
    qsizetype sent = 0;
    for (const QJsonObject &log : receivedLearningUnitLogs(server()))
        sent += log.value(QStringLiteral("unit_id")).toString() == QStringLiteral("tutorial") ? 1 : 0;
    EXPECT_EQ(logs.size() + sent, 1) << "the tutorial's log";
}

INSTANTIATE_TEST_SUITE_P(IntroOrNot, OnboardingWalkthrough, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &row) { return row.param ? "WithTheIntro" : "WithoutTheIntro"; });
