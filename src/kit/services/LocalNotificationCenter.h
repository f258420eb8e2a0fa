#pragma once

#include "kit/foundation/Clock.h"
#include "kit/services/LocalNotification.h"
#include "kit/services/ServiceRecord.h"

#include <functional>
#include <map>

namespace kit {

// Local notifications stand-in. Scheduled notifications are kept in
// "Library/LocalNotifications/scheduled.json" (so they outlive a restart, as the system keeps
// them) and fire on the kit clock while the app runs: each is handed to the delivery hook (the
// in-app banner and the application delegate, filled in by the app), a daily one again every day.
// Without permission they fire silently. Permission is granted on the desktop when asked; tests can
// preset the answer. Main thread only.
class LocalNotificationCenter : public ServiceRecord
{
public:
    enum class AuthorizationStatus { NotDetermined, Denied, Authorized };

    // Also the app's start-up call: it arms what an earlier run scheduled.
    static LocalNotificationCenter &shared();

    AuthorizationStatus authorizationStatus() const;
    // Asks for permission; the answer (true when authorised) comes on the main queue. The first
    // request settles the status with the desktop's answer (granted unless tests preset another).
    void requestAuthorization(std::function<void(bool granted)> completion);
    void setAuthorizationStatus(AuthorizationStatus status);
    void setDesktopAnswer(bool grants);

    void schedule(const LocalNotification &notification);
    void cancelAll();
    QList<LocalNotification> scheduled() const;

    // The hook that shows a fired notification; null: nothing shows (it is still recorded).
    void setDeliveryHandler(std::function<void(const LocalNotification &)> handler);
    // Notifications shown so far, with the fire date each was shown for.
    QList<LocalNotification> delivered() const;

private:
    LocalNotificationCenter() = default;
    void startAfresh() override;
    void arm(quint64 id);
    void fire(quint64 id);
    void save();
    static QString storePath();

    struct Pending
    {
        LocalNotification notification;
        Clock::Token token = 0;
    };
    std::map<quint64, Pending> pending_;
    quint64 nextId_ = 1;
    AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
    bool desktopGrants_ = true;
    std::function<void(const LocalNotification &)> handler_;
    QList<LocalNotification> delivered_;
};

} // namespace kit
