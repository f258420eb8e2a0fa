/*
 * Reports a status from one of two sources: a simulated one while it is set and belongs to the
 * current data folder, otherwise QNetworkInformation. startNotifier() takes the present status as
 * baseline, joins g_monitors and connects the network signals to update(). update() posts a
 * notification when the status differs from the last one kept. setSimulatedStatus() drives the
 * same update() on the started monitors, so tests and the real network share one path.
 */
#include "kit/services/Reachability.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/NotificationCenter.h"

#include <QList>
#include <QNetworkInformation>
#include <QPointer>

namespace kit {

namespace {
std::optional<Reachability::Status> g_simulatedStatus;
// The data folder's generation when the simulated status was set.
quint64 g_simulatedGeneration = 0;

// A simulated state belongs to the test (data folder) that set it.
std::optional<Reachability::Status> simulated()
{
    // Dropped lazily on the next read: a status set in generation 3 is discarded when it is read
    // in generation 4.
    if (g_simulatedStatus && g_simulatedGeneration != AppPaths::dataDirectoryGeneration())
        g_simulatedStatus.reset();
    return g_simulatedStatus;
}
// Holds the started monitors only, without owning them.
QList<QPointer<Reachability>> g_monitors;

// Loads the backend on first use and keeps the outcome, so a null result stays null for the rest
// of the run.
QNetworkInformation *networkInformation()
{
    static QNetworkInformation *information = [] {
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        return QNetworkInformation::instance();
    }();
    return information;
}

// A link that ends at the local network or site does not count as reachable, while an unknown
// state does. Any medium but cellular is reported as WiFi, so a wired connection that is online
// gives ReachableViaWiFi.
Reachability::Status realStatus()
{
    QNetworkInformation *information = networkInformation();
    if (!information)
        return Reachability::Status::ReachableViaWiFi; // no backend: assume a connection
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return Reachability::Status::NotReachable;
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return information->transportMedium() == QNetworkInformation::TransportMedium::Cellular
               ? Reachability::Status::ReachableViaWWAN
               : Reachability::Status::ReachableViaWiFi;
}
// Keeps the monitors' calls per data folder.
class MonitorRecord : public ServiceRecord
{
public:
    static MonitorRecord &shared()
    {
        static MonitorRecord monitors;
        return monitors;
    }
    void note(const QString &call, const QVariantList &arguments)
    {
        Locker lock(*this);
        record(call, arguments);
    }
};
} // namespace

ServiceRecord &Reachability::record() { return MonitorRecord::shared(); }

Reachability::Reachability(const QString &hostName, QObject *parent)
    : QObject(parent)
    , hostName_(hostName)
{
}

Reachability::~Reachability() { g_monitors.removeAll(this); }

Reachability::Status Reachability::currentReachabilityStatus() const
{
    const auto status = simulated();
    return status ? *status : realStatus();
}

bool Reachability::startNotifier()
{
    // A second start is neither recorded nor connected again, which would make each signal call
    // update() twice.
    if (notifying_)
        return true;
    notifying_ = true;
    MonitorRecord::shared().note(QStringLiteral("startNotifier"), {hostName_});
    // The baseline: starting posts nothing by itself, only a later departure from this status
    // does.
    lastPosted_ = currentReachabilityStatus();
    g_monitors.append(this);
    // Under a simulated status the backend is not even loaded here; changes then arrive through
    // setSimulatedStatus().
    if (!simulated()) {
        if (QNetworkInformation *information = networkInformation()) {
            connect(information, &QNetworkInformation::reachabilityChanged, this, &Reachability::update);
            connect(information, &QNetworkInformation::transportMediumChanged, this, &Reachability::update);
        }
    }
    return true;
}

void Reachability::stopNotifier()
{
    if (!notifying_)
        return;
    notifying_ = false;
    MonitorRecord::shared().note(QStringLiteral("stopNotifier"), {hostName_});
    g_monitors.removeAll(this);
    // Asks for the existing instance instead of networkInformation(), so that stopping does not
    // load a backend.
    if (QNetworkInformation *information = QNetworkInformation::instance())
        disconnect(information, nullptr, this, nullptr);
}

void Reachability::update()
{
    const Status status = currentReachabilityStatus();
    // Several network states map to one status, so a switch from cable to WiFi while online ends
    // here without a post.
    if (!notifying_ || status == lastPosted_)
        return;
    // Stored before posting, so an observer that causes another update() does not get the same
    // change twice.
    lastPosted_ = status;
    MonitorRecord::shared().note(QStringLiteral("changed"), {hostName_, status != Status::NotReachable});
    NotificationCenter::defaultCenter().post(changedNotification(), this);
}

void Reachability::setSimulatedStatus(std::optional<Status> status)
{
    g_simulatedStatus = status;
    g_simulatedGeneration = AppPaths::dataDirectoryGeneration();
    // Works on a copy because observers may start, stop or delete monitors during the loop.
    // Deleted ones turn null in the copy, and stopped ones return early from update().
    const auto monitors = g_monitors;
    for (const QPointer<Reachability> &monitor : monitors)
        if (monitor)
            monitor->update();
}

} // namespace kit
