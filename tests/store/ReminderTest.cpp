// The daily reminder: its time, its scheduling through the local notifications, and the
// permission flow with the app's own alert first.

#include "store/MultiLang.h"
#include "store/Util.h"
#include "support/KilledChild.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/PushNotifications.h"
#include "kit/services/URLOpener.h"
#include "kit/testing/VirtualClock.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

namespace {

using Status = kit::LocalNotificationCenter::AuthorizationStatus;

// A fixed local time that is not a whole minute: the 42 seconds make it visible when a computed
// reminder time keeps the seconds of the current time instead of 0. At 9:15 the time 7:45 is
// already past and the evening times still lie ahead.
const QDateTime kMorning(QDate(2026, 12, 9), QTime(9, 15, 42), Qt::LocalTime);

// Shared base of the suites here. Util and MultiLang keep static state, so the fixture resets it
// on both sides of a test. The clock, being a member, exists before SetUp runs and outlives
// TearDown, so setup, test and cleanup all run on virtual time.
class ReminderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes first, otherwise it would undo the mother language set next. The
        // notification and alert texts compared below are the ones for language 1.
        MultiLang::resetForNewRun();
        MultiLang::setMotherLanguage(1);
        Util::setNotificationsServices({});
    }
    void TearDown() override
    {
        // Tests install lambdas that capture locals of the test body by reference. Those locals
        // are gone once TearDown runs, so the random source and the services must be dropped
        // before a later call could reach them.
        Util::setRandomSource(nullptr);
        Util::setNotificationsServices({});
        MultiLang::resetForNewRun();
    }
    kit::testing::VirtualClock clock_{kMorning};
};

class FirstReminderTimeTest : public ReminderTest, public ::testing::WithParamInterface<int>
{
};

// With nothing stored, the first reading draws a step and stores the result. Draw 0 gives 19:30,
// draw 3 gives 20:00 and draw 6 gives 20:30, all on the date of the clock.
TEST_P(FirstReminderTimeTest, EveningTimeOnATenMinuteStepKeptAfterwards)
{
    const int draw = GetParam();
    int bound = 0;
    // The fake source records the bound it is asked for. A bound of 7 means draws from 0 to 6,
    // which keeps the latest first time at 20:30.
    Util::setRandomSource([&](int b) {
        bound = b;
        return draw;
    });
    const QDateTime first = Util::getLocalNotificationsTime();
    EXPECT_EQ(bound, 7);
    EXPECT_EQ(first.date(), kMorning.date());
    const int minutes = first.time().hour() * 60 + first.time().minute();
    EXPECT_EQ(minutes, 19 * 60 + 30 + 10 * draw);
    EXPECT_EQ(first.time().second(), 0);
    // Stored: a second reading, also after a restart, draws nothing new.
    Util::setRandomSource([](int) { return 3; });
    // Makes the next reading take its values from storage rather than from the object already in
    // memory. The source now answers 3, so for the draws 0 and 6 a redraw would move the time to
    // 20:00 and fail the comparison.
    kit::UserDefaults::resetStandard();
    EXPECT_EQ(Util::getLocalNotificationsTime(), first);
}

// Both ends and the middle of the range that a bound of 7 allows.
INSTANTIATE_TEST_SUITE_P(Draws, FirstReminderTimeTest, ::testing::Values(0, 3, 6));

struct TimeCase
{
    const char *name;
    QTime time;
    int offset;
    QDateTime expected;
};

// SameDay shows that a time already past at 9:15 stays on today's date: only the stored offset
// moves the day. LateEvening shows that seconds are dropped, 23:59:30 being read back as 23:59:00.
const TimeCase kTimes[] = {
    {"SameDay", QTime(7, 45), 0, QDateTime(QDate(2026, 12, 9), QTime(7, 45), Qt::LocalTime)},
    {"Tomorrow", QTime(7, 45), 1, QDateTime(QDate(2026, 12, 10), QTime(7, 45), Qt::LocalTime)},
    {"LateEvening", QTime(23, 59, 30), 0, QDateTime(QDate(2026, 12, 9), QTime(23, 59), Qt::LocalTime)},
};

