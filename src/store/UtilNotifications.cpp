// Util: the notification permission alerts and the daily reminder.

#include "store/Util.h"

#include "store/MultiLang.h"
#include "store/UtilSupport.h"

#include "kit/foundation/Clock.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/services/PushNotifications.h"
#include "kit/services/URLOpener.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QUrl>

using UtilSupport::defaults;
using UtilSupport::logLine;

namespace {

// Guards the two hooks below, which setters may replace while other code reads them. It is held
// only long enough to copy or assign a hook.
QMutex gServicesLock;
Util::NotificationsServices gNotificationsServices;
std::function<int(int)> gRandomSource;

// Returns a copy, so the callbacks run with the lock released. QMutex is not recursive: a callback
// that called setNotificationsServices while the lock was held would deadlock.
Util::NotificationsServices notificationsServices()
{
    QMutexLocker lock(&gServicesLock);
    return gNotificationsServices;
}

// Draws a number from 0 to bound - 1, from the injected source if one is set, otherwise from Qt's
// global generator. bound must be at least 1, or the clamp's range would be empty.
int randomBelow(int bound)
{
    std::function<int(int)> source;
    {
        QMutexLocker lock(&gServicesLock);
        source = gRandomSource;
    }
    const int value = source ? source(bound) : int(QRandomGenerator::global()->bounded(bound));
    // An injected source may answer outside the range: with bound 7, a 9 becomes 6 and a -2
    // becomes 0.
    return qBound(0, value, bound - 1);
}

const QString kEnabledKey = QStringLiteral("localNotificationsEnabled");
const QString kScheduledKey = QStringLiteral("localNotificationsScheduled");
const QString kHourKey = QStringLiteral("localNotificationsHour");
const QString kMinuteKey = QStringLiteral("localNotificationsMinute");
const QString kDayOffsetKey = QStringLiteral("localNotificationsDayOffset");

} // namespace

// ---- Notification permission ----

int Util::getNotificationsAlertStateFor(const QString &key) { return int(defaults().integerForKey(key)); }
int Util::getCustomNotificationsAlertState() { return getNotificationsAlertStateFor(QStringLiteral("cNAS")); }
// showNotificationsRequestAlertIn falls back on this value when the services supply no
// standardAlertState; it reads 0 as not shown yet.
int Util::getStandardNotificationsAlertState() { return getNotificationsAlertStateFor(QStringLiteral("sNAS")); }

// Asks the notification center on each call instead of a stored flag, so a permission changed
// outside the app is seen. Any status other than Authorized counts as not enabled.
bool Util::isNotificationsEnabled()
{
    return kit::LocalNotificationCenter::shared().authorizationStatus() == kit::LocalNotificationCenter::AuthorizationStatus::Authorized;
}

bool Util::shouldRequestNotificationsPermissions() { return !isNotificationsEnabled(); }

// Registration for remote notifications waits for the grant, and a refusal does nothing further
// here.
void Util::showStandardNotificationsAlert()
{
    kit::LocalNotificationCenter::shared().requestAuthorization([](bool granted) {
        if (granted)
            // The token reaches the application delegate through the push client itself.
            kit::PushNotifications::shared().registerForRemoteNotifications([](const QByteArray &, const QString &) {});
    });
}

void Util::setNotificationsServices(NotificationsServices services)
{
    QMutexLocker lock(&gServicesLock);
    gNotificationsServices = std::move(services);
}

