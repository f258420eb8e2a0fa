// The reminder screen over a host in a window: what it shows at opening, what the switch and the
// picker do to the scheduled reminder (read back from the local notifications), the permission
// alert and its answers, and how the switch follows the permission when the app becomes active.
// Today's daily lesson is a real completion record of the user database.

#include "server/ServerTestSupport.h"
#include "support/Deadline.h"
#include "support/Devices.h"
#include "support/LogCapture.h"
#include "support/ScreenWindow.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "settings/NotificationsViewController.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/layers/Layer.h"
#include "kit/screens/Application.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/URLOpener.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;

using Status = kit::LocalNotificationCenter::AuthorizationStatus;
using ReminderScreen = NotificationsViewController;

// There is one shared center, so a permission set through here is the one the screen sees, and
// what the screen schedules can be read back here. scheduled() hands back a list by value: a list
// held in a variable does not follow later changes, so the tests read it again after each step.
kit::LocalNotificationCenter &center() { return kit::LocalNotificationCenter::shared(); }
QList<kit::LocalNotification> scheduled() { return center().scheduled(); }

// Base fixture of the reminder tests. The usual course is: set the permission and stored reminder,
// open() the screen, act on it with tapSwitch() or becomeActive(), advance the clock past the
// fade, then compare the screen, the schedule and the stored flag.
class ReminderSettingsTest : public servertest::ServerTest, protected ScreenWindow
{
protected:
    // The order matters: the base fixture and the app's services come first, and the test's own
    // notification services are set after AppServices::install(), so that they are the ones in
    // force when the screen asks for permission.
    void SetUp() override
    {
        kit::Bundle::main();
        servertest::ServerTest::SetUp();
        useAppResources();
        AppServices::install();
        // Today's lesson of an earlier test's database is not this one's.
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
        // The app's permission alert: the test answers it through `tapped_`.
        Util::setNotificationsServices({[this](const Util::NotificationsAlert &alert, std::function<void(bool)> tapped) {
                                            // Only the title is kept, and the answer callback is
                                            // stored without being called. The alert thus stays
                                            // open until the test calls `tapped_`, which lets it
                                            // look at the screen between question and answer.
                                            alerts_ << alert.title;
                                            tapped_ = std::move(tapped);
                                        },
                                        [this] { return standardAlertState_; }, nullptr, nullptr});
        // Opener and center are shared objects. Calls recorded by an earlier test would otherwise
        // satisfy the callNames().contains() checks of this one.
        kit::URLOpener::shared().clearRecord();
        center().clearRecord();
    }
    void TearDown() override
    {
        // The fixture lets go of the screen before the window closes, and the clock then runs on
        // for a second so that work still due happens before the services are dropped.
        screen_.reset();
        closeWindow();
        clock_.advance(1);
        // The services set in SetUp() capture `this`; they must be replaced before the fixture is
        // destroyed, or a later call would reach a dead object.
        Util::setNotificationsServices({});
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
        servertest::ServerTest::TearDown();
    }

    // The date comes from the kit's clock, the one the tests advance, and not from the system.
    // Expected fire dates have to be built from it.
    QDate today() const { return kit::Clock::shared().currentDateTime().toLocalTime().date(); }
    // Saves a finished lesson under the current target language and today's date string. The cache
    // is invalidated afterwards because it may already hold the answer "not done". A failed ASSERT
    // here leaves this helper only; the calling test goes on, marked as failed.
    void completeTodaysDailyLesson()
    {
        DailyLessonCompleted row;
        row.setTargetLanguage(int(MultiLang::getTargetLanguage()));
        row.setDate(KVXUtilities::getDailyLessonDateString(QDateTime(today(), QTime(0, 0))));
        row.setFinishedCount(1);
        ASSERT_TRUE(row.saveObject());
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
    }
    // Reminders on at `time`, allowed and scheduled, as an earlier visit left them.
    static void remindersOnAt(const QTime &time)
    {
        center().setAuthorizationStatus(Status::Authorized);
        // The date part is arbitrary, only the time of day counts: stored as 1 January 2020 07:45,
        // the reminder shows in the picker as today 07:45.
        Util::setLocalNotificationsTime(QDateTime(QDate(2020, 1, 1), time));
        Util::setLocalNotificationsEnabled(true);
        // Scheduling comes last, once permission, time and flag are in place.
        Util::scheduleLocalNotifications();
    }

