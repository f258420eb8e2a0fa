/*
 * Keeps notifications in memory, in a JSON file and as timers on the kit clock. schedule and
 * startAfresh put an entry into pending_ and call arm, which sets its timer; the timer calls fire,
 * which delivers if authorised and then arms the next day or drops the entry. Ids come from a
 * rising counter, so the map's order is the order of scheduling. arm and save take no lock
 * themselves.
 */
#include "kit/services/LocalNotificationCenter.h"

#include "kit/screens/Application.h"
#include "kit/screens/ApplicationDelegate.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace kit {

LocalNotificationCenter &LocalNotificationCenter::shared()
{
    static LocalNotificationCenter center;
    Locker lock(center); // arms the data folder's stored notifications on first use
    return center;
}

QString LocalNotificationCenter::storePath()
{
    return AppPaths::libraryDirectory() + QStringLiteral("/LocalNotifications/scheduled.json");
}

// Resets to defaults first, then restores from the file, so a folder without a readable file
// starts with nothing scheduled and permission undetermined.
void LocalNotificationCenter::startAfresh()
{
    // Must come before pending_ is cleared, since the tokens are held there.
    for (auto &[id, pending] : pending_)
        Clock::shared().cancel(pending.token);
    pending_.clear();
    delivered_.clear();
    status_ = AuthorizationStatus::NotDetermined;
    desktopGrants_ = true;
    // The delivery hook belongs to the running app, not to the data folder: it stays.

    const auto document = StoredFile::readJsonObject(storePath(), "kit::LocalNotificationCenter", "no reminders restored");
    if (!document)
        return;
    const QVariantMap stored = document->toVariantMap();
    // The enum is stored as its number, so reordering its values would change what existing files
    // mean. A missing entry reads as 0, NotDetermined.
    status_ = AuthorizationStatus(qBound(0, stored.value(QStringLiteral("authorization")).toInt(), 2));
    const QDateTime now = Clock::shared().currentDateTime();
    for (const QVariant &entry : stored.value(QStringLiteral("scheduled")).toList()) {
        const LocalNotification notification = LocalNotification::fromVariantMap(entry.toMap());
        if (!notification.fireDate.isValid())
            continue;
        // A one-off notification whose time passed while the app was not running is gone.
        if (notification.repeatInterval == LocalNotification::Repeat::Never && notification.fireDate <= now)
            continue;
        // nextId_ is not reset with the rest, so a restored entry never shares an id with one from
        // before the reset.
        const quint64 id = nextId_++;
        // The entry must be in the map before arm, which looks it up with at(); token 0 holds the
        // place until arm sets the real one.
        pending_[id] = Pending{notification, 0};
        arm(id);
    }
}

LocalNotificationCenter::AuthorizationStatus LocalNotificationCenter::authorizationStatus() const
{
    Locker lock(*this);
    return status_;
}

void LocalNotificationCenter::requestAuthorization(std::function<void(bool)> completion)
{
    bool granted;
    {
        Locker lock(*this);
        record(QStringLiteral("requestAuthorization"));
        // Only an undetermined status is settled here; later requests report the status as it
        // stands.
        if (status_ == AuthorizationStatus::NotDetermined) {
            status_ = desktopGrants_ ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
            save();
        }
        granted = status_ == AuthorizationStatus::Authorized;
    }
    // The answer is fixed under the lock above, so a status change before this block runs does not
    // alter it. The delegate hears it before the completion.
    DispatchQueue::main().async([completion = std::move(completion), granted] {
        // The learner's answer to the prompt reaches the app's delegate, as the system tells it.
        Application &application = Application::shared();
        if (ApplicationDelegate *delegate = application.delegate())
            delegate->didRegisterUserNotificationSettings(application, granted);
        if (completion)
            completion(granted);
    });
}

void LocalNotificationCenter::setAuthorizationStatus(AuthorizationStatus status)
{
    Locker lock(*this);
    status_ = status;
    save();
}

void LocalNotificationCenter::setDesktopAnswer(bool grants)
{
    Locker lock(*this);
    desktopGrants_ = grants;
}

