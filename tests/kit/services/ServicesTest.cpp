/*
 * Drives the kit's service classes the way an app would and checks what they leave behind: the
 * list of recorded calls, the state they hold, and the files under the data folder. Services that
 * answer later do so through queued callbacks, so those tests own a VirtualClock and advance it
 * before they look at the answer. Tests of persistence reopen the data folder and ask the class
 * for its shared object again. Call lists are compared exactly, so a test needs to start with an
 * empty record; a leftover call from elsewhere would fail it.
 */
#include "../KitPrinters.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchGroup.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/services/Analytics.h"
#include "kit/services/CrashReporter.h"
#include "kit/services/HomeScreenShortcuts.h"
#include "kit/services/PushNotifications.h"
#include "kit/services/Reachability.h"
#include "kit/services/SearchIndex.h"
#include "kit/services/SharedWebCredentials.h"
#include "kit/services/UserActivity.h"
#include "kit/testing/VirtualClock.h"
#include "support/Deadline.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {
// The app quits and starts again on the same data folder: per-folder state reloads from files.
void restartApp() { kit::AppPaths::setDataDirectory(kit::AppPaths::dataDirectory()); }

// A file that cannot be opened gives an empty list, so a caller has to check the size before it
// indexes. Blank lines inside the file still count.
QList<QByteArray> linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting leaves an empty last element when the text ends with a line break: "a\nb\n" gives
    // "a", "b" and "". Dropping it makes the size equal the number of lines written, here 2, and
    // turns an empty file into no lines.
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Gives all items the same two keywords, so a test can check that attributes survive a reload
// without passing them in.
kit::SearchableItem item(const QString &id, const QString &domain, const QString &title)
{
    kit::SearchableItemAttributeSet attributes;
    attributes.title = title;
    attributes.keywords = {"Zentra", "category"};
    return kit::SearchableItem{id, domain, attributes};
}
} // namespace

TEST(Analytics, RecordsCallsAndWritesOneJsonLinePerEvent)
{
    // The start time is fixed so that the time written with an event can be predicted to the
    // millisecond.
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
    auto &analytics = kit::Analytics::shared();
    analytics.startSession("zentra-key");
    analytics.logEvent("AB: n/a");
    // Set between the two events on purpose: the first line must have no user at all and the
    // second must carry this one. An event is written with what is known when it is logged, not
    // filled in later.
    analytics.setUserID("u-17");
    clock.advance(2.5);
    analytics.logEvent("Bug: HomeViewController: openCategory", {{"index", 4}, {"array", "1,2"}});

    // Four calls but two lines below: starting a session and setting the user are recorded as
    // calls, while only logged events reach the file.
    EXPECT_EQ(analytics.callNames(), QStringList({"startSession", "logEvent", "setUserID", "logEvent"}));
    const auto lines = linesOf(kit::Analytics::eventLogPath());
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    const QJsonObject second = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(first.value("event").toString(), "AB: n/a");
    EXPECT_FALSE(first.contains("user"));
    EXPECT_EQ(second.value("user").toString(), "u-17");
    EXPECT_EQ(second.value("session").toString(), "zentra-key");
    EXPECT_EQ(second.value("parameters").toObject().value("index").toInt(), 4);
    // 8:00:00 plus the 2.5 seconds advanced gives 8:00:02.500. Both sides are compared as
    // date-times, so the check does not depend on how the text is laid out.
    EXPECT_EQ(QDateTime::fromString(second.value("time").toString(), Qt::ISODateWithMs),
              QDateTime(QDate(2026, 2, 1), QTime(8, 0, 2, 500)));
}

TEST(CrashReporter, KeepsOneBreadcrumbPerLineInOrder)
{
    kit::testing::VirtualClock clock;
    auto &reporter = kit::CrashReporter::shared();
    reporter.enable("crash-id");
    reporter.setUsername("u-17");
    reporter.setValue("null", "email");
    reporter.setLoggingLevel(3);
    reporter.leaveBreadcrumb("category '7'");
    // The line break sits inside the text because the log holds one breadcrumb per line. It is
    // expected back as a space, otherwise this breadcrumb would count as two lines.
    reporter.leaveBreadcrumb("category '7' > vocabulary '7' > quiz '3'\nsecond line");

    EXPECT_EQ(reporter.callNames(),
              QStringList({"enable", "setUsername", "setValue", "setLoggingLevel", "leaveBreadcrumb", "leaveBreadcrumb"}));
    // Arguments are recorded in the order they were passed, value first and key second.
    EXPECT_EQ(reporter.callsNamed("setValue").first().arguments, (QVariantList{"null", "email"}));
    const auto lines = linesOf(kit::CrashReporter::breadcrumbLogPath());
    ASSERT_EQ(lines.size(), 2) << "a breadcrumb with a line break still takes one line";
    // The text follows a tab, and including the tab in the check shows that nothing else stands
    // between it and the breadcrumb. What comes before the tab is left unchecked.
    EXPECT_TRUE(lines[0].endsWith("\tcategory '7'"));
    EXPECT_TRUE(lines[1].endsWith("quiz '3' second line"));
}

