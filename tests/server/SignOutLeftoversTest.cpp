// Signing out of an account on the local server leaves nothing of the learner: the next guest on
// the device reads none of their completions, points or leaderboards, not even what the screens
// keep in memory; and what work cut short left in the documents folder (the temporary folders of
// unpacks, recordings never converted) goes too. The downloaded content is not the learner's and
// stays.
#include "LocalServerTest.h"

#include "AppServices.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "progress/GameScore.h"
#include "progress/LeaderboardFilterTestSupport.h"
#include "store/CacheManager.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class SignOut : public servertest::LocalServerTest
{
protected:
    void TearDown() override
    {
        GameScore::setServices({});
        CacheManager &caches = CacheManager::sharedManager();
        caches.setSources({});
        caches.invalidateCategoryCompletionCache();
        caches.invalidateCompletedLessonsCache();
        caches.invalidateCompletedDailyLessonsCache();
        servertest::LocalServerTest::TearDown();
    }
    static void write(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
    }
};

TEST_F(SignOut, RemovesTheLeftoversOfWorkCutShortAndKeepsTheDownloads)
{
    registerGuest();
    const QString documents = kit::AppPaths::documentsDirectory();
    // Each left inside the folder a cut-short unpack made, or as a recording nothing converts.
    const QString leftovers[] = {documents + QStringLiteral("/Downloads/.unpacking-a1B2c3"),
                                 documents + QStringLiteral("/DailyLesson/.unpacking-Zz9y8X"),
                                 documents + QStringLiteral("/record_dialogue_2_5_5_31.caf")};
    ASSERT_NO_FATAL_FAILURE(write(leftovers[0] + QStringLiteral("/resources_en/images/category_background_2.jpg")));
    ASSERT_NO_FATAL_FAILURE(write(leftovers[1] + QStringLiteral("/P_images/apple.jpg")));
    ASSERT_NO_FATAL_FAILURE(write(leftovers[2]));
    const QString downloads[] = {documents + QStringLiteral("/Downloads/resources_en/images/category_background_2.jpg"),
                                 documents + QStringLiteral("/DailyLesson/P_images/apple.jpg")};
    for (const QString &path : downloads)
        ASSERT_NO_FATAL_FAILURE(write(path));

    manager().logOut();

    EXPECT_EQ(manager().currentUser(), nullptr);
    for (const QString &path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    for (const QString &path : downloads)
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
}

// What each screen reads of the learner: the home screen's "done/all" of a category and its
// lessons done (the completion caches), the daily lesson's card (the daily cache), the profile's
// points and streak, the leaderboards' rows.
struct LearnerView
{
    QString categoryCompletion;
    bool lessonDone = false;
    bool dailyLessonDone = false;
    int score = -1;
    int streak = -1;
    int leaderboardRows = -1;
};

TEST_F(SignOut, TheNextGuestSeesNothingOfTheLearnerBefore)
{
    AppServices::install(); // the caches read the database as the app's own start makes them
    registerGuest();
    const SQLRows lessons = ZivSQLiteHelper::readFromDBForUser(false, QStringLiteral("SELECT id, category_id FROM lesson ORDER BY id LIMIT 1"));
    ASSERT_EQ(lessons.size(), 1);
    const int lesson = lessons.first().value(QStringLiteral("id")).toInt();
    const int category = lessons.first().value(QStringLiteral("category_id")).toInt();
    const QString today = KVXUtilities::getDailyLessonDateString(kit::Clock::shared().currentDateTime());
    const auto look = [&] {
        LearnerView seen;
        seen.categoryCompletion = GameScore::completionOfCategory(category);
        seen.lessonDone = GameScore::isLessonCompleted(lesson, GameScore::currentDifficultyLevel());
        seen.dailyLessonDone = CacheManager::sharedManager().isDailyLessonCompleted(today, int(MultiLang::getTargetLanguage()));
        const Profile *profile = manager().currentProfile();
        seen.score = profile ? profile->score() : -1;
        seen.streak = profile ? profile->streakCount() : -1;
        seen.leaderboardRows = ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("leaderboard_entry"), true);
        return seen;
    };
    const LearnerView before = look();

    // The learner: a lesson and today's daily lesson done, points, all on the server; each screen
    // has read them once.
    ASSERT_TRUE(GameScore::setLessonStarted(lesson));
    ASSERT_TRUE(GameScore::setLessonComplete(lesson, 3));
    DailyLessonCompleted daily;
    daily.setTargetLanguage(int(MultiLang::getTargetLanguage()));
    daily.setDate(today);
    daily.setFinishedCount(1);
    ASSERT_TRUE(daily.saveObject());
    CacheManager::sharedManager().setDailyLessonCompleted(today, int(MultiLang::getTargetLanguage()));
    manager().addScore(40);
    bool synced = false;
    manager().syncUserDataFromFreshStart(false, true, [&] { synced = true; }, [&] { synced = true; });
    ASSERT_TRUE(settleOn(clock_, [&] { return synced; }));
    bool loaded = false;
    manager().loadLeaderboardWithFilter(
        leaderboardtest::filterOf(0, 0, 0, int(MultiLang::getTargetLanguage())),
        [&](const LeaderboardFilter &, const QList<LeaderboardEntry> &) { loaded = true; },
        [&](const QString &, const std::optional<RequestError> &) { loaded = true; });
    ASSERT_TRUE(settleOn(clock_, [&] { return loaded; }));
    ASSERT_TRUE(waitForPendingWork(clock_));
    const LearnerView learner = look();
    ASSERT_NE(learner.categoryCompletion, before.categoryCompletion);
    ASSERT_TRUE(learner.lessonDone);
    ASSERT_TRUE(learner.dailyLessonDone);
    ASSERT_EQ(learner.score, 40);
    ASSERT_GT(learner.leaderboardRows, 0);

    manager().logOut();
    MultiLang::setMotherLanguage(1);
    MultiLang::setTargetLanguage(2);
    // The next learner at the home screen before the server made their account (or offline).
    const LearnerView offline = look();
    EXPECT_EQ(offline.categoryCompletion, before.categoryCompletion);
    EXPECT_FALSE(offline.lessonDone);
    EXPECT_FALSE(offline.dailyLessonDone);
    EXPECT_EQ(offline.leaderboardRows, 0);
    registerGuest();

    const LearnerView next = look();
    EXPECT_EQ(next.categoryCompletion, before.categoryCompletion);
    EXPECT_FALSE(next.lessonDone);
    EXPECT_FALSE(next.dailyLessonDone);
    EXPECT_EQ(next.score, before.score);
    EXPECT_EQ(next.streak, before.streak);
    EXPECT_EQ(next.leaderboardRows, 0);
}

} // namespace