    // The screen presented over a host in a window of the device.
    void open(Device device = Device::Phone)
    {
        // openWindow() has to come first, since the screen is presented on the `host_` in that
        // window.
        openWindow(device);
        screen_ = std::make_shared<ReminderScreen>();
        host_->presentViewController(screen_, false);
        clock_.advance(0.5);
        ASSERT_TRUE(screen_->isVisible());
    }
    // Taps the real control through the driver, so the switch's own event handling runs. Advancing
    // by 0 runs what the tap queued for the main queue without letting animation time pass:
    // afterwards the fade stands at its start.
    void tapSwitch()
    {
        driver_->tap(screen_->switchNotificationsState());
        clock_.advance(0);
    }
    // Posts the notification and nothing else. A test that changes the permission must do so
    // before this call, because the screen looks at the permission when the notification arrives.
    static void becomeActive() { kit::NotificationCenter::defaultCenter().post(kit::Application::didBecomeActiveNotification()); }

    // Reads the presentation layer, which holds the opacity as shown at this moment of an
    // animation; the view's own value would already be the final one during a fade.
    static double shownAlpha(const kit::View *view) { return view->layer()->presentation().opacity; }
    // The time section shows and the inactive text is gone (or the reverse), the fades ended.
    void expectShowsTime(bool time)
    {
        // The opacities are compared with exactly 0 and 1, so this check holds only when no fade
        // is running; callers first advance past kFadeDuration.
        EXPECT_EQ(screen_->viewNotificationsTime()->isHidden(), !time);
        EXPECT_EQ(shownAlpha(screen_->viewNotificationsTime()), time ? 1.0 : 0.0);
        EXPECT_EQ(screen_->labelInactiveText()->isHidden(), time);
        EXPECT_EQ(shownAlpha(screen_->labelInactiveText()), time ? 0.0 : 1.0);
        // The text names what a turn of the switch would do, not the present state: with reminders
        // on it is the ..._OFF text, with reminders off the ..._ON text.
        EXPECT_EQ(screen_->labelStateText()->text(), time ? text("DAILY_LESSON_REMINDERS_OFF") : text("DAILY_LESSON_REMINDERS_ON"));
    }

    // What the app is told about the system prompt: 0 for never shown, 2 for declined before. The
    // service reads it when asked, so a test sets it before tapping the switch.
    int standardAlertState_ = 0;
    QStringList alerts_;
    // Empty until the app's alert has been asked for; calling it earlier would throw
    // std::bad_function_call.
    std::function<void(bool)> tapped_;
    // The fixture shares ownership, so a test can still look at the screen after it has been
    // dismissed.
    std::shared_ptr<ReminderScreen> screen_;
};

// ---- Opening ----

struct OpeningRow
{
    // Becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores but no spaces.
    const char *name;
    bool enabled;
};

class ReminderOpening : public ReminderSettingsTest, public ::testing::WithParamInterface<OpeningRow>
{
};