// Puts the app's own alert before the system's. With permission already granted no alert appears
// and completion gets true at once; otherwise the answer and the standard alert's state decide
// what follows.
void Util::showNotificationsRequestAlertIn(std::function<void(bool)> completion)
{
    if (!shouldRequestNotificationsPermissions()) {
        if (completion)
            completion(true);
        return;
    }
    // This one copy serves the whole exchange: the answer handler captures it by value, so
    // services replaced while the alert is open do not affect the answer.
    const NotificationsServices services = notificationsServices();
    const NotificationsAlert alert{
        MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_TITLE")),
        MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_BODY_1")) + QLatin1Char('\n')
            + MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_BODY_2")),
        MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_ACCEPT")),
        MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_DENY")),
    };
    if (!services.presentAlert) {
        logLine(QStringLiteral("NOTIFICATIONS: no alert presenter; \"%1\" not shown").arg(alert.title));
        return;
    }
    services.presentAlert(alert, [services, completion](bool accepted) {
        if (!accepted) {
            logLine(QStringLiteral("NOTIFICATIONS: CA Declined"));
            // Answers are reported as 2 for declined and 1 for accepted, the same numbers the
            // standard state is compared with below.
            if (services.setCustomAlertState)
                services.setCustomAlertState(2);
            if (completion)
                completion(false);
        } else {
            logLine(QStringLiteral("NOTIFICATIONS: CA Accepted"));
            if (services.setCustomAlertState)
                services.setCustomAlertState(1);
            // The state comes from the service if there is one, otherwise from the stored
            // defaults. It matters only after an acceptance, since a decline never reaches the
            // system's request.
            const int standard = services.standardAlertState ? services.standardAlertState() : getStandardNotificationsAlertState();
            if (standard == 0) {
                logLine(QStringLiteral("NOTIFICATIONS: SA NotShown"));
                // State 0 means the system's request is still available, so the acceptance leads
                // straight to it.
                showStandardNotificationsAlert();
            } else if (standard == 1 || standard == 2) {
                if (standard == 1)
                    logLine(QStringLiteral("NOTIFICATIONS: SA Accepted"));
                logLine(QStringLiteral("NOTIFICATIONS: SA Declined"));
                if (completion)
                    completion(false);
                // With the system's request already answered, the permission has to be changed in
                // the app's settings page, so that is opened, after completion has run.
                kit::URLOpener::shared().openURL(QUrl(QStringLiteral("app-settings:")));
            }
        }
        // Runs after either answer, once the custom state has been reported, so what is saved can
        // include it.
        if (services.saveInstallationAnalytics)
            services.saveInstallationAnalytics();
    });
}

// ---- Daily reminder ----

// The reminder's settings are written as they change, as the preference switches are: a run that
// is killed must not leave a switch that disagrees with the reminders the system holds.
void Util::setLocalNotificationsEnabled(bool enabled)
{
    defaults().setBool(enabled, kEnabledKey);
    defaults().synchronize();
}

// A stored choice wins even when it is off. Until one is stored, the switch follows the
// notification permission.
bool Util::isLocalNotificationsEnabled()
{
    return defaults().exists(kEnabledKey) ? defaults().boolForKey(kEnabledKey) : !shouldRequestNotificationsPermissions();
}

void Util::setLocalNotificationsScheduled(bool scheduled)
{
    defaults().setBool(scheduled, kScheduledKey);
    defaults().synchronize();
}

bool Util::isLocalNotificationsScheduled() { return defaults().boolForKey(kScheduledKey); }

