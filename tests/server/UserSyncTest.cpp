// The guest account, the user-data sync with its merge, the wiping of local data and the upload of
// single attempts, against the local server and real user databases.
#include "LocalServerTest.h"

#include "conversations/records/ConversationItemRecorded.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/SocialLogin.h"
#include "periodic/records/WeeklyLessonCompleted.h"
#include "progress/LearningUnitLog.h"
#include "progress/LessonCompleted.h"
#include "progress/ScoreLog.h"
#include "settings/records/BugReport.h"
#include "shell/ControllerManager.h"
#include "store/Util.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using servertest::LocalServerTest;

namespace {

// What a request's blocks said.
struct Outcome
{
    // Counters rather than flags, so that a block that ran twice shows up as 2 and fails a
    // comparison with 1.
    int successes = 0;
    int errors = 0;
    // True as soon as either block has run. The waits below poll it, and the test then checks
    // which of the two it was.
    bool done() const { return successes + errors > 0; }
};

// Gives each test a manager wired to the shared controller manager, no Facebook identity and no
// one-off payloads pending. The helpers build on each other: registerGuest gives the user a server
// key, saveLog and completeLesson leave local rows, and sync sends them.
class UserSync : public LocalServerTest
{
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        MultiLang::loadActiveTargetLanguages();
        // The controller manager is a shared object that outlives a single test, so an attempt set
        // as current by an earlier test has to be cleared before this one starts.
        ControllerManager::sharedManager().resetForTesting();
        manager().setControllerManager(&ControllerManager::sharedManager());
        // The Facebook token and profile are static state as well. Left over from another test,
        // they would put an identity into request bodies that are expected to hold nulls.
        kit::FacebookAccount::setCurrentAccessToken(std::nullopt);
        kit::FacebookAccount::setCurrentProfile(std::nullopt);
        // The one-off payloads of older versions went long ago, unless a test says otherwise.
        defaults().setBool(true, QStringLiteral("v3_streak"));
        // This default works the other way round from its two neighbours: true means the payload
        // is still to be sent, while for v3_streak and v4.6_weeklyLessonsFixSent true means it has
        // gone.
        defaults().setBool(false, QStringLiteral("v4_shouldSendProgress"));
        defaults().setBool(true, QStringLiteral("v4.6_weeklyLessonsFixSent"));
    }
    void TearDown() override
    {
        // Some tests end with a current attempt still set, for example
        // TheRunningAttemptKeepsItsRow, so it is dropped here before the base class tears down the
        // rest.
        ControllerManager::sharedManager().resetForTesting();
        LocalServerTest::TearDown();
    }

    static kit::UserDefaults &defaults() { return kit::UserDefaults::standard(); }

    // Fills both blocks with counters on one shared Outcome. The blocks hold the outcome by shared
    // pointer, so a reply that arrives after the test's own locals are gone still counts into live
    // memory.
    static std::shared_ptr<Outcome> blocks(UserManager::CompletionBlock *success, UserManager::CompletionBlock *error)
    {
        auto outcome = std::make_shared<Outcome>();
        *success = [outcome] { ++outcome->successes; };
        *error = [outcome] { ++outcome->errors; };
        return outcome;
    }

    // A guest account on the server, its reply merged: the user has a key from here on.
    void registerGuest()
    {
        UserManager::CompletionBlock success, error;
        const auto outcome = blocks(&success, &error);
        // Mother language 1 and target language 2. The 2 matches the language that saveLog and
        // completeLesson use, so their rows belong to the profile created here.
        manager().createGuestUserWithMotherLanguage(1, 2, success, error);
        // A failed ASSERT leaves only this helper, not the calling test. A test that goes on to
        // dereference the current user should wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(settleOn(clock_, [&] { return outcome->done(); }));
        ASSERT_EQ(outcome->successes, 1);
        ASSERT_TRUE(manager().isUserUploaded());
        // The request that created the account is forgotten, so that a test's request counts start
        // from 0.
        server().clearReceivedRequests();
    }

    // Starts a sync without waiting for it, so that a test can change local data while the reply
    // is still under way. The returned outcome fills in later.
    std::shared_ptr<Outcome> startSync(bool freshStart, bool forced)
    {
        UserManager::CompletionBlock success, error;
        const auto outcome = blocks(&success, &error);
        manager().syncUserDataFromFreshStart(freshStart, forced, success, error);
        return outcome;
    }
    // Starts a sync and waits until one of its blocks has run. A start that is held back also ends
    // here, through its error block.
    Outcome sync(bool freshStart, bool forced)
    {
        const auto outcome = startSync(freshStart, forced);
        // EXPECT because an ASSERT needs a function that returns void. After a timeout the outcome
        // is 0 and 0, so the caller's own check on it fails too.
        EXPECT_TRUE(settleOn(clock_, [&] { return outcome->done(); }));
        return *outcome;
    }

    // Stores one attempt and returns the same object, so that a test can change it and save it
    // again into its row. The finished flag decides whether a sync that is neither forced nor from
    // a fresh start takes it.
    static std::shared_ptr<LearningUnitLog> saveLog(const QString &unit, bool finished, int language = 2)
    {
        auto log = std::make_shared<LearningUnitLog>();
        log->setTargetLanguage(language);
        log->setUnitType(0);
        log->setUnitId(unit);
        log->setStars(2);
        log->setFinished(finished);
        EXPECT_TRUE(log->saveObject());
        return log;
    }
    // Stores progress of another kind than an attempt: a completed lesson counts as offline
    // progress even when there is no log at all.
    static void completeLesson(int lesson)
    {
        LessonCompleted completed;
        completed.setTargetLanguage(2);
        completed.setUnitId(lesson);
        completed.setFinishedCount(1);
        ASSERT_TRUE(completed.saveObject());
    }
    // Reads the rows from the database instead of asking the manager, so it shows what really
    // stayed on the device. The order by id lets tests compare whole lists.
    static QStringList storedLogUnits()
    {
        QStringList units;
        for (const SQLRow &row : user(QStringLiteral("SELECT unit_id FROM learning_unit_log ORDER BY id")))
            units << row.value(QStringLiteral("unit_id"));
        return units;
    }
    int serverLogCount(const QString &unit)
    {
        // COUNT(*) yields one row even when nothing matches, so an empty result means that the
        // query itself failed. The -1 keeps that apart from a true count of 0.
        const SQLRows rows = server().store().query(QStringLiteral("SELECT COUNT(*) AS n FROM learning_unit_log WHERE unit_id = ?"), {unit});
        return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("n")).toInt();
    }
    // A missing progress or learning_unit_logs member reads as an empty object or array, so an
    // empty list here does not tell an absent member from one without entries.
    static QStringList unitIdsOf(const QJsonObject &profile)
    {
        QStringList units;
        for (const QJsonValue &log : profile.value(QStringLiteral("progress")).toObject().value(QStringLiteral("learning_unit_logs")).toArray())
            units << log.toObject().value(QStringLiteral("unit_id")).toString();
        return units;
    }

};

} // namespace

