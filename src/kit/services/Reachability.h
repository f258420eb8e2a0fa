#pragma once

#include "kit/services/ServiceRecord.h"

#include <QObject>
#include <QString>
#include <optional>

namespace kit {

// Watches whether the internet can be reached. Built on QNetworkInformation when a backend exists;
// without one the network counts as reachable. A started monitor posts changedNotification()
// (object: the monitor) on the notification centre once per change. Tests override the state for
// every monitor with setSimulatedStatus(). Main thread only.
class Reachability : public QObject
{
    Q_OBJECT
public:
    enum class Status { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

    // The name of the change notification.
    static QString changedNotification() { return QStringLiteral("kitReachabilityChanged"); }

    // A monitor for a host. The host is recorded only: reachability is that of the internet.
    explicit Reachability(const QString &hostName = QString(), QObject *parent = nullptr);
    ~Reachability() override;

    bool startNotifier();
    void stopNotifier();

    Status currentReachabilityStatus() const;
    bool isReachable() const { return currentReachabilityStatus() != Status::NotReachable; }
    bool isReachableViaWWAN() const { return currentReachabilityStatus() == Status::ReachableViaWWAN; }
    bool isReachableViaWiFi() const { return currentReachabilityStatus() == Status::ReachableViaWiFi; }
    QString hostName() const { return hostName_; }

    // Tests: every monitor reports this status (and started ones post its changes); nullopt goes
    // back to the real network state.
    static void setSimulatedStatus(std::optional<Status> status);
    // The calls recorded: "startNotifier" and "stopNotifier" with the host, "changed" with the
    // host and whether it is now reachable.
    static ServiceRecord &record();

private:
    void update();

    QString hostName_;
    bool notifying_ = false;
    Status lastPosted_ = Status::ReachableViaWiFi;
};

} // namespace kit