// Builds the reminder's local date and time from the stored hour, minute and day offset. With no
// usable time stored it draws one and stores it, so later calls give the same time of day.
QDateTime Util::getLocalNotificationsTime()
{
    const QDateTime now = kit::Clock::shared().currentDateTime().toLocalTime();
    const QDate today = now.date();
    if (defaults().exists(kDayOffsetKey) || defaults().exists(kHourKey) || defaults().exists(kMinuteKey)) {
        // The offset counts from the day of the reading, not the day it was stored: a stored 1
        // gives Tuesday when read on Monday and Wednesday when read on Tuesday.
        const qint64 offset = defaults().integerForKey(kDayOffsetKey);
        const qint64 hour = defaults().integerForKey(kHourKey);
        const qint64 minute = defaults().integerForKey(kMinuteKey);
        // A time of day that cannot be (an edited or damaged file) counts as none stored: an
        // invalid date would schedule a reminder that never fires.
        if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59)
            return QDateTime(today.addDays(offset), QTime(int(hour), int(minute)), Qt::LocalTime);
        logLine(QStringLiteral("NOTIFICATIONS: stored time %1:%2 ignored").arg(hour).arg(minute));
    }
    // First use: an evening time from 19:30 to 20:30 in steps of ten minutes.
    const QDateTime drawn = QDateTime(today, QTime(20, 0), Qt::LocalTime).addSecs(10 * 60 * randomBelow(7) - 30 * 60);
    // A draw of 4 gives 20:00 plus 40 minutes less 30, so 20:10 is stored. Storing also replaces a
    // rejected time, which would otherwise be drawn anew on each call.
    setLocalNotificationsTime(drawn);
    return QDateTime(today, QTime(drawn.time().hour(), drawn.time().minute()), Qt::LocalTime);
}

// Keeps only the local hour and minute: tomorrow at 20:10:45 is read back as today at 20:10. A
// reminder already scheduled is not moved; that takes a new scheduling call.
void Util::setLocalNotificationsTime(const QDateTime &time)
{
    const QTime local = time.toLocalTime().time();
    defaults().setInteger(local.hour(), kHourKey);
    defaults().setInteger(local.minute(), kMinuteKey);
    // Clears any earlier offset, so setLocalNotificationsDayOffset has to be called after this
    // method, not before it.
    defaults().setInteger(0, kDayOffsetKey);
    defaults().synchronize();
}

void Util::setLocalNotificationsDayOffset(int offset)
{
    defaults().setInteger(offset, kDayOffsetKey);
    defaults().synchronize();
}

// On first use this also draws and stores the time, through getLocalNotificationsTime.
void Util::scheduleLocalNotifications() { scheduleLocalNotificationsAtDate(getLocalNotificationsTime()); }

// Replaces whatever was scheduled with one notification that first fires at the date and then
// repeats daily. The date is not written to the stored settings.
void Util::scheduleLocalNotificationsAtDate(const QDateTime &date)
{
    logLine(QStringLiteral("NOTIFICATIONS: scheduleLocalNotificationsAtDate: %1").arg(date.toString(Qt::ISODate)));
    // Must come before schedule, since it cancels everything pending, and before the flag is set
    // below, since it clears that flag.
    removeLocalNotifications();
    kit::LocalNotification notification;
    notification.alertBody = MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_READY"));
    notification.soundName = QStringLiteral("app_notification.mp3");
    notification.fireDate = date;
    notification.repeatInterval = kit::LocalNotification::Repeat::Daily;
    logLine(QStringLiteral("DAILY_NOTIFICATIONS: %1:%2 localNotification: %3")
                .arg(QStringLiteral("Util"), QStringLiteral("scheduleLocalNotificationsAtDate:"),
                     QStringLiteral("{fire date = %1, repeat = day, body = %2, sound = %3}")
                         .arg(date.toString(Qt::ISODate), notification.alertBody, notification.soundName)));
    kit::LocalNotificationCenter::shared().schedule(notification);
    setLocalNotificationsScheduled(true);
}

// Cancels all local notifications of the app, not just the daily reminder, and keeps the scheduled
// flag in step.
void Util::removeLocalNotifications()
{
    logLine(QStringLiteral("NOTIFICATIONS: removeLocalNotifications"));
    kit::LocalNotificationCenter::shared().cancelAll();
    setLocalNotificationsScheduled(false);
}

// An empty function brings back Qt's generator.
void Util::setRandomSource(std::function<int(int)> source)
{
    QMutexLocker lock(&gServicesLock);
    gRandomSource = std::move(source);
}

// Meets randomBelow's precondition: a bound of 0 or less gives 0 and draws nothing.
int Util::getRandomNumberBelow(int bound) { return bound < 1 ? 0 : randomBelow(bound); }