class ReminderTimeTest : public ReminderTest, public ::testing::WithParamInterface<TimeCase>
{
};

TEST_P(ReminderTimeTest, StoredTimeAndOffset)
{
    // A draw here means that the stored time was not found, so the source itself reports the
    // failure.
    Util::setRandomSource([](int) -> int { ADD_FAILURE() << "a stored time draws nothing"; return 0; });
    // The date of 2020 is there to be ignored: only hour and minute are kept, and the day comes
    // from the clock plus the offset. The offset has to be set after the time, because setting a
    // time clears it.
    Util::setLocalNotificationsTime(QDateTime(QDate(2020, 1, 1), GetParam().time, Qt::LocalTime));
    Util::setLocalNotificationsDayOffset(GetParam().offset);
    EXPECT_EQ(Util::getLocalNotificationsTime(), GetParam().expected);
    // A new time clears the offset.
    Util::setLocalNotificationsTime(QDateTime(QDate(2020, 1, 1), GetParam().time, Qt::LocalTime));
    // The Tomorrow row is the one with an offset to lose: its date goes back from 10 to 9
    // December.
    EXPECT_EQ(Util::getLocalNotificationsTime().date(), kMorning.date());
}

// The row names become part of the test names, so they must be unique within the table and hold
// only letters, digits and underscores. The same goes for the other named tables.
INSTANTIATE_TEST_SUITE_P(Times, ReminderTimeTest, ::testing::ValuesIn(kTimes), [](const auto &row) { return std::string(row.param.name); });

// A stored time of day that cannot be reads as none: the first-use draw replaces it, so the
// reminder is scheduled at a real time.
struct DamagedTimeCase
{
    const char *name;
    qint64 hour;
    qint64 minute;
};

class DamagedReminderTimeTest : public ReminderTest, public ::testing::WithParamInterface<DamagedTimeCase>
{
};

TEST_P(DamagedReminderTimeTest, ReadsAsNoneStoredAndIsDrawnAgain)
{
    kit::UserDefaults &defaults = kit::UserDefaults::standard();
    // The values are written under their raw keys because the setter takes a QDateTime, which
    // could not carry an hour of 24 or a minute of -5 as such. Renaming a key in Util means
    // changing it here too.
    defaults.setInteger(GetParam().hour, QStringLiteral("localNotificationsHour"));
    defaults.setInteger(GetParam().minute, QStringLiteral("localNotificationsMinute"));
    // A leftover offset of one day. The expected date below is today's, so the redraw must discard
    // the offset together with the damaged time.
    defaults.setInteger(1, QStringLiteral("localNotificationsDayOffset"));
    Util::setRandomSource([](int) { return 2; });
    // Draw 2 lies two steps of ten minutes after 19:30, hence 19:50.
    const QDateTime drawn(kMorning.date(), QTime(19, 50), Qt::LocalTime);
    EXPECT_EQ(Util::getLocalNotificationsTime(), drawn);
    // Reading repairs the storage as well: the drawn hour and minute replace the damaged ones, so
    // later readings agree with this one.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("localNotificationsHour")), 19);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("localNotificationsMinute")), 50);

    kit::LocalNotificationCenter::shared().setAuthorizationStatus(Status::Authorized);
    Util::scheduleLocalNotifications();
    const QList<kit::LocalNotification> scheduled = kit::LocalNotificationCenter::shared().scheduled();
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(scheduled[0].fireDate, drawn);
}