// ---- Sync gates ---------------------------------------------------------------------------------

// Which starts reach the server: one sync at a time, a minute between unforced starts counted
// from the previous start (the first of all is never held back), and only with a server key.
TEST_F(UserSync, SyncGates)
{
    const struct
    {
        const char *name;
        bool withKey;
        double previousStartAgo; // seconds; < 0: no sync before
        bool running;
        bool forced;
        // Also decides which block is expected: a sync that goes ends in one success, and one that
        // is held back ends in one error without any request.
        bool sends;
    } cases[] = {
        {"first sync of all", true, -1, false, false, true},
        {"59 s after the last start", true, 59, false, false, false},
        {"60 s after the last start", true, 60, false, false, true},
        {"forced within the minute", true, 10, false, true, true},
        {"forced while one runs", true, 120, true, true, false},
        {"unforced while one runs", true, 120, true, false, false},
        {"without a server key", false, -1, false, false, false},
    };
    registerGuest();
    // Copied before the loop, because each case resets the manager and puts its own user in. The
    // null check keeps a failed registration from being dereferenced, as its ASSERT does not end
    // this test.
    const std::optional<User> guest = manager().currentUser() ? std::optional<User>(*manager().currentUser()) : std::nullopt;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the case's own values are set. A case with a negative
        // previousStartAgo sets no timestamp and relies on the reset to remove the one left by the
        // case before.
        manager().reset();
        // A default-constructed User has no server key, so the last case has a user but still
        // nothing the server would recognise.
        manager().setCurrentUser(c.withKey ? guest : std::optional<User>(User()));
        if (c.previousStartAgo >= 0)
            manager().setLastUserDataSyncTimestamp(UserManager::getCurrentTimestamp() - c.previousStartAgo);
        // Only the flag is set; no request is really open. That is enough to play a running sync,
        // because the gate looks at this flag.
        manager().setUserDataSyncRequestStarted(c.running);
        server().clearReceivedRequests();

        const Outcome outcome = sync(false, c.forced);
        EXPECT_EQ(requestsTo(QStringLiteral("user/sync")).size(), c.sends ? 1 : 0);
        EXPECT_EQ(outcome.successes, c.sends ? 1 : 0);
        EXPECT_EQ(outcome.errors, c.sends ? 0 : 1);
        // The start time equals the current time exactly only because the test's clock stands
        // still between the start and this check.
        if (c.sends) {
            EXPECT_DOUBLE_EQ(manager().lastUserDataSyncTimestamp(), UserManager::getCurrentTimestamp());
        }
        // A sync that went has lowered its flag again. One refused because another is running must
        // leave the flag up, since it belongs to the running one; clearing it would let a third
        // start through.
        EXPECT_EQ(manager().userDataSyncRequestStarted(), c.running);
    }
}

// The throttle counts from each start, and a forced sync moves it too.
// A sync reply whose user carries no usable key keeps the device's key: the next sync still goes.
TEST_F(UserSync, AReplyWithoutAKeyKeepsTheStoredOne)
{
    // The next line dereferences the current user, so the test has to stop here if the
    // registration failed.
    ASSERT_NO_FATAL_FAILURE(registerGuest());
    const QString key = manager().currentUser()->authKey();
    ASSERT_FALSE(key.isEmpty());
    // The three ways a reply can lack a usable key: the member is absent, null, or an empty
    // string. Each could overwrite the stored key along a different path of the merge.
    const char *users[] = {R"({"name": "Ada"})", R"({"name": "Ada", "auth_key": null})", R"({"name": "Ada", "auth_key": ""})"};
    for (const char *user : users) {
        SCOPED_TRACE(user);
        const QJsonObject body{{QStringLiteral("user"), QJsonDocument::fromJson(user).object()}};
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/sync"), QStringLiteral("reply"), 1, {{QStringLiteral("body"), body}}));
        // Counted before each round, as the requests are not cleared. One more afterwards shows
        // that the key survived the previous reply, because without a key the sync would not have
        // gone at all.
        const qsizetype sent = requestsTo(QStringLiteral("user/sync")).size();
        // Forced, because all three rounds fall within one minute. The outcome is left unchecked;
        // what matters is the key afterwards.
        sync(false, true);
        EXPECT_TRUE(waitForPendingWork(clock_));
        ASSERT_EQ(requestsTo(QStringLiteral("user/sync")).size(), sent + 1);
        // The stored row and the manager's copy in memory are checked separately, since a merge
        // could spoil one and leave the other intact.
        EXPECT_EQ(User::getFirstObject()->authKey(), key);
        EXPECT_EQ(manager().currentUser()->authKey(), key);
        EXPECT_TRUE(manager().isUserUploaded());
    }
}