// Loads the view without window or presentation and without advancing the clock, so a state
// reached through an animation would fail here.
TEST_P(ReminderOpening, ShowsTheStoredStateAtOnce)
{
    remindersOnAt(QTime(7, 45));
    // Changes the stored flag alone and cancels nothing. This is why one reminder is still
    // expected in the schedule at the end, for the "off" row too.
    Util::setLocalNotificationsEnabled(GetParam().enabled);
    // open() is not used here, so the device is chosen by hand before the screen is made.
    kit::Device::setCurrent(Device::Phone);
    screen_ = std::make_shared<ReminderScreen>();
    screen_->view(); // loads it; no time passes

    EXPECT_EQ(screen_->switchNotificationsState()->isOn(), GetParam().enabled);
    expectShowsTime(GetParam().enabled);
    EXPECT_EQ(screen_->datePickerNotificationsTime()->date(), QDateTime(today(), QTime(7, 45)));
    EXPECT_EQ(screen_->labelTitle()->text(), text("SETTING_NOTIFICATIONS"));
    EXPECT_EQ(screen_->labelHeaderText()->text(), text("DAILY_LESSON_SET_REMINDER"));
    EXPECT_EQ(screen_->labelInactiveText()->text(), text("DAILY_LESSON_DISABLED_REMINDER"));
    EXPECT_TRUE(screen_->isObservingActivation());
    // Opening changes nothing stored.
    EXPECT_EQ(scheduled().size(), 1);
    EXPECT_EQ(Util::isLocalNotificationsEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(States, ReminderOpening, ::testing::Values(OpeningRow{"on", true}, OpeningRow{"off", false}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- The time ----

struct TimeRow
{
    const char *name;
    bool lessonDone;
    bool switchOn;
    int days; // the first reminder: today (0) or tomorrow (1)
};

class ReminderTime : public ReminderSettingsTest, public ::testing::WithParamInterface<TimeRow>
{
};

// The learner turns the minute wheel two rows on from 18:00.
TEST_P(ReminderTime, APickedTimeSchedulesTheFirstReminderTodayOrAfterTodaysLessonTomorrow)
{
    const TimeRow &row = GetParam();
    remindersOnAt(QTime(18, 0));
    // As above, only the flag changes: in the row with the switch off the 18:00 reminder is still
    // scheduled, and the test must find it replaced, not joined by a second one.
    Util::setLocalNotificationsEnabled(row.switchOn);
    if (row.lessonDone)
        completeTodaysDailyLesson();
    open();
    kit::DatePicker *picker = screen_->datePickerNotificationsTime();
    // Started after opening, so that lines logged while the screen loads are not counted below.
    LogCapture log;
    if (row.switchOn) {
        // Wheel 1 is the minutes. The null target converts the rectangle to window coordinates, in
        // which the driver drags.
        const QRectF minutes = picker->convertRect(picker->wheelRect(1), nullptr);
        // Dragging up moves later rows into the middle: two row heights take the wheel from 00 to
        // 02, so 18:00 becomes 18:02.
        driver_->drag(minutes.center(), minutes.center() - QPointF(0, 2 * kit::DatePicker::kRowHeight));
    } else {
        // The picker is hidden while reminders are off; a change that still reaches it reschedules.
        picker->setDate(QDateTime(today(), QTime(18, 2)));
        // The event is sent by hand. Exactly one log line is expected below, so setting the date
        // and sending the event must together count as one change.
        picker->sendActionsForControlEvents(kit::Control::ValueChanged);
    }
    clock_.advance(0);

    // With `days` 0 the first reminder is today at 18:02; with 1, after a finished lesson, it is
    // tomorrow at 18:02, and the daily repeat goes on from there.
    const QDateTime expected(today().addDays(row.days), QTime(18, 2));
    const QList<kit::LocalNotification> now = scheduled();
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now.first().fireDate, expected) << now.first().fireDate.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(now.first().repeatInterval, kit::LocalNotification::Repeat::Daily);
    // The stored time takes over the whole fire date, including tomorrow's date when today's
    // lesson is done.
    EXPECT_EQ(Util::getLocalNotificationsTime(), expected);
    const QStringList logged = log.lines().filter(QStringLiteral("NOTIFICATIONS: onTimeChange: "));
    // One line for the whole drag: passing over a row on the way must not reschedule.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("18:02"))) << logged.first().toStdString();
    // The switch keeps its state.
    EXPECT_EQ(screen_->switchNotificationsState()->isOn(), row.switchOn);
    // With the switch off, a reminder is now scheduled while the stored flag still says off;
    // rescheduling must not turn the flag on.
    EXPECT_EQ(Util::isLocalNotificationsEnabled(), row.switchOn);
}

INSTANTIATE_TEST_SUITE_P(Days, ReminderTime,
                         ::testing::Values(TimeRow{"before_todays_lesson", false, true, 0}, TimeRow{"after_todays_lesson", true, true, 1},
                                           TimeRow{"switch_off_still_reschedules", false, false, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Turning the switch ----

TEST_F(ReminderSettingsTest, OffCancelsEveryReminderOverAFade)
{
    remindersOnAt(QTime(20, 0));
    // Scheduled directly at the center and not through Util, to show that turning the switch off
    // clears the whole schedule and not just the lesson reminder.
    kit::LocalNotification another;
    another.alertBody = QStringLiteral("another reminder of the app");
    another.fireDate = QDateTime(today().addDays(2), QTime(8, 0));
    center().schedule(another);
    ASSERT_EQ(scheduled().size(), 2);
    open();

    LogCapture log;
    tapSwitch();
    EXPECT_TRUE(scheduled().isEmpty());
    EXPECT_FALSE(Util::isLocalNotificationsScheduled());
    EXPECT_FALSE(Util::isLocalNotificationsEnabled());
    // An off by the learner's own hand is told apart from one for lack of permission. Only the
    // latter is undone when the app becomes active with permission.
    EXPECT_FALSE(screen_->isOffForMissingPermission());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("NOTIFICATIONS: isLocalNotificationsEnabled: 0")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("NOTIFICATIONS: isLocalNotificationsScheduled: 0")));
    // The text changes at once with the tap; just the two sections wait for the fade.
    EXPECT_EQ(screen_->labelStateText()->text(), text("DAILY_LESSON_REMINDERS_ON"));

    // Half-way the two cross-fade; at 0.4 s the time section is gone.
    clock_.advance(ReminderScreen::kFadeDuration / 2);
    const double time = shownAlpha(screen_->viewNotificationsTime());
    EXPECT_GT(time, 0.0);
    EXPECT_LT(time, 1.0);
    // Both must stay unhidden during the cross-fade, as a hidden view would vanish at once. The
    // time section is hidden when its fade has ended.
    EXPECT_FALSE(screen_->viewNotificationsTime()->isHidden());
    EXPECT_FALSE(screen_->labelInactiveText()->isHidden());
    // The extra 0.01 s carries the clock past the end of the fade, so that its completion has run
    // before the final state is checked.
    clock_.advance(ReminderScreen::kFadeDuration / 2 + 0.01);
    expectShowsTime(false);
}

// Back on before the time section has faded out: the end of that fade must not hide it.
TEST_F(ReminderSettingsTest, OnAgainDuringTheFadeKeepsTheTime)
{
    remindersOnAt(QTime(20, 0));
    open();
    tapSwitch();
    // A quarter of the fade: the time section is partly transparent and the completion of the
    // first fade is still to come.
    clock_.advance(ReminderScreen::kFadeDuration / 4);
    tapSwitch();
    // Long enough for both fades to end. The completion of the first one falls within this wait,
    // and would hide the section if it did not take account of the second tap.
    clock_.advance(ReminderScreen::kFadeDuration + kit::Switch::kToggleDuration);
    EXPECT_TRUE(screen_->switchNotificationsState()->isOn());
    expectShowsTime(true);
    // Off cancelled the reminder and on scheduled it anew, so there is one and not two.
    EXPECT_EQ(scheduled().size(), 1);
    EXPECT_TRUE(Util::isLocalNotificationsEnabled());
}

TEST_F(ReminderSettingsTest, OnWithPermissionSchedulesAtTheStoredTime)
{
    remindersOnAt(QTime(19, 40));
    // Leaves the permission and the stored time from the line above but no reminder and no flag,
    // so that the reminder found later can only come from the switch.
    Util::removeLocalNotifications();
    Util::setLocalNotificationsEnabled(false);
    open();
    LogCapture log;
    tapSwitch();
    EXPECT_TRUE(alerts_.isEmpty());
    ASSERT_EQ(scheduled().size(), 1);
    // remindersOnAt() stored the time with a date in 2020; the reminder still falls on today.
    EXPECT_EQ(scheduled().first().fireDate, QDateTime(today(), QTime(19, 40)));
    EXPECT_TRUE(Util::isLocalNotificationsEnabled());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("NOTIFICATIONS: isLocalNotificationsEnabled: 1")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("NOTIFICATIONS: isLocalNotificationsScheduled: 1")));
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);
    expectShowsTime(true);
}

// ---- The permission ----

struct PermissionRow
{
    const char *name;
    bool accept;           // the app's alert
    int standardState;     // the system prompt: 0 never shown, 2 declined before
    // The state of the switch after the answer. The two fields below are read from the recorded
    // calls to the center and the opener.
    bool staysOn;
    bool systemPromptShown;
    bool settingsOpened;
};

class ReminderPermission : public ReminderSettingsTest, public ::testing::WithParamInterface<PermissionRow>
{
};

TEST_P(ReminderPermission, OnWithoutPermissionAsksFirst)
{
    const PermissionRow &row = GetParam();
    standardAlertState_ = row.standardState;
    // The center's status has to agree with the state that the app is told: 2 goes with Denied, 0
    // with NotDetermined.
    center().setAuthorizationStatus(row.standardState == 2 ? Status::Denied : Status::NotDetermined);
    // If the system prompt is shown, it is answered with yes. In the row
    // "system_prompt_never_shown" this is what lets the switch stay on.
    center().setDesktopAnswer(true);
    open();
    ASSERT_FALSE(screen_->switchNotificationsState()->isOn());

    tapSwitch();
    // Comparing the whole list also proves that the alert was asked once.
    ASSERT_EQ(alerts_, QStringList{text("PUSH_ALERT_TITLE")});
    // While the question is open the switch stays where the learner put it, but no reminder exists
    // yet.
    EXPECT_TRUE(screen_->switchNotificationsState()->isOn());
    EXPECT_TRUE(scheduled().isEmpty()) << "nothing before the answer";
    tapped_(row.accept);
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);

    EXPECT_EQ(screen_->switchNotificationsState()->isOn(), row.staysOn);
    EXPECT_EQ(center().callNames().contains(QStringLiteral("requestAuthorization")), row.systemPromptShown);
    EXPECT_EQ(kit::URLOpener::shared().callNames().contains(QStringLiteral("openURL")), row.settingsOpened);
    expectShowsTime(row.staysOn);
    if (!row.staysOn) {
        EXPECT_TRUE(scheduled().isEmpty());
        EXPECT_FALSE(Util::isLocalNotificationsEnabled());
        // Marks the off as one for lack of permission, which allows a later return of the
        // permission to turn the switch on again.
        EXPECT_TRUE(screen_->isOffForMissingPermission());
    }
    EXPECT_EQ(alerts_.size(), 1) << "the switch's second run asks nothing";
}

