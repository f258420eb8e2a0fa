#pragma once

#include "kit/services/ServiceRecord.h"

#include <QVariantMap>
#include <functional>

namespace kit {

// Push-notification stand-in: no push server reaches a desktop, so it records what it was asked
// (start, tags, e-mail, id requests, registration) and answers from local state: a device id made
// once per data folder ("Library/Push/device-id") and a registration token derived from it.
class PushNotifications : public ServiceRecord
{
public:
    static PushNotifications &shared();

    void initialize(const QString &appId, const QVariantMap &launchOptions = {}, const QVariantMap &settings = {});
    // Tags merge into the ones already sent; tags() gives the result.
    void sendTags(const QVariantMap &tags);
    QVariantMap tags() const;
    void syncEmail(const QString &email);
    // Answers on the main queue with this device's id and the push token (null: no push here).
    void idsAvailable(std::function<void(const QString &deviceId, const QString &pushToken)> fn);
    // Registration for remote notifications: answers on the main queue with a token, or with an
    // error text when tests made it fail (setRegistrationFails).
    void registerForRemoteNotifications(std::function<void(const QByteArray &token, const QString &error)> fn);
    void setRegistrationFails(bool fails);

    QString deviceId() const;

private:
    PushNotifications() = default;
    void startAfresh() override;
    QString deviceIdLocked();

    QVariantMap tags_;
    QString deviceId_;
    bool registrationFails_ = false;
};

} // namespace kit