TEST_F(UserSync, ThrottleCountsFromEachStartForcedOnesToo)
{
    registerGuest();
    // The first start, at second 0. Nothing came before it, so it goes without being forced.
    EXPECT_EQ(sync(false, false).successes, 1);
    clock_.advance(50);
    // At second 50 an unforced start would be held back. This forced one goes and becomes the
    // start that the next minute is counted from.
    EXPECT_EQ(sync(false, true).successes, 1);
    clock_.advance(30); // 80 s after the first start, 30 s after the forced one
    EXPECT_EQ(sync(false, false).errors, 1);
    // Now at second 110, exactly 60 after the forced start at 50. The refused try at 80 must not
    // have moved the time: counted from there, only 30 seconds would have passed and the next sync
    // would be refused.
    clock_.advance(30);
    EXPECT_EQ(sync(false, false).successes, 1);
}

// ---- The sync's body ----------------------------------------------------------------------------

// From a fresh start (or forced) every log goes, else only the finished ones; what was sent is
// deleted after the reply, the rest stays.
TEST_F(UserSync, FreshStartSendsEveryLogOtherwiseTheFinishedOnes)
{
    registerGuest();
    for (const bool freshStart : {false, true}) {
        SCOPED_TRACE(freshStart ? "fresh start" : "not fresh");
        // The first round leaves its unfinished row behind, which would otherwise turn up in the
        // second round's body.
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learning_unit_log"));
        saveLog(QStringLiteral("finished"), true);
        saveLog(QStringLiteral("running"), false);
        // Puts the last start far enough back for the second round to go unforced. Forcing it
        // instead would send every log and hide the difference the test looks for.
        manager().setLastUserDataSyncTimestamp(0);
        server().clearReceivedRequests();

        ASSERT_EQ(sync(freshStart, false).successes, 1);
        const QJsonObject body = lastBody(QStringLiteral("user/sync"));
        const QJsonArray profiles = body.value(QStringLiteral("profiles")).toArray();
        ASSERT_EQ(profiles.size(), 1);
        const QStringList expected = freshStart ? QStringList{QStringLiteral("finished"), QStringLiteral("running")}
                                                : QStringList{QStringLiteral("finished")};
        EXPECT_EQ(unitIdsOf(profiles.first().toObject()), expected);
        // Without a fresh start the unfinished row was not sent and therefore stays. From a fresh
        // start it was sent too, and no attempt is set as current, so nothing protects it from
        // being deleted.
        EXPECT_EQ(storedLogUnits(), freshStart ? QStringList() : QStringList{QStringLiteral("running")});
    }
}

// The attempt that is still running keeps its row although a fresh-start sync sent it: its later
// save would otherwise store nothing. It goes again when finished.
TEST_F(UserSync, TheRunningAttemptKeepsItsRow)
{
    registerGuest();
    const std::shared_ptr<LearningUnitLog> running = saveLog(QStringLiteral("running"), false);
    saveLog(QStringLiteral("done"), true);
    // This line is the difference from the test before, where the same kind of unfinished row is
    // deleted. The sync learns from the controller manager which attempt is still in progress and
    // spares its row.
    ControllerManager::sharedManager().setCurrentLearningUnitLog(running);

    ASSERT_EQ(sync(true, false).successes, 1);
    // Both logs were sent, but only the finished one is deleted.
    EXPECT_EQ(storedLogUnits(), QStringList{QStringLiteral("running")});
    running->setFinished(true);
    EXPECT_TRUE(running->saveObject());
    // The row on the server comes from the sync above, which sent the attempt while it was
    // unfinished.
    EXPECT_EQ(serverLogCount(QStringLiteral("running")), 1);
}

// An attempt that a fresh-start sync sent unfinished ends while the reply is still arriving, and
// its own upload fails: its row is no longer what the sync sent, so it stays, and the next sync
// gives the server the finished copy and the learner the attempt's points back.
TEST_F(UserSync, AnAttemptThatEndsWhileTheReplyArrivesStaysForTheNextSync)
{
    registerGuest();
    const std::shared_ptr<LearningUnitLog> attempt = saveLog(QStringLiteral("7"), false);
    ControllerManager::sharedManager().setCurrentLearningUnitLog(attempt);
    // The server takes the request at once but spreads the reply's body over three seconds, which
    // leaves time to change the attempt between sending and merging.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/sync"), QStringLiteral("slow-body"), 1, {{"duration_ms", 3000}}));
    const std::shared_ptr<Outcome> synced = startSync(true, false);
    // Waits until the server has the request, so the body with the unfinished attempt is already
    // out when the attempt is changed below.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("user/sync")).size() == 1; }));
    ASSERT_FALSE(synced->done()) << "the reply is still on its way";

    // The result screen: three stars, 12 points, the attempt finished and sent on its own.
    attempt->setStars(3);
    // From here on the row differs from the copy that was sent, which had 2 stars, no score set
    // and was unfinished.
    attempt->setScore(12);
    attempt->setDone(true);
    attempt->setFinished(true);
    ASSERT_TRUE(attempt->saveObject());
    // The points go to the local profile at once. The server does not know of them yet, since it
    // has only the unfinished copy, so the reply now arriving cannot contain them.
    manager().addScore(12);
    // Cleared before the reply is complete, so the row is no longer protected as the running
    // attempt. If it survives, that is because its contents changed after it was sent.
    ControllerManager::sharedManager().setCurrentLearningUnitLog(nullptr);
    // The attempt's own upload fails once, which leaves the next sync as the only way for the
    // finished copy to reach the server.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("status-500"), 1));
    int uploads = 0;
    // The completion runs for a failed upload as well, so uploads counts ended uploads and not
    // successful ones.
    manager().sendLearningUnitLog(attempt, [&] { ++uploads; });
    ASSERT_TRUE(settleOn(clock_, [&] { return uploads > 0 && synced->done(); }));
    ASSERT_EQ(synced->successes, 1);
    EXPECT_EQ(storedLogUnits(), QStringList{QStringLiteral("7")});

    // Forced, because the previous start lies less than a minute back.
    ASSERT_EQ(sync(false, true).successes, 1);
    EXPECT_TRUE(storedLogUnits().isEmpty());
    const SQLRows onServer = server().store().query(QStringLiteral("SELECT stars, score, done FROM learning_unit_log WHERE unit_id = '7'"));
    // One row and not two: the finished copy replaced the unfinished one that the first sync had
    // delivered.
    ASSERT_EQ(onServer.size(), 1);
    EXPECT_EQ(onServer.first().value(QStringLiteral("stars")), QStringLiteral("3"));
    EXPECT_EQ(onServer.first().value(QStringLiteral("score")), QStringLiteral("12"));
    EXPECT_EQ(onServer.first().value(QStringLiteral("done")), QStringLiteral("1"));
    ASSERT_TRUE(Profile::getCurrentProfile());
    // The attempt counts once: 0 would mean that the merge lost the points, 24 that they were
    // added on both sides.
    EXPECT_EQ(Profile::getCurrentProfile()->score(), 12);
}