// Accepting leads to one of two places: the system prompt if it was not shown yet, or the system
// settings if it was declined before. In the second case the switch goes off, since the permission
// is still missing at that moment.
INSTANTIATE_TEST_SUITE_P(Answers, ReminderPermission,
                         ::testing::Values(PermissionRow{"declined_in_the_app_alert", false, 0, false, false, false},
                                           PermissionRow{"system_prompt_declined_before", true, 2, false, false, true},
                                           PermissionRow{"system_prompt_never_shown", true, 0, true, true, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// The alert's answer may come from another thread: the switch moves on the main queue only.
TEST_F(ReminderSettingsTest, AnAnswerFromAnotherThreadMovesTheSwitchOnTheMainQueue)
{
    open();
    tapSwitch();
    ASSERT_TRUE(tapped_);
    // The closure copies the callback, so the background thread does not touch the fixture.
    kit::DispatchQueue::background().async([tapped = tapped_] { tapped(false); });
    // Waits for the background work without advancing the clock. The answer has then been given,
    // but what it queued for the main queue has not run.
    ASSERT_TRUE(waitForPendingWork());
    EXPECT_TRUE(screen_->switchNotificationsState()->isOn()) << "not touched off the main thread";
    // Advancing by 0 runs the main queue, and with it the change of the switch.
    clock_.advance(0);
    EXPECT_FALSE(screen_->switchNotificationsState()->isOn());
    EXPECT_FALSE(Util::isLocalNotificationsEnabled());
}

// Declined because the system prompt was declined before: the app's alert sent the learner to the
// system settings; allowing there and coming back turns the reminder on.
TEST_F(ReminderSettingsTest, TheSettingsDetourTurnsTheReminderOn)
{
    standardAlertState_ = 2;
    center().setAuthorizationStatus(Status::Denied);
    Util::setLocalNotificationsTime(QDateTime(today(), QTime(21, 10)));
    open();
    tapSwitch();
    tapped_(true);
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);
    ASSERT_FALSE(screen_->switchNotificationsState()->isOn());
    ASSERT_TRUE(kit::URLOpener::shared().callNames().contains(QStringLiteral("openURL")));

    becomeActive(); // still not allowed: nothing changes
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);
    EXPECT_FALSE(screen_->switchNotificationsState()->isOn());

    // The permission changes before the notification is posted, in the order in which a return
    // from the system settings would bring them.
    center().setAuthorizationStatus(Status::Authorized);
    becomeActive();
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);
    EXPECT_TRUE(screen_->switchNotificationsState()->isOn());
    expectShowsTime(true);
    ASSERT_EQ(scheduled().size(), 1);
    EXPECT_EQ(scheduled().first().fireDate, QDateTime(today(), QTime(21, 10)));
    EXPECT_TRUE(Util::isLocalNotificationsEnabled());
    EXPECT_FALSE(screen_->isOffForMissingPermission());
    // The return turns the switch on without asking again: the one alert is from the first tap.
    EXPECT_EQ(alerts_.size(), 1);
}