// One bad part is enough to reject the pair: the first four rows combine it with a valid other
// part, and 24 and 60 are the first values past the range. In Huge the low 32 bits of 1 << 40 are
// all zero, so a value cut to 32 bits before the range check would pass as 0:00.
INSTANTIATE_TEST_SUITE_P(Damaged, DamagedReminderTimeTest,
                         ::testing::Values(DamagedTimeCase{"HourPastTheDay", 24, 0}, DamagedTimeCase{"NegativeHour", -1, 30},
                                           DamagedTimeCase{"MinutePastTheHour", 20, 60}, DamagedTimeCase{"NegativeMinute", 7, -5},
                                           DamagedTimeCase{"Huge", 1LL << 40, 1LL << 40}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ReminderTest, SchedulingTwiceLeavesOneDailyReminderThatFires)
{
    kit::LocalNotificationCenter::shared().setAuthorizationStatus(Status::Authorized);
    Util::setLocalNotificationsTime(QDateTime(kMorning.date(), QTime(20, 0), Qt::LocalTime));
    Util::scheduleLocalNotifications();
    // The second call has to replace the first reminder. If it only added one, the learner would
    // be notified twice a day.
    Util::scheduleLocalNotifications();
    const QList<kit::LocalNotification> scheduled = kit::LocalNotificationCenter::shared().scheduled();
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(scheduled[0].alertBody, QStringLiteral("Your daily lesson is ready!"));
    EXPECT_EQ(scheduled[0].soundName, QStringLiteral("app_notification.mp3"));
    EXPECT_EQ(scheduled[0].repeatInterval, kit::LocalNotification::Repeat::Daily);
    EXPECT_TRUE(Util::isLocalNotificationsScheduled());
    // From 9:15:42 eleven hours lead to 20:15:42, just past the first firing. Another 24 hours
    // pass the second one, so two deliveries prove that the single scheduled entry repeats.
    clock_.advance(11 * 3600); // past 20:00 today
    clock_.advance(24 * 3600); // and tomorrow's
    EXPECT_EQ(kit::LocalNotificationCenter::shared().delivered().size(), 2);
    Util::removeLocalNotifications();
    EXPECT_TRUE(kit::LocalNotificationCenter::shared().scheduled().isEmpty());
    EXPECT_FALSE(Util::isLocalNotificationsScheduled());
}

// Until the learner has made a choice, the switch mirrors the system permission. A stored choice
// then wins: after setting false it stays off although the permission is still granted.
TEST_F(ReminderTest, EnabledFollowsThePermissionUntilChosen)
{
    EXPECT_FALSE(Util::isLocalNotificationsEnabled());
    kit::LocalNotificationCenter::shared().setAuthorizationStatus(Status::Authorized);
    EXPECT_TRUE(Util::isLocalNotificationsEnabled());
    Util::setLocalNotificationsEnabled(false);
    EXPECT_FALSE(Util::isLocalNotificationsEnabled());
}

// One row describes a path through the permission flow: the first fields are the state before and
// the learner's tap, the rest is what must be seen afterwards.
struct PermissionCase
{
    const char *name;
    Status system;          // what the system allows before
    int standardState;      // the system prompt's stored state
    bool tapAccept;
    bool alertShown;
    std::optional<bool> completion; // not called: no value
    int customState;        // 0: not set
    bool systemPromptShown;
    bool settingsOpened;
};

// A granted permission skips the alert and completes with true at once. Declining the app's alert
// stores 2 and leaves the system prompt unused. Accepting stores 1; what follows depends on the
// prompt's state: 0 brings up the system prompt, while 1 or 2 with a denied permission opens the
// settings and completes with false.
const PermissionCase kPermission[] = {
    {"AlreadyAllowed", Status::Authorized, 1, true, false, true, 0, false, false},
    {"Declined", Status::NotDetermined, 0, false, true, false, 2, false, false},
    {"AcceptedPromptNeverShown", Status::NotDetermined, 0, true, true, std::nullopt, 1, true, false},
    {"AcceptedPromptDeclinedBefore", Status::Denied, 2, true, true, false, 1, false, true},
    {"AcceptedPromptAcceptedButOffNow", Status::Denied, 1, true, true, false, 1, false, true},
};

class PermissionTest : public ReminderTest, public ::testing::WithParamInterface<PermissionCase>
{
};

TEST_P(PermissionTest, AppAlertThenSystem)
{
    const PermissionCase &c = GetParam();
    kit::LocalNotificationCenter::shared().setAuthorizationStatus(c.system);
    // Cleared after the status is set, so that the call names checked at the end come from the
    // flow under test alone.
    kit::LocalNotificationCenter::shared().clearRecord();
    kit::URLOpener::shared().clearRecord();
    std::optional<Util::NotificationsAlert> shown;
    int customState = 0;
    int saves = 0;
    // The members are filled by position: show the alert, read the system prompt's state, store
    // the app's own answer, save. The fake alert answers at once, from inside the call that shows
    // it.
    Util::setNotificationsServices({
        [&](const Util::NotificationsAlert &alert, std::function<void(bool)> tapped) {
            shown = alert;
            tapped(c.tapAccept);
        },
        [&] { return c.standardState; },
        [&](int state) { customState = state; },
        [&] { ++saves; },
    });
    std::optional<bool> completion;
    Util::showNotificationsRequestAlertIn([&](bool enabled) { completion = enabled; });
    // Work that the flow queued on the virtual clock has to run before the results are compared.
    clock_.runDue();
    EXPECT_EQ(shown.has_value(), c.alertShown);
    if (shown) {
        EXPECT_EQ(shown->title, QStringLiteral("Daily reminders"));
        EXPECT_EQ(shown->message, QStringLiteral("A little every day works best.\nShall we remind you of your daily lesson?"));
        EXPECT_EQ(shown->acceptButton, QStringLiteral("Yes, remind me"));
        EXPECT_EQ(shown->denyButton, QStringLiteral("Not now"));
        // Either answer is saved, once, as soon as the alert has been shown.
        EXPECT_EQ(saves, 1);
    }
    // Comparing the optionals keeps "not called" apart from "called with false". In
    // AcceptedPromptNeverShown the system prompt is still unanswered, so no completion may have
    // arrived.
    EXPECT_EQ(completion, c.completion);
    EXPECT_EQ(customState, c.customState);
    EXPECT_EQ(kit::LocalNotificationCenter::shared().callNames().contains(QStringLiteral("requestAuthorization")), c.systemPromptShown);
    EXPECT_EQ(kit::URLOpener::shared().callNames().contains(QStringLiteral("openURL")), c.settingsOpened);
}

INSTANTIATE_TEST_SUITE_P(Permission, PermissionTest, ::testing::ValuesIn(kPermission),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ReminderTest, DifficultyNames)
{
    // Levels 0 and 1 share the beginner name. Levels outside 0 to 3 have no name, and the
    // comparison with QString() accepts a null or an empty string for them.
    const std::tuple<int, const char *, const char *> cases[] = {
        {0, "beginner", "SETTING_BEGINNER"}, {1, "beginner", "SETTING_BEGINNER"}, {2, "intermediate", "SETTING_INTERMEDIATE"},
        {3, "advanced", "SETTING_ADVANCED"}, {4, nullptr, nullptr},                {-1, nullptr, nullptr},
    };
    for (const auto &[level, english, key] : cases) {
        EXPECT_EQ(Util::getEnglishDifficultyLevelName(level), english ? QString::fromLatin1(english) : QString()) << level;
        EXPECT_EQ(Util::getKeyForDifficultyLevelName(level), key ? QString::fromLatin1(key) : QString()) << level;
    }
    EXPECT_EQ(Util::getDifficultyLevelName(2), QStringLiteral("Intermediate"));
}

// ---- Through a kill ----

// What the reminder screen does on a change, then the app is killed before it exits cleanly: its
// next start must find the switch and the time as the learner left them, in step with the
// reminders the system holds.
struct KilledChange
{
    const char *name;
    std::function<void()> make;
    bool enabled;
    std::optional<QDateTime> fires; // no value: no reminder
};

const QDateTime kEvening(kMorning.date(), QTime(20, 0), Qt::LocalTime);
const QDateTime kTomorrowEarly(kMorning.date().addDays(1), QTime(7, 45), Qt::LocalTime);

// The time is stored before scheduling because the reminder is built from the stored time. The
// order matches a learner turning the switch on.
void switchOn(const QDateTime &time)
{
    Util::setLocalNotificationsTime(time);
    Util::scheduleLocalNotifications();
    Util::setLocalNotificationsEnabled(true);
}

// In the last row the offset is set after the new time, which would clear it, and scheduling comes
// last so that the 20:00 reminder gives way to one at 7:45 on 10 December.
const KilledChange kKilledChanges[] = {
    {"switched_on", [] { switchOn(kEvening); }, true, kEvening},
    {"switched_off",
     [] {
         switchOn(kEvening);
         Util::removeLocalNotifications();
         Util::setLocalNotificationsEnabled(false);
     },
     false, std::nullopt},
    {"time_moved_past_todays_lesson",
     [] {
         switchOn(kEvening);
         Util::setLocalNotificationsTime(kTomorrowEarly);
         Util::setLocalNotificationsDayOffset(1);
         Util::scheduleLocalNotifications();
     },
     true, kTomorrowEarly},
};

// Run by the test below in a child process that it kills once the change is made.
TEST_F(ReminderTest, DISABLED_ChangesTheReminderUntilKilled)
{
    // The DISABLED_ prefix keeps this out of normal runs. If someone starts it by hand, no folder
    // has been passed on and it stops before changing anything.
    ASSERT_FALSE(KilledChild::dataFolder().isEmpty()) << "run only by Kills/ReminderThroughAKill";
    // Must come before the first read or write of settings, so that the change lands in the folder
    // the parent test inspects.
    kit::AppPaths::setDataDirectory(KilledChild::dataFolder());
    const auto change = std::find_if(std::begin(kKilledChanges), std::end(kKilledChanges),
                                     [](const KilledChange &c) { return KilledChild::which() == QLatin1String(c.name); });
    ASSERT_NE(change, std::end(kKilledChanges)) << qPrintable(KilledChild::which());
    kit::LocalNotificationCenter::shared().setAuthorizationStatus(Status::Authorized);
    change->make();
    // Called inside the test body, so the kill comes before TearDown and before a normal exit
    // could write anything out. What the parent then finds was already saved by the change itself.
    KilledChild::reached();
}

class ReminderThroughAKill : public ReminderTest, public ::testing::WithParamInterface<KilledChange>
{
};

TEST_P(ReminderThroughAKill, TheNextStartFindsTheSettingsInStepWithTheReminders)
{
    const KilledChange &change = GetParam();
    const QString folder = kit::AppPaths::dataDirectory() + QStringLiteral("/killed-run");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The child finds its test by this string, so it has to be changed together with the test's
    // name. The row name tells the child which change to make.
    KilledChild child(QStringLiteral("ReminderTest.DISABLED_ChangesTheReminderUntilKilled"), folder, QString::fromLatin1(change.name));
    ASSERT_TRUE(child.killWhenReached()) << qPrintable(child.output());

    // As the next start of the app reads that folder.
    kit::AppPaths::setDataDirectory(folder);
    // The first-use draw would hide a lost time behind a plausible one, so here a draw counts as a
    // failure.
    Util::setRandomSource([](int) -> int { ADD_FAILURE() << "the stored time was lost and drawn again"; return 0; });
    const QList<kit::LocalNotification> scheduled = kit::LocalNotificationCenter::shared().scheduled();
    EXPECT_EQ(Util::isLocalNotificationsEnabled(), change.enabled);
    // The flag must agree with the list the notification center really holds, whichever way the
    // switch was left.
    EXPECT_EQ(Util::isLocalNotificationsScheduled(), !scheduled.isEmpty());
    if (!change.fires) {
        EXPECT_TRUE(scheduled.isEmpty());
        return;
    }
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(scheduled[0].fireDate, *change.fires);
    // The time rebuilt from stored hour, minute and offset must equal the fire date. For the moved
    // time that needs the offset of 1 to have survived too, or the date would be 9 December.
    EXPECT_EQ(Util::getLocalNotificationsTime(), *change.fires);
}

INSTANTIATE_TEST_SUITE_P(Kills, ReminderThroughAKill, ::testing::ValuesIn(kKilledChanges),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