// The body's members, and the one-off payloads: present only while their user default asks for
// them, the default flipped only once the server took them.
TEST_F(UserSync, BodyMembersAndTheOneOffPayloads)
{
    registerGuest();
    // A weekly lesson and an ordinary lesson are both stored, so that the two profile payloads
    // below can be told apart by which of them they carry.
    WeeklyLessonCompleted weekly;
    weekly.setTargetLanguage(2);
    weekly.setDate(QStringLiteral("2026-10"));
    weekly.setFinishedCount(1);
    ASSERT_TRUE(weekly.saveObject());
    completeLesson(1);
    // The streak is stored under other names than it is sent with: date, number and best become
    // streak_date, streak_count and streak_record, here 2026-02-27, 4 and 9.
    defaults().setObject(QVariantMap{{QStringLiteral("date"), QStringLiteral("2026-02-27")}, {QStringLiteral("number"), 4},
                                     {QStringLiteral("best"), 9}},
                         QStringLiteral("streak"));
    defaults().setBool(false, QStringLiteral("v3_streak"));
    defaults().setBool(true, QStringLiteral("v4_shouldSendProgress"));
    defaults().setBool(false, QStringLiteral("v4.6_weeklyLessonsFixSent"));

    // A refused sync sends them and flips nothing.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/sync"), QStringLiteral("status-500"), 1));
    // The defaults must stay as they are after an error. Flipping them when the request is built
    // would lose the payloads for good if the server refuses it.
    EXPECT_EQ(sync(false, true).errors, 1);
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("v3_streak")));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("v4_shouldSendProgress")));
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("v4.6_weeklyLessonsFixSent")));

    server().clearReceivedRequests();
    ASSERT_EQ(sync(false, true).successes, 1);
    const QJsonObject body = lastBody(QStringLiteral("user/sync"));
    QStringList keys = body.keys();
    keys.sort();
    // The whole list is compared, so an unexpected member fails as well. Three of the eight are
    // one-off payloads: v3_streak, v4_profiles and v46_profiles.
    EXPECT_EQ(keys, (QStringList{"bug_reports", "installation_analytics", "installation_id", "profiles", "user", "v3_streak", "v46_profiles",
                                 "v4_profiles"}));
    EXPECT_EQ(body.value(QStringLiteral("v3_streak")).toObject(),
              (QJsonObject{{"streak_date", "2026-02-27"}, {"streak_count", 4}, {"streak_record", 9}}));
    const QJsonObject v4 = body.value(QStringLiteral("v4_profiles")).toArray().first().toObject();
    // Eleven members here against ten in the v46 profile below; time_spent is the one that makes
    // the difference.
    EXPECT_EQ(v4.keys().size(), 11) << qPrintable(v4.keys().join(","));
    EXPECT_TRUE(v4.contains(QStringLiteral("time_spent")));
    EXPECT_EQ(v4.value(QStringLiteral("progress")).toObject().value(QStringLiteral("lessons_completed")).toArray().size(), 1);
    const QJsonObject v46 = body.value(QStringLiteral("v46_profiles")).toArray().first().toObject();
    EXPECT_EQ(v46.keys().size(), 10);
    EXPECT_FALSE(v46.contains(QStringLiteral("time_spent")));
    const QJsonObject v46Progress = v46.value(QStringLiteral("progress")).toObject();
    // The v46 payload carries the weekly lesson but leaves the completed lesson out, although one
    // is stored. The v4 payload above does include it.
    EXPECT_EQ(v46Progress.value(QStringLiteral("weekly_lessons_completed")).toArray().size(), 1);
    EXPECT_TRUE(v46Progress.value(QStringLiteral("lessons_completed")).toArray().isEmpty());
    // Each default now says that nothing is left to send, which is true for two of them and false
    // for v4_shouldSendProgress.
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("v3_streak")));
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("v4_shouldSendProgress")));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("v4.6_weeklyLessonsFixSent")));

    // Once sent, they are left out.
    server().clearReceivedRequests();
    ASSERT_EQ(sync(false, true).successes, 1);
    keys = lastBody(QStringLiteral("user/sync")).keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"bug_reports", "installation_analytics", "installation_id", "profiles", "user"}));
}

// After a sync the device facts count sessions from 0 again; a failed one leaves them.
TEST_F(UserSync, SessionsCountFromZeroAfterASync)
{
    // The installation has to exist before the manager loads, because the manager takes its
    // current installation and the device facts from what is stored.
    Installation::createInstallation();
    manager().loadManager();
    registerGuest();
    manager().currentInstallationAnalytics()->setSessionsDelta(5);
    // Here a reply does arrive but cannot be parsed. That counts as a failure, so the five
    // sessions must not be taken as delivered.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/sync"), QStringLiteral("invalid-json"), 1));
    EXPECT_EQ(sync(false, true).errors, 1);
    EXPECT_EQ(manager().currentInstallationAnalytics()->sessionsDelta(), 5);
    ASSERT_EQ(sync(false, true).successes, 1);
    EXPECT_EQ(lastBody(QStringLiteral("user/sync")).value(QStringLiteral("installation_analytics")).toObject().value(QStringLiteral("sessions")),
              QJsonValue(5));
    // The body above still carried 5, so the count went back to 0 only after it was sent. It is
    // fetched anew here instead of through the manager's copy.
    EXPECT_EQ(InstallationAnalytics::getCurrentInstallationAnalytics().sessionsDelta(), 0);
}