TEST_F(ReminderSettingsTest, ADeliberateOffStaysOffOnBecomingActive)
{
    // The permission stays granted throughout, so only the remembered reason for the off can keep
    // the switch from coming back.
    remindersOnAt(QTime(20, 0));
    open();
    tapSwitch();
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);
    becomeActive();
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);
    EXPECT_FALSE(screen_->switchNotificationsState()->isOn());
    EXPECT_TRUE(scheduled().isEmpty());
    EXPECT_FALSE(Util::isLocalNotificationsEnabled());
    expectShowsTime(false);
}

// Permission taken away outside the app turns the switch off; given back, the switch returns.
TEST_F(ReminderSettingsTest, TheSwitchFollowsThePermissionTakenAwayAndGivenBack)
{
    remindersOnAt(QTime(20, 0));
    open();
    // Setting the status alone does not move the switch; the screen takes notice when the app
    // becomes active.
    center().setAuthorizationStatus(Status::Denied);
    becomeActive();
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);
    EXPECT_FALSE(screen_->switchNotificationsState()->isOn());
    EXPECT_TRUE(scheduled().isEmpty());
    EXPECT_FALSE(Util::isLocalNotificationsEnabled());
    EXPECT_TRUE(alerts_.isEmpty()) << "an off asks nothing";

    center().setAuthorizationStatus(Status::Authorized);
    becomeActive();
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);
    EXPECT_TRUE(screen_->switchNotificationsState()->isOn());
    // The reminder is scheduled again along with the switch, without a visit to the picker.
    EXPECT_EQ(scheduled().size(), 1);
    EXPECT_TRUE(Util::isLocalNotificationsEnabled());
}

