#pragma once

#include "kit/screens/LaunchOptions.h"

#include <QByteArray>
#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace kit {

class Application;
class UserActivity;

// The app's side of the application's life cycle: every hook is optional. All run on the main thread.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    // Builds the window and its root screen. Answering false skips the open-URL and shortcut calls
    // that would follow for the same launch.
    virtual bool didFinishLaunching(Application & /*application*/, const LaunchOptions & /*options*/) { return true; }
    virtual void didBecomeActive(Application & /*application*/) {}
    virtual void willResignActive(Application & /*application*/) {}
    virtual void didEnterBackground(Application & /*application*/) {}
    virtual void willEnterForeground(Application & /*application*/) {}
    virtual void willTerminate(Application & /*application*/) {}
    // A link handed to the app; options carry "sourceApplication" when known.
    virtual bool openURL(Application & /*application*/, const QUrl & /*url*/, const QVariantMap & /*options*/) { return false; }
    virtual bool continueUserActivity(Application & /*application*/, const UserActivity & /*activity*/) { return false; }
    virtual void performActionForShortcutItem(Application & /*application*/, const ShortcutItem & /*item*/,
                                              std::function<void(bool succeeded)> completion)
    {
        if (completion)
            completion(false);
    }
    virtual void didReceiveLocalNotification(Application & /*application*/, const LocalNotification & /*notification*/) {}
    virtual void didReceiveMemoryWarning(Application & /*application*/) {}
    // The learner answered the notification permission (granted: alerts, sounds or badges allowed).
    virtual void didRegisterUserNotificationSettings(Application & /*application*/, bool /*granted*/) {}
    // The push service's registration: the device token, or why it failed.
    virtual void didRegisterForRemoteNotifications(Application & /*application*/, const QByteArray & /*deviceToken*/) {}
    virtual void didFailToRegisterForRemoteNotifications(Application & /*application*/, const QString & /*error*/) {}
};

} // namespace kit