// Stored bug reports travel with the sync, with their screenshots, and are deleted after it.
TEST_F(UserSync, BugReportsGoWithTheSyncAndAreDeletedAfterIt)
{
    registerGuest();
    BugReport report;
    report.setMessage(QStringLiteral("the answer was right"));
    QImage screenshot(8, 6, QImage::Format_RGB32);
    screenshot.fill(Qt::red);
    report.setScreenshot(screenshot);
    ASSERT_TRUE(report.saveObject());
    // There is no log and no completed lesson here, so a stored bug report alone is enough to
    // count as unsynced progress.
    EXPECT_TRUE(manager().isUserWithUnsyncedProgress());

    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/sync"), QStringLiteral("status-500"), 1));
    EXPECT_EQ(sync(false, true).errors, 1);
    EXPECT_EQ(BugReport::getAllObjectsCount(), 1);

    ASSERT_EQ(sync(false, true).successes, 1);
    const QJsonArray reports = lastBody(QStringLiteral("user/sync")).value(QStringLiteral("bug_reports")).toArray();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().toObject().value(QStringLiteral("message")), QJsonValue(QStringLiteral("the answer was right")));
    // The screenshot travels inside the JSON as a string, so the image needs no upload of its own.
    EXPECT_FALSE(reports.first().toObject().value(QStringLiteral("screenshot")).toString().isEmpty());
    EXPECT_EQ(BugReport::getAllObjectsCount(), 0);
    // Deleting the row is not enough: the screenshot lies in a file of its own, which has to go
    // with it. The report object in this test still knows the path.
    EXPECT_FALSE(QFile::exists(report.getScreenshotFilePath()));
    EXPECT_FALSE(manager().isUserWithUnsyncedProgress());
}

// ---- Failures delete nothing --------------------------------------------------------------------

TEST_F(UserSync, AFailedSyncDeletesNothingAndClearsItsFlag)
{
    registerGuest();
    // Three ways to fail: the server refuses, the reply cannot be read, or no reply comes. None of
    // them tells the device that its data arrived.
    for (const char *fault : {"status-500", "invalid-json", "timeout"}) {
        SCOPED_TRACE(fault);
        // Short, so that the round without a reply ends soon.
        manager().setRequestTimeout(std::chrono::milliseconds(300));
        // Each round leaves its log behind on purpose. Without this the second round would find
        // two rows called kept.
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learning_unit_log"));
        saveLog(QStringLiteral("kept"), true);
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/sync"), QString::fromLatin1(fault), 1));
        const Outcome outcome = sync(false, true);
        EXPECT_EQ(outcome.errors, 1);
        // A flag left up would block later syncs too, forced ones included, as SyncGates shows.
        EXPECT_FALSE(manager().userDataSyncRequestStarted());
        EXPECT_EQ(storedLogUnits(), QStringList{QStringLiteral("kept")});
    }
}

// A log whose upload was stored by the server but whose reply never came goes again with the
// sync: the server keeps it once and the device deletes it once. (The network layer sends a
// request again once when a kept-alive connection closes without a reply, so both go unanswered.)
TEST_F(UserSync, ALogWhoseReplyWasLostIsStoredOnceOnTheServer)
{
    registerGuest();
    const std::shared_ptr<LearningUnitLog> log = saveLog(QStringLiteral("lost reply"), true);
    // Two dropped replies cover the first try and its automatic repeat. With one, the repeat would
    // be answered and the log deleted before the sync.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("drop-after-commit"), 2));
    int completions = 0;
    manager().sendLearningUnitLog(log, [&] { ++completions; });
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("user/progress/add-log")).isEmpty(); }));
    ASSERT_TRUE(settleOn(clock_, [&] { return completions > 0; }));
    // Lets everything still open finish first, so that a second run of the completion would show
    // in the count below.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(completions, 1);
    // Without a reply the device cannot know that the log was stored, so it has to keep its row,
    // even though the server already has one.
    EXPECT_EQ(storedLogUnits(), QStringList{QStringLiteral("lost reply")});
    EXPECT_EQ(serverLogCount(QStringLiteral("lost reply")), 1);

    ASSERT_EQ(sync(false, true).successes, 1);
    EXPECT_TRUE(storedLogUnits().isEmpty());
    // The sync delivered the same log once more, and the server recognised it instead of adding a
    // second row.
    EXPECT_EQ(serverLogCount(QStringLiteral("lost reply")), 1);
}

// ---- Uploading one attempt ----------------------------------------------------------------------

TEST_F(UserSync, AddLogByConnectionAndKey)
{
    // Offline: nothing, not even marked.
    Util::setInternetConnectionActive(false);
    // This same log is sent again in the next part, so that the change of its duplicated mark can
    // be traced to the connection alone.
    std::shared_ptr<LearningUnitLog> log = saveLog(QStringLiteral("offline"), true);
    manager().sendLearningUnitLog(log);
    EXPECT_TRUE(waitForPendingWork(clock_));
    // Loaded again from the database, because the object in memory would not show whether the mark
    // was saved.
    EXPECT_FALSE(LearningUnitLog::getObjectById(log->objectId())->duplicated());
    // A null log must be tolerated. Nothing is checked afterwards; returning from the call is the
    // result.
    manager().sendLearningUnitLog(nullptr);

    // Online without a key: marked duplicated, saved, nothing sent.
    Util::setInternetConnectionActive(true);
    // The default user has no server key, which is what separates this part from the one after
    // registerGuest.
    manager().createDefaultUser();
    manager().sendLearningUnitLog(log);
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(LearningUnitLog::getObjectById(log->objectId())->duplicated());
    EXPECT_TRUE(requestsTo(QStringLiteral("user/progress/add-log")).isEmpty());

    // With a key: sent with its language, deleted, the completion runs.
    registerGuest();
    const std::shared_ptr<LearningUnitLog> sent = saveLog(QStringLiteral("sent"), true);
    int completions = 0;
    manager().sendLearningUnitLog(sent, [&] { ++completions; });
    ASSERT_TRUE(settleOn(clock_, [&] { return completions > 0; }));
    // Looking up a deleted id gives an empty result, so this shows that the row is gone once the
    // server has taken the log.
    EXPECT_FALSE(LearningUnitLog::getObjectById(sent->objectId()));
    const QJsonObject body = lastBody(QStringLiteral("user/progress/add-log"));
    EXPECT_TRUE(body.contains(QStringLiteral("timezone")));
    EXPECT_TRUE(body.contains(QStringLiteral("installation_id")));
    const QJsonObject form = body.value(QStringLiteral("logs")).toArray().first().toObject();
    EXPECT_EQ(form.value(QStringLiteral("target_language_id")), QJsonValue(2));
    EXPECT_EQ(form.value(QStringLiteral("unit_id")), QJsonValue(QStringLiteral("sent")));
    // The finished flag is local bookkeeping for the choice of logs in a sync; the upload of a
    // single attempt leaves it out.
    EXPECT_FALSE(form.contains(QStringLiteral("finished")));
}