void LocalNotificationCenter::schedule(const LocalNotification &notification)
{
    Locker lock(*this);
    // Recorded before the date check, so a refused notification shows up in the record too.
    record(QStringLiteral("schedule"), {notification.toVariantMap()});
    if (!notification.fireDate.isValid()) {
        qWarning("kit::LocalNotificationCenter: a notification without a fire date is not scheduled");
        return;
    }
    const quint64 id = nextId_++;
    pending_[id] = Pending{notification, 0};
    // Local time makes addDays keep the time of day: a reminder at 08:00 stays at 08:00 when the
    // clocks change.
    pending_[id].notification.fireDate = notification.fireDate.toLocalTime();
    arm(id);
    save();
}

// Leaves delivered_ and the authorization status as they are.
void LocalNotificationCenter::cancelAll()
{
    Locker lock(*this);
    record(QStringLiteral("cancelAll"));
    for (auto &[id, pending] : pending_)
        Clock::shared().cancel(pending.token);
    pending_.clear();
    save();
}

QList<LocalNotification> LocalNotificationCenter::scheduled() const
{
    Locker lock(*this);
    QList<LocalNotification> list;
    for (const auto &[id, pending] : pending_)
        list << pending.notification;
    return list;
}

void LocalNotificationCenter::setDeliveryHandler(std::function<void(const LocalNotification &)> handler)
{
    Locker lock(*this);
    handler_ = std::move(handler);
}

QList<LocalNotification> LocalNotificationCenter::delivered() const
{
    Locker lock(*this);
    return delivered_;
}

// Expects an id present in pending_ and a valid fire date; schedule and startAfresh check the date
// first. Moves a past daily date forward in the entry itself, so scheduled() shows the coming
// date. Daily from Monday 08:00, armed on Wednesday at 09:00, becomes Thursday 08:00, a delay of
// 82800 seconds on days without a clock change.
void LocalNotificationCenter::arm(quint64 id)
{
    Pending &pending = pending_.at(id);
    LocalNotification &notification = pending.notification;
    const QDateTime now = Clock::shared().currentDateTime();
    // A daily notification whose first date has passed fires from its next daily occurrence.
    if (notification.repeatInterval == LocalNotification::Repeat::Daily)
        while (notification.fireDate <= now)
            notification.fireDate = notification.fireDate.addDays(1);
    // Milliseconds become seconds, 1500 giving 1.5. A one-off date already past gives 0 rather
    // than a negative delay.
    const double delay = std::max<qint64>(0, now.msecsTo(notification.fireDate)) / 1000.0;
    pending.token = Clock::shared().schedule(delay, [this, id] { fire(id); });
}

void LocalNotificationCenter::fire(quint64 id)
{
    std::function<void(const LocalNotification &)> handler;
    LocalNotification shown;
    bool show = false;
    {
        Locker lock(*this);
        auto it = pending_.find(id);
        // The entry may have been cancelled since the timer was set.
        if (it == pending_.end())
            return;
        // Copied before the date moves on below, so the record, delivered_ and the handler get the
        // date it fired for.
        shown = it->second.notification;
        show = status_ == AuthorizationStatus::Authorized;
        if (show) {
            record(QStringLiteral("deliver"), {shown.toVariantMap()});
            delivered_ << shown;
            handler = handler_;
        }
        // Runs with or without permission: a silent one-off is used up, and a silent daily one
        // still moves to its next day.
        if (shown.repeatInterval == LocalNotification::Repeat::Daily) {
            it->second.notification.fireDate = shown.fireDate.addDays(1);
            arm(id);
        } else {
            pending_.erase(it);
        }
        save();
    }
    // Called after the lock's scope has ended, on copies, so the handler may schedule or cancel.
    // It is empty when permission is lacking or no hook is set.
    if (handler)
        handler(shown);
}

// Rewrites the whole file from status_ and pending_. A failed write is only warned about, and the
// state in memory stays.
void LocalNotificationCenter::save()
{
    QVariantList list;
    for (const auto &[id, pending] : pending_)
        list << pending.notification.toVariantMap();
    const QVariantMap stored{{QStringLiteral("authorization"), int(status_)}, {QStringLiteral("scheduled"), list}};
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    QString error;
    if (!StoredFile::write(storePath(), QJsonDocument::fromVariant(stored).toJson(), &error))
        qWarning("kit::LocalNotificationCenter: cannot write %s: %s", qPrintable(storePath()), qPrintable(error));
}

} // namespace kit
