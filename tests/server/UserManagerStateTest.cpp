#include "ABTestSupport.h"
#include "ServerTestSupport.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/SocialLogin.h"
#include "server/ServerAddresses.h"
#include "shell/ControllerManager.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using servertest::ServerTest;

namespace {

class UserManagerState : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ControllerManager::sharedManager().resetForTesting();
        manager().setControllerManager(&ControllerManager::sharedManager());
        Util::setTutorialCompleted(false);
    }
    void TearDown() override
    {
        ControllerManager::sharedManager().resetForTesting();
        ServerTest::TearDown();
    }
    static UserManager &manager() { return UserManager::sharedManager(); }

    // One finished lesson of the language with the stars at the three difficulties.
    static void completeLesson(int language, int lesson, int beginner, int intermediate, int advanced)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            QStringLiteral("INSERT INTO lesson_complete (target_language_id, lesson_id, stars_beginner, stars_intermediate, "
                                 "stars_advanced, started_count, finished_count) VALUES (%1, %2, %3, %4, %5, 1, 1)")
                      .arg(language)
                      .arg(lesson)
                      .arg(beginner)
                      .arg(intermediate)
                      .arg(advanced)));
    }
    static QMap<int, int> storedScores()
    {
        QMap<int, int> scores;
        for (const SQLRow &row : user(QStringLiteral("SELECT target_language_id, score FROM profile")))
            scores.insert(row.value(QStringLiteral("target_language_id")).toInt(), row.value(QStringLiteral("score")).toInt());
        return scores;
    }
};

} // namespace

