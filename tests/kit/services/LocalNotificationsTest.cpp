/*
 * Checks local notifications against a virtual clock, so days of reminders pass without waiting. A
 * test sets the permission on the shared center, installs a hook that records deliveries,
 * schedules reminders and advances the clock past their times. The results are read from two
 * sides: what the hook received, and what the center lists as scheduled, delivered or called. The
 * center is shared state, so the hook removes itself when a test ends. The restart helper checks
 * which of that state comes back from disk.
 */
#include "../KitPrinters.h"
#include "kit/foundation/AppPaths.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/testing/VirtualClock.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Sets the data directory to the path it already has. The tests use this as an app restart, after
// which the center is expected to hold what was saved there.
void restartAppWithItsNotifications() { kit::AppPaths::setDataDirectory(kit::AppPaths::dataDirectory()); }

const QDateTime monday9am(QDate(2026, 1, 5), QTime(9, 0));

kit::LocalNotification dailyReminderAt(const QDateTime &first)
{
    kit::LocalNotification reminder;
    reminder.alertBody = "Your daily lesson is ready";
    reminder.soundName = "app_notification.mp3";
    reminder.fireDate = first;
    reminder.repeatInterval = kit::LocalNotification::Repeat::Daily;
    return reminder;
}

// Collects what the app's hook receives.
struct Hook
{
    // Holds each notification's due time, not the clock's time at delivery, so a test can compare
    // against exact dates even after one large advance.
    QList<QDateTime> shown;
    Hook()
    {
        // The handler captures this object's address, so a Hook must stay where it was built. The
        // destructor clears the handler because the shared center lives on after the Hook.
        kit::LocalNotificationCenter::shared().setDeliveryHandler(
            [this](const kit::LocalNotification &n) { shown << n.fireDate; });
    }
    ~Hook() { kit::LocalNotificationCenter::shared().setDeliveryHandler(nullptr); }
};
} // namespace

TEST(LocalNotifications, DailyReminderFiresEveryDayAtItsTimeOnTheClock)
{
    kit::testing::VirtualClock clock(monday9am);
    auto &center = kit::LocalNotificationCenter::shared();
    center.setAuthorizationStatus(kit::LocalNotificationCenter::AuthorizationStatus::Authorized);
    Hook hook;
    const QDateTime evening(QDate(2026, 1, 5), QTime(19, 30));
    center.schedule(dailyReminderAt(evening));

    // From 9:00 to 19:30 is 37800 seconds. Advancing 37799 shows that nothing fires early, and the
    // one second after it lands exactly on the due time.
    clock.advance(monday9am.secsTo(evening) - 1);
    EXPECT_TRUE(hook.shown.isEmpty());
    clock.advance(1);
    EXPECT_EQ(hook.shown, QList<QDateTime>{evening});
    // The clock stops at 19:30 on 7 January, and a reminder due at that very second counts, which
    // gives the 5th, 6th and 7th. The single scheduled entry has then moved on to the 8th.
    clock.advance(2 * 24 * 3600);
    EXPECT_EQ(hook.shown, (QList<QDateTime>{evening, evening.addDays(1), evening.addDays(2)}));
    EXPECT_EQ(center.delivered().size(), 3);
    ASSERT_EQ(center.scheduled().size(), 1);
    EXPECT_EQ(center.scheduled().first().fireDate, evening.addDays(3));
}

TEST(LocalNotifications, AFirstDateInThePastStartsFromItsNextDailyOccurrence)
{
    kit::testing::VirtualClock clock(monday9am);
    auto &center = kit::LocalNotificationCenter::shared();
    center.setAuthorizationStatus(kit::LocalNotificationCenter::AuthorizationStatus::Authorized);
    Hook hook;
    center.schedule(dailyReminderAt(QDateTime(QDate(2026, 1, 5), QTime(7, 45))));
    // Twenty-three hours from Monday 9:00 is Tuesday 8:00, which includes one 7:45 and stops well
    // before the next.
    clock.advance(23 * 3600);
    EXPECT_EQ(hook.shown, QList<QDateTime>{QDateTime(QDate(2026, 1, 6), QTime(7, 45))}) << "nothing fires for the passed time";
}

