/*
 * Reads the deployment file on first demand, keeps its values in one shared state and hands out
 * copies. values(), setValues() and reload() take the same lock, so a caller sees either the old
 * set or the new one, not a mixture. identityProviderURL() holds no state and turns a configured
 * page into a full address.
 */
#include "server/Deployment.h"

#include "server/ServerAddresses.h"

#include "kit/foundation/AppPaths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <optional>

namespace {

struct DeploymentState
{
    QMutex lock;
    // No value means the file has not been read yet, which differs from a read that failed and
    // left default values here.
    std::optional<Deployment::Values> values;
};

DeploymentState &state()
{
    static DeploymentState state;
    return state;
}

// The file's values; what cannot be read stays empty, and one line says what was wrong.
Deployment::Values readFile()
{
    const QString path = kit::AppPaths::pathForResource(Deployment::fileName());
    QFile file(path);
    if (path.isNull() || !file.open(QIODevice::ReadOnly)) {
        qWarning("DEPLOYMENT: no readable %s among the resources: its values stay empty", qPrintable(Deployment::fileName()));
        // The optional fields still carry the defaults from their declarations.
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // An array is valid JSON too, so the kind of value is checked apart from the parse error.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning("DEPLOYMENT: %s is not a JSON object (%s): its values stay empty", qPrintable(path),
                 qPrintable(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("another kind of value")));
        return {};
    }
    const QJsonObject object = document.object();
    QStringList missing;
    // Notes each required key without text, so that a single warning can name them all; a number,
    // for instance, counts as missing and yields an empty string.
    const auto text = [&](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString() || value.toString().isEmpty())
            missing << QLatin1String(key);
        return value.toString();
    };
    Deployment::Values values;
    values.basicAuthorization = text("basic_authorization");
    values.googleAPIKey = text("google_api_key");
    values.googleServerClientID = text("google_server_client_id");
    values.facebookAppID = text("facebook_app_id");
    values.googleClientID = text("google_client_id");
    for (const auto &[key, field] : {std::pair{"push_email_domain", &Deployment::Values::pushEmailDomain},
                                     std::pair{"reachability_host", &Deployment::Values::reachabilityHost},
                                     std::pair{"twitter_handle", &Deployment::Values::twitterHandle},
                                     std::pair{"twitter_host", &Deployment::Values::twitterHost},
                                     std::pair{"facebook_authorization_url", &Deployment::Values::facebookAuthorizationURL},
                                     std::pair{"facebook_token_url", &Deployment::Values::facebookTokenURL},
                                     std::pair{"google_authorization_url", &Deployment::Values::googleAuthorizationURL},
                                     std::pair{"google_token_url", &Deployment::Values::googleTokenURL},
                                     std::pair{"google_userinfo_url", &Deployment::Values::googleUserInfoURL}}) {
        // An optional key replaces its default only with non-empty text, and its absence is not
        // logged.
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            values.*field = value.toString();
    }
    if (!missing.isEmpty())
        qWarning("DEPLOYMENT: %s has no text for %s: those values stay empty", qPrintable(path),
                 qPrintable(missing.join(QStringLiteral(", "))));
    return values;
}

} // namespace

Deployment::Values Deployment::values()
{
    DeploymentState &current = state();
    QMutexLocker locker(&current.lock);
    // Reading under the lock lets simultaneous first callers share one read. A failed read is kept
    // as well, so the file is not tried again until reload().
    if (!current.values)
        current.values = readFile();
    return *current.values;
}

QUrl Deployment::identityProviderURL(const QString &configured)
{
    const QUrl given(configured);
    const QUrl provider = ServerAddresses::address(ServerAddresses::Service::IdentityProvider);
    // "/oauth/google/token" has no scheme and so counts as relative; its leading slash makes it
    // replace the whole path of the provider's address.
    if (given.isRelative())
        return provider.resolved(given);
    QUrl url = given;
    const QUrl server = ServerAddresses::serverOverride();
    // Only scheme, host and port change. A server without a port gives -1, which also clears the
    // port of the given address.
    if (!server.isEmpty()) {
        url.setScheme(server.scheme());
        url.setHost(server.host());
        url.setPort(server.port());
    }
    return url;
}

void Deployment::setValues(const Values &values)
{
    DeploymentState &current = state();
    QMutexLocker locker(&current.lock);
    // If this comes before the first use, the file is not read at all.
    current.values = values;
}

void Deployment::reload()
{
    DeploymentState &current = state();
    QMutexLocker locker(&current.lock);
    current.values.reset();
}