// Default profiles: every started language and the current one, points rounded up from the stored
// completions, and the tutorial's twelve points for language 14 only when the tutorial is done.
TEST_F(UserManagerState, DefaultProfilesOfStartedLanguagesWithTheTutorialBonus)
{
    const struct
    {
        const char *name;
        bool tutorialDone;
        int current;
        QMap<int, int> expected; // language -> points
    } cases[] = {
        // Language 14: (9 + 3) = 12 points; language 5: (9 + (1 + 2) / 2) = 10.5, rounded up to 11.
        {"tutorial done", true, 2, {{2, 0}, {5, 11}, {14, 24}}},
        {"tutorial not done", false, 2, {{2, 0}, {5, 11}, {14, 12}}},
        {"current language already started", true, 5, {{5, 11}, {14, 24}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM profile"));
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM lesson_complete"));
        completeLesson(14, 1, 3, 0, 0);
        completeLesson(5, 1, 1, 2, 0);
        Util::setTutorialCompleted(c.tutorialDone);
        MultiLang::setTargetLanguage(c.current);
        manager().reset();

        manager().createDefaultProfiles();
        EXPECT_EQ(storedScores(), c.expected);
        ASSERT_NE(manager().currentProfile(), nullptr);
        EXPECT_EQ(manager().currentProfile()->targetLanguage(), c.current);
    }
}

TEST_F(UserManagerState, NoStoredProgressGivesTheCurrentLanguageOnlyAndAStoredProfileStopsIt)
{
    kit::UserDefaults::standard().setInteger(2, QStringLiteral("difficultyLevel"));
    Util::setTutorialCompleted(true); // language 2 gets no bonus
    manager().createDefaultProfiles();
    EXPECT_EQ(storedScores(), (QMap<int, int>{{2, 0}}));
    EXPECT_EQ(manager().currentProfile()->difficultyLevel(), 2);
    EXPECT_EQ(manager().currentProfile()->level(), 1);

    // A second call (a second guest request) keeps the points it finds.
    ZivSQLiteHelper::executeQuery(QStringLiteral("UPDATE profile SET score = 40"));
    completeLesson(14, 1, 3, 0, 0);
    manager().createDefaultProfiles();
    EXPECT_EQ(storedScores(), (QMap<int, int>{{2, 40}}));
}

// Each start counts one session in the device facts and in the user defaults; the installation
// row of the first start is the one loaded.
TEST_F(UserManagerState, LoadManagerCountsSessionsAndLoadsTheInstallation)
{
    Installation::createInstallation();
    const int before = UserDefaultsManager::sharedManager().getIntegerForUserDefault(UserDefaultsManager::Sessions);
    manager().loadManager();
    manager().reset();
    manager().loadManager();
    ASSERT_NE(manager().currentInstallation(), nullptr);
    ASSERT_NE(manager().currentInstallationAnalytics(), nullptr);
    EXPECT_EQ(manager().currentInstallationAnalytics()->sessionsDelta(), 2);
    EXPECT_EQ(user(QStringLiteral("SELECT sessions FROM installation_analytics")).first().value(QStringLiteral("sessions")).toInt(), 2);
    EXPECT_EQ(UserDefaultsManager::sharedManager().getIntegerForUserDefault(UserDefaultsManager::Sessions), before + 2);
    EXPECT_EQ(manager().getApiInstallationParameters().value(QStringLiteral("installation_id")).toString(),
              manager().currentInstallation()->installationId());

    manager().reset();
    EXPECT_FALSE(manager().getApiInstallationParameters().value(QStringLiteral("installation_id")).isValid());
}

// First-run steps: the name lands in the step or the skip step, and the step waits in the queue
// while the counter's test is off.
TEST_F(UserManagerState, FirstRunStepsAreKeptAndQueuedWhileTheCounterIsOff)
{
    Installation::createInstallation();
    manager().loadManager();
    const struct
    {
        int quizIndex;
        int step;
    } quizzes[] = {{1, 19}, {2, 20}, {3, 21}, {4, 22}, {5, 19}};
    QList<int> expected;
    for (const auto &quiz : quizzes) {
        manager().updateInstallationAnalyticsFromTutorialQuizIndex(quiz.quizIndex);
        expected << quiz.step;
        EXPECT_EQ(ControllerManager::sharedManager().currentABCounterStep(), quiz.step);
    }
    EXPECT_EQ(manager().abCounterStepsQueue(), expected);
    EXPECT_EQ(manager().currentInstallationAnalytics()->tutorialStep(), QStringLiteral("5"));

    ControllerManager::sharedManager().setIsTutorialIntroSkipped(true);
    manager().updateInstallationAnalyticsFromIntroPage(2);
    EXPECT_EQ(manager().currentInstallationAnalytics()->tutorialSkipStep(), QStringLiteral("IntroPageCardsFirst"));
    EXPECT_EQ(manager().currentInstallationAnalytics()->tutorialStep(), QStringLiteral("5"));
    EXPECT_EQ(manager().abCounterStepsQueue().last(), 5);
    EXPECT_EQ(user(QStringLiteral("SELECT tutorial_skip_step FROM installation_analytics")).first().value(QStringLiteral("tutorial_skip_step")),
              QStringLiteral("IntroPageCardsFirst"));
}

namespace {

class ABCounter : public UserManagerState
{
protected:
    void SetUp() override
    {
        UserManagerState::SetUp();
        ASSERT_TRUE(server_.started());
        ServerAddresses::setServerOverride(QUrl(server_.baseUrl()));
        abtests::storeTest(26, true);
    }
    void TearDown() override
    {
        ServerAddresses::resetServerOverride();
        UserManagerState::TearDown();
    }
    // The bodies of the counter requests the server received, in order.
    QList<QJsonObject> counterBodies()
    {
        QList<QJsonObject> bodies;
        for (const QJsonValue &entry : server_.server().receivedRequests())
            if (entry.toObject().value(QStringLiteral("path")).toString().endsWith(QLatin1String("user/ab-counter")))
                bodies << entry.toObject().value(QStringLiteral("body")).toObject();
        return bodies;
    }

    DevServerFixture server_{devserver::Options{.memory = true}};
};

} // namespace

// With the counter on during the tutorial: queued steps go first, the text carries the skip mark,
// the next step number and the first-screen count, and after the log-in step nothing more goes.
TEST_F(ABCounter, QueuedStepsGoFirstThenTheStepAndNothingAfterTheLogInStep)
{
    manager().setAbCounterStepsQueue({16});
    ControllerManager::sharedManager().setIsTutorialIntro(true);
    ControllerManager::sharedManager().setIsTutorialIntroSkipped(true);
    UserDefaultsManager::sharedManager().setInteger(3, UserDefaultsManager::FirstScreenLoads);
    UserDefaultsManager::sharedManager().setBool(true, UserDefaultsManager::ABGroup);

    manager().sendABCounterForStep(17);
    ASSERT_TRUE(waitFor([&] { return counterBodies().size() == 2; }));
    EXPECT_TRUE(manager().abCounterStepsQueue().isEmpty());
    // The queue is sent first, each step recorded as current in its turn: the last queued one stays.
    EXPECT_EQ(ControllerManager::sharedManager().currentABCounterStep(), 16);
    const QList<QJsonObject> bodies = counterBodies();
    EXPECT_EQ(bodies[0].value(QStringLiteral("type")).toString(), QStringLiteral("tutorialConversationFirst_skip_17_3"));
    EXPECT_EQ(bodies[1].value(QStringLiteral("type")).toString(), QStringLiteral("tutorialConversationPlay_skip_18_3"));
    EXPECT_EQ(bodies[1].value(QStringLiteral("version")).toString(), QStringLiteral("v6.groupB.tutorial"));
    EXPECT_EQ(bodies[1].value(QStringLiteral("category")).toString(), QStringLiteral("tutorialAnalytics"));
    EXPECT_EQ(bodies[1].value(QStringLiteral("difficulty")).toInt(), 1);

    manager().sendABCounterForStep(1);
    ASSERT_TRUE(waitFor([&] { return counterBodies().size() == 3; }));
    EXPECT_EQ(counterBodies().last().value(QStringLiteral("version")).toString(), QStringLiteral("v6.groupB.global"));
    manager().sendABCounterForStep(27);
    manager().sendABCounterForStep(18);
    clock_.advance(0);
    EXPECT_FALSE(waitFor([&] { return counterBodies().size() > 3; }, 300));
}

TEST_F(ABCounter, OutsideTheFirstRunOnlyTheLogInAndTheLastStepsGo)
{
    manager().sendABCounterForStep(20);
    manager().sendABCounterForStep(25);
    ASSERT_TRUE(waitFor([&] { return counterBodies().size() == 1; }));
    EXPECT_EQ(counterBodies().first().value(QStringLiteral("type")).toString(), QStringLiteral("_26"));
    EXPECT_EQ(manager().abCounterStepsQueue(), QList<int>{20});
}

// Without a Facebook log-in a profile change leaves no e-mail behind.
TEST_F(UserManagerState, FacebookProfileChangeWithoutALogInForgetsTheEmail)
{
    manager().setFacebookUserEmail(QStringLiteral("old@example.com"));
    kit::FacebookAccount::setCurrentProfile(kit::FacebookAccount::Profile{QStringLiteral("fb-1"), QStringLiteral("Ana")});
    EXPECT_FALSE(manager().isLoggedInFacebook()); // a profile without a token
    EXPECT_TRUE(manager().facebookUserEmail().isNull());
    kit::FacebookAccount::setCurrentProfile(std::nullopt);
}