// A reply that refuses the log keeps it for the next sync.
TEST_F(UserSync, AnAddLogReplyWithErrorsKeepsTheLog)
{
    registerGuest();
    const std::shared_ptr<LearningUnitLog> log = saveLog(QStringLiteral("refused"), true);
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("application-error"), 1));
    int completions = 0;
    manager().sendLearningUnitLog(log, [&] { ++completions; });
    ASSERT_TRUE(settleOn(clock_, [&] { return completions > 0; }));
    // The completion has run, but that says only that the upload ended. Whether the log was taken
    // shows in its row.
    EXPECT_EQ(storedLogUnits(), QStringList{QStringLiteral("refused")});
}

// An upload that cannot go, or fails, still ends in its completion (the result screen's leaderboard
// waits on it), and the log stays for the next sync.
TEST_F(UserSync, AnUnsentLogEndsInItsCompletionAndStaysForTheSync)
{
    manager().setRequestTimeout(std::chrono::milliseconds(300));
    // The cases build on each other and must keep their order: the second brings the connection
    // back, and the third registers the guest whose key the later ones need to send anything.
    const struct
    {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        {"offline", [] { Util::setInternetConnectionActive(false); }},
        {"no guest account yet",
         [] {
             Util::setInternetConnectionActive(true);
             manager().createDefaultUser();
         }},
        {"server failure",
         [this] {
             // The guest comes first, because without a key the upload would end before it reached
             // the server and the refused reply would go untested.
             registerGuest();
             ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("status-500"), 1));
         }},
        {"no reply",
         [this] { ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("timeout"), 1)); }},
        // Replies that are not the server's success form: the log was not taken.
        {"success false",
         [this] {
             ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("reply"), 1,
                                           {{QStringLiteral("body"), QJsonObject{{QStringLiteral("success"), false}}}}));
         }},
        {"empty object",
         [this] {
             // A reply without a success member must not pass for success just because it reports
             // no errors.
             ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("reply"), 1,
                                           {{QStringLiteral("body"), QJsonObject{}}}));
         }},
        {"success as text",
         [this] {
             // The text true is not the boolean true. A loose conversion would accept it and
             // delete a log that the server did not confirm.
             ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/progress/add-log"), QStringLiteral("reply"), 1,
                                           {{QStringLiteral("body"), QJsonObject{{QStringLiteral("success"), QStringLiteral("true")}}}}));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learning_unit_log"));
        // An ASSERT that fails inside the lambda leaves only the lambda, so the failure has to be
        // picked up here to end the test.
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        // The case's name serves as the unit id, so the row found at the end is certain to come
        // from this round.
        const std::shared_ptr<LearningUnitLog> log = saveLog(QString::fromLatin1(c.name), true);
        int completions = 0;
        manager().sendLearningUnitLog(log, [&] { ++completions; });
        ASSERT_TRUE(settleOn(clock_, [&] { return completions > 0; }));
        EXPECT_TRUE(waitForPendingWork(clock_));
        // Checked after the pending work has ended: the completion must run once, neither left out
        // nor repeated when a late reply comes in.
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(storedLogUnits(), QStringList{QString::fromLatin1(c.name)});
    }
}

// ---- Installation --------------------------------------------------------------------------------

TEST_F(UserSync, InstallationIsCleanOnlyOnceAcknowledged)
{
    Installation::createInstallation();
    manager().loadManager();
    // A new installation starts out dirty, meaning that the server has not confirmed it yet.
    ASSERT_TRUE(manager().currentInstallation()->dirty());
    // Reads the stored row and not the manager's copy, since the stored mark is what remains after
    // a restart.
    const auto dirtyStored = [] { return Installation::getFirstObject()->dirty(); };

    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/new-installation"), QStringLiteral("application-error"), 1));
    manager().sendInstallation();
    ASSERT_TRUE(settleOn(clock_, [&] { return requestsTo(QStringLiteral("user/new-installation")).size() == 1; }));
    // The request's arrival at the server is not enough: until the reply has been handled the row
    // is dirty in either case, and the next check would pass without proving anything.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(dirtyStored());

    // The refusal was set for one request, so this second one gets the server's normal reply, and
    // only that clears the mark.
    manager().sendInstallation();
    ASSERT_TRUE(settleOn(clock_, [&] { return !dirtyStored(); }));
    EXPECT_EQ(lastBody(QStringLiteral("user/new-installation")).value(QStringLiteral("installation")).toObject().value(
                  QStringLiteral("installation_id")),
              QJsonValue(manager().currentInstallation()->installationId()));

    // Without a current installation there is nothing to describe, so the call must end without a
    // request.
    manager().setCurrentInstallation(std::nullopt);
    server().clearReceivedRequests();
    manager().sendInstallation();
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(requestsTo(QStringLiteral("user/new-installation")).isEmpty());
}

// ---- Guest account -------------------------------------------------------------------------------