TEST_F(ReminderSettingsTest, BackStopsFollowingThePermission)
{
    remindersOnAt(QTime(20, 0));
    open();
    driver_->tap(screen_->buttonBack());
    clock_.advance(1);
    EXPECT_FALSE(screen_->isObservingActivation());
    EXPECT_FALSE(screen_->isVisible());
    // Were the screen still observing, this would turn its switch off and cancel the reminder, as
    // the test before shows.
    center().setAuthorizationStatus(Status::Denied);
    becomeActive();
    EXPECT_TRUE(screen_->switchNotificationsState()->isOn());
    EXPECT_EQ(scheduled().size(), 1);
}

// ---- Looks ----

class ReminderLooks : public ReminderSettingsTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(ReminderLooks, OnAndOff)
{
    // Indexed by the value of the enumerator, so the names must stand in the order of Device's
    // enumerators. A device added there needs a name here.
    static const char *devices[] = {"phone", "phone4", "pad"};
    const QString device = QString::fromLatin1(devices[int(GetParam())]);
    remindersOnAt(QTime(19, 30));
    open(GetParam());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("reminders-on-%1").arg(device))));
    tapSwitch();
    clock_.advance(ReminderScreen::kFadeDuration + 0.01);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("reminders-off-%1").arg(device))));
    // Everything lies inside the screen, the texts inside their rows.
    const QRectF screen = screen_->view()->bounds();
    // The casts give the list one element type. Reminders are off by now, so the time section is
    // hidden, but its frame is checked all the same.
    for (const kit::View *view : {static_cast<const kit::View *>(screen_->viewNotificationsTime()), static_cast<const kit::View *>(screen_->labelInactiveText()),
                                  static_cast<const kit::View *>(screen_->switchNotificationsState())})
        EXPECT_TRUE(screen.contains(view->convertRect(view->bounds(), screen_->view())));
}

INSTANTIATE_TEST_SUITE_P(Devices, ReminderLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
