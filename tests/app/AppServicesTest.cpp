// The composition root: what each subsystem hears through the seams once the app has wired them.

#include "AppServices.h"

#include "progress/GameScore.h"
#include "progress/LeaderboardEntry.h"
#include "progress/ProgressCoefficient.h"
#include "server/Installation.h"
#include "server/Profile.h"
#include "server/User.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "speech/SpeechResultCache.h"
#include "speech/SpeechTargetLanguage.h"
#include "store/CacheManager.h"
#include "store/FieldTransformers.h"
#include "store/MigrationManager.h"
#include "store/MultiLang.h"
#include "store/RecordTables.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from the app's real wiring. The hooks that install() sets are static or sit in
// singletons, so they outlive a test, and the teardown has to take them back before another test
// runs in the same process.
class Composition : public ::testing::Test
{
protected:
    void SetUp() override { AppServices::install(); }
    void TearDown() override
    {
        SpeechTargetLanguage::setProvider(nullptr);
        FieldTransformers::setLanguageShortDescProvider(nullptr);
        MigrationManager::sharedManager().setServices({});
        GameScore::setServices({});
        ProgressCoefficient::setInstallationCreatedAtProvider(nullptr);
        // The last test below puts a profile, an installation and the periodic lesson flag into
        // these two singletons, so they are reset along with the hooks.
        UserManager::sharedManager().reset();
        ControllerManager::sharedManager().resetForTesting();
    }
};

} // namespace

TEST_F(Composition, RecordTablesReturnTheRegisteredRecordClasses)
{
    // Compares addresses, not contents: an equal copy of the record class would fail here.
    EXPECT_EQ(&RecordTables::user(), &User::staticClass());
    EXPECT_NE(RecordTables::user().fieldNamed(QStringLiteral("authKey")), nullptr);
    // The record and the store's definition of its table are one statement.
    EXPECT_EQ(User::staticClass().createQuery(), RecordTables::createStatement(QStringLiteral("User")).arg(QStringLiteral("user")));
    // So are the leaderboards' records, which live in a library below the server client.
    EXPECT_EQ(&RecordTables::leaderboardEntry(), &LeaderboardEntry::staticClass());
    // The shared statement holds a place marker that arg() fills with the table name, so two
    // finished statements are compared.
    EXPECT_EQ(LeaderboardEntry::staticClass().createQuery(),
              RecordTables::createStatement(QStringLiteral("LeaderboardEntry")).arg(QStringLiteral("leaderboard_entry")));
}

// Goes both ways, writing through the speech cache and reading from the cache manager, then the
// reverse. Both directions pass only if the two work on the same entries.
TEST_F(Composition, RecognitionResultsLiveInTheAppCaches)
{
    SpeechRecognitionResult result;
    result.setText(QStringLiteral("hello"));
    SpeechResultCache::shared().setSpeechRecognitionResult(result, QStringLiteral("/a.m4a"), 1);
    const std::any kept = CacheManager::sharedManager().getSpeechRecognitionResultForAudioFilePath(QStringLiteral("/a.m4a"), 1);
    // The pointer form of any_cast gives null on an empty value or another type, while the value
    // form on the next line would throw; hence the assertion comes first.
    ASSERT_NE(std::any_cast<SpeechRecognitionResult>(&kept), nullptr);
    EXPECT_EQ(std::any_cast<SpeechRecognitionResult>(kept).text(), QStringLiteral("hello"));

    result.setText(QStringLiteral("annyeong"));
    CacheManager::sharedManager().setSpeechRecognitionResult(result, QStringLiteral("/a.m4a"), 14);
    EXPECT_EQ(SpeechResultCache::shared().getSpeechRecognitionResultForAudioFilePath(QStringLiteral("/a.m4a"), 14)->text(),
              QStringLiteral("annyeong"));
    // The number is part of the key: this path has entries under 1 and 14, so finding one under 2
    // would mean the number was ignored.
    EXPECT_FALSE(SpeechResultCache::shared().getSpeechRecognitionResultForAudioFilePath(QStringLiteral("/a.m4a"), 2));
    // A value of another type under the same key is no recognition result.
    CacheManager::sharedManager().setSpeechRecognitionResult(QStringLiteral("text"), QStringLiteral("/b.m4a"), 1);
    EXPECT_FALSE(SpeechResultCache::shared().getSpeechRecognitionResultForAudioFilePath(QStringLiteral("/b.m4a"), 1));
}

// The language is set through MultiLang alone and handed to neither reader, so the matching
// answers have to come through the installed providers.
TEST_F(Composition, RecognisersAndTransformersReadTheCurrentLanguagesFromTheStore)
{
    MultiLang::setTargetLanguage(19);
    const SpeechTargetLanguage target = SpeechTargetLanguage::current();
    EXPECT_EQ(target.languageId, 19);
    EXPECT_EQ(target.languageCode, QStringLiteral("en-US"));
    EXPECT_EQ(target.languageISOTagName, QStringLiteral("eng-USA"));
    EXPECT_EQ(FieldTransformers::write(FieldTransformer::LanguageName, 19).toString(), MultiLang::getLanguageShortDesc(19));
}

TEST_F(Composition, TheCompletionStoreReadsTheDifficultyThePeriodicLessonAndTheInstallationFromAbove)
{
    UserManager &users = UserManager::sharedManager();
    // Clears the profile first, so the 0 below stands for a missing profile and not for one left
    // from before.
    users.setCurrentProfile(std::nullopt);
    EXPECT_EQ(GameScore::currentDifficultyLevel(), 0) << "no profile";
    Profile profile = Profile::profileWithLanguage(2);
    profile.setDifficultyLevel(3);
    users.setCurrentProfile(profile);
    EXPECT_EQ(GameScore::currentDifficultyLevel(), 3);

    EXPECT_FALSE(GameScore::isPeriodicLessonRunning());
    // The flag stays on for the rest of this test; the teardown's reset follows it.
    ControllerManager::sharedManager().setIsPeriodicLesson(true);
    EXPECT_TRUE(GameScore::isPeriodicLessonRunning());
    EXPECT_FALSE(GameScore::isCategoryCompleted(1)) << "never while a periodic lesson runs";

    users.setCurrentInstallation(std::nullopt);
    EXPECT_EQ(ProgressCoefficient::getProgressCoefficientForLessonsWithType(GameScore::DailyLesson).totalUnitsCoefficient(), 0.0f);
    Installation installation;
    // Noon in local time, turned into seconds since the epoch. Only the installation changes
    // between the two coefficient checks, so the step from 0 to 3 comes from this creation date.
    installation.setCreatedAt(double(QDateTime(QDate(2015, 1, 3), QTime(12, 0)).toSecsSinceEpoch()));
    users.setCurrentInstallation(installation);
    EXPECT_EQ(ProgressCoefficient::getProgressCoefficientForLessonsWithType(GameScore::DailyLesson).totalUnitsCoefficient(), 3.0f);
}
