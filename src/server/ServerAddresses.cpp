/*
 * Resolves the base address of each outside service and lets one override redirect them together.
 * address() starts from the built-in URL and, when serverOverride() gives a non-empty one, swaps
 * in its scheme, host and port; scheme(), host() and apiURLString() all build on that result. The
 * override is a single process-wide value behind a mutex. It is decided lazily: unless code has
 * set one, the first look-up reads the environment, and that answer holds until it is set or
 * reset.
 */
#include "server/ServerAddresses.h"

#include <QMutex>
#include <optional>

namespace {

// The deployment's addresses, before any override. Only the API's path prefix is fixed by the
// server's contract; the hosts are this deployment's.
QUrl builtInAddress(ServerAddresses::Service service)
{
    using Service = ServerAddresses::Service;
    switch (service) {
    case Service::Api:
        return QUrl(ServerAddresses::apiScheme() + QStringLiteral("://") + ServerAddresses::apiHost());
    case Service::PictureStore:
        return QUrl(QStringLiteral("https://pictures.zentra.example"));
    case Service::FacebookGraph:
        return QUrl(QStringLiteral("https://graph.facebook.com"));
    case Service::GooglePeople:
        return QUrl(QStringLiteral("https://www.googleapis.com/"));
    case Service::IdentityProvider:
        return QUrl(QStringLiteral("https://identity.zentra.example"));
    case Service::ChatbotAudio:
        return QUrl(QStringLiteral("https://audio.zentra.example"));
    case Service::Assets:
        return QUrl(QStringLiteral("https://static.zentra.example/resources-ios/v1/assets"));
    case Service::Licence:
        return QUrl(QStringLiteral("https://static.zentra.example/nuance_eula.txt"));
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can warn
    // when a new service has no address here.
    return QUrl();
}

struct OverrideState
{
    QMutex lock;
    // Unset: not decided yet (the environment is read on first use). A null URL: no override.
    std::optional<QUrl> server;
};

OverrideState &state()
{
    // Built on the first call, with initialisation that C++ makes thread-safe, so it does not
    // depend on the order in which globals are constructed.
    static OverrideState state;
    return state;
}

// Why `server` cannot stand in for the services, or a null string when it can.
QString problemWith(const QUrl &server)
{
    // An empty QUrl is invalid too, so both callers deal with "no override" before they ask.
    if (!server.isValid())
        return QStringLiteral("not a valid address: %1").arg(server.errorString());
    if (server.scheme() != QLatin1String("http") && server.scheme() != QLatin1String("https"))
        return QStringLiteral("the scheme must be http or https");
    if (server.host().isEmpty())
        return QStringLiteral("the address has no host");
    // Callers test isNull(), so success has to be a null string and not merely an empty one.
    return QString();
}

QUrl overrideFromEnvironment()
{
    const QString value = qEnvironmentVariable("ZENTRA_SERVER");
    if (value.isEmpty())
        return QUrl();
    // Strict mode rejects malformed text, where the default tolerant mode would try to repair it.
    const QUrl server(value, QUrl::StrictMode);
    const QString problem = problemWith(server);
    if (!problem.isNull()) {
        // The null URL returned next is stored by serverOverride() as a decision, so the warning
        // is not repeated at each look-up.
        qWarning("SERVER: ZENTRA_SERVER is ignored: %s", qPrintable(problem));
        return QUrl();
    }
    return server;
}

} // namespace

QUrl ServerAddresses::serverOverride()
{
    OverrideState &current = state();
    QMutexLocker locker(&current.lock);
    // Tests the optional, not the URL: a stored null URL means "decided, no override" and must not
    // trigger another read.
    if (!current.server)
        current.server = overrideFromEnvironment();
    return *current.server;
}

bool ServerAddresses::setServerOverride(const QUrl &server, QString *error)
{
    // Checked before the lock is taken and before anything is written, so a refused address leaves
    // the earlier override in force.
    if (!server.isEmpty()) {
        const QString problem = problemWith(server);
        if (!problem.isNull()) {
            if (error)
                *error = problem;
            return false;
        }
    }
    OverrideState &current = state();
    QMutexLocker locker(&current.lock);
    // Stores a null URL instead of clearing the optional; clearing it would let the environment
    // decide again, which is resetServerOverride()'s job.
    current.server = server.isEmpty() ? QUrl() : server;
    return true;
}

void ServerAddresses::resetServerOverride()
{
    OverrideState &current = state();
    QMutexLocker locker(&current.lock);
    current.server.reset();
}

QUrl ServerAddresses::address(Service service)
{
    QUrl url = builtInAddress(service);
    const QUrl server = serverOverride();
    if (!server.isEmpty()) {
        url.setScheme(server.scheme());
        url.setHost(server.host());
        url.setPort(server.port());
    }
    return url;
}

QString ServerAddresses::scheme(Service service) { return address(service).scheme(); }

QString ServerAddresses::host(Service service) { return address(service).authority(); }

QString ServerAddresses::apiURLString(const QString &endpoint, const QString &basename)
{
    const QUrl api = address(Service::Api);
    // The multi-argument arg() fills all places in one pass, so a "%1" inside an endpoint is not
    // expanded again. Endpoint "users" with basename "5" ends in /v1/ios/users/5.
    QString url = QStringLiteral("%1://%2/%3/%4").arg(api.scheme(), api.authority(), apiPathPrefix(), endpoint);
    if (!basename.isNull())
        url += QLatin1Char('/') + basename;
    return url;
}