TEST(PushNotifications, MergesTagsAndAnswersWithAStableDeviceIdOnTheMainQueue)
{
    kit::testing::VirtualClock clock;
    auto &push = kit::PushNotifications::shared();
    push.initialize("push-id", {}, {{"autoPrompt", false}});
    push.sendTags({{"user_id", "n/a"}, {"score", "0"}});
    // Sends one tag only: "score" goes from "0" to "120", and "user_id" must stay although this
    // call does not name it. Replacing the whole map would lose it.
    push.sendTags({{"score", "120"}});
    push.syncEmail("null@zentra.invalid");
    EXPECT_EQ(push.tags(), (QVariantMap{{"user_id", "n/a"}, {"score", "120"}}));

    QString answered;
    // The callback writes to a local by reference, so the clock has to be advanced before the test
    // ends for the answer to be seen.
    push.idsAvailable([&](const QString &deviceId, const QString &token) {
        answered = deviceId;
        EXPECT_TRUE(token.isNull());
    });
    EXPECT_TRUE(answered.isEmpty()) << "answers come later, on the main queue";
    // Advancing by zero runs what is already queued on the main queue without moving the virtual
    // time.
    clock.advance(0);
    EXPECT_FALSE(answered.isEmpty());

    restartApp();
    // Asks for the shared object again after the restart, so the id compared is the one reloaded
    // for the reopened folder.
    EXPECT_EQ(kit::PushNotifications::shared().deviceId(), answered) << "the device keeps its id across restarts";
    EXPECT_TRUE(kit::PushNotifications::shared().calls().isEmpty()) << "a restart starts a new record";
}

