// The same walk with the server down and no network: the app says it is offline where it needs the
// server, keeps every attempt made meanwhile, and uploads them once when the server and the network
// are back.

#include "WalkProgress.h"
#include "WalkthroughSupport.h"

#include "server/ResourcesDownloader.h"
#include "store/AlertViewKVXUtilities.h"

namespace walk {

namespace {

QStringList waitingAttempts()
{
    return LearnerProgress::rows(QStringLiteral("SELECT unit_type, unit_id, done, duplicated FROM learning_unit_log WHERE finished = 1"));
}

} // namespace

void Walkthrough::offline()
{
    ASSERT_TRUE(home() && home()->isVisible() && topScreen() == window().rootViewController()) << chain().toStdString();
    // A sign-out earlier in the walk removed the downloaded categories: the food category comes
    // down again (and a lesson of it is played) while the server is there.
    if (!ResourcesDownloader::isResourcesAvailableForCategory(kFood)) {
        ASSERT_NO_FATAL_FAILURE(playLessonFrom(kFood));
    }
    ASSERT_TRUE(ResourcesDownloader::isResourcesAvailableForCategory(kFood));
    wait(2);
    ASSERT_TRUE(settle([] { return !UserManager::sharedManager().userDataSyncRequestStarted(); })) << "a sync still runs";
    const QStringList attemptsBefore = serverAttempts(server());
    const QStringList waitingBefore = waitingAttempts();

    // ---- The server goes down and the network with it.
    server_.stop();
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::NotReachable);
    ASSERT_TRUE(advanceUntil([] { return !Util::isInternetConnectionActive(); }, 2)) << "the app did not notice the network going";

    // A category not on the device cannot come: the app says there is no connection.
    int missing = 0;
    for (const MainViewController::CategoryRecord &record : home()->categoryList()) {
        const int id = record.value(QStringLiteral("category_id")).toInt();
        if (id > 0 && !ResourcesDownloader::isResourcesAvailableForCategory(id)) {
            missing = id;
            break;
        }
    }
    ASSERT_NE(missing, 0) << "every category is on the device";
    ASSERT_NO_FATAL_FAILURE(tapCategoryPin(missing));
    ASSERT_TRUE(advanceUntil([&] { return !alerts().empty(); }, 5)) << "no word of the missing connection: " << chain().toStdString();
    const std::shared_ptr<kit::AlertView> noConnection = alerts().back();
    EXPECT_EQ(noConnection->message(), MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_NO_INTERNET_CONNECTION")));
    wait(0.5);
    snap(QStringLiteral("offline-category-download"));
    driver().tap(noConnection->buttonView(0));
    ASSERT_TRUE(advanceUntil([&] { return alerts().empty(); }, 3));
    wait(1);
    EXPECT_EQ(topScreen(), window().rootViewController()) << chain().toStdString();

    // A lesson of a downloaded category plays as before; its attempt waits on the device.
    const LearnerProgress progressBefore = LearnerProgress::read();
    ASSERT_NO_FATAL_FAILURE(playLessonFrom(kFood));
    snap(QStringLiteral("offline-home-after-lesson"));
    const QStringList waiting = waitingAttempts();
    EXPECT_EQ(waiting.size(), waitingBefore.size() + 1) << waiting.join(QStringLiteral("; ")).toStdString();
    for (const QString &attempt : waiting)
        EXPECT_TRUE(attempt.contains(QStringLiteral("duplicated=0"))) << "an attempt kept offline is not a copy: " << attempt.toStdString();
    EXPECT_NE(LearnerProgress::read(), progressBefore) << "the lesson played offline counts on the device";

    // ---- The server comes back on the same port with the same store, then the network.
    ASSERT_TRUE(server_.restart());
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWiFi);
    ASSERT_TRUE(advanceUntil([] { return Util::isInternetConnectionActive(); }, 2)) << "the app did not notice the network coming back";
    ASSERT_TRUE(advanceUntil([&] { return waitingAttempts().isEmpty() && !UserManager::sharedManager().userDataSyncRequestStarted(); }, 90))
        << "attempts still waiting: " << waitingAttempts().join(QStringLiteral("; ")).toStdString();
    wait(2);
    const QStringList attemptsAfter = serverAttempts(server());
    EXPECT_EQ(attemptsAfter.size(), attemptsBefore.size() + waiting.size()) << attemptsAfter.join(QStringLiteral("\n")).toStdString();
    for (const QString &attempt : attemptsBefore)
        EXPECT_TRUE(attemptsAfter.contains(attempt)) << attempt.toStdString();
    EXPECT_TRUE(repeatedServerAttempts(server()).isEmpty()) << repeatedServerAttempts(server()).join(QStringLiteral("; ")).toStdString();
    snap(QStringLiteral("offline-back-online"));
    EXPECT_TRUE(home() && home()->isVisible() && topScreen() == window().rootViewController()) << chain().toStdString();
}


} // namespace walk