TEST(LocalNotifications, CancelAllStopsEveryReminderAndReschedulingKeepsOne)
{
    kit::testing::VirtualClock clock(monday9am);
    auto &center = kit::LocalNotificationCenter::shared();
    center.setAuthorizationStatus(kit::LocalNotificationCenter::AuthorizationStatus::Authorized);
    Hook hook;
    // The app replaces its reminder by cancelling all first, then scheduling.
    for (int i = 0; i < 2; ++i) {
        center.cancelAll();
        center.schedule(dailyReminderAt(monday9am.addSecs(3600)));
    }
    EXPECT_EQ(center.scheduled().size(), 1);
    clock.advance(3600);
    EXPECT_EQ(hook.shown.size(), 1);
    center.cancelAll();
    // Without the cancel, these three days would bring three more deliveries.
    clock.advance(3 * 24 * 3600);
    EXPECT_EQ(hook.shown.size(), 1);
    // The call log mixes the app's calls with the center's own deliveries in order of time, so the
    // single "deliver" sits between the second schedule and the last cancel.
    EXPECT_EQ(center.callNames(), QStringList({"cancelAll", "schedule", "cancelAll", "schedule", "deliver", "cancelAll"}));
}

TEST(LocalNotifications, WithoutPermissionTheReminderFiresSilently)
{
    kit::testing::VirtualClock clock(monday9am);
    auto &center = kit::LocalNotificationCenter::shared();
    center.setAuthorizationStatus(kit::LocalNotificationCenter::AuthorizationStatus::Denied);
    Hook hook;
    center.schedule(dailyReminderAt(monday9am.addSecs(60)));
    // The reminder is due at 9:01, so two days from 9:00 cover two due times, on Monday and
    // Tuesday.
    clock.advance(2 * 24 * 3600);
    EXPECT_TRUE(hook.shown.isEmpty());
    EXPECT_TRUE(center.delivered().isEmpty());
    EXPECT_EQ(center.scheduled().size(), 1) << "it stays scheduled, as on the phone";
}

TEST(LocalNotifications, ScheduledRemindersAndPermissionSurviveARestart)
{
    kit::testing::VirtualClock clock(monday9am);
    kit::LocalNotificationCenter::shared().setAuthorizationStatus(kit::LocalNotificationCenter::AuthorizationStatus::Authorized);
    kit::LocalNotification once;
    once.alertBody = "one-off";
    once.fireDate = monday9am.addSecs(30);
    kit::LocalNotificationCenter::shared().schedule(once);
    kit::LocalNotificationCenter::shared().schedule(dailyReminderAt(monday9am.addSecs(600)));
    clock.advance(60); // the one-off fires before the restart
    restartAppWithItsNotifications();

    // The center is fetched and the hook installed after the restart, so the one-off delivered at
    // 9:00:30 is not among the recorded dates.
    auto &center = kit::LocalNotificationCenter::shared();
    Hook hook;
    EXPECT_EQ(center.authorizationStatus(), kit::LocalNotificationCenter::AuthorizationStatus::Authorized);
    ASSERT_EQ(center.scheduled().size(), 1);
    EXPECT_EQ(center.scheduled().first().alertBody, "Your daily lesson is ready");
    // Moves from 9:01 to 9:11, past the daily reminder's 9:10.
    clock.advance(600);
    EXPECT_EQ(hook.shown, QList<QDateTime>{monday9am.addSecs(600)});
}

TEST(LocalNotifications, PermissionRequestIsAnsweredOnTheMainQueue)
{
    struct Row
    {
        const char *name;
        bool desktopGrants;
        bool expected;
    };
    for (const Row &row : {Row{"desktop_grants", true, true}, Row{"tests_deny", false, false}}) {
        SCOPED_TRACE(row.name);
        // The restart comes after the previous row has deleted the saved file, so the center
        // starts with the permission undetermined again.
        restartAppWithItsNotifications();
        kit::testing::VirtualClock clock(monday9am);
        auto &center = kit::LocalNotificationCenter::shared();
        center.setDesktopAnswer(row.desktopGrants);
        EXPECT_EQ(center.authorizationStatus(), kit::LocalNotificationCenter::AuthorizationStatus::NotDetermined);
        std::optional<bool> answer;
        center.requestAuthorization([&](bool granted) { answer = granted; });
        EXPECT_FALSE(answer.has_value());
        // Advancing by zero runs what is already queued without moving the time, so the answer
        // arrives here and not inside the request.
        clock.advance(0);
        EXPECT_EQ(answer, row.expected);
        // The status is settled: asking again gives the same answer whatever the desktop says now.
        center.setDesktopAnswer(!row.desktopGrants);
        center.requestAuthorization([&](bool granted) { answer = granted; });
        clock.advance(0);
        EXPECT_EQ(answer, row.expected);
        // Start the next row on a clean folder.
        QFile::remove(kit::AppPaths::libraryDirectory() + "/LocalNotifications/scheduled.json");
    }
}