TEST_F(UserSync, GuestCalledTwiceSendsOnceAndDropsTheSecond)
{
    UserManager::CompletionBlock firstSuccess, firstError, secondSuccess, secondError;
    const auto first = blocks(&firstSuccess, &firstError);
    const auto second = blocks(&secondSuccess, &secondError);
    manager().createGuestUserWithMotherLanguage(1, 2, firstSuccess, firstError);
    // The first request is still open here. This call is dropped silently, with neither of its
    // blocks run, unlike a sync that is held back, which runs its error block. A caller must not
    // wait on it.
    manager().createGuestUserWithMotherLanguage(1, 2, secondSuccess, secondError);
    ASSERT_TRUE(settleOn(clock_, [&] { return first->done(); }));
    // Gives a second request the time to show up before the requests are counted.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(first->successes, 1);
    EXPECT_FALSE(second->done());
    EXPECT_EQ(requestsTo(QStringLiteral("user/new")).size(), 1);
    EXPECT_FALSE(manager().createGuestUserRequestStarted());
    EXPECT_TRUE(manager().isUserUploaded());
    EXPECT_FALSE(manager().isUserDataSyncFromFreshStart());
}

// The guest request's body: the user, the profile of the current language with its whole
// completions, the reduced device facts, the device and the Facebook identity, all null without
// a Facebook log-in.
TEST_F(UserSync, GuestBodyMembers)
{
    // Stored before there is an account, so the request that creates the account has to carry this
    // progress along.
    completeLesson(3);
    Installation::createInstallation();
    manager().loadManager();
    UserManager::CompletionBlock success, error;
    const auto outcome = blocks(&success, &error);
    manager().createGuestUserWithMotherLanguage(1, 2, success, error);
    ASSERT_TRUE(settleOn(clock_, [&] { return outcome->done(); }));

    const QJsonObject body = lastBody(QStringLiteral("user/new"));
    QStringList keys = body.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"bug_reports", "data", "facebook", "installation_analytics", "installation_id", "mother_lang", "profiles",
                                 "target_lang", "user"}));
    // The two numbers passed to the call: the mother language first, then the target language.
    EXPECT_EQ(body.value(QStringLiteral("mother_lang")), QJsonValue(1));
    EXPECT_EQ(body.value(QStringLiteral("target_lang")), QJsonValue(2));
    const QJsonArray profiles = body.value(QStringLiteral("profiles")).toArray();
    ASSERT_EQ(profiles.size(), 1);
    const QJsonObject profile = profiles.first().toObject();
    EXPECT_EQ(profile.keys().size(), 11) << qPrintable(profile.keys().join(","));
    // The member is present even with nothing recorded, as an empty array rather than null or a
    // missing key.
    EXPECT_EQ(profile.value(QStringLiteral("time_spent")), QJsonValue(QJsonArray()));
    EXPECT_EQ(profile.value(QStringLiteral("progress")).toObject().value(QStringLiteral("lessons_completed")).toArray().size(), 1);
    QStringList analytics = body.value(QStringLiteral("installation_analytics")).toObject().keys();
    analytics.sort();
    // The reduced set has no sessions member, which the sync's version of these facts does carry.
    EXPECT_EQ(analytics, (QStringList{"app_build", "app_version", "device_token", "time_zone"}));
    EXPECT_TRUE(body.value(QStringLiteral("data")).toObject().contains(QStringLiteral("device")));
    EXPECT_TRUE(body.value(QStringLiteral("data")).toObject().contains(QStringLiteral("os")));
    // The comparison covers the whole object: the four members must be there as explicit nulls,
    // and leaving them out would fail just like a value would.
    EXPECT_EQ(body.value(QStringLiteral("facebook")).toObject(),
              (QJsonObject{{"id", QJsonValue::Null}, {"name", QJsonValue::Null}, {"token", QJsonValue::Null}, {"friends", QJsonValue::Null}}));
}

// Calls the function that builds the Facebook identity directly, without sending a request.
TEST_F(UserSync, FacebookIdentityListsTheFriendsButTheLearner)
{
    kit::FacebookAccount::setCurrentAccessToken(kit::FacebookAccount::AccessToken{QStringLiteral("fb-token"), {}, QStringLiteral("42")});
    kit::FacebookAccount::setCurrentProfile(kit::FacebookAccount::Profile{QStringLiteral("42"), QStringLiteral("Ada")});
    // Three leaderboard entries for three outcomes: 7 is a friend and stays, 42 is the learner's
    // own id and is dropped, and the entry without a friendId is skipped instead of adding an
    // empty id.
    defaults().setObject(QVariantList{QVariantMap{{QStringLiteral("friendId"), QStringLiteral("7")}},
                                      QVariantMap{{QStringLiteral("friendId"), QStringLiteral("42")}},
                                      QVariantMap{{QStringLiteral("name"), QStringLiteral("no id")}}},
                         QStringLiteral("LeaderBoard"));
    const QVariantMap facebook = manager().getApiFacebookParameters();
    EXPECT_EQ(facebook.value(QStringLiteral("id")).toString(), QStringLiteral("42"));
    EXPECT_EQ(facebook.value(QStringLiteral("name")).toString(), QStringLiteral("Ada"));
    EXPECT_EQ(facebook.value(QStringLiteral("token")).toString(), QStringLiteral("fb-token"));
    EXPECT_EQ(facebook.value(QStringLiteral("friends")).toList(), QVariantList{QStringLiteral("7")});
}

// After a failed registration the flag must be down again, because a second call is dropped for as
// long as it is up and no account could be created any more.
TEST_F(UserSync, GuestFailureRunsTheErrorBlockAndClearsTheFlag)
{
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/new"), QStringLiteral("status-500"), 1));
    UserManager::CompletionBlock success, error;
    const auto outcome = blocks(&success, &error);
    manager().createGuestUserWithMotherLanguage(1, 2, success, error);
    ASSERT_TRUE(settleOn(clock_, [&] { return outcome->done(); }));
    EXPECT_EQ(outcome->errors, 1);
    EXPECT_FALSE(manager().createGuestUserRequestStarted());
    EXPECT_FALSE(manager().isUserUploaded());
}

// ---- Offline progress before an account switch --------------------------------------------------

