// Signing out of an account on the local server leaves nothing of the learner: the next guest on
// the device reads none of their completions, points or leaderboards, not even what the screens
// keep in memory; and what work cut short left in the documents folder (the temporary folders of
// unpacks, the brain map's archive, recordings never converted) goes too. The downloaded content
// is not the learner's and stays. A sign-out that did not end is ended at the next start.
#include "LocalServerTest.h"

#include "AppServices.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "progress/LessonCompleted.h"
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
    // The brain map's: its archive beside the documents, and the folders of two runs killed while
    // it unpacked (one in the unpacker's own temporary folder, one with its frames moved in).
    const QString leftovers[] = {documents + QStringLiteral("/Downloads/.unpacking-a1B2c3"),
                                 documents + QStringLiteral("/DailyLesson/.unpacking-Zz9y8X"),
                                 documents + QStringLiteral("/record_dialogue_2_5_5_31.caf"),
                                 documents + QStringLiteral("/brain_map_1.zip"),
                                 documents + QStringLiteral("/brain_map_ipad_1.zip"),
                                 documents + QStringLiteral("/BrainMapGIF.partial-0f9c2d4e-7a31-4c55-9b0e-2d6f1a8c3e57"),
                                 documents + QStringLiteral("/BrainMapGIF.partial-a4e1b7c2-58d9-4f60-8e13-c7b2d9f04a61")};
    ASSERT_NO_FATAL_FAILURE(write(leftovers[0] + QStringLiteral("/resources_en/images/category_background_2.jpg")));
    ASSERT_NO_FATAL_FAILURE(write(leftovers[1] + QStringLiteral("/P_images/apple.jpg")));
    ASSERT_NO_FATAL_FAILURE(write(leftovers[2]));
    ASSERT_NO_FATAL_FAILURE(write(leftovers[3]));
    ASSERT_NO_FATAL_FAILURE(write(leftovers[4]));
    ASSERT_NO_FATAL_FAILURE(write(leftovers[5] + QStringLiteral("/.unpacking-Qw3rTy/07.png")));
    ASSERT_NO_FATAL_FAILURE(write(leftovers[6] + QStringLiteral("/01.png")));
    // The brain map's finished frames, and a category's archive that failed its checksum (it stays
    // until the category is downloaded again), are no leftovers.
    const QString downloads[] = {documents + QStringLiteral("/Downloads/resources_en/images/category_background_2.jpg"),
                                 documents + QStringLiteral("/DailyLesson/P_images/apple.jpg"),
                                 documents + QStringLiteral("/BrainMapGIF/01.png"),
                                 documents + QStringLiteral("/Downloads/resources_en_2.zip")};
    for (const QString &path : downloads)
        ASSERT_NO_FATAL_FAILURE(write(path));

    manager().logOut();

    EXPECT_EQ(manager().currentUser(), nullptr);
    for (const QString &path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    for (const QString &path : downloads)
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
}

// The learner's rows go together: a sign-out whose deletion fails at one table (a trigger refuses
// the attempts' rows here) keeps all of them instead of half an account whose attempts a next
// guest would upload, and stays marked, so that the next start deletes everything.
TEST_F(SignOut, ADeletionThatFailsKeepsEveryRowAndTheNextStartEndsTheSignOut)
{
    registerGuest();
    LessonCompleted lesson;
    lesson.setTargetLanguage(2);
    lesson.setUnitId(2);
    lesson.setFinishedCount(1);
    ASSERT_TRUE(lesson.saveObject());
    LearningUnitLog attempt;
    attempt.setTargetLanguage(2);
    attempt.setUnitType(0);
    attempt.setUnitId(QStringLiteral("2"));
    attempt.setFinished(true);
    ASSERT_TRUE(attempt.saveObject());
    const QStringList tables{QStringLiteral("user"), Profile::getTableName(), QStringLiteral("lesson_complete"),
                             LearningUnitLog::getTableName()};
    const auto rowsOf = [](const QString &table) { return ZivSQLiteHelper::getTotalNumberOfRowsOfTable(table, true); };
    QList<int> before;
    for (const QString &table : tables) {
        before << rowsOf(table);
        ASSERT_GT(before.last(), 0) << qPrintable(table);
    }
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TRIGGER refuse_deletion BEFORE DELETE ON %1 "
                                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                                  .arg(LearningUnitLog::getTableName())));

    manager().logOut();

    for (qsizetype i = 0; i < tables.size(); ++i)
        EXPECT_EQ(rowsOf(tables[i]), before[i]) << qPrintable(tables[i]);
    EXPECT_TRUE(UserManager::hasUnfinishedSignOut());

    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TRIGGER refuse_deletion")));
    // The next start.
    manager().reset();
    manager().loadManager();
    EXPECT_TRUE(manager().finishInterruptedSignOut());
    for (const QString &table : tables)
        EXPECT_EQ(rowsOf(table), 0) << qPrintable(table);
    EXPECT_FALSE(UserManager::hasUnfinishedSignOut());
    EXPECT_FALSE(Util::isTutorialCompleted());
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
