/*
 * Keeps the tags, the device id and a failure switch in memory, guarded by the lock that comes
 * with ServiceRecord. The requests note themselves with record() while holding it; plain reads and
 * the test switch are not noted. Both the id and the registration token rest on deviceIdLocked(),
 * which loads or creates the stored id. Callbacks are posted to the main queue after the lock is
 * released.
 */
#include "kit/services/PushNotifications.h"

#include "kit/screens/Application.h"
#include "kit/screens/ApplicationDelegate.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace kit {

PushNotifications &PushNotifications::shared()
{
    static PushNotifications push;
    return push;
}

// Forgets the id in memory only; the file stays, so the next request reads the id of whichever
// library folder is then in use.
void PushNotifications::startAfresh()
{
    tags_.clear();
    deviceId_.clear();
    registrationFails_ = false;
}

// The caller holds the lock. The id is cached after the first call, and the file is not read again
// until startAfresh() clears it.
QString PushNotifications::deviceIdLocked()
{
    if (!deviceId_.isEmpty())
        return deviceId_;
    const QString folder = AppPaths::libraryDirectory() + QStringLiteral("/Push");
    QFile file(folder + QStringLiteral("/device-id"));
    if (file.open(QIODevice::ReadOnly))
        deviceId_ = QString::fromUtf8(file.readAll()).trimmed();
    // A missing, empty or garbled file all give a null UUID, and each leads to a new id that
    // overwrites the file.
    if (QUuid::fromString(deviceId_).isNull()) {
        deviceId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(folder);
        // Closed first because a QFile that is still open for reading cannot be opened again for
        // writing.
        file.close();
        // A failed write is only logged: the id still serves from memory, but a later run will
        // make another.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(deviceId_.toUtf8()) < 0)
            qWarning("kit::PushNotifications: cannot keep the device id in %s", qPrintable(file.fileName()));
    }
    return deviceId_;
}

// Looks like a read but may create and store the id, hence the cast.
QString PushNotifications::deviceId() const
{
    Locker lock(*this);
    return const_cast<PushNotifications *>(this)->deviceIdLocked();
}

void PushNotifications::initialize(const QString &appId, const QVariantMap &launchOptions, const QVariantMap &settings)
{
    Locker lock(*this);
    record(QStringLiteral("initialize"), {appId, launchOptions, settings});
}

void PushNotifications::sendTags(const QVariantMap &tags)
{
    Locker lock(*this);
    record(QStringLiteral("sendTags"), {tags});
    // New values win for keys already present: {level: 1} followed by {level: 2, lang: en} leaves
    // level 2 and lang en.
    tags_.insert(tags);
}

QVariantMap PushNotifications::tags() const
{
    Locker lock(*this);
    return tags_;
}

void PushNotifications::syncEmail(const QString &email)
{
    Locker lock(*this);
    record(QStringLiteral("syncEmail"), {email});
}

// fn must hold a function here, whereas registerForRemoteNotifications() also accepts an empty
// one.
void PushNotifications::idsAvailable(std::function<void(const QString &, const QString &)> fn)
{
    QString id;
    {
        Locker lock(*this);
        record(QStringLiteral("idsAvailable"));
        id = deviceIdLocked();
    }
    DispatchQueue::main().async([fn = std::move(fn), id] { fn(id, QString()); });
}

void PushNotifications::registerForRemoteNotifications(std::function<void(const QByteArray &, const QString &)> fn)
{
    QByteArray token;
    QString error;
    {
        Locker lock(*this);
        record(QStringLiteral("registerForRemoteNotifications"));
        if (registrationFails_)
            error = QStringLiteral("Remote notifications are not available on this system.");
        else
            token = QCryptographicHash::hash(deviceIdLocked().toUtf8(), QCryptographicHash::Sha256);
    }
    DispatchQueue::main().async([fn = std::move(fn), token, error] {
        // The app's delegate hears the registration too, as the system tells it.
        Application &application = Application::shared();
        // The delegate, if there is one, is told before fn. A null error selects success.
        if (ApplicationDelegate *delegate = application.delegate()) {
            if (error.isNull())
                delegate->didRegisterForRemoteNotifications(application, token);
            else
                delegate->didFailToRegisterForRemoteNotifications(application, error);
        }
        if (fn)
            fn(token, error);
    });
}

void PushNotifications::setRegistrationFails(bool fails)
{
    Locker lock(*this);
    registrationFails_ = fails;
}

} // namespace kit