TEST_F(UserSync, TransientProgressBeforeAnAccountSwitch)
{
    const struct
    {
        const char *name;
        bool withKey;
        bool withProgress;
        bool running;
        // True means that there is progress to be saved before the switch, even when a request for
        // it is already running and this call starts none.
        bool answer;
        const char *request; // what it starts, or nullptr
    } cases[] = {
        {"key, nothing unsynced", true, false, false, false, nullptr},
        {"key, unsynced logs", true, true, false, true, "user/sync"},
        {"key, unsynced logs, sync running", true, true, true, true, nullptr},
        {"no key, nothing offline", false, false, false, false, nullptr},
        {"no key, offline progress", false, true, false, true, "user/new"},
        {"no key, offline progress, guest running", false, true, true, true, nullptr},
    };
    registerGuest();
    // A copy, because each round deletes the user's row and resets the manager that holds the
    // current user.
    const User guest = *manager().currentUser();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learning_unit_log"));
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM lesson_complete"));
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM user"));
        manager().reset();
        if (c.withKey) {
            User stored = guest;
            // The copied id belongs to a row that has just been deleted, and saving under it would
            // store nothing. With id 0 the user is saved as a new row.
            stored.setObjectId(0);
            ASSERT_TRUE(stored.saveObject());
            manager().setCurrentUser(stored);
        }
        if (c.withProgress) {
            // What counts as progress depends on the key. With one, unsynced logs do; without one,
            // a log would not be enough, so a completed lesson is stored instead.
            if (c.withKey) {
                saveLog(QStringLiteral("unsynced"), true);
            } else {
                completeLesson(1);
            }
        }
        if (c.running) {
            // Raises only the flag of the request that this kind of user would start: the sync
            // with a key, the guest account without one.
            manager().setUserDataSyncRequestStarted(c.withKey);
            manager().setCreateGuestUserRequestStarted(!c.withKey);
        }
        server().clearReceivedRequests();

        int completions = 0;
        EXPECT_EQ(manager().hasTransientProgressFromViewController(nullptr, [&] { ++completions; }), c.answer);
        if (c.request) {
            // The completion runs once the request has ended, so the caller can wait for it before
            // going on with the switch.
            ASSERT_TRUE(settleOn(clock_, [&] { return completions > 0; }));
            EXPECT_EQ(requestsTo(QString::fromLatin1(c.request)).size(), 1);
        } else {
            EXPECT_TRUE(waitForPendingWork(clock_));
            // This also holds for the two cases that answer true while a request is running: their
            // completion is not called, so the answer alone does not promise that it will be.
            EXPECT_EQ(completions, 0);
            EXPECT_TRUE(server().receivedRequests().isEmpty());
        }
    }
}

// The two questions cover different data. An attempt's log, even an unfinished one, counts as
// unsynced progress but not as offline progress, while a recorded conversation line does count as
// offline progress.
TEST_F(UserSync, OfflineAndUnsyncedProgress)
{
    EXPECT_FALSE(manager().isUserWithOfflineProgress());
    EXPECT_FALSE(manager().isUserWithUnsyncedProgress());
    saveLog(QStringLiteral("a"), false);
    EXPECT_FALSE(manager().isUserWithOfflineProgress());
    EXPECT_TRUE(manager().isUserWithUnsyncedProgress());
    ConversationItemRecorded line;
    line.setTargetLanguage(2);
    line.setConversationId(1);
    line.setConversationItemId(10);
    ASSERT_TRUE(line.saveObject());
    EXPECT_TRUE(manager().isUserWithOfflineProgress());
}

// ---- Wiping --------------------------------------------------------------------------------------

TEST_F(UserSync, LogOutForgetsTheLearner)
{
    registerGuest();
    kit::FacebookAccount::setCurrentAccessToken(kit::FacebookAccount::AccessToken{QStringLiteral("fb-token"), {}, QStringLiteral("42")});
    kit::FacebookAccount::setCurrentProfile(kit::FacebookAccount::Profile{QStringLiteral("42"), QStringLiteral("Ada")});
    Util::setTutorialCompleted(true);
    ConversationItemRecorded line;
    line.setTargetLanguage(2);
    line.setConversationId(1);
    line.setConversationItemId(10);
    ASSERT_TRUE(line.saveObject());
    // The recording is written by hand so that logging out has a real file to remove. The path
    // comes from the line's record, and the contents do not matter.
    QFile recording(line.getFilePath());
    ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
    recording.write("mp3");
    recording.close();
    saveLog(QStringLiteral("a"), true);
    // Written straight into the table, so that the time_spent check after the log-out has a row
    // that must disappear.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO time_spent (target_language_id, category_id, difficulty) VALUES (2, 1, 1)")));
    defaults().setInteger(3, QStringLiteral("lastPlayedCategory"));
    defaults().setBool(true, QStringLiteral("1"));

    manager().logOut();
    EXPECT_FALSE(manager().isLoggedInFacebook());
    EXPECT_FALSE(Util::isTutorialCompleted());
    // This default is set to the text NO and not removed, unlike the keys checked next.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("Runned")), QStringLiteral("NO"));
    // An invalid value means that the key itself is gone. Reading it as a bool or number would not
    // tell a removed key from one set to false or 0.
    for (const char *key : {"MotherLang_Key", "TargetLang_Key", "lastPlayedCategory", "1"})
        EXPECT_FALSE(defaults().objectForKey(QLatin1String(key)).isValid()) << key;
    for (const char *table : {"user", "profile", "learning_unit_log", "conversation_item_recorded", "time_spent", "my_score"})
        EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QLatin1String(table), true), 0) << table;
    // As with the bug reports' screenshots, clearing the table is not enough: the recorded file
    // has to be deleted while its row still says where it is.
    EXPECT_FALSE(QFile::exists(line.getFilePath()));
    // After a log-out both pointers are null, so code that runs later has to check them before
    // use.
    EXPECT_EQ(manager().currentUser(), nullptr);
    EXPECT_EQ(manager().currentProfile(), nullptr);
}