TEST(PushNotifications, RegistrationSucceedsWithATokenOrFailsWhenTestsSaySo)
{
    kit::testing::VirtualClock clock;
    auto &push = kit::PushNotifications::shared();
    QByteArray token;
    QString error;
    // Success and failure come through the same callback: a token with a null error, or an empty
    // token with an error text.
    push.registerForRemoteNotifications([&](const QByteArray &t, const QString &e) { token = t, error = e; });
    clock.advance(0);
    EXPECT_FALSE(token.isEmpty());
    EXPECT_TRUE(error.isNull());

    push.setRegistrationFails(true);
    // Writes into the same two variables, which still hold the first result. The token was filled
    // and the error null, so the checks below pass only if this second callback ran and overwrote
    // both.
    push.registerForRemoteNotifications([&](const QByteArray &t, const QString &e) { token = t, error = e; });
    clock.advance(0);
    EXPECT_TRUE(token.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(SearchIndex, ReplacesByIdentifierDeletesByDomainAndKeepsTheFile)
{
    auto &index = kit::SearchIndex::defaultIndex();
    // Starts with a text that is not null, so the null check below passes only if the completion
    // ran with no error. No clock is advanced in between: the completion is expected before the
    // call returns.
    QString error = "not called";
    index.indexSearchableItems({item("application", "com.kvxlabs.searchableItem.application", "Zentra"),
                                item("category-1", "com.kvxlabs.activity.category", "Food"),
                                item("category-2", "com.kvxlabs.activity.category", "Travel")},
                               [&](const QString &e) { error = e; });
    EXPECT_TRUE(error.isNull());
    // Only the identifier decides what is replaced. The count stays at 3 and the item stays at
    // position 1, between "application" and "category-2".
    index.indexSearchableItems({item("category-1", "com.kvxlabs.activity.category", "Essen")});
    ASSERT_EQ(index.items().size(), 3);
    EXPECT_EQ(index.items()[1].attributeSet.title, "Essen") << "same identifier: replaced in place";

    restartApp();
    auto &reloaded = kit::SearchIndex::defaultIndex();
    ASSERT_EQ(reloaded.items().size(), 3) << "the index lives in its file";
    EXPECT_EQ(reloaded.items()[0].attributeSet.keywords, QStringList({"Zentra", "category"}));

    // A domain takes its subdomains with it, but not a domain that merely starts with its text.
    reloaded.indexSearchableItems({item("x", "com.kvxlabs.activityother", "Other")});
    // Removes the two items in "com.kvxlabs.activity.category", which continues the given domain
    // after a dot. "com.kvxlabs.activityother" continues it without one and stays, as does the
    // unrelated "application".
    reloaded.deleteSearchableItemsWithDomainIdentifiers({"com.kvxlabs.activity"});
    QStringList left;
    for (const auto &i : reloaded.items())
        left << i.uniqueIdentifier;
    EXPECT_EQ(left, QStringList({"application", "x"}));
    // The two indexing calls made before the restart are absent: the items are reloaded from the
    // file, the record of calls is not.
    EXPECT_EQ(reloaded.callNames(), QStringList({"indexSearchableItems", "deleteSearchableItemsWithDomainIdentifiers"}));
}

TEST(SearchIndex, AnUnreadableIndexFileIsKeptAsideAndTheIndexStartsEmpty)
{
    QFile file(kit::SearchIndex::indexPath());
    // Nothing has been indexed in this test, so the folder may not exist yet, and opening a QFile
    // for writing does not create it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // JSON cut off in the middle of an array, so it cannot be parsed.
    file.write("{\"items\": [");
    file.close();
    // The file was written behind the index's back; reopening the folder makes the index read it.
    restartApp();
    EXPECT_TRUE(kit::SearchIndex::defaultIndex().items().isEmpty());
    EXPECT_TRUE(QFile::exists(kit::SearchIndex::indexPath() + ".unreadable"));
}

TEST(SearchIndex, ABackgroundRebuildAndMainThreadReadsDoNotCollide)
{
    auto &index = kit::SearchIndex::defaultIndex();
    kit::DispatchGroup group;
    // Batch n covers the identifiers from n * 25 to n * 25 + 24, so batch 2 writes category-50 to
    // category-74. No two batches share one, hence nothing is replaced and 4 * 25 = 100 items must
    // remain. The batch number is captured by value because the loop changes it while the workers
    // run.
    for (int batch = 0; batch < 4; ++batch)
        group.async(kit::DispatchQueue::background(), [&index, batch] {
            QList<kit::SearchableItem> items;
            for (int i = 0; i < 25; ++i)
                items << item(QStringLiteral("category-%1").arg(batch * 25 + i), "com.kvxlabs.activity.category", "c");
            index.indexSearchableItems(items);
        });
    // Reads as fast as the main thread can while the workers write (bounded like every wait on them).
    for (const QDeadlineTimer deadline(kRealWaitMilliseconds); !group.wait(0) && !deadline.hasExpired();)
        (void)index.items();
    // The loop above also ends when its deadline expires, so the group is asked once more to tell
    // finished workers from a timeout. Counting before they end would give a varying number.
    ASSERT_TRUE(group.wait(0)) << "the workers did not end";
    EXPECT_EQ(index.items().size(), 100);
}

TEST(HomeScreenShortcuts, KeepsTheLatestItemsAndFindsOneByType)
{
    auto &shortcuts = kit::HomeScreenShortcuts::shared();
    shortcuts.setShortcutItems({{"com.kvxlabs.shortcut.periodicLesson", "Daily lesson", {}, 18, {}}});
    // Setting replaces the whole list: appending to the earlier single item would give 3 here
    // instead of 2.
    shortcuts.setShortcutItems({{"com.kvxlabs.shortcut.periodicLesson", "Daily lesson", {}, 18, {}},
                                {"com.kvxlabs.shortcut.lastPlayedCategory", "Food", {}, 1, {}}});
    EXPECT_EQ(shortcuts.shortcutItems().size(), 2);
    EXPECT_EQ(shortcuts.itemOfType("com.kvxlabs.shortcut.lastPlayedCategory")->localizedTitle, "Food");
    EXPECT_FALSE(shortcuts.itemOfType("unknown").has_value());
    // The record keeps the types of the items, not the items themselves, and the last call is the
    // one that set both.
    EXPECT_EQ(shortcuts.calls().last().arguments.first().toStringList(),
              QStringList({"com.kvxlabs.shortcut.periodicLesson", "com.kvxlabs.shortcut.lastPlayedCategory"}));
}

TEST(UserActivity, BecomingCurrentIsRecordedWithEverythingTheActivityCarries)
{
    kit::UserActivity activity("com.kvxlabs.activity.category");
    activity.title = "Food";
    activity.userInfo = {{"categoryId", 7}};
    activity.requiredUserInfoKeys = {"categoryId"};
    activity.webpageURL = QUrl("https://zentra.example/home/7");
    activity.eligibleForHandoff = true;
    // The attribute set is optional, so it has to be given a value before a field in it can be
    // set.
    activity.contentAttributeSet = kit::SearchableItemAttributeSet{};
    activity.contentAttributeSet->relatedUniqueIdentifier = "category-7";
    activity.becomeCurrent();

    const auto calls = kit::UserActivity::record().calls();
    ASSERT_EQ(calls.size(), 1);
    const QVariantMap recorded = calls[0].arguments[0].toMap();
    EXPECT_EQ(recorded["activityType"].toString(), "com.kvxlabs.activity.category");
    EXPECT_EQ(recorded["webpageURL"].toString(), "https://zentra.example/home/7");
    EXPECT_EQ(recorded["userInfo"].toMap()["categoryId"].toInt(), 7);
    EXPECT_EQ(recorded["contentAttributeSet"].toMap()["relatedUniqueIdentifier"].toString(), "category-7");
    ASSERT_TRUE(kit::UserActivity::current().has_value());
    EXPECT_EQ(kit::UserActivity::current()->title, "Food");

    kit::UserActivity other("com.kvxlabs.activity.home");
    other.resignCurrent(); // not the current one: nothing changes
    EXPECT_TRUE(kit::UserActivity::current().has_value());
    activity.resignCurrent();
    EXPECT_FALSE(kit::UserActivity::current().has_value());
}

TEST(UserActivity, TheRecordKeepsTheLatestCallsInOrder)
{
    // The app makes an activity current on every page it shows: the record keeps the latest only.
    constexpr int kCalls = int(kit::ServiceRecord::kKeptCalls) + 9;
    for (int i = 0; i < kCalls; ++i) {
        kit::UserActivity activity("com.kvxlabs.activity.page");
        activity.title = QString::number(i);
        activity.becomeCurrent();
    }
    const auto calls = kit::UserActivity::record().calls();
    ASSERT_EQ(calls.size(), kit::ServiceRecord::kKeptCalls);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        // Turns a position in the record into the number of the call that made it: position 0 is
        // call 9, and the last position is call kCalls - 1.
        const int made = kCalls - int(calls.size()) + int(i);
        EXPECT_EQ(calls[i].arguments.value(0).toMap().value("title").toString(), QString::number(made));
        if (i > 0) {
            // Sequence numbers go on counting when old calls are dropped, so neighbours differ by
            // exactly one. A gap would mean a call was lost from the middle.
            EXPECT_EQ(calls[i].sequence, calls[i - 1].sequence + 1);
        }
    }
    // Each activity object was destroyed at the end of its loop pass, yet the last one is still
    // current, so the current activity cannot depend on the object that set it.
    ASSERT_TRUE(kit::UserActivity::current().has_value());
    EXPECT_EQ(kit::UserActivity::current()->title, QString::number(kCalls - 1));
    EXPECT_EQ(kit::UserActivity::record().callsNamed("becomeCurrent").size(), kit::ServiceRecord::kKeptCalls);
}

TEST(Reachability, EachChangePostsOnceWithTheMonitorAsObject)
{
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWiFi);
    kit::Reachability monitor("www.example.com");
    QList<bool> heard;
    QObject app;
    kit::NotificationCenter::defaultCenter().addObserver(&app, kit::Reachability::changedNotification(),
                                                         [&](const kit::Notification &n) {
                                                             auto *from = qobject_cast<kit::Reachability *>(n.object);
                                                             // A failed ASSERT leaves only this lambda, which is
                                                             // enough to keep the next line from dereferencing a
                                                             // null or wrong monitor.
                                                             ASSERT_EQ(from, &monitor);
                                                             heard << from->isReachable();
                                                         });
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::NotReachable);
    EXPECT_TRUE(heard.isEmpty()) << "a monitor whose notifier is not started posts nothing";
    // The status can be asked for at any time; the notifier governs only the posting.
    EXPECT_FALSE(monitor.isReachable());

    // Back to Wi-Fi before the notifier starts, so that the first status set afterwards is a real
    // change.
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWiFi);
    ASSERT_TRUE(monitor.startNotifier());
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::NotReachable);
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::NotReachable);
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWWAN);
    // Three statuses were set but only two are changes: losing the network gives false, setting
    // the same status again gives nothing, and WWAN gives true.
    EXPECT_EQ(heard, (QList<bool>{false, true}));
    EXPECT_TRUE(monitor.isReachableViaWWAN());

    monitor.stopNotifier();
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::NotReachable);
    EXPECT_EQ(heard.size(), 2);
    // Only the changes between start and stop are recorded; those set before and after leave no
    // entry.
    EXPECT_EQ(kit::Reachability::record().callNames(), QStringList({"startNotifier", "changed", "changed", "stopNotifier"}));
}

TEST(SharedWebCredentials, NoneAreAvailable)
{
    kit::testing::VirtualClock clock;
    // Expectations inside a callback that never runs are silently skipped, so this flag is what
    // proves that the answer came.
    bool answered = false;
    kit::SharedWebCredentials::shared().request("zentra.example", [&](const auto &credential, const QString &error) {
        answered = true;
        EXPECT_FALSE(credential.has_value());
        EXPECT_FALSE(error.isEmpty());
    });
    clock.advance(0);
    EXPECT_TRUE(answered);
    EXPECT_EQ(kit::SharedWebCredentials::shared().callNames(), QStringList{"request"});
}
